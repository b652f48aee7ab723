// Analytics service: custom events with parameters. The local implementation appends one JSON
// line per event to a file in the data folder and tells its listeners (the sim prints them).
#pragma once
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace hp {

using AnalyticsValue = std::variant<int, float, std::string>;
using AnalyticsParams = std::vector<std::pair<std::string, AnalyticsValue>>;  // in sending order

class AnalyticsService {
 public:
  virtual ~AnalyticsService() = default;
  virtual void CustomEvent(const std::string& name, const AnalyticsParams& params) = 0;
};

class LocalAnalytics final : public AnalyticsService {
 public:
  using Listener = std::function<void(const std::string& name, const AnalyticsParams& params)>;
  // An empty path keeps events in memory only (tests).
  explicit LocalAnalytics(std::filesystem::path file = {});
  void CustomEvent(const std::string& name, const AnalyticsParams& params) override;
  void AddListener(Listener listener) { listeners_.push_back(std::move(listener)); }

  struct Event {
    std::string name;
    AnalyticsParams params;
  };
  const std::vector<Event>& events() const { return events_; }

  // The JSON line written for one event: {"event": name, "params": {...}} with params in order.
  static std::string ToJsonLine(const std::string& name, const AnalyticsParams& params);
  // The params as a JSON object in sending order; floats in their shortest decimal form.
  static nlohmann::ordered_json ParamsJson(const AnalyticsParams& params);

 private:
  std::filesystem::path file_;
  std::ofstream out_;
  std::vector<Event> events_;
  std::vector<Listener> listeners_;
};

}  // namespace hp
