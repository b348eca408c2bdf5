#include "WorldRecords.h"
#include "rl/AsyncOperation.h"
#include "rl/Log.h"
#include "rl/Reflection.h"
#include "rl/World.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace rl {

// ---------------------------------------------------------------------------------------------------
// Routines

namespace {
constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();
constexpr std::uint32_t kNoSlot = detail::kNoRoutineSlot;
} // namespace

// Kept apart from the resume itself, which stays small enough to sit inside the per-frame walk.
bool World::routineLivesOn(Routine::promise_type& p) {
    // It ended, threw or was asked to stop while it ran.
    if (std::exception_ptr error = std::exchange(detail::thrownByRoutine(), nullptr)) {
        reportComponentError(*routineSlots_[routines_[p.entry].slot].owner, "routine", error);
        p.stopRequested = true;
    }
    if (p.stopRequested || Routine::Handle::from_promise(p).done()) {
        endRoutine(p);
        return false;
    }
    p.attention = false;
    return true;
}

// Where the routine's new wait puts it in the walk.
inline void World::settleRoutine(Routine::promise_type& p) {
    RoutineEntry& e = routines_[p.entry];
    const RoutineWait::Kind kind = p.waitKind;
    // Taken: a suspension that names no wait of ours (an await of something else) waits a frame.
    p.waitKind = RoutineWait::Kind::None;
    e.kind = kind;
    const std::int64_t frame = time_.frameCount;
    e.readyFrame = frame + 1;
    if (kind == RoutineWait::Kind::NextFrame || kind == RoutineWait::Kind::Until) {
        return;
    }
    if (kind == RoutineWait::Kind::Seconds) {
        e.deadline = time_.time + p.waitSeconds;
        return;
    }
    if (kind == RoutineWait::Kind::RealSeconds) {
        e.deadline = time_.unscaledTime + p.waitSeconds;
        return;
    }
    switch (kind) {
    case RoutineWait::Kind::EndOfFrame:
        e.readyFrame = inEndOfFrame_ ? frame + 1 : frame;
        endOfFrameWaiters_ = true;
        break;
    case RoutineWait::Kind::FixedUpdate:
        fixedStepWaiters_ = true;
        break;
    default:
        break;
    }
}

inline void World::resumeRoutine(Routine::promise_type& p) {
    p.running = true;
    Routine::Handle::from_promise(p).resume();
    p.running = false;
    if (p.attention && !routineLivesOn(p)) [[unlikely]] {
        return;
    }
    settleRoutine(p);
}

RoutineHandle World::startRoutine(Component& owner, Routine routine) {
    if (owner.destroyed_ || !owner.gameObject_ || !owner.gameObject_->activeInHierarchy_ || !owner.awake_) {
        logWarning("Coroutine couldn't be started because the game object '" +
                   (owner.gameObject_ ? owner.gameObject_->path() : std::string("(destroyed)")) +
                   "' is inactive");
        return {};
    }
    Routine::Handle handle = routine.release();
    if (!handle) {
        return {};
    }
    Routine::promise_type& p = handle.promise();
    std::uint32_t slot = freeRoutineSlot_;
    if (slot != kNoSlot) {
        freeRoutineSlot_ = routineSlots_[slot].nextFree;
    } else {
        slot = static_cast<std::uint32_t>(routineSlots_.size());
        routineSlots_.emplace_back();
    }
    const RoutineId id = nextRoutine_++;
    RoutineSlot& s = routineSlots_[slot];
    s = {id, &p, &owner, owner.lastRoutine_, kNoSlot, kNoSlot};
    (owner.lastRoutine_ != kNoSlot ? routineSlots_[owner.lastRoutine_].ownerNext : owner.firstRoutine_) =
        slot;
    owner.lastRoutine_ = slot;
    p.entry = static_cast<std::uint32_t>(routines_.size());
    routines_.push_back({&p, 0, kNever, RoutineWait::Kind::None, slot});
    ++liveRoutines_;
    resumeRoutine(p);
    return {id, slot};
}

void World::endRoutine(Routine::promise_type& p) {
    RoutineEntry& e = routines_[p.entry];
    e.promise = nullptr;
    e.readyFrame = kNever;
    e.kind = RoutineWait::Kind::None;
    routinesDirty_ = true;
    const std::uint32_t slot = e.slot;
    RoutineSlot& s = routineSlots_[slot];
    Component& owner = *s.owner;
    (s.ownerPrev != kNoSlot ? routineSlots_[s.ownerPrev].ownerNext : owner.firstRoutine_) = s.ownerNext;
    (s.ownerNext != kNoSlot ? routineSlots_[s.ownerNext].ownerPrev : owner.lastRoutine_) = s.ownerPrev;
    s = RoutineSlot{};
    s.nextFree = freeRoutineSlot_;
    freeRoutineSlot_ = slot;
    --liveRoutines_;
    // Last: what the frame's own locals do as they go may start or stop other routines.
    Routine::Handle::from_promise(p).destroy();
}

void World::compactRoutines() {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < routines_.size(); ++i) {
        if (routines_[i].promise) {
            if (kept != i) {
                routines_[kept] = routines_[i];
                routines_[kept].promise->entry = static_cast<std::uint32_t>(kept);
            }
            ++kept;
        }
    }
    routines_.resize(kept);
    routinesDirty_ = false;
}

void World::stopRoutine(RoutineHandle handle) {
    if (!routineRunning(handle)) {
        return;
    }
    Routine::promise_type& p = *routineSlots_[handle.slot].promise;
    if (p.running) {
        p.stopRequested = true; // it ends at its next wait
        p.attention = true;
        return;
    }
    endRoutine(p);
}

void World::stopRoutines(Component& owner) {
    if (owner.firstRoutine_ == kNoSlot) {
        return;
    }
    // Handles, not slots: a frame going may end others of the list.
    std::vector<RoutineHandle> handles;
    for (std::uint32_t slot = owner.firstRoutine_; slot != kNoSlot; slot = routineSlots_[slot].ownerNext) {
        handles.push_back({routineSlots_[slot].id, slot});
    }
    for (RoutineHandle h : handles) {
        stopRoutine(h);
    }
}

bool World::routineRunning(RoutineHandle handle) const {
    return handle && handle.slot < routineSlots_.size() && routineSlots_[handle.slot].id == handle.id;
}

std::size_t World::routineCount() const {
    return liveRoutines_;
}

// One walk over the running routines in the order they started, which every kind of wait shares:
// what is due resumes; a routine that is not due costs a look at its entry, not at its frame. The
// waits the game uses most are tested first, without a jump.
void World::routinePass() {
    const std::int64_t frame = time_.frameCount;
    const double scaledNow = time_.time + kTimeSlack;
    const double realNow = time_.unscaledTime + kTimeSlack;
    // Indexed: a routine that resumes may start others, which join the end of the list (and may move
    // it). The walk never runs inside a routine, so none of the routines it meets is running.
    std::size_t count = routines_.size();
    for (std::size_t i = 0; i < count; ++i) {
        const RoutineEntry& e = routines_[i];
        if (e.readyFrame > frame) {
            continue;
        }
        Routine::promise_type& p = *e.promise;
        const RoutineWait::Kind kind = e.kind;
        bool ready = false;
        if (kind == RoutineWait::Kind::NextFrame) {
            ready = true;
        } else if (kind == RoutineWait::Kind::Seconds) {
            ready = scaledNow >= e.deadline;
        } else if (kind == RoutineWait::Kind::RealSeconds) {
            ready = realNow >= e.deadline;
        } else if (kind == RoutineWait::Kind::Until) {
            try {
                const auto& condition = *static_cast<const detail::ConditionHeader*>(p.waitTarget);
                ready = condition.test(condition);
            } catch (...) {
                const std::uint32_t slot = e.slot;
                reportComponentError(*routineSlots_[slot].owner, "routine's wait condition",
                                     std::current_exception());
                stopRoutine({routineSlots_[slot].id, slot});
                count = routines_.size();
                continue;
            }
        } else {
            switch (kind) {
            case RoutineWait::Kind::None:
                ready = true;
                break;
            case RoutineWait::Kind::Async: {
                const auto* op = static_cast<const AsyncOperation*>(p.waitTarget);
                ready = !op || op->isDone();
                break;
            }
            case RoutineWait::Kind::Routine:
                ready = !routineRunning(*static_cast<const RoutineHandle*>(p.waitTarget));
                break;
            default: // the end of the frame and physics steps have passes of their own
                break;
            }
        }
        if (!ready) {
            continue;
        }
        resumeRoutine(p);
        count = routines_.size();
    }
    if (routinesDirty_) {
        compactRoutines();
    }
}

// At the end of the frame, after the systems' drawing: the routines waiting for it.
void World::endOfFrameRoutines() {
    if (!endOfFrameWaiters_) {
        return; // the common case: nobody waits for the end of the frame
    }
    endOfFrameWaiters_ = false;
    inEndOfFrame_ = true;
    const std::int64_t frame = time_.frameCount;
    for (std::size_t i = 0; i < routines_.size(); ++i) {
        const RoutineEntry& e = routines_[i];
        if (e.kind == RoutineWait::Kind::EndOfFrame && e.readyFrame <= frame && !e.promise->running) {
            resumeRoutine(*e.promise);
        }
    }
    inEndOfFrame_ = false;
    if (routinesDirty_) {
        compactRoutines();
    }
}

// After a physics step: the routines waiting for one, in the order they started.
void World::fixedStepRoutines() {
    bool waiting = false;
    const std::int64_t frame = time_.frameCount;
    for (std::size_t i = 0; i < routines_.size(); ++i) {
        if (routines_[i].kind != RoutineWait::Kind::FixedUpdate || routines_[i].promise->running) {
            continue;
        }
        if (routines_[i].readyFrame <= frame) {
            resumeRoutine(*routines_[i].promise);
        }
        waiting = waiting || routines_[i].kind == RoutineWait::Kind::FixedUpdate;
    }
    fixedStepWaiters_ = waiting;
}

// ---------------------------------------------------------------------------------------------------
// Delayed and repeating calls

void World::invoke(Component& owner, std::string_view operation, float delay, float period) {
    const OperationInfo* info = owner.info_ ? owner.info_->findOperation(operation) : nullptr;
    if (!info) {
        logWarning("Trying to Invoke method: " + owner.className() + "." + std::string(operation) +
                   " couldn't be called.");
        return;
    }
    auto record = std::make_unique<InvokeRecord>();
    record->seq = nextInvokeSeq_++;
    record->owner = &owner;
    record->operation = std::string(operation);
    record->info = info;
    record->due = time_.time + static_cast<double>(std::max(0.0f, delay));
    record->period = static_cast<double>(period);
    invokes_.push_back(std::move(record));
}

void World::cancelInvokes(Component& owner, std::optional<std::string_view> operation) {
    for (auto& r : invokes_) {
        if (r->owner == &owner && (!operation || r->operation == *operation)) {
            r->cancelled = true;
        }
    }
}

bool World::isInvoking(const Component& owner, std::optional<std::string_view> operation) const {
    for (const auto& r : invokes_) {
        if (!r->cancelled && r->owner == &owner && (!operation || r->operation == *operation)) {
            return true;
        }
    }
    return false;
}

void World::invokePass() {
    std::vector<InvokeRecord*> due;
    for (auto& r : invokes_) {
        if (!r->cancelled && r->due <= time_.time + kTimeSlack) {
            due.push_back(r.get());
        }
    }
    std::sort(due.begin(), due.end(), [](const InvokeRecord* a, const InvokeRecord* b) {
        return a->due != b->due ? a->due < b->due : a->seq < b->seq;
    });
    for (InvokeRecord* r : due) {
        if (r->cancelled) {
            continue;
        }
        Component& owner = *r->owner;
        if (owner.destroyed_) {
            r->cancelled = true;
            continue;
        }
        if (r->period > 0) {
            r->due += r->period;
        } else {
            r->cancelled = true;
        }
        const OperationInfo* info = r->info;
        safeCall(owner, r->operation.c_str(), [&] { info->call(owner, OpArg{}); });
    }
    invokes_.erase(
        std::remove_if(invokes_.begin(), invokes_.end(), [](const auto& r) { return r->cancelled; }),
        invokes_.end());
}

} // namespace rl
