// The readings the engine keeps outside scene data: an object's place and active flags, a body's
// velocity, an animator's parameters, a line's points, a material's colour; and the engine's and the
// game's world-wide state (quality, audio, the screen's sleep, the application's requests, the vehicle
// settings).
#include "driving/Bus_Controls.h"
#include "game/platform/VehicleSettings.h"
#include "host/GameHost.h"
#include "rl/Facilities.h"
#include "rl/GameObject.h"
#include "rl/World.h"
#include "rl/anim/Animator.h"
#include "rl/physics/Rigidbody.h"
#include "rl/render/LineRenderer.h"
#include "rl/render/Material.h"
#include "rl/render/Visual.h"
#include "scenario/Numbers.h"
#include "scenario/Readings.h"

namespace app {

namespace {

Value vec(const rl::Vec3& v) {
    return Value::vector({v.x, v.y, v.z});
}

// The true marks the four parts as a colour, so that a later step names them r, g, b and a instead
// of x, y and z.
Value colour(const rl::Color& c) {
    return Value::vector({c.r, c.g, c.b, c.a}, true);
}

// "x,y,z" with the script's number rules; what is wrong, or empty.
std::string readVec(const std::string& text, rl::Vec3& out) {
    // A failure at a later part leaves the earlier ones already written to `out`. The callers
    // therefore read into a local vector and apply it only when no error came back.
    float* parts[3] = {&out.x, &out.y, &out.z};
    std::string rest = text;
    for (int i = 0; i < 3; ++i) {
        const auto comma = rest.find(',');
        // The first two parts must have a comma after them and the third must not: "1,2" fails at
        // i = 1, where the comma is missing, and "1,2,3,4" fails at i = 2, where one is left over.
        if ((i < 2) != (comma != std::string::npos)) {
            return "takes x,y,z, not '" + text + "'";
        }
        std::string why;
        // For the last part `comma` is npos, and substr then takes the whole rest.
        const auto v = readFloat(rest.substr(0, comma), why);
        if (!v) {
            return why + " (x,y,z)";
        }
        *parts[i] = static_cast<float>(*v);
        rest = comma == std::string::npos ? std::string() : rest.substr(comma + 1);
    }
    return {};
}

using Reader = std::function<Value(rl::GameObject&, rl::Component*, const std::string&)>;
using Writer =
    std::function<std::string(rl::GameObject&, rl::Component*, const std::string&, const std::string&)>;

// Without a writer the field is read-only: checkWrite tests for the empty function and refuses the
// path. writePath calls the writer without that test, so checkWrite has to accept a path before it
// is written.
void extra(Readings& r, std::string cls, std::string name, ValueType type, Reader read, Writer write = {}) {
    r.add(ExtraField{std::move(cls), std::move(name), std::move(type), std::move(read), std::move(write)});
}

// A vector field of the transform, read and set.
void place(Readings& r, const char* name, rl::Vec3 (*get)(const rl::Transform&),
           void (*set)(rl::Transform&, const rl::Vec3&)) {
    // Transform is an object class, so no component is looked up for it and the component argument
    // is null. The lambdas must work from the object alone.
    extra(
        r, "Transform", name, ValueType::vector(),
        [get](rl::GameObject& o, rl::Component*, const std::string&) { return vec(get(o.transform())); },
        [set](rl::GameObject& o, rl::Component*, const std::string&, const std::string& text) {
            // The transform is touched only once all three numbers have been read, so a bad text
            // leaves the object where it was.
            rl::Vec3 v;
            if (std::string why = readVec(text, v); !why.empty()) {
                return why;
            }
            set(o.transform(), v);
            return std::string();
        });
}

Value flag(bool b) {
    return Value::of(b);
}

// The three tables live as long as the program because values and types keep plain pointers to
// them.
const Members kSleepTimeouts{{"NeverSleep", rl::SleepTimeout::NeverSleep},
                             {"SystemSetting", rl::SleepTimeout::SystemSetting}};
const Members kInputModes{{"SteeringWheel", static_cast<int>(game::InputMode::SteeringWheel)},
                          {"Tilt", static_cast<int>(game::InputMode::Tilt)},
                          {"TouchScreen", static_cast<int>(game::InputMode::TouchScreen)}};
// The numbers are the sum indicatorOf forms, 1 for left and 2 for right, so hazard has to stay 3.
const Members kIndicators{{"off", 0}, {"left", 1}, {"right", 2}, {"hazard", 3}};

Value indicatorOf(const game::Bus_Controls& c) {
    // Both flags together mean hazard: left alone gives 1, right alone gives 2, and both give 1 +
    // 2 = 3.
    Value v = Value::of(static_cast<double>((c.IsLeft ? 1 : 0) + (c.IsRight ? 2 : 0)), true);
    v.members = &kIndicators;
    return v;
}

// The value keeps the address of `m`, so pass a table that outlives it, not a temporary. A number
// the table doesn't name is still kept, and is shown as the number.
Value members(int value, const Members& m) {
    Value v = Value::of(static_cast<double>(value), true);
    v.members = &m;
    return v;
}

// The type that goes with members(): the table in it lets a script's check accept names such as
// "left" and refuse a misspelt one before anything is read.
ValueType membersType(const Members& m) {
    ValueType t = ValueType::number(true);
    t.members = &m;
    return t;
}

// A world reading has no writer. Its name may hold dots, since the lookup tries the longest text
// first.
void world(Readings& r, std::string name, ValueType type, std::function<Value(RunContext&)> read) {
    r.add(WorldReading{std::move(name), std::move(type), std::move(read)});
}

rl::Facilities& facilities(RunContext& run) {
    return run.world().facilities();
}

} // namespace

// Readings::instance() calls this while it sets up its static table, so everything here must
// register through `r`; calling instance() from here would enter that unfinished set-up again.
// Readers and writers run later, with live objects, and so may not keep references to locals of
// this function. That is why they capture small helpers by value.
void addBuiltInReadings(Readings& r) {
    // ---- Every object ----
    extra(
        r, "GameObject", "activeSelf", ValueType::of(Value::Kind::Bool),
        [](rl::GameObject& o, rl::Component*, const std::string&) { return flag(o.activeSelf()); },
        [](rl::GameObject& o, rl::Component*, const std::string&, const std::string& text) {
            // Only the two exact words count; "1" or "True" is refused and the object stays as it
            // was.
            if (text != "true" && text != "false") {
                return "takes true or false, not '" + text + "'";
            }
            o.SetActive(text == "true");
            return std::string();
        });
    // No writer is given, so a script changes this only through activeSelf, here or on another
    // object.
    extra(r, "GameObject", "activeInHierarchy", ValueType::of(Value::Kind::Bool),
          [](rl::GameObject& o, rl::Component*, const std::string&) { return flag(o.activeInHierarchy()); });
    extra(r, "GameObject", "name", ValueType::of(Value::Kind::Text),
          [](rl::GameObject& o, rl::Component*, const std::string&) { return Value::of(o.name()); });
    extra(r, "GameObject", "path", ValueType::of(Value::Kind::Text),
          [](rl::GameObject& o, rl::Component*, const std::string&) { return Value::of(o.path()); });
    extra(r, "GameObject", "tag", ValueType::of(Value::Kind::Text),
          [](rl::GameObject& o, rl::Component*, const std::string&) { return Value::of(o.tag()); });
    // Numbers travel as double whatever their own type. The true in type and value marks them
    // whole, so they print without a fraction and are compared exactly.
    extra(r, "GameObject", "layer", ValueType::number(true),
          [](rl::GameObject& o, rl::Component*, const std::string&) {
              return Value::of(static_cast<double>(o.layer()), true);
          });
    // Counts the direct children only, the entries of children(), not their descendants.
    extra(r, "GameObject", "childCount", ValueType::number(true),
          [](rl::GameObject& o, rl::Component*, const std::string&) {
              return Value::of(static_cast<double>(o.children().size()), true);
          });

    // Reading can go on to one part, as in Transform.position.x, but setting takes the whole
    // x,y,z, because checkWrite refuses a path with more than one step.
    place(
        r, "position", [](const rl::Transform& t) { return t.position(); },
        [](rl::Transform& t, const rl::Vec3& v) { t.setPosition(v); });
    place(
        r, "localPosition", [](const rl::Transform& t) { return t.localPosition(); },
        [](rl::Transform& t, const rl::Vec3& v) { t.setLocalPosition(v); });
    // Rotations are read and set as Euler angles in degrees.
    place(
        r, "rotation", [](const rl::Transform& t) { return t.eulerAngles(); },
        [](rl::Transform& t, const rl::Vec3& v) { t.setEulerAngles(v); });
    // A second name for the same pair of functions as "rotation"; change both together or the two
    // names will disagree.
    place(
        r, "eulerAngles", [](const rl::Transform& t) { return t.eulerAngles(); },
        [](rl::Transform& t, const rl::Vec3& v) { t.setEulerAngles(v); });
    place(
        r, "localEulerAngles", [](const rl::Transform& t) { return t.localEulerAngles(); },
        [](rl::Transform& t, const rl::Vec3& v) { t.setLocalEulerAngles(v); });
    place(
        r, "localScale", [](const rl::Transform& t) { return t.localScale(); },
        [](rl::Transform& t, const rl::Vec3& v) { t.setLocalScale(v); });
    // The scale in the world has no writer; a script sets localScale instead.
    extra(r, "Transform", "lossyScale", ValueType::vector(),
          [](rl::GameObject& o, rl::Component*, const std::string&) {
              return vec(o.transform().lossyScale());
          });
    // This and the two directions after it are read-only. A script turns the object through one of
    // the angle fields and reads the result here.
    extra(r, "Transform", "forward", ValueType::vector(),
          [](rl::GameObject& o, rl::Component*, const std::string&) { return vec(o.transform().forward()); });
    extra(r, "Transform", "right", ValueType::vector(),
          [](rl::GameObject& o, rl::Component*, const std::string&) { return vec(o.transform().right()); });
    extra(r, "Transform", "up", ValueType::vector(),
          [](rl::GameObject& o, rl::Component*, const std::string&) { return vec(o.transform().up()); });

    // ---- Components ----
    auto body = [](rl::Component* c) { return static_cast<rl::Rigidbody*>(c); };
    // The cast in `body` is unchecked. It holds because these fields are found only by way of the
    // component's class chain, so the component is a Rigidbody or of a class derived from it.
    extra(
        r, "Rigidbody", "velocity", ValueType::vector(),
        [body](rl::GameObject&, rl::Component* c, const std::string&) { return vec(body(c)->velocity()); },
        [body](rl::GameObject&, rl::Component* c, const std::string&, const std::string& text) {
            rl::Vec3 v;
            if (std::string why = readVec(text, v); !why.empty()) {
                return why;
            }
            // Reached only with three good numbers, so a bad text doesn't stop a moving body.
            body(c)->setVelocity(v);
            return std::string();
        });
    extra(
        r, "Rigidbody", "angularVelocity", ValueType::vector(),
        [body](rl::GameObject&, rl::Component* c, const std::string&) {
            return vec(body(c)->angularVelocity());
        },
        [body](rl::GameObject&, rl::Component* c, const std::string&, const std::string& text) {
            rl::Vec3 v;
            if (std::string why = readVec(text, v); !why.empty()) {
                return why;
            }
            body(c)->setAngularVelocity(v);
            return std::string();
        });
    // A body's speed in km/h, as the game's speed checks count it.
    extra(r, "Rigidbody", "kmh", ValueType::number(),
          [body](rl::GameObject&, rl::Component* c, const std::string&) {
              // The factor 3.6 turns metres per second into kilometres per hour: a velocity of (6,
              // 0, 8) has length 10 and reads 36. The length takes in vertical motion too, so a
              // falling body has a speed here.
              return Value::of(static_cast<double>(body(c)->velocity().length()) * 3.6);
          });

    // An animator's parameters by name: `Animator.show`, `Animator.state`. One never set reads false.
    extra(
        r, "Animator", "*", ValueType::any(),
        [](rl::GameObject&, rl::Component* c, const std::string& name) {
            const auto& a = *static_cast<rl::Animator*>(c);
            // Goes from the newest entry to the oldest, so the first match is the value set last.
            // The kind held in that entry decides whether the script sees true/false, a whole
            // number or a fraction.
            for (auto it = a.history().rbegin(); it != a.history().rend(); ++it) {
                if (it->name == name) {
                    if (std::holds_alternative<bool>(it->value)) {
                        return Value::of(std::get<bool>(it->value));
                    }
                    if (std::holds_alternative<int>(it->value)) {
                        return Value::of(static_cast<double>(std::get<int>(it->value)), true);
                    }
                    // Relies on float being the one kind left after bool and int; for another kind
                    // std::get would throw.
                    return Value::of(static_cast<double>(std::get<float>(it->value)));
                }
            }
            // A parameter the animator has but whose history is empty is read with GetBool, so it
            // shows as true or false even if it was meant as a number.
            if (a.hasParameter(name)) {
                return Value::of(a.GetBool(name));
            }
            // The note appears only in messages, as "false (never set)". A comparison looks at the
            // flag, so expecting false still passes.
            Value never = Value::of(false);
            never.note = "(never set)";
            return never;
        },
        [](rl::GameObject&, rl::Component* c, const std::string& name, const std::string& text) {
            auto& a = *static_cast<rl::Animator*>(c);
            std::string why;
            // The order decides the parameter's kind: true and false first, then an integer, then
            // a float. Text that readInt accepts doesn't get as far as SetFloat.
            if (text == "true" || text == "false") {
                a.SetBool(name, text == "true");
            } else if (const auto n = readInt(text, why)) {
                a.SetInteger(name, static_cast<int>(*n));
            } else if (const auto f = readFloat(text, why)) {
                a.SetFloat(name, static_cast<float>(*f));
            } else {
                // One message covers the three forms, so the reasons the number readers left in
                // `why` are dropped.
                return "takes true, false or a number, not '" + text + "'";
            }
            return std::string();
        });

    extra(r, "LineRenderer", "positionCount", ValueType::number(true),
          [](rl::GameObject&, rl::Component* c, const std::string&) {
              return Value::of(static_cast<double>(static_cast<rl::LineRenderer*>(c)->positionCount()), true);
          });
    // The colour drawn: the material's when one is set, else the visual's own.
    extra(r, "Visual", "surfaceColor", ValueType::vector(true),
          [](rl::GameObject&, rl::Component* c, const std::string&) {
              return colour(static_cast<rl::Visual*>(c)->surfaceColor());
          });

    // The indicator state of the driving screen's controls: off, left, right or hazard.
    extra(r, "Bus_Controls", "indicator", membersType(kIndicators),
          [](rl::GameObject&, rl::Component* c, const std::string&) {
              return indicatorOf(*static_cast<game::Bus_Controls*>(c));
          });
    // The raw flag. It is also set while the hazard lights are on, so use "indicator" to tell left
    // from hazard.
    extra(r, "Bus_Controls", "IsLeft", ValueType::of(Value::Kind::Bool),
          [](rl::GameObject&, rl::Component* c, const std::string&) {
              return flag(static_cast<game::Bus_Controls*>(c)->IsLeft);
          });
    extra(r, "Bus_Controls", "IsRight", ValueType::of(Value::Kind::Bool),
          [](rl::GameObject&, rl::Component* c, const std::string&) {
              return flag(static_cast<game::Bus_Controls*>(c)->IsRight);
          });

    // ---- Assets ----
    auto material = [](const rl::Asset& a) { return static_cast<const rl::Material&>(a); };
    // Asset fields are matched by the exact class name, with no walk up base classes, and the cast
    // to Material depends on that. They have no writer.
    r.add(AssetField{"Material", "color", ValueType::vector(true),
                     [material](const rl::Asset& a) { return colour(material(a).color); }});
    r.add(AssetField{"Material", "emissive", ValueType::vector(true),
                     [material](const rl::Asset& a) { return colour(material(a).emissive); }});
    r.add(AssetField{"Material", "lit", ValueType::of(Value::Kind::Bool),
                     [material](const rl::Asset& a) { return flag(material(a).lit); }});

    // ---- The world ----
    world(r, "quality", ValueType::number(true), [](RunContext& run) {
        return Value::of(static_cast<double>(facilities(run).quality.GetQualityLevel()), true);
    });
    // The dot belongs to the name. The longest match wins, so this is found before "quality" with
    // a step "name", which a number doesn't have.
    world(r, "quality.name", ValueType::of(Value::Kind::Text),
          [](RunContext& run) { return Value::of(facilities(run).quality.levelName()); });
    world(r, "render.skybox", ValueType::of(Value::Kind::Text), [](RunContext& run) {
        // With no skybox set the reading is the text "none", so a script can compare with it as
        // with a name.
        const auto& sky = facilities(run).render.skybox;
        return Value::of(sky ? sky->name() : std::string("none"));
    });
    world(r, "audio.volume", ValueType::number(),
          [](RunContext& run) { return Value::of(static_cast<double>(facilities(run).audio.volume())); });
    world(r, "audio.pause", ValueType::of(Value::Kind::Bool),
          [](RunContext& run) { return flag(facilities(run).audio.pause()); });
    world(r, "audio.played", ValueType::list(ValueType::of(Value::Kind::Text)), [](RunContext& run) {
        Value v;
        v.kind = Value::Kind::List;
        const auto& played = facilities(run).audio.played();
        // Lists only the sounds after the run's mark: with a mark of 3 and 5 sounds played, items
        // 3 and 4 are read. The min covers a list shorter than the mark: with 2 played the loop
        // starts at 2 and the result is empty.
        for (std::size_t i = std::min(run.soundMark, played.size()); i < played.size(); ++i) {
            v.items.push_back(Value::of(played[i].clip));
        }
        return v;
    });
    // Being an enumeration, this is compared by name or by number, and checkComparison refuses <
    // and > on it.
    world(r, "screen.sleepTimeout", membersType(kSleepTimeouts),
          [](RunContext& run) { return members(facilities(run).screen.sleepTimeout, kSleepTimeouts); });
    world(r, "application.quit", ValueType::of(Value::Kind::Bool),
          [](RunContext& run) { return flag(facilities(run).application.quitRequested()); });
    world(r, "application.urls", ValueType::list(ValueType::of(Value::Kind::Text)), [](RunContext& run) {
        Value v;
        v.kind = Value::Kind::List;
        const auto& urls = facilities(run).application.openedURLs();
        // The same window as for audio.played, with a mark of its own, so that addresses opened
        // before the mark don't count.
        for (std::size_t i = std::min(run.urlMark, urls.size()); i < urls.size(); ++i) {
            v.items.push_back(Value::of(urls[i]));
        }
        return v;
    });
    world(r, "application.targetFrameRate", ValueType::number(true), [](RunContext& run) {
        return Value::of(static_cast<double>(facilities(run).application.targetFrameRate), true);
    });
    world(r, "device.memory", ValueType::number(true), [](RunContext& run) {
        return Value::of(static_cast<double>(facilities(run).device.systemMemorySize()), true);
    });
    world(r, "time.frame", ValueType::number(true), [](RunContext& run) {
        return Value::of(static_cast<double>(run.world().time().frameCount), true);
    });
    // Not whole, so a plain comparison allows a small difference that grows with the number: about
    // 0.01 when the script expects 100.
    world(r, "time.time", ValueType::number(),
          [](RunContext& run) { return Value::of(run.world().time().time); });
    world(r, "time.unscaledTime", ValueType::number(),
          [](RunContext& run) { return Value::of(run.world().time().unscaledTime); });
    world(r, "time.timeScale", ValueType::number(),
          [](RunContext& run) { return Value::of(static_cast<double>(run.world().timeScale())); });
    // The vehicle readings come from one shared settings object and not from the run's world,
    // which is why the run goes unused.
    world(r, "vehicle.inputMode", membersType(kInputModes), [](RunContext&) {
        return members(static_cast<int>(game::VehicleSettings::instance().inputMode), kInputModes);
    });
    world(r, "vehicle.automaticGear", ValueType::of(Value::Kind::Bool),
          [](RunContext&) { return flag(game::VehicleSettings::instance().automaticGear); });
    world(r, "vehicle.automaticReverse", ValueType::of(Value::Kind::Bool),
          [](RunContext&) { return flag(game::VehicleSettings::instance().automaticReverse); });
    // The same state as Bus_Controls.indicator, for scripts that don't name the object holding the
    // controls.
    world(r, "bus.indicator", membersType(kIndicators), [](RunContext&) {
        const game::Bus_Controls* c = game::Bus_Controls::instance.get();
        if (!c) {
            // A missing instance ends the step with a message; a default here would read as "off"
            // and let a check pass with no controls at all.
            throw StepFailure{1, "there are no live bus controls (Bus_Controls) to read the indicators of"};
        }
        return indicatorOf(*c);
    });
}

} // namespace app
