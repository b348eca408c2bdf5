#include "ads/MainThreadDispatcher.h"

#include "rl/MainThreadQueue.h"
#include "rl/World.h"

namespace game {

rl::LiveRef<MainThreadDispatcher> MainThreadDispatcher::instance;

void DispatchTarget::enqueue(std::function<rl::Routine()> makeRoutine) const {
    if (!queue_) {
        return;
    }
    // Only the handle is copied here; the runner is looked at on the main thread.
    queue_->post([runner = runner_, make = std::move(makeRoutine)] {
        if (rl::Component* c = runner.get()) {
            c->StartCoroutine(make());
        }
    });
}

void MainThreadDispatcher::Awake() {
    instance = this;
}

DispatchTarget MainThreadDispatcher::target() {
    return DispatchTarget(world().mainThread(), rl::Ref<rl::Component>(this));
}

} // namespace game
