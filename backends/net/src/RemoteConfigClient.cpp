/*
 * Fetches a JSON object of key to text from an address or a file on a worker thread, and serves
 * its values once they are activated. With Posted delivery the thread records its outcome in
 * Shared and posts the continuation to the main thread's queue. With NextFrame delivery it leaves
 * the outcome in its Worker, and beginFrame waits for it, records it and runs the continuation.
 * Fetched and active values are separate maps: a fetch replaces the first, ActivateAsync copies it
 * over the second, and the getters read the second.
 */
#include "backends/net/RemoteConfigClient.h"

#include "backends/net/HttpGet.h"
#include "rl/AsyncOperation.h"
#include "rl/Log.h"
#include "rl/MainThreadQueue.h"

#include <atomic>
#include <condition_variable>
#include <ctime>
#include <exception>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <utility>

namespace backends {

namespace {

// The match is case-sensitive, and any source without one of these prefixes is opened as a file
// path.
bool isAddress(std::string_view source) {
    return source.starts_with("http://") || source.starts_with("https://");
}

std::string formatTime(std::chrono::system_clock::time_point t) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(t);
    std::tm parts{};
    // Gives UTC, and fills a local struct instead of gmtime's shared one, since worker threads and
    // the main thread both format times.
    gmtime_r(&seconds, &parts);
    char text[32] = {};
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}

// Fetches the answer of an address; false with the reason on failure.
bool fetchAddress(const RemoteConfigOptions& options, std::string& body, std::string& error) {
    HttpAnswer answer = httpGet(options.source, options.connectTimeout, options.readTimeout);
    if (!answer.answered) {
        error = answer.error;
        return false;
    }
    // Stricter than HttpProbe: a 204 or a 302 is an error here.
    if (answer.status != 200) {
        error = "answered HTTP " + std::to_string(answer.status);
        return false;
    }
    body = std::move(answer.body);
    return true;
}

bool readFile(const std::string& path, std::string& body, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "the file cannot be read";
        return false;
    }
    // An empty file still counts as read; parseRemoteValues then rejects the empty body as invalid
    // JSON.
    std::ostringstream text;
    text << in.rdbuf();
    body = text.str();
    return true;
}

} // namespace

bool fetchRemoteAddress(const RemoteConfigOptions& options, std::string& body, std::string& error) {
    return fetchAddress(options, body, error);
}

std::optional<std::map<std::string, std::string>> parseRemoteValues(std::string_view body, std::string& error,
                                                                    std::vector<std::string>* problems) {
    // The false turns exceptions off, so a syntax error comes back as a discarded value.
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
        // A number 5 is stored as "5" and null as "null"; without a problems list the conversion
        // goes unreported.
        if (!value.is_string() && problems) {
            problems->push_back(key + " is a JSON " + value.type_name() +
                                " where a text is expected; its JSON text is used");
        }
        values[key] = value.is_string() ? value.get<std::string>() : value.dump();
    }
    return values;
}

namespace {

// What one fetch came to, worked out on its worker thread.
struct FetchOutcome {
    bool ok = false;
    std::map<std::string, std::string> values;
    std::string error;
    std::optional<std::chrono::system_clock::time_point> at; // when it ended (none: it broke down)
    std::vector<std::string> problems;                       // values that are not texts
};

// Runs on the worker thread, where an escaping exception would end the program, so each one
// becomes a failed outcome.
FetchOutcome fetchOutcome(const RemoteConfigOptions& options) {
    FetchOutcome outcome;
    try {
        std::string body;
        outcome.ok = isAddress(options.source) ? fetchAddress(options, body, outcome.error)
                                               : readFile(options.source, body, outcome.error);
        if (outcome.ok) {
            auto values = parseRemoteValues(body, outcome.error, &outcome.problems);
            // A body that arrived but doesn't parse turns the success back into a failure, with
            // the parser's reason in error.
            outcome.ok = values.has_value();
            if (values) {
                outcome.values = std::move(*values);
            }
        }
        // Failures without an exception get a time too; after an exception `at` is empty and
        // record keeps the previous fetchTime.
        outcome.at = options.clock();
    } catch (const std::exception& e) {
        outcome = FetchOutcome{false, {}, e.what(), std::nullopt, {}};
    } catch (...) {
        outcome = FetchOutcome{false, {}, "an unknown error", std::nullopt, {}};
    }
    return outcome;
}

} // namespace

// State used by both the client and its Posted threads, which hold their own shared_ptr to it. The
// mutex guards everything but closing, which is atomic because the threads read it without the
// lock.
struct RemoteConfigClient::Shared {
    mutable std::mutex mutex;
    std::map<std::string, std::string> fetched;
    std::map<std::string, std::string> active;
    game::FetchInfo info;
    std::optional<std::chrono::system_clock::time_point> lastSuccess;
    std::atomic<bool> closing{false};

    // Takes in a fetch's outcome; the lines to log as errors (why it failed, or the values it holds
    // that are not texts).
    std::vector<std::string> record(FetchOutcome&& outcome, const std::string& source) {
        std::lock_guard lock(mutex);
        info.lastFetchStatus = outcome.ok ? game::LastFetchStatus::Success : game::LastFetchStatus::Failure;
        info.source = source;
        if (outcome.at) {
            info.fetchTime = formatTime(*outcome.at);
        }
        // A failure leaves fetched and lastSuccess alone, so the last good values can still be
        // activated and their age keeps counting from when they came.
        if (outcome.ok) {
            fetched = std::move(outcome.values);
            lastSuccess = outcome.at;
            std::vector<std::string> lines;
            for (const std::string& p : outcome.problems) {
                lines.push_back("Remote configuration from \"" + source + "\": " + p);
            }
            return lines;
        }
        return {"Remote configuration from \"" + source + "\" could not be fetched: " + outcome.error};
    }
};

struct RemoteConfigClient::Worker {
    std::thread thread;
    std::atomic<bool> done{false}; // the thread has nothing more to do
    // NextFrame delivery (the main thread's side): when the fetch started, its continuation, and
    // whether its end has been handed over.
    std::int64_t startedFrame = 0;
    std::function<void(bool)> finish;
    // Starts true because Posted workers have no end to hand over here; reapWorkers then waits for
    // done alone.
    bool handedOver = true;
    // NextFrame delivery (the thread's side): the outcome, once there.
    std::mutex mutex;
    std::condition_variable ready;
    std::optional<FetchOutcome> outcome;
};

RemoteConfigClient::RemoteConfigClient(rl::MainThreadQueue& mainThread, RemoteConfigOptions options)
    : mainThread_(mainThread), options_(std::move(options)), shared_(std::make_shared<Shared>()) {
    // No World is given here, so no beginFrame could deliver the ends; Posted is forced whatever
    // the options say.
    options_.delivery = RemoteConfigOptions::Delivery::Posted;
    if (!options_.clock) {
        options_.clock = [] { return std::chrono::system_clock::now(); };
    }
}

RemoteConfigClient::RemoteConfigClient(rl::World& world, RemoteConfigOptions options)
    : mainThread_(world.mainThread()), options_(std::move(options)), shared_(std::make_shared<Shared>()) {
    if (!options_.clock) {
        options_.clock = [] { return std::chrono::system_clock::now(); };
    }
    if (options_.delivery == RemoteConfigOptions::Delivery::NextFrame) {
        // A set world_ is also the mark of NextFrame delivery that FetchAsync, beginFrame and the
        // destructor test. The destructor calls into it, so the world must outlive the client.
        world_ = &world;
        world.addSystem(this);
    }
}

RemoteConfigClient::~RemoteConfigClient() {
    if (world_) {
        world_->removeSystem(this);
    }
    // Set before the joins, so that Posted fetches ending from now on report completed = false.
    shared_->closing = true;
    for (auto& worker : workers_) {
        // Needs no joinable check: FetchAsync adds a worker only after starting its thread, and
        // reapWorkers removes those it joins.
        worker->thread.join();
    }
    // Ends not handed over yet: their continuations learn that the fetch did not complete.
    for (auto& worker : workers_) {
        if (!worker->handedOver && worker->finish) {
            // The posted work owns the continuation and refers to nothing of the client, which may
            // be gone when it runs.
            mainThread_.post([finish = std::move(worker->finish)] { finish(false); });
        }
    }
}

// Called at the start of each FetchAsync, so finished workers stay in the list until the next
// fetch or the destructor. Since done is the thread's last write, the join is short.
void RemoteConfigClient::reapWorkers() {
    std::erase_if(workers_, [](const std::unique_ptr<Worker>& worker) {
        if (!worker->done || !worker->handedOver) {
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
        // Finished first, so the continuation already sees a finished operation.
        operation->finish();
        if (then) {
            then(completed);
        }
    };
    {
        std::lock_guard lock(shared_->mutex);
        // The clock runs with the mutex held, so a custom clock must not call back into this
        // client: the mutex isn't recursive and would deadlock.
        const auto now = options_.clock();
        // With an expiration of 60 s, a success 59 s old is reused and one 60 s old is fetched
        // again; zero or less always fetches.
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
    if (world_) {
        // The end waits on this side for the next frame's beginFrame.
        self->startedFrame = world_->time().frameCount;
        self->finish = std::move(finish);
        self->handedOver = false;
        // The thread gets a copy of the options and a pointer to its heap-allocated Worker, so
        // moving the unique_ptr into workers_ doesn't disturb it.
        worker->thread = std::thread([self, options = options_] {
            FetchOutcome outcome = fetchOutcome(options);
            {
                std::lock_guard lock(self->mutex);
                self->outcome = std::move(outcome);
            }
            self->ready.notify_all();
            self->done = true;
        });
        workers_.push_back(std::move(worker));
        return operation;
    }
    rl::MainThreadQueue& queue = mainThread_;
    // The queue is held by reference and must outlive the thread, which the destructor's join
    // ends. Without mutable, the captured finish would be const and the move below would copy it.
    worker->thread = std::thread([&queue, self, shared = shared_, options = options_, finish]() mutable {
        // The log and the continuation belong to the main thread.
        std::vector<std::string> problems = shared->record(fetchOutcome(options), options.source);
        const bool completed = !shared->closing;
        // The continuation (and what it holds) goes with the work: nothing of it stays on this thread.
        queue.post([finish = std::move(finish), completed, problems = std::move(problems)] {
            for (const std::string& problem : problems) {
                rl::logError(problem);
            }
            finish(completed);
        });
        self->done = true;
    });
    workers_.push_back(std::move(worker));
    return operation;
}

void RemoteConfigClient::beginFrame(rl::World& world) {
    if (!world_) {
        return;
    }
    const std::int64_t frame = world.time().frameCount;
    // Collected first because a continuation may call FetchAsync, which adds to workers_ and
    // erases from it. The pointers still to be visited stay valid: their handedOver is false, so
    // reapWorkers keeps them.
    std::vector<Worker*> due;
    for (const auto& worker : workers_) {
        if (!worker->handedOver && worker->startedFrame < frame) {
            due.push_back(worker.get());
        }
    }
    // A fetch can't take longer than its time-outs allow; should the network layer hang beyond
    // them, the fetch counts as failed and its late outcome is dropped.
    const auto bound = options_.connectTimeout + 2 * options_.readTimeout + std::chrono::seconds(1);
    for (Worker* worker : due) {
        std::optional<FetchOutcome> outcome;
        {
            std::unique_lock lock(worker->mutex);
            worker->ready.wait_for(lock, bound, [worker] { return worker->outcome.has_value(); });
            outcome = std::move(worker->outcome);
        }
        if (!outcome) {
            const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(bound).count();
            outcome = FetchOutcome{
                false, {}, "no answer within " + std::to_string(seconds) + " s", options_.clock(), {}};
        }
        // From here reapWorkers may erase this worker once its thread is done, which is why finish
        // is moved out before it is called.
        worker->handedOver = true;
        auto finish = std::move(worker->finish);
        for (const std::string& problem : shared_->record(std::move(*outcome), options_.source)) {
            rl::logError(problem);
        }
        // The continuation may start another fetch; nothing of this worker is used after it.
        if (finish) {
            // True means the fetch came to an end, not that it succeeded; a failure shows in
            // info().lastFetchStatus.
            finish(true);
        }
    }
}

std::shared_ptr<rl::AsyncOperation> RemoteConfigClient::ActivateAsync(Continuation then) {
    {
        std::lock_guard lock(shared_->mutex);
        // Copied, not moved, so the fetched set can be activated again. The getters see the new
        // values as soon as this returns, while the operation finishes through the queue. Before
        // any successful fetch this activates an empty set.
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
    // Returns a copy taken under the lock, since a Posted thread may be recording at the same
    // time.
    std::lock_guard lock(shared_->mutex);
    return shared_->info;
}

std::string RemoteConfigClient::GetValue(std::string_view key) const {
    std::lock_guard lock(shared_->mutex);
    const auto it = shared_->active.find(std::string(key));
    // An unknown key and a key with an empty text both give an empty string; HasValue tells them
    // apart.
    return it == shared_->active.end() ? std::string() : it->second;
}

bool RemoteConfigClient::HasValue(std::string_view key) const {
    std::lock_guard lock(shared_->mutex);
    return shared_->active.contains(std::string(key));
}

} // namespace backends
