#pragma once

#include "game/platform/ReviewService.h"
#include "rl/World.h"

#include <memory>

namespace backends {

// The store's review flow on the desktop: an in-game rating card. A request answers with a ticket in
// the next frame; a launch puts the card up (the window draws it while `cardUp`, and closes it with
// the player's stars) and is done at once, as the store's flow tells the game nothing about the
// rating. Headless the cards are counted and stay up until a scenario answers them. Errors can be set
// for tests.
class DesktopReview final : public game::ReviewService {
public:
    explicit DesktopReview(rl::World& world);
    ~DesktopReview() override;
    DesktopReview(const DesktopReview&) = delete;
    DesktopReview& operator=(const DesktopReview&) = delete;

    int requestErrorCode = 0; // not 0: every request fails with it
    int launchErrorCode = 0;  // not 0: every launch fails with it

    std::unique_ptr<game::ReviewManager> CreateReviewManager() override;

    bool cardUp() const { return state_->cardUp; }
    int cardsShown() const { return state_->cardsShown; }
    int requests() const { return state_->requests; }
    // The player leaves the card: Submit with 1 to 5 stars, Not now with 0. The rating goes to the
    // log, as the desktop's store keeps it; the game learns nothing of it. False when no card is up.
    bool closeCard(int stars);
    int lastStars() const { return state_->lastStars; }

private:
    struct State {
        bool cardUp = false;
        int cardsShown = 0;
        int requests = 0;
        int lastStars = 0;
        int nextTicket = 1;
    };
    class Client;
    rl::World& world_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace backends
