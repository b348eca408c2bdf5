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

MonkeyChecks::MonkeyChecks(GameHost& host) : host_(host), errorsAtStart_(rl::componentErrorCount()) {}

bool MonkeyChecks::frozenForAReason() const {
    const rl::World& world = *host_.world();
    if (world.applicationPaused() || (host_.adNetwork() && host_.adNetwork()->fullScreenAdUp())) {
        return true;
    }
    const game::AdsManager* ads = game::AdsManager::Instance.get();
    if (!ads) {
        return false;
    }
    if (childUp(ads->interstitialScreen) || up(ads->rewardedRequestPanel) ||
        up(ads->rewardedRequestTimeoutPanel) || up(ads->RetryPanel) || up(ads->welcomePanel) ||
        up(ads->ResoponseWaitPopUp)) {
        return true;
    }
    const game::ConsentController* consent = ads->_consentController.get();
    return consent && consent->shown && !consent->gathered;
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
    const double now = world.time().unscaledTime;
    if (world.timeScale() == 0.0f && !frozenForAReason()) {
        if (!frozenSince_) {
            frozenSince_ = now;
        } else if (now - *frozenSince_ > kUnexplainedFreezeSeconds) {
            return "the time scale has been 0 for " + std::to_string(static_cast<int>(now - *frozenSince_)) +
                   " s of real time and no panel says why";
        }
    } else {
        frozenSince_.reset();
    }
    // Covers and wait panels come and go with their ads; one up for half a minute of real time has
    // been left behind.
    const game::AdsManager* ads = game::AdsManager::Instance.get();
    const std::vector<std::pair<std::string, bool>> panels = {
        {"the interstitial cover", ads && childUp(ads->interstitialScreen)},
        {"the rewarded ad's wait panel", ads && up(ads->rewardedRequestPanel)},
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
                   " s of real time";
        }
    }
    return {};
}

std::string MonkeyChecks::describe() const {
    const rl::World& world = *host_.world();
    std::ostringstream line;
    const rl::Scene* scene = world.activeScene();
    line << "scene " << (scene ? (scene->buildIndex() == 0 ? std::string("first") : scene->name()) : "none")
         << ", time scale " << world.timeScale() << ", real time " << world.time().unscaledTime << " s";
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
        {"a rewarded wait running", static_cast<bool>(ads->rewardedTimerRoutine)},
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
