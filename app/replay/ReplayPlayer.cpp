/*
 * Plays a recorded run again without a screen and judges whether it comes out the same. playReplay
 * checks the content's fingerprint, builds a host on a temporary folder, puts back the recorded
 * saves and static fields, then creates the world and gives it a virtual clock. For each recorded
 * frame it feeds the input that came before, sets the frame's length and runs the world once,
 * while DuringFeeder, registered as a world system, feeds the rest from inside the frame. Problems
 * met on the way don't stop the run: they are printed after the last frame and make the result 1,
 * as do differences in the world, the log or the saved keys.
 */
#include "replay/ReplayPlayer.h"

#include "GameClasses.h"
#include "host/GameHost.h"
#include "replay/ReplayRecorder.h"
#include "rl/Facilities.h"
#include "rl/FieldText.h"
#include "rl/GameObject.h"
#include "rl/Log.h"
#include "rl/StaticFields.h"
#include "rl/World.h"
#include "rl/ui/Pointer.h"
#include "rl/ui/Slider.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <limits>
#include <unistd.h>

namespace app {

namespace {

// Depth first, a parent before its children, so the first match atPath finds is the first in
// hierarchy order.
void collect(rl::GameObject* o, std::vector<rl::GameObject*>& out) {
    out.push_back(o);
    for (rl::GameObject* c : o->children()) {
        collect(c, out);
    }
}

// The object at a path from a scene root, an active one first.
rl::GameObject* atPath(rl::World& world, const std::string& path) {
    // Several objects can share a path. The first active one is returned at once; the first
    // inactive one is kept as a fallback in case no root holds an active one. Null when the path
    // matches nothing.
    rl::GameObject* inactive = nullptr;
    for (rl::GameObject* root : world.allRoots()) {
        // The slash is part of the prefix: the root "Menu" is searched for "Menu" and "Menu/Play",
        // but not for "MenuBar/Play".
        if (path != root->name() && !path.starts_with(root->name() + "/")) {
            continue;
        }
        std::vector<rl::GameObject*> all;
        collect(root, all);
        for (rl::GameObject* o : all) {
            if (o->path() == path) {
                if (o->activeInHierarchy()) {
                    return o;
                }
                inactive = inactive ? inactive : o;
            }
        }
    }
    return inactive;
}

std::string text(const SavedValue& v) {
    if (const auto* i = std::get_if<std::int32_t>(&v)) {
        return "int " + std::to_string(*i);
    }
    if (const auto* f = std::get_if<float>(&v)) {
        char buf[32];
        // Nine significant digits tell any two different finite floats apart, so a reported
        // difference doesn't print as two equal numbers.
        std::snprintf(buf, sizeof buf, "float %.9g", static_cast<double>(*f));
        return buf;
    }
    return "string \"" + std::get<std::string>(v) + "\"";
}

bool same(const SavedValue& a, const SavedValue& b) {
    // The type counts too: an int 1 and a float 1 are different saved values.
    if (a.index() != b.index()) {
        return false;
    }
    if (const auto* f = std::get_if<float>(&a)) {
        const float g = std::get<float>(b);
        // The variant's own == would call a saved NaN different from itself, and an unchanged key
        // would then be reported.
        return *f == g || (*f != *f && g != g); // the same number, or both not numbers
    }
    return a == b;
}

// A folder of the replay's own, gone when the replay ends.
struct TempDir {
    // Stays empty when the folder couldn't be made; playReplay tests for that, and the destructor
    // then removes nothing.
    std::filesystem::path path;
    TempDir() {
        // mkdtemp overwrites the six X's in place, so it needs a writable string of our own.
        std::string pattern = (std::filesystem::temp_directory_path() / "routeline-replay-XXXXXX").string();
        if (char* made = mkdtemp(pattern.data())) {
            path = made;
        }
    }
    ~TempDir() {
        // With an error code, a failed removal is ignored instead of throwing out of a destructor,
        // which would end the program.
        std::error_code ec;
        if (!path.empty()) {
            std::filesystem::remove_all(path, ec);
        }
    }
};

bool writeText(const std::filesystem::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

// Feeds the events journaled during a frame where they came: before its first physics step, at the
// end of the step they were fed in, or at the frame's end when they came late; and checks the world against
// the recording's digest where it has one.
class DuringFeeder final : public rl::WorldSystem {
public:
    // Points into the replay's frames. playReplay sets it before each world frame and endFrame
    // clears it; while it is null the hooks feed nothing.
    const ReplayFrame* frame = nullptr;
    // Without frame numbers here: playReplay adds them and empties the list after each frame.
    std::vector<std::string> problems;
    bool parted = false; // the world's digest differed at a sync

    void beginFrame(rl::World& world) override {
        // The counters start over with each frame, since recorded steps are counted from the
        // frame's beginning.
        steps_ = 0;
        next_ = 0;
        feedUpTo(world, 0);
    }
    // The count goes up first, so the call for the frame's first physics step feeds the events
    // recorded with step 1.
    void fixedStep(rl::World& world, float) override { feedUpTo(world, ++steps_); }
    void endFrame(rl::World& world) override {
        if (!frame) {
            return;
        }
        // Feeds the late events and also those recorded for a step this frame didn't reach, so
        // none carries over into the next frame.
        feedUpTo(world, kAll);
        // Compared after the last feed, so the frame's whole input is in the world. Once the
        // worlds have parted later syncs are skipped, and the drift is reported once rather than
        // at each sync.
        if (frame->sync && !parted && worldDigest(world) != *frame->sync) {
            parted = true;
            problems.push_back("the world is no longer as it was in the recording (the objects, where they "
                               "are or which are active differ)");
        }
        frame = nullptr;
    }

private:
    void feedUpTo(rl::World& world, int steps) {
        if (!frame) {
            return;
        }
        // Feeds in recorded order and stops at the first event not yet due, so none overtakes
        // another. With events at steps 0, 2, 2 and late, beginFrame feeds the first, the first
        // step none, the second step two, and endFrame the last. An event that fails is noted and
        // passed over.
        while (next_ < frame->during.size() &&
               (frame->during[next_].step == StepEvent::kLate ? steps == kAll
                                                              : frame->during[next_].step <= steps)) {
            std::string problem;
            if (!feedRecorded(world, frame->during[next_].event, problem)) {
                problems.push_back(problem);
            }
            ++next_;
        }
    }
    static constexpr int kAll = std::numeric_limits<int>::max();
    int steps_ = 0;
    std::size_t next_ = 0;
};

} // namespace

bool feedRecorded(rl::World& world, const rl::InputEvent& e, std::string& problem) {
    using Kind = rl::InputEvent::Kind;
    switch (e.kind) {
    case Kind::PointerDown:
    case Kind::PointerUp: {
        // Looked up when the event is fed, not beforehand, since the object may have been created
        // by an earlier frame.
        rl::GameObject* o = atPath(world, e.name);
        if (!o) {
            problem = std::string("the recorded ") +
                      (e.kind == Kind::PointerDown ? "press on" : "release over") + " '" + e.name +
                      "' finds no such object";
            return false;
        }
        if (e.kind == Kind::PointerDown) {
            rl::ui::pointerDown(*o);
        } else {
            rl::ui::pointerUp(*o);
        }
        return true;
    }
    case Kind::Slider: {
        rl::GameObject* o = atPath(world, e.name);
        // A missing object and an object without a Slider end in the same problem.
        rl::ui::Slider* slider = o ? o->GetComponent<rl::ui::Slider>() : nullptr;
        if (!slider) {
            problem = "the recorded slider '" + e.name + "' is not there";
            return false;
        }
        slider->drag(e.x);
        return true;
    }
    case Kind::Background:
        world.setApplicationPaused(e.down);
        return true;
    case Kind::Note:
        // Code 2 is an error, 1 a warning and any other number plain information. In playReplay
        // the line counts in the log digest like the run's own lines.
        rl::logger().write(e.code == 2   ? rl::LogLevel::Error
                           : e.code == 1 ? rl::LogLevel::Warning
                                         : rl::LogLevel::Info,
                           e.name);
        return true;
    case Kind::Screen:
        world.facilities().screen.width = static_cast<int>(e.x);
        world.facilities().screen.height = static_cast<int>(e.y);
        return true;
    case Kind::Navigate:
        // Checked before the cast. Cancel is taken as the last command, so one added after it
        // would be refused until this bound moves.
        if (e.code < 0 || e.code > static_cast<int>(rl::ui::NavCommand::Cancel)) {
            problem = "the recorded menu command " + std::to_string(e.code) + " is not one this game has";
            return false;
        }
        world.facilities().focus.push(static_cast<rl::ui::NavCommand>(e.code));
        return true;
    default:
        // The remaining kinds go to Input, which tells by its result whether it took the event.
        if (!world.facilities().input.feed(e)) {
            problem = "the recorded input on '" + e.name + "' is not one this game has";
            return false;
        }
        return true;
    }
}

int playReplay(const Replay& replay, const std::string& name, const ReplayOptions& options) {
    std::ostream& out = options.out ? *options.out : std::cout;
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path content = options.contentDir;
    if (content.empty()) {
        // The folder named in the recording may not exist on this machine; with the error code
        // that reads as false instead of throwing, and the game's own content is looked for.
        content = fs::is_directory(replay.contentDir, ec) ? fs::path(replay.contentDir)
                                                          : findContentDir({}, options.argv0);
    }
    // Checked before anything is set up: with other content the run could differ for reasons that
    // have nothing to do with the code being replayed.
    const std::uint64_t fingerprint = contentFingerprint(content);
    if (fingerprint != replay.contentHash) {
        out << "replay " << name << ": it was recorded with other content (fingerprint "
            << hex64(replay.contentHash) << "), and " << content.string() << " is not that content ("
            << hex64(fingerprint) << "); give the folder it was recorded with by --content\n";
        return 2;
    }
    // Declared before the host, so it is destroyed after it and the folder is still there while
    // the host shuts down.
    TempDir dir;
    if (dir.path.empty()) {
        out << "replay " << name << ": no temporary folder for the replay's saves could be made\n";
        return 2;
    }
    HostOptions ho;
    ho.dataDir = dir.path / "data";
    ho.throwawaySaves = true;
    ho.contentDir = content;
    ho.seed = replay.seed;
    if (replay.adsSandbox) {
        ho.adsSandbox = dir.path / "ads_sandbox.json";
        writeText(ho.adsSandbox, *replay.adsSandbox);
    }
    // Text that is present but empty still makes a file. Only without text is the recorded
    // address, or the empty string, passed on.
    if (replay.remoteConfigText) {
        ho.remoteConfig = (dir.path / "remote_config.json").string();
        writeText(ho.remoteConfig, *replay.remoteConfigText);
    } else {
        ho.remoteConfig = replay.remoteConfig;
    }
    std::error_code made;
    fs::create_directories(ho.dataDir, made);

    auto timeline = std::make_shared<rl::TimelineSink>(out);
    rl::logger().addSink(timeline);
    // Takes the sinks off the logger on each way out, the early returns included, as the logger
    // outlives this call. It is declared before the host, so the timeline is still attached while
    // the host is torn down.
    struct Unhook {
        std::vector<std::shared_ptr<rl::LogSink>> sinks;
        ~Unhook() {
            for (auto& s : sinks) {
                rl::logger().removeSink(s);
            }
        }
    } unhook{{timeline}};

    // The order counts from here: the process-wide state is reset first, then the recorded saves
    // and static fields go in, and only then is the world created, so what starts up with it finds
    // the recorded values.
    game::resetProcessState();
    GameHost host(ho);
    for (const auto& [key, value] : replay.saved) {
        // Each value goes back with its recorded type, which the comparison at the end also looks
        // at.
        if (const auto* i = std::get_if<std::int32_t>(&value)) {
            host.store().SetInt(key, *i);
        } else if (const auto* f = std::get_if<float>(&value)) {
            host.store().SetFloat(key, *f);
        } else {
            host.store().SetString(key, std::get<std::string>(value));
        }
    }
    for (const auto& [field, value] : replay.statics) {
        const rl::StaticFieldInfo* f = rl::StaticFieldRegistry::instance().find(field);
        std::string why;
        // An unknown field leaves `why` empty and the message then has no reason in brackets.
        // Either failure ends the replay, as a run from another selection wouldn't be the recorded
        // one.
        if (!f || !rl::fieldFromText(rl::accessOf(*f), value, why)) {
            out << "replay " << name << ": the recorded play selection " << field << " = " << value
                << " is not one this game has" << (why.empty() ? "" : " (" + why + ")") << "\n";
            return 2;
        }
    }
    rl::World& world = host.createWorld();
    // Set before the start scene, so its startup code sees the recorded device and screen.
    world.facilities().device.setSystemMemorySize(replay.memory);
    world.facilities().screen.width = replay.screenWidth;
    world.facilities().screen.height = replay.screenHeight;
    auto clock = std::make_unique<rl::VirtualClock>();
    // The world takes ownership of the clock; this reference stays so that each frame's length can
    // be set.
    rl::VirtualClock& frames = *clock;
    world.setClock(std::move(clock));
    DuringFeeder during;
    // The world keeps a bare pointer to a local that dies before the host does, so it has to be
    // removed both when the scene fails to start and after the last frame.
    world.addSystem(&during);
    // Attached just before the start scene, so lines logged during the setup above aren't counted.
    auto digest = std::make_shared<LogDigestSink>();
    rl::logger().addSink(digest);
    unhook.sinks.push_back(digest);

    const bool started =
        replay.startScene.empty() ? host.startFirstScene() : host.startScene(replay.startScene);
    if (!started) {
        out << "replay " << name << ": the recorded start scene "
            << (replay.startScene.empty() ? std::string("(the first)") : "'" + replay.startScene + "'")
            << " could not be started\n";
        world.removeSystem(&during);
        return 2;
    }
    std::vector<std::string> problems;
    for (std::size_t i = 0; i < replay.frames.size(); ++i) {
        const ReplayFrame& f = replay.frames[i];
        for (const rl::InputEvent& e : f.before) {
            std::string problem;
            if (!feedRecorded(world, e, problem)) {
                problems.push_back("frame " + std::to_string(i + 1) + ": " + problem);
            }
        }
        // Must come before world.frame(), which takes its length from this clock.
        frames.setFrameSeconds(f.seconds);
        during.frame = &f;
        world.frame();
        for (const std::string& p : during.problems) {
            problems.push_back("frame " + std::to_string(i + 1) + ": " + p);
        }
        during.problems.clear();
    }
    world.removeSystem(&during);
    // Taken off before the comparison, so lines logged from here on can't change the digest.
    rl::logger().removeSink(digest);

    for (const std::string& p : problems) {
        out << "replay " << name << ": " << p << "\n";
    }
    // A recording cut short can still fail here, through input that found no target or a sync that
    // differed.
    if (!replay.outcome) {
        out << "replay " << name << ": played " << replay.frames.size()
            << " frames; the recording stops there without its outcome (the game ended while recording), so "
               "there is nothing to compare\n";
        return problems.empty() ? 0 : 1;
    }
    std::vector<std::string> differences;
    const ReplayOutcome& want = *replay.outcome;
    std::uint64_t objects = 0;
    const std::uint64_t worldHash = worldDigest(world, &objects);
    if (objects != want.objects || worldHash != want.worldHash) {
        differences.push_back("the world at the end differs: " + std::to_string(objects) +
                              " objects (digest " + hex64(worldHash) + "), the recording ended with " +
                              std::to_string(want.objects) + " (digest " + hex64(want.worldHash) + ")");
    }
    if (digest->lines() != want.logLines || digest->hash() != want.logHash) {
        differences.push_back("the log differs: " + std::to_string(digest->lines()) + " lines (digest " +
                              hex64(digest->hash()) + "), the recording had " +
                              std::to_string(want.logLines) + " (digest " + hex64(want.logHash) + ")");
    }
    const SavedKeys got = savedKeys(host);
    // Two passes: this one finds recorded keys that are missing or changed, the next finds keys
    // only this run has. If the recording ended with a and b and this run with a and c, this pass
    // reports b and the next c. The order of the keys doesn't matter.
    for (const auto& [key, value] : want.saved) {
        const std::string& keyName = key; // a lambda can't name a structured binding on every compiler
        const auto it =
            std::find_if(got.begin(), got.end(), [&](const auto& e) { return e.first == keyName; });
        if (it == got.end()) {
            differences.push_back("the saved key \"" + key + "\" is missing; the recording ended with " +
                                  text(value));
        } else if (!same(it->second, value)) {
            differences.push_back("the saved key \"" + key + "\" is " + text(it->second) +
                                  "; the recording ended with " + text(value));
        }
    }
    for (const auto& [key, value] : got) {
        const std::string& keyName = key;
        if (std::none_of(want.saved.begin(), want.saved.end(),
                         [&](const auto& e) { return e.first == keyName; })) {
            differences.push_back("the saved key \"" + key + "\" is " + text(value) +
                                  "; the recording ended without it");
        }
    }
    for (const std::string& d : differences) {
        out << "replay " << name << ": " << d << "\n";
    }
    if (!differences.empty() || !problems.empty()) {
        out << "DIFFERS " << name << " (" << replay.frames.size() << " frames)\n";
        return 1;
    }
    out << "SAME " << name << " (" << replay.frames.size() << " frames, " << want.logLines << " log lines, "
        << want.saved.size() << " saved keys)\n";
    return 0;
}

int runReplayFile(const std::filesystem::path& file, const ReplayOptions& options) {
    std::ostream& out = options.out ? *options.out : std::cout;
    std::string error;
    const auto replay = readReplayFile(file, error);
    if (!replay) {
        // The error already names the file.
        out << "replay " << error << "\n";
        return 2;
    }
    return playReplay(*replay, file.string(), options);
}

} // namespace app
