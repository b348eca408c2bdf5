// Scenario scripts: the reader must turn any text into a script or a list of errors.
#include "FuzzSetup.h"
#include "scenario/ScenarioScript.h"

#include <string>
#include <vector>

ROUTELINE_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<app::ScriptError> errors;
    const std::string text(fuzz::text(data, size));
    (void)app::parseScenario("fuzz.scn", text, errors);
    for (const auto& e : errors) {
        (void)e.format();
    }
    return 0;
}
