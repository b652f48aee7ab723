// Network reachability as the platform reports it. The local monitor is reachable (by the
// local network) unless switched offline (`--offline`, tests).
#pragma once
#include <atomic>

namespace hp {

enum class NetworkReachability { NotReachable, ViaMobileData, ViaLocalNetwork };

class NetworkMonitor {
 public:
  virtual ~NetworkMonitor() = default;
  // Safe to ask from any thread.
  virtual NetworkReachability Reachability() const = 0;
  bool IsReachable() const { return Reachability() != NetworkReachability::NotReachable; }
};

class LocalNetworkMonitor final : public NetworkMonitor {
 public:
  NetworkReachability Reachability() const override {
    return offline_.load() ? NetworkReachability::NotReachable : NetworkReachability::ViaLocalNetwork;
  }
  void SetOffline(bool offline) { offline_.store(offline); }

 private:
  std::atomic<bool> offline_{false};
};

}  // namespace hp
