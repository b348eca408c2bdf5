#pragma once

#include "rl/Event.h"
#include "rl/GameObject.h"
#include "rl/Log.h"
#include "rl/Reflection.h"
#include "rl/World.h"
#include "rl/resources/Asset.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace sdtest {

enum class Mode { Slow, Fast, Reverse = 5 };
inline const std::vector<std::pair<std::string, int>> kModeNames = {{"Slow", 0}, {"Fast", 1}, {"Reverse", 5}};

// A small record kept per mode, as a game keeps one ad per placement: scene data lists only the keys.
struct ModeSlot {
    Mode key = Mode::Slow;
    int shown = -1;
    std::string note = "fresh";
    bool operator==(const ModeSlot&) const = default;
};

// A route point of a small test game.
class Stop : public rl::Component {
public:
    int order = 0;
    float wait = 0;
    std::string caption;

    static void describe(rl::ClassBuilder<Stop>& c) {
        c.field("order", &Stop::order).field("wait", &Stop::wait).field("caption", &Stop::caption);
    }
};

// A stop of another kind: it counts as a Stop wherever a Stop is asked for.
class FastStop : public Stop {
public:
    bool express = true;
    static void describe(rl::ClassBuilder<FastStop>& c) { c.field("express", &FastStop::express); }
};

// Sits in scenes only to be the wrong kind of component for a field.
class Blocker : public rl::Component {};

struct Clip : rl::Asset {
    static constexpr const char* kAssetClass = "Clip";
};
struct Material : rl::Asset {
    static constexpr const char* kAssetClass = "Material";
};

// A field of every kind, the operations a control can bind, and a record of what Awake saw.
class Driver : public rl::Component {
public:
    bool on = false;
    int lives = 0;
    float speed = 0;
    std::string label;
    rl::Vec3 spawn;
    rl::Vec2 anchor;
    rl::Color tint;
    Mode mode = Mode::Slow;
    std::vector<Mode> modes;
    std::vector<Mode> rawModes = {Mode::Fast}; // by number only: its members have no names
    std::vector<ModeSlot> slots = {{Mode::Fast, 9, "old"}};
    std::vector<bool> flags;
    std::vector<int> ints;
    std::vector<float> floats;
    std::vector<std::string> names;
    std::vector<rl::Vec3> points;
    rl::Ref<rl::GameObject> target;
    std::vector<rl::Ref<rl::GameObject>> levels;
    rl::Ref<Stop> firstStop;
    std::vector<rl::Ref<Stop>> stops;
    rl::Event onTap;
    rl::FloatEvent onSlide;
    std::shared_ptr<Clip> clip;
    std::vector<std::shared_ptr<Clip>> clips;

    std::string sawInAwake;
    rl::GameObject* followed = nullptr;
    std::string said;

    void Awake() override {
        sawInAwake = (target ? target->name() : "-") + "/" +
                     (firstStop ? firstStop->gameObject()->name() : "-") + "/" +
                     std::to_string(levels.size()) + "/" +
                     (!levels.empty() && levels[0] ? levels[0]->name() : "-");
    }

    void Go() { on = true; }
    void SetLives(int n) { lives = n; }
    void Boost(float by) { speed += by; }
    void Say(std::string text) { said = std::move(text); }
    void Toggle(bool value) { on = value; }
    void Follow(rl::GameObject* o) { followed = o; }

    static void describe(rl::ClassBuilder<Driver>& c) {
        c.field("on", &Driver::on)
            .field("lives", &Driver::lives)
            .field("speed", &Driver::speed)
            .field("label", &Driver::label)
            .field("spawn", &Driver::spawn)
            .field("anchor", &Driver::anchor)
            .field("tint", &Driver::tint)
            .enumField("mode", &Driver::mode, kModeNames)
            .enumListField("modes", &Driver::modes, kModeNames)
            .field("rawModes", &Driver::rawModes)
            .enumList("slots", &Driver::slots, &ModeSlot::key, kModeNames)
            .field("flags", &Driver::flags)
            .field("ints", &Driver::ints)
            .field("floats", &Driver::floats)
            .field("names", &Driver::names)
            .field("points", &Driver::points)
            .field("target", &Driver::target)
            .field("levels", &Driver::levels)
            .field("firstStop", &Driver::firstStop)
            .field("stops", &Driver::stops)
            .field("onTap", &Driver::onTap)
            .field("onSlide", &Driver::onSlide)
            .field("clip", &Driver::clip)
            .field("clips", &Driver::clips);
        c.op("Go", &Driver::Go)
            .op("SetLives", &Driver::SetLives)
            .op("Boost", &Driver::Boost)
            .op("Say", &Driver::Say)
            .op("Toggle", &Driver::Toggle)
            .op("Follow", &Driver::Follow);
    }
};

inline void registerTestClasses() {
    rl::registerClass<Stop>("Stop");
    rl::registerClass<FastStop, Stop>("FastStop");
    rl::registerClass<Blocker>("Blocker");
    rl::registerClass<Driver>("Driver");
}

// A content folder of its own for each test, with the files the test writes into it.
class ContentFolder {
public:
    ContentFolder() {
        static int counter = 0;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("routeline_scenedata_") + (info ? info->name() : "x") + "_" +
                           std::to_string(++counter);
        for (char& ch : name) {
            if (ch == '/') {
                ch = '_';
            }
        }
        dir_ = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    ~ContentFolder() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    ContentFolder(const ContentFolder&) = delete;
    ContentFolder& operator=(const ContentFolder&) = delete;

    void write(const std::string& relative, const std::string& text) const {
        const auto path = dir_ / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    void write(const std::map<std::string, std::string>& files) const {
        for (const auto& [path, text] : files) {
            write(path, text);
        }
    }
    const std::filesystem::path& dir() const { return dir_; }

private:
    std::filesystem::path dir_;
};

// Captures the log for a test and lets it look for lines.
struct LogCapture {
    std::shared_ptr<rl::CaptureSink> sink = std::make_shared<rl::CaptureSink>();
    LogCapture() { rl::logger().addSink(sink); }
    ~LogCapture() { rl::logger().removeSink(sink); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
};

// Every object of the world's loaded scenes, as "path" lines in scene order.
inline std::vector<std::string> objectPaths(const rl::World& world) {
    std::vector<std::string> out;
    for (rl::GameObject* root : world.allRoots()) {
        std::vector<rl::GameObject*> todo{root};
        while (!todo.empty()) {
            rl::GameObject* o = todo.back();
            todo.pop_back();
            out.push_back(o->path());
            for (auto it = o->children().rbegin(); it != o->children().rend(); ++it) {
                todo.push_back(*it);
            }
        }
    }
    return out;
}

} // namespace sdtest
