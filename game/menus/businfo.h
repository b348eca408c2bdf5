#pragma once

#include "rl/Component.h"
#include "rl/Reflection.h"

#include <string>
#include <vector>

namespace game {

// One bus of the store's showroom as the store shows it: its name and its stat values (entries 0 to 2
// fill the store's three stat bars). A record the designer fills in, kept on the bus it describes.
class businfo : public rl::Component {
public:
    std::string bus_names;
    std::vector<float> values;

    static void describe(rl::ClassBuilder<businfo>& c);
};

} // namespace game
