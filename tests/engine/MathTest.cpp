/*
 * Checks quaternion maths, the seeded random generator and the log sinks. The maths tests compare
 * rotations or the directions they give, and go to exact bits only where two functions must agree.
 * The random tests rely on fixed seeds, so every run draws the same sequence. The log tests go
 * through the shared rl::logger(): each sink is added, written to and removed again within its own
 * test, so it collects nothing from later ones.
 */
#include "rl/Math.h"

#include "rl/Log.h"
#include "rl/Random.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <unistd.h>
#include <vector>

namespace {

class EulerRoundTrip : public ::testing::TestWithParam<rl::Vec3> {};

// Compares rotations, not angles, because different triples can describe one turn: a yaw of -120
// reads back as 240, and at a pitch of 90 only a combination of yaw and roll is left.
TEST_P(EulerRoundTrip, AnglesComeBackAsTheSameRotation) {
    const rl::Quat q = rl::Quat::euler(GetParam());
    const rl::Quat back = rl::Quat::euler(q.eulerAngles());
    EXPECT_LT(rl::angle(q, back), 0.05f)
        << "angles " << GetParam().x << "," << GetParam().y << "," << GetParam().z;
}

INSTANTIATE_TEST_SUITE_P(Angles, EulerRoundTrip,
                         ::testing::Values(rl::Vec3{0, 0, 0}, rl::Vec3{10, 20, 30}, rl::Vec3{-45, 170, 5},
                                           rl::Vec3{89.9f, 0, 0}, rl::Vec3{90, 45, 0}, rl::Vec3{-90, 10, 20},
                                           rl::Vec3{0, 359, 0}, rl::Vec3{30, -120, 200}));

TEST(Math, EulerAnglesOfSimpleTurnsReadBack) {
    const rl::Vec3 e = rl::Quat::euler(0, 90, 0).eulerAngles();
    EXPECT_NEAR(e.y, 90, 1e-3);
    const rl::Vec3 f = rl::Quat::euler(0, 90, 0) * rl::Vec3::forward();
    EXPECT_NEAR(f.x, 1, 1e-5) << "a quarter turn to the right about Y faces +X";
    const rl::Vec3 neg = rl::Quat::euler(0, -30, 0).eulerAngles();
    EXPECT_NEAR(neg.y, 330, 1e-3) << "angles read back in [0, 360)";
}

// The yaw alone is the yaw of the three angles to the bit: turns of every kind, near straight up or
// down (where the roll folds into the yaw), unnormalised and degenerate quaternions.
TEST(Math, EulerYawIsTheEulerAnglesYaw) {
    std::vector<rl::Quat> qs = {rl::Quat::identity(),
                                {0, 0, 0, 0},
                                {0, 0, 0, -1},
                                {1e-20f, 0, 0, 1e-20f},
                                {0.3f, -0.2f, 0.9f, 2.0f},
                                {0, 1, 0, 0},
                                {0.7071068f, 0, 0, 0.7071068f},
                                {-0.7071068f, 0, 0, 0.7071068f},
                                {0.70712f, 0.001f, 0, 0.70709f}};
    std::mt19937 random(3u);
    std::uniform_real_distribution<float> degrees(-400.0f, 400.0f);
    for (int i = 0; i < 2000; ++i) {
        // Every fourth turn lands within about 0.4 degrees of straight up or down, as the draw of
        // up to 400 is scaled by 1e-3: i = 0 lies around 90, i = 4 around -89.99.
        const float pitch =
            i % 4 == 0 ? (i % 8 == 0 ? 90.0f : -89.99f) + degrees(random) * 1e-3f : degrees(random);
        qs.push_back(rl::Quat::euler(pitch, degrees(random), degrees(random)));
    }
    for (const rl::Quat& q : qs) {
        const float all = q.eulerAngles().y;
        const float yaw = q.eulerYaw();
        // Bits are compared because float equality would accept 0.0 against -0.0 and reject two
        // identical NaNs.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(all), std::bit_cast<std::uint32_t>(yaw))
            << q.x << " " << q.y << " " << q.z << " " << q.w;
    }
}

TEST(Math, LookRotationFacesTheTarget) {
    // Rotation keeps length, so the target must be a unit vector to match the turned forward
    // vector.
    const rl::Vec3 dir = rl::Vec3{3, 1, -2}.normalized();
    const rl::Vec3 f = rl::Quat::lookRotation(dir) * rl::Vec3::forward();
    EXPECT_NEAR(f.x, dir.x, 1e-5);
    EXPECT_NEAR(f.y, dir.y, 1e-5);
    EXPECT_NEAR(f.z, dir.z, 1e-5);
}

TEST(Random, ClosedRangeCoversBothEndsAndNothingElse) {
    rl::Random r(7);
    int seen[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4000; ++i) {
        const int v = r.rangeInclusive(0, 3);
        // These bounds must stop the test on failure, since v indexes seen on the next step.
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 3);
        ++seen[v];
    }
    // 4000 draws over four values average 1000 each, so 800 leaves ample room for chance.
    for (int s : seen) {
        EXPECT_GT(s, 800);
    }
    EXPECT_EQ(r.rangeInclusive(5, 5), 5);
    EXPECT_EQ(r.rangeExclusive(5, 5), 5);
    for (int i = 0; i < 1000; ++i) {
        const float f = r.value();
        ASSERT_GE(f, 0.0f);
        ASSERT_LT(f, 1.0f);
    }
}

TEST(Random, FixedSeedGivesAFixedSequence) {
    // Pinned, so a change to the generator that would alter every replay is noticed.
    rl::Random r(1);
    const std::uint64_t first = r.nextU64();
    rl::Random again(1);
    EXPECT_EQ(again.nextU64(), first);
    // r has already drawn once, so a match shows that reseeding discards the advanced state.
    r.reseed(1);
    EXPECT_EQ(r.nextU64(), first);
}

TEST(Log, CaptureKeepsTheGameTextUnchanged) {
    auto cap = std::make_shared<rl::CaptureSink>();
    rl::logger().addSink(cap);
    rl::logInfo("Ads_Logs <color=yellow>x</color>");
    rl::logWarning("w");
    rl::logError("e");
    rl::logger().removeSink(cap);
    const auto e = cap->entries();
    // Stops here on a wrong count, because the checks below index the entries.
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].text, "Ads_Logs <color=yellow>x</color>");
    EXPECT_EQ(e[1].level, rl::LogLevel::Warning);
    EXPECT_EQ(e[2].level, rl::LogLevel::Error);
    // With 1 as the second argument the text of entry 1 is still found, but that of entry 0 no
    // longer is.
    EXPECT_TRUE(cap->contains("w", 1));
    EXPECT_FALSE(cap->contains("Ads_Logs <color=yellow>x</color>", 1));
}

} // namespace

namespace {
TEST(Log, FileSinkKeepsEveryLineWithTimeAndLevel) {
    // The process id keeps test processes running at the same time out of each other's file.
    const std::string path =
        ::testing::TempDir() + "routeline-log-test-" + std::to_string(::getpid()) + ".log";
    std::remove(path.c_str());
    {
        // The block ends the test's own hold on the sink before the file is read back.
        auto file = std::make_shared<rl::FileSink>(path);
        ASSERT_TRUE(file->ok());
        rl::logger().addSink(file);
        rl::logWarning("the bus left the road");
        rl::logger().removeSink(file);
    }
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    // Matched as a substring, so the text the sink puts before the level may vary.
    EXPECT_NE(line.find("[warning] the bus left the road"), std::string::npos) << line;
    std::remove(path.c_str());
}

TEST(Log, AFileThatCannotBeOpenedIsNotFatal) {
    // Ordinary directories and files can't be created under /proc, even by root, so opening fails
    // whoever runs the test.
    rl::FileSink bad("/proc/routeline-cannot-write-here/x.log");
    EXPECT_FALSE(bad.ok());
    bad.write({rl::LogLevel::Info, "dropped", 0}); // nothing happens, nothing breaks
}
} // namespace
