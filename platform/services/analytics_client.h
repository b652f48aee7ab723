// The second analytics client: the game only starts it. It checks (and fixes) what it needs on
// the device, asynchronously, and then has its collection switched on. The local client does
// its check on a thread of its own and keeps collection as a switch that tests can read.
#pragma once
#include <atomic>
#include <functional>
#include <memory>

#include "platform/core/dispatch.h"

namespace hp {

enum class DependencyStatus { Available, Missing, UpdateRequired, Failed };
const char* DependencyStatusName(DependencyStatus status);

class AnalyticsClient {
 public:
  virtual ~AnalyticsClient() = default;
  // Starts the check; `continuation` runs once with its status when it completes, on a thread
  // of the client (not the main thread): it must not touch game state.
  virtual void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> continuation) = 0;
  // Safe from any thread.
  virtual void SetAnalyticsCollectionEnabled(bool enabled) = 0;
};

// Failure injection: what the check reports, and whether it throws instead of reporting.
struct AnalyticsClientFaults {
  DependencyStatus status = DependencyStatus::Available;
  bool checkThrows = false;
};

class LocalAnalyticsClient final : public AnalyticsClient {
 public:
  // Problems found on the client's thread are logged through the main thread.
  explicit LocalAnalyticsClient(MainThreadQueue::Poster mainThread);
  ~LocalAnalyticsClient() override;

  void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> continuation) override;
  void SetAnalyticsCollectionEnabled(bool enabled) override { collectionEnabled_.store(enabled); }

  // Set before a check starts; read by the client's thread.
  void SetFaults(const AnalyticsClientFaults& faults);
  bool collectionEnabled() const { return collectionEnabled_.load(); }
  int checksCompleted() const { return checksCompleted_.load(); }
  // Blocks until every check started so far has completed and its continuation has run.
  void WaitForChecks();

 private:
  MainThreadQueue::Poster mainThread_;
  std::atomic<bool> collectionEnabled_{false};
  std::atomic<int> checksCompleted_{0};
  std::atomic<DependencyStatus> status_{DependencyStatus::Available};
  std::atomic<bool> checkThrows_{false};
  std::unique_ptr<WorkerThread> worker_;  // made at the first check
};

}  // namespace hp
