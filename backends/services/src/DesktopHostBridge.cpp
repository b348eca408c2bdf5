#include "backends/services/DesktopHostBridge.h"

#include "rl/Log.h"

#include <string>
#include <thread>

namespace backends {

DesktopHostBridge::DesktopHostBridge(rl::World& world) : DesktopHostBridge(world, Options{}) {}

DesktopHostBridge::DesktopHostBridge(rl::World& world, Options options) : world_(world), options_(options) {}

DesktopHostBridge::~DesktopHostBridge() {
    if (watchdog_) {
        watchdog_->stop();
        world_.removeSystem(watchdog_.get());
    }
}

bool DesktopHostBridge::CallStatic(std::string_view className, std::string_view method) {
    const std::string call = std::string(className) + "." + std::string(method);
    if (className != "ANRSupervisor") {
        rl::logError("host bridge: no class " + std::string(className) + " (calling " + call + ")");
        return false;
    }
    if (method == "create") {
        if (!watchdog_) {
            watchdog_ = std::make_unique<AnrWatchdog>(options_.threshold);
            world_.addSystem(watchdog_.get());
        }
        return true;
    }
    if (method == "start") {
        if (!watchdog_) {
            rl::logError("host bridge: " + call +
                         " before ANRSupervisor.create; the watchdog is not running");
            return false;
        }
        watchdog_->start();
        return true;
    }
    if (method == "generateANROnMainThreadTEST") {
        const auto stall = options_.testStall;
        rl::logInfo("host bridge: stalling the main thread for " + std::to_string(stall.count()) + " ms");
        world_.mainThread().post([stall] { std::this_thread::sleep_for(stall); });
        return true;
    }
    rl::logError("host bridge: no static method " + call);
    return false;
}

} // namespace backends
