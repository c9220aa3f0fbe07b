// The main-thread queue's waiting drain: it wakes for work another thread posts and gives up quietly when
// none comes.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/core/main_thread_queue.h"

namespace {

using std::chrono::milliseconds;

TEST(MainThreadQueue, AWaitingDrainRunsWorkPostedFromAnotherThread) {
    engine::MainThreadQueue queue;
    bool ran = false;
    std::thread poster([&] {
        std::this_thread::sleep_for(milliseconds(20));
        queue.Post([&] { ran = true; });
    });
    // Generous: the wait ends when the work arrives, not when the time is up.
    int count = 0;
    for (int attempt = 0; attempt < 100 && count == 0; ++attempt)
        count = queue.WaitAndRunPending(milliseconds(1000));
    poster.join();
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(ran);
}

TEST(MainThreadQueue, AWaitWithNothingPostedReturnsEmptyHanded) {
    engine::MainThreadQueue queue;
    EXPECT_EQ(queue.WaitAndRunPending(milliseconds(5)), 0);
    EXPECT_EQ(queue.RunPending(), 0);
}

}  // namespace
