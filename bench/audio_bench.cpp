// The cost of mixing a frame of sound: one 60 Hz frame (735 stereo samples at 44.1 kHz) from 1, 8 and
// 32 playing voices (a looping engine hum and one-shots over it), as the desktop's mixer does after
// every frame. A phone-sized budget is a small fraction of the 16.7 ms frame.
#include "rl/Facilities.h"
#include "rl/World.h"
#include "rl/audio/AudioMixer.h"
#include "rl/audio/AudioSource.h"
#include "rl/audio/Synth.h"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace {

void BM_MixFrame(benchmark::State& state) {
    rl::AudioMixer mixer({44100, 2}, 0.25);
    rl::World world;
    const auto hum = rl::synth::engineHum("hum", 26.0f, 1.5f, 0.3f, 5);
    const auto horn = rl::synth::horn("horn", 233.0f, 20.0f);
    const auto voices = static_cast<int>(state.range(0));
    for (int i = 0; i < voices; ++i) {
        auto* s = world.createObject("Source" + std::to_string(i))->AddComponent<rl::AudioSource>();
        s->playOnAwake = false;
        s->volume = 0.1f;
        if (i == 0) {
            s->clip = hum;
            s->loop = true;
            s->Play();
        } else {
            s->PlayOneShot(horn);
        }
    }
    world.frame();
    std::vector<float> sink(mixer.stream().available() + 4096);
    for (auto _ : state) {
        mixer.mix(world.facilities().audio, 1.0 / 60.0, world.time().frameCount);
        mixer.stream().pull(sink.data(), mixer.stream().available());
    }
    state.SetLabel(std::to_string(voices) + " voices");
}
BENCHMARK(BM_MixFrame)->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
