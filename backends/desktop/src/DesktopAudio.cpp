/*
 * Opens the default sound device through SDL and plays what the mixer makes. While attached, the
 * mixer is one of the world's systems; SDL's callback pulls the samples out of it on the audio
 * thread. The mixer and the count of samples played are shared with that thread, so other code
 * takes the device lock to reset the one or read the other.
 */
#include "backends/desktop/DesktopAudio.h"

#include "rl/Log.h"
#include "rl/World.h"

#include <SDL.h>

namespace backends {

namespace {
constexpr double kBufferSeconds = 0.25; // at most this much mixed ahead of the device
}

std::unique_ptr<DesktopAudio> DesktopAudio::open(std::string& error) {
    std::unique_ptr<DesktopAudio> a(new DesktopAudio);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("no sound: ") + SDL_GetError();
        return nullptr;
    }
    a->initialised_ = true;
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &DesktopAudio::fill;
    // The callback gets this raw pointer, so the object must outlive the device; the destructor
    // closes the device before the members go.
    want.userdata = a.get();
    SDL_AudioSpec have{};
    // The device takes the mix as it comes; SDL converts to what the hardware wants.
    a->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (a->device_ == 0) {
        error = std::string("no sound: ") + SDL_GetError();
        return nullptr;
    }
    // SDL opens a device paused, so no callback can look for the mixer before it exists. Unpausing
    // has to stay after this line.
    a->mixer_ = std::make_unique<rl::AudioMixer>(rl::AudioFormat{have.freq, have.channels}, kBufferSeconds);
    const char* driver = SDL_GetCurrentAudioDriver();
    rl::logInfo(std::string("Sound on the ") + (driver ? driver : "default") + " audio driver, " +
                std::to_string(have.freq) + " Hz");
    SDL_PauseAudioDevice(a->device_, 0);
    return a;
}

DesktopAudio::~DesktopAudio() {
    detach();
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);
    }
    if (initialised_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void DesktopAudio::attach(rl::World& world) {
    detach();
    world_ = &world;
    world.addSystem(mixer_.get());
}

void DesktopAudio::detach() {
    if (world_) {
        world_->removeSystem(mixer_.get());
        world_ = nullptr;
    }
}

void DesktopAudio::setBackground(bool background) {
    if (device_ == 0) {
        return;
    }
    SDL_PauseAudioDevice(device_, background ? 1 : 0);
    if (!background) {
        // The world stood still meanwhile: start afresh rather than play what was left over.
        SDL_LockAudioDevice(device_);
        mixer_->reset();
        SDL_UnlockAudioDevice(device_);
    }
}

std::uint64_t DesktopAudio::samplesPlayed() const {
    SDL_LockAudioDevice(device_);
    const std::uint64_t n = played_;
    SDL_UnlockAudioDevice(device_);
    return n;
}

void DesktopAudio::fill(void* self, unsigned char* stream, int bytes) {
    auto* a = static_cast<DesktopAudio*>(self);
    // A stereo buffer of 8192 bytes holds 2048 floats, which add 1024 to played_, since it counts
    // samples per channel.
    const auto count = static_cast<std::size_t>(bytes) / sizeof(float);
    a->mixer_->stream().pull(reinterpret_cast<float*>(stream), count);
    a->played_ += count / static_cast<std::size_t>(a->mixer_->format().channels);
}

} // namespace backends
