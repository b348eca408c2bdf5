/*
 * Draws whichever of the two dialogs is up and turns clicks, keys and focus commands into presses
 * on its buttons. What is up is read from the two backends at each look; follow() compares that
 * with what was last seen and resets the stars, the focus and the copied flag, so it has to run
 * before that state is used. Clicks are tested against targets() and end in press(); keys and
 * controller commands go through navigate(), which calls press() for Submit and Cancel. Drawing
 * and hit-testing compute their places from the same layout functions, which keeps them in step.
 */
#include "window/ServicesOverlay.h"

#include "backends/desktop/DesktopWindow.h"
#include "backends/services/DesktopReview.h"
#include "backends/services/DesktopShareDialog.h"
#include "rl/Facilities.h"
#include "rl/World.h"
#include "window/OverlayPointer.h"

#include <SDL.h>
#include <algorithm>

namespace app {

namespace {

constexpr rl::Color rgb(int hex, float a = 1.0f) {
    return rl::Color::rgb(hex, a);
}

// Density-independent pixels: two of the game's canvas units at 1280x720, and as many in a window of
// the same size turned on its side (a phone held upright), where the card still fits across.
float dp(int width, int height) {
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    // At 1280x720 the first min is 1 and the second 0.56, so a unit is 2 pixels; at 720x1280 the
    // two swap and it is 2 again.
    return 2.0f * std::max(std::min(w / 1280.0f, h / 720.0f), std::min(w / 720.0f, h / 1280.0f));
}

constexpr int kStars = 5;
// The order matters: focus_ and press() use positions in this list, with the stars at 0 to 4 and
// the two buttons at the indices below. The same names are what targets() hands out.
const char* const kCardNames[] = {"star1", "star2", "star3", "star4", "star5", "not-now", "submit"};
constexpr std::size_t kNotNow = 5, kSubmit = 6;
// The share dialog's buttons, left to right.
const char* const kShareNames[] = {"close", "copy"};
constexpr std::size_t kClose = 0, kCopy = 1;

struct CardLayout {
    rl::ui::Rect card, icon, stars[kStars], hint, notNow, submit;
};
// Places are in pixels with y counted up from the bottom. At 1280x720 a unit is 2, so the card is
// 600x428 at (340, 146); a small window shrinks it to leave 12 units on each side.
CardLayout cardLayout(int width, int height) {
    const float W = static_cast<float>(width), H = static_cast<float>(height);
    const float u = dp(width, height);
    const float w = std::min(W - 24 * u, 300 * u), h = std::min(H - 24 * u, 214 * u);
    CardLayout l;
    l.card = {(W - w) * 0.5f, (H - h) * 0.5f, w, h};
    const rl::ui::Rect& c = l.card;
    l.icon = {c.x + 18 * u, c.top() - 48 * u, 30 * u, 30 * u};
    const float s = 34 * u, gap = 10 * u;
    // The row is centred as a whole: with a unit of 2, five stars of 68 and four gaps of 20 make
    // 420, so in a 600-wide card the first star starts 90 pixels in.
    const float row = kStars * s + (kStars - 1) * gap;
    for (int i = 0; i < kStars; ++i) {
        l.stars[i] = {c.x + (w - row) * 0.5f + static_cast<float>(i) * (s + gap), c.y + 88 * u, s, s};
    }
    l.hint = {c.x + 16 * u, c.y + 58 * u, w - 32 * u, 24 * u};
    // The 48 units taken off are the two outer margins and the space between the buttons, 16 each.
    const float bw = (w - 48 * u) * 0.5f, bh = 36 * u;
    l.notNow = {c.x + 16 * u, c.y + 16 * u, bw, bh};
    l.submit = {c.right() - 16 * u - bw, c.y + 16 * u, bw, bh};
    return l;
}

struct ShareLayout {
    rl::ui::Rect dialog, icon, link, caption, close, copy;
};
// Built like the card, with its own sizes: 680x412 at (300, 154) in a 1280x720 window. The icon
// hangs from the top edge and the rest stands on the bottom one, so a reduced height brings them
// closer together.
ShareLayout shareLayout(int width, int height) {
    const float W = static_cast<float>(width), H = static_cast<float>(height);
    const float u = dp(width, height);
    const float w = std::min(W - 24 * u, 340 * u), h = std::min(H - 24 * u, 206 * u);
    ShareLayout l;
    l.dialog = {(W - w) * 0.5f, (H - h) * 0.5f, w, h};
    const rl::ui::Rect& d = l.dialog;
    l.icon = {d.x + 18 * u, d.top() - 46 * u, 28 * u, 28 * u};
    l.link = {d.x + 16 * u, d.y + 96 * u, w - 32 * u, 48 * u};
    l.caption = {d.x + 16 * u, d.y + 60 * u, w - 32 * u, 30 * u};
    const float bw = (w - 48 * u) * 0.5f, bh = 36 * u;
    l.close = {d.x + 16 * u, d.y + 16 * u, bw, bh};
    l.copy = {d.right() - 16 * u - bw, d.y + 16 * u, bw, bh};
    return l;
}

// A button of the dialogs: the main one blue, the other white; faded when it can't be pressed.
void button(backends::UiPainter& p, const rl::ui::Rect& r, const std::string& caption, bool main,
            bool enabled, float u) {
    const float a = enabled ? 1.0f : 0.45f;
    if (main) {
        p.rect(r, rgb(0x3d8bff, a), rgb(0x1f5fd1, a), 8 * u, rgb(0x9cc3ff, a), 1.5f * u);
        p.text(caption, r, 15 * u, rgb(0xffffff, a));
    } else {
        p.rect(r, rgb(0xffffff, a), rgb(0xe8edf7, a), 8 * u, rgb(0x8a97ad, a), 1.5f * u);
        p.text(caption, r, 15 * u, rgb(0x1d2230, a));
    }
}

void focusFrame(backends::UiPainter& p, const rl::ui::Rect& r, float u) {
    const float g = 3 * u;
    // Both fills have zero alpha, so the button under the frame stays visible; the rectangle grows
    // by the frame's thickness on each side.
    p.rect({r.x - g, r.y - g, r.w + 2 * g, r.h + 2 * g}, rgb(0, 0), rgb(0, 0), 0.25f * std::min(r.w, r.h) + g,
           rgb(0xffd34d), g);
}

const char* starWords(int stars) {
    switch (stars) {
    case 1:
        return "1 star: Poor";
    case 2:
        return "2 stars: Fair";
    case 3:
        return "3 stars: Good";
    case 4:
        return "4 stars: Very good";
    case 5:
        return "5 stars: Excellent";
    default:
        return "Tap a star to rate it";
    }
}

} // namespace

// Either pointer may be null, and its dialog then never shows. The overlay doesn't own them, so
// they must outlive it.
ServicesOverlay::ServicesOverlay(backends::DesktopReview* review, backends::DesktopShareDialog* share)
    : review_(review), share_(share) {}

// The card wins when both are up. A result of Card or Share also proves the matching pointer isn't
// null, which press() and drawUi() rely on.
ServicesOverlay::Showing ServicesOverlay::showing() const {
    if (review_ && review_->cardUp()) {
        return Showing::Card;
    }
    if (share_ && share_->open()) {
        return Showing::Share;
    }
    return Showing::None;
}

bool ServicesOverlay::up() const {
    return showing() != Showing::None;
}

void ServicesOverlay::follow() {
    const Showing now = showing();
    bool fresh = now != last_;
    // A new card can replace an old one between two looks, with Card showing both times; only the
    // count tells them apart, and without it the old rating would carry over.
    if (review_ && review_->cardsShown() != cardsSeen_) {
        cardsSeen_ = review_->cardsShown();
        stars_ = 0;
        fresh = true;
    }
    if (share_ && share_->shown().size() != dialogsSeen_) {
        dialogsSeen_ = share_->shown().size();
        copiedHere_ = false;
        fresh = true;
    }
    // A second call with nothing new changes nothing, so callers may follow as often as they like.
    if (fresh) {
        // The card's focus starts on its last star, the dialog's on Copy.
        focus_ = now == Showing::Card ? kStars - 1 : kCopy;
        focusShown_ = false;
    }
    last_ = now;
}

std::vector<std::string> ServicesOverlay::names() const {
    switch (showing()) {
    case Showing::Card:
        return {std::begin(kCardNames), std::end(kCardNames)};
    case Showing::Share:
        return {std::begin(kShareNames), std::end(kShareNames)};
    case Showing::None:
        break;
    }
    return {};
}

std::string ServicesOverlay::focusedName() const {
    const auto n = names();
    // This can run before follow() has reset the focus: a focus of 4 left by the card is out of
    // range for the dialog's two names, and gives an empty string.
    return focus_ < n.size() ? n[focus_] : std::string();
}

// The size must be the one the overlay is drawn at, or the rectangles won't match the picture.
std::vector<ServicesOverlay::Target> ServicesOverlay::targets(int width, int height) const {
    std::vector<Target> out;
    switch (showing()) {
    case Showing::Card: {
        const CardLayout l = cardLayout(width, height);
        for (int i = 0; i < kStars; ++i) {
            out.push_back({kCardNames[i], l.stars[i]});
        }
        out.push_back({"not-now", l.notNow});
        out.push_back({"submit", l.submit});
        break;
    }
    case Showing::Share: {
        const ShareLayout l = shareLayout(width, height);
        out.push_back({"close", l.close});
        out.push_back({"copy", l.copy});
        break;
    }
    case Showing::None:
        break;
    }
    return out;
}

bool ServicesOverlay::press(const std::string& name, rl::World&) {
    // Following first matters here: a reset that came after the press would wipe the star it
    // chose.
    follow();
    const auto n = names();
    const auto it = std::find(n.begin(), n.end(), name);
    if (it == n.end()) {
        return false;
    }
    const auto index = static_cast<std::size_t>(it - n.begin());
    if (showing() == Showing::Card) {
        // Choosing a star leaves the card up: "star3" is index 2 and sets 3 stars. It can be
        // changed until the card is closed.
        if (index < kStars) {
            stars_ = static_cast<int>(index) + 1;
            focus_ = index;
            return true;
        }
        if (index == kSubmit && stars_ == 0) {
            return false;
        }
        // Not now closes the card with 0, whatever stars were chosen before.
        return review_->closeCard(index == kSubmit ? stars_ : 0);
    }
    if (index == kCopy) {
        // copy() stands first so that it runs on each press; the flag then stays set even if a
        // later copy fails. The press counts as taken either way.
        copiedHere_ = share_->copy() || copiedHere_;
        return true;
    }
    share_->close();
    return true;
}

bool ServicesOverlay::navigate(rl::ui::NavCommand command, rl::World& world) {
    follow();
    const auto n = names();
    if (n.empty()) {
        return false;
    }
    using C = rl::ui::NavCommand;
    // Any command brings the yellow frame out, even one that leaves the focus where it is.
    focusShown_ = true;
    const bool card = showing() == Showing::Card;
    const std::size_t count = n.size();
    switch (command) {
    case C::Next:
        focus_ = (focus_ + 1) % count;
        break;
    case C::Previous:
        // The count is added before the 1 is taken off because the index is unsigned: from 0 on
        // the card, (0 + 7 - 1) % 7 gives 6, Submit.
        focus_ = (focus_ + count - 1) % count;
        break;
    case C::Left:
    case C::Right: {
        const bool right = command == C::Right;
        if (card && focus_ < kStars) {
            // Along the stars the arrows choose the rating, as on the store's own card.
            focus_ = right ? std::min<std::size_t>(focus_ + 1, kStars - 1) : (focus_ == 0 ? 0 : focus_ - 1);
            stars_ = static_cast<int>(focus_) + 1;
        } else if (card) {
            focus_ = right ? kSubmit : kNotNow;
        } else {
            focus_ = right ? kCopy : kClose;
        }
        break;
    }
    case C::Up:
        if (card && focus_ >= kStars) {
            // Goes back to the chosen star, index 2 for 3 stars, or to the first star when none is
            // chosen.
            focus_ = static_cast<std::size_t>(std::max(stars_, 1)) - 1;
        }
        break;
    case C::Down:
        if (card && focus_ < kStars) {
            // Without a rating Submit would refuse the press, so the focus goes to Not now.
            focus_ = stars_ > 0 ? kSubmit : kNotNow;
        }
        break;
    case C::Submit: {
        // The list and the name were taken before the press, which may close what is up.
        const std::string name = n[std::min(focus_, count - 1)];
        press(name, world);
        // The card flag tells what was up before the press and showing() what is up after it; the
        // focus moves on only if the card is still there.
        if (card && focus_ < kStars && showing() == Showing::Card) {
            focus_ = kSubmit; // a star chosen: Return again sends it
        }
        break;
    }
    case C::Cancel:
        press(card ? "not-now" : "close", world);
        break;
    }
    return true;
}

// While something is up, pointer events and key presses are taken even when they hit no button,
// which keeps them from the handlers after this one.
bool ServicesOverlay::handleEvent(const SDL_Event& e, rl::World& world, backends::DesktopWindow& window) {
    follow();
    if (!up()) {
        return false;
    }
    const int W = window.width(), H = window.height();
    auto at = [&](float x, float y) {
        for (const Target& t : targets(W, H)) {
            // The release counts y from the top and the rectangles from the bottom: in a 720-high
            // window a click at 500 becomes 220, inside the card's lower buttons (178 to 250).
            if (t.rect.contains({x, static_cast<float>(H) - y})) {
                focusShown_ = false;
                press(t.name, world);
                // Stops at the first hit, since the press may have closed the dialog these targets
                // belong to.
                return;
            }
        }
    };
    switch (e.type) {
    case SDL_MOUSEBUTTONUP:
    case SDL_FINGERUP:
        // Only the release presses a button; where the press began isn't looked at. Another mouse
        // button gives no point but is still taken.
        if (const auto p = overlayRelease(e, window)) {
            at(p->x, p->y);
        }
        return true;
    case SDL_KEYDOWN: {
        using C = rl::ui::NavCommand;
        switch (e.key.keysym.sym) {
        case SDLK_TAB:
            navigate((e.key.keysym.mod & KMOD_SHIFT) ? C::Previous : C::Next, world);
            break;
        case SDLK_LEFT:
            navigate(C::Left, world);
            break;
        case SDLK_RIGHT:
            navigate(C::Right, world);
            break;
        case SDLK_UP:
            navigate(C::Up, world);
            break;
        case SDLK_DOWN:
            navigate(C::Down, world);
            break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
        case SDLK_SPACE:
            navigate(C::Submit, world);
            break;
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            navigate(C::Cancel, world);
            break;
        default:
            break;
        }
        return true;
    }
    case SDL_KEYUP:
        // A key held before the card came up (an arrow driving the bus) is let go behind it too.
        return false;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEWHEEL:
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_TEXTINPUT:
        return true;
    default:
        return false;
    }
}

void ServicesOverlay::beforeFrame(rl::World& world, backends::DesktopWindow&) {
    // A controller's D-pad, A and B reach the overlay as the menus' focus commands do.
    follow();
    if (!up()) {
        return;
    }
    auto& pending = world.facilities().focus.pending;
    const std::vector<rl::ui::NavCommand> commands = pending;
    // Emptied before the commands run, so the menus don't act on them as well. If one closes the
    // dialog, navigate() turns down the rest and they are dropped.
    pending.clear();
    for (const rl::ui::NavCommand c : commands) {
        navigate(c, world);
    }
}

void ServicesOverlay::drawUi(const rl::World&, int width, int height) {
    follow();
    const Showing now = showing();
    // When begin() fails nothing is drawn and end() isn't called; past this point each path must
    // reach end().
    if (now == Showing::None || !painter_.begin(width, height)) {
        return;
    }
    const float u = dp(width, height);
    const float W = static_cast<float>(width), H = static_cast<float>(height);
    const rl::Color ink = rgb(0x1d2230), grey = rgb(0x5a6478), blue = rgb(0x2f6fe0);
    // Dims the whole game first; what follows is painted over it, in order.
    painter_.rect({0, 0, W, H}, rgb(0x0b0f17, 0.7f), rgb(0x0b0f17, 0.7f), 0);
    const auto targetsNow = targets(width, height);
    if (now == Showing::Card) {
        const CardLayout l = cardLayout(width, height);
        const rl::ui::Rect& c = l.card;
        painter_.rect(c, rgb(0xfbfcff), rgb(0xe8edf7), 14 * u, blue, 2 * u);
        painter_.rect(l.icon, rgb(0xffc940), rgb(0xe59a10), 7 * u);
        painter_.icon("bus", {l.icon.x + 4 * u, l.icon.y + 4 * u, l.icon.w - 8 * u, l.icon.h - 8 * u}, ink);
        const float textX = l.icon.right() + 10 * u;
        painter_.text("<b>Routeline</b>", {textX, l.icon.y + 14 * u, c.right() - textX - 16 * u, 18 * u},
                      14 * u, ink, 0, 1);
        painter_.text("Sandbox store", {textX, l.icon.y - 2 * u, c.right() - textX - 16 * u, 16 * u}, 11 * u,
                      grey, 0, 1);
        painter_.text("<b>How would you rate it?</b>", {c.x + 16 * u, c.y + 128 * u, c.w - 32 * u, 26 * u},
                      16 * u, ink);
        for (int i = 0; i < kStars; ++i) {
            // With 3 stars chosen, indices 0 to 2 are filled and the other two are outlines.
            const bool lit = i < stars_;
            painter_.icon(lit ? "star" : "star_outline", l.stars[i], lit ? rgb(0xf5b400) : rgb(0x8a97ad));
        }
        painter_.text(starWords(stars_), l.hint, 13 * u, stars_ > 0 ? ink : grey);
        button(painter_, l.notNow, "Not now", false, true, u);
        // Faded under the same condition that makes press() refuse it.
        button(painter_, l.submit, "Submit", true, stars_ > 0, u);
    } else {
        const ShareLayout l = shareLayout(width, height);
        const rl::ui::Rect& d = l.dialog;
        painter_.rect(d, rgb(0xfbfcff), rgb(0xe8edf7), 14 * u, blue, 2 * u);
        painter_.rect(l.icon, rgb(0x3d8bff), rgb(0x1f5fd1), 7 * u);
        painter_.icon("share", {l.icon.x + 5 * u, l.icon.y + 5 * u, l.icon.w - 10 * u, l.icon.h - 10 * u},
                      rgb(0xffffff));
        const float textX = l.icon.right() + 10 * u;
        // back() needs a non-empty list, so an open dialog must have its entry there; the newest
        // one is shown.
        const auto& shown = share_->shown().back();
        // The message's subject as its title, as a share sheet heads what it shares.
        painter_.text("<b>" + shown.subject + "</b>",
                      {textX, l.icon.y + 12 * u, d.right() - textX - 16 * u, 18 * u}, 16 * u, ink, 0, 1);
        painter_.text("Share the game's store page with a friend",
                      {textX, l.icon.y - 6 * u, d.right() - textX - 16 * u, 16 * u}, 12 * u, grey, 0, 1);
        painter_.rect(l.link, rgb(0xffffff), rgb(0xf3f6fb), 8 * u, rgb(0xc3cddd), 1.5f * u);
        painter_.text(shown.text, {l.link.x + 8 * u, l.link.y, l.link.w - 16 * u, l.link.h}, 12 * u, blue);
        painter_.text(copiedHere_ ? "Copied again: paste it wherever you share."
                                  : backends::DesktopShareDialog::kCopiedCaption,
                      l.caption, 12 * u, grey);
        button(painter_, l.close, "Close", false, true, u);
        button(painter_, l.copy, copiedHere_ ? "Copied" : "Copy", true, true, u);
    }
    // Drawn last to lie over the buttons, and matched by name, so the targets' order doesn't
    // matter here.
    if (focusShown_) {
        const std::string name = focusedName();
        for (const Target& t : targetsNow) {
            if (t.name == name) {
                focusFrame(painter_, t.rect, u);
            }
        }
    }
    painter_.end();
}

} // namespace app
