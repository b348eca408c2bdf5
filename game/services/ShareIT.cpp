/*
 * Shares the store link in one of two ways, each started by a button operation and finished in a
 * coroutine at the end of the frame. TouchShare goes straight to the share sheet. The other builds
 * an Android send intent call by call over the host bridge and falls back to the share sheet if
 * any essential step yields nothing. Both use Link, or build the address on the spot when it is
 * empty.
 */
#include "services/ShareIT.h"

#include "game/platform/HostBridge.h"
#include "menus/MenuManager.h"
#include "menus/ShareSheet.h"
#include "rl/Facilities.h"
#include "rl/Log.h"
#include "rl/World.h"

namespace game {

void ShareIT::Start() {
    if (Link.empty()) {
        Link = link();
    }
}

std::string ShareIT::link() const {
    const std::string& id = world().facilities().application.identifier;
    // Keeps an existing query intact: a page address ending in "details" gets "?id=...", while one
    // ending in "details?hl=en" gets "&id=...".
    const char separator = detailsPageUrl.find('?') == std::string::npos ? '?' : '&';
    return detailsPageUrl + separator + "id=" + id;
}

void ShareIT::TouchShare() {
    if (MenuManager* menu = MenuManager::instance.get()) {
        menu->BtnClickSound();
    }
    StartCoroutine(shareSheetAtEndOfFrame());
}

rl::Routine ShareIT::shareSheetAtEndOfFrame() {
    co_await rl::EndOfFrame();
    // Counted before the hand-over, so the number tells of attempts, not of completed shares.
    ++shares;
    openShareSheet(world(), subject, Link.empty() ? link() : Link);
}

void ShareIT::OnAndroidTextSharingClick() {
    StartCoroutine(sendIntentAtEndOfFrame());
}

rl::Routine ShareIT::sendIntentAtEndOfFrame() {
    co_await rl::EndOfFrame();
    ++shares;
    const std::string text = Link.empty() ? link() : Link;
    HostBridge* bridge = world().service<HostBridge>();
    bool started = false;
    if (bridge) {
        const char* intentClass = "android.content.Intent";
        if (const auto intent = bridge->NewObject(intentClass)) {
            // A constant the host cannot supply becomes a default HostValue, so the calls below
            // still get their full argument list.
            const auto field = [&](const char* name) {
                const auto v = bridge->GetStaticField(intentClass, name);
                return v ? *v : HostValue{};
            };
            bridge->CallMethod(*intent, "setAction", {field("ACTION_SEND")});
            bridge->CallMethod(*intent, "setType", {std::string("text/plain")});
            bridge->CallMethod(*intent, "putExtra", {field("EXTRA_SUBJECT"), subject});
            bridge->CallMethod(*intent, "putExtra", {field("EXTRA_TEXT"), text});
            const auto activity = bridge->GetStaticField(kHostActivityClass, "currentActivity");
            const auto chooser =
                bridge->CallStaticMethod(intentClass, "createChooser", {*intent, std::string("Share Via")});
            // The alternative is checked first because std::get throws if currentActivity holds
            // anything but an object.
            if (activity && chooser && std::holds_alternative<HostObject>(*activity)) {
                // Only a startActivity call that returns a value counts as started; otherwise the
                // fallback below runs.
                started = bridge->CallMethod(std::get<HostObject>(*activity), "startActivity", {*chooser})
                              .has_value();
            }
        }
    }
    if (!started) {
        // Nothing took the intent (the desktop has no send intent): the share sheet does the job.
        openShareSheet(world(), subject, text);
    }
}

void ShareIT::describe(rl::ClassBuilder<ShareIT>& c) {
    c.field("subject", &ShareIT::subject)
        .field("Link", &ShareIT::Link)
        .field("detailsPageUrl", &ShareIT::detailsPageUrl)
        .field("shares", &ShareIT::shares)
        .op("TouchShare", &ShareIT::TouchShare)
        .op("OnAndroidTextSharingClick", &ShareIT::OnAndroidTextSharingClick);
}

} // namespace game
