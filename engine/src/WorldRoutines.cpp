#include "WorldRecords.h"
#include "rl/AsyncOperation.h"
#include "rl/Log.h"
#include "rl/Reflection.h"
#include "rl/World.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <functional>
#include <limits>
#include <utility>

namespace rl {

// ---------------------------------------------------------------------------------------------------
// Routines

namespace {
constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();
constexpr std::uint32_t kNoSlot = detail::kNoRoutineSlot;
constexpr std::size_t kRoutineWaitKinds = static_cast<std::size_t>(RoutineWait::Kind::Routine) + 1;

// The runs of one pass see this world's clock (each run brings its own entry), and what was there
// before comes back after: the pass may run inside a routine of another world.
class RunScope {
public:
    explicit RunScope(const Time& time) : saved_(detail::runningRoutine) {
        detail::runningRoutine = {nullptr, &time};
    }
    ~RunScope() { detail::runningRoutine = saved_; }
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;

private:
    detail::RoutineContext saved_;
};
} // namespace

// After a run that asked for attention. Kept apart from the resume itself, which stays small enough
// to sit inside the per-frame walk.
void World::attendRoutine(Routine::promise_type& p) {
    // It ended, threw or was asked to stop while it ran.
    if (std::exception_ptr error = std::exchange(detail::thrownByRoutine(), nullptr)) {
        reportComponentError(*routineSlots_[routines_[p.entry].slot].owner, "routine", error);
        p.stopRequested = true;
    }
    if (p.stopRequested || Routine::Handle::from_promise(p).done()) {
        endRoutine(p);
        return;
    }
    p.attention = false;
    // Or it waits for the end of the frame or a physics step, which the world's passes must know of.
    const RoutineWait::Kind kind = std::exchange(p.waitKind, RoutineWait::Kind::None);
    RoutineEntry& e = routines_[p.entry];
    if (kind == RoutineWait::Kind::EndOfFrame) {
        e.kind = kind;
        // Started or resumed at the end of a frame, it waits for the end of the next.
        e.readyFrame = inEndOfFrame_ ? time_.frameCount + 1 : time_.frameCount;
        endOfFrameWaiters_ = true;
    } else if (kind == RoutineWait::Kind::FixedUpdate) {
        e.kind = kind;
        fixedStepWaiters_ = true;
    }
}

// Before the routine runs, its entry says "the next frame": what it means if the routine suspends on
// something that is not one of our waits, and what NextFrame() leaves as it is. Any other wait writes
// itself over it as the routine suspends, through the running routine's context. Nothing is settled
// after the run unless the routine asked for attention; the entry may have moved meanwhile (routines
// started in the run), so it is written before the run, never after.
inline void World::resumeRoutine(RoutineEntry& e, std::int64_t nextFrame) {
    Routine::promise_type& p = *e.promise;
    e.kind = RoutineWait::Kind::NextFrame;
    e.readyFrame = nextFrame;
    detail::runningRoutine.entry = &e; // also what says the routine is running (routineIsRunning)
    Routine::Handle::from_promise(p).resume();
    if (p.attention) [[unlikely]] {
        attendRoutine(p);
    }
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
    // Started by another routine's run, perhaps: the list may move under that routine's entry, which
    // its own wait writes once this one is back.
    detail::RoutineContext outer = detail::runningRoutine;
    constexpr std::size_t kElsewhere = std::numeric_limits<std::size_t>::max();
    std::size_t outerAt = kElsewhere;
    if (outer.entry && std::less_equal<>{}(routines_.data(), outer.entry) &&
        std::less<>{}(outer.entry, routines_.data() + routines_.size())) {
        outerAt = static_cast<std::size_t>(outer.entry - routines_.data());
    }
    Routine::promise_type* const starter = outer.entry ? outer.entry->promise : nullptr;
    p.entry = static_cast<std::uint32_t>(routines_.size());
    RoutineEntry& e = routines_.emplace_back();
    e.promise = &p;
    e.readyFrame = kNever;
    e.slot = slot;
    ++liveRoutines_;
    if (starter) {
        starter->runsAnother = true; // still running while the new one runs
        starter->attention = true;   // the list may have moved under a walk that resumed it
    }
    detail::runningRoutine.time = &time_;
    routinesDue_.known = false; // a new wait the walk hasn't seen
    resumeRoutine(e, time_.frameCount + 1);
    if (outerAt != kElsewhere) {
        outer.entry = &routines_[outerAt];
    }
    if (starter) {
        starter->runsAnother = false;
    }
    detail::runningRoutine = outer;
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

// The routine whose run is going on now on this thread, or one whose run started a routine that runs
// now. Between runs the context may still name the routine that ran last: the walk clears it before
// it calls any of the game's code that is not a routine (a condition).
bool World::routineIsRunning(const Routine::promise_type& p) {
    return p.runsAnother || (detail::runningRoutine.entry && detail::runningRoutine.entry->promise == &p);
}

void World::stopRoutine(RoutineHandle handle) {
    if (!routineRunning(handle)) {
        return;
    }
    Routine::promise_type& p = *routineSlots_[handle.slot].promise;
    if (routineIsRunning(p)) {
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
// timed waits and the next frame take one comparison: the entry's deadline against the clock of its
// kind (for the next frame, a clock that is always past it); everything else is looked at on the side.
void World::routinePass() {
    const std::int64_t frame = time_.frameCount;
    const double scaledNow = time_.time + kTimeSlack;
    const double realNow = time_.unscaledTime + kTimeSlack;
    // Most frames of a level resume nothing: its routines wait seconds for the next phase of a light
    // or the next tick of the fuel.
    if (!routinesDueNow(scaledNow, realNow)) {
        if (routinesDirty_) {
            compactRoutines();
        }
        return;
    }
    std::array<double, kRoutineWaitKinds> now;
    now.fill(std::numeric_limits<double>::quiet_NaN()); // never past anything: look closer
    now[static_cast<std::size_t>(RoutineWait::Kind::NextFrame)] = std::numeric_limits<double>::infinity();
    now[static_cast<std::size_t>(RoutineWait::Kind::Seconds)] = scaledNow;
    now[static_cast<std::size_t>(RoutineWait::Kind::RealSeconds)] = realNow;
    // Routines started during the walk join the end of the list, and wait at least a frame from their
    // start whatever their wait: the walk stops where the list ended when it began. The walk never runs
    // inside a routine, so none of the routines it meets is running.
    //
    // The walk reads the list through a pointer. The list moves only as it grows, when a routine
    // starts: in a condition, or in a routine's run, and a routine whose run starts another asks for
    // attention (see startRoutine). The walk finds its place again after exactly those.
    const std::size_t count = routines_.size();
    {
        // (The context is put back once the walk is over, before the list is closed up.)
        const RunScope scope(time_);
        RoutineEntry* e = routines_.data();
        RoutineEntry* end = e + count;
        // (Its place from its index, which nothing changes during the walk: the list closes up after it.)
        const auto findPlaceAgain = [&](std::size_t at) {
            e = routines_.data() + at;
            end = routines_.data() + count;
        };
        for (; e != end; ++e) {
            if (e->readyFrame > frame) {
                continue;
            }
            // (The deadline is read whatever the wait: for those that keep a pointer there, the clock is
            // never past it, and for the next frame always.)
            const RoutineWait::Kind kind = e->kind;
            if (!(now[static_cast<std::size_t>(kind)] >= e->deadline)) {
                if (kind == RoutineWait::Kind::Until) {
                    // The condition is the game's code: it may start routines (the list may move) or
                    // stop this one.
                    const auto at = static_cast<std::size_t>(e - routines_.data());
                    detail::runningRoutine.entry = nullptr; // no routine runs while it is tested
                    bool holds = false;
                    try {
                        const auto& condition = *static_cast<const detail::ConditionHeader*>(e->target);
                        holds = condition.test(condition);
                    } catch (...) {
                        findPlaceAgain(at);
                        const std::uint32_t slot = e->slot;
                        reportComponentError(*routineSlots_[slot].owner, "routine's wait condition",
                                             std::current_exception());
                        stopRoutine({routineSlots_[slot].id, slot});
                        continue;
                    }
                    findPlaceAgain(at);
                    if (!holds || !e->promise) {
                        continue;
                    }
                } else if (!waitIsOver(*e)) {
                    continue;
                }
            }
            Routine::promise_type& p = *e->promise;
            assert(&routines_[p.entry] == e);
            e->kind = RoutineWait::Kind::NextFrame;
            e->readyFrame = frame + 1;
            detail::runningRoutine.entry = e;
#ifndef NDEBUG
            const RoutineEntry* const before = routines_.data();
#endif
            Routine::Handle::from_promise(p).resume();
            if (p.attention) [[unlikely]] {
                const std::size_t at = p.entry;
                attendRoutine(p); // (may end it, and its frame's going may start others)
                findPlaceAgain(at);
                continue;
            }
            assert(routines_.data() == before && "the routine list moved under the walk");
        }
    }
    if (routinesDirty_) {
        compactRoutines();
    }
    learnWhenRoutinesDue(scaledNow, realNow);
}

// After a walk: the earliest deadline of each clock, if every routine waits for a time that has not
// come (or for what the walk never resumes: the end of the frame, a physics step). One that is due by
// about the next frame, or waits for anything else, leaves it unknown, and the walk goes on.
void World::learnWhenRoutinesDue(double scaledNow, double realNow) {
    routinesDue_ = {};
    // A wait due by about the next frame has the walk go on then anyway: no need to look further.
    const double scaledSoon = scaledNow + static_cast<double>(time_.deltaTime);
    const double realSoon = realNow + static_cast<double>(time_.unscaledDeltaTime);
    RoutinesDue due{true, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
    for (const RoutineEntry& e : routines_) {
        switch (e.kind) {
        case RoutineWait::Kind::Seconds:
            if (e.deadline <= scaledSoon) {
                return;
            }
            due.seconds = e.deadline < due.seconds ? e.deadline : due.seconds; // a NaN never comes
            break;
        case RoutineWait::Kind::RealSeconds:
            if (e.deadline <= realSoon) {
                return;
            }
            due.realSeconds = e.deadline < due.realSeconds ? e.deadline : due.realSeconds;
            break;
        case RoutineWait::Kind::None:
        case RoutineWait::Kind::EndOfFrame:
        case RoutineWait::Kind::FixedUpdate:
            break; // ended, or resumed by passes of their own
        default:
            return;
        }
    }
    routinesDue_ = due;
}

// Whether the walk may resume anything this frame: always, unless the last walk left every routine
// waiting for a time later than both clocks.
bool World::routinesDueNow(double scaledNow, double realNow) const {
    if (!routinesDue_.known || scaledNow >= routinesDue_.seconds || realNow >= routinesDue_.realSeconds) {
        return true;
    }
#ifndef NDEBUG
    // The walk would resume nothing.
    for (const RoutineEntry& e : routines_) {
        const bool timed = e.kind == RoutineWait::Kind::Seconds || e.kind == RoutineWait::Kind::RealSeconds;
        const double clock = e.kind == RoutineWait::Kind::Seconds ? scaledNow : realNow;
        assert((e.readyFrame > time_.frameCount || (timed && !(clock >= e.deadline)) ||
                e.kind == RoutineWait::Kind::None || e.kind == RoutineWait::Kind::EndOfFrame ||
                e.kind == RoutineWait::Kind::FixedUpdate) &&
               "a routine waits for something the world's summary of the walk missed");
    }
#endif
    return false;
}

// The waits that are neither a time nor a condition.
bool World::waitIsOver(const RoutineEntry& e) const {
    switch (e.kind) {
    case RoutineWait::Kind::NextFrame:
        return true;
    case RoutineWait::Kind::Async: {
        const auto* op = static_cast<const AsyncOperation*>(e.target);
        return !op || op->isDone();
    }
    case RoutineWait::Kind::Routine:
        return !routineRunning(*static_cast<const RoutineHandle*>(e.target));
    default: // a time not yet come; the end of the frame and physics steps have passes of their own
        return false;
    }
}

// At the end of the frame, after the systems' drawing: the routines waiting for it.
void World::endOfFrameRoutines() {
    if (!endOfFrameWaiters_) {
        return; // the common case: nobody waits for the end of the frame
    }
    endOfFrameWaiters_ = false;
    inEndOfFrame_ = true;
    {
        const RunScope scope(time_);
        const std::int64_t frame = time_.frameCount;
        for (std::size_t i = 0; i < routines_.size(); ++i) {
            const RoutineEntry& e = routines_[i];
            if (e.kind == RoutineWait::Kind::EndOfFrame && e.readyFrame <= frame) {
                routinesDue_.known = false; // it waits anew
                resumeRoutine(routines_[i], frame + 1);
            }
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
    const RunScope scope(time_);
    const std::int64_t frame = time_.frameCount;
    for (std::size_t i = 0; i < routines_.size(); ++i) {
        // (A routine that is running waits for nothing yet: its entry says the next frame.)
        if (routines_[i].kind != RoutineWait::Kind::FixedUpdate) {
            continue;
        }
        if (routines_[i].readyFrame <= frame) {
            routinesDue_.known = false; // it waits anew
            resumeRoutine(routines_[i], frame + 1);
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
