#include "ScenarioScript.h"

#include "scenario/SandboxSettings.h"

#include <cmath>
#include <cstdlib>
#include <set>

namespace app {

std::optional<std::vector<std::string>> splitWords(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            inWord = true;
            ++i;
            bool closed = false;
            for (; i < line.size(); ++i) {
                if (line[i] == '\\' && i + 1 < line.size()) {
                    const char n = line[++i];
                    word.push_back(n == 'n' ? '\n' : n);
                } else if (line[i] == '"') {
                    closed = true;
                    break;
                } else {
                    word.push_back(line[i]);
                }
            }
            if (!closed) {
                return std::nullopt;
            }
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r') {
            if (inWord) {
                words.push_back(word);
                word.clear();
                inWord = false;
            }
            continue;
        }
        inWord = true;
        word.push_back(c);
    }
    if (inWord) {
        words.push_back(word);
    }
    return words;
}

namespace {

enum class Phase { Setup, Any, Action };

struct VerbRule {
    const char* verb;
    std::size_t minArgs;
    std::size_t maxArgs;
    Phase phase;
};

const VerbRule kVerbs[] = {
    {"seed", 1, 1, Phase::Setup},
    {"frame-time", 1, 1, Phase::Setup},
    {"memory", 1, 1, Phase::Any},
    {"set-int", 2, 2, Phase::Any},
    {"set-float", 2, 2, Phase::Any},
    {"set-string", 2, 2, Phase::Any},
    {"static", 2, 2, Phase::Any},
    {"start", 0, 1, Phase::Any},
    {"tap", 1, 1, Phase::Action},
    {"down", 1, 1, Phase::Action},
    {"up", 1, 1, Phase::Action},
    {"slider", 2, 2, Phase::Action},
    {"click", 2, 2, Phase::Action},
    {"screen", 2, 2, Phase::Any},
    {"call", 1, 1, Phase::Action},
    {"background", 0, 0, Phase::Action},
    {"foreground", 0, 0, Phase::Action},
    {"wait", 1, 2, Phase::Action},
    {"axis", 2, 2, Phase::Action},
    {"key", 2, 2, Phase::Action},
    {"timescale", 1, 1, Phase::Action},
    {"mark", 0, 0, Phase::Action},
    {"expect", 1, 4, Phase::Action},
    {"network", 1, 1, Phase::Any},
    {"ads", 3, 3, Phase::Any},
    {"ads-unit", 4, 4, Phase::Any},
    {"consent", 2, 2, Phase::Any},
    {"services-check", 1, 2, Phase::Any},
    {"remote-config", 1, 1, Phase::Setup},
    {"ads-file", 1, 1, Phase::Setup},
    {"stall", 1, 1, Phase::Action},
};

struct ExpectRule {
    const char* what;
    std::size_t minArgs; // after the kind word
    std::size_t maxArgs;
};

const ExpectRule kExpects[] = {
    {"key", 2, 3},          {"log", 1, 1},     {"no-log", 1, 1},          {"log-count", 2, 2},
    {"log-starting", 1, 1}, {"active", 1, 1},  {"inactive", 1, 1},        {"field", 3, 3},
    {"text", 2, 2},         {"scene", 1, 1},   {"interactable", 2, 2},    {"static", 2, 2},
    {"timescale", 1, 1},    {"exists", 1, 1},  {"missing", 1, 1},         {"instance", 2, 2},
    {"enabled", 3, 3},      {"shown", 2, 2},   {"rewarded-earned", 1, 1}, {"fullscreen", 1, 1},
    {"banner", 2, 2},       {"banners", 2, 2}, {"consent-forms", 1, 1},
};

bool isNumber(const std::string& s) {
    if (s.empty()) {
        return false;
    }
    char* end = nullptr;
    std::strtod(s.c_str(), &end);
    return end == s.c_str() + s.size();
}

// A count: a whole number of 0 or more.
bool isCount(const std::string& s) {
    return !s.empty() && s.size() < 10 && s.find_first_not_of("0123456789") == std::string::npos;
}

bool isFrameTime(const std::string& s) {
    const auto slash = s.find('/');
    if (slash == std::string::npos) {
        return isNumber(s) && std::strtod(s.c_str(), nullptr) > 0;
    }
    return isNumber(s.substr(0, slash)) && isNumber(s.substr(slash + 1)) &&
           std::strtod(s.c_str() + slash + 1, nullptr) > 0;
}

// Checks the words of one step; returns an empty string when they are fine.
std::string checkStep(const ScenarioStep& s) {
    const auto& a = s.args;
    if (s.verb == "seed" || s.verb == "memory") {
        if (!isNumber(a[0]) || a[0].find_first_of(".-eE") != std::string::npos) {
            return s.verb + " takes a whole number, not '" + a[0] + "'";
        }
    } else if (s.verb == "frame-time") {
        if (!isFrameTime(a[0])) {
            return "frame-time takes seconds greater than 0, such as 0.02 or 1/60, not '" + a[0] + "'";
        }
    } else if (s.verb == "set-int") {
        if (!isNumber(a[1]) || a[1].find_first_of(".eE") != std::string::npos) {
            return "set-int takes a whole number, not '" + a[1] + "'";
        }
    } else if (s.verb == "set-float" || s.verb == "slider" || s.verb == "axis" || s.verb == "timescale") {
        const std::string& v = s.verb == "timescale" ? a[0] : a[1];
        if (!isNumber(v)) {
            return s.verb + " takes a number, not '" + v + "'";
        }
    } else if (s.verb == "click") {
        if (!isNumber(a[0]) || !isNumber(a[1])) {
            return "click takes a screen position in pixels from the top-left corner, such as click 640 360";
        }
    } else if (s.verb == "screen") {
        if (!isCount(a[0]) || !isCount(a[1]) || std::stoi(a[0]) < 1 || std::stoi(a[1]) < 1 ||
            std::stoi(a[0]) > 16384 || std::stoi(a[1]) > 16384) {
            return "screen takes a width and a height in pixels from 1 to 16384, such as screen 720 1280";
        }
    } else if (s.verb == "key") {
        if (a[1] != "down" && a[1] != "up") {
            return "key takes a key name and 'down' or 'up'";
        }
    } else if (s.verb == "wait") {
        std::string n = a[0];
        if (a.size() == 2) {
            if (a[1] != "frames" && a[1] != "frame" && a[1] != "s") {
                return "wait takes seconds ('wait 2.5') or frames ('wait 10 frames')";
            }
        } else if (!n.empty() && n.back() == 's') {
            n.pop_back();
        }
        if (!isNumber(n) || std::strtod(n.c_str(), nullptr) < 0) {
            return "wait takes a number of seconds or frames, not '" + a[0] + "'";
        }
    } else if (s.verb == "call") {
        const auto open = a[0].find('(');
        if (open == std::string::npos || a[0].back() != ')' || a[0].find('.') > open) {
            return "call takes Class.operation(argument), such as call MenuManager.SelectLevel(3)";
        }
    } else if (s.verb == "static") {
        if (a[0].find('.') == std::string::npos) {
            return "static takes Class.field and a value";
        }
    } else if (s.verb == "network") {
        if (a[0] != "off" && a[0] != "wifi" && a[0] != "mobile") {
            return "network takes off, wifi or mobile, not '" + a[0] + "'";
        }
    } else if (s.verb == "ads" || s.verb == "ads-unit") {
        if (!adFormatFromWord(a[0])) {
            return s.verb + " takes an ad format (banner, interstitial, rewarded, app-open), not '" + a[0] +
                   "'";
        }
        backends::AdBehaviour scratch;
        if (const std::string why = setAdSetting(scratch, a[a.size() - 2], a.back()); !why.empty()) {
            return s.verb + ": " + why;
        }
    } else if (s.verb == "consent") {
        backends::ConsentBehaviour scratch;
        if (const std::string why = setConsentSetting(scratch, a[0], a[1]); !why.empty()) {
            return "consent: " + why;
        }
    } else if (s.verb == "services-check") {
        const bool error = a[0] == "error";
        if ((a[0] != "available" && a[0] != "unavailable" && !error) || (a.size() == 2) != error) {
            return "services-check takes available, unavailable or error \"TEXT\"";
        }
    } else if (s.verb == "remote-config" || s.verb == "ads-file") {
        if (a[0].empty()) {
            return s.verb + " takes a file or an address, not an empty text";
        }
    } else if (s.verb == "stall") {
        if (!isNumber(a[0]) || !(std::strtod(a[0].c_str(), nullptr) >= 0) ||
            !std::isfinite(std::strtod(a[0].c_str(), nullptr))) {
            return "stall takes real seconds of 0 or more, not '" + a[0] + "'";
        }
    } else if (s.verb == "expect") {
        const ExpectRule* rule = nullptr;
        for (const auto& r : kExpects) {
            if (a[0] == r.what) {
                rule = &r;
            }
        }
        if (!rule) {
            return "unknown expectation '" + a[0] + "'";
        }
        const std::size_t n = a.size() - 1;
        if (n < rule->minArgs || n > rule->maxArgs) {
            return "expect " + a[0] + ": wrong number of words";
        }
        if (a[0] == "key") {
            const std::string& type = a[2];
            if (type == "missing" || type == "present") {
                if (n != 2) {
                    return "expect key KEY missing|present takes nothing more";
                }
            } else if (type == "int" || type == "float" || type == "string") {
                if (n != 3) {
                    return "expect key KEY " + type + " takes a value";
                }
                if (type != "string" && !isNumber(a[3])) {
                    return "expect key: '" + a[3] + "' is not a number";
                }
            } else {
                return "expect key KEY takes int, float, string, missing or present";
            }
        }
        if (a[0] == "interactable" && a[2] != "true" && a[2] != "false") {
            return "expect interactable OBJECT true|false";
        }
        if (a[0] == "enabled" && a[3] != "true" && a[3] != "false") {
            return "expect enabled OBJECT Class true|false";
        }
        if (a[0] == "instance" && a[1].find('.') == std::string::npos) {
            return "expect instance Class.field VALUE";
        }
        if (a[0] == "log-count" &&
            (!isNumber(a[2]) || a[2].find_first_not_of("0123456789") != std::string::npos)) {
            return "expect log-count \"TEXT\" takes a whole number of lines";
        }
        if (a[0] == "timescale" && !isNumber(a[1])) {
            return "expect timescale takes a number";
        }
        if (a[0] == "shown") {
            const auto format = adFormatFromWord(a[1]);
            if (!format || *format == game::AdFormat::Banner) {
                return "expect shown takes a full-screen format (interstitial, rewarded, app-open), not '" +
                       a[1] + "'";
            }
        }
        if ((a[0] == "shown" || a[0] == "banners") && !isCount(a[2])) {
            return "expect " + a[0] + " takes a count, not '" + a[2] + "'";
        }
        if ((a[0] == "rewarded-earned" || a[0] == "consent-forms") && !isCount(a[1])) {
            return "expect " + a[0] + " takes a count, not '" + a[1] + "'";
        }
        if (a[0] == "fullscreen" && a[1] != "up" && a[1] != "down") {
            return "expect fullscreen up|down";
        }
        if (a[0] == "banner" && a[2] != "visible" && a[2] != "hidden" && a[2] != "absent") {
            return "expect banner UNIT_ID visible|hidden|absent";
        }
    }
    return {};
}

} // namespace

ScenarioScript parseScenario(const std::string& file, const std::string& text,
                             std::vector<ScriptError>& errors) {
    ScenarioScript script;
    script.file = file;
    int lineNo = 0;
    std::size_t pos = 0;
    bool started = false;
    int lastLine = 1;
    while (pos <= text.size()) {
        const auto end = text.find('\n', pos);
        std::string line = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        pos = end == std::string::npos ? text.size() + 1 : end + 1;
        ++lineNo;
        const auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') {
            continue;
        }
        lastLine = lineNo;
        const auto words = splitWords(line);
        if (!words) {
            errors.push_back({file, lineNo, "a quote is not closed"});
            continue;
        }
        ScenarioStep step;
        step.line = lineNo;
        step.verb = (*words)[0];
        step.args.assign(words->begin() + 1, words->end());
        step.text = line.substr(first);
        const VerbRule* rule = nullptr;
        for (const auto& r : kVerbs) {
            if (step.verb == r.verb) {
                rule = &r;
            }
        }
        if (!rule) {
            errors.push_back({file, lineNo, "unknown command '" + step.verb + "'"});
            continue;
        }
        if (step.args.size() < rule->minArgs || step.args.size() > rule->maxArgs) {
            errors.push_back({file, lineNo,
                              "'" + step.verb + "' takes " + std::to_string(rule->minArgs) +
                                  (rule->maxArgs != rule->minArgs ? " to " + std::to_string(rule->maxArgs)
                                                                  : std::string()) +
                                  " word(s)"});
            continue;
        }
        if (const std::string why = checkStep(step); !why.empty()) {
            errors.push_back({file, lineNo, why});
            continue;
        }
        if (step.verb == "start") {
            if (started) {
                errors.push_back({file, lineNo, "the game is started once"});
                continue;
            }
            started = true;
        } else if (rule->phase == Phase::Setup && started) {
            errors.push_back({file, lineNo, "'" + step.verb + "' belongs before 'start'"});
            continue;
        } else if (rule->phase == Phase::Action && !started) {
            errors.push_back({file, lineNo, "'" + step.verb + "' needs the game started first ('start')"});
            continue;
        }
        script.steps.push_back(std::move(step));
    }
    if (!started && errors.empty()) {
        errors.push_back({file, lastLine, "the script never starts the game ('start' or 'start SCENE')"});
    }
    return script;
}

} // namespace app
