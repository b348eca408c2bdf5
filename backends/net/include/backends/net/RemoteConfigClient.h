#pragma once

#include "game/platform/RemoteConfigService.h"
#include "rl/World.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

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

    // How the end of a fetch reaches the main thread.
    enum class Delivery {
        // The worker posts it to the main-thread queue as it finishes: the frame that sees it depends
        // on how long the fetch took (the desktop, on the real clock).
        Posted,
        // The client, a system of the world, hands it over in the beginFrame of the first frame after
        // the one the fetch started in, waiting there for the worker (no longer than the time-outs
        // allow); the fetch information changes at that point too. Headless runs on the virtual clock
        // thus see the configuration on the same frame every time. Needs the world constructor.
        NextFrame,
    };
    Delivery delivery = Delivery::Posted;
};

// Reads a source's answer: a JSON object whose values are texts (other values are kept as their JSON
// text, and each such key is named in `problems` when given). On failure, none and `error` says what
// is wrong.
std::optional<std::map<std::string, std::string>>
parseRemoteValues(std::string_view body, std::string& error, std::vector<std::string>* problems = nullptr);

// One GET of an "http://" address within the options' time-outs: true with the body of a 200 answer,
// else false with what went wrong (no answer, another status). Runs on the calling thread.
bool fetchRemoteAddress(const RemoteConfigOptions& options, std::string& body, std::string& error);

// The remote configuration service over HTTP(S) or a local file. Each fetch runs on a worker thread
// of its own, bounded by the timeouts; its end is handed to the main thread as the options' delivery
// says. The queue (the world) must outlive the service; destroying the service waits for fetches
// under way, whose continuations then report, through the queue, that they did not complete.
class RemoteConfigClient : public game::RemoteConfigService, public rl::WorldSystem {
public:
    // Posted delivery only.
    RemoteConfigClient(rl::MainThreadQueue& mainThread, RemoteConfigOptions options);
    // Either delivery; with NextFrame the client adds itself to the world's systems (and leaves them
    // when destroyed).
    RemoteConfigClient(rl::World& world, RemoteConfigOptions options);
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

    // NextFrame delivery: hands over the ends of the fetches started before this frame.
    void beginFrame(rl::World& world) override;

private:
    struct Shared;
    struct Worker;

    void reapWorkers();

    rl::MainThreadQueue& mainThread_;
    rl::World* world_ = nullptr; // set for NextFrame delivery
    RemoteConfigOptions options_;
    std::shared_ptr<Shared> shared_;
    std::vector<std::unique_ptr<Worker>> workers_;
};

} // namespace backends
