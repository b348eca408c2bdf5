#pragma once

// What every harness shares: the game's classes registered once, and the log kept quiet (a line per
// rejected input would cost more than the parse).

#include "host/GameHost.h"
#include "rl/Log.h"

#include <cstdint>
#include <string_view>

namespace fuzz {

inline void quietSetup() {
    static const bool done = [] {
        rl::logger().clearSinks();
        app::registerClasses();
        return true;
    }();
    (void)done;
}

inline std::string_view text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

} // namespace fuzz

#define ROUTELINE_FUZZ_INIT                                                                                  \
    extern "C" int LLVMFuzzerInitialize(int*, char***) {                                                     \
        fuzz::quietSetup();                                                                                  \
        return 0;                                                                                            \
    }
