/*
 * Exposes the bloom settings to reflection.
 */
#include "rl/render/Bloom.h"

#include "rl/Reflection.h"

namespace rl {

void Bloom::describe(ClassBuilder<Bloom>& c) {
    c.field("intensity", &Bloom::intensity).field("threshold", &Bloom::threshold);
}

} // namespace rl
