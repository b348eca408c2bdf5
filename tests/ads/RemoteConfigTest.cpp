/*
 * Follows the ad configuration from a fetch, through the remote configuration component, to the
 * ads manager. The component asks the service, activates what came, parses the document stored
 * under one key and hands the result over, and only then marks itself as fetched. Most tests run
 * this with the real client over a local server and watch the log, the component and the manager.
 * A small substitute service covers endings that the server cannot bring about, and the last test
 * runs with no service at all.
 */
#include "ads/RemoteConfig.h"

#include "LocalServer.h"
#include "Pump.h"
#include "ads/AdsManager.h"
#include "backends/net/RemoteConfigClient.h"
#include "rl/Log.h"

#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>

namespace {

// Reads the whole configuration file that ships with the content; a file that cannot be opened
// gives an empty string.
std::string shippedAnswer() {
    std::ifstream in(std::string(ROUTELINE_CONTENT_DIR) + "/config/remote_config.json");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The document goes in as a string, JSON within JSON, and dump() escapes its quotes. For "[]" the
// answer is an object whose one value is the text "[]".
std::string answerWith(const std::string& document) {
    return nlohmann::json{{"Ads_Handler_V_28", document}}.dump();
}

// A world with an ads manager, a remote configuration component and the service over a local server.
class RemoteConfigFetch : public ::testing::Test {
protected:
    RemoteConfigFetch() {
        rl::logger().addSink(log);
        // The service is provided before the components exist, so they can find it from their
        // first frame on.
        world.provide<game::RemoteConfigService>(&client);
        manager = world.createObject("AdsManager")->AddComponent<game::AdsManager>();
        remote = world.createObject("RemoteConfig")->AddComponent<game::RemoteConfig>();
        world.frame();
    }
    ~RemoteConfigFetch() override { rl::logger().removeSink(log); }
    RemoteConfigFetch(const RemoteConfigFetch&) = delete;
    RemoteConfigFetch& operator=(const RemoteConfigFetch&) = delete;

    // Waits for the fetch, then runs the extra frames of settle(), which leave room for the
    // activation and the hand-over.
    void fetch() { adstest::settle(world, remote->CheckRemoteConfigValues()); }
    std::size_t errors() const {
        std::size_t n = 0;
        for (const auto& e : log->entries()) {
            n += e.level == rl::LogLevel::Error ? 1u : 0u;
        }
        return n;
    }
    // The state after an unusable fetch: the manager has no configuration, and the component is
    // not marked as fetched, so it can be asked again.
    void expectNothingHandedOver() {
        EXPECT_FALSE(remote->fetched);
        EXPECT_FALSE(manager->configDataFetched);
        EXPECT_EQ(manager->configData, nullptr);
    }

    std::shared_ptr<rl::CaptureSink> log = std::make_shared<rl::CaptureSink>();
    adstest::LocalServer server;
    rl::World world;
    // Its initialiser uses the world and the server, so both must be declared above it; it is also
    // destroyed before them. The 150 ms read time-out makes the slow case end quickly.
    backends::RemoteConfigClient client{
        world.mainThread(),
        backends::RemoteConfigOptions{server.url(), std::chrono::milliseconds(2000),
                                      std::chrono::milliseconds(150), adstest::fixedTime}};
    game::AdsManager* manager = nullptr;
    game::RemoteConfig* remote = nullptr;
};

TEST_F(RemoteConfigFetch, AGoodDocumentIsParsedAndHandedToTheAdsManagerOnce) {
    server.answer(200, shippedAnswer());
    fetch();
    EXPECT_TRUE(log->contains("Fetching data..."));
    EXPECT_TRUE(log->contains("Remote data loaded and ready for use. Last fetch time 2026-01-02 03:04:05."));
    EXPECT_EQ(errors(), 0u);
    EXPECT_TRUE(remote->fetched);
    // get() undoes the escaping, so this compares the component's text with the inner document,
    // not with the whole answer.
    EXPECT_EQ(remote->_configData,
              nlohmann::json::parse(shippedAnswer()).at("Ads_Handler_V_28").get<std::string>());
    ASSERT_NE(remote->configData, nullptr);
    EXPECT_TRUE(manager->configDataFetched);
    // Both pointers are equal: the manager shares the component's parsed object and has no copy of
    // its own.
    EXPECT_EQ(manager->configData, remote->configData);
    EXPECT_EQ(manager->interstitialUnitId(game::InterstitialPlacements::Interstitial_Level_Completed),
              "unit-id-level-complete");
    EXPECT_EQ(manager->configData->monetization.splash_loading_timer, "5");

    // Once handed over, asking again fetches nothing.
    const std::size_t lines = log->size();
    remote->StartFetching();
    world.runFrames(3);
    EXPECT_EQ(server.hits(), 1);
    // Searching from `lines` on skips the line that the first fetch logged.
    EXPECT_FALSE(log->contains("Fetching data...", lines));
}

// A fetch that fails, or brings no usable document, hands nothing over and leaves the component ready
// to fetch again; each logs one error line.
TEST_F(RemoteConfigFetch, WhatCannotBeUsedIsNotHandedOver) {
    struct Case {
        const char* name;
        int status;
        std::string body;
        bool slow;
        const char* error;
    };
    // The first three cases fail in the client, so the component reports an unsuccessful fetch. In
    // the others the fetch succeeds and the document is refused: "garbage" as the whole answer is
    // of the first kind, a broken document inside a good answer of the second.
    const Case cases[] = {
        {"server error", 500, shippedAnswer(), false,
         "FetchComplete was unsuccessful\nLastFetchStatus: Failure"},
        {"time-out", 200, shippedAnswer(), true, "FetchComplete was unsuccessful\nLastFetchStatus: Failure"},
        {"garbage answer", 200, "garbage", false, "FetchComplete was unsuccessful\nLastFetchStatus: Failure"},
        {"no key", 200, R"({"Ads_Handler_V_27": "{}"})", false,
         "Remote ad configuration \"Ads_Handler_V_28\" is missing or empty; ads stay off until a later fetch "
         "brings it"},
        {"empty document", 200, answerWith(""), false,
         "Remote ad configuration \"Ads_Handler_V_28\" is missing or empty; ads stay off until a later fetch "
         "brings it"},
        {"garbage document", 200, answerWith("{\"monetization\": "), false,
         "Remote ad configuration \"Ads_Handler_V_28\" is not valid JSON; not used"},
        {"document not an object", 200, answerWith("[]"), false,
         "Remote ad configuration \"Ads_Handler_V_28\" is a JSON array, not an object; not used"},
    };
    // The document's errors name the key and where it came from.
    const std::string label = "Remote ad configuration \"Ads_Handler_V_28\"";
    // The server's port is known only at run time, so the source is put into the expected text
    // here rather than in the table.
    const std::string from_source = label + " from \"" + server.url() + "\"";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error = c.error;
        if (error.starts_with(label)) {
            error.replace(0, label.size(), from_source);
        }
        // Several cases expect the same text. Searching only from this point keeps a line from an
        // earlier case from passing for this one.
        const std::size_t from = log->size();
        server.answer(c.status, c.body, c.slow);
        // All the cases share one component, so each one after the first also shows that the
        // failure before it left the component able to fetch.
        remote->StartFetching();
        // With no operation to wait for, this only runs three frames; the loop below does the real
        // waiting.
        adstest::settle(world, nullptr);
        // Ends as soon as the line appears; if it never does, 400 rounds of 5 ms give up after
        // about 2 s.
        for (int i = 0; i < 400 && !log->contains(error, from); ++i) {
            world.frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_TRUE(log->contains(error, from)) << error;
        expectNothingHandedOver();
    }
    // The restart path: the next fetch that brings the document hands it over.
    server.answer(200, shippedAnswer());
    remote->StartFetching();
    for (int i = 0; i < 400 && !remote->fetched; ++i) {
        world.frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(remote->fetched);
    EXPECT_TRUE(manager->configDataFetched);
}

TEST_F(RemoteConfigFetch, ARefusedConnectionIsAnUnsuccessfulFetch) {
    server.stop();
    fetch();
    EXPECT_TRUE(log->contains("FetchComplete was unsuccessful\nLastFetchStatus: Failure"));
    expectNothingHandedOver();
}

TEST_F(RemoteConfigFetch, AComponentGoneBeforeTheFetchEndsIsLeftAlone) {
    server.answer(200, shippedAnswer());
    auto operation = remote->CheckRemoteConfigValues();
    // Destroyed before any frame has run since the fetch began, so the end of the fetch comes when
    // the component is already going.
    world.destroy(remote->gameObject());
    adstest::settle(world, operation);
    EXPECT_FALSE(manager->configDataFetched);
    EXPECT_FALSE(log->contains("Remote data loaded and ready for use. Last fetch time 2026-01-02 03:04:05."));
}

TEST_F(RemoteConfigFetch, WithoutAnAdsManagerNothingIsMarkedFetched) {
    server.answer(200, shippedAnswer());
    world.destroy(manager->gameObject());
    world.frame();
    fetch();
    // The document did arrive, but the flag stands for a completed hand-over, so it stays false
    // without a manager.
    EXPECT_FALSE(remote->fetched);
    EXPECT_TRUE(log->contains("No live ads manager to hand the remote ad configuration to"));
}

// A service whose fetch ends in a way the local server cannot produce.
class EndingService : public game::RemoteConfigService {
public:
    EndingService(rl::MainThreadQueue& queue, bool completed, game::LastFetchStatus status)
        : queue_(queue), completed_(completed), status_(status) {}
    std::shared_ptr<rl::AsyncOperation> FetchAsync(std::chrono::seconds, Continuation then) override {
        auto op = std::make_shared<rl::AsyncOperation>();
        // Posted, not called directly, so that the fetch ends after FetchAsync has returned, as a
        // real one does. The closure holds the operation and copies the flag, so it does not need
        // the service when it runs.
        queue_.post([op, then, completed = completed_] {
            // The operation is finished before the continuation runs, which therefore finds it
            // done.
            op->finish();
            then(completed);
        });
        return op;
    }
    std::shared_ptr<rl::AsyncOperation> ActivateAsync(Continuation) override {
        // Both endings must stop the component before this step, so being called at all fails the
        // test.
        ADD_FAILURE() << "activated after an unsuccessful fetch";
        return nullptr;
    }
    game::FetchInfo info() const override { return {status_, "", ""}; }
    std::string GetValue(std::string_view) const override { return {}; }
    bool HasValue(std::string_view) const override { return false; }

private:
    rl::MainThreadQueue& queue_;
    bool completed_;
    game::LastFetchStatus status_;
};

TEST(RemoteConfigEnding, AnUnfinishedOrPendingFetchStopsWithItsError) {
    struct Case {
        bool completed;
        game::LastFetchStatus status;
        const char* error;
    };
    // Each case leaves one reason to stop. In the first the status is Success, so only the flag
    // can do it; in the second the fetch completed, so only the status can.
    const Case cases[] = {
        {false, game::LastFetchStatus::Success, "Retrieval hasn't finished."},
        {true, game::LastFetchStatus::Pending, "FetchComplete was unsuccessful\nLastFetchStatus: Pending"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        auto log = std::make_shared<rl::CaptureSink>();
        rl::logger().addSink(log);
        {
            // The inner block destroys the world and its components before the sink is removed, so
            // what they log on the way out is captured too.
            rl::World world;
            EndingService service(world.mainThread(), c.completed, c.status);
            world.provide<game::RemoteConfigService>(&service);
            auto* manager = world.createObject("AdsManager")->AddComponent<game::AdsManager>();
            auto* remote = world.createObject("RemoteConfig")->AddComponent<game::RemoteConfig>();
            world.frame();
            adstest::settle(world, remote->CheckRemoteConfigValues());
            EXPECT_TRUE(log->contains(c.error));
            EXPECT_FALSE(remote->fetched);
            EXPECT_FALSE(manager->configDataFetched);
        }
        rl::logger().removeSink(log);
    }
}

TEST(RemoteConfigEnding, WithoutAServiceTheFetchIsRefusedWithAnError) {
    auto log = std::make_shared<rl::CaptureSink>();
    rl::logger().addSink(log);
    {
        rl::World world;
        auto* remote = world.createObject("RemoteConfig")->AddComponent<game::RemoteConfig>();
        world.frame();
        // A refused fetch gives no operation, so there is nothing to wait for and the error is
        // already logged.
        EXPECT_EQ(remote->CheckRemoteConfigValues(), nullptr);
        EXPECT_FALSE(remote->fetched);
    }
    rl::logger().removeSink(log);
    // The log can still be read after its removal from the logger, because this pointer keeps it
    // alive.
    EXPECT_TRUE(log->contains("No remote configuration service: the ad configuration cannot be fetched"));
}

} // namespace
