#include "scenario/ScenarioRunner.h"

#include "backends/ads/SandboxAdNetwork.h"
#include "backends/ads/SandboxConsent.h"
#include "backends/services/LocalAnalytics.h"
#include "host/GameHost.h"
#include "rl/Facilities.h"
#include "rl/FieldText.h"
#include "rl/GameObject.h"
#include "rl/Log.h"
#include "rl/Reflection.h"
#include "rl/StaticFields.h"
#include "rl/World.h"
#include "rl/device/Application.h"
#include "rl/ui/Button.h"
#include "rl/ui/Pointer.h"
#include "rl/ui/Slider.h"
#include "rl/ui/Text.h"
#include "scenario/SandboxSettings.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <sstream>
#include <thread>

namespace app {

namespace {

// A step that could not be carried out, or an expectation that did not hold (exit 1), or a script
// that asks for something that does not exist (exit 2).
struct StepFailure {
    int code;
    std::string message;
};

void collect(rl::GameObject* o, std::vector<rl::GameObject*>& out) {
    out.push_back(o);
    for (rl::GameObject* c : o->children()) {
        collect(c, out);
    }
}

// Objects by name (anywhere) or by a path of names from a scene root ("Canvas/Menu/Play").
std::vector<rl::GameObject*> findObjects(rl::World& world, std::string_view target) {
    std::vector<rl::GameObject*> found;
    if (!target.empty() && target.front() == '/') {
        target.remove_prefix(1);
    }
    const auto slash = target.find('/');
    for (rl::GameObject* root : world.allRoots()) {
        if (slash != std::string_view::npos) {
            if (root->name() == target.substr(0, slash)) {
                if (rl::GameObject* o = root->find(target.substr(slash + 1))) {
                    found.push_back(o);
                }
            }
            continue;
        }
        std::vector<rl::GameObject*> all;
        collect(root, all);
        for (rl::GameObject* o : all) {
            if (o->name() == target) {
                found.push_back(o);
            }
        }
    }
    return found;
}

bool isClass(const rl::Component& c, std::string_view name) {
    for (const rl::ClassInfo* k = c.classInfo(); k; k = k->base) {
        if (k->name == name) {
            return true;
        }
    }
    return false;
}

rl::Component* componentOf(rl::GameObject& o, std::string_view className) {
    for (const auto& c : o.components()) {
        if (!c->destroyed() && isClass(*c, className)) {
            return c.get();
        }
    }
    return nullptr;
}

std::string inQuotes(const std::string& s) {
    return "\"" + s + "\"";
}

bool isAddress(const std::string& source) {
    return source.starts_with("http://") || source.starts_with("https://");
}

} // namespace

struct ScenarioRunner::State {
    std::unique_ptr<GameHost> host;
    std::shared_ptr<rl::CaptureSink> capture;
    std::shared_ptr<rl::TimelineSink> echo;
    std::size_t mark = 0;
    std::optional<int> memory;
    std::optional<std::pair<int, int>> screen;
    // Settings of the platform's pieces given before the start, applied once the world is made.
    std::vector<std::function<void()>> platformSettings;
    std::uint64_t seed = 1;
    double frameSeconds = 1.0 / 60.0;
};

ScenarioRunner::ScenarioRunner(RunnerOptions options)
    : options_(std::move(options)), state_(std::make_unique<State>()) {}

ScenarioRunner::~ScenarioRunner() {
    if (state_->capture) {
        rl::logger().removeSink(state_->capture);
    }
    if (state_->echo) {
        rl::logger().removeSink(state_->echo);
    }
}

namespace {

rl::GameObject& one(rl::World& w, const std::string& target, bool activeOnly) {
    std::vector<rl::GameObject*> all = findObjects(w, target);
    std::vector<rl::GameObject*> pick;
    for (rl::GameObject* o : all) {
        if (!activeOnly || o->activeInHierarchy()) {
            pick.push_back(o);
        }
    }
    if (pick.empty()) {
        throw StepFailure{1, all.empty() ? "there is no object '" + target + "'"
                                         : "'" + target + "' is not active, so it can't be reached"};
    }
    if (pick.size() > 1) {
        throw StepFailure{1, "'" + target + "' names " + std::to_string(pick.size()) +
                                 " objects; give its path from the scene root"};
    }
    return *pick.front();
}

template <class T> T& widget(rl::World& w, const std::string& target, bool activeOnly, const char* what) {
    rl::GameObject& o = one(w, target, activeOnly);
    T* t = o.GetComponent<T>();
    if (!t) {
        throw StepFailure{1, "'" + o.path() + "' has no " + what};
    }
    return *t;
}

rl::OpArg parseArg(const std::string& text, rl::ArgKind kind, rl::World& w) {
    if (kind == rl::ArgKind::None) {
        if (!text.empty()) {
            throw StepFailure{2, "this operation takes no argument"};
        }
        return {};
    }
    std::string t = text;
    if (t.size() >= 2 && t.front() == '"' && t.back() == '"') {
        t = t.substr(1, t.size() - 2);
    }
    switch (kind) {
    case rl::ArgKind::Bool:
        if (t == "true" || t == "false") {
            return t == "true";
        }
        break;
    case rl::ArgKind::Int: {
        char* end = nullptr;
        const long v = std::strtol(t.c_str(), &end, 10);
        if (!t.empty() && end == t.c_str() + t.size()) {
            return static_cast<int>(v);
        }
        break;
    }
    case rl::ArgKind::Float: {
        char* end = nullptr;
        const float v = std::strtof(t.c_str(), &end);
        if (!t.empty() && end == t.c_str() + t.size()) {
            return v;
        }
        break;
    }
    case rl::ArgKind::String:
        return t;
    case rl::ArgKind::Object:
        return rl::Ref<rl::GameObject>(&one(w, t, false));
    case rl::ArgKind::None:
        break;
    }
    throw StepFailure{2, "'" + text + "' is not a " + std::string(rl::toString(kind))};
}

} // namespace

int ScenarioRunner::run(const ScenarioScript& script) {
    std::ostream& out = options_.out ? *options_.out : std::cout;
    State& st = *state_;
    st.capture = std::make_shared<rl::CaptureSink>();
    st.echo = std::make_shared<rl::TimelineSink>(out);
    rl::logger().addSink(st.capture);
    rl::logger().addSink(st.echo);

    HostOptions ho;
    ho.dataDir = options_.dataDir;
    ho.contentDir = options_.contentDir;
    ho.adsSandbox = options_.adsSandbox;
    st.host = std::make_unique<GameHost>(ho);
    game::SettingsStore& store = st.host->store();

    auto worldOf = [&]() -> rl::World& {
        rl::World* w = st.host->world();
        if (!w) {
            throw StepFailure{2, "the game is not started"};
        }
        return *w;
    };
    // Files a script names are found next to it.
    const std::filesystem::path folder = std::filesystem::path(script.file).parent_path();

    // A setting of the platform applies at once when the world is there, else when it is made.
    auto onPlatform = [&](std::function<void()> apply) {
        if (st.host->world()) {
            apply();
        } else {
            st.platformSettings.push_back(std::move(apply));
        }
    };
    auto adNetwork = [&]() -> backends::SandboxAdNetwork& {
        worldOf();
        return *st.host->adNetwork();
    };

    for (const ScenarioStep& s : script.steps) {
        const auto& a = s.args;
        try {
            if (s.verb == "seed") {
                st.host->setSeed(std::stoull(a[0]));
            } else if (s.verb == "frame-time") {
                const auto slash = a[0].find('/');
                st.host->setFrameSeconds(slash == std::string::npos ? std::stod(a[0])
                                                                    : std::stod(a[0].substr(0, slash)) /
                                                                          std::stod(a[0].substr(slash + 1)));
            } else if (s.verb == "memory") {
                st.memory = std::stoi(a[0]);
                if (rl::World* w = st.host->world()) {
                    w->facilities().device.setSystemMemorySize(*st.memory);
                }
            } else if (s.verb == "set-int") {
                store.SetInt(a[0], static_cast<std::int32_t>(std::stol(a[1])));
            } else if (s.verb == "set-float") {
                store.SetFloat(a[0], std::stof(a[1]));
            } else if (s.verb == "set-string") {
                store.SetString(a[0], a[1]);
            } else if (s.verb == "static") {
                const rl::StaticFieldInfo* f = rl::StaticFieldRegistry::instance().find(a[0]);
                if (!f) {
                    throw StepFailure{2, "no process-wide field " + a[0]};
                }
                std::string why;
                if (!rl::fieldFromText(rl::accessOf(*f), a[1], why)) {
                    throw StepFailure{2, a[0] + ": " + why};
                }
            } else if (s.verb == "start") {
                rl::World& w = st.host->createWorld();
                if (st.memory) {
                    w.facilities().device.setSystemMemorySize(*st.memory);
                }
                if (st.screen) {
                    w.facilities().screen.width = st.screen->first;
                    w.facilities().screen.height = st.screen->second;
                }
                for (const auto& apply : st.platformSettings) {
                    apply();
                }
                st.platformSettings.clear();
                const bool ok = a.empty() ? st.host->startFirstScene() : st.host->startScene(a[0]);
                if (!ok) {
                    throw StepFailure{2, a.empty() ? "the first scene could not be started"
                                                   : "the scene '" + a[0] + "' could not be started"};
                }
            } else if (s.verb == "tap" || s.verb == "down" || s.verb == "up") {
                rl::World& w = worldOf();
                rl::GameObject& o = one(w, a[0], true);
                const rl::ui::PointerResult r = s.verb == "tap"    ? rl::ui::tap(o)
                                                : s.verb == "down" ? rl::ui::pointerDown(o)
                                                                   : rl::ui::pointerUp(o);
                if (!r.reached) {
                    throw StepFailure{1, "'" + o.path() + "' has no control that reacts to the pointer"};
                }
            } else if (s.verb == "screen") {
                st.screen = std::pair{std::stoi(a[0]), std::stoi(a[1])};
                if (rl::World* w = st.host->world()) {
                    w->facilities().screen.width = st.screen->first;
                    w->facilities().screen.height = st.screen->second;
                }
            } else if (s.verb == "click") {
                // A press and release at a place on the screen, given from the top-left corner as in a
                // screenshot; it reaches what is drawn there, or nothing.
                rl::World& w = worldOf();
                const rl::Vec2 at{std::stof(a[0]),
                                  static_cast<float>(w.facilities().screen.height) - std::stof(a[1])};
                rl::ui::pointerDownAt(w, rl::ui::kMousePointer, at);
                rl::ui::pointerUpAt(w, rl::ui::kMousePointer, at);
            } else if (s.verb == "slider") {
                auto& slider = widget<rl::ui::Slider>(worldOf(), a[0], true, "slider");
                slider.drag(std::stof(a[1]));
            } else if (s.verb == "call") {
                rl::World& w = worldOf();
                std::string callText = a[0];
                std::string target;
                if (const auto colon = callText.find(':');
                    colon != std::string::npos && colon < callText.find('(')) {
                    target = callText.substr(0, colon);
                    callText = callText.substr(colon + 1);
                }
                const auto open = callText.find('(');
                const auto dot = callText.rfind('.', open);
                const std::string cls = callText.substr(0, dot);
                const std::string op = callText.substr(dot + 1, open - dot - 1);
                const std::string argText = callText.substr(open + 1, callText.size() - open - 2);
                const rl::ClassInfo* info = rl::ClassRegistry::instance().find(cls);
                if (!info) {
                    throw StepFailure{2, "no component class " + cls};
                }
                const rl::OperationInfo* opInfo = info->findOperation(op);
                if (!opInfo) {
                    throw StepFailure{2, cls + " has no operation " + op};
                }
                rl::Component* c = nullptr;
                if (!target.empty()) {
                    c = componentOf(one(w, target, false), cls);
                } else {
                    for (rl::GameObject* root : w.allRoots()) {
                        std::vector<rl::GameObject*> all;
                        collect(root, all);
                        for (rl::GameObject* o : all) {
                            if (o->activeInHierarchy() && (c = componentOf(*o, cls))) {
                                break;
                            }
                        }
                        if (c) {
                            break;
                        }
                    }
                }
                if (!c) {
                    throw StepFailure{1, "no live " + cls + " to call " + op + " on"};
                }
                const rl::OpArg arg = parseArg(argText, opInfo->arg, w);
                w.safeCall(*c, op.c_str(), [&] { opInfo->call(*c, arg); });
            } else if (s.verb == "background" || s.verb == "foreground") {
                worldOf().setApplicationPaused(s.verb == "background");
            } else if (s.verb == "wait") {
                rl::World& w = worldOf();
                std::string n = a[0];
                const bool frames = a.size() == 2 && a[1] != "s";
                if (!frames && !n.empty() && n.back() == 's') {
                    n.pop_back();
                }
                if (frames) {
                    w.runFrames(std::stoll(n));
                } else {
                    w.runSeconds(std::stod(n));
                }
            } else if (s.verb == "axis") {
                if (!worldOf().facilities().input.setAxis(a[0], std::stof(a[1]))) {
                    throw StepFailure{2, "no input axis " + inQuotes(a[0])};
                }
            } else if (s.verb == "key") {
                const auto key = rl::keyCodeFromName(a[0]);
                if (!key) {
                    throw StepFailure{2, "no key " + inQuotes(a[0])};
                }
                worldOf().facilities().input.setKey(*key, a[1] == "down");
            } else if (s.verb == "timescale") {
                worldOf().setTimeScale(std::stof(a[0]));
            } else if (s.verb == "network") {
                const rl::NetworkReachability reach =
                    a[0] == "off"    ? rl::NetworkReachability::NotReachable
                    : a[0] == "wifi" ? rl::NetworkReachability::ReachableViaLocalAreaNetwork
                                     : rl::NetworkReachability::ReachableViaCarrierDataNetwork;
                onPlatform([&st, reach] {
                    st.host->world()->facilities().application.internetReachability = reach;
                });
            } else if (s.verb == "ads") {
                const game::AdFormat format = *adFormatFromWord(a[0]);
                onPlatform([&st, format, setting = a[1], value = a[2]] {
                    backends::SandboxAdNetwork& network = *st.host->adNetwork();
                    backends::AdBehaviour b = network.formatBehaviour(format);
                    setAdSetting(b, setting, value);
                    network.setBehaviour(format, b);
                });
            } else if (s.verb == "ads-unit") {
                // A unit without settings of its own starts from its format's.
                const game::AdFormat format = *adFormatFromWord(a[0]);
                onPlatform([&st, format, unit = a[1], setting = a[2], value = a[3]] {
                    backends::SandboxAdNetwork& network = *st.host->adNetwork();
                    backends::AdBehaviour b = network.behaviourFor(format, unit);
                    setAdSetting(b, setting, value);
                    network.setUnitBehaviour(unit, b);
                });
            } else if (s.verb == "consent") {
                onPlatform([&st, setting = a[0], value = a[1]] {
                    setConsentSetting(st.host->consent()->behaviour, setting, value);
                });
            } else if (s.verb == "services-check") {
                onPlatform([&st, a] {
                    backends::LocalAnalytics& analytics = *st.host->analytics();
                    if (a[0] == "error") {
                        analytics.setDependencyError(a[1]);
                    } else {
                        analytics.setDependencyStatus(a[0] == "available"
                                                          ? game::DependencyStatus::Available
                                                          : game::DependencyStatus::UnavailableOther);
                    }
                });
            } else if (s.verb == "remote-config") {
                st.host->setRemoteConfig(isAddress(a[0]) ? a[0] : (folder / a[0]).string());
            } else if (s.verb == "ads-file") {
                st.host->setAdsSandbox(folder / a[0]);
            } else if (s.verb == "stall") {
                // Real time on the main thread, with the world standing still: what the watchdog sees
                // as a hung game.
                std::this_thread::sleep_for(std::chrono::duration<double>(std::stod(a[0])));
            } else if (s.verb == "mark") {
                st.mark = st.capture->size();
            } else if (s.verb == "expect") {
                const std::string& what = a[0];
                std::string expected;
                std::string found;
                bool ok = false;
                if (what == "key") {
                    const std::string& key = a[1];
                    const std::string& type = a[2];
                    if (type == "missing" || type == "present") {
                        ok = store.HasKey(key) == (type == "present");
                        expected = type;
                        found = store.HasKey(key) ? "present" : "missing";
                    } else if (type == "int") {
                        const auto v = store.GetInt(key);
                        ok = std::to_string(v) == a[3];
                        expected = a[3];
                        found = std::to_string(v);
                    } else if (type == "float") {
                        const float v = store.GetFloat(key);
                        const float e = std::stof(a[3]);
                        ok = std::fabs(v - e) <= 1e-5f * std::max(1.0f, std::fabs(e));
                        std::ostringstream f;
                        f << v;
                        expected = a[3];
                        found = f.str();
                    } else {
                        const std::string v = store.GetString(key);
                        ok = v == a[3];
                        expected = inQuotes(a[3]);
                        found = inQuotes(v);
                    }
                } else if (what == "log" || what == "no-log") {
                    const bool seen = st.capture->contains(a[1], st.mark);
                    ok = seen == (what == "log");
                    expected = (what == "log" ? "the line " : "no line ") + inQuotes(a[1]);
                    found = seen ? "it was written" : "it was not written";
                } else if (what == "log-count" || what == "log-starting") {
                    std::size_t n = 0;
                    const auto entries = st.capture->entries();
                    for (std::size_t i = st.mark; i < entries.size(); ++i) {
                        const std::string& text = entries[i].text;
                        n += (what == "log-count" ? text == a[1] : text.rfind(a[1], 0) == 0) ? 1u : 0u;
                    }
                    if (what == "log-count") {
                        ok = std::to_string(n) == a[2];
                        expected = a[2] + " line(s) " + inQuotes(a[1]);
                    } else {
                        ok = n > 0;
                        expected = "a line starting " + inQuotes(a[1]);
                    }
                    found = std::to_string(n) + " such line(s)";
                } else if (what == "active" || what == "inactive") {
                    rl::GameObject& o = one(worldOf(), a[1], false);
                    ok = o.activeInHierarchy() == (what == "active");
                    expected = what;
                    found = o.activeInHierarchy() ? "active" : "inactive";
                } else if (what == "exists" || what == "missing") {
                    const auto all = findObjects(worldOf(), a[1]);
                    ok = all.empty() == (what == "missing");
                    expected =
                        what == "exists" ? "an object " + inQuotes(a[1]) : "no object " + inQuotes(a[1]);
                    found = std::to_string(all.size()) + " such object(s)";
                } else if (what == "field") {
                    rl::GameObject& o = one(worldOf(), a[1], false);
                    const auto dot = a[2].rfind('.');
                    if (dot == std::string::npos) {
                        throw StepFailure{2, "expect field OBJECT Class.field VALUE"};
                    }
                    const std::string cls = a[2].substr(0, dot);
                    const std::string field = a[2].substr(dot + 1);
                    rl::Component* c = componentOf(o, cls);
                    if (!c) {
                        throw StepFailure{1, "'" + o.path() + "' has no " + cls};
                    }
                    const rl::FieldInfo* fi = c->classInfo()->findField(field);
                    if (!fi) {
                        throw StepFailure{2, cls + " has no field " + field};
                    }
                    const rl::FieldAccess fa = rl::accessOf(*fi, *c);
                    ok = rl::fieldEquals(fa, a[3]);
                    expected = a[3];
                    found = rl::fieldToText(fa).value_or("(not shown as text)");
                } else if (what == "static") {
                    const rl::StaticFieldInfo* f = rl::StaticFieldRegistry::instance().find(a[1]);
                    if (!f) {
                        throw StepFailure{2, "no process-wide field " + a[1]};
                    }
                    const rl::FieldAccess fa = rl::accessOf(*f);
                    ok = rl::fieldEquals(fa, a[2]);
                    expected = a[2];
                    found = rl::fieldToText(fa).value_or("(not shown as text)");
                } else if (what == "instance") {
                    // The last instance of a class with a static live reference, live or not: the
                    // level panels' status after the menu scene is gone.
                    const auto dot = a[1].rfind('.');
                    const std::string cls = a[1].substr(0, dot);
                    const std::string field = a[1].substr(dot + 1);
                    auto& live = rl::InstanceRegistry::instance();
                    if (!live.knows(cls)) {
                        throw StepFailure{2, cls + " has no live-instance reference"};
                    }
                    rl::Component* c = live.last(cls);
                    if (!c) {
                        throw StepFailure{1, "no " + cls + " was ever made"};
                    }
                    const rl::FieldInfo* fi = c->classInfo() ? c->classInfo()->findField(field) : nullptr;
                    if (!fi) {
                        throw StepFailure{2, cls + " has no field " + field};
                    }
                    const rl::FieldAccess fa = rl::accessOf(*fi, *c);
                    ok = rl::fieldEquals(fa, a[2]);
                    expected = a[2];
                    found = rl::fieldToText(fa).value_or("(not shown as text)") +
                            (c->destroyed() ? " (its scene is gone)" : "");
                } else if (what == "enabled") {
                    rl::GameObject& o = one(worldOf(), a[1], false);
                    rl::Component* c = componentOf(o, a[2]);
                    if (!c) {
                        throw StepFailure{1, "'" + o.path() + "' has no " + a[2]};
                    }
                    ok = c->enabled() == (a[3] == "true");
                    expected = a[3];
                    found = c->enabled() ? "true" : "false";
                } else if (what == "text") {
                    auto& text = widget<rl::ui::Text>(worldOf(), a[1], false, "text");
                    ok = text.text == a[2];
                    expected = inQuotes(a[2]);
                    found = inQuotes(text.text);
                } else if (what == "interactable") {
                    auto& button = widget<rl::ui::Button>(worldOf(), a[1], false, "button");
                    ok = button.interactable == (a[2] == "true");
                    expected = a[2];
                    found = button.interactable ? "true" : "false";
                } else if (what == "scene") {
                    const rl::Scene* scene = worldOf().activeScene();
                    found = scene ? inQuotes(scene->name()) : "none";
                    expected = inQuotes(a[1]);
                    ok = scene && scene->name() == a[1];
                } else if (what == "shown") {
                    const game::AdFormat format = *adFormatFromWord(a[1]);
                    const auto& shown = adNetwork().shown();
                    const auto n =
                        std::count_if(shown.begin(), shown.end(),
                                      [format](const backends::ShownAd& ad) { return ad.format == format; });
                    expected = a[2] + " " + a[1] + " ad(s) shown";
                    found = std::to_string(n);
                    ok = n == std::stoll(a[2]);
                } else if (what == "rewarded-earned") {
                    const auto& shown = adNetwork().shown();
                    const auto n = std::count_if(shown.begin(), shown.end(),
                                                 [](const backends::ShownAd& ad) { return ad.rewardEarned; });
                    expected = a[1] + " reward(s) earned";
                    found = std::to_string(n);
                    ok = n == std::stoll(a[1]);
                } else if (what == "fullscreen") {
                    const bool up = adNetwork().fullScreenAdUp();
                    expected = "a full-screen ad " + a[1];
                    found = up ? "up" : "down";
                    ok = found == a[1];
                } else if (what == "banner") {
                    const auto banner = adNetwork().lastBanner(a[1]);
                    found = !banner || banner->destroyed ? "absent" : banner->visible ? "visible" : "hidden";
                    if (banner && !banner->destroyed && !banner->visible) {
                        found += banner->loaded ? " (loaded)" : " (not loaded)";
                    }
                    expected = a[2];
                    ok = found.starts_with(a[2]);
                } else if (what == "banners") {
                    expected = a[2] + " banner view(s) made for " + inQuotes(a[1]);
                    const int n = adNetwork().bannersMade(a[1]);
                    found = std::to_string(n);
                    ok = n == std::stoll(a[2]);
                } else if (what == "consent-forms") {
                    worldOf();
                    expected = a[1] + " consent form(s) shown";
                    const int n = st.host->consent()->formsShown();
                    found = std::to_string(n);
                    ok = n == std::stoll(a[1]);
                } else if (what == "timescale") {
                    const float v = worldOf().timeScale();
                    ok = std::fabs(v - std::stof(a[1])) < 1e-6f;
                    std::ostringstream f;
                    f << v;
                    expected = a[1];
                    found = f.str();
                }
                if (!ok) {
                    throw StepFailure{1, "expectation failed: " + s.text + "\n  expected: " + expected +
                                             "\n  found:    " + found};
                }
            }
        } catch (const StepFailure& f) {
            out << script.file << ":" << s.line << ": " << f.message << "\n";
            out << (f.code == 1 ? "FAIL" : "ERROR") << " " << script.file << "\n";
            return f.code;
        } catch (const std::exception& e) {
            out << script.file << ":" << s.line << ": " << e.what() << "\n";
            out << "ERROR " << script.file << "\n";
            return 2;
        }
    }
    out << "PASS " << script.file << " (" << script.steps.size() << " steps)\n";
    return 0;
}

int runScenarioFile(const std::filesystem::path& file, const RunnerOptions& options) {
    std::ostream& out = options.out ? *options.out : std::cout;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        out << file.string() << ":0: can't read the scenario file\n";
        return 2;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::vector<ScriptError> errors;
    const ScenarioScript script = parseScenario(file.string(), text.str(), errors);
    if (!errors.empty()) {
        for (const auto& e : errors) {
            out << e.format() << "\n";
        }
        return 2;
    }
    ScenarioRunner runner(options);
    return runner.run(script);
}

} // namespace app
