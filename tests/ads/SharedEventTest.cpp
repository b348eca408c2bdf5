// The priority loaders' static events: listeners come and go on other threads while the main thread
// raises them; every raise reaches the listeners there when it began, and nothing races.
#include "ads/SharedEvent.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

TEST(SharedEvent, ListenersComeAndGoOnOtherThreadsWhileItIsRaised) {
    game::SharedEvent event;
    std::atomic<int> steady{0};
    std::atomic<int> passing{0};
    event.add([&] { steady.fetch_add(1, std::memory_order_relaxed); });
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            while (!stop.load()) {
                const auto id = event.add([&] { passing.fetch_add(1, std::memory_order_relaxed); });
                event.remove(id);
            }
        });
    }
    constexpr int kRaises = 2000;
    for (int i = 0; i < kRaises; ++i) {
        event.raise();
    }
    stop = true;
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_EQ(steady.load(), kRaises);
    EXPECT_EQ(event.size(), 1u);
}

TEST(SharedEvent, AListenerMayRemoveItselfWhileItRuns) {
    game::SharedEvent event;
    int calls = 0;
    game::SharedEvent::Id id = 0;
    id = event.add([&] {
        ++calls;
        event.remove(id);
    });
    event.raise();
    event.raise();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(event.size(), 0u);
}

} // namespace
