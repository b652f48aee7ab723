// Lookup of per-level data: the level scene's lists are indexed by level number (element 0 is
// never used). A level that a list does not cover is reported and skipped rather than read past
// the end, so one missing entry in a level file costs that step, not the run.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "platform/core/log.h"

namespace hp {

template <class E>
E* LevelSlot(std::vector<E>& list, int level, const char* field) {
  if (level >= 1 && static_cast<std::size_t>(level) < list.size()) return &list[static_cast<std::size_t>(level)];
  Log::Warning("level " + std::to_string(level) + ": " + field + " has no entry for it (" +
               std::to_string(list.size()) + " slots); skipped");
  return nullptr;
}

}  // namespace hp
