/*
 * Synthesises the driving scene's nine clips in code and hands each to the resource store under
 * its path constant, so these sounds need no audio files.
 */
#include "driving/DrivingSounds.h"

#include "rl/audio/Synth.h"
#include "rl/resources/Resources.h"

namespace game {

void makeDrivingSounds(rl::Resources& resources) {
    namespace synth = rl::synth;
    // The string given to the synth call is the path constant without its "sounds/" prefix; the
    // constant is the key the clip is stored under, so keep the two in step.
    resources.add(sounds::click, synth::noiseBurst("click", 0.04f, 0.35f, 7));
    resources.add(sounds::engineStart, synth::sweep("engine_start", 45.0f, 120.0f, 1.1f, 0.6f));
    resources.add(sounds::alarm, synth::sweep("alarm", 620.0f, 940.0f, 0.7f, 0.45f));
    resources.add(sounds::coin, synth::sweep("coin", 1320.0f, 1980.0f, 0.18f, 0.4f));
    resources.add(sounds::levelComplete, synth::horn("level_complete", 523.25f, 0.9f, {0.5f, 0.25f}, 0.45f));
    resources.add(sounds::levelFailed, synth::sweep("level_failed", 392.0f, 196.0f, 0.9f, 0.45f));
    resources.add(sounds::ambient, synth::engineHum("ambient_city", 9.0f, 3.0f, 0.12f, 3));
    resources.add(sounds::horn, synth::horn("horn", 311.0f, 0.6f, {0.6f, 0.45f, 0.3f, 0.2f}, 0.5f));
    resources.add(sounds::busEngine, synth::engineHum("bus_engine", 26.0f, 1.5f, 0.5f, 5));
}

} // namespace game
