/*
 * Writes a run to a file while it is played, in the form the player feeds back. describeRun
 * gathers the starting point for the header; begin then writes it, wraps the world's clock and
 * hooks into the input, the world and the log. The clock sets the pace: when the world asks for a
 * frame's length, tick closes and writes the frame still open and starts the next with the input
 * that was waiting. Input that arrives with no frame open waits in pending_. finish closes the
 * last frame, takes the digests while still attached, and ends the file with the outcome and the
 * checksum.
 */
#include "replay/ReplayRecorder.h"

#include "backends/store/SqliteSettingsStore.h"
#include "host/GameHost.h"
#include "rl/Facilities.h"
#include "rl/FieldText.h"
#include "rl/GameObject.h"
#include "rl/StaticFields.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace app {

namespace {

std::optional<std::string> fileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    // An empty file gives an empty string, not none: inserting nothing only marks this stream as
    // failed, and str() still works.
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool isAddress(const std::string& source) {
    return source.starts_with("http://") || source.starts_with("https://");
}

} // namespace

void LogDigestSink::write(const rl::LogEntry& entry) {
    ++lines_;
    // The frame number is hashed with the level and text, so the same message one frame later
    // changes the digest. Each hash starts from the last, so the order of lines counts too.
    const std::string line =
        std::to_string(entry.frame) + " " + std::string(rl::toString(entry.level)) + " " + entry.text + "\n";
    hash_ = fnv1a(line, hash_);
}

// The world's clock, seen by the recorder: every frame's real time is journaled as it is handed out.
class ReplayRecorder::Clock final : public rl::Clock {
public:
    Clock(ReplayRecorder& recorder, std::unique_ptr<rl::Clock> inner)
        : recorder_(recorder), inner_(std::move(inner)) {}
    double nextFrameSeconds() override {
        const double s = inner_->nextFrameSeconds();
        // Called before the world gets the time, so the frame's record is open when the frame
        // starts.
        recorder_.tick(s);
        return s;
    }

private:
    // A bare reference: the recorder must live as long as the world uses this clock.
    ReplayRecorder& recorder_;
    std::unique_ptr<rl::Clock> inner_;
};

namespace {

void digestTree(const rl::GameObject& o, std::uint64_t& hash, std::uint64_t& count) {
    ++count;
    hash = fnv1a(o.path(), hash);
    const rl::Vec3 p = o.transform().position();
    const rl::Quat q = o.transform().rotation();
    // The active flag is stored as a float so that eight equal-sized values leave no padding bytes
    // to hash. The raw bytes are compared, so a change in the last bit of a position shows.
    const float values[] = {o.activeInHierarchy() ? 1.0f : 0.0f, p.x, p.y, p.z, q.x, q.y, q.z, q.w};
    hash = fnv1a(std::string_view(reinterpret_cast<const char*>(values), sizeof values), hash);
    for (const rl::GameObject* c : o.children()) {
        digestTree(*c, hash, count);
    }
}

} // namespace

std::uint64_t worldDigest(rl::World& world, std::uint64_t* objects) {
    std::uint64_t hash = fnv1a("world");
    std::uint64_t count = 0;
    for (const rl::GameObject* root : world.allRoots()) {
        digestTree(*root, hash, count);
    }
    if (objects) {
        *objects = count;
    }
    return hash;
}

SavedKeys savedKeys(GameHost& host) {
    SavedKeys out;
    // Only this store can list its entries here; with another one the result is empty.
    if (auto* sqlite = dynamic_cast<backends::SqliteSettingsStore*>(&host.store())) {
        for (auto& [key, value] : sqlite->entries()) {
            out.emplace_back(key, std::visit([](auto v) { return SavedValue(v); }, value));
        }
    }
    return out;
}

Replay ReplayRecorder::describeRun(GameHost& host, const std::string& startScene) {
    rl::World& world = host.createWorld();
    const HostOptions& o = host.options();
    Replay r;
#ifdef ROUTELINE_VERSION
    r.game = ROUTELINE_VERSION;
#endif
    r.seed = o.seed;
    // Made absolute so that a replay started from another working directory can still find the
    // folder.
    r.contentDir = std::filesystem::absolute(o.contentDir).lexically_normal().string();
    r.contentHash = contentFingerprint(o.contentDir);
    r.startScene = startScene;
    rl::Device& device = world.facilities().device;
    r.memory = device.systemMemorySize();
    // Sets the size just read as a fixed value, so the recorded run works with the same figure the
    // replay will set.
    device.setSystemMemorySize(r.memory);
    r.screenWidth = world.facilities().screen.width;
    r.screenHeight = world.facilities().screen.height;
    auto& statics = rl::StaticFieldRegistry::instance();
    for (const std::string& name : statics.names()) {
        if (const rl::StaticFieldInfo* f = statics.find(name)) {
            // Fields without a text form are left out of the header.
            if (auto text = rl::fieldToText(rl::accessOf(*f))) {
                r.statics.emplace_back(name, *text);
            }
        }
    }
    r.saved = savedKeys(host);
    if (!o.adsSandbox.empty()) {
        r.adsSandbox = fileText(o.adsSandbox);
    }
    // An address is recorded as it is, a file by its text, so the replay doesn't depend on the
    // file still being there. A file that can't be read counts as empty text.
    if (isAddress(o.remoteConfig)) {
        r.remoteConfig = o.remoteConfig;
    } else if (!o.remoteConfig.empty()) {
        r.remoteConfigText = fileText(o.remoteConfig).value_or(std::string());
    }
    return r;
}

ReplayRecorder::~ReplayRecorder() {
    // Still attached means finish wasn't called: the last frame is saved, but the file gets no
    // outcome or checksum.
    if (world_) {
        closeFrame();
        detach();
    }
}

bool ReplayRecorder::begin(const std::filesystem::path& file, const Replay& header, rl::World& world,
                           std::string& error) {
    out_.open(file, std::ios::binary | std::ios::trunc);
    if (!out_) {
        error = file.string() + ": can't be written";
        return false;
    }
    file_ = file;
    screenWidth_ = header.screenWidth;
    screenHeight_ = header.screenHeight;
    write(formatReplayHeader(header));
    out_.flush();
    world_ = &world;
    // The world owns its clock, so a new one of the same kind goes into the wrapper: a virtual one
    // keeps its frame length, and any other is replaced by the real clock.
    const bool real = dynamic_cast<rl::VirtualClock*>(&world.clock()) == nullptr;
    std::unique_ptr<rl::Clock> inner;
    if (real) {
        inner = std::make_unique<rl::RealClock>();
    } else {
        inner =
            std::make_unique<rl::VirtualClock>(static_cast<rl::VirtualClock&>(world.clock()).frameSeconds());
    }
    world.setClock(std::make_unique<Clock>(*this, std::move(inner)));
    world.facilities().input.setListener(this);
    world.addSystem(this);
    digest_ = std::make_shared<LogDigestSink>();
    rl::logger().addSink(digest_);
    return true;
}

void ReplayRecorder::tick(double seconds) {
    closeFrame();
    // The front end resizes the screen as the window is resized: that is input too.
    if (world_) {
        const rl::Screen& screen = world_->facilities().screen;
        // Compared with the last size journaled, at first the header's. The change goes after the
        // input already waiting and is fed before the new frame.
        if (screen.width != screenWidth_ || screen.height != screenHeight_) {
            screenWidth_ = screen.width;
            screenHeight_ = screen.height;
            pending_.push_back({rl::InputEvent::Kind::Screen,
                                0,
                                false,
                                static_cast<float>(screen.width),
                                static_cast<float>(screen.height),
                                0,
                                {},
                                {}});
        }
    }
    current_ = ReplayFrame{};
    current_.seconds = seconds;
    current_.before = std::move(pending_);
    // A moved-from vector may hold anything valid; this makes sure it is empty.
    pending_.clear();
    inFrame_ = true;
    late_ = false;
    fixedTimeAtTick_ = world_ ? world_->time().fixedTime : 0.0;
}

void ReplayRecorder::closeFrame() {
    // Closing twice writes the frame once.
    if (!inFrame_) {
        return;
    }
    inFrame_ = false;
    // frames_ counts the frames already written, so this one's number, counted from 1, is one
    // more.
    if ((frames_ + 1) % kSyncEveryFrames == 0 && world_) {
        current_.sync = worldDigest(*world_);
    }
    write(formatReplayFrame(current_));
    // Flushed with each frame, so a run that ends abruptly leaves the frames before it in the
    // file.
    out_.flush();
    ++frames_;
}

void ReplayRecorder::inputFed(const rl::InputEvent& event) {
    if (inFrame_) {
        // The physics steps begun in this frame so far: an event fed in a step's FixedUpdate is fed back
        // at the end of that step.
        const rl::Time& t = world_->time();
        const double step = static_cast<double>(t.fixedDeltaTime);
        // The time passed since the tick, divided by the step: 0.04 seconds at a step of 0.02
        // gives 2. Rounding absorbs float error, as 1.9999 would otherwise be cut to 1.
        const int begun =
            step > 0 ? static_cast<int>(std::llround((t.fixedTime - fixedTimeAtTick_) / step)) : 0;
        current_.during.push_back({late_ ? StepEvent::kLate : std::max(begun, 0), event});
    } else {
        pending_.push_back(event);
    }
}

void ReplayRecorder::write(const std::string& text) {
    // Whatever goes through here enters the checksum; finish writes the checksum line itself
    // straight to out_.
    out_ << text;
    hash_ = fnv1a(text, hash_);
}

void ReplayRecorder::detach() {
    if (!world_) {
        return;
    }
    // Another listener may have taken the place since begin; that one is left alone.
    if (world_->facilities().input.listener() == this) {
        world_->facilities().input.setListener(nullptr);
    }
    world_->removeSystem(this);
    if (digest_) {
        rl::logger().removeSink(digest_);
    }
    world_ = nullptr;
}

void ReplayRecorder::finish(GameHost& host) {
    if (!world_) {
        return;
    }
    closeFrame();
    ReplayOutcome o;
    // Before detach, which clears world_.
    o.worldHash = worldDigest(*world_, &o.objects);
    o.logLines = digest_->lines();
    o.logHash = digest_->hash();
    detach();
    o.saved = savedKeys(host);
    write(formatReplayEnd(frames_, o));
    out_ << formatReplayChecksum(hash_);
    out_.flush();
    // A stream stays failed after an error, so this one check also covers the earlier writes. The
    // log sink is already off, so the message isn't part of the recorded log.
    if (!out_) {
        rl::logError("the recording " + file_.string() + " could not be written to its end");
    }
    out_.close();
}

} // namespace app
