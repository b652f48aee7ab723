// The local second analytics client: the dependency check on its own thread.
#include "platform/services/analytics_client.h"

#include <exception>
#include <stdexcept>
#include <string>

#include "platform/core/log.h"

namespace hp {

const char* DependencyStatusName(DependencyStatus status) {
  switch (status) {
    case DependencyStatus::Available:
      return "available";
    case DependencyStatus::Missing:
      return "missing";
    case DependencyStatus::UpdateRequired:
      return "update required";
    case DependencyStatus::Failed:
      return "failed";
  }
  // Reached only by a value outside the four enumerators, such as one cast from an integer.
  return "failed";
}

LocalAnalyticsClient::LocalAnalyticsClient(MainThreadQueue::Poster mainThread) : mainThread_(std::move(mainThread)) {}

// The thread is joined first: a check still running reads the members.
LocalAnalyticsClient::~LocalAnalyticsClient() { worker_.reset(); }

// The two fields are stored one after the other, so a check running meanwhile could see the new
// status with the old throw flag.
void LocalAnalyticsClient::SetFaults(const AnalyticsClientFaults& faults) {
  status_.store(faults.status);
  checkThrows_.store(faults.checkThrows);
}

void LocalAnalyticsClient::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> continuation) {
  if (!worker_) worker_ = std::make_unique<WorkerThread>();
  worker_->Post([this, continuation = std::move(continuation)] {
    // Log lines go through the main thread: log listeners are main-thread code.
    auto report = [this](const std::string& text) { mainThread_.Post([text] { Log::Warning(text); }); };
    // Starts as Failed because a throw skips the load below: with checkThrows set and status
    // Available, the continuation still gets Failed, and two warnings are posted, the exception's
    // text and then "dependencies failed".
    DependencyStatus status = DependencyStatus::Failed;
    try {
      if (checkThrows_.load()) throw std::runtime_error("the dependency check threw (injected)");
      status = status_.load();
    } catch (const std::exception& e) {
      report(std::string("Analytics client: ") + e.what());
    }
    if (status != DependencyStatus::Available)
      report(std::string("Analytics client: dependencies ") + DependencyStatusName(status));
    // Counted before the continuation runs, so checksCompleted() may include a check whose
    // continuation is still busy; WaitForChecks covers both.
    ++checksCompleted_;
    if (!continuation) return;
    // An exception from the continuation ends here as a warning and does not leave the posted
    // task; the second handler takes types not derived from std::exception.
    try {
      continuation(status);
    } catch (const std::exception& e) {
      report(std::string("Analytics client: the continuation of the dependency check failed: ") + e.what());
    } catch (...) {
      report("Analytics client: the continuation of the dependency check failed");
    }
  });
}

void LocalAnalyticsClient::WaitForChecks() {
  // Without a worker no check was ever started, so there is nothing to wait for.
  if (worker_) worker_->WaitIdle();
}

}  // namespace hp
