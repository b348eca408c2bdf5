// The whole start and a level, played with the configuration server and the sandbox ads network going
// wrong in every way we know: the game must always reach the menu and a level, never freeze without a
// panel that says why, and never show two full-screen ads at once (the monkey's invariants, checked
// after every frame).

#include "backends/ads/SandboxAdNetwork.h"
#include "monkey/CheckedPlay.h"
#include "rl/Scene.h"
#include "rl/World.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A server on 127.0.0.1 that answers every connection with the same raw bytes (or holds it open for a
// while first, or closes it at once), for as long as the test holds it.
class RawServer {
public:
    RawServer(std::string answer, std::chrono::milliseconds holdFirst, bool refuse)
        : answer_(std::move(answer)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        if (refuse) {
            ::close(listener_); // nothing listens on the port any more: connections are refused
            listener_ = -1;
            return;
        }
        ::listen(listener_, 8);
        thread_ = std::thread([this, holdFirst] {
            while (!stopping_) {
                timeval tv{0, 100000};
                ::setsockopt(listener_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
                const int conn = ::accept(listener_, nullptr, nullptr);
                if (conn < 0) {
                    continue;
                }
                char buf[2048];
                ::setsockopt(conn, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
                (void)::recv(conn, buf, sizeof buf, 0);
                const auto until = std::chrono::steady_clock::now() + holdFirst;
                while (!stopping_ && std::chrono::steady_clock::now() < until) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
                (void)::send(conn, answer_.data(), answer_.size(), MSG_NOSIGNAL);
                ::shutdown(conn, SHUT_RDWR);
                ::close(conn);
            }
        });
    }
    ~RawServer() {
        stopping_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
        if (listener_ >= 0) {
            ::close(listener_);
        }
    }
    int port() const { return port_; }

private:
    std::string answer_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

std::string httpAnswer(int status, const std::string& body) {
    return "HTTP/1.1 " + std::to_string(status) +
           " X\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

struct FaultCase {
    const char* name;
    // The configuration server: none (the shipped file), or what it answers.
    bool server = false;
    std::string answer;
    int holdMs = 0;
    bool refuse = false;
    std::vector<std::string> sandbox; // lines of the scenario language for the ads sandbox
};

std::string goodDocument() {
    return R"({"Ads_Handler_V_28": "{}"})";
}

std::vector<FaultCase> cases() {
    return {
        {"ShippedConfiguration", false, "", 0, false, {}},
        {"ServerAnswers", true, httpAnswer(200, goodDocument()), 0, false, {}},
        {"ServerRefuses", true, "", 0, true, {}},
        {"ServerAnswers500", true, httpAnswer(500, "oops"), 0, false, {}},
        {"ServerAnswersGarbage", true, std::string("\x01\x02 not http at all\r\n\r\n"), 0, false, {}},
        {"ServerAnswersAfterTheTimeOut", true, httpAnswer(200, goodDocument()), 11500, false, {}},
        {"ServerClosesMidBody",
         true,
         "HTTP/1.1 200 OK\r\nContent-Length: 400\r\nConnection: close\r\n\r\n{\"Ads_Handler_V_2",
         0,
         false,
         {}},
        {"NoFillAnywhere",
         false,
         "",
         0,
         false,
         {"ads interstitial fill 0", "ads rewarded fill 0", "ads banner fill 0", "ads app-open fill 0"}},
        {"LoadErrors",
         false,
         "",
         0,
         false,
         {"ads interstitial load-error NETWORK", "ads banner load-error NETWORK"}},
        {"ShowFailures",
         false,
         "",
         0,
         false,
         {"ads interstitial show-error INTERNAL", "ads rewarded show-error INTERNAL"}},
        {"VeryLateAnswers", false, "", 0, false, {"ads interstitial latency 40", "ads banner latency 40"}},
    };
}

class FaultRuns : public ::testing::TestWithParam<FaultCase> {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "routeline-faults-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        data_ = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(data_, ec);
    }

    // Frames one at a time until the scene is there, checking the invariants after each; false when
    // it doesn't come within the frames given.
    bool playUntilScene(app::CheckedPlay& play, const std::string& scene, int frames) {
        for (int i = 0; i < frames; ++i) {
            EXPECT_TRUE(play.perform("wait 1 frames")) << play.problem();
            const std::string broken = play.check();
            EXPECT_EQ(broken, "") << "frame " << i;
            if (!broken.empty()) {
                return false;
            }
            const rl::Scene* active = play.host().world()->activeScene();
            if (active && active->name() == scene) {
                return true;
            }
            if (i % 60 == 30) {
                play.perform("tap Canvas/Privacy/Submit"); // the first launch's notice, when it shows
            }
        }
        return false;
    }

    fs::path data_;
};

TEST_P(FaultRuns, TheGameReachesTheMenuAndALevelAndNeverHangs) {
    const FaultCase& c = GetParam();
    std::unique_ptr<RawServer> server;
    if (c.server) {
        server = std::make_unique<RawServer>(c.answer, std::chrono::milliseconds(c.holdMs), c.refuse);
    }
    app::HostOptions options;
    options.dataDir = data_;
    options.contentDir = ROUTELINE_CONTENT_DIR;
    app::CheckedPlay play(options);
    if (server) {
        ASSERT_TRUE(
            play.perform("remote-config http://127.0.0.1:" + std::to_string(server->port()) + "/config.json"))
            << play.problem();
    }
    for (const auto& line : c.sandbox) {
        ASSERT_TRUE(play.perform(line)) << play.problem();
    }
    ASSERT_TRUE(play.perform("start")) << play.problem();
    ASSERT_TRUE(playUntilScene(play, "MainMenu", 60 * 60)) << "the menu never came";
    for (const char* line : {"wait 1 s", "tap Canvas/MainPanel/Play", "tap Canvas/ModePanel/Career",
                             "wait 1 frames", "tap Canvas/levelPanel/Levels/Level01"}) {
        ASSERT_TRUE(play.perform(line)) << play.problem();
        ASSERT_EQ(play.check(), "");
    }
    ASSERT_TRUE(playUntilScene(play, "GameScene", 60 * 60)) << "the level never came";
    // Ten seconds of the level, interstitial cover and all.
    for (int i = 0; i < 600; ++i) {
        ASSERT_TRUE(play.perform("wait 1 frames")) << play.problem();
        ASSERT_EQ(play.check(), "") << "frame " << i << " of the level";
    }
}

INSTANTIATE_TEST_SUITE_P(ConfigurationAndAds, FaultRuns, ::testing::ValuesIn(cases()),
                         [](const auto& param) { return std::string(param.param.name); });

} // namespace
