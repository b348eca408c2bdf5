// The review prompt on the desktop's rating card, sharing through the send intent and the share
// dialog, and the reminder panel's countdown.
#include "GameClasses.h"
#include "backends/services/DesktopHostBridge.h"
#include "backends/services/DesktopReview.h"
#include "backends/services/DesktopShareDialog.h"
#include "rl/Facilities.h"
#include "rl/GameObject.h"
#include "rl/Log.h"
#include "rl/World.h"
#include "services/Notify.h"
#include "services/RManager.h"
#include "services/ShareIT.h"

#include <gtest/gtest.h>

namespace {

// Gives the tests one world in which the desktop review service, share dialog and host bridge
// stand behind the game's interfaces, so components reach them there and a test checks what they
// recorded.
class Services : public ::testing::Test {
protected:
    // The world and the clipboard are handed to the other members, so they must stay declared
    // before them: members are built in declaration order, whatever the order written here.
    Services() : review(world), dialog(clipboard), bridge(world) {
        game::registerGameClasses();
        world.registerScene({"Start", 0, [](rl::World&, rl::Scene&, std::string&) { return true; }});
        EXPECT_TRUE(world.switchSceneNow("Start"));
        world.provide<game::ReviewService>(&review);
        world.provide<game::ShareSheet>(&dialog);
        world.provide<game::HostBridge>(&bridge);
        // The share test expects this identifier at the end of its store link; change both
        // together.
        world.facilities().application.identifier = "com.routeline.bus";
        rl::logger().addSink(log);
    }
    // The logger outlives the fixture, so a sink left behind would go on collecting the lines of
    // later tests.
    ~Services() override { rl::logger().removeSink(log); }

    template <class T> T* component(const char* name, bool active = true) {
        rl::GameObject* o = world.createObject(name);
        o->SetActive(active);
        return o->AddComponent<T>();
    }

    rl::World world;
    backends::DesktopReview review;
    backends::MemoryClipboard clipboard;
    backends::DesktopShareDialog dialog;
    backends::DesktopHostBridge bridge;
    std::shared_ptr<rl::CaptureSink> log = std::make_shared<rl::CaptureSink>();
};

// Zero lets a step succeed and a nonzero code makes it fail; 7 and 9 are not checked themselves,
// only their effect.
struct ReviewCase {
    const char* name;
    int requestError;
    int launchError;
    bool cardShown;
};

class Review : public Services, public ::testing::WithParamInterface<ReviewCase> {};

// In LaunchFails the request gives a ticket, but code 9 stops the launch: the ticket is gone all
// the same, and cardsShown and reviewsLaunched stay 0. Only the row with two zeros ends with the
// card up.
TEST_P(Review, TheCardShowsOnlyAfterATicketAndTheTicketNeverOutlivesTheLaunch) {
    const ReviewCase& c = GetParam();
    review.requestErrorCode = c.requestError;
    review.launchErrorCode = c.launchError;
    auto* r = component<game::RManager>("Review");
    world.runFrames(1);
    EXPECT_EQ(game::RManager::instance.get(), r);
    r->show_review();
    world.runFrames(1); // the ticket's answer
    world.runFrames(3);
    EXPECT_FALSE(r->ticket().has_value());
    EXPECT_EQ(review.cardsShown(), c.cardShown ? 1 : 0);
    EXPECT_EQ(review.cardUp(), c.cardShown);
    EXPECT_EQ(r->reviewsLaunched, c.cardShown ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Answers, Review,
                         ::testing::Values(ReviewCase{"Succeeds", 0, 0, true},
                                           ReviewCase{"RequestFails", 7, 0, false},
                                           ReviewCase{"LaunchFails", 0, 9, false}),
                         [](const ::testing::TestParamInfo<ReviewCase>& p) {
                             return std::string(p.param.name);
                         });

// Both calls come before the next frame, so the requests overlap; two requests and two cards show
// that neither replaced the other.
TEST_F(Services, EachReviewRequestHasAFreshClientOfItsOwn) {
    auto* r = component<game::RManager>("Review");
    world.runFrames(1);
    r->show_review();
    r->show_review(); // a second request while the first is under way cuts nothing short
    world.runFrames(4);
    EXPECT_EQ(review.requests(), 2);
    EXPECT_EQ(review.cardsShown(), 2);
    review.closeCard(4);
    EXPECT_FALSE(review.cardUp());
    EXPECT_EQ(review.lastStars(), 4);
}

TEST_F(Services, TheSendIntentIsBuiltOnTheBridgeAndOnTheDesktopTheShareDialogCopiesTheLink) {
    auto* share = component<game::ShareIT>("Share");
    world.runFrames(1);
    const std::string link = "https://routeline.example/store/details?id=com.routeline.bus";
    EXPECT_EQ(share->Link, link);
    share->OnAndroidTextSharingClick();
    EXPECT_TRUE(bridge.calls().empty()); // at the end of the frame
    world.runFrames(1);
    // The transcript is compared whole, so an extra, missing or reordered call fails. The number
    // after # is given in order of appearance across classes: the intent is 1, the activity 2 and
    // the chooser 3.
    const std::vector<std::string> expected = {
        "new android.content.Intent#1",
        "android.content.Intent.ACTION_SEND",
        "android.content.Intent#1.setAction(\"android.intent.action.SEND\")",
        "android.content.Intent#1.setType(\"text/plain\")",
        "android.content.Intent.EXTRA_SUBJECT",
        "android.content.Intent#1.putExtra(\"android.intent.extra.SUBJECT\", \"Install this amazing Game\")",
        "android.content.Intent.EXTRA_TEXT",
        "android.content.Intent#1.putExtra(\"android.intent.extra.TEXT\", \"" + link + "\")",
        "com.routeline.player.HostActivity.currentActivity -> android.app.Activity#2",
        "android.content.Intent.createChooser(android.content.Intent#1, \"Share Via\") -> "
        "android.content.Intent#3",
        "android.app.Activity#2.startActivity(android.content.Intent#3)",
    };
    EXPECT_EQ(bridge.calls(), expected);
    // Starting the chooser on the desktop opens the share dialog with the subject and text put on
    // the intent, and the link is on the clipboard without copy() being called.
    ASSERT_EQ(dialog.shown().size(), 1u);
    EXPECT_EQ(dialog.shown()[0].subject, "Install this amazing Game");
    EXPECT_EQ(dialog.shown()[0].text, link);
    EXPECT_TRUE(dialog.open());
    EXPECT_EQ(clipboard.GetClipboardText(), link);

    // The share sheet path goes straight to the dialog.
    dialog.close();
    share->TouchShare();
    world.runFrames(1);
    EXPECT_EQ(dialog.shown().size(), 2u);
    // The bridge's list hasn't grown, while shares counts both ways of sharing.
    EXPECT_EQ(bridge.calls().size(), expected.size());
    EXPECT_EQ(share->shares, 2);
}

// How the player leaves the card and the dialog, as the window's buttons (and a scenario) do it.
TEST_F(Services, TheCardIsLeftOnceWithItsStarsOrNotNowAndTheAnswerIsLogged) {
    EXPECT_FALSE(review.closeCard(5)); // no card up: nothing to answer, nothing logged
    auto* r = component<game::RManager>("Review");
    world.runFrames(1);
    // Each row gives the stars answered, the stars kept and the line logged: an answer of 9 is
    // kept as 5, and the line names the kept number. The log isn't cleared between rounds, so the
    // lines must differ for each round to prove its own.
    const struct {
        int stars;
        int kept;
        const char* line;
    } answers[] = {{4, 4, "Rating card: 4 of 5 stars given"},
                   {0, 0, "Rating card: not now"},
                   {9, 5, "Rating card: 5 of 5 stars given"}};
    for (const auto& a : answers) {
        r->show_review();
        world.runFrames(3);
        ASSERT_TRUE(review.cardUp());
        EXPECT_TRUE(review.closeCard(a.stars));
        EXPECT_FALSE(review.cardUp());
        EXPECT_EQ(review.lastStars(), a.kept);
        EXPECT_TRUE(log->contains(a.line)) << a.line;
        EXPECT_FALSE(review.closeCard(1)); // a second answer to the same card changes nothing
        EXPECT_EQ(review.lastStars(), a.kept);
    }
    EXPECT_EQ(review.cardsShown(), 3);
}

TEST_F(Services, TheDialogsCopyPutsItsTextOnTheClipboardAgainUntilItCloses) {
    EXPECT_FALSE(dialog.copy()); // nothing open
    dialog.share("Routeline", "https://example.org/a");
    EXPECT_EQ(clipboard.GetClipboardText(), "https://example.org/a");
    // Overwriting the clipboard first means the link can only be back because copy() wrote it.
    clipboard.SetClipboardText("something the player copied since");
    EXPECT_TRUE(dialog.copy());
    EXPECT_EQ(clipboard.GetClipboardText(), "https://example.org/a");
    EXPECT_EQ(dialog.copies(), 1);
    // Copy takes the dialog that is up, not the first one shown.
    dialog.share("Routeline", "https://example.org/b");
    EXPECT_TRUE(dialog.copy());
    EXPECT_EQ(clipboard.GetClipboardText(), "https://example.org/b");
    dialog.close();
    clipboard.SetClipboardText("later");
    EXPECT_FALSE(dialog.copy());
    EXPECT_EQ(clipboard.GetClipboardText(), "later");
    // Two copies succeeded; the calls with no dialog open aren't counted, nor is the copying that
    // share() does itself.
    EXPECT_EQ(dialog.copies(), 2);
}

// Starts with the panel and its follow-up hidden, so a test can set the form and the timer before
// showing the panel starts the countdown.
class Reminder : public Services {
protected:
    Reminder() {
        panel = world.createObject("Reminder");
        panel->SetActive(false);
        followUp = world.createObject("FollowUp");
        followUp->SetActive(false);
        notify = panel->AddComponent<game::Notify>();
        notify->notification_panel = followUp;
    }
    rl::GameObject* panel = nullptr;
    rl::GameObject* followUp = nullptr;
    game::Notify* notify = nullptr;
};

// A timer of 3 takes four one-second runs. The checks at 3.9 and 4.1 seconds stand on either side
// of the end, leaving a tenth of a second for the length of a frame.
TEST_F(Reminder, TheAdScreenFormShowsItsFollowUpAfterFourSeconds) {
    notify->adscreen = true;
    panel->SetActive(true);
    world.runSeconds(3.9);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_FALSE(followUp->activeSelf());
    world.runSeconds(0.2);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_TRUE(followUp->activeSelf());
    EXPECT_EQ(notify->timer, 3);
}

TEST_F(Reminder, ThePlainFormHidesItselfAfterEightSeconds) {
    panel->SetActive(true);
    world.runSeconds(7.9);
    EXPECT_TRUE(panel->activeSelf());
    world.runSeconds(0.2);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_FALSE(followUp->activeSelf());
}

// A timer of n takes n + 1 runs: 5 ends on the sixth, at about 6 seconds. The end puts the timer
// back to 3, so the second showing ends on the fourth, at about 4 seconds.
TEST_F(Reminder, AnEditorTimerCountsTheFirstCountdownOnlyThenEveryOneStartsFromThree) {
    notify->adscreen = true;
    notify->timer = 5;
    panel->SetActive(true);
    world.runSeconds(5.9);
    EXPECT_TRUE(panel->activeSelf()); // 5 runs so far
    world.runSeconds(0.2);
    EXPECT_FALSE(panel->activeSelf()); // the 6th ends it
    followUp->SetActive(false);
    panel->SetActive(true);
    world.runSeconds(3.9);
    EXPECT_TRUE(panel->activeSelf());
    world.runSeconds(0.2);
    EXPECT_FALSE(panel->activeSelf()); // the 4th
}

TEST_F(Reminder, CancelStopsTheCountdownAndLeavesThePanelAsItIs) {
    notify->adscreen = true;
    panel->SetActive(true);
    world.runSeconds(2.0);
    notify->cancel_check();
    EXPECT_EQ(notify->timer, 3);
    // Ten seconds are well past the four that a running countdown would need, so a panel still up
    // proves that it stopped.
    world.runSeconds(10.0);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_FALSE(followUp->activeSelf());
}

// Bug seen before: a reminder closed from outside went on counting, popped its follow-up up while
// hidden, and counted twice as fast once shown again.
TEST_F(Reminder, ClosedFromOutsideItStopsCountingAndStartsAfreshWhenShownAgain) {
    notify->adscreen = true;
    panel->SetActive(true);
    world.runSeconds(2.5);
    panel->SetActive(false);
    world.runSeconds(10.0);
    EXPECT_FALSE(followUp->activeSelf());
    panel->SetActive(true);
    // A full count is needed again: a timer carried on from the earlier runs, or a second
    // countdown beside the first, would end after about 2 seconds and fail the check at 3.9.
    world.runSeconds(3.9);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_FALSE(followUp->activeSelf());
    world.runSeconds(0.2);
    EXPECT_TRUE(followUp->activeSelf());
}

} // namespace
