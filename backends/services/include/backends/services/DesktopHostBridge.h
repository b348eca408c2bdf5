#pragma once

#include "backends/services/AnrWatchdog.h"
#include "game/platform/HostBridge.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace backends {

// The host bridge on the desktop. It knows one class, "ANRSupervisor", served by our own watchdog:
//   "create"                       builds the watchdog and adds it to the world's frame
//   "start"                        starts it watching (after "create"; otherwise it fails)
//   "generateANROnMainThreadTEST"  stalls the main thread for `testStall`, so the watchdog reports it
// and, so that the game's send intent can be built as on a phone, a small model of the Android classes
// it uses: "android.content.Intent" (new, setAction, setType, putExtra, static createChooser and the
// static fields ACTION_SEND, EXTRA_SUBJECT, EXTRA_TEXT) and the host activity (game::kHostActivityClass's
// static field "currentActivity", whose "startActivity" fails: nothing on the desktop takes a send
// intent). Every such call is logged and listed in calls(). Every other class or method is missing.
// Destroy the bridge before its world.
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
    std::optional<game::HostObject> NewObject(std::string_view className) override;
    std::optional<game::HostValue> CallMethod(const game::HostObject& object, std::string_view method,
                                              const std::vector<game::HostValue>& args) override;
    std::optional<game::HostValue> CallStaticMethod(std::string_view className, std::string_view method,
                                                    const std::vector<game::HostValue>& args) override;
    std::optional<game::HostValue> GetStaticField(std::string_view className,
                                                  std::string_view field) override;

    // The object calls made so far, as logged ("android.content.Intent.setType(\"text/plain\")").
    const std::vector<std::string>& calls() const { return calls_; }

    // Null until "create" was called.
    AnrWatchdog* watchdog() const { return watchdog_.get(); }

private:
    rl::World& world_;
    Options options_;
    std::unique_ptr<AnrWatchdog> watchdog_;
    std::vector<std::string> calls_;
    std::uint64_t nextObject_ = 1;

    game::HostObject make(std::string className);
    void note(std::string call);
};

} // namespace backends
