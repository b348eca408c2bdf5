/*
 * Draws the sandbox ads network's banners, its full-screen test card and the consent form over the
 * game, and turns the player's presses into calls on the network and the consent flow. No ad or
 * form state is kept here: drawing, hit tests and keys ask those two objects again, and either may
 * be null. Clicks go from handleEvent through targets() to press(), controller commands from
 * beforeFrame to press(). The layout functions serve both drawing and targets(), so buttons are
 * pressed where they are drawn. Rectangles count y upwards from the bottom-left corner, and an
 * open form takes precedence over a card.
 */
#include "window/AdOverlay.h"

#include "backends/ads/SandboxAdNetwork.h"
#include "backends/ads/SandboxConsent.h"
#include "backends/desktop/DesktopWindow.h"
#include "rl/Facilities.h"
#include "rl/World.h"
#include "window/OverlayPointer.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <sstream>

namespace app {

namespace {

constexpr rl::Color rgb(int hex, float a = 1.0f) {
    return rl::Color::rgb(hex, a);
}

// Density-independent pixels: two of the game's canvas units (laid out for 1280x720 and scaled to fit
// the window), so a banner takes the same share of every window shape as the layout leaves it.
float dp(int width, int height) {
    // The smaller ratio wins, so the result fits both ways: a 1280x720 window gives 2, a 720x1280
    // one gives 2 * 0.5625 = 1.125.
    return 2.0f * std::min(static_cast<float>(width) / 1280.0f, static_cast<float>(height) / 720.0f);
}

const char* formatName(game::AdFormat f) {
    switch (f) {
    case game::AdFormat::Interstitial:
        return "Interstitial";
    case game::AdFormat::Rewarded:
        return "Rewarded";
    case game::AdFormat::AppOpen:
        return "App open";
    case game::AdFormat::Banner:
        break;
    }
    return "Banner";
}

// With y counted upwards, a top banner starts at H - h and a bottom one at 0. A fixed 320x50
// banner in a 1280x720 window is 640x100 pixels, so Bottom puts it at (320, 0) and Top at (320,
// 620).
rl::ui::Rect bannerRect(const backends::BannerState& b, int width, int height) {
    const float u = dp(width, height);
    const float W = static_cast<float>(width), H = static_cast<float>(height);
    float w = static_cast<float>(b.size.width) * u, h = static_cast<float>(b.size.height) * u;
    if (b.size.kind == game::AdSize::Kind::AnchoredAdaptive) {
        w = W; // across the whole window, whatever width the game asked for
    }
    // Cutting the size to the window before placing it keeps the offsets below from going
    // negative.
    w = std::min(w, W);
    h = std::min(h, H);
    switch (b.position) {
    case game::AdPosition::Top:
        return {(W - w) * 0.5f, H - h, w, h};
    case game::AdPosition::Bottom:
        return {(W - w) * 0.5f, 0, w, h};
    case game::AdPosition::TopLeft:
        return {0, H - h, w, h};
    case game::AdPosition::TopRight:
        return {W - w, H - h, w, h};
    case game::AdPosition::BottomLeft:
        return {0, 0, w, h};
    case game::AdPosition::BottomRight:
        return {W - w, 0, w, h};
    case game::AdPosition::Center:
        break;
    }
    return {(W - w) * 0.5f, (H - h) * 0.5f, w, h};
}

// The full-screen card and the dialog, laid out for a window.
struct CardLayout {
    rl::ui::Rect card, close, body;
};
CardLayout cardLayout(int width, int height) {
    const float W = static_cast<float>(width), H = static_cast<float>(height);
    const float m = std::min(W, H) * 0.06f;
    CardLayout l;
    l.card = {m, m, W - 2 * m, H - 2 * m};
    const float u = dp(width, height);
    const float cw = 96 * u, ch = 36 * u;
    l.close = {l.card.right() - cw - 12 * u, l.card.top() - ch - 12 * u, cw, ch};
    // The body is the part of the card that counts as a click on the ad. It ends 12 units below
    // the close button, so the two don't overlap: at 1280x720 the body's top is at 556.8 and the
    // button starts at 580.8.
    l.body = {l.card.x, l.card.y, l.card.w, l.card.h - ch - 24 * u};
    return l;
}

struct DialogLayout {
    rl::ui::Rect dialog, consent, decline;
};
DialogLayout dialogLayout(int width, int height) {
    const float W = static_cast<float>(width), H = static_cast<float>(height);
    const float u = dp(width, height);
    const float w = std::min(W - 24 * u, 320 * u), h = std::min(H - 24 * u, 230 * u);
    DialogLayout l;
    l.dialog = {(W - w) * 0.5f, (H - h) * 0.5f, w, h};
    // The 48 units are three gaps of 16: left, between the buttons and right. At 1280x720 the
    // dialog is 640 wide and each button (640 - 96) / 2 = 272, which leaves 32 pixels for each
    // gap.
    const float bw = (w - 48 * u) * 0.5f, bh = 38 * u;
    l.decline = {l.dialog.x + 16 * u, l.dialog.y + 16 * u, bw, bh};
    l.consent = {l.dialog.right() - 16 * u - bw, l.dialog.y + 16 * u, bw, bh};
    return l;
}

// Rounds up, so a countdown shows 1 until the time has really run out: 0.2 gives 1, and a negative
// rest gives 0.
std::string wholeSeconds(double s) {
    return std::to_string(static_cast<int>(std::ceil(std::max(0.0, s))));
}

} // namespace

// Both objects are borrowed, not owned, and have to outlive the overlay.
AdOverlay::AdOverlay(backends::SandboxAdNetwork* ads, backends::SandboxConsent* consent)
    : ads_(ads), consent_(consent) {}

std::vector<AdOverlay::Target> AdOverlay::targets(int width, int height) const {
    std::vector<Target> out;
    // An open form returns early with only its own buttons, so a card underneath can't be pressed
    // until the form is answered.
    if (consent_ && consent_->openForm()) {
        const DialogLayout l = dialogLayout(width, height);
        out.push_back({"consent", l.consent});
        out.push_back({"decline", l.decline});
        return out;
    }
    if (ads_) {
        if (const auto v = ads_->fullScreenView()) {
            const CardLayout l = cardLayout(width, height);
            // Until this moment the close button isn't a target. drawUi repeats the condition to
            // draw it, so the two must change together.
            if (v->seconds >= v->closableAfter) {
                out.push_back({"close", l.close});
            }
            out.push_back({"ad", l.body});
        }
    }
    return out;
}

// Doesn't consult targets(): a known name goes straight to the object behind it, whose answer is
// returned. An unknown name, or one whose object is null, gives false.
bool AdOverlay::press(const std::string& name) {
    if (name == "consent" && consent_) {
        return consent_->answerForm(game::ConsentStatus::Obtained);
    }
    if (name == "decline" && consent_) {
        return consent_->answerForm(game::ConsentStatus::Required);
    }
    if (name == "close" && ads_) {
        return ads_->closeFullScreenAd();
    }
    if (name == "ad" && ads_) {
        return ads_->clickFullScreenAd();
    }
    return false;
}

bool AdOverlay::handleEvent(const SDL_Event& e, rl::World&, backends::DesktopWindow& window) {
    // Banners don't count as modal, so with nothing else up the events are left to the game.
    const bool modal = (consent_ && consent_->openForm()) || (ads_ && ads_->fullScreenView());
    if (!modal) {
        return false;
    }
    const int W = window.width(), H = window.height();
    // SDL counts y from the top, the targets from the bottom: in a window 720 high, y 100 is
    // tested as 620. Returning after the first hit keeps one release from pressing a second
    // target.
    auto at = [&](float x, float y) {
        for (const Target& t : targets(W, H)) {
            if (t.rect.contains({x, static_cast<float>(H) - y})) {
                press(t.name);
                return;
            }
        }
    };
    switch (e.type) {
    case SDL_MOUSEBUTTONUP:
    case SDL_FINGERUP:
        // Buttons act on release. The event is taken even when there is no position or it hits
        // nothing, so the game doesn't see a release whose press was taken here.
        if (const auto p = overlayRelease(e, window)) {
            at(p->x, p->y);
        }
        return true;
    case SDL_KEYDOWN:
        if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) {
            press(consent_ && consent_->openForm() ? "consent" : "close");
        } else if (e.key.keysym.sym == SDLK_ESCAPE) {
            press(consent_ && consent_->openForm() ? "decline" : "close");
        }
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEMOTION:
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_KEYUP:
        return true;
    default:
        return false;
    }
}

void AdOverlay::beforeFrame(rl::World& world, backends::DesktopWindow& window) {
    // A controller's A and B reach the overlay as the menus' focus commands do.
    auto& pending = world.facilities().focus.pending;
    const bool form = consent_ && consent_->openForm();
    const bool card = ads_ && ads_->fullScreenView();
    // Leaves the pending commands untouched when nothing is up, since the game's menus use the
    // same queue.
    if (!form && !card) {
        return;
    }
    if (card && world.applicationPaused()) {
        // The game is in the background behind the ad and draws nothing: the card's countdown and
        // its close button still have to show.
        window.present();
    }
    for (const rl::ui::NavCommand c : pending) {
        if (c == rl::ui::NavCommand::Submit) {
            press(form ? "consent" : "close");
        } else if (c == rl::ui::NavCommand::Cancel) {
            press(form ? "decline" : "close");
        }
    }
    // Clears the world's own queue, directions included, so the menus behind the overlay don't
    // also act on commands given while it is up.
    pending.clear();
}

void AdOverlay::drawUi(const rl::World&, int width, int height) {
    const bool anything =
        (ads_ && (!ads_->banners().empty() || ads_->fullScreenView())) || (consent_ && consent_->openForm());
    // begin() is tried only when there may be something to draw, and when it fails end() isn't
    // called.
    if (!anything || !painter_.begin(width, height)) {
        return;
    }
    const float u = dp(width, height);
    const rl::Color white = rgb(0xffffff), ink = rgb(0x1d2230), blue = rgb(0x2f6fe0);
    if (ads_) {
        for (const backends::BannerState& b : ads_->banners()) {
            if (!b.visible) {
                continue;
            }
            const rl::ui::Rect r = bannerRect(b, width, height);
            painter_.rect(r, rgb(0xfff7d6), rgb(0xffe9a0), 0, rgb(0xc79a00), 1.5f * u);
            const rl::ui::Rect badge{r.x + 6 * u, r.y + (r.h - 18 * u) * 0.5f, 56 * u, 18 * u};
            painter_.rect(badge, rgb(0xc79a00), rgb(0xa67f00), 4 * u);
            painter_.text("Test Ad", badge, 11 * u, white);
            const bool rect = b.size.kind == game::AdSize::Kind::MediumRectangle;
            std::ostringstream line;
            line << (rect ? "Sandbox medium rectangle " : "Sandbox banner ") << b.size.width << "x"
                 << b.size.height << "\n"
                 << b.adUnitId;
            // The 14 units are 8 of gap after the badge and 6 of margin at the right edge. On a
            // 640 pixel banner at 1280x720 the text runs from 140 to 628.
            painter_.text(line.str(), {badge.right() + 8 * u, r.y, r.right() - badge.right() - 14 * u, r.h},
                          12 * u, ink, rect ? 1 : 0, 1);
        }
        if (const auto v = ads_->fullScreenView()) {
            const CardLayout l = cardLayout(width, height);
            const float W = static_cast<float>(width), H = static_cast<float>(height);
            painter_.rect({0, 0, W, H}, rgb(0x0b0f17, 0.94f), rgb(0x0b0f17, 0.94f), 0);
            painter_.rect(l.card, rgb(0x2b3a5c), rgb(0x151d30), 18 * u, rgb(0x6d8bd6), 2 * u);
            const rl::ui::Rect badge{l.card.x + 16 * u, l.card.top() - 40 * u, 82 * u, 26 * u};
            painter_.rect(badge, rgb(0xffc940), rgb(0xe59a10), 6 * u);
            painter_.text("TEST AD", badge, 14 * u, ink);
            const float mid = l.card.y + l.card.h * 0.5f;
            painter_.text(std::string(formatName(v->format)) + " test ad",
                          {l.card.x, mid + 30 * u, l.card.w, 48 * u}, 32 * u, white);
            painter_.text("Ad unit " + v->adUnitId, {l.card.x, mid + 4 * u, l.card.w, 24 * u}, 15 * u,
                          rgb(0xc9d6f5));
            const double left = v->length - v->seconds;
            std::string status;
            // A rewarded ad counts down to its reward, the other formats to the moment they may be
            // closed. With length 30 and 12.4 seconds gone, 17.6 are left and the line says 18 s.
            if (v->format == game::AdFormat::Rewarded) {
                painter_.text(left > 0 ? "Watch to the end to earn your reward"
                                       : "<color=#5fe08a>Reward earned</color>: close the ad to collect it",
                              {l.card.x, mid - 28 * u, l.card.w, 24 * u}, 16 * u, white);
                status = left > 0 ? "Reward in " + wholeSeconds(left) + " s" : "";
            } else {
                status = v->seconds < v->closableAfter
                             ? "Close in " + wholeSeconds(v->closableAfter - v->seconds) + " s"
                             : "";
            }
            if (!status.empty()) {
                painter_.text(status, {l.card.x, mid - 64 * u, l.card.w, 28 * u}, 20 * u, rgb(0xffc940));
            }
            if (v->clicked) {
                painter_.text("You tapped the ad", {l.card.x, l.card.y + 16 * u, l.card.w, 22 * u}, 14 * u,
                              rgb(0xc9d6f5));
            } else {
                painter_.text("Tap the card to open the advertiser's page",
                              {l.card.x, l.card.y + 16 * u, l.card.w, 22 * u}, 14 * u, rgb(0x8fa3cf));
            }
            if (v->seconds >= v->closableAfter) {
                painter_.rect(l.close, rgb(0xffffff), rgb(0xdfe6f2), l.close.h * 0.5f, blue, 2 * u);
                painter_.text("Close  X", l.close, 16 * u, ink);
            }
        }
    }
    if (consent_) {
        if (const auto form = consent_->openForm()) {
            const DialogLayout l = dialogLayout(width, height);
            const float W = static_cast<float>(width), H = static_cast<float>(height);
            // Painted after the banners and the card, so the shade and the dialog cover them, in
            // line with the form's precedence in targets().
            painter_.rect({0, 0, W, H}, rgb(0x0b0f17, 0.7f), rgb(0x0b0f17, 0.7f), 0);
            painter_.rect(l.dialog, rgb(0xfbfcff), rgb(0xe8edf7), 14 * u, blue, 2 * u);
            const rl::ui::Rect& d = l.dialog;
            painter_.text(form->privacyOptions ? "Privacy options" : "Routeline asks for your consent",
                          {d.x + 16 * u, d.top() - 52 * u, d.w - 32 * u, 40 * u}, 19 * u, ink);
            painter_.text(
                form->privacyOptions
                    ? "Change how Routeline and its partners use your data for ads. (Sandbox form)"
                    : "Routeline and its partners use your device's data to show personalised ads and "
                      "measure them. You can change this later in the privacy options. (Sandbox form)",
                {d.x + 18 * u, d.y + 62 * u, d.w - 36 * u, d.h - 122 * u}, 13 * u, rgb(0x3a4256));
            painter_.rect(l.consent, rgb(0x3d8bff), rgb(0x1f5fd1), 8 * u, rgb(0x9cc3ff), 1.5f * u);
            painter_.text("Consent", l.consent, 15 * u, white);
            painter_.rect(l.decline, rgb(0xffffff), rgb(0xe8edf7), 8 * u, rgb(0x8a97ad), 1.5f * u);
            // Only the label depends on the form's kind; the button is pressed as "decline" in
            // both cases.
            painter_.text(form->privacyOptions ? "Close" : "Not now", l.decline, 15 * u, ink);
        }
    }
    painter_.end();
}

} // namespace app
