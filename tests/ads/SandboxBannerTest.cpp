#include "SandboxFixture.h"

#include <gtest/gtest.h>

namespace {

using adstest::SandboxTest;
using backends::AdBehaviour;
using game::AdFormat;

class SandboxBanner : public SandboxTest {
protected:
    std::shared_ptr<game::BannerView> make(const std::string& unit = "home") {
        auto view =
            ads.createBannerView(unit, game::AdSize::anchoredAdaptive(1080), game::AdPosition::Bottom);
        view->onBannerAdLoaded.add([this] { ++loaded; });
        view->onBannerAdLoadFailed.add([this](const game::AdError& e) { failure = e; });
        view->onAdImpressionRecorded.add([this] { ++impressions; });
        return view;
    }
    backends::BannerState state(std::size_t i = 0) { return ads.banners().at(i); }

    int loaded = 0;
    int impressions = 0;
    std::optional<game::AdError> failure;
};

// A loaded banner is on screen until hidden; hide and show switch it; destroy takes it away for good.
TEST_F(SandboxBanner, LoadShowHideDestroy) {
    auto view = make();
    EXPECT_FALSE(state().visible);
    EXPECT_FALSE(view->responseInfo());
    view->loadAd({});
    world.runSeconds(1.0);
    EXPECT_EQ(loaded, 1);
    EXPECT_TRUE(state().loaded);
    EXPECT_TRUE(state().visible);
    EXPECT_EQ(impressions, 1);
    ASSERT_TRUE(view->responseInfo());
    EXPECT_EQ(state().size.kind, game::AdSize::Kind::AnchoredAdaptive);

    view->hide();
    EXPECT_FALSE(state().visible);
    view->show();
    EXPECT_TRUE(state().visible);
    world.runFrames(3);
    EXPECT_EQ(impressions, 1); // one impression per loaded ad

    view->destroy();
    EXPECT_TRUE(state().destroyed);
    EXPECT_FALSE(state().visible);
    view->loadAd({});
    world.runSeconds(1.0);
    EXPECT_EQ(loaded, 1);
}

// The last view made with a unit id tells that unit's state (not an earlier view's); the count of
// views made keeps the ones the game let go of.
TEST_F(SandboxBanner, TheLastViewOfAUnitAndHowManyWereMade) {
    EXPECT_FALSE(ads.lastBanner("home"));
    EXPECT_EQ(ads.bannersMade("home"), 0);
    auto first = make("home");
    first->loadAd({});
    world.runSeconds(1.0);
    ASSERT_TRUE(ads.lastBanner("home"));
    EXPECT_TRUE(ads.lastBanner("home")->visible);

    auto second = make("home");
    auto other = make("gameplay");
    ASSERT_TRUE(ads.lastBanner("home"));
    EXPECT_FALSE(ads.lastBanner("home")->loaded);
    EXPECT_EQ(ads.bannersMade("home"), 2);
    EXPECT_EQ(ads.bannersMade("gameplay"), 1);

    second.reset();
    EXPECT_FALSE(ads.lastBanner("home"));
    EXPECT_EQ(ads.bannersMade("home"), 2);
    EXPECT_TRUE(ads.lastBanner("gameplay"));
}

// Hidden before its ad came, the banner stays hidden once loaded.
TEST_F(SandboxBanner, HiddenBeforeLoadStaysHidden) {
    auto view = make();
    view->loadAd({});
    view->hide();
    world.runSeconds(1.0);
    EXPECT_EQ(loaded, 1);
    EXPECT_TRUE(state().loaded);
    EXPECT_FALSE(state().visible);
    EXPECT_EQ(impressions, 0);
}

TEST_F(SandboxBanner, NoFillRaisesLoadFailed) {
    AdBehaviour none;
    none.fillRate = 0.0f;
    ads.setBehaviour(AdFormat::Banner, none);
    auto view = ads.createBannerView("rect", game::AdSize::mediumRectangle(), game::AdPosition::TopRight);
    view->onBannerAdLoadFailed.add([this](const game::AdError& e) { failure = e; });
    view->loadAd({});
    view->show();
    world.runSeconds(1.0);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->code, backends::sandbox_errors::kNoFill);
    EXPECT_FALSE(state().loaded);
    EXPECT_FALSE(state().visible);
    EXPECT_EQ(state().size.width, 300);
    EXPECT_EQ(state().position, game::AdPosition::TopRight);
}

} // namespace
