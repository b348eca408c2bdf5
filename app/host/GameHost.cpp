#include "host/GameHost.h"

#include "GameClasses.h"
#include "backends/ads/SandboxAdNetwork.h"
#include "backends/ads/SandboxConsent.h"
#include "backends/ads/SandboxReachability.h"
#include "backends/ads/SandboxScheduler.h"
#include "backends/navigation/RecastNavigation.h"
#include "backends/net/HttpProbe.h"
#include "backends/net/RemoteConfigClient.h"
#include "backends/physics/BulletPhysics.h"
#include "backends/physics/VehicleClasses.h"
#include "backends/services/DesktopHostBridge.h"
#include "backends/services/DesktopReview.h"
#include "backends/services/DesktopShareDialog.h"
#include "backends/services/EventLog.h"
#include "backends/services/LocalAnalytics.h"
#include "backends/services/SystemBrowser.h"
#include "backends/store/CommitJournal.h"
#include "backends/store/SqliteSettingsStore.h"
#include "driving/DrivingSounds.h"
#include "game/platform/AdsSdk.h"
#include "game/platform/Analytics.h"
#include "game/platform/ConsentApi.h"
#include "game/platform/HostBridge.h"
#include "game/platform/RemoteConfigService.h"
#include "game/platform/ReviewService.h"
#include "game/platform/ShareSheet.h"
#include "host/AdsSandboxFile.h"
#include "host/ProbeRouter.h"
#include "menus/MenuSounds.h"
#include "rl/EngineClasses.h"
#include "rl/Facilities.h"
#include "rl/Log.h"
#include "rl/audio/AudioClip.h"
#include "rl/nav/NavigationClasses.h"
#include "rl/render/MaterialLibrary.h"
#include "rl/resources/Resources.h"
#include "rl/scenedata/SceneIndex.h"

#include <cstdlib>
#include <system_error>

namespace app {

// The platform pieces of one world, destroyed before it (members go in reverse order: the host
// bridge and the configuration client, whose threads post to the world, go first).
struct GameHost::Platform {
    Platform(rl::World& world, const HostOptions& o)
        : physics(world), navigation(world), events((o.dataDir / "events.jsonl").string()), analytics(events),
          gameplayAnalytics(events), remoteConfig(world, remoteOptions(o)), bridge(world), adScheduler(world),
          adNetwork(world, adScheduler), consent(adScheduler), sandboxNetwork(adScheduler),
          httpProbe(world, probeOptions(o)), probes(httpProbe, sandboxNetwork), review(world),
          shareDialog(clipboard) {
        navigation.useBakedSurfaces(o.contentDir / "surfaces", o.bakeSurfaces);
        const bool given = !o.adsSandbox.empty();
        const AdsSandboxSettings settings =
            loadAdsSandboxFile(given ? o.adsSandbox : o.contentDir / "config" / "ads_sandbox.json", given);
        applyAdsSandbox(settings, adNetwork, consent);
        applyNetworkSettings(settings.network, o.probeUrl, sandboxNetwork, httpProbe);
        world.provide<game::AnalyticsService>(&analytics);
        world.provide<game::GameplayAnalytics>(&gameplayAnalytics);
        world.provide<game::RemoteConfigService>(&remoteConfig);
        world.provide<game::HostBridge>(&bridge);
        world.provide<game::AdsSdk>(&adNetwork);
        world.provide<game::ConsentApi>(&consent);
        world.provide<game::ReachabilityProbe>(&probes);
        world.provide<game::ReviewService>(&review);
        world.provide<game::ShareSheet>(&shareDialog);
        world.provide<game::Clipboard>(&clipboard);
    }

    static backends::HttpProbeOptions probeOptions(const HostOptions& o) {
        backends::HttpProbeOptions p;
        if (!o.realClock) {
            // Headless runs see every probe end on the frame after it went, whatever the server took.
            p.delivery = backends::HttpProbeOptions::Delivery::NextFrame;
        }
        return p;
    }

    static backends::RemoteConfigOptions remoteOptions(const HostOptions& o) {
        backends::RemoteConfigOptions r;
        r.source = o.remoteConfig.empty() ? (o.contentDir / "config" / "remote_config.json").string()
                                          : o.remoteConfig;
        if (!o.realClock || o.repeatable) {
            // Headless and recorded runs repeat byte for byte, fetch times included.
            r.clock = [] { return std::chrono::system_clock::time_point{}; };
            // ... and see the configuration arrive on the same frame.
            r.delivery = backends::RemoteConfigOptions::Delivery::NextFrame;
        }
        return r;
    }

    backends::BulletPhysics physics;
    backends::RecastNavigation navigation;
    backends::EventLog events;
    backends::LocalAnalytics analytics;
    backends::LocalGameplayAnalytics gameplayAnalytics;
    backends::RemoteConfigClient remoteConfig;
    backends::DesktopHostBridge bridge;
    backends::SandboxScheduler adScheduler;
    backends::SandboxAdNetwork adNetwork;
    backends::SandboxConsent consent;
    backends::SandboxReachability sandboxNetwork;
    backends::HttpProbe httpProbe;
    ProbeRouter probes;
    backends::DesktopReview review;
    backends::MemoryClipboard clipboard;
    game::Clipboard* liveClipboard = &clipboard; // the window's, once it serves one
    backends::DesktopShareDialog shareDialog;
};

GameHost::GameHost(HostOptions options) : options_(std::move(options)) {
    // Classes and the play selection's fields are known from the start, so that a scenario can set
    // the play selection before the game starts.
    registerClasses();
    std::error_code ec;
    std::filesystem::create_directories(options_.dataDir, ec);
    backends::SqliteStoreOptions storeOptions;
    storeOptions.syncEachWrite = !options_.throwawaySaves;
    store_ = std::make_unique<backends::SqliteSettingsStore>(options_.dataDir / "saves.db", storeOptions);
    if (auto* sqlite = dynamic_cast<backends::SqliteSettingsStore*>(store_.get());
        sqlite && sqlite->recoveredFromDamage()) {
        rl::logWarning(
            "Your saved progress could not be read and starts again; the old save file was kept as " +
            sqlite->damagedFileMovedTo().string());
    }
    // Crash tests ask the game to note what it commits, so that they can check after a kill that every
    // write that had returned is still there.
    if (const char* journal = std::getenv("ROUTELINE_COMMIT_JOURNAL"); journal && *journal) {
        store_ = std::make_unique<backends::JournalingSettingsStore>(std::move(store_), journal);
    }
}

GameHost::~GameHost() {
    // The physics goes before its world; the world goes before the store, as its components may
    // still use the store while they end.
    platform_.reset();
    world_.reset();
}

rl::World& GameHost::createWorld() {
    if (world_) {
        return *world_;
    }
    registerClasses();
    rl::WorldOptions wo;
    wo.seed = options_.seed;
    if (options_.realClock) {
        wo.clock = std::make_unique<rl::RealClock>();
    } else {
        wo.clock = std::make_unique<rl::VirtualClock>(options_.frameSeconds);
    }
    world_ = std::make_unique<rl::World>(std::move(wo));
    platform_ = std::make_unique<Platform>(*world_, options_);
    world_->facilities().application.identifier = options_.applicationId;
    if (options_.realClock) {
        // The player's run hands store pages and the privacy policy to the desktop's browser;
        // headless runs only record them.
        world_->facilities().application.setURLOpener(
            [](const std::string& url) { backends::openInSystemBrowser(url); });
    }
    makeGameAssets(world_->facilities().resources);
    if (options_.realClock && !options_.soundsMadeLater) {
        makeSounds(); // a player hears them
    }
    for (const auto& e :
         rl::loadMaterialLibrary(world_->facilities().resources, options_.contentDir / "materials.json")) {
        rl::logError(e);
    }
    world_->provide<game::SettingsStore>(store_.get());
    rl::registerScenesFromIndex(*world_, options_.contentDir);
    return *world_;
}

void GameHost::makeSounds() {
    if (!world_) {
        return;
    }
    for (const auto& clip : world_->facilities().resources.loadAll<rl::AudioClip>("sounds")) {
        clip->samples();
    }
}

backends::SandboxAdNetwork* GameHost::adNetwork() {
    return platform_ ? &platform_->adNetwork : nullptr;
}

backends::SandboxConsent* GameHost::consent() {
    return platform_ ? &platform_->consent : nullptr;
}

backends::LocalAnalytics* GameHost::analytics() {
    return platform_ ? &platform_->analytics : nullptr;
}

backends::RemoteConfigClient* GameHost::remoteConfig() {
    return platform_ ? &platform_->remoteConfig : nullptr;
}

backends::SandboxReachability* GameHost::sandboxNetwork() {
    return platform_ ? &platform_->sandboxNetwork : nullptr;
}

backends::HttpProbe* GameHost::httpProbe() {
    return platform_ ? &platform_->httpProbe : nullptr;
}

backends::DesktopReview* GameHost::review() {
    return platform_ ? &platform_->review : nullptr;
}

backends::DesktopShareDialog* GameHost::shareDialog() {
    return platform_ ? &platform_->shareDialog : nullptr;
}

game::Clipboard* GameHost::clipboard() {
    return platform_ ? platform_->liveClipboard : nullptr;
}

void GameHost::useClipboard(game::Clipboard& clipboard) {
    if (!platform_) {
        return;
    }
    platform_->liveClipboard = &clipboard;
    platform_->shareDialog.setClipboard(clipboard);
    world_->provide<game::Clipboard>(&clipboard);
}

void GameHost::setNetwork(rl::NetworkReachability reach) {
    if (!platform_) {
        return;
    }
    world_->facilities().application.internetReachability = reach;
    // The sandbox network answers probes as the device reaches it.
    platform_->sandboxNetwork.setOnline(reach != rl::NetworkReachability::NotReachable);
}

backends::DesktopHostBridge* GameHost::hostBridge() {
    return platform_ ? &platform_->bridge : nullptr;
}

backends::RecastNavigation* GameHost::navigation() {
    return platform_ ? &platform_->navigation : nullptr;
}

bool GameHost::startFirstScene() {
    rl::World& w = createWorld();
    const rl::SceneDefinition* first = w.sceneDefinition(0);
    if (!first) {
        rl::logError("the content folder " + options_.contentDir.string() +
                     " has no scene with build index 0");
        return false;
    }
    return w.switchSceneNow(first->name);
}

bool GameHost::startScene(const std::string& name) {
    return createWorld().switchSceneNow(name);
}

void makeGameAssets(rl::Resources& resources) {
    game::makeDrivingSounds(resources);
}

void registerClasses() {
    // Every scenario read and every host start asks for the classes; looking each one up again costs a
    // scenario check more than reading the script, so the registry is filled once per process.
    static const bool registered = [] {
        rl::registerEngineClasses();
        rl::registerNavigationClasses();
        backends::registerVehicleClasses();
        game::registerGameClasses();
        return true;
    }();
    (void)registered;
}

std::filesystem::path findContentDir(const std::filesystem::path& given, const char* argv0) {
    namespace fs = std::filesystem;
    if (!given.empty()) {
        return given;
    }
    if (const char* env = std::getenv("ROUTELINE_CONTENT"); env && *env) {
        return env;
    }
#ifdef ROUTELINE_SOURCE_CONTENT
    if (fs::is_directory(ROUTELINE_SOURCE_CONTENT)) {
        return ROUTELINE_SOURCE_CONTENT;
    }
#endif
    std::error_code ec;
    if (argv0) {
        const fs::path exe = fs::canonical("/proc/self/exe", ec);
        if (!ec && fs::is_directory(exe.parent_path() / "content")) {
            return exe.parent_path() / "content";
        }
    }
    return "content";
}

} // namespace app
