#pragma once

#include "replay/ReplayFile.h"
#include "rl/Clock.h"
#include "rl/Log.h"
#include "rl/World.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace app {

class GameHost;

// Counts and hashes log lines (with their frames and levels): what a recording keeps of its timeline,
// and what a replay compares.
class LogDigestSink final : public rl::LogSink {
public:
    void write(const rl::LogEntry& entry) override;
    std::uint64_t lines() const { return lines_; }
    std::uint64_t hash() const { return hash_; }

private:
    std::uint64_t lines_ = 0;
    std::uint64_t hash_ = fnv1a("log");
};

// Journals a run as it is played: it takes the world's clock in (each frame's real time), listens to
// the world's input (every key, axis, touch, tilt, press on a control and trip to the background, from
// whoever feeds it: the window, the scenario runner, a test) and writes frame by frame to the file, so
// that a run cut short by a crash is still on disk up to its last frame. finish() writes the outcome
// (the log's digest and the saves) and the checksum.
class ReplayRecorder final : public rl::InputListener, public rl::WorldSystem {
public:
    ReplayRecorder() = default;
    ~ReplayRecorder() override;
    ReplayRecorder(const ReplayRecorder&) = delete;
    ReplayRecorder& operator=(const ReplayRecorder&) = delete;

    // What determines a run that is about to start on the host's world (made already): seed, content,
    // memory, screen, play selection, saves, the ads sandbox and remote configuration given. Pins the
    // device's memory so that the run and its replay read the same figure.
    static Replay describeRun(GameHost& host, const std::string& startScene);

    // Writes the header and takes the world's clock and input in. False, with `error`, when the file
    // can't be written.
    bool begin(const std::filesystem::path& file, const Replay& header, rl::World& world, std::string& error);
    // Writes the last frame, the outcome and the checksum, and lets the world go.
    void finish(GameHost& host);
    bool recording() const { return world_ != nullptr; }
    std::size_t frames() const { return frames_; }

    void inputFed(const rl::InputEvent& event) override;
    void update(rl::World&) override { late_ = true; }
    void endFrame(rl::World&) override { closeFrame(); }
    void backgroundFrame(rl::World&, double) override { closeFrame(); }

private:
    class Clock;
    void tick(double seconds);
    void closeFrame();
    void write(const std::string& text);
    void detach();

    std::ofstream out_;
    std::uint64_t hash_ = 0xcbf29ce484222325ull;
    rl::World* world_ = nullptr;
    std::shared_ptr<LogDigestSink> digest_;
    ReplayFrame current_;
    bool inFrame_ = false;
    bool late_ = false;          // past the frame's per-frame calls
    double fixedTimeAtTick_ = 0; // the physics clock when the frame began: steps begun since count
    std::vector<rl::InputEvent> pending_;
    std::size_t frames_ = 0;
    int screenWidth_ = 0, screenHeight_ = 0;
    std::filesystem::path file_;
};

// Saved keys of the host's store, in key order.
SavedKeys savedKeys(GameHost& host);

// A digest of the world as it stands: every object's path, whether it is active, and where it is and
// how it is turned, bit for bit. Two runs that went the same way give the same digest.
std::uint64_t worldDigest(rl::World& world, std::uint64_t* objects = nullptr);
inline constexpr std::size_t kSyncEveryFrames = 60;

} // namespace app
