/*
 * Moves a focus between the controls on screen canvases and acts on the focused one, for play by
 * keyboard or controller. routeFocusInput() turns keys and queued commands into navigate() calls,
 * and each call but Cancel gathers the candidates afresh, so controls that went away or got
 * covered drop out. The focused object and whether it is shown live in the world's FocusState.
 * Submit goes through the same tap as a pointer press by name, while Cancel runs a single back
 * key.
 */
#include "rl/ui/Focus.h"

#include "rl/Facilities.h"
#include "rl/GameObject.h"
#include "rl/World.h"
#include "rl/ui/BackKey.h"
#include "rl/ui/Button.h"
#include "rl/ui/Canvas.h"
#include "rl/ui/Layout.h"
#include "rl/ui/PointerTrigger.h"
#include "rl/ui/Slider.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace rl::ui {

namespace {

template <class T> T* onComponent(const GameObject& o) {
    for (T* c : o.GetComponents<T>()) {
        if (c->isActiveAndEnabled()) {
            return c;
        }
    }
    return nullptr;
}

// An enabled button decides alone: if it is not interactable, only an enabled pointer trigger
// beside it lets the object take the focus. The slider is looked at only when there is no enabled
// button.
bool takesFocus(const GameObject& o) {
    if (const Button* b = onComponent<Button>(o)) {
        return b->interactable || onComponent<PointerTrigger>(o);
    }
    const Slider* s = onComponent<Slider>(o);
    return s && s->interactable;
}

// The object a press at a point reaches: the hit or the nearest control above it.
GameObject* reachedAt(World& world, Vec2 at) {
    for (GameObject* o = raycast(world, at); o; o = o->parent()) {
        if (onComponent<Button>(*o) || onComponent<Slider>(*o) || onComponent<PointerTrigger>(*o)) {
            return o;
        }
    }
    return nullptr;
}

struct Candidate {
    GameObject* object;
    Vec2 centre;
};

std::vector<Candidate> candidates(World& world) {
    std::vector<Candidate> out;
    for (Canvas* canvas : screenCanvases(world)) {
        forEachDrawn(*canvas, [&](GameObject& o, const Placement& p) {
            // An object without area has no place to show the focus or to be pressed.
            if (takesFocus(o) && p.rect.w > 0 && p.rect.h > 0) {
                out.push_back({&o, p.rect.center()});
            }
            return true;
        });
    }
    // Drops a control when a press at its centre would reach something else, such as a panel drawn
    // over it. A label on a button does no harm, since reachedAt() climbs from the label to the
    // button.
    std::erase_if(out, [&](const Candidate& c) { return reachedAt(world, c.centre) != c.object; });
    // Rows by their centres, within a few pixels of each other.
    std::stable_sort(out.begin(), out.end(), [](const Candidate& a, const Candidate& b) {
        // Larger y is higher up and comes first. Centres at (50, 300) and (10, 295) count as one
        // row, so the second comes first for its smaller x.
        if (std::fabs(a.centre.y - b.centre.y) > 8.0f) {
            return a.centre.y > b.centre.y;
        }
        return a.centre.x < b.centre.x;
    });
    return out;
}

Vec2 direction(NavCommand c) {
    switch (c) {
    case NavCommand::Up:
        return {0, 1};
    case NavCommand::Down:
        return {0, -1};
    case NavCommand::Left:
        return {-1, 0};
    case NavCommand::Right:
        return {1, 0};
    default:
        return {0, 0};
    }
}

// The nearest candidate that lies that way, what is straight ahead counting for more than what lies
// to the side.
GameObject* nearestThatWay(const std::vector<Candidate>& all, const Candidate& from, Vec2 dir) {
    GameObject* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (const Candidate& c : all) {
        if (c.object == from.object) {
            continue;
        }
        const Vec2 d = c.centre - from.centre;
        const float ahead = d.x * dir.x + d.y * dir.y;
        // Leaves out what lies behind or level with the start, so a move never goes backwards.
        if (ahead <= 1.0f) {
            continue;
        }
        const float side = std::fabs(d.x * dir.y - d.y * dir.x);
        // Going right, a control 100 ahead scores 100, while one 60 ahead and 30 to the side
        // scores 60 + 2 * 30 = 120 and loses. On a tie the earlier candidate stays.
        const float score = ahead + 2.0f * side;
        if (score < bestScore) {
            bestScore = score;
            best = c.object;
        }
    }
    return best;
}

void runBackKey(World& world) {
    // Back keys drawn on a screen canvas, in drawing order; the last wins. Others before them.
    std::vector<BackKey*> drawn;
    for (Canvas* canvas : screenCanvases(world)) {
        forEachDrawn(*canvas, [&](GameObject& o, const Placement&) {
            for (BackKey* k : o.GetComponents<BackKey>()) {
                if (k->isActiveAndEnabled()) {
                    drawn.push_back(k);
                }
            }
            return true;
        });
    }
    BackKey* chosen = drawn.empty() ? nullptr : drawn.back();
    if (!chosen) {
        // Used only when no enabled back key is drawn; the last enabled one in the world's list is
        // taken.
        const auto all = world.findObjectsOfType<BackKey>();
        for (BackKey* k : all) {
            if (k->isActiveAndEnabled()) {
                chosen = k;
            }
        }
    }
    if (chosen) {
        chosen->onBack.invoke();
    }
}

} // namespace

std::vector<GameObject*> focusCandidates(World& world) {
    std::vector<GameObject*> out;
    for (const Candidate& c : candidates(world)) {
        out.push_back(c.object);
    }
    return out;
}

// Returns the focused object only if it could still take the focus now. It does not look at
// whether the focus is shown.
GameObject* focusedControl(World& world) {
    GameObject* f = world.facilities().focus.focused.get();
    if (!f) {
        return nullptr;
    }
    const auto all = focusCandidates(world);
    return std::find(all.begin(), all.end(), f) != all.end() ? f : nullptr;
}

void navigate(World& world, NavCommand command) {
    FocusState& state = world.facilities().focus;
    // Handled before the candidates are gathered, so a back key works on a screen with nothing to
    // focus.
    if (command == NavCommand::Cancel) {
        runBackKey(world);
        return;
    }
    const std::vector<Candidate> all = candidates(world);
    if (all.empty()) {
        state.focused.reset();
        return;
    }
    // A hidden focus counts as none, so the first command after a pointer press goes to the first
    // candidate and does nothing else.
    GameObject* current = state.shown ? state.focused.get() : nullptr;
    auto it = std::find_if(all.begin(), all.end(), [&](const Candidate& c) { return c.object == current; });
    if (it == all.end()) {
        // Nothing focused that still can be: the first control takes the focus, and this command
        // only shows it.
        state.focused.reset(all.front().object);
        state.shown = true;
        return;
    }
    const auto index = static_cast<std::size_t>(it - all.begin());
    switch (command) {
    case NavCommand::Next:
        state.focused.reset(all[(index + 1) % all.size()].object);
        return;
    case NavCommand::Previous:
        // Adding the size first keeps the unsigned index from wrapping below zero: from 0 of 3 it
        // gives (0 + 3 - 1) % 3 = 2.
        state.focused.reset(all[(index + all.size() - 1) % all.size()].object);
        return;
    case NavCommand::Submit:
        // A slider has nothing to submit, and a tap could also fire pointer triggers on it.
        if (current->GetComponent<Slider>() == nullptr) {
            tap(*current);
        }
        return;
    default:
        break;
    }
    if (Slider* s = onComponent<Slider>(*current);
        s && (command == NavCommand::Left || command == NavCommand::Right)) {
        // A tenth of the range for each press: 5 on a slider from 0 to 50. Up and Down fall
        // through and move the focus.
        const float step = (s->maxValue() - s->minValue()) / 10.0f;
        s->drag(s->value() + (command == NavCommand::Right ? step : -step));
        return;
    }
    if (GameObject* next = nearestThatWay(all, *it, direction(command))) {
        state.focused.reset(next);
    }
}

void routeFocusInput(World& world) {
    const Input& input = world.facilities().input;
    FocusState& state = world.facilities().focus;
    // A pointer that comes down hides the focus until a key or a controller moves it again.
    if (input.GetMouseButtonDown(0)) {
        state.shown = false;
    }
    std::vector<NavCommand> commands;
    if (input.GetKeyDown(KeyCode::Tab)) {
        const bool back = input.GetKey(KeyCode::LeftShift) || input.GetKey(KeyCode::RightShift);
        commands.push_back(back ? NavCommand::Previous : NavCommand::Next);
    }
    if (state.arrowKeys) {
        const std::pair<KeyCode, NavCommand> arrows[] = {{KeyCode::UpArrow, NavCommand::Up},
                                                         {KeyCode::DownArrow, NavCommand::Down},
                                                         {KeyCode::LeftArrow, NavCommand::Left},
                                                         {KeyCode::RightArrow, NavCommand::Right}};
        for (const auto& [key, command] : arrows) {
            if (input.GetKeyDown(key)) {
                commands.push_back(command);
            }
        }
    }
    if (input.GetKeyDown(KeyCode::Return)) {
        commands.push_back(NavCommand::Submit);
    }
    if (input.GetKeyDown(KeyCode::Escape)) {
        commands.push_back(NavCommand::Cancel);
    }
    commands.insert(commands.end(), state.pending.begin(), state.pending.end());
    // Emptied before any command runs, so commands that a handler queues are kept for the next
    // call.
    state.pending.clear();
    for (NavCommand c : commands) {
        navigate(world, c);
    }
}

} // namespace rl::ui
