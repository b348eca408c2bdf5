#pragma once

#include "backends/services/AnrWatchdog.h"
#include "game/platform/HostBridge.h"

#include <chrono>
#include <memory>

namespace backends {

// The host bridge on the desktop. It knows one class, "ANRSupervisor", served by our own watchdog:
//   "create"                       builds the watchdog and adds it to the world's frame
//   "start"                        starts it watching (after "create"; otherwise it fails)
//   "generateANROnMainThreadTEST"  stalls the main thread for `testStall`, so the watchdog reports it
// Every other class or method is missing. Destroy the bridge before its world.
class DesktopHostBridge final : public game::HostBridge {
public:
    struct Options {
        std::chrono::milliseconds threshold{5000};
        std::chrono::milliseconds testStall{6000};
    };

    explicit DesktopHostBridge(rl::World& world);
    DesktopHostBridge(rl::World& world, Options options);
    ~DesktopHostBridge() override;
    DesktopHostBridge(const DesktopHostBridge&) = delete;
    DesktopHostBridge& operator=(const DesktopHostBridge&) = delete;

    bool CallStatic(std::string_view className, std::string_view method) override;

    // Null until "create" was called.
    AnrWatchdog* watchdog() const { return watchdog_.get(); }

private:
    rl::World& world_;
    Options options_;
    std::unique_ptr<AnrWatchdog> watchdog_;
};

} // namespace backends
