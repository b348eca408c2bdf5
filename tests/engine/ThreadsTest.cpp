/*
 * Checks that work and log lines from several threads arrive complete. Other threads only post
 * callbacks to the world's queue, and frame() on the main thread runs them, so the callbacks can
 * touch test data without a lock. The logger test has no world: its threads write straight to the
 * shared logger.
 */
#include "rl/Log.h"
#include "rl/MainThreadQueue.h"
#include "rl/World.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Callbacks of services come on their own threads; the game only sees them on the main thread, once a
// frame, each thread's work in the order that thread posted it.
TEST(MainThreadQueue, WorkFromManyThreadsRunsOnTheMainThreadInOrder) {
    rl::World world;
    const auto mainId = std::this_thread::get_id();
    constexpr int kThreads = 8;
    constexpr int kEach = 500;
    std::vector<std::vector<int>> seen(kThreads);
    std::atomic<bool> offMain{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is copied because the loop changes it while the thread runs; the rest is captured by
        // reference and must outlive the join below.
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                world.mainThread().post([&, t, i] {
                    if (std::this_thread::get_id() != mainId) {
                        offMain = true;
                    }
                    seen[static_cast<std::size_t>(t)].push_back(i);
                });
            }
        });
    }
    // Frames run while the threads are still posting, so draining and posting overlap. The loop
    // ends once 8 * 500 = 4000 callbacks have run.
    while (true) {
        world.frame();
        bool all = true;
        for (auto& th : threads) {
            (void)th;
        }
        std::size_t total = 0;
        for (auto& s : seen) {
            total += s.size();
        }
        all = total == static_cast<std::size_t>(kThreads * kEach);
        if (all) {
            break;
        }
        std::this_thread::yield();
    }
    // A std::thread destroyed while still joinable ends the program.
    for (auto& th : threads) {
        th.join();
    }
    EXPECT_FALSE(offMain);
    for (const auto& s : seen) {
        ASSERT_EQ(s.size(), static_cast<std::size_t>(kEach));
        for (int i = 0; i < kEach; ++i) {
            EXPECT_EQ(s[static_cast<std::size_t>(i)], i);
        }
    }
}

TEST(MainThreadQueue, WorkPostedWhileDrainingWaitsForTheNextFrame) {
    rl::World world;
    int ran = 0;
    world.mainThread().post([&] {
        ++ran;
        // Posted from inside a running callback, so it must wait: ran is 1 after the first frame
        // and 2 after the second.
        world.mainThread().post([&] { ++ran; });
    });
    world.frame();
    EXPECT_EQ(ran, 1);
    world.frame();
    EXPECT_EQ(ran, 2);
}

TEST(Logger, LinesFromManyThreadsAllArrive) {
    auto cap = std::make_shared<rl::CaptureSink>();
    rl::logger().addSink(cap);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < 200; ++i) {
                rl::logInfo("line");
            }
        });
    }
    // Joined before the sink is removed, so that all 4 * 200 = 800 lines have been written by
    // then.
    for (auto& th : threads) {
        th.join();
    }
    rl::logger().removeSink(cap);
    EXPECT_EQ(cap->size(), 800u);
}

} // namespace
