/*
 * Plays the review flow through the world's main-thread queue: a request or a launch returns an
 * unfinished object, which a posted task fills in and finishes. The managers share one state with
 * their owner, so the counts, the ticket numbers and the card carry over between them. They also
 * reach back to the owner for the world and the error codes, so none may be used after the owner
 * is gone.
 */
#include "backends/services/DesktopReview.h"

#include "rl/Facilities.h"
#include "rl/Log.h"
#include "rl/MainThreadQueue.h"

#include <algorithm>

namespace backends {

class DesktopReview::Client final : public game::ReviewManager {
public:
    Client(DesktopReview& owner, std::shared_ptr<State> state) : owner_(owner), state_(std::move(state)) {}

    std::shared_ptr<game::ReviewFlowRequest> RequestReviewFlow() override {
        auto request = std::make_shared<game::ReviewFlowRequest>();
        ++state_->requests;
        // Read now rather than in the task, so a later change of the code leaves this request
        // alone. A failing request uses up its number too: if the first fails, the next gets
        // review-2.
        const int error = owner_.requestErrorCode;
        const int ticket = state_->nextTicket++;
        owner_.world_.mainThread().post([request, error, ticket] {
            request->errorCode = error;
            if (error == 0) {
                request->result = game::ReviewTicket{"review-" + std::to_string(ticket)};
            }
            request->finish();
        });
        return request;
    }

    std::shared_ptr<game::ReviewFlowLaunch> LaunchReviewFlow(const game::ReviewTicket&) override {
        auto launch = std::make_shared<game::ReviewFlowLaunch>();
        const int error = owner_.launchErrorCode;
        // The task may run after the owner and its managers are gone; then no card is marked, but
        // the launch still finishes.
        std::weak_ptr<State> state = state_;
        owner_.world_.mainThread().post([launch, error, state] {
            launch->errorCode = error;
            launch->isSuccessful = error == 0;
            if (const auto s = state.lock(); s && error == 0) {
                s->cardUp = true;
                ++s->cardsShown;
            }
            launch->finish();
        });
        return launch;
    }

private:
    DesktopReview& owner_;
    std::shared_ptr<State> state_;
};

DesktopReview::DesktopReview(rl::World& world) : world_(world) {}

DesktopReview::~DesktopReview() = default;

std::unique_ptr<game::ReviewManager> DesktopReview::CreateReviewManager() {
    return std::make_unique<Client>(*this, state_);
}

bool DesktopReview::closeCard(int stars) {
    if (!state_->cardUp) {
        return false;
    }
    state_->cardUp = false;
    // Out-of-range counts are pulled in: 7 becomes 5, and -1 becomes 0, which reads as not now.
    state_->lastStars = std::clamp(stars, 0, 5);
    // The player's answer: a recording journals the line, so that its replay logs it too.
    rl::logFromFrontEnd(world_, rl::LogLevel::Info,
                        state_->lastStars > 0
                            ? "Rating card: " + std::to_string(state_->lastStars) + " of 5 stars given"
                            : std::string("Rating card: not now"));
    return true;
}

} // namespace backends
