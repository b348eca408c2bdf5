#pragma once

#include "rl/audio/AudioMixer.h"

#include <cstdint>
#include <memory>
#include <string>

namespace rl {
class World;
}

namespace backends {

// The game's sound on an SDL audio device: the engine's mixer (master volume, the global audio pause,
// every source's voices) mixes after each frame, and the device's thread plays what it has mixed.
// SDL_AUDIODRIVER picks the driver as usual: "disk" writes the stream to a file (SDL_DISKAUDIOFILE),
// "dummy" plays nothing. While the game is in the background the device stands still.
class DesktopAudio {
public:
    // Opens the default device; null with `error` when there is none (the game then plays silent).
    static std::unique_ptr<DesktopAudio> open(std::string& error);
    ~DesktopAudio();
    DesktopAudio(const DesktopAudio&) = delete;
    DesktopAudio& operator=(const DesktopAudio&) = delete;

    // Mixes this world from now on (one world at a time).
    void attach(rl::World& world);
    void detach();
    // The window went to the background (true) or came back.
    void setBackground(bool background);

    const rl::AudioFormat& format() const { return mixer_->format(); }
    rl::AudioMixer& mixer() { return *mixer_; }
    // Samples the device has asked for since it was opened (per channel).
    std::uint64_t samplesPlayed() const;

private:
    DesktopAudio() = default;
    static void fill(void* self, unsigned char* stream, int bytes);

    std::uint32_t device_ = 0;
    std::unique_ptr<rl::AudioMixer> mixer_;
    rl::World* world_ = nullptr;
    std::uint64_t played_ = 0; // written on the device's thread, read under its lock
    bool initialised_ = false;
};

} // namespace backends
