/*
 * Turns a JSON settings file into the behaviour of the sandbox ad network, its consent flow and
 * the reachability probes. Ads, consent and network settings each have a table that pairs a key
 * with a setter; a setter checks one JSON value and either writes the field or returns what is
 * wrong with it. The parser walks the document with these tables and collects problems as it goes,
 * so one bad value doesn't stop the rest from being read. Loading adds file access and logging
 * around the parser, and the two apply functions pass the finished settings on to the backends.
 * The check function runs the same load and picks its problems out of the log.
 */
#include "host/AdsSandboxFile.h"

#include "backends/ads/SandboxAdNetwork.h"
#include "backends/ads/SandboxConsent.h"
#include "backends/ads/SandboxReachability.h"
#include "backends/net/HttpProbe.h"
#include "rl/Log.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <utility>

namespace app {

namespace {

using Json = nlohmann::json;

// The formats under their keys in the file.
const std::pair<const char*, game::AdFormat> kFormatKeys[] = {
    {"banner", game::AdFormat::Banner},
    {"interstitial", game::AdFormat::Interstitial},
    {"rewarded", game::AdFormat::Rewarded},
    {"appOpen", game::AdFormat::AppOpen},
};

// Compares the key exactly, case included, with the four names in the table. An unknown key gives
// nullopt, which the parser turns into a problem of its own.
std::optional<game::AdFormat> formatFromKey(std::string_view key) {
    for (const auto& [name, format] : kFormatKeys) {
        if (key == name) {
            return format;
        }
    }
    return std::nullopt;
}

// A value as the problem line shows it: its JSON text, cut short when long.
std::string shown(const Json& value) {
    std::string text = value.dump();
    // Text of up to 40 bytes is shown whole. A longer one keeps 37 bytes and gets three dots, so
    // the result is 40 bytes again.
    if (text.size() > 40) {
        text = text.substr(0, 37) + "...";
    }
    return text;
}

// Sets one setting from a JSON value; what is wrong with the value, or nothing when it was taken.
template <class T> using Setter = std::function<std::optional<std::string>(const Json&, T&)>;

// One row of a settings table: the JSON key and the setter that checks and stores its value.
// Reader::settings finds rows by key, so their order in a table doesn't matter.
template <class T> struct Field {
    const char* key;
    Setter<T> set;
};

// Builds a setter for a number between min and max, both included. The lambda keeps the `wanted`
// pointer and not a copy of its text, so pass a string literal or something else that outlives the
// setter. With fillRate, 1.5 gives "wants a share from 0 to 1, not 1.5" and the field stays as it
// was.
template <class T, class M> Setter<T> number(M T::*member, double min, double max, const char* wanted) {
    return [member, min, max, wanted](const Json& v, T& into) -> std::optional<std::string> {
        // The type test has to come first: get<double>() throws on a string or an object, and the
        // short circuit keeps it from being reached.
        if (!v.is_number() || v.get<double>() < min || v.get<double>() > max) {
            return std::string("wants ") + wanted + ", not " + shown(v);
        }
        into.*member = static_cast<M>(v.get<double>());
        return std::nullopt;
    };
}

template <class T> Setter<T> share(float T::*member) {
    return number<T, float>(member, 0.0, 1.0, "a share from 0 to 1");
}

template <class T> Setter<T> seconds(double T::*member) {
    return number<T, double>(member, 0.0, std::numeric_limits<double>::max(), "seconds of 0 or more");
}

// Builds a setter for an integer from `min` up to the largest value M holds, so the cast into the
// member can't overflow. A number written with a fraction, even 3.0, is refused because JSON reads
// it as a float.
template <class T, class M> Setter<T> whole(M T::*member, long long min) {
    return [member, min](const Json& v, T& into) -> std::optional<std::string> {
        // The parser stores non-negative integers as unsigned 64-bit values. One above the long
        // long maximum, such as 9223372036854775808, would turn negative in get<long long>() and
        // could then pass the upper limit, so it is caught before that conversion.
        const bool tooBig = v.is_number_unsigned() &&
                            v.get<unsigned long long>() >
                                static_cast<unsigned long long>(std::numeric_limits<long long>::max());
        if (!v.is_number_integer() || tooBig || v.get<long long>() < min ||
            v.get<long long>() > static_cast<long long>(std::numeric_limits<M>::max())) {
            return std::string(min == 0 ? "wants a whole number of 0 or more" : "wants a whole number") +
                   ", not " + shown(v);
        }
        into.*member = static_cast<M>(v.get<long long>());
        return std::nullopt;
    };
}

template <class T> Setter<T> text(std::string T::*member) {
    return [member](const Json& v, T& into) -> std::optional<std::string> {
        if (!v.is_string()) {
            return "wants a text (\"\" for none), not " + shown(v);
        }
        into.*member = v.get<std::string>();
        return std::nullopt;
    };
}

template <class T> Setter<T> flag(bool T::*member) {
    return [member](const Json& v, T& into) -> std::optional<std::string> {
        if (!v.is_boolean()) {
            return "wants true or false, not " + shown(v);
        }
        into.*member = v.get<bool>();
        return std::nullopt;
    };
}

// A consent status by name or number; `allowed` limits which.
template <class T>
Setter<T> status(game::ConsentStatus T::*member, std::vector<game::ConsentStatus> allowed,
                 const char* wanted) {
    // An integer is turned into text and looked up like a name, so 2, "2" and "required" all give
    // Required. The list is moved into the lambda because the setter lives on in a static table
    // after this call returns.
    return
        [member, allowed = std::move(allowed), wanted](const Json& v, T& into) -> std::optional<std::string> {
            std::optional<game::ConsentStatus> s;
            if (v.is_string()) {
                s = consentStatusFromName(v.get<std::string>());
            } else if (v.is_number_integer()) {
                s = consentStatusFromName(std::to_string(v.get<long long>()));
            }
            if (!s || std::find(allowed.begin(), allowed.end(), *s) == allowed.end()) {
                return std::string("wants ") + wanted + ", not " + shown(v);
            }
            into.*member = *s;
            return std::nullopt;
        };
}

using backends::AdBehaviour;
using backends::ConsentBehaviour;

// The table is built on the first call and lives until the program ends, so the reference stays
// valid. The error codes start at the int minimum because negative codes are allowed, while
// valueMicros starts at 0.
const std::vector<Field<AdBehaviour>>& adFields() {
    static const std::vector<Field<AdBehaviour>> fields = {
        {"fillRate", share(&AdBehaviour::fillRate)},
        {"loadLatency", seconds(&AdBehaviour::loadLatency)},
        {"loadError", text(&AdBehaviour::loadError)},
        {"loadErrorCode", whole(&AdBehaviour::loadErrorCode, std::numeric_limits<int>::min())},
        {"showError", text(&AdBehaviour::showError)},
        {"showErrorCode", whole(&AdBehaviour::showErrorCode, std::numeric_limits<int>::min())},
        {"displaySeconds", seconds(&AdBehaviour::displaySeconds)},
        {"watchToEnd", flag(&AdBehaviour::watchToEnd)},
        {"earlyCloseSeconds", seconds(&AdBehaviour::earlyCloseSeconds)},
        {"clickThrough", flag(&AdBehaviour::clickThrough)},
        {"valueMicros", whole(&AdBehaviour::valueMicros, 0)},
    };
    return fields;
}

const std::vector<Field<ConsentBehaviour>>& consentFields() {
    using game::ConsentStatus;
    // Both status fields share one setter but allow different values: "not-required" is taken for
    // `status` and refused for `choice`, which has to end as obtained or required.
    static const std::vector<Field<ConsentBehaviour>> fields = {
        {"status", status(&ConsentBehaviour::status,
                          {ConsentStatus::Unknown, ConsentStatus::NotRequired, ConsentStatus::Required,
                           ConsentStatus::Obtained},
                          "undetermined, not-required, required, obtained or 0 to 3")},
        {"updateLatency", seconds(&ConsentBehaviour::updateLatency)},
        {"updateError", text(&ConsentBehaviour::updateError)},
        {"updateErrorCode", whole(&ConsentBehaviour::updateErrorCode, std::numeric_limits<int>::min())},
        {"formError", text(&ConsentBehaviour::formError)},
        {"formErrorCode", whole(&ConsentBehaviour::formErrorCode, std::numeric_limits<int>::min())},
        {"formSeconds", seconds(&ConsentBehaviour::formSeconds)},
        {"choice", status(&ConsentBehaviour::choice, {ConsentStatus::Obtained, ConsentStatus::Required},
                          "obtained or required")},
        {"deviceHashedId", text(&ConsentBehaviour::deviceHashedId)},
    };
    return fields;
}

// Like text(), but a value that isn't empty must also pass probeUrlProblem, whose message becomes
// the problem. The empty string skips that test because it means that no address is set.
template <class T> Setter<T> address(std::string T::*member) {
    return [member](const Json& v, T& into) -> std::optional<std::string> {
        if (!v.is_string()) {
            return "wants an http:// or https:// address (\"\" for none), not " + shown(v);
        }
        const std::string url = v.get<std::string>();
        if (!url.empty()) {
            if (const auto why = probeUrlProblem(url)) {
                return *why;
            }
        }
        into.*member = url;
        return std::nullopt;
    };
}

// The lower limit of probeTimeout matches the whole milliseconds that applyNetworkSettings
// converts it to: 0.001 seconds becomes 1 ms, and anything smaller would be cut to 0.
const std::vector<Field<NetworkSettings>>& networkFields() {
    static const std::vector<Field<NetworkSettings>> fields = {
        {"online", flag(&NetworkSettings::online)},
        {"latency", seconds(&NetworkSettings::latency)},
        {"probeUrl", address(&NetworkSettings::probeUrl)},
        {"secondProbeUrl", address(&NetworkSettings::secondProbeUrl)},
        {"probeTimeout", number<NetworkSettings, double>(&NetworkSettings::probeTimeout, 0.001, 600.0,
                                                         "seconds from 0.001 to 600")},
    };
    return fields;
}

// Collects the problems of one document, each with the file name and the path of the value. It
// holds references to the caller's name and list, so both must outlive it.
class Reader {
public:
    Reader(const std::string& file, std::vector<std::string>& problems) : file_(file), problems_(problems) {}

    void problem(const std::string& path, const std::string& what) {
        problems_.push_back("ads sandbox settings \"" + file_ + "\": " + path + ": " + what);
    }

    // Records the problem itself when the value is no object, so a caller only has to skip the
    // value and must not report it again.
    bool isObject(const Json& v, const std::string& path) {
        if (!v.is_object()) {
            problem(path, "wants an object of settings, not " + shown(v) + "; it keeps its defaults");
            return false;
        }
        return true;
    }

    // Reads an object's settings by the table; `skip` names a key read elsewhere.
    template <class T>
    void settings(const Json& object, const std::string& path, const std::vector<Field<T>>& fields, T& into,
                  const char* skip = nullptr) {
        if (!isObject(object, path)) {
            return;
        }
        // Each key stands alone: an unknown or refused one is reported and the loop goes on. Since
        // a setter writes only on success, a refused value leaves what `into` held before the
        // call. The keys come in sorted order, not in file order, and so do the problems.
        for (const auto& [key, value] : object.items()) {
            if (skip && key == skip) {
                continue;
            }
            const Field<T>* field = nullptr;
            for (const auto& f : fields) {
                if (key == f.key) {
                    field = &f;
                }
            }
            if (!field) {
                problem(path + "." + key, "is not a setting here; it is left out");
            } else if (const auto wrong = field->set(value, into)) {
                problem(path + "." + key, *wrong + "; it keeps its default");
            }
        }
    }

private:
    const std::string& file_;
    std::vector<std::string>& problems_;
};

} // namespace

// Takes the digits as text too, which lets the consent setter send numbers through the same
// lookup. The match is exact, so "Required" or "02" gives nullopt.
std::optional<game::ConsentStatus> consentStatusFromName(std::string_view name) {
    using game::ConsentStatus;
    if (name == "undetermined" || name == "0") {
        return ConsentStatus::Unknown;
    }
    if (name == "not-required" || name == "1") {
        return ConsentStatus::NotRequired;
    }
    if (name == "required" || name == "2") {
        return ConsentStatus::Required;
    }
    if (name == "obtained" || name == "3") {
        return ConsentStatus::Obtained;
    }
    return std::nullopt;
}

AdsSandboxSettings parseAdsSandbox(std::string_view text, const std::string& fileName,
                                   std::vector<std::string>& problems) {
    AdsSandboxSettings out;
    Reader reader(fileName, problems);
    // With exceptions turned off, broken text gives a discarded value instead of a throw. Empty
    // text ends up here as well.
    const Json document = Json::parse(text, nullptr, false);
    if (document.is_discarded()) {
        problems.push_back("ads sandbox settings \"" + fileName +
                           "\": not valid JSON; the sandbox keeps its defaults");
        return out;
    }
    if (!document.is_object()) {
        problems.push_back("ads sandbox settings \"" + fileName + "\": a JSON " + document.type_name() +
                           ", not an object; the sandbox keeps its defaults");
        return out;
    }
    // This pass reads startLatency and reports unknown top-level keys. The four section names are
    // only let through here; their contents are read further down.
    for (const auto& [key, value] : document.items()) {
        if (key == "startLatency") {
            if (!value.is_number() || value.get<double>() < 0) {
                reader.problem(key,
                               "wants seconds of 0 or more, not " + shown(value) + "; it keeps its default");
            } else {
                out.startLatency = value.get<double>();
            }
        } else if (key != "formats" && key != "units" && key != "consent" && key != "network") {
            reader.problem(key, "is not a setting here; it is left out");
        }
    }
    // Formats first: a unit may start from its format's behaviour.
    if (const auto formats = document.find("formats");
        formats != document.end() && reader.isObject(*formats, "formats")) {
        for (const auto& [key, value] : formats->items()) {
            const auto format = formatFromKey(key);
            if (!format) {
                reader.problem(
                    "formats." + key,
                    "is not an ad format (banner, interstitial, rewarded, appOpen); it is left out");
                continue;
            }
            // The map starts with an entry for each of the four formats, so the settings are laid
            // over defaults that are already there.
            reader.settings(value, "formats." + key, adFields(), out.formats[*format]);
        }
    }
    if (const auto units = document.find("units");
        units != document.end() && reader.isObject(*units, "units")) {
        for (const auto& [unit, value] : units->items()) {
            const std::string path = "units[\"" + unit + "\"]";
            // The unit is built in a local copy and stored once it has been read. Its `format`
            // must be handled before the other settings, because copying the format's behaviour
            // replaces every field; in key order "fillRate" comes before "format" and would be
            // lost.
            AdBehaviour behaviour;
            if (value.is_object()) {
                if (const auto format = value.find("format"); format != value.end()) {
                    const auto f =
                        format->is_string() ? formatFromKey(format->get<std::string>()) : std::nullopt;
                    if (f) {
                        // For example, if formats.rewarded sets fillRate to 0.5, a unit with
                        // format "rewarded" and loadLatency 2 ends with both values, and its other
                        // fields are those of the rewarded format.
                        behaviour = out.formats[*f];
                    } else {
                        reader.problem(path + ".format",
                                       "wants banner, interstitial, rewarded or appOpen, not " +
                                           shown(*format) + "; the unit starts from the defaults");
                    }
                }
            }
            if (value.is_object()) {
                // `format` was used above and is no row of the ad table, so without the skip it
                // would be reported as an unknown setting.
                reader.settings(value, path, adFields(), behaviour, "format");
                out.units[unit] = behaviour;
            } else {
                // Called only to record the problem. The unit gets no entry, so applyAdsSandbox
                // sets no behaviour for it.
                reader.isObject(value, path);
            }
        }
    }
    if (const auto consent = document.find("consent"); consent != document.end()) {
        reader.settings(*consent, "consent", consentFields(), out.consent);
    }
    if (const auto network = document.find("network"); network != document.end()) {
        reader.settings(*network, "network", networkFields(), out.network);
    }
    return out;
}

AdsSandboxSettings loadAdsSandboxFile(const std::filesystem::path& file, bool required) {
    const std::string name = file.string();
    std::error_code ec;
    // The error_code overload doesn't throw; a path that can't be looked up counts as missing and
    // follows the same `required` rule.
    if (!std::filesystem::exists(file, ec)) {
        if (required) {
            rl::logError("ads sandbox settings \"" + name +
                         "\": there is no such file; the sandbox keeps its defaults");
        }
        return {};
    }
    std::ifstream in(file, std::ios::binary);
    // Opening a directory as a stream can succeed on some platforms, so the stream state alone
    // doesn't prove that there is a file to read.
    if (!std::filesystem::is_regular_file(file, ec) || !in) {
        rl::logError("ads sandbox settings \"" + name +
                     "\": the file can't be read; the sandbox keeps its defaults");
        return {};
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::vector<std::string> problems;
    AdsSandboxSettings settings = parseAdsSandbox(text.str(), name, problems);
    for (const std::string& p : problems) {
        rl::logError(p);
    }
    return settings;
}

// Sets the behaviour of every format held in the settings, then those of the listed units. The
// network section isn't used here; applyNetworkSettings takes it.
void applyAdsSandbox(const AdsSandboxSettings& settings, backends::SandboxAdNetwork& network,
                     backends::SandboxConsent& consent) {
    network.startLatency = settings.startLatency;
    for (const auto& [format, behaviour] : settings.formats) {
        network.setBehaviour(format, behaviour);
    }
    for (const auto& [unit, behaviour] : settings.units) {
        network.setUnitBehaviour(unit, behaviour);
    }
    consent.behaviour = settings.consent;
}

std::optional<std::string> probeUrlProblem(std::string_view url) {
    if (!url.starts_with("http://") && !url.starts_with("https://")) {
        return "wants an http:// or https:// address, not \"" + std::string(url) + "\"";
    }
    // The scheme test above guarantees that "://" is found, so the offset is valid. What remains
    // must start with a host: nothing at all, a leading slash, or a blank or line break anywhere
    // in it is refused.
    const std::string_view rest = url.substr(url.find("://") + 3);
    if (rest.empty() || rest.front() == '/' || rest.find_first_of(" \t\r\n") != std::string_view::npos) {
        return "the address \"" + std::string(url) + "\" names no host";
    }
    return std::nullopt;
}

void applyNetworkSettings(const NetworkSettings& settings, const std::string& probeUrlFlag,
                          backends::SandboxReachability& sandbox, backends::HttpProbe& http) {
    sandbox.setOnline(settings.online);
    sandbox.latency = settings.latency;
    std::string url = settings.probeUrl;
    if (!probeUrlFlag.empty()) {
        // The file's addresses were checked while parsing, but the command line's is checked only
        // here. If it is refused, the file's address stays in use.
        if (const auto why = probeUrlProblem(probeUrlFlag)) {
            rl::logError("--probe-url: " + *why + "; it is left out");
        } else {
            url = probeUrlFlag;
        }
    }
    // The second address counts only beside a main one. With no main address both are passed as
    // empty, even if the file gives a second.
    http.setAddresses(url, url.empty() ? std::string() : settings.secondProbeUrl);
    // The cast drops fractions of a millisecond: 5.0 seconds gives 5000 ms and 0.0019 gives 1 ms.
    http.setTimeout(std::chrono::milliseconds(static_cast<long long>(settings.probeTimeout * 1000.0)));
}

// Runs the real load with an extra log sink and throws the settings away, so the messages are the
// very ones the game logs. The sink is removed again before its entries are read.
std::vector<std::string> checkAdsSandboxFile(const std::filesystem::path& file, bool required) {
    auto capture = std::make_shared<rl::CaptureSink>();
    rl::logger().addSink(capture);
    loadAdsSandboxFile(file, required);
    rl::logger().removeSink(capture);
    std::vector<std::string> problems;
    for (const auto& entry : capture->entries()) {
        if (entry.level >= rl::LogLevel::Warning) {
            problems.push_back(entry.text);
        }
    }
    return problems;
}

} // namespace app
