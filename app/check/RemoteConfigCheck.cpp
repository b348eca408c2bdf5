/*
 * Checks a remote configuration file in stages, each working on what the one before produced: the
 * path, the raw text, the key and text pairs, the ad document, then its loading time. A stage that
 * leaves nothing for the next returns at once with the problems gathered so far; lesser problems
 * are added and the check goes on.
 */
#include "check/RemoteConfigCheck.h"

#include "ads/AdConfigReader.h"
#include "ads/RemoteConfig.h"
#include "backends/net/RemoteConfigClient.h"
#include "rl/Log.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <system_error>

namespace app {

std::vector<std::string> checkRemoteConfig(const std::filesystem::path& file, bool required) {
    std::vector<std::string> errors;
    const std::string name = file.string();
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        if (required) {
            errors.push_back(name + ": no such file");
        }
        return errors;
    }
    if (!std::filesystem::is_regular_file(file, ec)) {
        errors.push_back(name + ": is not a file");
        return errors;
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream body;
    body << in.rdbuf();
    if (!in) {
        errors.push_back(name + ": cannot be read");
        return errors;
    }
    std::string error;
    std::vector<std::string> problems;
    const auto values = backends::parseRemoteValues(body.str(), error, &problems);
    if (!values) {
        errors.push_back(name + ": " + error);
        return errors;
    }
    // These problems leave usable values, so they are reported without ending the check.
    for (const std::string& p : problems) {
        errors.push_back(name + ": " + p);
    }
    const auto document = values->find(game::RemoteConfig::kConfigKey);
    if (document == values->end()) {
        errors.push_back(name + ": there is no ad configuration (\"" + game::RemoteConfig::kConfigKey +
                         "\"); ads stay off");
        return errors;
    }
    // The reader tells what is wrong in the log, as the game would; those lines are the errors here.
    auto capture = std::make_shared<rl::CaptureSink>();
    // The sink is attached only around the read, so log lines from elsewhere don't become errors
    // of this file.
    rl::logger().addSink(capture);
    const auto root = game::readAdConfig(document->second, game::RemoteConfig::kConfigKey, name);
    rl::logger().removeSink(capture);
    for (const auto& entry : capture->entries()) {
        // Lines below a warning are dropped, so an informational message doesn't make the file
        // fail.
        if (entry.level >= rl::LogLevel::Warning) {
            errors.push_back(entry.text);
        }
    }
    if (!root) {
        return errors;
    }
    const std::string& timer = root->monetization.splash_loading_timer;
    if (!timer.empty()) {
        float seconds = 0;
        const auto [end, fault] = std::from_chars(timer.data(), timer.data() + timer.size(), seconds);
        const std::string at = root->origin + ": monetization.splash_loading_timer \"" + timer + "\"";
        // The number must fill the whole text: "2.5s" parses as 2.5 but stops at the "s", so it is
        // refused. "inf" parses to its end and is caught by the finite test.
        if (fault != std::errc() || end != timer.data() + timer.size() || !std::isfinite(seconds)) {
            errors.push_back(at + " is not a number of seconds");
        } else if (seconds < 0) {
            errors.push_back(at + " is negative");
        }
    }
    return errors;
}

} // namespace app
