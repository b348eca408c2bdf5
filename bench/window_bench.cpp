// Frame times of the window: career level 1 in the chase view at 1280x720, at every quality level,
// with the game's logic (one world frame) and the drawing (3D pass, post passes, shown, finished)
// timed apart, and the processor time the drawing took: on the calling thread alone and on all of
// the process's threads (software OpenGL shades on a thread per core, so on a busy machine that sum
// says more than the wall clock). Run it under a virtual X server with Mesa's software OpenGL for
// the reference figures:
//
//   LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1280x720x24" build/release/bench/window_bench [frames]
//
// ROUTELINE_BENCH_SIZE=WxH draws at another size (a small one leaves out the cost of the pixels);
// ROUTELINE_BENCH_SEED=N draws another career day: 4 draws the night (street lamps, lit windows);
// ROUTELINE_BENCH_LEVEL=N draws only quality level N (0: Very Low), to profile or count one level;
// ROUTELINE_BENCH_SHOTS=DIR saves the last picture of each level there (level-N.png), to compare the
// pictures of two versions.
#include "backends/desktop/DesktopWindow.h"
#include "host/GameHost.h"
#include "rl/Facilities.h"
#include "rl/FieldText.h"
#include "rl/GameObject.h"
#include "rl/StaticFields.h"
#include "rl/World.h"
#include "rl/ui/Pointer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

bool setStatic(const char* name, const char* value) {
    const rl::StaticFieldInfo* f = rl::StaticFieldRegistry::instance().find(name);
    std::string why;
    return f && rl::fieldFromText(rl::accessOf(*f), value, why);
}

// CPU time in ms: the whole process's (every rasteriser thread included) or the calling thread's.
double cpuMs(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 120;
    backends::WindowOptions wo;
    wo.vsync = false;
    wo.followFocus = false;
    wo.feedDevices = false;
    if (const char* size = std::getenv("ROUTELINE_BENCH_SIZE")) {
        std::sscanf(size, "%dx%d", &wo.width, &wo.height);
    }
    std::string error;
    auto window = backends::DesktopWindow::open(wo, error);
    if (!window) {
        std::fprintf(stderr, "window_bench: %s\n", error.c_str());
        return 2;
    }
    const auto dir = std::filesystem::temp_directory_path() / "routeline-window-bench";
    app::HostOptions ho;
    ho.dataDir = dir;
    ho.contentDir = ROUTELINE_BENCH_CONTENT;
    ho.seed = 9; // a career draw of the day
    if (const char* seed = std::getenv("ROUTELINE_BENCH_SEED")) {
        ho.seed = static_cast<std::uint64_t>(std::strtoull(seed, nullptr, 10));
    }
    app::GameHost host(ho);
    rl::World& world = host.createWorld();
    if (!setStatic("MenuManager.CareerMode", "true") || !setStatic("MenuManager.LevelNum", "0") ||
        !host.startScene("GameScene")) {
        std::fprintf(stderr, "window_bench: career level 1 could not be started\n");
        return 2;
    }
    world.runFrames(60);
    for (const char* control : {"SkipBtn", "Canvas/MissionPanel/StartBtn", "EngineBtn"}) {
        if (rl::GameObject* o = world.find(control)) {
            rl::ui::tap(*o);
        }
        world.runFrames(30);
    }
    world.facilities().input.setAxis("Vertical", 0.4f); // rolling slowly down the avenue
    window->attach(world);
    window->detach(); // frames are drawn by hand below, so logic and drawing are timed apart

    std::printf("career level 1, chase view, %dx%d, %d frames a level (medians, ms)\n", window->width(),
                window->height(), frames);
    std::printf("%-3s %-10s %8s %8s %8s %9s %9s  %s\n", "lvl", "quality", "logic", "draw", "total",
                "cpu-draw", "cpu-all", "what was drawn");
    rl::QualitySettings& quality = world.facilities().quality;
    const char* only = std::getenv("ROUTELINE_BENCH_LEVEL");
    for (int level = 0; level < quality.levelCount(); ++level) {
        if (only && std::atoi(only) != level) {
            continue;
        }
        quality.SetQualityLevel(level);
        std::vector<double> logic, draw, cpuAll, cpuMain;
        for (int i = -10; i < frames; ++i) {
            const auto t0 = Clock::now();
            world.frame();
            const auto t1 = Clock::now();
            const double c0 = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
            const double m0 = cpuMs(CLOCK_THREAD_CPUTIME_ID);
            window->attach(world);
            window->present();
            window->finish();
            window->detach();
            const auto t2 = Clock::now();
            if (i >= 0) {
                logic.push_back(ms(t1 - t0));
                draw.push_back(ms(t2 - t1));
                cpuAll.push_back(cpuMs(CLOCK_PROCESS_CPUTIME_ID) - c0);
                cpuMain.push_back(cpuMs(CLOCK_THREAD_CPUTIME_ID) - m0);
            }
        }
        if (const char* shots = std::getenv("ROUTELINE_BENCH_SHOTS")) {
            std::string why;
            const auto file = std::filesystem::path(shots) / ("level-" + std::to_string(level) + ".png");
            window->attach(world);
            if (!window->saveScreenshot(file, why)) {
                std::fprintf(stderr, "window_bench: %s\n", why.c_str());
            }
            window->detach();
        }
        const double l = median(logic);
        const double d = median(draw);
        std::printf("%-3d %-10s %8.2f %8.2f %8.2f %9.2f %9.2f  %s\n", level,
                    quality.names()[static_cast<std::size_t>(level)].c_str(), l, d, l + d, median(cpuMain),
                    median(cpuAll), window->lastFrameSummary().c_str());
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return 0;
}
