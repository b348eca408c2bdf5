#pragma once

#include "game/platform/SettingsStore.h"
#include "rl/World.h"
#include "rl/device/Application.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace rl {
class Resources;
}

namespace backends {
class SandboxAdNetwork;
class SandboxConsent;
class LocalAnalytics;
class RemoteConfigClient;
class SandboxReachability;
class HttpProbe;
class DesktopReview;
class DesktopShareDialog;
class DesktopHostBridge;
class RecastNavigation;
} // namespace backends

namespace game {
class Clipboard;
}

namespace app {

struct HostOptions {
    std::filesystem::path dataDir;    // where the save database lives (resolved by the caller)
    std::filesystem::path contentDir; // scenes, levels and prefabs
    std::uint64_t seed = 1;
    double frameSeconds = 1.0 / 60.0; // headless frame time
    bool realClock = false;           // the desktop runs on the real clock
    // On the real clock the game's sounds are made with the world, unless the caller says it makes
    // them itself with makeSounds() (the window does, once its first picture is up).
    bool soundsMadeLater = false;
    // A run being recorded: on the real clock too, the remote configuration arrives on a fixed frame
    // and with a fixed fetch time, as headless, so that the recording replays.
    bool repeatable = false;
    std::string applicationId = "com.routeline.bus"; // names the game on the store's pages
    std::string
        remoteConfig; // the remote ad configuration: an http(s) address or a file; default the shipped file
    // How the sandbox ads network and consent flow answer (docs/ads-sandbox.md); empty: the shipped
    // content/config/ads_sandbox.json, which may be left out.
    std::filesystem::path adsSandbox;
    // Where reachability probes go (an http(s) address); empty: as the settings file says, else the
    // sandbox network.
    std::string probeUrl;
    // Walkable surfaces come from content/surfaces when they were baked from the same level data;
    // with this set, each surface built is written there too (`routeline bake-surfaces`).
    bool bakeSurfaces = false;
    // The save folder was made for this run and goes with it (a fresh temporary folder): its writes
    // aren't waited for on the disk (see SqliteStoreOptions::syncEachWrite).
    bool throwawaySaves = false;
};

// Puts the game together: the save store, the world with every class and scene registered, and the
// platform's systems and services. The store opens first, so that saved keys can be written before
// the game starts.
class GameHost {
public:
    explicit GameHost(HostOptions options);
    ~GameHost();
    GameHost(const GameHost&) = delete;
    GameHost& operator=(const GameHost&) = delete;

    game::SettingsStore& store() { return *store_; }
    const HostOptions& options() const { return options_; }

    // Makes the world (seed and frame time are read now). Safe to call once.
    rl::World& createWorld();
    rl::World* world() { return world_.get(); }
    // Makes every sound of the game now rather than at its first mix, which would hold up that frame.
    void makeSounds();

    // Loads the first scene (build index 0) or a named one, at once. False when it can't be built.
    bool startFirstScene();
    bool startScene(const std::string& name);

    void setSeed(std::uint64_t seed) { options_.seed = seed; }
    void setFrameSeconds(double seconds) { options_.frameSeconds = seconds; }
    // Read when the world is made.
    void setRemoteConfig(std::string source) { options_.remoteConfig = std::move(source); }
    void setAdsSandbox(std::filesystem::path file) { options_.adsSandbox = std::move(file); }
    void setProbeUrl(std::string url) { options_.probeUrl = std::move(url); }

    // The platform's pieces behind the game's services, for the scenario runner and tests to set and
    // read; null before createWorld.
    backends::SandboxAdNetwork* adNetwork();
    backends::SandboxConsent* consent();
    backends::LocalAnalytics* analytics();
    backends::RemoteConfigClient* remoteConfig();
    backends::SandboxReachability* sandboxNetwork();
    backends::HttpProbe* httpProbe();
    backends::DesktopReview* review();
    backends::DesktopShareDialog* shareDialog();
    // The clipboard the share dialog copies to: kept in memory, or the window system's once the window
    // hands it over with useClipboard (after createWorld; it must outlive the world).
    game::Clipboard* clipboard();
    void useClipboard(game::Clipboard& clipboard);
    // How the device reaches the internet; the sandbox network answers the probes as it says
    // (NotReachable: they fail). After createWorld.
    void setNetwork(rl::NetworkReachability reach);
    backends::DesktopHostBridge* hostBridge();
    backends::RecastNavigation* navigation();

private:
    struct Platform;
    HostOptions options_;
    std::unique_ptr<game::SettingsStore> store_;
    std::unique_ptr<rl::World> world_;
    std::unique_ptr<Platform> platform_;
};

// Makes the game's own sounds, pictures and materials and files them under their resource paths.
void makeGameAssets(rl::Resources& resources);

// Registers every component class of the engine and the game (for loading and checking content).
void registerClasses();

// The content folder: the given one, else $ROUTELINE_CONTENT, else the source tree's content/ (for
// builds run from the tree), else content/ beside the executable.
std::filesystem::path findContentDir(const std::filesystem::path& given, const char* argv0);

} // namespace app
