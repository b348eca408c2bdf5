#pragma once

#include "rl/Facilities.h"
#include "rl/GameObject.h"
#include "rl/Log.h"
#include "rl/Reflection.h"
#include "rl/World.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace factest {

// Keeps the log lines of a test (and keeps expected warnings off the console).
class LogCapture {
public:
    LogCapture() { rl::logger().addSink(sink_); }
    ~LogCapture() { rl::logger().removeSink(sink_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<rl::LogEntry> lines() const { return sink_->entries(); }
    std::size_t size() const { return sink_->size(); }
    void clear() { sink_->clear(); }
    // Lines that contain the text.
    std::size_t count(const std::string& text) const {
        std::size_t n = 0;
        for (const auto& e : sink_->entries()) {
            n += e.text.find(text) != std::string::npos ? 1u : 0u;
        }
        return n;
    }

private:
    std::shared_ptr<rl::CaptureSink> sink_ = std::make_shared<rl::CaptureSink>();
};

// A component that counts the calls scene data or listeners make on it.
class Counter : public rl::Component {
public:
    int hits = 0;
    float last = 0;
    void Hit() { ++hits; }
    void Take(float v) { last = v; }
    static void describe(rl::ClassBuilder<Counter>& c) {
        c.op("Hit", &Counter::Hit).op("Take", &Counter::Take);
    }
};

// A world with helpers to put components on fresh objects.
class FacilityTest : public ::testing::Test {
protected:
    template <class T> T* make(const std::string& name, rl::GameObject* parent = nullptr) {
        return world.createObject(name, parent)->AddComponent<T>();
    }
    rl::Facilities& facilities() { return world.facilities(); }

    LogCapture log;
    rl::World world;
};

} // namespace factest
