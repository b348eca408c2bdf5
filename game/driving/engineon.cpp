/*
 * Hides two images when _engine_on is called; an empty reference is skipped and the other still
 * goes.
 */
#include "driving/engineon.h"

#include "driving/StopProcedures.h"

namespace game {

void engineon::describe(rl::ClassBuilder<engineon>& c) {
    c.field("_img_1", &engineon::_img_1)
        .field("_img_2", &engineon::_img_2)
        .op("_engine_on", &engineon::_engine_on);
}

void engineon::_engine_on() {
    setObjectActive(_img_1, false);
    setObjectActive(_img_2, false);
}

} // namespace game
