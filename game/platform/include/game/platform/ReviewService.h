#pragma once

#include "rl/AsyncOperation.h"

#include <memory>
#include <optional>
#include <string>

namespace game {

// What the store hands out for one review: the right to show its rating card once.
struct ReviewTicket {
    std::string id;
};

// A request for a review ticket; done on the main thread. errorCode 0 means none.
class ReviewFlowRequest : public rl::AsyncOperation {
public:
    int errorCode = 0;
    std::optional<ReviewTicket> result;
};

// The launch of the rating card with a ticket; done on the main thread once the store has taken it.
class ReviewFlowLaunch : public rl::AsyncOperation {
public:
    int errorCode = 0;
    bool isSuccessful = false;
};

// One review flow client of the store.
class ReviewManager {
public:
    virtual ~ReviewManager() = default;
    virtual std::shared_ptr<ReviewFlowRequest> RequestReviewFlow() = 0;
    virtual std::shared_ptr<ReviewFlowLaunch> LaunchReviewFlow(const ReviewTicket& ticket) = 0;
};

// The store's in-app review: a fresh client for every request.
class ReviewService {
public:
    virtual ~ReviewService() = default;
    virtual std::unique_ptr<ReviewManager> CreateReviewManager() = 0;
};

} // namespace game
