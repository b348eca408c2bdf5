#include "monkey/MonkeyChecks.h"

#include "ads/AdsManager.h"
#include "ads/ConsentController.h"
#include "backends/ads/SandboxAdNetwork.h"
#include "host/GameHost.h"
#include "rl/GameObject.h"
#include "rl/Scene.h"
#include "rl/World.h"
#include "state/SavedKeys.h"

#include <sstream>
#include <string>
#include <vector>

namespace app {

namespace {

constexpr double kStuckSeconds = 30.0;
constexpr double kUnexplainedFreezeSeconds = 5.0;

bool up(const rl::Ref<rl::GameObject>& ref) {
    const rl::GameObject* o = ref.get();
    return o && o->activeInHierarchy();
}

// A cover is up when one of its children is (the interstitial screen holds its cover as a child).
bool childUp(const rl::Ref<rl::GameObject>& ref) {
    const rl::GameObject* o = ref.get();
    if (!o || !o->activeInHierarchy()) {
        return false;
    }
    for (const rl::GameObject* child : o->children()) {
        if (child->activeInHierarchy()) {
            return true;
        }
    }
    return false;
}

} // namespace

MonkeyChecks::MonkeyChecks(GameHost& host)
    : host_(host), world_(host.world()), errorsAtStart_(rl::componentErrorCount()) {
    if (world_) {
        world_->addSystem(&away_);
    }
}

MonkeyChecks::~MonkeyChecks() {
    if (world_ && host_.world() == world_) {
        world_->removeSystem(&away_);
    }
}

double MonkeyChecks::frontTime() const {
    return host_.world()->time().unscaledTime - away_.reached();
}

// The panels that stop the game and tell the player why. The rewarded ad's panels are not among them:
// nothing of a rewarded ad stops the game, and its wait runs on game time.
bool MonkeyChecks::frozenForAReason() const {
    const rl::World& world = *host_.world();
    if (world.applicationPaused() || (host_.adNetwork() && host_.adNetwork()->fullScreenAdUp())) {
        return true;
    }
    const game::AdsManager* ads = game::AdsManager::Instance.get();
    if (!ads) {
        return false;
    }
    if (childUp(ads->interstitialScreen) || up(ads->RetryPanel) || up(ads->welcomePanel) ||
        up(ads->ResoponseWaitPopUp)) {
        return true;
    }
    const game::ConsentController* consent = ads->_consentController.get();
    return consent && consent->shown && !consent->gathered;
}

// The wait panel is taken down by its wait: when the ad is ready, when full-screen ads are blocked, or
// by the wait's timer after 10 s of game time (the time-out panel then takes its place). The timer
// stands still with the game (the welcome or no-network panel up, the background), and so does
// this count; a new request starts a new wait and a new count.
std::string MonkeyChecks::rewardedWaitCheck() {
    const game::AdsManager* ads = game::AdsManager::Instance.get();
    if (!ads || !up(ads->rewardedRequestPanel)) {
        waitTimer_ = 0;
        return {};
    }
    if (!ads->rewardedTimerTween) {
        return "the rewarded ad's wait panel is up with no wait running to take it down";
    }
    const double now = host_.world()->time().time;
    if (ads->rewardedTimerTween.id != waitTimer_) {
        waitTimer_ = ads->rewardedTimerTween.id;
        waitSince_ = now;
        return {};
    }
    // A hundredth of a second for the sums of frame times.
    if (now - waitSince_ > static_cast<double>(game::AdsManager::kRewardedWaitSeconds) + 0.01) {
        return "the rewarded ad's wait panel has been up for " + std::to_string(now - waitSince_) +
               " s of game time, past its wait's " +
               std::to_string(static_cast<int>(game::AdsManager::kRewardedWaitSeconds)) + " s";
    }
    return {};
}

std::string MonkeyChecks::check() {
    rl::World& world = *host_.world();
    if (const auto errors = rl::componentErrorCount(); errors > errorsAtStart_) {
        return "a component threw (see the log): " + std::to_string(errors - errorsAtStart_) + " time(s)";
    }
    const rl::Scene* scene = world.activeScene();
    const std::string name = scene ? scene->name() : std::string();
    if (scene && scene->buildIndex() != 0 && name != "MainMenu" && name != "GameScene") {
        return "the active scene is '" + name + "', not one of the game's three";
    }
    scenes_.insert(scene && scene->buildIndex() == 0 ? "first" : name);

    if (const backends::SandboxAdNetwork* network = host_.adNetwork()) {
        int open = 0;
        for (const auto& shown : network->shown()) {
            open += shown.closed ? 0 : 1;
        }
        if (open > 1) {
            return std::to_string(open) + " full-screen ads are up at once";
        }
    }

    game::SettingsStore& store = host_.store();
    if (const std::int32_t cash = store.GetInt(game::keys::cash); cash < 0) {
        return "cash is " + std::to_string(cash);
    }
    for (const char* key :
         {game::keys::levels, game::keys::levels_career, game::keys::levels2, game::keys::levels_free}) {
        const std::int32_t v = store.GetInt(key);
        if (v < 0 || v > game::kLevelsPerTrack + 1) {
            return std::string("\"") + key + "\" is " + std::to_string(v) + ", outside 0 to " +
                   std::to_string(game::kLevelsPerTrack + 1);
        }
        auto [it, first] = highest_.try_emplace(key, v);
        if (!first && v < it->second) {
            return std::string("\"") + key + "\" fell from " + std::to_string(it->second) + " to " +
                   std::to_string(v);
        }
        it->second = std::max(it->second, v);
    }

    // A frozen game with nothing on the screen to say why may pass for a moment (one cover closing as
    // the next placement's comes up); left like that for seconds, the player sees a hung game.
    const double now = frontTime();
    if (world.timeScale() == 0.0f && !frozenForAReason()) {
        if (!frozenSince_) {
            frozenSince_ = now;
        } else if (now - *frozenSince_ > kUnexplainedFreezeSeconds) {
            return "the time scale has been 0 for " + std::to_string(static_cast<int>(now - *frozenSince_)) +
                   " s of real time in front and no panel says why";
        }
    } else {
        frozenSince_.reset();
    }
    if (std::string stuck = rewardedWaitCheck(); !stuck.empty()) {
        return stuck;
    }
    // The interstitial's cover comes and goes with its ad (2 s of real time, then the ad or a fade), and
    // the network answer's wait with its probe; one up for half a minute of real time in front has
    // been left behind.
    const game::AdsManager* ads = game::AdsManager::Instance.get();
    const std::vector<std::pair<std::string, bool>> panels = {
        {"the interstitial cover", ads && childUp(ads->interstitialScreen)},
        {"the answer wait panel", ads && up(ads->ResoponseWaitPopUp)},
    };
    for (const auto& [panel, isUp] : panels) {
        if (!isUp || world.applicationPaused() ||
            (host_.adNetwork() && host_.adNetwork()->fullScreenAdUp())) {
            upSince_.erase(panel);
            continue;
        }
        const auto [it, first] = upSince_.try_emplace(panel, now);
        if (!first && now - it->second > kStuckSeconds) {
            return panel + " has been up for " + std::to_string(static_cast<int>(now - it->second)) +
                   " s of real time in front";
        }
    }
    return {};
}

std::string MonkeyChecks::describe() const {
    const rl::World& world = *host_.world();
    std::ostringstream line;
    const rl::Scene* scene = world.activeScene();
    line << "scene " << (scene ? (scene->buildIndex() == 0 ? std::string("first") : scene->name()) : "none")
         << ", time scale " << world.timeScale() << ", game time " << world.time().time << " s, real time "
         << world.time().unscaledTime << " s (" << frontTime() << " s in front)";
    if (world.applicationPaused()) {
        line << ", in the background";
    }
    if (host_.adNetwork() && host_.adNetwork()->fullScreenAdUp()) {
        line << ", a full-screen ad up";
    }
    const game::AdsManager* ads = game::AdsManager::Instance.get();
    if (!ads) {
        line << ", no ads manager";
        return line.str();
    }
    const std::vector<std::pair<const char*, bool>> shown = {
        {"interstitial cover", childUp(ads->interstitialScreen)},
        {"rewarded wait panel", up(ads->rewardedRequestPanel)},
        {"rewarded time-out panel", up(ads->rewardedRequestTimeoutPanel)},
        {"no-network panel", up(ads->RetryPanel)},
        {"answer wait panel", up(ads->ResoponseWaitPopUp)},
        {"welcome panel", up(ads->welcomePanel)},
    };
    const std::vector<std::pair<const char*, bool>> marks = {
        {"noInternet", ads->noInternet},
        {"stopInter", ads->stopInter},
        {"appShowingAd", ads->appShowingAd},
        {"isPlayingInterstitial", ads->isPlayingInterstitial},
        {"requestingRewarded", ads->requestingRewarded},
        {"a rewarded wait routine", static_cast<bool>(ads->rewardedTimerRoutine)},
        {"a rewarded wait timer", static_cast<bool>(ads->rewardedTimerTween)},
    };
    line << "; up:";
    bool any = false;
    for (const auto& [name, isUp] : shown) {
        if (isUp) {
            line << (any ? ", " : " ") << name;
            any = true;
        }
    }
    line << (any ? "" : " nothing") << "; set:";
    any = false;
    for (const auto& [name, isSet] : marks) {
        if (isSet) {
            line << (any ? ", " : " ") << name;
            any = true;
        }
    }
    line << (any ? "" : " nothing");
    return line.str();
}

} // namespace app
