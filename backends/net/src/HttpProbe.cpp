/*
 * Sends probes to the configured addresses from worker threads and completes their requests from
 * beginFrame. SendProbe starts a thread per probe that leaves its answer in the Worker; a later
 * beginFrame passes it through handOver to the ProbeRequest the caller holds. A worker's mutex
 * guards answer and done, while its other bookkeeping is used on the calling side alone.
 */
#include "backends/net/HttpProbe.h"

#include "backends/net/HttpGet.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace backends {

struct HttpProbe::Worker {
    std::shared_ptr<game::ProbeRequest> request;
    std::int64_t sentFrame = 0;
    double sentAt = 0; // the world's real time when sent
    bool handedOver = false;
    std::thread thread;
    std::mutex mutex;
    std::condition_variable ready;
    std::optional<HttpAnswer> answer; // set by the thread
    bool done = false;                // the thread has nothing more to do
};

HttpProbe::HttpProbe(rl::World& world, HttpProbeOptions options)
    : world_(world), options_(std::move(options)) {
    world_.addSystem(this);
}

HttpProbe::~HttpProbe() {
    world_.removeSystem(this);
    // The threads write through raw Worker pointers, so each must end before workers_ goes; this
    // blocks until the running requests return.
    for (auto& worker : workers_) {
        if (worker->thread.joinable()) {
            worker->thread.join();
        }
    }
}

// Probes already sent keep their address, because SendProbe copies it.
void HttpProbe::setAddresses(std::string url, std::string secondUrl) {
    options_.url = std::move(url);
    options_.secondUrl = std::move(secondUrl);
}

void HttpProbe::setTimeout(std::chrono::milliseconds timeout) {
    options_.timeout = timeout;
}

std::string HttpProbe::address(game::ProbeAddress which) const {
    if (which == game::ProbeAddress::Second && !options_.secondUrl.empty()) {
        return options_.secondUrl;
    }
    return options_.url;
}

std::size_t HttpProbe::inFlight() const {
    std::size_t n = 0;
    for (const auto& worker : workers_) {
        n += worker->handedOver ? 0u : 1u;
    }
    return n;
}

std::shared_ptr<game::ProbeRequest> HttpProbe::SendProbe(game::ProbeAddress which) {
    ++sent_;
    const std::string url = address(which);
    auto request = std::make_shared<game::ProbeRequest>(url);
    auto worker = std::make_unique<Worker>();
    worker->request = request;
    worker->sentFrame = world_.time().frameCount;
    worker->sentAt = world_.time().unscaledTime;
    // The Worker stays at its heap address when the unique_ptr moves into workers_, so the thread
    // can keep this pointer.
    Worker* self = worker.get();
    // No thread is started here; the failure still reaches the request through beginFrame, as any
    // other answer does.
    if (url.empty()) {
        std::lock_guard lock(self->mutex);
        self->answer = HttpAnswer{false, 0, {}, "no probe address is set"};
        self->done = true;
    } else {
        const auto timeout = options_.timeout;
        worker->thread = std::thread([self, url, timeout] {
            HttpAnswer answer = httpGet(url, timeout, timeout);
            {
                std::lock_guard lock(self->mutex);
                self->answer = std::move(answer);
                self->done = true;
            }
            self->ready.notify_all();
        });
    }
    workers_.push_back(std::move(worker));
    return request;
}

void HttpProbe::handOver(Worker& worker, bool wait) {
    // httplib keeps to its time-outs; should the network layer hang beyond them anyway, the probe
    // counts as failed and the game goes on.
    const auto bound = 3 * options_.timeout + std::chrono::seconds(1);
    std::optional<HttpAnswer> answer;
    {
        std::unique_lock lock(worker.mutex);
        if (wait) {
            worker.ready.wait_for(lock, bound, [&worker] { return worker.answer.has_value(); });
        }
        answer = std::move(worker.answer);
    }
    if (!answer) {
        const double waited = world_.time().unscaledTime - worker.sentAt;
        // When waiting, wait_for has already used up the bound, so a missing answer is a failure;
        // when polling, the time since sending decides.
        if (!wait && waited < std::chrono::duration<double>(bound).count()) {
            return; // not yet
        }
        answer = HttpAnswer{false, 0, {}, "no answer within the time-out"};
    }
    worker.handedOver = true;
    // Statuses 1 to 399 pass, so a 302 is a success and a 404 fails with "answered HTTP 404".
    const bool ok = answer->answered && answer->status > 0 && answer->status < 400;
    std::string error = answer->error;
    if (answer->answered && !ok) {
        error = "answered HTTP " + std::to_string(answer->status);
    }
    worker.request->complete(ok, answer->status, std::move(error));
    worker.request.reset();
}

void HttpProbe::beginFrame(rl::World& world) {
    const std::int64_t frame = world.time().frameCount;
    const bool nextFrame = options_.delivery == HttpProbeOptions::Delivery::NextFrame;
    // Completing a probe resumes nothing at once (routines see it in their pass), so the list stays
    // as it is while it is walked.
    for (auto& worker : workers_) {
        // A probe sent in frame 10 is completed in frame 11 at the earliest, never within the
        // frame that sent it.
        if (!worker->handedOver && worker->sentFrame < frame) {
            handOver(*worker, nextFrame);
        }
    }
    std::erase_if(workers_, [](const std::unique_ptr<Worker>& worker) {
        if (!worker->handedOver) {
            return false;
        }
        {
            // The inner scope releases the mutex before the worker that owns it is erased.
            std::lock_guard lock(worker->mutex);
            if (!worker->done) {
                return false; // a thread past its bound: joined once it ends
            }
        }
        if (worker->thread.joinable()) {
            worker->thread.join();
        }
        return true;
    });
}

} // namespace backends
