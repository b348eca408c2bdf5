// The ads sandbox settings file.
#include "FuzzSetup.h"
#include "host/AdsSandboxFile.h"

#include <string>
#include <vector>

ROUTELINE_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Collected only because the parser needs somewhere to report; the harness asks just that
    // parsing returns normally.
    std::vector<std::string> problems;
    (void)app::parseAdsSandbox(fuzz::text(data, size), "fuzz.json", problems);
    return 0;
}
