/*
 * Animates float values over time: an entry goes from a start to an end value in a given number of
 * seconds, passes each value to a callback and then runs an optional completion. tweens() finds or
 * creates the world's set, which lives in a component that steps it once a frame; to() and the
 * fades only add entries. Ending an entry only marks it dead, and sweep() erases dead entries
 * outside a step, so the loop's indices hold while callbacks start or end tweens. An entry linked
 * to an object ends without its completion once that object is gone.
 */
#include "rl/tween/Tween.h"

#include "rl/GameObject.h"
#include "rl/Log.h"
#include "rl/Time.h"
#include "rl/World.h"
#include "rl/ui/Image.h"
#include "rl/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <tweeny/tweeny.h>

namespace rl {

namespace {

// tweeny counts a tween's length in whole units of at most 65535; we give every tween the same
// number of units and move it on by the share of its length in seconds that a frame takes, so that
// any length works and a tween resolves to a ten-thousandth of its way.
constexpr std::uint16_t kUnits = 10000;

template <class E> tweeny::tween<float> make(float from, float to, E easing) {
    return tweeny::from(from).to(to).during(kUnits).via(easing);
}

tweeny::tween<float> build(float from, float to, Ease ease) {
    using E = tweeny::easing;
    switch (ease) {
    case Ease::Linear:
        return make(from, to, E::linear);
    case Ease::InQuad:
        return make(from, to, E::quadraticIn);
    case Ease::OutQuad:
        return make(from, to, E::quadraticOut);
    case Ease::InOutQuad:
        return make(from, to, E::quadraticInOut);
    case Ease::InCubic:
        return make(from, to, E::cubicIn);
    case Ease::OutCubic:
        return make(from, to, E::cubicOut);
    case Ease::InOutCubic:
        return make(from, to, E::cubicInOut);
    case Ease::InSine:
        return make(from, to, E::sinusoidalIn);
    case Ease::OutSine:
        return make(from, to, E::sinusoidalOut);
    case Ease::InOutSine:
        return make(from, to, E::sinusoidalInOut);
    }
    // Reached only by an Ease value that matches no enumerator; such a tween moves evenly.
    return make(from, to, E::linear);
}

// Steps the world's tweens once a frame, from an object that survives scene changes.
class TweenRunner final : public Component {
public:
    explicit TweenRunner(const Time* frameTime) : tweens(frameTime) {}
    void Update() override { tweens.step(world().time()); }
    void OnDestroy() override {
        // Withdraws the service only while it still points at this runner's set: a set provided by
        // someone else stays, and the world keeps no pointer to a member about to go.
        if (world().service<Tweens>() == &tweens) {
            world().provide<Tweens>(nullptr);
        }
        tweens.killAll();
    }
    Tweens tweens;
};

} // namespace

struct Tweens::Entry {
    std::uint64_t id = 0;
    tweeny::tween<float> tween;
    float to = 0;
    double seconds = 0;
    double elapsed = 0;
    std::function<void(float)> onStep;
    std::function<void()> onComplete;
    TweenClock clock = TweenClock::Scaled;
    const Object* link = nullptr;
    std::weak_ptr<const Object> linkAlive;
    std::int64_t startFrame = 0;
    bool dead = false;

    // The weak pointer is tested first because link is a plain pointer that must not be followed
    // once the object's memory is released. An entry with no link never counts as gone.
    bool linkGone() const { return link && (linkAlive.expired() || link->destroyed()); }
};

Tweens::Tweens(const Time* frameTime) : time_(frameTime) {}
// Defined here, where Entry is a complete type, because the owning pointers in entries_ need that
// to delete it.
Tweens::~Tweens() = default;

TweenHandle Tweens::to(float from, float to, float seconds, std::function<void(float)> onStep,
                       TweenOptions options) {
    if (!std::isfinite(seconds) || seconds < 0.0f) {
        logWarning("a tween's length must be a number of seconds of at least 0, not " +
                   std::to_string(seconds) + "; it ends at its first step");
        // Zero makes step() take the progress as 1, so the tween still delivers its end value and
        // its completion.
        seconds = 0.0f;
    }
    auto e = std::make_unique<Entry>();
    e->id = nextId_++;
    e->tween = build(from, to, options.ease);
    e->to = to;
    e->seconds = seconds;
    e->onStep = std::move(onStep);
    e->onComplete = std::move(options.onComplete);
    e->clock = options.clock;
    e->link = options.link;
    if (options.link) {
        e->linkAlive = options.link->weak_from_this();
    }
    // step() skips an entry until the frame count has passed this number. Without a clock to ask,
    // the frame of the last step stands in.
    e->startFrame = time_ ? time_->frameCount : frame_;
    const TweenHandle handle{e->id};
    entries_.push_back(std::move(e));
    return handle;
}

TweenHandle Tweens::fade(ui::Image& image, float alpha, float seconds, TweenOptions options) {
    // A link chosen by the caller is kept, so the image can go before the link does; the callback
    // therefore checks its own reference too.
    if (!options.link) {
        options.link = &image;
    }
    Ref<ui::Image> target(&image);
    return to(
        image.color.a, alpha, seconds,
        [target](float a) {
            if (ui::Image* i = target.get()) {
                i->color.a = a;
            }
        },
        std::move(options));
}

TweenHandle Tweens::fade(ui::Text& text, float alpha, float seconds, TweenOptions options) {
    if (!options.link) {
        options.link = &text;
    }
    Ref<ui::Text> target(&text);
    return to(
        text.color.a, alpha, seconds,
        [target](float a) {
            if (ui::Text* t = target.get()) {
                t->color.a = a;
            }
        },
        std::move(options));
}

Tweens::Entry* Tweens::find(TweenHandle handle) const {
    for (const auto& e : entries_) {
        if (e->id == handle.id && !e->dead) {
            return e.get();
        }
    }
    return nullptr;
}

// Ends an entry; with runEnd it also delivers the end value and then the completion, unless the
// link is gone. What a callback throws is logged and goes no further, and a throw from onStep
// skips onComplete.
void Tweens::finish(Entry& e, bool runEnd) {
    // Marked before the callbacks run, so one that asks about this handle finds it no longer
    // playing.
    e.dead = true;
    if (!runEnd || e.linkGone()) {
        return;
    }
    try {
        if (e.onStep) {
            // Passes the stored end value itself, so the last value does not depend on the
            // easing's rounding.
            e.onStep(e.to);
        }
        if (e.onComplete) {
            e.onComplete();
        }
    } catch (...) {
        logError("a tween's end failed: " + describeException(std::current_exception()));
    }
}

void Tweens::kill(TweenHandle handle, bool complete) {
    if (Entry* e = find(handle)) {
        finish(*e, complete);
        sweep();
    }
}

// Ends everything without end values or completions.
void Tweens::killAll() {
    for (auto& e : entries_) {
        e->dead = true;
    }
    sweep();
}

bool Tweens::isPlaying(TweenHandle handle) const {
    const Entry* e = find(handle);
    return e && !e->linkGone();
}

// Leaves out entries whose link has gone even though no step has marked them dead yet.
std::size_t Tweens::count() const {
    return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(),
                                                  [](const auto& e) { return !e->dead && !e->linkGone(); }));
}

void Tweens::step(const Time& time) {
    frame_ = time.frameCount;
    stepping_ = true;
    // Tweens started by a step start stepping next frame; entries never move while we hold them.
    const std::size_t n = entries_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Entry& e = *entries_[i];
        if (e.dead || e.startFrame >= time.frameCount) {
            continue;
        }
        if (e.linkGone()) {
            e.dead = true;
            continue;
        }
        const double dt = e.clock == TweenClock::Scaled ? time.deltaTime : time.unscaledDeltaTime;
        e.elapsed += dt;
        // A 0.5 second tween that has run for 0.1 seconds is at 0.2, which is unit 2000 of its
        // 10000. The cap covers a long frame that overshoots the end, and a length of zero avoids
        // the division.
        const double progress = e.seconds > 0 ? std::min(1.0, e.elapsed / e.seconds) : 1.0;
        if (progress >= 1.0) {
            finish(e, true);
            continue;
        }
        try {
            const float value = e.tween.seek(static_cast<float>(progress));
            if (e.onStep) {
                e.onStep(value);
            }
        } catch (...) {
            logError("a tween's step failed and the tween ends: " +
                     describeException(std::current_exception()));
            e.dead = true;
        }
    }
    stepping_ = false;
    sweep();
}

void Tweens::sweep() {
    // Erasing now would shift the entries that step() is indexing; it calls again once its loop is
    // over.
    if (stepping_) {
        return;
    }
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const auto& e) { return e->dead; }),
                   entries_.end());
}

// The first call creates the holder object and registers its set; later calls return that set for
// as long as it stays registered.
Tweens& tweens(World& world) {
    if (Tweens* t = world.service<Tweens>()) {
        return *t;
    }
    GameObject* holder = world.createObject("Tweens");
    world.dontDestroyOnLoad(holder);
    auto* runner = holder->AddComponent<TweenRunner>(&world.time());
    world.provide<Tweens>(&runner->tweens);
    return runner->tweens;
}

} // namespace rl
