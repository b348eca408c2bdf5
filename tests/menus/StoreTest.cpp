/*
 * Checks the bus store: browsing the five buses, what the panel shows for an owned or a locked
 * one, buying, and the cash paid for a video. The keys "car1" to "car4" mark bought buses with 1,
 * "currentPlayer" holds the selected bus and "cash" the money; bus 0 can be started without a
 * purchase. Tests seed these keys before openStore(), then browse or buy and compare the panel
 * with what is saved.
 */
#include "MenuFixture.h"
#include "menus/Store_Script.h"
#include "rl/ui/Slider.h"
#include "state/SavedKeys.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

class Store : public menutest::MenuTest {
public:
    void openStore() {
        openMenu();
        menu().OnBusStoreBtnClick();
        frames(1);
    }
    // The trailing underscore keeps this apart from store, the saved settings.
    game::Store_Script& store_() { return get<game::Store_Script>("Canvas/Bus_Store_Panel"); }
    // The showroom buses that are shown.
    std::vector<int> onShow() {
        // Collects every visible bus rather than the first, so a bus left on show beside the new
        // one fails the comparison.
        std::vector<int> out;
        for (int k = 0; k < 5; ++k) {
            if (shown("Showroom/Bus" + std::to_string(k))) {
                out.push_back(k);
            }
        }
        return out;
    }
    bool startShown() { return shown("Canvas/Bus_Store_Panel/Start"); }
    bool buyShown() {
        return shown("Canvas/Bus_Store_Panel/Buy") && shown("Canvas/Bus_Store_Panel/PriceTag");
    }
    std::string price() { return text("Canvas/Bus_Store_Panel/PriceTag/Price"); }
    std::string busName() { return text("Canvas/Bus_Store_Panel/BusName"); }
    float stat(const char* bar) {
        return get<rl::ui::Slider>(std::string("Canvas/Bus_Store_Panel/Stats/") + bar).value();
    }
};

TEST_F(Store, OpensOnTheSelectedBusWithItsNameAndStats) {
    store.SetInt("car3", 1);
    store.SetInt("currentPlayer", 3);
    openStore();
    EXPECT_THAT(onShow(), ElementsAre(3));
    EXPECT_EQ(store_().shownBus(), 3);
    EXPECT_TRUE(startShown());
    EXPECT_FALSE(buyShown());
    EXPECT_EQ(busName(), "Double Decker");
    EXPECT_FLOAT_EQ(stat("Speed"), 0.6f);
    EXPECT_FLOAT_EQ(stat("Handling"), 0.5f);
    EXPECT_FLOAT_EQ(stat("Brakes"), 0.8f);
    EXPECT_EQ(game::Store_Script::instance.get(), &store_());
}

TEST_F(Store, BrowsingWrapsAtBothEnds) {
    openStore();
    tap("Canvas/Bus_Store_Panel/Left");
    EXPECT_THAT(onShow(), ElementsAre(4));
    EXPECT_EQ(busName(), "Airport Shuttle");
    EXPECT_EQ(price(), "$5000");
    EXPECT_FALSE(startShown());
    EXPECT_TRUE(buyShown());
    tap("Canvas/Bus_Store_Panel/Right");
    EXPECT_THAT(onShow(), ElementsAre(0));
    EXPECT_TRUE(startShown());
    EXPECT_FALSE(buyShown());
    // The count takes in the opening of the store as well as the two taps.
    EXPECT_EQ(menuClicks(), 3u);
}

TEST_F(Store, EachLockedBusShowsItsPrice) {
    openStore();
    const char* prices[] = {"$2000", "$3000", "$4000", "$5000"};
    for (const char* p : prices) {
        // The store opens on bus 0, so the four steps visit buses 1 to 4 in the order of the
        // prices.
        store_().right();
        EXPECT_EQ(price(), p);
    }
}

TEST_F(Store, BrowsingOntoALockedBusKeepsTheLastSelection) {
    // Bus 2 is owned while 1 and 3 stay locked. Stepping onto 2 saves it as the selection without
    // a tap on Start, and the further step to 3 shows that bus but leaves the 2 in place.
    store.SetInt("car2", 1);
    openStore();
    store_().right();
    store_().right();
    EXPECT_EQ(store.GetInt("currentPlayer"), 2);
    store_().right();
    EXPECT_THAT(onShow(), ElementsAre(3));
    EXPECT_EQ(store.GetInt("currentPlayer"), 2);
    menu().BackBtnFun();
    EXPECT_EQ(store.GetInt("currentPlayer"), 2);
    // Shown again, the store opens on the selected bus.
    menu().StorePanel();
    EXPECT_THAT(onShow(), ElementsAre(2));
}

struct PurchaseCase {
    int bus;
    int cash;
    bool bought;
};

class Purchase : public Store, public ::testing::WithParamInterface<PurchaseCase> {};

TEST_P(Purchase, BuysAtExactlyThePriceAndNotACentShort) {
    const PurchaseCase& c = GetParam();
    store.SetInt("cash", c.cash);
    openStore();
    for (int k = 0; k < c.bus; ++k) {
        // Browsing begins at bus 0, so this many steps reach the bus of the case.
        store_().right();
    }
    tap("Canvas/Bus_Store_Panel/Buy");
    const std::string key = "car" + std::to_string(c.bus);
    if (c.bought) {
        EXPECT_EQ(store.GetInt(key), 1);
        // The price comes off the cash exactly: 9000 spent on bus 4 leaves 4000, and 5000 leaves
        // 0.
        EXPECT_EQ(store.GetInt("cash"), c.cash - game::kBusPrices[c.bus]);
        EXPECT_EQ(store.GetInt("currentPlayer"), c.bus);
        EXPECT_TRUE(startShown());
        EXPECT_FALSE(buyShown());
        EXPECT_FALSE(shown("Canvas/Bus_Store_Panel/NotEnoughCash"));
    } else {
        // A refused purchase must not write the key at all, not even as 0.
        EXPECT_FALSE(store.HasKey(key));
        EXPECT_EQ(store.GetInt("cash"), c.cash);
        EXPECT_EQ(store.GetInt("currentPlayer"), 0);
        EXPECT_TRUE(buyShown());
        EXPECT_TRUE(shown("Canvas/Bus_Store_Panel/NotEnoughCash"));
    }
    // Gives the menu a frame to bring its cash text in line with the saved sum.
    frames(1);
    EXPECT_EQ(text("Canvas/Cash"), std::to_string(store.GetInt("cash")));
}

INSTANTIATE_TEST_SUITE_P(Buses, Purchase,
                         ::testing::Values(PurchaseCase{1, 2000, true}, PurchaseCase{1, 1999, false},
                                           PurchaseCase{2, 3000, true}, PurchaseCase{3, 4000, true},
                                           PurchaseCase{3, 3999, false}, PurchaseCase{4, 5000, true},
                                           PurchaseCase{4, 9000, true}, PurchaseCase{4, 0, false}));

TEST_F(Store, BuyingBusZeroDoesNothing) {
    // Enough for the dearest bus, so an unchanged sum cannot come from a lack of cash. The hidden
    // warning panel likewise tells this case from a refused purchase.
    store.SetInt("cash", 9000);
    openStore();
    store_().onPurchase();
    EXPECT_EQ(store.GetInt("cash"), 9000);
    EXPECT_FALSE(shown("Canvas/Bus_Store_Panel/NotEnoughCash"));
}

TEST_F(Store, TheNotEnoughCashPanelClosesAndOffersTheVideo) {
    withAds();
    openStore();
    store_().right();
    store_().onPurchase();
    // Drops whatever was recorded on the way here, since ElementsAre accepts the one request and
    // nothing beside it.
    clearAdCalls();
    tap("Canvas/Bus_Store_Panel/NotEnoughCash/Watch");
    EXPECT_FALSE(shown("Canvas/Bus_Store_Panel/NotEnoughCash"));
    EXPECT_THAT(adCalls(), ElementsAre("RequestRewarded Rewarded_Get_Coins_500"));
}

TEST_F(Store, EveryWatchedVideoPaysFiveHundred) {
    withAds();
    store.SetInt("cash", 250);
    openStore();
    clearAdCalls();
    tap("Canvas/Bus_Store_Panel/FreeCash");
    EXPECT_THAT(adCalls(), ElementsAre("RequestRewarded Rewarded_Get_Coins_500"));
    EXPECT_EQ(store.GetInt("cash"), 250); // no configuration, no video, no cash
    // Calls the payout directly, as the tap alone pays nothing. It pays on both calls: 250 + 2 *
    // 500 = 1250.
    store_()._cash_after_rewarded();
    store_()._cash_after_rewarded();
    EXPECT_EQ(store.GetInt("cash"), 1250);
    frames(1);
    EXPECT_EQ(text("Canvas/Cash"), "1250");
}

TEST_F(Store, ASavedBusThatIsNoneOfTheFiveOpensOnBusZero) {
    store.SetInt("currentPlayer", 9);
    openStore();
    // Falling back to bus 0 affects the display alone. Browsing onto an owned bus saves it as the
    // selection, but this fallback must not, or the stored 9 would be lost.
    EXPECT_THAT(onShow(), ElementsAre(0));
    EXPECT_TRUE(startShown());
    EXPECT_EQ(store.GetInt("currentPlayer"), 9); // the save is the player's; nothing is written back
    EXPECT_TRUE(
        logged("the saved bus \"currentPlayer\" = 9 is not one of the store's buses 0 to 4; the store "
               "shows bus 0"));
}

} // namespace
