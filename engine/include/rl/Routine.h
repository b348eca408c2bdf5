#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace rl {

class AsyncOperation;
using RoutineId = std::uint64_t;

// A started routine, as its starter sees it. Empty when the start was refused.
struct RoutineHandle {
    RoutineId id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

// What a suspended routine waits for.
struct RoutineWait {
    enum class Kind { None, NextFrame, EndOfFrame, FixedUpdate, Seconds, RealSeconds, Until, Async, Routine };
    Kind kind = Kind::None;
    double seconds = 0;                 // Seconds / RealSeconds: how long
    std::function<bool()> condition;    // Until: resume once this is true (tested once a frame)
    std::shared_ptr<AsyncOperation> op; // Async
    RoutineId other = 0;                // Routine: resume once that routine has ended
};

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
        RoutineWait wait;
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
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
// Waits that are only a kind and a number: they write into the suspended routine's promise and
// nothing else, which keeps the common "wait a frame" cheap.
struct SimpleWait {
    RoutineWait::Kind kind;
    double seconds = 0;
    RoutineId other = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        RoutineWait& w = h.promise().wait;
        w.kind = kind;
        w.seconds = seconds;
        w.other = other;
    }
    void await_resume() const noexcept {}
};
struct ConditionWait {
    std::function<bool()> condition;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept {
        RoutineWait& w = h.promise().wait;
        w.kind = RoutineWait::Kind::Until;
        w.condition = std::move(condition);
    }
    void await_resume() const noexcept {}
};
struct AsyncWait {
    std::shared_ptr<AsyncOperation> op;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept {
        RoutineWait& w = h.promise().wait;
        w.kind = RoutineWait::Kind::Async;
        w.op = std::move(op);
    }
    void await_resume() const noexcept {}
};
} // namespace detail

// Resume on the next frame, after the per-frame calls.
inline detail::SimpleWait NextFrame() {
    return {RoutineWait::Kind::NextFrame};
}
// Resume at the end of this frame, after everything else of it.
inline detail::SimpleWait EndOfFrame() {
    return {RoutineWait::Kind::EndOfFrame};
}
// Resume after the next physics step.
inline detail::SimpleWait WaitForFixedUpdate() {
    return {RoutineWait::Kind::FixedUpdate};
}
// Resume once this many seconds of scaled game time have passed (stands still at time scale 0).
inline detail::SimpleWait WaitForSeconds(double seconds) {
    return {RoutineWait::Kind::Seconds, seconds};
}
// Resume once this many seconds of real time have passed, whatever the time scale.
inline detail::SimpleWait WaitForSecondsRealtime(double seconds) {
    return {RoutineWait::Kind::RealSeconds, seconds};
}
// Resume on the first frame the condition holds; it is tested once a frame.
inline detail::ConditionWait WaitUntil(std::function<bool()> condition) {
    return {std::move(condition)};
}
inline detail::ConditionWait WaitWhile(std::function<bool()> condition) {
    return {[c = std::move(condition)] { return !c(); }};
}
// Resume once the operation is done.
inline detail::AsyncWait WaitFor(std::shared_ptr<AsyncOperation> op) {
    return {std::move(op)};
}
// Resume once another routine has ended (on the next check, if it never started).
inline detail::SimpleWait WaitFor(RoutineHandle other) {
    return {RoutineWait::Kind::Routine, 0, other.id};
}

} // namespace rl
