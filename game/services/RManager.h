#pragma once

#include "game/platform/ReviewService.h"
#include "rl/Component.h"
#include "rl/Ref.h"
#include "rl/Reflection.h"
#include "rl/Routine.h"

#include <memory>
#include <optional>

namespace game {

// The store's in-app review: asks the store for a review ticket and, with it, shows the store's
// rating card over the game. The level controller asks for it once per installation.
class RManager : public rl::Component {
public:
    static rl::LiveRef<RManager> instance; // the one started last

    void Start() override;

    // Starts an independent review request with a fresh client.
    void show_review();

    // The ticket between a successful request and its launch; empty otherwise.
    const std::optional<ReviewTicket>& ticket() const { return _playReviewInfo; }
    int reviewsLaunched = 0; // launches that succeeded, for tests and scenarios

    static void describe(rl::ClassBuilder<RManager>& c);

private:
    rl::Routine ReviewReques();

    std::shared_ptr<ReviewManager> _reviewManager; // the latest request's client
    std::optional<ReviewTicket> _playReviewInfo;
};

} // namespace game
