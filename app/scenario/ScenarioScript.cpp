/*
 * Turns a scenario's text into a list of checked steps. parseScenario walks the text line by line,
 * splits each line with splitWords, looks the verb up in CommandTable, then tests the word count,
 * the words themselves and the line's place relative to 'start', in that order. A line that fails
 * is reported with its number and left out of the script, and reading goes on. Steps can therefore
 * come back alongside errors, so a caller has to look at errors before playing them.
 */
#include "ScenarioScript.h"

#include "host/GameHost.h"
#include "scenario/Commands.h"

namespace app {

// inWord, not the buffer's length, tells whether a word is open, so "" yields an empty word. A
// quoted part joins whatever touches it: a"b c"d is the one word ab cd.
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
                // A backslash takes the next character literally, except that \n becomes a line
                // break. As the last character of the line it is kept as itself, and the quote
                // then counts as unclosed.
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

ScenarioScript parseScenario(const std::string& file, const std::string& text,
                             std::vector<ScriptError>& errors) {
    // Names in the script are checked against the game's classes and fields.
    registerClasses();
    ScenarioScript script;
    script.file = file;
    int lineNo = 0;
    std::size_t pos = 0;
    bool started = false;
    int lastLine = 1;
    // The <= gives even an empty text one pass; after the last line pos becomes size + 1, which
    // ends the loop.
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
        // Index 0 exists because blank lines were skipped above, using the same separators as
        // splitWords.
        step.verb = (*words)[0];
        step.args.assign(words->begin() + 1, words->end());
        step.text = line.substr(first);
        const Command* rule = CommandTable::instance().command(step.verb);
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
        // Runs after the word count is known to fit, so a check may index its required words.
        if (const std::string why = rule->check ? rule->check(step.args) : std::string(); !why.empty()) {
            errors.push_back({file, lineNo, why});
            continue;
        }
        // 'start' is recognised by its verb before the phases are looked at, since it is what
        // divides Setup from Action.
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
    // Reported only when nothing else is wrong, as a rejected 'start' line would also leave
    // started false.
    if (!started && errors.empty()) {
        errors.push_back({file, lastLine, "the script never starts the game ('start' or 'start SCENE')"});
    }
    return script;
}

} // namespace app
