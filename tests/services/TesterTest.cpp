/*
 * Lets a component raise its test error on purpose and checks, from the frame numbers in the
 * captured log, when it comes and that the component stays enabled.
 */
#include "services/Tester.h"

#include "ServicesFixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

class TesterTest : public servicestest::ServicesFixture {
protected:
    std::vector<std::int64_t> errorFrames() const {
        std::vector<std::int64_t> frames;
        for (const auto& e : cap->entries()) {
            if (e.level == rl::LogLevel::Error &&
                e.text.find("test exception please ignore") != std::string::npos) {
                frames.push_back(e.frame);
            }
        }
        return frames;
    }
};

TEST_F(TesterTest, FirstErrorOnFrame101ThenEvery61stAndTheGameGoesOn) {
    auto* tester = world.createObject("Tester")->AddComponent<game::Tester>();
    world.runFrames(100);
    EXPECT_TRUE(errorFrames().empty());
    // Frame 162 is the last one run here: 101 + 61. The next 61 frames end on 223, so an error one
    // frame late would be missed.
    world.runFrames(62);
    EXPECT_EQ(errorFrames(), (std::vector<std::int64_t>{101, 162}));
    world.runFrames(61);
    EXPECT_EQ(errorFrames(), (std::vector<std::int64_t>{101, 162, 223}));
    EXPECT_TRUE(tester->isActiveAndEnabled());
}

} // namespace
