/*
 * Holds the scenario language's table of commands and expectations, and the access that steps have
 * to the running game. The table is built on first use by letting each concern add its entries,
 * and is constant from then on. `expect` is itself a command: checkExpectation vets its words by
 * the table, and running it evaluates the entry and turns a result that does not hold into a
 * StepFailure.
 */
#include "scenario/Commands.h"

#include "host/GameHost.h"

namespace app {

rl::World& RunContext::world() const {
    rl::World* w = host->world();
    if (!w) {
        throw StepFailure{2, "the game is not started"};
    }
    return *w;
}

backends::SandboxAdNetwork& RunContext::adNetwork() const {
    // Called for its check: it throws when there is no world, before the network is dereferenced.
    world();
    return *host->adNetwork();
}

void RunContext::onPlatform(std::function<void()> apply) {
    if (host->world()) {
        apply();
    } else {
        // Settings queue up in the order given, so of two for the same thing the later one is last
        // in line.
        platformSettings.push_back(std::move(apply));
    }
}

const CommandTable& CommandTable::instance() {
    static const CommandTable table = [] {
        CommandTable t;
        // One line per file of commands.
        addSetupCommands(t);
        addInputCommands(t);
        addTimeCommands(t);
        addObjectCommands(t);
        addAdsCommands(t);
        addRecordExpectations(t);
        addObjectExpectations(t);
        addPointerHoldCommands(t);
        addWindowCommands(t);
        addNetworkCommands(t);
        addServicesCommands(t);
        addServicesExpectations(t);
        t.add(Command{
            "expect", 1, 7, Phase::Action, checkExpectation, [](const ScenarioStep& s, RunContext& run) {
                // Looked up when the step runs. Calling instance() while the table is still being
                // built would re-enter its initialisation, so the add functions must not do it
                // directly.
                const Expectation* e = CommandTable::instance().expectation(s.args[0]);
                if (!e) {
                    throw StepFailure{2, "unknown expectation '" + s.args[0] + "'"};
                }
                const Outcome o = e->evaluate(s.args, run);
                if (!o.ok) {
                    throw StepFailure{1, "expectation failed: " + s.text + "\n  expected: " + o.expected +
                                             "\n  found:    " + o.found};
                }
            }});
        return t;
    }();
    return table;
}

void CommandTable::add(Command command) {
    // The first command of a verb stands, as it would for a reader walking the list.
    commandIndex_.emplace(command.verb, commands_.size());
    // The index entry above has to come first: size() is then this command's position, and its
    // verb has not yet been moved away.
    commands_.push_back(std::move(command));
}

void CommandTable::add(Expectation expectation) {
    expectationIndex_.emplace(expectation.kind, expectations_.size());
    expectations_.push_back(std::move(expectation));
}

const Command* CommandTable::command(std::string_view verb) const {
    // The pointer returned leads into the vector, so a later add() may invalidate it.
    const auto it = commandIndex_.find(verb);
    return it == commandIndex_.end() ? nullptr : &commands_[it->second];
}

const Expectation* CommandTable::expectation(std::string_view kind) const {
    const auto it = expectationIndex_.find(kind);
    return it == expectationIndex_.end() ? nullptr : &expectations_[it->second];
}

std::vector<std::string> CommandTable::expectationKinds() const {
    std::vector<std::string> kinds;
    for (const auto& e : expectations_) {
        kinds.push_back(e.kind);
    }
    return kinds;
}

std::string checkExpectation(const std::vector<std::string>& w) {
    const Expectation* e = CommandTable::instance().expectation(w[0]);
    if (!e) {
        return "unknown expectation '" + w[0] + "'";
    }
    // The limits leave out the kind word, which is w[0] here.
    const std::size_t n = w.size() - 1;
    if (n < e->minArgs || n > e->maxArgs) {
        return "expect " + w[0] + ": wrong number of words";
    }
    return e->check ? e->check(w) : std::string();
}

std::string inQuotes(const std::string& s) {
    return "\"" + s + "\"";
}

} // namespace app
