#pragma once

#include <chrono>
#include <string>

namespace backends {

// What one GET request came to.
struct HttpAnswer {
    bool answered = false; // the connection worked and the server answered
    int status = 0;        // the answer's HTTP status; 0 without an answer
    std::string body;
    std::string error; // why there was no answer; empty when there was one
};

// Sends a GET request to an "http://" or "https://" address and waits for the answer, within the
// time-outs (the connection's, then each read's and write's). Blocks: call it on a worker thread.
HttpAnswer httpGet(const std::string& url, std::chrono::milliseconds connectTimeout,
                   std::chrono::milliseconds readTimeout);

} // namespace backends
