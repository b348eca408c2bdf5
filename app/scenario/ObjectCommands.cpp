// Changing objects as a test needs: switching them on and off, placing them, setting a body's
// velocity, setting a component's field.
#include "rl/GameObject.h"
#include "rl/World.h"
#include "rl/physics/Rigidbody.h"
#include "scenario/Commands.h"
#include "scenario/Numbers.h"
#include "scenario/Objects.h"
#include "scenario/Readings.h"

namespace app {

namespace {

std::optional<rl::Vec3> vectorOf(const std::string& text, std::string& why) {
    rl::Vec3 v;
    float* parts[3] = {&v.x, &v.y, &v.z};
    std::string rest = text;
    for (int i = 0; i < 3; ++i) {
        const auto comma = rest.find(',');
        // The first two parts must have a comma after them and the third must not: "1,2" fails at
        // its second part and "1,2,3,4" at its third.
        if ((i < 2) != (comma != std::string::npos)) {
            why = "'" + text + "' is not x,y,z";
            return std::nullopt;
        }
        const auto n = readFloat(rest.substr(0, comma), why);
        if (!n) {
            return std::nullopt;
        }
        *parts[i] = static_cast<float>(*n);
        rest = comma == std::string::npos ? std::string() : rest.substr(comma + 1);
    }
    return v;
}

// Word 0 is the object's name, so the vectors start at 1. Because each of them is parsed here
// first, the commands below can use the result of vectorOf without testing it.
std::string checkVectors(const std::string& verb, const std::vector<std::string>& a) {
    for (std::size_t i = 1; i < a.size(); ++i) {
        std::string why;
        if (!vectorOf(a[i], why)) {
            return verb + ": " + why;
        }
    }
    return {};
}

} // namespace

void addObjectCommands(CommandTable& t) {
    for (const char* verb : {"activate", "deactivate"}) {
        // One handler serves both verbs and takes the flag from the step's own verb. The false
        // lets oneObject return inactive objects too; without it, activate could not reach an
        // object that is off.
        t.add(Command{verb, 1, 1, Phase::Action, {}, [](const ScenarioStep& s, RunContext& run) {
                          oneObject(run.world(), s.args[0], false).SetActive(s.verb == "activate");
                      }});
    }
    // Puts an object at a place in the world (and, given, a rotation in degrees); a body there is
    // moved with it at the next physics step.
    t.add(Command{"place", 2, 3, Phase::Action, [](const auto& a) { return checkVectors("place", a); },
                  [](const ScenarioStep& s, RunContext& run) {
                      rl::GameObject& o = oneObject(run.world(), s.args[0], false);
                      std::string why;
                      o.transform().setPosition(*vectorOf(s.args[1], why));
                      // With only two words the rotation is left as it is.
                      if (s.args.size() == 3) {
                          o.transform().setEulerAngles(*vectorOf(s.args[2], why));
                      }
                  }});
    t.add(Command{"set-velocity", 2, 2, Phase::Action,
                  [](const auto& a) { return checkVectors("set-velocity", a); },
                  [](const ScenarioStep& s, RunContext& run) {
                      rl::GameObject& o = oneObject(run.world(), s.args[0], false);
                      auto* body = o.GetComponent<rl::Rigidbody>();
                      if (!body) {
                          throw StepFailure{1, "'" + o.path() + "' has no Rigidbody"};
                      }
                      std::string why;
                      body->setVelocity(*vectorOf(s.args[1], why));
                  }});
    t.add(Command{"set-field", 3, 3, Phase::Action,
                  [](const auto& a) {
                      // Both checks work without an object: first the form of the path, then
                      // whether the value suits the field it names. The object itself is looked up
                      // only when the step runs.
                      FieldPath path;
                      if (std::string why = splitPath(a[1], path); !why.empty()) {
                          return "set-field OBJECT Class.field VALUE: " + why;
                      }
                      if (std::string why = checkWrite(path, a[2]); !why.empty()) {
                          return "set-field: " + why;
                      }
                      return std::string();
                  },
                  [](const ScenarioStep& s, RunContext& run) {
                      rl::GameObject& o = oneObject(run.world(), s.args[0], false);
                      FieldPath path;
                      // The result is not looked at, because the check has already split the same
                      // word without complaint.
                      splitPath(s.args[1], path);
                      // Writing can still fail here, where the path first meets a real object.
                      // That failure carries 2, while a missing Rigidbody in set-velocity carries
                      // 1.
                      if (std::string why = writePath(o, path, s.args[2]); !why.empty()) {
                          throw StepFailure{2, "set-field " + s.args[1] + ": " + why};
                      }
                  }});
}

} // namespace app
