#include "services/RManager.h"

#include "rl/World.h"

namespace game {

rl::LiveRef<RManager> RManager::instance;

void RManager::Start() {
    instance = this;
}

void RManager::show_review() {
    StartCoroutine(ReviewReques());
}

rl::Routine RManager::ReviewReques() {
    ReviewService* store = world().service<ReviewService>();
    if (!store) {
        co_return; // no review flow on this platform: nothing to show
    }
    // Each request has a client of its own, kept by its routine: a second request meanwhile makes
    // another one without cutting this one short.
    const std::shared_ptr<ReviewManager> client = store->CreateReviewManager();
    _reviewManager = client;
    const std::shared_ptr<ReviewFlowRequest> request = client->RequestReviewFlow();
    while (!request->isDone()) {
        co_await rl::NextFrame();
    }
    if (request->errorCode != 0 || !request->result) {
        co_return;
    }
    _playReviewInfo = request->result;
    const std::shared_ptr<ReviewFlowLaunch> launch = client->LaunchReviewFlow(*_playReviewInfo);
    while (!launch->isDone()) {
        co_await rl::NextFrame();
    }
    _playReviewInfo.reset();
    if (launch->errorCode != 0 || !launch->isSuccessful) {
        co_return;
    }
    ++reviewsLaunched;
    co_await rl::WaitForSeconds(3.0);
}

void RManager::describe(rl::ClassBuilder<RManager>& c) {
    c.field("reviewsLaunched", &RManager::reviewsLaunched).op("show_review", &RManager::show_review);
}

} // namespace game
