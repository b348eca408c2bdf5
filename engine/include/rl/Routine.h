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
    double seconds = 0;                  // Seconds / RealSeconds: how long
    std::function<bool()> condition;     // Until: resume once this is true (tested once a frame)
    std::shared_ptr<AsyncOperation> op;  // Async
    RoutineId other = 0;                 // Routine: resume once that routine has ended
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

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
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
struct WaitAwaiter {
    RoutineWait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept { h.promise().wait = std::move(wait); }
    void await_resume() const noexcept {}
};
} // namespace detail

// Resume on the next frame, after the per-frame calls.
inline detail::WaitAwaiter NextFrame() { return {{RoutineWait::Kind::NextFrame, 0, {}, {}, 0}}; }
// Resume at the end of this frame, after everything else of it.
inline detail::WaitAwaiter EndOfFrame() { return {{RoutineWait::Kind::EndOfFrame, 0, {}, {}, 0}}; }
// Resume after the next physics step.
inline detail::WaitAwaiter WaitForFixedUpdate() { return {{RoutineWait::Kind::FixedUpdate, 0, {}, {}, 0}}; }
// Resume once this many seconds of scaled game time have passed (stands still at time scale 0).
inline detail::WaitAwaiter WaitForSeconds(double seconds) {
    return {{RoutineWait::Kind::Seconds, seconds, {}, {}, 0}};
}
// Resume once this many seconds of real time have passed, whatever the time scale.
inline detail::WaitAwaiter WaitForSecondsRealtime(double seconds) {
    return {{RoutineWait::Kind::RealSeconds, seconds, {}, {}, 0}};
}
// Resume on the first frame the condition holds; it is tested once a frame.
inline detail::WaitAwaiter WaitUntil(std::function<bool()> condition) {
    return {{RoutineWait::Kind::Until, 0, std::move(condition), {}, 0}};
}
inline detail::WaitAwaiter WaitWhile(std::function<bool()> condition) {
    return {{RoutineWait::Kind::Until, 0, [c = std::move(condition)] { return !c(); }, {}, 0}};
}
// Resume once the operation is done.
inline detail::WaitAwaiter WaitFor(std::shared_ptr<AsyncOperation> op) {
    return {{RoutineWait::Kind::Async, 0, {}, std::move(op), 0}};
}
// Resume once another routine has ended (at once, on the next check, if it never started).
inline detail::WaitAwaiter WaitFor(RoutineHandle other) { return {{RoutineWait::Kind::Routine, 0, {}, {}, other.id}}; }

} // namespace rl
