// Handing work between threads: the main-thread queue that other threads post into and the
// engine drains once per frame, and a worker thread with a queue of its own.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace hp {

class Runtime;

// Jobs posted from any thread run on the main thread at the start of the next frame (frame
// step 1, before the scene switch and every hook), in the order they were posted. A job posted
// while the queue is being drained waits for the frame after.
class MainThreadQueue {
 public:
  // What other threads hold: posting stays safe after the engine and its queue are gone (the
  // job is then dropped, as the frame it was meant for never comes).
  class Poster {
   public:
    void Post(std::function<void()> job) const;

   private:
    friend class MainThreadQueue;
    struct Shared;
    explicit Poster(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
    std::shared_ptr<Shared> shared_;
  };

  explicit MainThreadQueue(Runtime& engine);
  ~MainThreadQueue();
  MainThreadQueue(const MainThreadQueue&) = delete;
  MainThreadQueue& operator=(const MainThreadQueue&) = delete;

  void Post(std::function<void()> job) const { poster_.Post(std::move(job)); }
  const Poster& poster() const { return poster_; }
  // Runs what has been posted so far; the engine calls it once per frame.
  void Drain();
  std::size_t pending() const;

 private:
  Poster poster_;
};

// One thread that runs posted jobs in order. The destructor finishes the jobs already posted
// and joins the thread.
class WorkerThread {
 public:
  WorkerThread();
  ~WorkerThread();
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  void Post(std::function<void()> job);
  // Blocks until every job posted so far has run (tests use it to make "later" happen now).
  void WaitIdle();

 private:
  void Run();
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<std::function<void()>> jobs_;
  bool busy_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace hp
