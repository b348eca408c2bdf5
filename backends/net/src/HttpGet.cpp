/*
 * Makes one blocking HTTP GET and turns every outcome, from a malformed address to a thrown
 * exception, into an HttpAnswer. An answer of any status counts as answered, and judging the
 * status is left to the caller.
 */
#include "backends/net/HttpGet.h"

#include <exception>
#include <httplib.h>

namespace backends {

HttpAnswer httpGet(const std::string& url, std::chrono::milliseconds connectTimeout,
                   std::chrono::milliseconds readTimeout) {
    HttpAnswer answer;
    try {
        const std::size_t schemeEnd = url.find("://");
        if (schemeEnd == std::string::npos) {
            answer.error = "the address has no http:// or https:// in front";
            return answer;
        }
        // For "http" schemeEnd is 4, so the search for the path starts at 7, past the two slashes
        // of the separator.
        const std::size_t hostStart = schemeEnd + 3;
        const std::size_t pathStart = url.find('/', hostStart);
        const std::string schemeHostPort = url.substr(0, pathStart);
        const std::string path = pathStart == std::string::npos ? "/" : url.substr(pathStart);
        httplib::Client client(schemeHostPort);
        if (!client.is_valid()) {
            answer.error = "the address cannot be used (https needs a build with OpenSSL)";
            return answer;
        }
        const auto connect = std::chrono::duration_cast<std::chrono::microseconds>(connectTimeout);
        const auto read = std::chrono::duration_cast<std::chrono::microseconds>(readTimeout);
        // httplib takes whole seconds and the remaining microseconds apart: 1500 ms is 1500000 us,
        // passed as 1 and 500000.
        client.set_connection_timeout(connect.count() / 1000000, connect.count() % 1000000);
        client.set_read_timeout(read.count() / 1000000, read.count() % 1000000);
        client.set_write_timeout(read.count() / 1000000, read.count() % 1000000);
        const httplib::Result result = client.Get(path);
        if (!result) {
            answer.error = "no answer (" + httplib::to_string(result.error()) + ")";
            return answer;
        }
        answer.answered = true;
        answer.status = result->status;
        answer.body = result->body;
    } catch (const std::exception& e) {
        // Starting over drops anything already filled in, so a failure can't carry answered =
        // true.
        answer = HttpAnswer{};
        answer.error = e.what();
    } catch (...) {
        answer = HttpAnswer{};
        answer.error = "an unknown error";
    }
    return answer;
}

} // namespace backends
