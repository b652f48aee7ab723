// The main-thread queue and the worker thread.
#include "platform/core/dispatch.h"

#include <exception>
#include <utility>

#include "platform/core/log.h"
#include "platform/core/runtime.h"

namespace hp {

struct MainThreadQueue::Poster::Shared {
  mutable std::mutex mutex;
  std::vector<std::function<void()>> jobs;
  bool open = true;
};

void MainThreadQueue::Poster::Post(std::function<void()> job) const {
  if (!shared_ || !job) return;
  std::lock_guard lock(shared_->mutex);
  if (shared_->open) shared_->jobs.push_back(std::move(job));
}

MainThreadQueue::MainThreadQueue(Runtime& engine) : poster_(std::make_shared<Poster::Shared>()) {
  engine.AddPhaseHandler(Runtime::Phase::Input, Runtime::Rank::MainThreadJobs, [this] { Drain(); });
}

MainThreadQueue::~MainThreadQueue() {
  std::lock_guard lock(poster_.shared_->mutex);
  poster_.shared_->open = false;
  poster_.shared_->jobs.clear();
}

void MainThreadQueue::Drain() {
  std::vector<std::function<void()>> jobs;
  {
    std::lock_guard lock(poster_.shared_->mutex);
    jobs.swap(poster_.shared_->jobs);
  }
  for (auto& job : jobs) {
    // A job comes from another module's thread; its failure is that module's, not the frame's.
    try {
      job();
    } catch (const std::exception& e) {
      Log::Exception(e, "a job handed to the main thread failed");
    } catch (...) {
      Log::Error("a job handed to the main thread failed");
    }
  }
}

std::size_t MainThreadQueue::pending() const {
  std::lock_guard lock(poster_.shared_->mutex);
  return poster_.shared_->jobs.size();
}

WorkerThread::WorkerThread() : thread_([this] { Run(); }) {}

WorkerThread::~WorkerThread() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void WorkerThread::Post(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void WorkerThread::WaitIdle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

void WorkerThread::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    if (jobs_.empty()) return;  // stopping, and everything posted has run
    std::function<void()> job = std::move(jobs_.front());
    jobs_.pop_front();
    busy_ = true;
    lock.unlock();
    // Jobs guard themselves (they must not log from here: log listeners are main-thread code);
    // this only keeps a stray exception from ending the process.
    try {
      job();
    } catch (...) {
    }
    lock.lock();
    busy_ = false;
    if (jobs_.empty()) idle_.notify_all();
  }
}

}  // namespace hp
