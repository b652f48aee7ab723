// Handing work to the main thread: posts from other threads run at the start of the next
// frame, in order, and a post that outlives the engine is dropped.
#include "platform/core/dispatch.h"

#include <gtest/gtest.h>

#include <thread>

#include "tests/support/test_engine.h"

namespace hp {
namespace {

// Four threads post 50 jobs each. None may run until the main thread steps a frame, after which
// all 200 have run there.
TEST(MainThreadQueueTest, PostsFromOtherThreadsRunOnTheMainThreadAtTheNextFrame) {
  test::TestEngine engine;
  engine.NewScene();
  MainThreadQueue& queue = engine->Module<MainThreadQueue>();
  const auto main = std::this_thread::get_id();
  std::vector<int> order;
  bool offMain = false;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t, poster = queue.poster()] {
      // Each thread holds its own copy of the poster and tags its jobs t * 1000 + i. The seventh
      // post of thread 2 is 2006, which 2006 / 1000 and 2006 % 1000 split back into 2 and 6. This
      // works while i stays below 1000.
      for (int i = 0; i < 50; ++i)
        poster.Post([&, t, i] {
          // No lock guards the vector, because the jobs run one after another inside Frame, not on
          // the posting threads.
          order.push_back(t * 1000 + i);
          offMain |= std::this_thread::get_id() != main;
        });
    });
  // Joining first makes the count exact: without it some of the 200 posts could still be on their
  // way.
  for (auto& t : threads) t.join();
  EXPECT_TRUE(order.empty());
  EXPECT_EQ(queue.pending(), 200u);
  engine.Frame();
  ASSERT_EQ(order.size(), 200u);
  EXPECT_FALSE(offMain);
  // Each thread's posts keep their order.
  for (int t = 0; t < 4; ++t) {
    // Starting at -1 lets the first post, 0, pass the strict comparison. How the four threads
    // interleave is left open.
    int last = -1;
    for (int v : order)
      if (v / 1000 == t) {
        EXPECT_GT(v % 1000, last);
        last = v % 1000;
      }
  }
}

TEST(MainThreadQueueTest, APostMadeWhileDrainingWaitsAFrameAndAThrowingJobIsLogged) {
  test::TestEngine engine;
  engine.NewScene();
  MainThreadQueue& queue = engine->Module<MainThreadQueue>();
  std::vector<std::uint64_t> frames;
  // The throwing job goes in first, so the later one running at all shows that the drain carries
  // on past an exception.
  queue.Post([] { throw std::runtime_error("job broke"); });
  queue.Post([&] {
    frames.push_back(Time::frameCount());
    queue.Post([&] { frames.push_back(Time::frameCount()); });
  });
  LogCapture log;
  engine.Frame();
  engine.Frame();
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[1], frames[0] + 1);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "job broke"));
}

TEST(MainThreadQueueTest, PostingAfterTheEngineIsGoneIsHarmless) {
  // The engine lives only inside this lambda, so the poster it returns outlives the queue it came
  // from.
  MainThreadQueue::Poster poster = [] {
    test::TestEngine engine;
    return engine->Module<MainThreadQueue>().poster();
  }();
  bool ran = false;
  poster.Post([&] { ran = true; });
  EXPECT_FALSE(ran);
}

TEST(WorkerThreadTest, RunsJobsInOrderAndFinishesThemBeforeItIsJoined) {
  std::vector<int> done;
  {
    WorkerThread worker;
    for (int i = 0; i < 100; ++i) worker.Post([&, i] { done.push_back(i); });
    // Only the worker appends to the vector, so the test must wait for it to go idle before
    // reading the size.
    worker.WaitIdle();
    EXPECT_EQ(done.size(), 100u);
    // This batch has no wait. Closing the block destroys the worker, which must finish what is
    // still queued first; the vector is declared outside so that it outlives the thread.
    for (int i = 100; i < 200; ++i) worker.Post([&, i] { done.push_back(i); });
  }
  ASSERT_EQ(done.size(), 200u);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(done[i], i);
}

}  // namespace
}  // namespace hp
