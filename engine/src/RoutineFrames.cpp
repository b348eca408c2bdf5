#include "rl/Routine.h"

#include <array>
#include <new>

namespace rl::detail {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif

// Frames are kept by size in steps of a cache line up to 2 KiB; larger ones come from the heap each
// time. Every frame starts on a cache line: the part of a frame that a resume touches (the resume
// address, the promise, the routine's first locals) then sits in one line.
constexpr std::size_t kStep = 64;
constexpr std::align_val_t kAlign{64};
constexpr std::size_t kClasses = 32;
// A burst of routines leaves at most this many spare frames of a size behind.
constexpr std::size_t kKeptPerClass = 16384;

struct FreeFrame {
    FreeFrame* next;
};

// Trivially destroyed, so that it can still be asked after its thread's spares have been given back
// (a world that outlives them, destroyed with the statics): it then passes everything to the heap.
struct Pool {
    std::array<FreeFrame*, kClasses> free{};
    std::array<std::size_t, kClasses> count{};
    bool closed = false;
};

// Routines run on the main thread, but a routine object may be made on another before it is handed
// over: each thread keeps its own spares, and a frame may go back to any thread's.
thread_local Pool pool;

// Gives the spares back when the thread ends.
struct PoolCloser {
    bool armed = false;
    ~PoolCloser() {
        if (!armed) {
            return;
        }
        pool.closed = true;
        for (FreeFrame*& f : pool.free) {
            while (f) {
                FreeFrame* next = f->next;
                ::operator delete(f, kAlign);
                f = next;
            }
        }
    }
};
thread_local PoolCloser closer;

std::size_t classOf(std::size_t size) {
    return (size + kStep - 1) / kStep - 1;
}

} // namespace

void* allocateRoutineFrame(std::size_t size) {
    const std::size_t c = classOf(size);
    if (!kPooled || c >= kClasses) {
        return ::operator new(size, kAlign);
    }
    if (FreeFrame* f = pool.free[c]) {
        pool.free[c] = f->next;
        --pool.count[c];
        return f;
    }
    // Always the whole size of its class, whichever thread's spares it joins later.
    if (!pool.closed) {
        closer.armed = true;
    }
    return ::operator new((c + 1) * kStep, kAlign);
}

void freeRoutineFrame(void* frame, std::size_t size) noexcept {
    const std::size_t c = classOf(size);
    if (!kPooled || c >= kClasses || pool.closed || pool.count[c] >= kKeptPerClass) {
        ::operator delete(frame, kAlign);
        return;
    }
    auto* f = static_cast<FreeFrame*>(frame);
    f->next = pool.free[c];
    pool.free[c] = f;
    ++pool.count[c];
}

std::exception_ptr& thrownByRoutine() noexcept {
    thread_local std::exception_ptr thrown;
    return thrown;
}

} // namespace rl::detail
