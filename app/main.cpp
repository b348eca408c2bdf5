#include "rl/Log.h"
#include "rl/World.h"

#include <CLI/CLI.hpp>
#include <iostream>

int main(int argc, char** argv) {
    CLI::App app{"Routeline: drive a city bus through short levels."};
    app.set_version_flag("--version", std::string("routeline ") + ROUTELINE_VERSION);
    std::string dataDir;
    app.add_option("--data-dir", dataDir, "Where saves live (default: $XDG_DATA_HOME/routeline)");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int code = app.exit(e);
        return e.get_exit_code() == 0 ? code : 2;
    }
    rl::logger().addSink(std::make_shared<rl::ConsoleSink>(true));
    rl::logInfo("Routeline " ROUTELINE_VERSION ": the desktop window is not built yet; running headless.");
    rl::World world;
    world.runFrames(60);
    rl::logInfo("ran " + std::to_string(world.time().frameCount) + " frames");
    return 0;
}
