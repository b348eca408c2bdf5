// What a player does: taps, sliders, axes and keys, the application going to the background, the time
// scale, and calls of the game's operations as its controls make them.
#include "rl/Facilities.h"
#include "rl/GameObject.h"
#include "rl/Reflection.h"
#include "rl/World.h"
#include "rl/input/KeyCode.h"
#include "rl/ui/Focus.h"
#include "rl/ui/Pointer.h"
#include "rl/ui/Slider.h"
#include "scenario/Commands.h"
#include "scenario/Numbers.h"
#include "scenario/Objects.h"
#include "scenario/ScenarioWindow.h"

#include <optional>

namespace app {

namespace {

// What a game controller's D-pad, A and B ask of the menus' focus, by name.
std::optional<rl::ui::NavCommand> navCommand(const std::string& word) {
    // The words scripts use, which differ from the enumerator in one case: `back` is Cancel. The
    // check of `nav` lists the same words in its message, so a new one belongs in both places.
    static const std::pair<const char*, rl::ui::NavCommand> kNames[] = {
        {"up", rl::ui::NavCommand::Up},         {"down", rl::ui::NavCommand::Down},
        {"left", rl::ui::NavCommand::Left},     {"right", rl::ui::NavCommand::Right},
        {"next", rl::ui::NavCommand::Next},     {"previous", rl::ui::NavCommand::Previous},
        {"submit", rl::ui::NavCommand::Submit}, {"back", rl::ui::NavCommand::Cancel}};
    for (const auto& [name, command] : kNames) {
        if (word == name) {
            return command;
        }
    }
    return std::nullopt;
}

// `call [OBJECT:]Class.operation(ARG)` taken apart.
struct CallText {
    // Empty when the text names no object; runCall then looks for a live component of the class
    // itself.
    std::string target;
    std::string cls;
    std::string op;
    // The text between the parentheses, without its surrounding quotes.
    std::string arg;
};

// Takes `Menu:GameObject.SetActive(true)` apart into Menu, GameObject, SetActive and true. False
// means the text lacks that shape, and `out` may then be partly filled.
bool splitCall(const std::string& text, CallText& out) {
    std::string call = text;
    const auto open0 = call.find('(');
    // A colon names an object only when it stands before the first parenthesis, so the one in
    // `A.B("x:y")` stays part of the argument.
    if (const auto colon = call.find(':'); colon != std::string::npos && colon < open0) {
        out.target = call.substr(0, colon);
        call = call.substr(colon + 1);
    }
    // Searched again because cutting off the object has shifted the positions.
    const auto open = call.find('(');
    // Without any dot find() gives npos, which is greater than `open`, so this also refuses
    // `Run()`. Past this point a dot before the parenthesis is certain. The test for a missing
    // parenthesis comes first, which also means that back() is not called on an empty text.
    if (open == std::string::npos || call.back() != ')' || call.find('.') > open) {
        return false;
    }
    // The last dot before the parenthesis divides class from operation: `A.B.C(1)` gives class A.B
    // and operation C. Dots within the argument, as in 0.5, are not looked at.
    const auto dot = call.rfind('.', open);
    out.cls = call.substr(0, dot);
    out.op = call.substr(dot + 1, open - dot - 1);
    // For MenuManager.SelectLevel(3) the dot is at 11, the parenthesis at 23 and the size is 26,
    // so the operation is 11 characters from 12 and the argument 1 character from 24.
    out.arg = call.substr(open + 1, call.size() - open - 2);
    // The size test keeps a lone quote from being taken for both the opening and the closing one.
    if (out.arg.size() >= 2 && out.arg.front() == '"' && out.arg.back() == '"') {
        out.arg = out.arg.substr(1, out.arg.size() - 2);
    }
    return !out.cls.empty() && !out.op.empty();
}

// What is wrong with an argument for an operation of this kind, or empty.
std::string checkArg(const std::string& text, rl::ArgKind kind) {
    std::string why;
    // Runs when the script is read, before there is a world. An object can therefore only be
    // checked for being named at all; whether it exists shows when the call is made.
    switch (kind) {
    case rl::ArgKind::None:
        return text.empty() ? std::string() : "this operation takes no argument, not '" + text + "'";
    case rl::ArgKind::Bool:
        return text == "true" || text == "false" ? std::string() : "'" + text + "' is not true or false";
    case rl::ArgKind::Int:
        return readInt(text, why) ? std::string() : why;
    case rl::ArgKind::Float:
        return readFloat(text, why) ? std::string() : why;
    case rl::ArgKind::String:
        return {};
    case rl::ArgKind::Object:
        return text.empty() ? "this operation takes an object" : std::string();
    }
    return {};
}

// Turns the text into the operation's argument. The numbers are dereferenced untested and a Bool
// other than `true` becomes false, so the text must have passed checkArg for the same kind.
rl::OpArg argOf(const std::string& t, rl::ArgKind kind, rl::World& w) {
    std::string why;
    switch (kind) {
    case rl::ArgKind::Bool:
        return t == "true";
    case rl::ArgKind::Int:
        return static_cast<int>(*readInt(t, why));
    case rl::ArgKind::Float:
        return static_cast<float>(*readFloat(t, why));
    case rl::ArgKind::String:
        return t;
    case rl::ArgKind::Object:
        return rl::Ref<rl::GameObject>(&oneObject(w, t, false));
    case rl::ArgKind::None:
        break;
    }
    return {};
}

// An object's own operation, as scene events call it: `call Menu:GameObject.SetActive(true)`.
bool isObjectOperation(const CallText& c) {
    // SetActive belongs to the object and not to a component, so checkCall and runCall both ask
    // this before they turn to the class registry.
    return c.cls == "GameObject" && c.op == "SetActive";
}

std::string checkCall(const std::vector<std::string>& a) {
    CallText c;
    if (!splitCall(a[0], c)) {
        return "call takes Class.operation(argument), such as call MenuManager.SelectLevel(3)";
    }
    if (isObjectOperation(c)) {
        // A component call may leave its object out and have one found by class. That makes no
        // sense for SetActive, so here the object is required.
        if (c.target.empty()) {
            return "call GameObject.SetActive names its object: call OBJECT:GameObject.SetActive(true)";
        }
        return c.arg == "true" || c.arg == "false" ? std::string()
                                                   : "GameObject.SetActive takes true or false";
    }
    const rl::ClassInfo* info = rl::ClassRegistry::instance().find(c.cls);
    if (!info) {
        return "no component class " + c.cls;
    }
    const rl::OperationInfo* op = info->findOperation(c.op);
    if (!op) {
        // The message lists the operations the class does have, separated by commas, so that a
        // misspelt name is easy to put right.
        std::string names;
        for (const auto& [name, _] : info->operations) {
            names += (names.empty() ? "" : ", ") + name;
        }
        return c.cls + " has no operation " + c.op + (names.empty() ? " (it has none)" : " (" + names + ")");
    }
    if (std::string why = checkArg(c.arg, op->arg); !why.empty()) {
        return c.cls + "." + c.op + ": " + why;
    }
    return {};
}

void runCall(const ScenarioStep& s, RunContext& run) {
    rl::World& w = run.world();
    CallText c;
    // The result can be ignored because checkCall has split the same text already. For the same
    // reason the class and operation found below are used without a null test.
    splitCall(s.args[0], c);
    if (isObjectOperation(c)) {
        oneObject(w, c.target, false).SetActive(c.arg == "true");
        return;
    }
    const rl::ClassInfo* info = rl::ClassRegistry::instance().find(c.cls);
    const rl::OperationInfo* opInfo = info->findOperation(c.op);
    rl::Component* target = nullptr;
    if (!c.target.empty()) {
        // With an object named, the component must be on that object. There is no falling back to
        // another one of the same class.
        target = componentOf(oneObject(w, c.target, false), c.cls);
        if (!target) {
            throw StepFailure{1, "'" + c.target + "' has no " + c.cls};
        }
    } else {
        for (rl::GameObject* o : allObjects(w)) {
            // Takes the first object, in the order of allObjects, that is active and has the
            // component. With several live ones the script should name its object if it matters
            // which is called.
            if (o->activeInHierarchy() && (target = componentOf(*o, c.cls))) {
                break;
            }
        }
    }
    if (!target) {
        throw StepFailure{1, "no live " + c.cls + " to call " + c.op + " on"};
    }
    // Converted before safeCall is entered, so a failure to make the argument does not pass
    // through it as an error of the game's operation would.
    const rl::OpArg arg = argOf(c.arg, opInfo->arg, w);
    w.safeCall(*target, c.op.c_str(), [&] { opInfo->call(*target, arg); });
}

} // namespace

void addInputCommands(CommandTable& t) {
    // The three verbs share one function, which tells them apart by the step's verb; the loop
    // variable is not captured.
    for (const char* verb : {"tap", "down", "up"}) {
        t.add(Command{
            verb, 1, 1, Phase::Action, {}, [](const ScenarioStep& s, RunContext& run) {
                rl::GameObject& o = oneObject(run.world(), s.args[0], true);
                const rl::ui::PointerResult r = s.verb == "tap"    ? rl::ui::tap(o)
                                                : s.verb == "down" ? rl::ui::pointerDown(o)
                                                                   : rl::ui::pointerUp(o);
                // Pressing something that does not react fails the step with code 1, so a script
                // cannot go on as if the press had worked.
                if (!r.reached) {
                    throw StepFailure{1, "'" + o.path() + "' has no control that reacts to the pointer"};
                }
            }});
    }
    // A press and release at a place on the screen, given from the top-left corner as in a screenshot;
    // it reaches what is drawn there, or nothing.
    t.add(Command{
        "click", 2, 2, Phase::Action,
        [](const auto& a) {
            std::string why;
            return readFloat(a[0], why) && readFloat(a[1], why)
                       ? std::string()
                       : "click takes a screen position in pixels from the top-left corner, such as click "
                         "640 360";
        },
        [](const ScenarioStep& s, RunContext& run) {
            rl::World& w = run.world();
            std::string why;
            // Scripts measure y downwards from the top and the pointer takes it upwards from the
            // bottom: on a screen 720 high, a y of 100 becomes 620. The height is read at the time
            // of the click, so it follows the current screen.
            const rl::Vec2 at{static_cast<float>(*readFloat(s.args[0], why)),
                              static_cast<float>(w.facilities().screen.height) -
                                  static_cast<float>(*readFloat(s.args[1], why))};
            // Press and release come at the same point within one step. The result is not looked
            // at, since a click that reaches nothing is allowed, unlike `tap`.
            rl::ui::pointerDownAt(w, rl::ui::kMousePointer, at);
            rl::ui::pointerUpAt(w, rl::ui::kMousePointer, at);
        }});
    // A controller moving the focus, pressing and going back; it takes effect in the next frame.
    t.add(Command{"nav", 1, 1, Phase::Action,
                  [](const auto& a) {
                      return navCommand(a[0])
                                 ? std::string()
                                 : "nav takes up, down, left, right, next, previous, submit or back, "
                                   "not '" +
                                       a[0] + "'";
                  },
                  [](const ScenarioStep& s, RunContext& run) {
                      rl::World& w = run.world();
                      // In the window, the rating card or the share dialog takes it while it is up.
                      if (run.window && run.window->navigate(*navCommand(s.args[0]))) {
                          return;
                      }
                      w.facilities().focus.push(*navCommand(s.args[0]));
                  }});
    t.add(Expectation{"focused", 1, 1, {}, [](const auto& a, RunContext& run) {
                          rl::World& w = run.world();
                          const rl::GameObject* f =
                              w.facilities().focus.shown ? rl::ui::focusedControl(w) : nullptr;
                          const std::string found = f ? f->path() : "none";
                          // Tested before the lookup, so `none` is a word of the language here and
                          // cannot stand for an object of that name.
                          if (a[1] == "none") {
                              return Outcome{f == nullptr, "none", found};
                          }
                          rl::GameObject& o = oneObject(w, a[1], true);
                          // Compares the objects themselves and not their paths, so two objects
                          // with the same path are still told apart.
                          return Outcome{f == &o, o.path(), found};
                      }});
    t.add(Command{"slider", 2, 2, Phase::Action,
                  [](const auto& a) {
                      std::string why;
                      // Only the number can be checked while the script is read; the slider is
                      // looked up in the running world.
                      return readFloat(a[1], why) ? std::string() : "slider takes a number: " + why;
                  },
                  [](const ScenarioStep& s, RunContext& run) {
                      std::string why;
                      rl::dragSliderByName(run.world(),
                                           widgetOf<rl::ui::Slider>(run.world(), s.args[0], true, "slider"),
                                           static_cast<float>(*readFloat(s.args[1], why)));
                  }});
    t.add(Command{"call", 1, 1, Phase::Action, checkCall, runCall});
    // Both verbs make the same call, with the verb deciding which way the application goes.
    for (const char* verb : {"background", "foreground"}) {
        t.add(Command{verb, 0, 0, Phase::Action, {}, [](const ScenarioStep& s, RunContext& run) {
                          rl::playerSetsBackground(run.world(), s.verb == "background");
                      }});
    }
    t.add(Command{"axis", 2, 2, Phase::Action,
                  [](const auto& a) {
                      std::string why;
                      return readReal(a[1], -1, 1, why) ? std::string()
                                                        : "axis takes a number from -1 to 1: " + why;
                  },
                  [](const ScenarioStep& s, RunContext& run) {
                      std::string why;
                      const float v = static_cast<float>(*readReal(s.args[1], -1, 1, why));
                      // Which axes exist is known only to the running world, so an unknown one
                      // shows up here. It counts as a mistake in the script, code 2, and not as a
                      // failed expectation.
                      if (!run.world().facilities().input.setAxis(s.args[0], v)) {
                          throw StepFailure{2, "no input axis " + inQuotes(s.args[0])};
                      }
                  }});
    t.add(Command{"key", 2, 2, Phase::Action,
                  [](const auto& a) {
                      if (a[1] != "down" && a[1] != "up") {
                          return std::string("key takes a key name and 'down' or 'up'");
                      }
                      // Key names do not depend on the world, so a wrong one is refused on
                      // reading. That is what lets the run dereference the key code untested.
                      return rl::keyCodeFromName(a[0]) ? std::string() : "no key " + inQuotes(a[0]);
                  },
                  [](const ScenarioStep& s, RunContext& run) {
                      run.world().facilities().input.setKey(*rl::keyCodeFromName(s.args[0]),
                                                            s.args[1] == "down");
                  }});
    t.add(Command{"timescale", 1, 1, Phase::Action,
                  [](const auto& a) {
                      std::string why;
                      return readReal(a[0], 0, 100, why) ? std::string()
                                                         : "timescale takes a number from 0 to 100: " + why;
                  },
                  [](const ScenarioStep& s, RunContext& run) {
                      std::string why;
                      // Reads with the same limits as the check. If they differed, a value the
                      // check let through could give an empty result here, which is dereferenced.
                      run.world().setTimeScale(static_cast<float>(*readReal(s.args[0], 0, 100, why)));
                  }});
}

} // namespace app
