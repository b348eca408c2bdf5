#pragma once

#include "rl/Time.h"

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace rl {

class AsyncOperation;
using RoutineId = std::uint64_t;

class Component;

// A started routine, as its starter sees it. Empty when the start was refused. The slot says where the
// world keeps the routine, so that a handle finds it without a search; the id tells an ended routine
// from a later one in the same slot.
struct RoutineHandle {
    RoutineId id = 0;
    std::uint32_t slot = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

// The kinds of wait a routine can suspend on.
struct RoutineWait {
    enum class Kind : std::uint8_t {
        None,
        NextFrame,
        EndOfFrame,
        FixedUpdate,
        Seconds,
        RealSeconds,
        Until,
        Async,
        Routine
    };
};

namespace detail {
inline constexpr std::uint32_t kNoRoutineSlot = 0xFFFFFFFFu;
// Coroutine frames come from per-size free lists: a game starts and ends many short routines, and a
// frame of a size seen before is handed out again without going to the heap. (Not under
// AddressSanitizer, which should see every frame's own allocation.)
void* allocateRoutineFrame(std::size_t size);
void freeRoutineFrame(void* frame, std::size_t size) noexcept;
// What the routine that ran last threw, until the world takes it.
std::exception_ptr& thrownByRoutine() noexcept;
} // namespace detail

// A timed routine: a coroutine that returns this type and waits with co_await on the waits below.
//
//     rl::Routine Gameplay::delay() {
//         co_await rl::WaitForSecondsRealtime(2);
//         TempPos = myPlayer->transform().position();
//     }
//
// Routines belong to the component that starts them and run on the main thread, resumed by the world.
class Routine {
public:
    struct promise_type {
        // The world's bookkeeping of a started routine. The rest of it (owner, id, slot in the handle
        // table, what it waits for) is in the world's entry for it, which the routine's waits write
        // themselves (see RoutineEntry): small as the promise is, the frame's first 64 bytes hold all
        // that a resume touches, the routine's first locals included.
        std::uint32_t entry = 0; // in the world's list of running routines
        // Its run started another routine, which runs now. (The routine whose run is going on is the
        // one the thread's context names: see RoutineContext.)
        bool runsAnother = false;
        bool stopRequested = false;
        // Anything but a plain wait happened in the last run (it ended, threw, was asked to stop, or
        // waits for the end of the frame or a physics step, which the world settles itself): the world
        // looks closer only then.
        bool attention = false;
        RoutineWait::Kind waitKind = RoutineWait::Kind::None; // the wait the world settles itself

        static void* operator new(std::size_t size) { return detail::allocateRoutineFrame(size); }
        static void operator delete(void* frame, std::size_t size) noexcept {
            detail::freeRoutineFrame(frame, size);
        }

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept {
            attention = true;
            return {};
        }
        void return_void() {}
        // What the routine threw goes to the world as soon as this run returns, before any other routine
        // runs: it waits for it on the side rather than in every frame.
        void unhandled_exception() {
            detail::thrownByRoutine() = std::current_exception();
            attention = true;
        }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) {
                handle_.destroy();
            }
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_) {
            handle_.destroy();
        }
    }

    Handle release() { return std::exchange(handle_, {}); }
    explicit operator bool() const { return static_cast<bool>(handle_); }

private:
    Handle handle_{};
};

namespace detail {
// A running routine in its world's list, in the order routines started: what the per-frame walk
// needs to know whether it is due, without touching the routine's frame until it is. The world
// writes "the next frame" into it before every resume; a wait that means anything else writes itself
// over that as the routine suspends.
struct RoutineEntry {
    Routine::promise_type* promise = nullptr; // null once ended
    union {
        double deadline = 0; // Seconds / RealSeconds: the time it is due
        // Until: the condition wait; Async: the AsyncOperation; Routine: the RoutineHandle.
        const void* target;
    };
    std::int64_t readyFrame = 0; // not before this frame; never, once ended
    RoutineWait::Kind kind = RoutineWait::Kind::None;
    std::uint32_t slot = 0; // in the world's handle table
};
// The routine running now on this thread, as its waits see it: its entry in its world's list (where
// it is now: the list moves as it grows) and the clock of that world. The world sets it around every
// run and puts back what was there before (a routine may start another, or run another world).
struct RoutineContext {
    RoutineEntry* entry;
    const Time* time;
};
extern constinit thread_local RoutineContext runningRoutine;

// The next frame is what the world writes before every resume: this wait writes nothing.
struct NextFrameWait {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle) const noexcept {}
    void await_resume() const noexcept {}
};
// The end of the frame and a physics step set flags of the world's: the world settles them itself.
template <RoutineWait::Kind K> struct SettledWait {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        Routine::promise_type& p = h.promise();
        p.waitKind = K;
        p.attention = true;
    }
    void await_resume() const noexcept {}
};
template <RoutineWait::Kind K> struct TimedWait {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle) const noexcept {
        const RoutineContext& running = runningRoutine;
        RoutineEntry& e = *running.entry;
        e.kind = K;
        e.deadline =
            (K == RoutineWait::Kind::Seconds ? running.time->time : running.time->unscaledTime) + seconds;
    }
    void await_resume() const noexcept {}
};
struct RoutineEndWait {
    RoutineHandle other;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle) const noexcept {
        RoutineEntry& e = *runningRoutine.entry;
        e.kind = RoutineWait::Kind::Routine;
        e.target = &other;
    }
    void await_resume() const noexcept {}
};
// What the world sees of a condition wait: how to test it.
struct ConditionHeader {
    bool (*test)(const ConditionHeader& wait);
};
// A condition kept in the wait itself: the world calls it through a plain function pointer, and no
// copy of it is made.
template <class F, bool Negate> struct ConditionWait : ConditionHeader {
    F condition;
    template <class G>
    explicit ConditionWait(G&& g) : ConditionHeader{&ConditionWait::holds}, condition(std::forward<G>(g)) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle) const noexcept {
        RoutineEntry& e = *runningRoutine.entry;
        e.kind = RoutineWait::Kind::Until;
        e.target = static_cast<const ConditionHeader*>(this);
    }
    void await_resume() const noexcept {}
    static bool holds(const ConditionHeader& wait) {
        // The condition may keep state of its own between tests, as a std::function would let it.
        F& f = const_cast<ConditionWait&>(static_cast<const ConditionWait&>(wait)).condition;
        if constexpr (std::is_same_v<F, std::function<bool()>>) {
            if (!f) {
                return !Negate; // an empty condition holds at once
            }
        }
        const bool value = static_cast<bool>(f());
        return Negate ? !value : value;
    }
};
struct AsyncWait {
    std::shared_ptr<AsyncOperation> op; // kept alive while the routine waits for it
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle) const noexcept {
        RoutineEntry& e = *runningRoutine.entry;
        e.kind = RoutineWait::Kind::Async;
        e.target = op.get();
    }
    void await_resume() const noexcept {}
};
} // namespace detail

// Resume on the next frame, after the per-frame calls.
inline detail::NextFrameWait NextFrame() {
    return {};
}
// Resume at the end of this frame, after everything else of it.
inline detail::SettledWait<RoutineWait::Kind::EndOfFrame> EndOfFrame() {
    return {};
}
// Resume after the next physics step.
inline detail::SettledWait<RoutineWait::Kind::FixedUpdate> WaitForFixedUpdate() {
    return {};
}
// Resume once this many seconds of scaled game time have passed (stands still at time scale 0).
inline detail::TimedWait<RoutineWait::Kind::Seconds> WaitForSeconds(double seconds) {
    return {seconds};
}
// Resume once this many seconds of real time have passed, whatever the time scale.
inline detail::TimedWait<RoutineWait::Kind::RealSeconds> WaitForSecondsRealtime(double seconds) {
    return {seconds};
}
namespace detail {
// GCC 12 destroys a lambda written inside a co_await expression once too often when it captures
// something with a destructor of its own (a shared pointer, a string): the game's conditions capture
// plain values (pointers, numbers), and this keeps it so at compile time.
template <class F>
constexpr bool kPlainCondition =
    std::is_trivially_destructible_v<F> || std::is_same_v<F, std::function<bool()>>;
} // namespace detail

// Resume on the first frame the condition holds; it is tested once a frame. Any callable that gives a
// bool will do (a lambda capturing plain values, a std::function<bool()>).
template <class F> detail::ConditionWait<std::decay_t<F>, false> WaitUntil(F&& condition) {
    static_assert(
        detail::kPlainCondition<std::decay_t<F>>,
        "a routine's condition captures plain values only (pointers, numbers): see kPlainCondition");
    return detail::ConditionWait<std::decay_t<F>, false>(std::forward<F>(condition));
}
template <class F> detail::ConditionWait<std::decay_t<F>, true> WaitWhile(F&& condition) {
    static_assert(
        detail::kPlainCondition<std::decay_t<F>>,
        "a routine's condition captures plain values only (pointers, numbers): see kPlainCondition");
    return detail::ConditionWait<std::decay_t<F>, true>(std::forward<F>(condition));
}
// Resume once the operation is done.
inline detail::AsyncWait WaitFor(std::shared_ptr<AsyncOperation> op) {
    return {std::move(op)};
}
// Resume once another routine has ended (on the next check, if it never started).
inline detail::RoutineEndWait WaitFor(RoutineHandle other) {
    return {other};
}

} // namespace rl
