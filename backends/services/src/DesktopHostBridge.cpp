/*
 * Answers host calls made by class and method name on the desktop, out of a small fixed set:
 * static calls that drive a stall watchdog, and the intent and activity members that a text share
 * uses. An object is only a class name with a number, so a call on one is matched by names and
 * argument types alone, then kept in `calls_` as text. A call that matches nothing is logged as an
 * error and answered with false or nullopt. The watchdog has to be created before it can be
 * started.
 */
#include "backends/services/DesktopHostBridge.h"

#include "rl/Log.h"

#include <string>
#include <thread>

namespace backends {

DesktopHostBridge::DesktopHostBridge(rl::World& world) : DesktopHostBridge(world, Options{}) {}

DesktopHostBridge::DesktopHostBridge(rl::World& world, Options options) : world_(world), options_(options) {}

DesktopHostBridge::~DesktopHostBridge() {
    // The world was given a plain pointer to the watchdog, so it has to let go of it before the
    // member frees it. The world must therefore outlive the bridge.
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
        // A second create keeps the watchdog there is, so the world gets it as a system only once.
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
        // On a watchdog that already runs this changes nothing, and the call still answers true.
        watchdog_->start();
        return true;
    }
    if (method == "generateANROnMainThreadTEST") {
        const auto stall = options_.testStall;
        rl::logInfo("host bridge: stalling the main thread for " + std::to_string(stall.count()) + " ms");
        // The sleep is posted, so this call returns at once and the loop is held up when the queue
        // runs the task. The duration is captured by value, so the task doesn't need the bridge
        // any more.
        world_.mainThread().post([stall] { std::this_thread::sleep_for(stall); });
        return true;
    }
    rl::logError("host bridge: no static method " + call);
    return false;
}

namespace {

constexpr std::string_view kIntent = "android.content.Intent";
constexpr std::string_view kActivity = "android.app.Activity";

// Text comes out in quotes, an object as class and number, such as android.content.Intent#3, and
// any other value as null.
std::string shown(const game::HostValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) {
        return "\"" + *text + "\"";
    }
    if (const auto* object = std::get_if<game::HostObject>(&value)) {
        return object->className + "#" + std::to_string(object->id);
    }
    return "null";
}

std::string shown(const std::vector<game::HostValue>& args) {
    std::string out;
    for (const auto& a : args) {
        // Even an empty text is shown as two quotes, so `out` is empty only before the first
        // argument and no separator gets lost.
        out += (out.empty() ? "" : ", ") + shown(a);
    }
    return out;
}

// The count must match exactly: one text too many fails just as a null or an object among them
// does.
bool isText(const std::vector<game::HostValue>& args, std::size_t count) {
    if (args.size() != count) {
        return false;
    }
    for (const auto& a : args) {
        if (!std::holds_alternative<std::string>(a)) {
            return false;
        }
    }
    return true;
}

} // namespace

// One counter numbers the objects of every class, so a number alone tells two objects of the same
// bridge apart.
game::HostObject DesktopHostBridge::make(std::string className) {
    return game::HostObject{nextObject_++, std::move(className)};
}

void DesktopHostBridge::note(std::string call) {
    // Logged first, because the next line moves the text away.
    rl::logInfo("host bridge: " + call);
    calls_.push_back(std::move(call));
}

std::optional<game::HostObject> DesktopHostBridge::NewObject(std::string_view className) {
    // Only intents can be constructed; an activity comes from GetStaticField instead.
    if (className != kIntent) {
        rl::logError("host bridge: no class " + std::string(className) + " (new)");
        return std::nullopt;
    }
    game::HostObject object = make(std::string(className));
    note("new " + object.className + "#" + std::to_string(object.id));
    return object;
}

std::optional<game::HostValue> DesktopHostBridge::CallMethod(const game::HostObject& object,
                                                             std::string_view method,
                                                             const std::vector<game::HostValue>& args) {
    const std::string call = object.className + "#" + std::to_string(object.id) + "." + std::string(method) +
                             "(" + shown(args) + ")";
    if (object.className == kIntent) {
        // The setters hand back the object they were called on, with its number unchanged, so
        // calls can be chained. The values passed are kept only in the noted text. A wrong count
        // or type of arguments falls through to the error at the end.
        if ((method == "setAction" || method == "setType") && isText(args, 1)) {
            note(call);
            return game::HostValue{object};
        }
        if (method == "putExtra" && isText(args, 2)) {
            note(call);
            return game::HostValue{object};
        }
    } else if (object.className == kActivity && method == "startActivity" && args.size() == 1 &&
               std::holds_alternative<game::HostObject>(args[0])) {
        // Noted before it is turned down, so the attempt shows up in `calls_` although the caller
        // gets nullopt, as for an unknown method.
        note(call);
        rl::logWarning("host bridge: nothing on the desktop takes a send intent; " + call +
                       " is not started");
        return std::nullopt;
    }
    rl::logError("host bridge: no method " + call);
    return std::nullopt;
}

std::optional<game::HostValue> DesktopHostBridge::CallStaticMethod(std::string_view className,
                                                                   std::string_view method,
                                                                   const std::vector<game::HostValue>& args) {
    const std::string call = std::string(className) + "." + std::string(method) + "(" + shown(args) + ")";
    if (className == kIntent && method == "createChooser" && args.size() == 2 &&
        std::holds_alternative<game::HostObject>(args[0]) && std::holds_alternative<std::string>(args[1])) {
        // The chooser is an intent with a number of its own, so startActivity takes it like any
        // other. The arrow in the note ties it to its call:
        // createChooser(android.content.Intent#1, "Share") -> android.content.Intent#2.
        game::HostObject chooser = make(std::string(kIntent));
        note(call + " -> " + chooser.className + "#" + std::to_string(chooser.id));
        return game::HostValue{chooser};
    }
    rl::logError("host bridge: no static method " + call);
    return std::nullopt;
}

std::optional<game::HostValue> DesktopHostBridge::GetStaticField(std::string_view className,
                                                                 std::string_view field) {
    const std::string name = std::string(className) + "." + std::string(field);
    if (className == kIntent) {
        const char* value = field == "ACTION_SEND"     ? "android.intent.action.SEND"
                            : field == "EXTRA_SUBJECT" ? "android.intent.extra.SUBJECT"
                            : field == "EXTRA_TEXT"    ? "android.intent.extra.TEXT"
                                                       : nullptr;
        // An unknown field of the intent class leaves null here and ends at the error below.
        if (value) {
            note(name);
            return game::HostValue{std::string(value)};
        }
    } else if (className == game::kHostActivityClass && field == "currentActivity") {
        // Each read makes a new object, so two reads of the current activity give different
        // numbers.
        game::HostObject activity = make(std::string(kActivity));
        note(name + " -> " + activity.className + "#" + std::to_string(activity.id));
        return game::HostValue{activity};
    }
    rl::logError("host bridge: no static field " + name);
    return std::nullopt;
}

} // namespace backends
