// Holding the mouse's primary button down across frames, for drags: the orbit camera turns while the
// button is held and the look axes move.
#include "rl/Facilities.h"
#include "rl/World.h"
#include "scenario/Commands.h"

namespace app {

void addPointerHoldCommands(CommandTable& t) {
    t.add(Command{"mouse", 1, 1, Phase::Action,
                  [](const auto& a) {
                      return a[0] == "down" || a[0] == "up" ? std::string()
                                                            : std::string("mouse takes 'down' or 'up'");
                  },
                  [](const ScenarioStep& s, RunContext& run) {
                      run.world().facilities().input.setMouseButton(0, s.args[0] == "down");
                  }});
}

} // namespace app
