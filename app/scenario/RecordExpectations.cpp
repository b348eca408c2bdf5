// Expectations on what the run has recorded and on the world as a whole: saved keys, log lines,
// sounds played, addresses opened, the scene, the time scale, and the world readings.
#include "host/GameHost.h"
#include "rl/Facilities.h"
#include "rl/Log.h"
#include "rl/World.h"
#include "scenario/Commands.h"
#include "scenario/Numbers.h"
#include "scenario/Readings.h"

#include <cmath>
#include <sstream>

namespace app {

namespace {

// Six significant digits, the stream's default, so a float 0.1 widened to double shows as 0.1 and
// not 0.10000000149. The text goes into messages only; comparisons are made on the numbers
// themselves.
std::string shown(double v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

// Counts captured lines from the log mark on, so what was written before the mark doesn't count.
// Without `starting` the whole line must equal the text; with it, rfind from position 0 can match
// only at the line's start, which makes it a prefix test without searching the rest.
std::size_t countLines(RunContext& run, const std::string& text, bool starting) {
    std::size_t n = 0;
    const auto entries = run.capture->entries();
    for (std::size_t i = run.logMark; i < entries.size(); ++i) {
        const std::string& line = entries[i].text;
        n += (starting ? line.rfind(text, 0) == 0 : line == text) ? 1u : 0u;
    }
    return n;
}

} // namespace

// Each entry gives a name, the least and the most words after it, a check that returns what is
// wrong, and a test that gives the Outcome. In both lambdas a[0] is the expectation's own name and
// a[1] its first word. The tests dereference what readInt, readFloat and readCount return without
// looking, so they rely on the check having accepted the same words first; loosening a check means
// guarding its test too.
void addRecordExpectations(CommandTable& t) {
    t.add(Expectation{
        "key", 2, 3,
        [](const auto& a) {
            const std::string& type = a[2];
            // Words after the name: `key best int 5` gives 3 and `key best missing` gives 2, which
            // is why the two forms are checked against different counts.
            const std::size_t n = a.size() - 1;
            if (type == "missing" || type == "present") {
                return n != 2 ? std::string("expect key KEY missing|present takes nothing more")
                              : std::string();
            }
            if (type != "int" && type != "float" && type != "string") {
                return std::string("expect key KEY takes int, float, string, missing or present");
            }
            if (n != 3) {
                return "expect key KEY " + type + " takes a value";
            }
            std::string why;
            if (type == "int" && !readInt(a[3], why)) {
                // The reader's general "not a number" reason is replaced by one that quotes the
                // word. Its other reasons are passed on as they are.
                return "expect key: " + (why.find("not a number") != std::string::npos
                                             ? "'" + a[3] + "' is not a number"
                                             : why);
            }
            if (type == "float" && !readFloat(a[3], why)) {
                return "expect key: " + (why.find("not a number") != std::string::npos
                                             ? "'" + a[3] + "' is not a number"
                                             : why);
            }
            return std::string();
        },
        [](const auto& a, RunContext& run) {
            game::SettingsStore& store = run.host->store();
            const std::string& key = a[1];
            const std::string& type = a[2];
            if (type == "missing" || type == "present") {
                // Uses the script's own two words for what was found, so one comparison with
                // `type` serves both forms and the same word can be shown in the message.
                const std::string found = store.HasKey(key) ? "present" : "missing";
                return Outcome{found == type, type, found};
            }
            std::string why;
            if (type == "int") {
                const auto v = store.GetInt(key);
                return Outcome{v == *readInt(a[3], why), a[3], std::to_string(v)};
            }
            if (type == "float") {
                const float v = store.GetFloat(key);
                const auto e = static_cast<float>(*readFloat(a[3], why));
                // The tolerance is relative above 1 and absolute below it: an expected 1000 allows
                // a difference of 0.01, an expected 0.5 allows 0.00001. Without the floor of 1, an
                // expected 0 would allow no difference at all.
                return Outcome{std::fabs(v - e) <= 1e-5f * std::max(1.0f, std::fabs(e)), a[3], shown(v)};
            }
            const std::string v = store.GetString(key);
            // Compared exactly, case and spaces included; the quotes make an empty text or a
            // trailing space visible in the message.
            return Outcome{v == a[3], inQuotes(a[3]), inQuotes(v)};
        }});
    // Both words share one test, which looks at a[0] to learn which of them it serves. For
    // `no-log` the right side is false, so an unseen line gives false == false and passes.
    for (const char* kind : {"log", "no-log"}) {
        t.add(Expectation{kind, 1, 1, {}, [](const auto& a, RunContext& run) {
                              const bool seen = run.capture->contains(a[1], run.logMark);
                              return Outcome{seen == (a[0] == "log"),
                                             (a[0] == "log" ? "the line " : "no line ") + inQuotes(a[1]),
                                             seen ? "it was written" : "it was not written"};
                          }});
    }
    t.add(Expectation{"log-count", 2, 2,
                      [](const auto& a) {
                          std::string why;
                          return readCount(a[2], why)
                                     ? std::string()
                                     : "expect log-count \"TEXT\" takes a whole number of lines";
                      },
                      [](const auto& a, RunContext& run) {
                          // Whole lines only: a line that merely contains or begins with the text
                          // isn't counted here.
                          const std::size_t n = countLines(run, a[1], false);
                          return Outcome{std::to_string(n) == a[2], a[2] + " line(s) " + inQuotes(a[1]),
                                         std::to_string(n) + " such line(s)"};
                      }});
    for (const char* kind : {"log-starting", "no-log-starting"}) {
        t.add(Expectation{kind, 1, 1, {}, [](const auto& a, RunContext& run) {
                              const std::size_t n = countLines(run, a[1], true);
                              const bool want = a[0] == "log-starting";
                              // With no matching lines n > 0 is false, which fails `log-starting`
                              // and passes `no-log-starting`. One match turns both round.
                              return Outcome{(n > 0) == want,
                                             (want ? "a line starting " : "no line starting ") +
                                                 inQuotes(a[1]),
                                             std::to_string(n) + " such line(s)"};
                          }});
    }
    t.add(Expectation{"scene", 1, 1, {}, [](const auto& a, RunContext& run) {
                          const rl::Scene* scene = run.world().activeScene();
                          // With no active scene the expectation fails instead of following a null
                          // pointer. The bare word none, without quotes, sets that case apart from
                          // a scene that is really called "none".
                          return Outcome{scene && scene->name() == a[1], inQuotes(a[1]),
                                         scene ? inQuotes(scene->name()) : "none"};
                      }});
    t.add(Expectation{
        "timescale", 1, 1,
        [](const auto& a) {
            std::string why;
            return readFloat(a[1], why) ? std::string() : "expect timescale takes a number: " + why;
        },
        [](const auto& a, RunContext& run) {
            const float v = run.world().timeScale();
            std::string why;
            // The written number is narrowed to float before the subtraction, so 0.3 in the script
            // meets a time scale of 0.3f with a difference of zero. The tolerance is absolute,
            // whatever the size of the number.
            return Outcome{std::fabs(v - static_cast<float>(*readFloat(a[1], why))) < 1e-6f, a[1], shown(v)};
        }});
    // A sound started since the mark: `expect played CLIP` (at least once) or `expect played CLIP N`.
    t.add(Expectation{
        "played", 1, 2,
        [](const auto& a) {
            std::string why;
            // Three words mean that a count was given; with only the clip there is nothing to
            // check.
            return a.size() == 3 && !readCount(a[2], why) ? "expect played CLIP N: " + why : std::string();
        },
        [](const auto& a, RunContext& run) {
            const auto& played = run.world().facilities().audio.played();
            long long n = 0;
            std::string clips;
            // Starts before the mark are skipped, and a mark past the end of the list leaves
            // nothing to count.
            for (std::size_t i = std::min(run.soundMark, played.size()); i < played.size(); ++i) {
                n += played[i].clip == a[1] ? 1 : 0;
            }
            std::string why;
            const bool any = a.size() == 2;
            const long long want = any ? 1 : *readCount(a[2], why);
            // Without N one start or more is enough, but N is exact: after three starts of a clip,
            // `played CLIP` passes and `played CLIP 2` fails.
            return Outcome{any ? n >= 1 : n == want,
                           (any ? std::string("at least 1") : a[2]) + " play(s) of " + inQuotes(a[1]),
                           std::to_string(n)};
        }});
    // An address passed on to the browser since the mark.
    t.add(Expectation{"opened", 1, 1, {}, [](const auto& a, RunContext& run) {
                          const auto& urls = run.world().facilities().application.openedURLs();
                          std::string all;
                          bool seen = false;
                          // Goes on after a match, because the list of every address opened since
                          // the mark is what the message shows.
                          for (std::size_t i = std::min(run.urlMark, urls.size()); i < urls.size(); ++i) {
                              seen = seen || urls[i] == a[1];
                              all += (all.empty() ? "" : ", ") + inQuotes(urls[i]);
                          }
                          return Outcome{seen, "the address " + inQuotes(a[1]) + " opened",
                                         all.empty() ? "none opened" : all};
                      }});
    // The world's readings: `expect value quality 2`, `expect value audio.volume < 0.5`.
    t.add(Expectation{"value", 2, 4,
                      [](const auto& a) {
                          // The order matters: the path gives the type, the words from a[2] on
                          // give the comparison, and only then can the two be checked against each
                          // other. In `value audio.volume < 0.5` the path is a[1] and the
                          // comparison takes two words; `between A B` takes three, hence the limit
                          // of 4.
                          ValueType type;
                          if (std::string why = checkWorldPath(a[1], type); !why.empty()) {
                              return "expect value: " + why;
                          }
                          Comparison c;
                          if (std::string why = parseComparison(a, 2, c); !why.empty()) {
                              return "expect value " + a[1] + ": " + why;
                          }
                          if (std::string why = checkComparison(type, c); !why.empty()) {
                              return "expect value " + a[1] + ": " + why;
                          }
                          return std::string();
                      },
                      [](const auto& a, RunContext& run) {
                          Comparison c;
                          // The result is dropped because the check has already parsed these same
                          // words. The world is read here, at the moment of the test, so the value
                          // is the current one.
                          parseComparison(a, 2, c);
                          return compare(readWorldPath(a[1], run), c);
                      }});
}

} // namespace app
