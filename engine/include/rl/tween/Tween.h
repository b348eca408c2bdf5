#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace rl {

class Object;
class World;
struct Time;

namespace ui {
class Image;
class Text;
} // namespace ui

// How a tween moves between its two ends. Linear is the default.
enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine
};

// Which time a tween runs on: scaled game time stands still at time scale 0, real time goes on.
enum class TweenClock { Scaled, Unscaled };

// A running tween, as its starter sees it. Empty when nothing was started.
struct TweenHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const TweenHandle&) const = default;
};

struct TweenOptions {
    Ease ease = Ease::Linear;
    TweenClock clock = TweenClock::Scaled;
    // The tween ends quietly (no last step, no completion) once this object or component is destroyed,
    // so that it never reaches into what is gone. Fades are linked to their widget unless told otherwise.
    const Object* link = nullptr;
    // Runs once, right after the last step, when the tween reaches its end.
    std::function<void()> onComplete;
};

// Numbers animated over time, stepped once a frame: a loading bar that fills, a cover that fades.
// A tween steps from the frame after it was started, with that frame's scaled or real time; its first
// step already moves it on. Steps and completions that throw are logged and end their tween.
class Tweens {
public:
    // With the world's frame times, a tween started during a frame waits for the next one, whatever the
    // order of the frame's work; without, it waits for the next step.
    explicit Tweens(const Time* frameTime = nullptr);
    ~Tweens();
    Tweens(const Tweens&) = delete;
    Tweens& operator=(const Tweens&) = delete;

    // Animates a number from one value to another over `seconds`, calling onStep with each new value.
    // A duration of 0 (or a negative or non-number one, which is logged) ends at the first step.
    TweenHandle to(float from, float to, float seconds, std::function<void(float)> onStep,
                   TweenOptions options = {});
    // Fades a widget's opacity (its colour's alpha) from where it stands to `alpha`.
    TweenHandle fade(ui::Image& image, float alpha, float seconds, TweenOptions options = {});
    TweenHandle fade(ui::Text& text, float alpha, float seconds, TweenOptions options = {});

    // Ends a tween where it stands: no further step and no completion. With `complete`, it first takes
    // its end value and runs its completion. A tween that has ended is left alone.
    void kill(TweenHandle handle, bool complete = false);
    // Ends every tween where it stands.
    void killAll();
    bool isPlaying(TweenHandle handle) const;
    std::size_t count() const;

    // One frame: every running tween moves on by the frame's time.
    void step(const Time& time);

private:
    struct Entry;
    Entry* find(TweenHandle handle) const;
    void finish(Entry& entry, bool runEnd);
    void sweep();

    const Time* time_;
    std::vector<std::unique_ptr<Entry>> entries_;
    std::uint64_t nextId_ = 1;
    std::int64_t frame_ = 0; // the frame being stepped (tweens started in it wait for the next)
    bool stepping_ = false;
};

// The tweens of a world, stepped every frame. Made on first use and kept for the world's whole life,
// across scene changes (on an object of its own that survives them, named "Tweens").
Tweens& tweens(World& world);

} // namespace rl
