/*
 * Checks how the remote configuration client fetches values from an HTTP server or a file, puts
 * them in force and reports failures. The fixture's tests build a client over a local server, run
 * world frames until each operation is done, and then read the status, the values and the captured
 * log. Fetched values can be read only after a separate activation. The next-frame tests build
 * their own worlds and count frames instead, because there the moment of the hand-over is what
 * matters. The last test calls the parser directly.
 */
#include "backends/net/RemoteConfigClient.h"

#include "LocalServer.h"
#include "Pump.h"
#include "rl/Log.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

using game::LastFetchStatus;

// Holds what a client needs to run: a world for its main-thread queue, a server to ask and a sink
// that captures the log. The client itself is made by use(), since its source and time-out differ
// from test to test.
class RemoteConfigSource : public ::testing::Test {
protected:
    RemoteConfigSource() { rl::logger().addSink(log); }
    // The logger outlives the test, so the sink has to be taken out again or it would go on
    // collecting the lines of later tests.
    ~RemoteConfigSource() override { rl::logger().removeSink(log); }
    RemoteConfigSource(const RemoteConfigSource&) = delete;
    RemoteConfigSource& operator=(const RemoteConfigSource&) = delete;

    // Replaces the client. The new one is built before the old one is destroyed, and a reference
    // returned by an earlier call is dead afterwards.
    backends::RemoteConfigClient&
    use(std::string source, std::chrono::milliseconds readTimeout = std::chrono::milliseconds(3000)) {
        client = std::make_unique<backends::RemoteConfigClient>(
            world.mainThread(),
            backends::RemoteConfigOptions{std::move(source), std::chrono::milliseconds(2000), readTimeout,
                                          adstest::fixedTime});
        return *client;
    }
    // Fetches (and activates when asked); whether the fetch completed.
    bool fetch(std::chrono::seconds cacheExpiration = std::chrono::seconds(0), bool activate = true) {
        // Starts as false, so a continuation that never runs counts as a fetch that did not
        // complete.
        bool completed = false;
        adstest::settle(world, client->FetchAsync(cacheExpiration, [&](bool c) { completed = c; }));
        if (activate) {
            // Activation follows even a failed fetch. The failure cases rely on this: the old
            // value must survive the activation as well as the fetch.
            adstest::settle(world, client->ActivateAsync({}));
        }
        return completed;
    }
    std::string lastError() const {
        const std::vector<rl::LogEntry> entries = log->entries();
        // Searched from the newest entry back, because one log serves all the cases of a test and
        // the last error belongs to the current one. With no error the result is empty, and a
        // search for a cause in it fails.
        for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
            if (it->level == rl::LogLevel::Error) {
                return it->text;
            }
        }
        return {};
    }

    std::shared_ptr<rl::CaptureSink> log = std::make_shared<rl::CaptureSink>();
    rl::World world;
    adstest::LocalServer server;
    // Declared last and so destroyed first, while the world and the server it was built on still
    // exist.
    std::unique_ptr<backends::RemoteConfigClient> client;
};

TEST_F(RemoteConfigSource, AFetchFromTheServerIsActiveOnlyAfterActivation) {
    server.answer(200, R"({"Ads_Handler_V_28": "{\"a\": 1}", "count": 3, "flag": true})");
    use(server.url());
    EXPECT_EQ(client->info().lastFetchStatus, LastFetchStatus::Pending);
    EXPECT_TRUE(fetch(std::chrono::seconds(0), false));
    EXPECT_EQ(client->info().lastFetchStatus, LastFetchStatus::Success);
    EXPECT_EQ(client->info().fetchTime, "2026-01-02 03:04:05");
    // The fetch has succeeded, but its values are not in force until the activation below.
    EXPECT_FALSE(client->HasValue("Ads_Handler_V_28"));

    adstest::settle(world, client->ActivateAsync({}));
    // A string value comes back without its outer quotes and escapes, while a number or a flag
    // comes back as its JSON text.
    EXPECT_EQ(client->GetValue("Ads_Handler_V_28"), R"({"a": 1})");
    EXPECT_EQ(client->GetValue("count"), "3");
    EXPECT_EQ(client->GetValue("flag"), "true");
    EXPECT_EQ(client->GetValue("absent"), "");
    EXPECT_FALSE(client->HasValue("absent"));
}

TEST_F(RemoteConfigSource, AZeroCacheExpiryAsksTheServerEveryTimeALongOneKeepsTheLastValues) {
    server.answer(200, R"({"k": "v"})");
    use(server.url());
    EXPECT_TRUE(fetch());
    EXPECT_TRUE(fetch());
    EXPECT_EQ(server.hits(), 2);
    // The values are younger than an hour, so the server is not asked and the hit count stays at
    // 2; the fetch still completes with success.
    EXPECT_TRUE(fetch(std::chrono::hours(1)));
    EXPECT_EQ(server.hits(), 2);
    EXPECT_EQ(client->info().lastFetchStatus, LastFetchStatus::Success);
    EXPECT_EQ(client->GetValue("k"), "v");
}

// Each way a fetch can fail: the status says so, one error names the source and the cause, and the
// values active before stay.
TEST_F(RemoteConfigSource, AFailedFetchReportsFailureNamesTheSourceAndKeepsTheActiveValues) {
    // `cause` is the part of the error text expected, and `refuse` stops the server before the
    // second fetch.
    struct Case {
        const char* name;
        int status;
        const char* body;
        bool slow;
        bool refuse;
        const char* cause;
    };
    const Case cases[] = {
        {"connection refused", 200, "{}", false, true, "no answer"},
        {"server error", 500, R"({"k": "new"})", false, false, "answered HTTP 500"},
        {"time-out", 200, R"({"k": "new"})", true, false, "no answer"},
        {"garbage body", 200, "<html>oops</html>", false, false, "not valid JSON"},
        {"a list, not an object", 200, R"(["k", "new"])", false, false, "not an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server for each case, since one that has been stopped cannot be started again.
        adstest::LocalServer local;
        local.answer(200, R"({"k": "old"})");
        // The slow server holds its answer for up to 5 s, so with 150 ms the client gives up well
        // before it.
        use(local.url(), std::chrono::milliseconds(150));
        // "old" has to be in force first; only then does finding it after the failure show that
        // the active values were kept.
        ASSERT_TRUE(fetch());
        ASSERT_EQ(client->GetValue("k"), "old");

        local.answer(c.status, c.body, c.slow);
        if (c.refuse) {
            local.stop();
        }
        // A failed fetch still counts as completed: the flag says that it ran to its end, and the
        // status says how it ended.
        EXPECT_TRUE(fetch());
        EXPECT_EQ(client->info().lastFetchStatus, LastFetchStatus::Failure);
        EXPECT_EQ(client->GetValue("k"), "old");
        const std::string error = lastError();
        EXPECT_NE(error.find(local.url()), std::string::npos) << error;
        EXPECT_NE(error.find(c.cause), std::string::npos) << error;
        client.reset(); // before the server it talks to
    }
}

TEST_F(RemoteConfigSource, AFileSourceIsReadLikeAnAnswer) {
    // A source given as a plain path is read from disk.
    use(std::string(ROUTELINE_CONTENT_DIR) + "/config/remote_config.json");
    EXPECT_TRUE(fetch());
    EXPECT_EQ(client->info().lastFetchStatus, LastFetchStatus::Success);
    EXPECT_NE(client->GetValue("Ads_Handler_V_28").find("\"monetization\""), std::string::npos);

    use("/nonexistent/remote_config.json");
    // A missing file ends like a server that does not answer: completed, with Failure as the
    // status and the path in the error.
    EXPECT_TRUE(fetch());
    EXPECT_EQ(client->info().lastFetchStatus, LastFetchStatus::Failure);
    EXPECT_NE(lastError().find("/nonexistent/remote_config.json"), std::string::npos);
}

// A service that goes away while a fetch is under way waits for it, and its continuation reports
// that the fetch did not complete.
TEST_F(RemoteConfigSource, AFetchUnderWayWhenTheServiceGoesReportsNotCompleted) {
    server.answer(200, "{}", true);
    use(server.url(), std::chrono::milliseconds(150));
    // Both flags start at the opposite of what is expected, so a continuation that never ran could
    // not pass.
    bool ran = false;
    bool completed = true;
    auto operation = client->FetchAsync(std::chrono::seconds(0), [&](bool c) {
        ran = true;
        completed = c;
    });
    client.reset();
    // The test holds the operation itself, so it can wait for it after the client has gone; these
    // frames also run the posted continuation.
    adstest::settle(world, operation);
    EXPECT_TRUE(ran);
    EXPECT_FALSE(completed);
}

// Headless (NextFrame delivery), the end of a fetch is handed over in the frame after the one it
// started in, however long its worker takes: the same frame on every run, the fetch information
// Pending until then. A fetch started by that continuation ends one frame later.
TEST(RemoteConfigNextFrame, AFetchEndsOnTheSameFrameEveryRun) {
    adstest::LocalServer slow;
    slow.answer(200, R"({"k": "v"})");
    // The 30 ms delay is far below this case's 3000 ms time-out, so the fetch is slow but
    // succeeds.
    slow.delayAnswers(std::chrono::milliseconds(30));
    adstest::LocalServer hanging;
    hanging.answer(200, R"({"k": "v"})", true);
    struct Case {
        const char* name;
        std::string source;
        std::chrono::milliseconds readTimeout;
        // Each run of the timing-out case waits for two fetches of 100 ms, which is why its count
        // is 3 where the others have 20.
        int runs;
        LastFetchStatus status;
    };
    const Case cases[] = {
        {"a file", std::string(ROUTELINE_CONTENT_DIR) + "/config/remote_config.json",
         std::chrono::milliseconds(3000), 20, LastFetchStatus::Success},
        {"a slow server", slow.url(), std::chrono::milliseconds(3000), 20, LastFetchStatus::Success},
        {"a server that times out", hanging.url(), std::chrono::milliseconds(100), 3,
         LastFetchStatus::Failure},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int run = 0; run < c.runs; ++run) {
            SCOPED_TRACE(run);
            rl::World world;
            backends::RemoteConfigOptions options{c.source, std::chrono::milliseconds(2000), c.readTimeout,
                                                  adstest::fixedTime};
            options.delivery = backends::RemoteConfigOptions::Delivery::NextFrame;
            backends::RemoteConfigClient client(world, options);
            world.runFrames(2);
            std::vector<std::int64_t> ends;
            client.FetchAsync(std::chrono::seconds(0), [&](bool completed) {
                EXPECT_TRUE(completed);
                ends.push_back(world.time().frameCount);
                if (ends.size() == 1) {
                    client.FetchAsync(std::chrono::seconds(0),
                                      [&](bool) { ends.push_back(world.time().frameCount); });
                }
            });
            // In odd runs the 40 ms outlast the server's 30 ms delay, so the worker can be done
            // before the frame begins; in even runs the frame starts at once. The end must fall on
            // the same frame either way.
            if (run % 2 == 1) {
                // Let the worker finish first: the end still waits for the next frame.
                std::this_thread::sleep_for(std::chrono::milliseconds(40));
            }
            EXPECT_EQ(client.info().lastFetchStatus, LastFetchStatus::Pending);
            world.frame();
            EXPECT_EQ(client.info().lastFetchStatus, LastFetchStatus::Pending); // the second fetch
            world.frame();
            // Two frames ran before the fetch, so it ends in frame 3, and the fetch started there
            // ends in frame 4.
            EXPECT_EQ(ends, (std::vector<std::int64_t>{3, 4}));
            EXPECT_EQ(client.info().lastFetchStatus, c.status);
        }
    }
}

// A fetch whose end was not handed over when the service goes reports, through the main-thread
// queue, that it did not complete.
TEST(RemoteConfigNextFrame, AFetchNotHandedOverWhenTheServiceGoesReportsNotCompleted) {
    rl::World world;
    backends::RemoteConfigOptions options;
    options.source = std::string(ROUTELINE_CONTENT_DIR) + "/config/remote_config.json";
    options.delivery = backends::RemoteConfigOptions::Delivery::NextFrame;
    auto client = std::make_unique<backends::RemoteConfigClient>(world, options);
    // Empty until the continuation runs, so the comparison with false at the end also fails if it
    // never does.
    std::optional<bool> completed;
    client->FetchAsync(std::chrono::seconds(0), [&](bool c) { completed = c; });
    // No frame has run since the fetch began, so its end cannot have been handed over yet.
    client.reset();
    world.frame();
    EXPECT_EQ(completed, false);
}

TEST(RemoteValues, OnlyAJsonObjectIsAnAnswer) {
    std::string error;
    EXPECT_TRUE(backends::parseRemoteValues(R"({"a": "x", "b": {"c": 1}})", error));
    const auto values = backends::parseRemoteValues(R"({"a": "x", "b": {"c": 1}})", error);
    // A nested value is kept as compact JSON text: the space after the colon is gone.
    EXPECT_EQ(values->at("b"), R"({"c":1})");
    // The first two bodies are not JSON at all; the other three are valid JSON but no object.
    for (const char* body : {"", "{", "42", "null", "\"a\""}) {
        SCOPED_TRACE(body);
        // Cleared each time, so that every body has to produce a message of its own.
        error.clear();
        EXPECT_FALSE(backends::parseRemoteValues(body, error));
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
