// Local analytics: one JSON line per event in the data folder, plus in-process listeners.
#include "platform/services/analytics.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <system_error>

#include "platform/core/log.h"

namespace hp {
namespace {

// A float widened to double prints its binary noise (0.1f becomes 0.10000000149011612). Going
// through the float's shortest decimal form gives the number the game meant.
nlohmann::ordered_json FloatValue(float value) {
  if (!std::isfinite(value)) return nullptr;  // JSON has no NaN or infinity
  char text[32];
  auto printed = std::to_chars(text, text + sizeof text, value);
  double widened = value;
  std::from_chars(text, printed.ptr, widened);
  return widened;
}

}  // namespace

LocalAnalytics::LocalAnalytics(std::filesystem::path file) : file_(std::move(file)) {
  if (file_.empty()) return;
  std::error_code ec;
  if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
  // A link planted in the data folder would have every event appended wherever it points.
  if (std::filesystem::is_symlink(std::filesystem::symlink_status(file_, ec))) {
    Log::Warning("Analytics: " + file_.string() + " is a symbolic link; refusing it, events are kept in memory only");
    return;
  }
  out_.open(file_, std::ios::out | std::ios::app | std::ios::binary);
  if (!out_) Log::Warning("Analytics: cannot open " + file_.string() + "; events are kept in memory only");
}

void LocalAnalytics::CustomEvent(const std::string& name, const AnalyticsParams& params) {
  events_.push_back({name, params});
  if (out_.is_open()) {
    // Flushed per line: the log must hold everything up to a crash, which is when it matters.
    out_ << ToJsonLine(name, params) << '\n';
    out_.flush();
    if (!out_) {
      Log::Warning("Analytics: writing to " + file_.string() + " failed; further events are kept in memory only");
      out_.close();
    }
  }
  for (const auto& listener : listeners_) listener(name, params);
}

nlohmann::ordered_json LocalAnalytics::ParamsJson(const AnalyticsParams& params) {
  nlohmann::ordered_json fields = nlohmann::ordered_json::object();
  for (const auto& [key, value] : params) {
    if (const int* number = std::get_if<int>(&value))
      fields[key] = *number;
    else if (const float* real = std::get_if<float>(&value))
      fields[key] = FloatValue(*real);
    else
      fields[key] = std::get<std::string>(value);
  }
  return fields;
}

std::string LocalAnalytics::ToJsonLine(const std::string& name, const AnalyticsParams& params) {
  nlohmann::ordered_json line = nlohmann::ordered_json::object();
  line["event"] = name;
  line["params"] = ParamsJson(params);
  // Names come from game code and level data; a stray byte must not throw out of an event.
  return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace hp
