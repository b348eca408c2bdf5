#pragma once

#include "rl/audio/AudioClip.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The game's sounds are made, not shipped: these build clips from a few parameters, the same samples
// for the same parameters on every run. Every clip fades in and out over a few milliseconds so that it
// starts and ends without a click; amplitudes are peak values in [0, 1].
namespace rl::synth {

// A sine tone.
std::shared_ptr<AudioClip> tone(std::string name, float frequencyHz, float seconds, float amplitude = 0.5f);
// A sine whose pitch glides linearly from one frequency to another (a whistle, a chime, an alarm).
std::shared_ptr<AudioClip> sweep(std::string name, float fromHz, float toHz, float seconds,
                                 float amplitude = 0.5f);
// White noise that dies away (a click, a thud, a crash), from its own seed.
std::shared_ptr<AudioClip> noiseBurst(std::string name, float seconds, float amplitude = 0.5f,
                                      std::uint32_t seed = 1);
// A horn: a fundamental and its harmonics, harmonic k at harmonics[k-2] of the fundamental's level
// (empty: 1/k for the 2nd to the 6th).
std::shared_ptr<AudioClip> horn(std::string name, float fundamentalHz, float seconds,
                                std::vector<float> harmonics = {}, float amplitude = 0.5f);
// An engine's hum: a low firing tone with its harmonics, throbbing at the firing rate, with a little
// rumble. It loops seamlessly (its length is rounded to whole cycles).
std::shared_ptr<AudioClip> engineHum(std::string name, float firingHz, float seconds, float amplitude = 0.5f,
                                     std::uint32_t seed = 1);

} // namespace rl::synth
