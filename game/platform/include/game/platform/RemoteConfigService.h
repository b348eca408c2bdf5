#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace rl {
class AsyncOperation;
}

namespace game {

// How the last fetch of the remote configuration service ended.
enum class LastFetchStatus { Success, Failure, Pending };

// The status's name as the service reports it: "Success", "Failure", "Pending".
inline const char* lastFetchStatusName(LastFetchStatus status) {
    switch (status) {
    case LastFetchStatus::Success:
        return "Success";
    case LastFetchStatus::Failure:
        return "Failure";
    case LastFetchStatus::Pending:
        return "Pending";
    }
    return "Pending";
}

// What the service knows about its last fetch.
struct FetchInfo {
    LastFetchStatus lastFetchStatus = LastFetchStatus::Pending;
    // When the last fetch ended, as "YYYY-MM-DD HH:MM:SS" in UTC; empty before the first.
    std::string fetchTime;
    // Where the last fetch asked (a file or an address), for messages about what it brought; empty
    // when the service doesn't say.
    std::string source;
};

// The remote configuration service: a set of text values by key, fetched from a server (or a file)
// and made active on request. Fetching and activating end later; their continuations always run on
// the game's main thread, during a frame, never inside the call that started them.
class RemoteConfigService {
public:
    // A fetch or activation continuation. `completed` is false when the task never finished (the
    // service went away first); a finished fetch may still have failed (see info()).
    using Continuation = std::function<void(bool completed)>;

    virtual ~RemoteConfigService() = default;

    // Fetches the values. Values fetched less than cacheExpiration ago are kept instead; zero always
    // asks the source. The operation is done when the continuation runs.
    virtual std::shared_ptr<rl::AsyncOperation> FetchAsync(std::chrono::seconds cacheExpiration,
                                                           Continuation then) = 0;
    // Makes the last fetched values the active ones.
    virtual std::shared_ptr<rl::AsyncOperation> ActivateAsync(Continuation then) = 0;
    // The last fetch's status and time.
    virtual FetchInfo info() const = 0;
    // The active value under a key as text; empty when there is none.
    virtual std::string GetValue(std::string_view key) const = 0;
    virtual bool HasValue(std::string_view key) const = 0;
};

} // namespace game
