#pragma once

#include "game/platform/RemoteConfigService.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace rl {
class MainThreadQueue;
}

namespace backends {

struct RemoteConfigOptions {
    // Where the values come from: an "http://" or "https://" address that answers a JSON object of
    // key -> text, or the path of a local file holding such an object.
    std::string source;
    std::chrono::milliseconds connectTimeout{5000};
    std::chrono::milliseconds readTimeout{10000};
    // The time a fetch ends at, for the fetch information; the system clock when empty. Headless
    // runs pass a fixed one so that their logs repeat. Called on the fetch's worker thread too.
    std::function<std::chrono::system_clock::time_point()> clock;
};

// Reads a source's answer: a JSON object whose values are texts (other values are kept as their JSON
// text). On failure, none and `error` says what is wrong.
std::optional<std::map<std::string, std::string>> parseRemoteValues(std::string_view body,
                                                                    std::string& error);

// The remote configuration service over HTTP(S) or a local file. Each fetch runs on a worker thread
// of its own, bounded by the timeouts; its end is handed to the main thread through the world's
// queue. The queue must outlive the service; destroying the service waits for fetches under way,
// whose continuations then report that they did not complete.
class RemoteConfigClient : public game::RemoteConfigService {
public:
    RemoteConfigClient(rl::MainThreadQueue& mainThread, RemoteConfigOptions options);
    ~RemoteConfigClient() override;
    RemoteConfigClient(const RemoteConfigClient&) = delete;
    RemoteConfigClient& operator=(const RemoteConfigClient&) = delete;

    std::shared_ptr<rl::AsyncOperation> FetchAsync(std::chrono::seconds cacheExpiration,
                                                   Continuation then) override;
    std::shared_ptr<rl::AsyncOperation> ActivateAsync(Continuation then) override;
    game::FetchInfo info() const override;
    std::string GetValue(std::string_view key) const override;
    bool HasValue(std::string_view key) const override;

    const std::string& source() const { return options_.source; }

private:
    struct Shared;
    struct Worker;

    void reapWorkers();

    rl::MainThreadQueue& mainThread_;
    RemoteConfigOptions options_;
    std::shared_ptr<Shared> shared_;
    std::vector<std::unique_ptr<Worker>> workers_;
};

} // namespace backends
