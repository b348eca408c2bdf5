// Scenario scripts: the reader must turn any text into a script or a list of errors, each naming the
// script and one of its lines.
#include "FuzzSetup.h"
#include "scenario/ScenarioScript.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

ROUTELINE_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<app::ScriptError> errors;
    const std::string text(fuzz::text(data, size));
    (void)app::parseScenario("fuzz.scn", text, errors);
    // Every error names the script and a line of it, and says something.
    const auto lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
    for (const auto& e : errors) {
        if (e.file != "fuzz.scn" || e.line < 1 || e.line > lines || e.message.empty() ||
            !e.format().starts_with("fuzz.scn:" + std::to_string(e.line) + ": ")) {
            std::abort();
        }
    }
    return 0;
}
