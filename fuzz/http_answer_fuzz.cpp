// The configuration client's handling of an HTTP answer: a responder on 127.0.0.1 writes the input as the
// whole raw answer (status line, headers, body, or garbage) and closes; the client must come back with
// a body or a reason, within its time-outs, and the body goes through the values reader.
#include "FuzzSetup.h"
#include "backends/net/RemoteConfigClient.h"

#include <arpa/inet.h>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

class RawResponder {
public:
    RawResponder() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        const int yes = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(listener_, 16);
        socklen_t len = sizeof addr;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { serve(); });
        thread_.detach(); // lives as long as the process
    }

    int port() const { return port_; }
    void answer(std::string bytes) {
        std::lock_guard lock(mutex_);
        answer_ = std::move(bytes);
    }

private:
    void serve() {
        for (;;) {
            const int conn = ::accept(listener_, nullptr, nullptr);
            if (conn < 0) {
                continue;
            }
            timeval tv{0, 200000};
            ::setsockopt(conn, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
            // Read the request up to its blank line, so the client isn't reset mid-write.
            std::string request;
            char buf[1024];
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = ::recv(conn, buf, sizeof buf, 0);
                if (n <= 0) {
                    break;
                }
                request.append(buf, static_cast<std::size_t>(n));
            }
            std::string out;
            {
                std::lock_guard lock(mutex_);
                out = answer_;
            }
            std::size_t sent = 0;
            while (sent < out.size()) {
                const ssize_t n = ::send(conn, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) {
                    break;
                }
                sent += static_cast<std::size_t>(n);
            }
            ::shutdown(conn, SHUT_RDWR);
            ::close(conn);
        }
    }

    int listener_ = -1;
    int port_ = 0;
    std::mutex mutex_;
    std::string answer_;
    std::thread thread_;
};

} // namespace

ROUTELINE_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static RawResponder responder;
    responder.answer(std::string(fuzz::text(data, size)));
    backends::RemoteConfigOptions options;
    options.source = "http://127.0.0.1:" + std::to_string(responder.port()) + "/config.json";
    options.connectTimeout = std::chrono::milliseconds(500);
    options.readTimeout = std::chrono::milliseconds(300);
    std::string body;
    std::string error;
    // The responder always listens, so a connection that fails is the machine's (ports still waiting
    // out a close), never the answer's: try again rather than count an input that was never read.
    for (int attempt = 0;; ++attempt) {
        body.clear();
        error.clear();
        if (backends::fetchRemoteAddress(options, body, error)) {
            (void)backends::parseRemoteValues(body, error);
            break;
        }
        if (error != "no answer (Connection)") {
            break;
        }
        if (attempt == 20) {
            std::fprintf(stderr, "the responder on 127.0.0.1:%d can't be reached: %s\n", responder.port(),
                         error.c_str());
            std::abort();
        }
    }
    return 0;
}
