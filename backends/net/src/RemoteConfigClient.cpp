#include "backends/net/RemoteConfigClient.h"

#include "rl/AsyncOperation.h"
#include "rl/Log.h"
#include "rl/MainThreadQueue.h"

#include <atomic>
#include <ctime>
#include <exception>
#include <fstream>
#include <httplib.h>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <utility>

namespace backends {

namespace {

bool isAddress(std::string_view source) {
    return source.starts_with("http://") || source.starts_with("https://");
}

std::string formatTime(std::chrono::system_clock::time_point t) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(t);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[32] = {};
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}

// Fetches the answer of an address; false with the reason on failure.
bool fetchAddress(const RemoteConfigOptions& options, std::string& body, std::string& error) {
    const std::string& url = options.source;
    const std::size_t hostStart = url.find("://") + 3;
    const std::size_t pathStart = url.find('/', hostStart);
    const std::string schemeHostPort = url.substr(0, pathStart);
    const std::string path = pathStart == std::string::npos ? "/" : url.substr(pathStart);
    httplib::Client client(schemeHostPort);
    if (!client.is_valid()) {
        error = "the address cannot be used (https needs a build with OpenSSL)";
        return false;
    }
    const auto connect = std::chrono::duration_cast<std::chrono::microseconds>(options.connectTimeout);
    const auto read = std::chrono::duration_cast<std::chrono::microseconds>(options.readTimeout);
    client.set_connection_timeout(connect.count() / 1000000, connect.count() % 1000000);
    client.set_read_timeout(read.count() / 1000000, read.count() % 1000000);
    client.set_write_timeout(read.count() / 1000000, read.count() % 1000000);
    const httplib::Result result = client.Get(path);
    if (!result) {
        error = "no answer (" + httplib::to_string(result.error()) + ")";
        return false;
    }
    if (result->status != 200) {
        error = "answered HTTP " + std::to_string(result->status);
        return false;
    }
    body = result->body;
    return true;
}

bool readFile(const std::string& path, std::string& body, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "the file cannot be read";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    body = text.str();
    return true;
}

} // namespace

std::optional<std::map<std::string, std::string>> parseRemoteValues(std::string_view body,
                                                                    std::string& error) {
    const nlohmann::json document = nlohmann::json::parse(body, nullptr, false);
    if (document.is_discarded()) {
        error = "the answer is not valid JSON";
        return std::nullopt;
    }
    if (!document.is_object()) {
        error =
            std::string("the answer is a JSON ") + document.type_name() + ", not an object of key -> text";
        return std::nullopt;
    }
    std::map<std::string, std::string> values;
    for (const auto& [key, value] : document.items()) {
        values[key] = value.is_string() ? value.get<std::string>() : value.dump();
    }
    return values;
}

struct RemoteConfigClient::Shared {
    mutable std::mutex mutex;
    std::map<std::string, std::string> fetched;
    std::map<std::string, std::string> active;
    game::FetchInfo info;
    std::optional<std::chrono::system_clock::time_point> lastSuccess;
    std::atomic<bool> closing{false};
};

struct RemoteConfigClient::Worker {
    std::thread thread;
    std::atomic<bool> done{false};
};

RemoteConfigClient::RemoteConfigClient(rl::MainThreadQueue& mainThread, RemoteConfigOptions options)
    : mainThread_(mainThread), options_(std::move(options)), shared_(std::make_shared<Shared>()) {
    if (!options_.clock) {
        options_.clock = [] { return std::chrono::system_clock::now(); };
    }
}

RemoteConfigClient::~RemoteConfigClient() {
    shared_->closing = true;
    for (auto& worker : workers_) {
        worker->thread.join();
    }
}

void RemoteConfigClient::reapWorkers() {
    std::erase_if(workers_, [](const std::unique_ptr<Worker>& worker) {
        if (!worker->done) {
            return false;
        }
        worker->thread.join();
        return true;
    });
}

std::shared_ptr<rl::AsyncOperation> RemoteConfigClient::FetchAsync(std::chrono::seconds cacheExpiration,
                                                                   Continuation then) {
    reapWorkers();
    auto operation = std::make_shared<rl::AsyncOperation>();
    auto finish = [operation, then = std::move(then)](bool completed) {
        operation->finish();
        if (then) {
            then(completed);
        }
    };
    {
        std::lock_guard lock(shared_->mutex);
        const auto now = options_.clock();
        if (cacheExpiration.count() > 0 && shared_->lastSuccess &&
            now - *shared_->lastSuccess < cacheExpiration) {
            // Fresh enough: the values fetched last time stand.
            shared_->info.lastFetchStatus = game::LastFetchStatus::Success;
            mainThread_.post([finish] { finish(true); });
            return operation;
        }
        shared_->info.lastFetchStatus = game::LastFetchStatus::Pending;
    }
    auto worker = std::make_unique<Worker>();
    Worker* self = worker.get();
    rl::MainThreadQueue& queue = mainThread_;
    worker->thread = std::thread([&queue, self, shared = shared_, options = options_, finish]() mutable {
        std::string body;
        std::string error;
        bool ok = false;
        try {
            ok = isAddress(options.source) ? fetchAddress(options, body, error)
                                           : readFile(options.source, body, error);
            std::optional<std::map<std::string, std::string>> values;
            if (ok) {
                values = parseRemoteValues(body, error);
                ok = values.has_value();
            }
            const auto now = options.clock();
            std::lock_guard lock(shared->mutex);
            shared->info.lastFetchStatus =
                ok ? game::LastFetchStatus::Success : game::LastFetchStatus::Failure;
            shared->info.fetchTime = formatTime(now);
            if (ok) {
                shared->fetched = std::move(*values);
                shared->lastSuccess = now;
            }
        } catch (const std::exception& e) {
            error = e.what();
            ok = false;
            std::lock_guard lock(shared->mutex);
            shared->info.lastFetchStatus = game::LastFetchStatus::Failure;
        } catch (...) {
            error = "an unknown error";
            ok = false;
            std::lock_guard lock(shared->mutex);
            shared->info.lastFetchStatus = game::LastFetchStatus::Failure;
        }
        // The log and the continuation belong to the main thread.
        std::string problem =
            ok ? std::string()
               : "Remote configuration from \"" + options.source + "\" could not be fetched: " + error;
        const bool completed = !shared->closing;
        // The continuation (and what it holds) goes with the work: nothing of it stays on this thread.
        queue.post([finish = std::move(finish), completed, problem = std::move(problem)] {
            if (!problem.empty()) {
                rl::logError(problem);
            }
            finish(completed);
        });
        self->done = true;
    });
    workers_.push_back(std::move(worker));
    return operation;
}

std::shared_ptr<rl::AsyncOperation> RemoteConfigClient::ActivateAsync(Continuation then) {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->active = shared_->fetched;
    }
    auto operation = std::make_shared<rl::AsyncOperation>();
    mainThread_.post([operation, then = std::move(then)] {
        operation->finish();
        if (then) {
            then(true);
        }
    });
    return operation;
}

game::FetchInfo RemoteConfigClient::info() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->info;
}

std::string RemoteConfigClient::GetValue(std::string_view key) const {
    std::lock_guard lock(shared_->mutex);
    const auto it = shared_->active.find(std::string(key));
    return it == shared_->active.end() ? std::string() : it->second;
}

bool RemoteConfigClient::HasValue(std::string_view key) const {
    std::lock_guard lock(shared_->mutex);
    return shared_->active.contains(std::string(key));
}

} // namespace backends
