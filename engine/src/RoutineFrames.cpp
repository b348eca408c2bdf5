#include "rl/Routine.h"

#include <array>
#include <mutex>
#include <new>
#include <vector>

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

// Frames are kept by size in steps of 16 bytes up to 1 KiB; larger ones come from the heap each time.
// Frames of a size are cut from blocks of 64, end to end: the routines started together lie together
// in memory, with no heap bookkeeping between them, so that a walk over them reads as little memory as
// it can.
constexpr std::size_t kStep = 16;
constexpr std::size_t kClasses = 64;
constexpr std::size_t kFramesPerBlock = 64;

struct FreeFrame {
    FreeFrame* next;
};

// The blocks are never given back: a game's routines come and go at about the same number, and a
// frame may be freed on another thread than the one that cut it. They stay reachable from here.
std::mutex blocksLock;
std::vector<void*>& blocks() {
    static auto* all = new std::vector<void*>();
    return *all;
}

// Routines run on the main thread, but a routine object may be made on another before it is handed
// over: each thread keeps its own spares, and a frame may go back to any thread's.
struct Pool {
    std::array<FreeFrame*, kClasses> free{};
};
thread_local Pool pool;

std::size_t classOf(std::size_t size) {
    return (size + kStep - 1) / kStep - 1;
}

FreeFrame* cutBlock(std::size_t c) {
    const std::size_t frameSize = (c + 1) * kStep;
    auto* block = static_cast<unsigned char*>(::operator new(frameSize* kFramesPerBlock));
    {
        const std::lock_guard<std::mutex> lock(blocksLock);
        blocks().push_back(block);
    }
    FreeFrame* head = nullptr;
    for (std::size_t i = kFramesPerBlock; i-- > 0;) {
        auto* f = reinterpret_cast<FreeFrame*>(block + i * frameSize);
        f->next = head;
        head = f;
    }
    return head;
}

} // namespace

void* allocateRoutineFrame(std::size_t size) {
    const std::size_t c = classOf(size);
    if (!kPooled || c >= kClasses) {
        return ::operator new(size);
    }
    FreeFrame* f = pool.free[c];
    if (!f) {
        f = cutBlock(c);
    }
    pool.free[c] = f->next;
    return f;
}

void freeRoutineFrame(void* frame, std::size_t size) noexcept {
    const std::size_t c = classOf(size);
    if (!kPooled || c >= kClasses) {
        ::operator delete(frame);
        return;
    }
    auto* f = static_cast<FreeFrame*>(frame);
    f->next = pool.free[c];
    pool.free[c] = f;
}

constinit thread_local RoutineContext runningRoutine{nullptr, nullptr};

std::exception_ptr& thrownByRoutine() noexcept {
    thread_local std::exception_ptr thrown;
    return thrown;
}

} // namespace rl::detail
