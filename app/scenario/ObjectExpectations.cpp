// Expectations on objects and their components: active flags, presence, any field by path (with
// comparisons), process-wide fields, live instances, enabled flags, labels and buttons.
#include "rl/GameObject.h"
#include "rl/Reflection.h"
#include "rl/StaticFields.h"
#include "rl/World.h"
#include "rl/ui/Button.h"
#include "rl/ui/Text.h"
#include "scenario/Commands.h"
#include "scenario/Objects.h"
#include "scenario/Readings.h"

namespace app {

namespace {

// "Class.field" as a process-wide field, maybe with steps after it ("MenuManager.spot.x").
const rl::StaticFieldInfo* staticPrefix(const std::string& text, std::vector<std::string>& steps) {
    // Tries the whole text first and then shorter and shorter prefixes, so the longest registered
    // name wins. With "MenuManager.spot" registered, "MenuManager.spot.x" fails on the first pass
    // and matches on the second, which leaves ".x" for the steps.
    std::string name = text;
    for (;;) {
        if (const rl::StaticFieldInfo* f = rl::StaticFieldRegistry::instance().find(name)) {
            // Emptied first, so a name with nothing after it gives no steps, whatever the caller's
            // vector held.
            steps.clear();
            const std::string rest = text.substr(name.size());
            if (!rest.empty()) {
                FieldPath p;
                // splitPath reads a path that begins with a class, so an "x" stands in for one and
                // only the steps are kept. The rest begins with a point or a bracket, as names are
                // cut only there; a bracket gets a point before it, so "[2]" is split as "x.[2]".
                if (!splitPath("x" + (rest[0] == '.' ? rest : "." + rest), p).empty()) {
                    return nullptr;
                }
                steps = p.steps;
            }
            return f;
        }
        // Each pass drops at least the point or bracket it cuts at, so the loop ends: either a
        // prefix is registered or there is nothing left to cut.
        const auto cut = name.find_last_of(".[");
        if (cut == std::string::npos) {
            return nullptr;
        }
        name = name.substr(0, cut);
    }
}

// The words of a comparison after a path read with this type; what is wrong, or empty.
std::string checkCompared(const std::string& what, const ValueType& type, const std::vector<std::string>& a,
                          std::size_t from) {
    // Parsing comes first because the type check needs the finished comparison. Both kinds of
    // mistake are reported with `what` in front, so the message names the expectation.
    Comparison c;
    if (std::string why = parseComparison(a, from, c); !why.empty()) {
        return what + ": " + why;
    }
    if (std::string why = checkComparison(type, c); !why.empty()) {
        return what + ": " + why;
    }
    return {};
}

// The run-time half of checkCompared. It parses the same words again and ignores the result, so
// `from` must be the index that the check used.
Outcome compared(const Value& v, const std::vector<std::string>& a, std::size_t from) {
    Comparison c;
    parseComparison(a, from, c);
    return compare(v, c);
}

// A name known to either registry will do; the reason is given only when both lack it.
std::string checkClass(const std::string& cls) {
    return rl::ClassRegistry::instance().find(cls) || Readings::instance().objectClass(cls)
               ? std::string()
               : "no component class " + cls;
}

} // namespace

void addObjectExpectations(CommandTable& t) {
    for (const char* kind : {"active", "inactive"}) {
        // a[0] is the expectation's own kind and its words start at a[1]. The handler names the
        // state it finds with the same words as the kinds, so one comparison serves both.
        t.add(Expectation{kind, 1, 1, {}, [](const auto& a, RunContext& run) {
                              rl::GameObject& o = oneObject(run.world(), a[1], false);
                              const std::string found = o.activeInHierarchy() ? "active" : "inactive";
                              return Outcome{found == a[0], a[0], found};
                          }});
    }
    // The object's own flag, whatever its parents are.
    for (const char* kind : {"self-active", "self-inactive"}) {
        t.add(Expectation{kind, 1, 1, {}, [](const auto& a, RunContext& run) {
                              rl::GameObject& o = oneObject(run.world(), a[1], false);
                              const std::string found = o.activeSelf() ? "self-active" : "self-inactive";
                              // The brackets only inform; the result rests on the object's own
                              // flag. An object switched on under a parent that is off reads
                              // "self-active (inactive)".
                              return Outcome{found == a[0], a[0],
                                             found + (o.activeInHierarchy() ? " (active)" : " (inactive)")};
                          }});
    }
    for (const char* kind : {"exists", "missing"}) {
        t.add(Expectation{kind, 1, 1, {}, [](const auto& a, RunContext& run) {
                              // Uses findObjects because oneObject throws on no match and on
                              // several, and here both are ordinary answers. Inactive objects
                              // count as well.
                              const auto all = findObjects(run.world(), a[1]);
                              // Holds when "nothing found" and "missing was asked" agree. With
                              // three matches both are false for exists, so it holds; for missing
                              // they differ, so it fails.
                              return Outcome{all.empty() == (a[0] == "missing"),
                                             a[0] == "exists" ? "an object " + inQuotes(a[1])
                                                              : "no object " + inQuotes(a[1]),
                                             std::to_string(all.size()) + " such object(s)"};
                          }});
    }
    t.add(Expectation{"field", 3, 5,
                      [](const auto& a) {
                          FieldPath path;
                          if (std::string why = splitPath(a[2], path); !why.empty()) {
                              return "expect field OBJECT Class.field VALUE: " + why;
                          }
                          // checkPath fills in the type of the field at the end of the path, and
                          // the comparison is then checked against that type. No object is needed
                          // for this.
                          ValueType type;
                          if (std::string why = checkPath(path, type); !why.empty()) {
                              return "expect field: " + why;
                          }
                          // Words 0 to 2 are the kind, the object and the path, so the comparison
                          // starts at 3 and has one to three words. The run below must use the
                          // same index.
                          return checkCompared("expect field " + a[2], type, a, 3);
                      },
                      [](const auto& a, RunContext& run) {
                          rl::GameObject& o = oneObject(run.world(), a[1], false);
                          FieldPath path;
                          splitPath(a[2], path);
                          return compared(readPath(o, path), a, 3);
                      }});
    t.add(Expectation{"static", 2, 4,
                      [](const auto& a) {
                          std::vector<std::string> steps;
                          const rl::StaticFieldInfo* f = staticPrefix(a[1], steps);
                          if (!f) {
                              return "no process-wide field " + a[1];
                          }
                          ValueType type;
                          // staticPrefix has already used up the class and field name, so the
                          // steps are followed from index 0, starting at the static field's own
                          // type.
                          if (std::string why = checkSteps(staticType(*f), steps, 0, type); !why.empty()) {
                              return "expect static " + a[1] + ": " + why;
                          }
                          return checkCompared("expect static " + a[1], type, a, 2);
                      },
                      [](const auto& a, RunContext&) {
                          std::vector<std::string> steps;
                          // The context is unused, since a process-wide field belongs to no
                          // object. The name is looked up again here; the check has already
                          // refused names that match no field.
                          const rl::StaticFieldInfo* f = staticPrefix(a[1], steps);
                          return compared(readSteps(staticValue(*f), steps, 0), a, 2);
                      }});
    // The last instance of a class with a static live reference, live or not: the level panels'
    // status after the menu scene is gone.
    t.add(Expectation{"instance", 2, 4,
                      [](const auto& a) {
                          FieldPath path;
                          if (std::string why = splitPath(a[1], path); !why.empty()) {
                              return std::string("expect instance Class.field VALUE");
                          }
                          // Asked before the field is checked, so a class that keeps no such
                          // reference is refused with that reason and not with one about its
                          // field.
                          if (!rl::InstanceRegistry::instance().knows(path.cls)) {
                              return path.cls + " has no live-instance reference";
                          }
                          ValueType type;
                          if (std::string why = checkPath(path, type); !why.empty()) {
                              return "expect instance: " + why;
                          }
                          return checkCompared("expect instance " + a[1], type, a, 2);
                      },
                      [](const auto& a, RunContext&) {
                          FieldPath path;
                          splitPath(a[1], path);
                          // Null means that no instance was ever made. A destroyed instance is
                          // still returned, and its fields are read below.
                          rl::Component* c = rl::InstanceRegistry::instance().last(path.cls);
                          if (!c) {
                              throw StepFailure{1, "no " + path.cls + " was ever made"};
                          }
                          // Starts from the component itself and not from an object found by name,
                          // so the value can be read when its scene is gone.
                          Value v = readSteps(componentValue(c->gameObject(), c, path.cls), path.steps, 0);
                          // A destroyed instance does not fail the expectation; the value only
                          // carries a note that says so.
                          if (c->destroyed()) {
                              v.note = "(its scene is gone)";
                          }
                          return compared(v, a, 2);
                      }});
    t.add(Expectation{"enabled", 3, 3,
                      [](const auto& a) {
                          // The run compares words, so only these exact spellings are let through;
                          // "True" or "1" could never match.
                          if (a[3] != "true" && a[3] != "false") {
                              return std::string("expect enabled OBJECT Class true|false");
                          }
                          return checkClass(a[2]);
                      },
                      [](const auto& a, RunContext& run) {
                          rl::GameObject& o = oneObject(run.world(), a[1], false);
                          // componentOf also matches by base class and takes the first that fits,
                          // so the flag may be that of a derived component.
                          rl::Component* c = componentOf(o, a[2]);
                          if (!c) {
                              throw StepFailure{1, "'" + o.path() + "' has no " + a[2]};
                          }
                          const std::string found = c->enabled() ? "true" : "false";
                          return Outcome{found == a[3], a[3], found};
                      }});
    t.add(Expectation{"text", 2, 2, {}, [](const auto& a, RunContext& run) {
                          // The whole text must be equal, capitals and spaces included. The quotes
                          // are added only to what is reported.
                          auto& text = widgetOf<rl::ui::Text>(run.world(), a[1], false, "text");
                          return Outcome{text.text == a[2], inQuotes(a[2]), inQuotes(text.text)};
                      }});
    t.add(Expectation{"interactable", 2, 2,
                      [](const auto& a) {
                          return a[2] != "true" && a[2] != "false"
                                     ? std::string("expect interactable OBJECT true|false")
                                     : std::string();
                      },
                      [](const auto& a, RunContext& run) {
                          auto& button = widgetOf<rl::ui::Button>(run.world(), a[1], false, "button");
                          // Turned into a word so that the found and expected values are compared
                          // and reported in the same form.
                          const std::string found = button.interactable ? "true" : "false";
                          return Outcome{found == a[2], a[2], found};
                      }});
}

} // namespace app
