#include "WorldRecords.h"
#include "rl/Log.h"
#include "rl/Reflection.h"
#include "rl/World.h"

#include <algorithm>

namespace rl {

// ---------------------------------------------------------------------------------------------------
// Routines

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
    auto record = std::make_unique<RoutineRecord>();
    RoutineRecord* r = record.get();
    r->id = nextRoutine_++;
    r->owner = &owner;
    r->handle = handle;
    routines_.push_back(std::move(record));
    routineIndex_[r->id] = r;
    owner.routines_.push_back(r->id);
    const RoutineHandle result{r->id};
    resumeRoutine(*r);
    return result;
}

void World::resumeRoutine(RoutineRecord& r) {
    r.running = true;
    r.handle.resume();
    r.running = false;
    // The common case, a routine that waits another frame, settled here without the general path.
    const auto& promise = r.handle.promise();
    if (promise.wait.kind == RoutineWait::Kind::NextFrame && !promise.error && !r.stopRequested &&
        !r.handle.done()) {
        r.kind = RoutineWait::Kind::NextFrame;
        r.fixedStepSeen = false;
        r.readyFrame = time_.frameCount + 1;
        return;
    }
    settleRoutine(r);
}

void World::settleRoutine(RoutineRecord& r) {
    auto& promise = r.handle.promise();
    if (promise.error) {
        reportComponentError(*r.owner, "routine", promise.error);
        promise.error = nullptr;
        r.stopRequested = true;
    }
    if (r.handle.done() || r.stopRequested) {
        r.finished = true;
        r.handle.destroy();
        r.handle = {};
        routineIndex_.erase(r.id);
        auto& list = r.owner->routines_;
        list.erase(std::remove(list.begin(), list.end(), r.id), list.end());
        routinesDirty_ = true;
        return;
    }
    const RoutineWait& wait = promise.wait;
    r.kind = wait.kind;
    r.other = wait.other;
    r.fixedStepSeen = false;
    const std::int64_t frame = time_.frameCount;
    switch (r.kind) {
    case RoutineWait::Kind::EndOfFrame:
        r.readyFrame = inEndOfFrame_ ? frame + 1 : frame;
        endOfFrameWaiters_ = true;
        break;
    case RoutineWait::Kind::FixedUpdate:
        r.readyFrame = frame + 1;
        fixedStepWaiters_ = true;
        break;
    case RoutineWait::Kind::Seconds:
        r.deadline = time_.time + wait.seconds;
        r.readyFrame = frame + 1;
        break;
    case RoutineWait::Kind::RealSeconds:
        r.deadline = time_.unscaledTime + wait.seconds;
        r.readyFrame = frame + 1;
        break;
    default:
        r.readyFrame = frame + 1;
        break;
    }
}

void World::stopRoutine(RoutineHandle handle) {
    const auto it = routineIndex_.find(handle.id);
    if (it == routineIndex_.end()) {
        return;
    }
    RoutineRecord& r = *it->second;
    if (r.finished) {
        return;
    }
    if (r.running) {
        r.stopRequested = true; // it ends at its next wait
        return;
    }
    r.finished = true;
    if (r.handle) {
        r.handle.destroy();
        r.handle = {};
    }
    routineIndex_.erase(r.id);
    auto& list = r.owner->routines_;
    list.erase(std::remove(list.begin(), list.end(), r.id), list.end());
    routinesDirty_ = true;
}

void World::stopRoutines(Component& owner) {
    const std::vector<RoutineId> ids = owner.routines_;
    for (RoutineId id : ids) {
        stopRoutine({id});
    }
}

bool World::routineRunning(RoutineHandle handle) const {
    return routineIndex_.count(handle.id) != 0;
}

std::size_t World::routineCount() const {
    return routineIndex_.size();
}

void World::routinePass(bool endOfFrame) {
    if (endOfFrame) {
        if (!endOfFrameWaiters_) {
            return; // the common case: nobody waits for the end of the frame
        }
        endOfFrameWaiters_ = false;
    }
    inEndOfFrame_ = endOfFrame;
    const std::int64_t frame = time_.frameCount;
    for (std::size_t i = 0; i < routines_.size(); ++i) {
        RoutineRecord* r = routines_[i].get();
        if (r->readyFrame > frame || r->finished || r->running) {
            continue;
        }
        bool ready = false;
        switch (r->kind) {
        case RoutineWait::Kind::EndOfFrame:
            ready = endOfFrame;
            break;
        case RoutineWait::Kind::None:
        case RoutineWait::Kind::NextFrame:
            ready = !endOfFrame;
            break;
        case RoutineWait::Kind::FixedUpdate:
            ready = false; // resumed by the physics steps
            break;
        case RoutineWait::Kind::Seconds:
            ready = !endOfFrame && time_.time + kTimeSlack >= r->deadline;
            break;
        case RoutineWait::Kind::RealSeconds:
            ready = !endOfFrame && time_.unscaledTime + kTimeSlack >= r->deadline;
            break;
        case RoutineWait::Kind::Until:
            if (!endOfFrame) {
                try {
                    const auto& condition = r->handle.promise().wait.condition;
                    ready = !condition || condition();
                } catch (...) {
                    reportComponentError(*r->owner, "routine's wait condition", std::current_exception());
                    stopRoutine({r->id});
                    continue;
                }
            }
            break;
        case RoutineWait::Kind::Async:
            if (!endOfFrame) {
                const auto& op = r->handle.promise().wait.op;
                ready = !op || op->isDone();
            }
            break;
        case RoutineWait::Kind::Routine:
            ready = !endOfFrame && routineIndex_.count(r->other) == 0;
            break;
        }
        if (ready) {
            resumeRoutine(*r);
        }
    }
    inEndOfFrame_ = false;
    if (routinesDirty_) {
        routines_.erase(
            std::remove_if(routines_.begin(), routines_.end(), [](const auto& r) { return r->finished; }),
            routines_.end());
        routinesDirty_ = false;
    }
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
