// Counters kept in the preference store (coins, item counts): additions that stop at the ends of
// the int range instead of wrapping round to a balance of the other sign.
#pragma once
#include <climits>
#include <string>

#include "platform/prefs/preference_store.h"

namespace hp {

inline int SaturatingAdd(int a, int b) {
  int sum;
  if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? INT_MAX : INT_MIN;
  return sum;
}

// Adds `delta` to the int at `key` (absent reads 0) and returns the new value.
inline int AddToCounter(PreferenceStore& prefs, const std::string& key, int delta) {
  const int value = SaturatingAdd(prefs.GetInt(key), delta);
  prefs.SetInt(key, value);
  return value;
}

}  // namespace hp
