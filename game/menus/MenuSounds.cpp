/*
 * Synthesizes the menu's click and horns in code and registers them as resources, each under a
 * fixed path. A clip already present at a path wins over the synthesized one.
 */
#include "menus/MenuSounds.h"

#include "rl/audio/AudioClip.h"
#include "rl/audio/Synth.h"
#include "rl/resources/Resources.h"

#include <array>
#include <string>

namespace game {

namespace {

// The table below is sized by menusounds::hornCount, so a new horn needs that count raised too.
// The name doubles as the last part of the resource path: "horn1" becomes "HornSounds/horn1".
struct Horn {
    const char* name;
    float fundamentalHz;
    float seconds;
};

// Four bus horns, from a deep coach horn to a bright city-bus beep.
constexpr std::array<Horn, menusounds::hornCount> kHorns{{
    {"horn1", 185.0f, 0.8f},
    {"horn2", 233.0f, 0.6f},
    {"horn3", 311.0f, 0.5f},
    {"horn4", 392.0f, 0.4f},
}};

void addMissing(rl::Resources& resources, const std::string& path, std::shared_ptr<rl::AudioClip> clip) {
    if (!resources.load<rl::AudioClip>(path)) {
        resources.add(path, std::move(clip));
    }
}

} // namespace

void makeMenuSounds(rl::Resources& resources) {
    namespace synth = rl::synth;
    addMissing(resources, menusounds::click, synth::noiseBurst("click", 0.035f, 0.3f, 11));
    for (const Horn& h : kHorns) {
        addMissing(resources, std::string(menusounds::hornFolder) + "/" + h.name,
                   synth::horn(h.name, h.fundamentalHz, h.seconds, {0.6f, 0.45f, 0.3f, 0.2f}, 0.5f));
    }
}

} // namespace game
