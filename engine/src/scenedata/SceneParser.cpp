/*
 * Turns scene, level and prefab JSON into a Tree of Nodes, adding messages to the shared ErrorList
 * and going on where it can. readMain loads the main file, reads its includes ahead on a few
 * threads, then walks the entries in order: readEntry hands each to readInclude, readInstance or
 * readObject, which lead back to readList. A Place carries file, scope, parent and path down the
 * walk, and stack_ holds the files being read, to catch cycles. An include marked whenActive can
 * leave just a holder node, from which readLaterFile reads the file afterwards.
 */
#include "SceneParser.h"

#include "FieldParser.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <sched.h>
#include <system_error>
#include <thread>

namespace rl::scenedata {

using json = JsonValue;

namespace {

// Names an entry by its position, for messages about objects that have no usable name: index 2
// under "/Room" gives "/Room/[2]", and at the top, where the parent path is empty, "/[2]".
std::string entryPath(const std::string& parentPath, std::size_t index) {
    return parentPath + "/[" + std::to_string(index) + "]";
}

// Reports the keys of a JSON object that are not among the allowed ones; the start of the messages
// is made only when there is one to tell.
template <typename Prefix>
bool onlyKeysWith(const json& v, std::initializer_list<std::string_view> allowed, const Prefix& prefix,
                  const char* what, ErrorList& errors) {
    bool ok = true;
    for (const auto& entry : v.items()) {
        const std::string_view key = entry.key();
        if (std::none_of(allowed.begin(), allowed.end(), [&](std::string_view a) { return key == a; })) {
            std::string names;
            for (const std::string_view a : allowed) {
                // "comment" is accepted wherever it is in the allowed list, but left out of the
                // keys the message offers.
                if (a != "comment") {
                    names += (names.empty() ? "" : ", ") + std::string(a);
                }
            }
            errors.add(prefix() + "unknown key '" + std::string(key) + "'; " + what + " takes " + names);
            ok = false;
        }
    }
    return ok;
}

bool onlyKeys(const json& v, std::initializer_list<std::string_view> allowed, const std::string& prefix,
              const char* what, ErrorList& errors) {
    return onlyKeysWith(
        v, allowed, [&] { return prefix; }, what, errors);
}

bool readVec3(const json& v, Vec3& out) {
    if (!v.is_array() || v.size() != 3) {
        return false;
    }
    // The numbers go to a local array first, so out is untouched unless all three are good. A
    // caller's earlier or default value survives a bad vector.
    float xyz[3];
    for (std::size_t i = 0; i < 3; ++i) {
        // The size is checked as a double, before the cast, because a double outside float's range
        // has no defined float value: 1e39 is refused here, as float ends near 3.4e38.
        if (!v[i].is_number() ||
            std::fabs(v[i].get<double>()) > static_cast<double>(std::numeric_limits<float>::max())) {
            return false;
        }
        xyz[i] = static_cast<float>(v[i].get<double>());
    }
    out = {xyz[0], xyz[1], xyz[2]};
    return true;
}

} // namespace

const ClassInfo* SceneParser::findClass(const std::string& name) {
    // A null result is cached as well, so a class name that isn't registered is looked up once per
    // parser, however often the files use it.
    const auto [it, fresh] = classes_.try_emplace(name, nullptr);
    if (fresh) {
        it->second = ClassRegistry::instance().find(name);
    }
    return it->second;
}

void SceneParser::attach(Node* node, const Place& at) {
    // collect comes first, so a caller can gather a file's top objects and check them before they
    // join the tree. The node's parent pointer is set elsewhere and may already name the parent
    // that doesn't list it yet.
    if (at.collect) {
        at.collect->push_back(node);
    } else if (at.parent) {
        at.parent->children.push_back(node);
    } else {
        at.scope->tops.push_back(node);
    }
}

bool SceneParser::load(const std::string& file, const std::string* text, const std::string& from,
                       const char* what, JsonDocument& out) {
    // Recorded before the read, so a file that turns out missing or broken is listed too, and once
    // however many times it is included.
    if (std::find(files_.begin(), files_.end(), file) == files_.end()) {
        files_.push_back(file);
    }
    std::string contents;
    // Text given by the caller skips the files read ahead. For the others, what the helper threads
    // found is used here, on the walk's own thread, so a parse error is told at the place where
    // the walk meets the file and messages keep the order of the entries.
    if (const auto it = text ? ahead_.end() : ahead_.find(file); it != ahead_.end()) {
        Ahead ahead = std::move(it->second);
        ahead_.erase(it); // a second include of it reads it again
        if (ahead.read == ContentFolder::Read::Ok) {
            if (!ahead.parsed) {
                errors_.add(file + ": " + ahead.error);
                return false;
            }
            out = std::move(ahead.doc);
            return true;
        }
        // A file that couldn't be read is told below, as it is when read now.
        text = nullptr;
    }
    if (!text) {
        switch (folder_.read(file, contents)) {
        case ContentFolder::Read::Ok:
            break;
        case ContentFolder::Read::Missing:
            // An empty from marks the main file, which nobody includes; otherwise the message
            // starts with the place that asked for the file.
            errors_.add(from.empty() ? file + ": file not found" : from + what + " '" + file + "' not found");
            return false;
        case ContentFolder::Read::TooLarge:
            errors_.add(file + ": the file is larger than " + std::to_string(kMaxFileBytes / (1024 * 1024)) +
                        " MB");
            return false;
        case ContentFolder::Read::Unreadable:
            errors_.add(file + ": the file can't be read");
            return false;
        }
        text = &contents;
    }
    std::string error;
    // Contents read here are moved into the parser, while the caller's text is const and has to be
    // copied.
    if (!JsonDocument::parse(text == &contents ? std::move(contents) : *text, out, error)) {
        errors_.add(file + ": " + error);
        return false;
    }
    return true;
}

// Checks a path before its file is loaded and gives it back normalised in file. It doesn't push
// onto stack_: the caller does that once the file has been read and its shape checked, and pops it
// after the walk.
bool SceneParser::enter(const std::string& written, const std::string& from, const char* kind,
                        std::string& file) {
    std::string error;
    if (!ContentFolder::normalise(written, file, error)) {
        errors_.add(from + error);
        return false;
    }
    // Only files still being read count, so two entries side by side may name the same file. The
    // chain starts at the repeated file, not at the main one: with main, a, b on the stack and b
    // including a, it reads "a -> b -> a".
    if (std::find(stack_.begin(), stack_.end(), file) != stack_.end()) {
        std::string chain;
        for (auto it = std::find(stack_.begin(), stack_.end(), file); it != stack_.end(); ++it) {
            chain += *it + " -> ";
        }
        errors_.add(from + kind + " cycle: " + chain + file);
        return false;
    }
    return true;
}

void SceneParser::readMain(const std::string& file, const std::string* text, FileKind kind) {
    JsonDocument read;
    stack_ = {file};
    // The scope is made before the file is loaded, so tree_.main is set even when loading fails
    // and the tree stays empty.
    Scope* scope = tree_.addScope(kind == FileKind::Scene ? Scope::Kind::Scene : Scope::Kind::Prefab);
    tree_.main = scope;
    if (!load(file, text, "", "", read)) {
        return;
    }
    const json& doc = read.root();
    // Must come before the walk, which takes the documents out of ahead_ through load. Files
    // included by an included file are not covered; the walk reads those as it reaches them.
    readAhead(doc);
    const char* key = kind == FileKind::Scene ? "objects" : "object";
    const bool shapeOk = doc.is_object() && doc.contains(key) &&
                         (kind == FileKind::Scene ? doc[key].is_array() : doc[key].is_object());
    if (!shapeOk) {
        errors_.add(file + (kind == FileKind::Scene ? ": a scene or level file holds {\"objects\": [...]}"
                                                    : ": a prefab file holds {\"object\": {...}}"));
        return;
    }
    onlyKeys(doc, {key, "comment"}, file + ": ", "the top of the file", errors_);
    // The top has no parent and an empty path, so a top object named Lamp gets the path "/Lamp".
    const Place top{file, scope, nullptr, ""};
    if (kind == FileKind::Scene) {
        readList(doc[key], top);
    } else if (Node* root = readObject(doc[key], top, 0, true)) {
        attach(root, top);
    }
}

namespace {
// The files named by the include entries of a file's objects and of their children lists, all the
// way down (where the walk looks for them), each once, in the order they come (without those read
// when their object first comes on, when they are to be read then).
void includesOf(const json& entry, std::vector<std::string>& out, bool skipLater) {
    if (!entry.is_object()) {
        return;
    }
    if (const json* it = entry.find("include");
        it && it->is_string() && !(skipLater && SceneParser::readsLater(entry))) {
        std::string file;
        std::string error;
        // A path that can't be normalised is passed over without a word, since enter tells the
        // error when the walk reaches that entry. Telling it here as well would give the message
        // twice.
        if (ContentFolder::normalise(it->str(), file, error) &&
            std::find(out.begin(), out.end(), file) == out.end()) {
            out.push_back(file);
        }
    }
    if (const json* children = entry.find("children"); children && children->is_array()) {
        for (const json& child : *children) {
            includesOf(child, out, skipLater);
        }
    }
}
} // namespace

// Any other value, or none, counts as reading at load. readInclude is what refuses a value that is
// neither of the two known ones.
bool SceneParser::readsLater(const json& entry) {
    const json* it = entry.find("read");
    return it && it->is_string() && it->str() == "whenActive";
}

namespace {
// The processors this process may run on, at least one.
unsigned processorsToUse() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // The affinity mask is asked first because it respects limits such as taskset, which the
    // machine's processor count may not show. hardware_concurrency may return 0 when it can't
    // tell, hence the lower bound of 1.
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
    }
    return std::max(std::thread::hardware_concurrency(), 1u);
}
} // namespace

void SceneParser::readAhead(const json& doc) {
    std::vector<std::string> files;
    if (const json* objects = doc.find("objects"); objects && objects->is_array()) {
        for (const json& entry : *objects) {
            includesOf(entry, files, readLater_);
        }
    } else if (const json* object = doc.find("object")) {
        includesOf(*object, files, readLater_);
    }
    // With a single file there is nothing to share out, and the walk would wait for it either way.
    if (files.size() < 2) {
        return;
    }
    // Sized once, before any thread starts, and not resized while they run. Each slot is written
    // only by the thread that drew its index, so the slots need no lock.
    std::vector<Ahead> results(files.size());
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        // next++ is atomic, so each index goes to exactly one thread. With three files the draws
        // give 0, 1 and 2, and a thread that draws 3 or more stops.
        for (std::size_t i = next++; i < files.size(); i = next++) {
            Ahead& a = results[i];
            try {
                std::string text;
                // This runs on several threads at once, so the work may touch only its own slot
                // and read folder_. Errors stay in the slot because errors_ and files_ belong to
                // the walking thread.
                a.read = folder_.read(files[i], text);
                a.parsed =
                    a.read == ContentFolder::Read::Ok && JsonDocument::parse(std::move(text), a.doc, a.error);
                if (a.read != ContentFolder::Read::Ok) {
                    a.error.clear();
                }
            } catch (...) {
                // An exception that left a thread's function would end the process, so it is
                // turned into a failed read that the walk tries again.
                a.read = ContentFolder::Read::Unreadable;
                a.parsed = false;
                a.error = "not read ahead";
            }
        }
    };
    // Helpers only where there are processors for them: on one processor (a `taskset`, a small
    // machine) they would only take turns with this thread, and each would free into another's heap.
    const unsigned helpers = std::min(3u, processorsToUse() - 1u);
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < helpers; ++i) {
        try {
            // Each thread gets its own copy of the closure, but the captures are references, so
            // all of them draw from the same counter and fill the same results.
            threads.emplace_back(work);
        } catch (const std::system_error&) {
            break; // no thread to be had: this one reads them all
        }
    }
    work();
    // The join has to come before results is read below, and before the locals the threads refer
    // to go out of scope.
    for (std::thread& t : threads) {
        t.join();
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        // What couldn't be read ahead is read again when the walk comes to it, and told then.
        if (results[i].read == ContentFolder::Read::Ok && results[i].error != "not read ahead") {
            // A file that was read but failed to parse is kept too: load finds its error here and
            // tells it without reading the file again.
            ahead_[files[i]] = std::move(results[i]);
        }
    }
}

void SceneParser::readList(const json& list, const Place& at) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        readEntry(list[i], at, i);
    }
}

void SceneParser::readEntry(const json& entry, const Place& at, std::size_t index) {
    if (!entry.is_object()) {
        errors_.add(where(at.file, entryPath(at.parentPath, index)) + "expected an object, got " +
                    describeJsonType(entry));
        return;
    }
    // "include" is looked for first, so an entry with both "include" and "prefab" is an include,
    // and readInclude then reports "prefab" as an unknown key. readInclude attaches its own
    // objects since one entry can bring in many; the other two give back a single node, or null
    // after an error that leaves no object.
    if (entry.contains("include")) {
        readInclude(entry, at, index);
    } else if (entry.contains("prefab")) {
        if (Node* root = readInstance(entry, at, index)) {
            attach(root, at);
        }
    } else if (Node* node = readObject(entry, at, index, at.parent == nullptr)) {
        attach(node, at);
    }
}

void SceneParser::readInclude(const json& entry, const Place& at, std::size_t index) {
    // Two places for messages: from names the object the include sits in, or "/" at the top, while
    // entryWhere names the entry by its index.
    const std::string from = where(at.file, at.parentPath.empty() ? "/" : at.parentPath);
    const std::string entryWhere = where(at.file, entryPath(at.parentPath, index));
    const bool later = readsLater(entry);
    // A wrong value is told but doesn't stop the include, which then goes on as one read at load.
    if (const json* r = entry.find("read"); r && !later && !(r->is_string() && r->str() == "atLoad")) {
        errors_.add(entryWhere + "\"read\" must be \"atLoad\" or \"whenActive\"");
    }
    if (later) {
        onlyKeys(entry, {"include", "read", "name", "tag", "layer", "transform", "comment"}, entryWhere,
                 "an include read when its object comes on", errors_);
    } else {
        onlyKeys(entry, {"include", "read", "comment"}, entryWhere, "an include", errors_);
    }
    if (!entry["include"].is_string()) {
        errors_.add(from + "\"include\" must be the path of a level file");
        return;
    }
    std::string file;
    if (!enter(entry["include"].get<std::string>(), from, "include", file)) {
        return;
    }
    Node holder;
    if (later) {
        // stack_ holds only the main file while its own entries are read, so a size above 1 means
        // the walk is inside an included file or a prefab.
        if (stack_.size() > 1 || tree_.main->kind != Scope::Kind::Scene) {
            errors_.add(entryWhere + "an include read when its object first comes on belongs in the scene "
                                     "file itself, not in a file it includes or in a prefab");
            return;
        }
        if (!readHolder(entry, at, index, holder)) {
            return;
        }
        if (readLater_) {
            // Only the object that stands for the file is made now; the file is read when it comes on.
            std::error_code ec;
            // A missing file is told at load, though its contents aren't looked at until later.
            // load isn't called here, so this doesn't add the file to files_.
            if (!std::filesystem::is_regular_file(folder_.full(file), ec)) {
                errors_.add(from + "included file '" + file + "' not found");
                return;
            }
            Node* node = tree_.addNode();
            *node = std::move(holder);
            node->laterFile = file;
            // The stack is saved with the node so that readLaterFile can still see a cycle back to
            // the main file after this walk is over.
            node->laterStack = stack_;
            node->laterFrom = from;
            attach(node, at);
            return;
        }
    }
    JsonDocument read;
    if (!load(file, nullptr, from, "included file", read)) {
        return;
    }
    const json& doc = read.root();
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
        errors_.add(file + ": a scene or level file holds {\"objects\": [...]}");
        return;
    }
    onlyKeys(doc, {"objects", "comment"}, file + ": ", "the top of the file", errors_);
    stack_.push_back(file);
    if (later) {
        // Read now (the content checks read every level): its one top object is checked against the
        // entry, as it would be when read later, and takes the entry's place.
        std::vector<Node*> tops;
        // The parent and path are passed as usual, so the nodes come out as they would in place.
        // tops only holds them back from the parent's list until laterRoot has looked at them.
        readList(doc["objects"], Place{file, at.scope, at.parent, at.parentPath, &tops});
        if (Node* root = laterRoot(tops, holder, file)) {
            attach(root, at);
        }
    } else {
        // Scope, parent and path are handed on unchanged and only the file differs, so the objects
        // land as if written at the entry: a Lamp in a file included under "/Room" gets the path
        // "/Room/Lamp". Passing collect on lets objects from nested includes count as top objects
        // of the outermost file.
        readList(doc["objects"], Place{file, at.scope, at.parent, at.parentPath, at.collect});
    }
    stack_.pop_back();
}

// Fills a node from the include entry alone, without opening its file. A bad name returns false,
// since the path is made from it; a bad tag, layer or transform is told and the node keeps its
// default.
bool SceneParser::readHolder(const json& entry, const Place& at, std::size_t index, Node& out) {
    const std::string entryWhere = where(at.file, entryPath(at.parentPath, index));
    std::string name;
    if (!readName(
            entry["name"], [&] { return entryWhere; }, name)) {
        return false;
    }
    out.name = name;
    out.innerName = name;
    out.path = at.parentPath + "/" + name;
    out.parent = at.parent;
    out.scope = at.scope;
    out.top = at.parent == nullptr;
    // The holder starts switched off and the entry has no "active" key to change that. laterRoot
    // asks the same of the file's own top object.
    out.active = false;
    const ObjectPrefix prefix(at.file, out.path);
    if (entry.contains("tag")) {
        if (entry["tag"].is_string() && !entry["tag"].get<std::string>().empty()) {
            out.tag = entry["tag"].get<std::string>();
        } else {
            errors_.add(prefix() + "\"tag\" must be a non-empty string");
        }
    }
    if (entry.contains("layer")) {
        const json& l = entry["layer"];
        if (l.is_number_integer() && l.get<std::int64_t>() >= 0 && l.get<std::int64_t>() <= 31) {
            out.layer = l.get<int>();
        } else {
            errors_.add(prefix() + "\"layer\" must be a whole number from 0 to 31");
        }
    }
    if (entry.contains("transform")) {
        readTransform(entry["transform"], out, prefix);
    }
    return true;
}

// Checks that a file read whenActive gives exactly one top object that matches its include entry.
// Null comes back only when the count is wrong; other differences add errors and still return the
// node, so a result that isn't null doesn't mean the file was free of errors.
Node* SceneParser::laterRoot(const std::vector<Node*>& tops, const Node& holder, const std::string& file) {
    if (tops.size() != 1) {
        errors_.add(file + ": a level read when its object first comes on holds one top object ('" +
                    holder.name + "', as its include entry says); this file holds " +
                    std::to_string(tops.size()));
        return nullptr;
    }
    // What differs is told; the object is still given back, so that a check reading it now does not
    // also tell every reference into it as missing.
    Node* root = tops.front();
    const std::string prefix = where(file, root->path);
    auto differs = [&](const char* what) {
        errors_.add(prefix + "its " + what + " must be the one its include entry gives ('" + holder.path +
                    "' stands for this file until it is read)");
    };
    if (root->name != holder.name) {
        errors_.add(prefix + "the top object must be named '" + holder.name + "', as its include entry says");
    }
    if (root->active) {
        errors_.add(prefix + "\"active\" must be false: the object stays off until it is read");
    }
    if (root->tag != holder.tag) {
        differs("tag");
    }
    if (root->layer != holder.layer) {
        differs("layer");
    }
    // Exact float comparison works here because both sides went through readVec3, so equal numbers
    // in the two files give equal floats. Leaving the transform out of both also matches, as both
    // nodes keep the same defaults.
    if (!(root->position == holder.position) || !(root->rotation == holder.rotation) ||
        !(root->scale == holder.scale)) {
        differs("transform");
    }
    return root;
}

// Reads the file a holder stands for, using the place and stack saved on it. The object found is
// returned but not attached to a parent or scope list, so the caller has to put it in place, and
// should look at the errors as well as the pointer.
Node* SceneParser::readLaterFile(const Node& holder, Scope* scope) {
    const std::string& file = holder.laterFile;
    // The saved stack holds the including file, so once this file is pushed its size is 2 and a
    // whenActive include inside it is refused, just as when the file is read at load.
    stack_ = holder.laterStack;
    tree_.main = scope;
    JsonDocument read;
    if (!load(file, nullptr, holder.laterFrom, "included file", read)) {
        return nullptr;
    }
    const json& doc = read.root();
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
        errors_.add(file + ": a scene or level file holds {\"objects\": [...]}");
        return nullptr;
    }
    onlyKeys(doc, {"objects", "comment"}, file + ": ", "the top of the file", errors_);
    // Cuts "/" and the name off the end of the holder's path, undoing what readHolder put
    // together: "/Room/Cave" has 10 characters, less 4 for the name and 1 for the slash leaves
    // "/Room". For a top holder, "/Cave" leaves an empty path.
    const std::string parentPath = holder.path.substr(0, holder.path.size() - holder.name.size() - 1);
    std::vector<Node*> tops;
    stack_.push_back(file);
    readList(doc["objects"], Place{file, scope, holder.parent, parentPath, &tops});
    stack_.pop_back();
    return laterRoot(tops, holder, file);
}

template <class Prefix> bool SceneParser::readName(const json& v, const Prefix& prefix, std::string& out) {
    if (!v.is_string() || v.str().empty()) {
        errors_.add(prefix() + "\"name\" must be a non-empty string");
        return false;
    }
    // out is filled before the last two checks, so after a false return it may hold the refused
    // name and must not be used.
    out = v.str();
    // A slash separates the names in an object's path, so a name holding one would read as two
    // objects.
    if (out.find('/') != std::string::npos) {
        errors_.add(prefix() + "name '" + out + "' can't contain '/'");
        return false;
    }
    if (out == "." || out == "..") {
        errors_.add(prefix() + "name '" + out + "' is kept for paths");
        return false;
    }
    return true;
}

// The own active flag and the transform, which objects and prefab instances share.
void SceneParser::readPlacement(const json& v, Node& node, const ObjectPrefix& prefix) {
    // A key that is absent leaves the node as it was. readInstance depends on this: it calls here
    // after the prefab's own values are in place, and only what the entry writes replaces them.
    if (const json* active = v.find("active")) {
        if (active->is_boolean()) {
            node.active = active->get<bool>();
        } else {
            errors_.add(prefix() + "\"active\" must be true or false");
        }
    }
    if (const json* transform = v.find("transform")) {
        readTransform(*transform, node, prefix);
    }
}

bool SceneParser::readTransform(const json& t, Node& node, const ObjectPrefix& prefix) {
    if (!t.is_object()) {
        errors_.add(prefix() + "\"transform\" must be {\"position\", \"rotation\", \"scale\"}, got " +
                    describeJsonType(t));
        return false;
    }
    bool ok = onlyKeysWith(t, {"position", "rotation", "scale"}, prefix, "a transform", errors_);
    for (const auto& [key, target] :
         {std::pair{"position", &node.position}, std::pair{"rotation", &node.rotation},
          std::pair{"scale", &node.scale}}) {
        // Each part is set on its own. If a prefab has scale [2, 2, 2] and the instance writes
        // only a position, the scale stays [2, 2, 2].
        if (const json* value = t.find(key); value && !readVec3(*value, *target)) {
            errors_.add(prefix() + "transform." + key + ": expected [x, y, z], got " +
                        describeJsonType(*value));
            ok = false;
        }
    }
    return ok;
}

// Makes a node for one object and reads its children below it. Only a value that isn't an object
// or a bad name gives null, because the path needs the name; other faults are told and the rest is
// still read, so one pass can show many errors.
Node* SceneParser::readObject(const json& v, const Place& at, std::size_t index, bool top) {
    // Where the entry is, for messages; made only when there is one.
    auto entryWhere = [&] { return where(at.file, entryPath(at.parentPath, index)); };
    if (!v.is_object()) {
        errors_.add(entryWhere() + "expected an object, got " + describeJsonType(v));
        return nullptr;
    }
    std::string name;
    if (!readName(v["name"], entryWhere, name)) {
        return nullptr;
    }
    // The pointer is kept through the reading of the children, which adds more nodes, so addNode
    // must hand out addresses that don't move.
    Node* node = tree_.addNode();
    node->path.reserve(at.parentPath.size() + 1 + name.size());
    node->path.append(at.parentPath).append(1, '/').append(name);
    // innerName and name start out equal. When a prefab instance renames its root, only name
    // changes and innerName keeps the name written in the prefab file.
    node->innerName = name;
    node->name = std::move(name);
    node->parent = at.parent;
    node->scope = at.scope;
    node->top = top;
    const ObjectPrefix prefix(at.file, node->path);
    onlyKeysWith(v, {"name", "tag", "layer", "active", "transform", "components", "children", "comment"},
                 prefix, "an object", errors_);
    if (const json* tag = v.find("tag")) {
        if (tag->is_string() && !tag->str().empty()) {
            node->tag = tag->str();
        } else {
            errors_.add(prefix() + "\"tag\" must be a non-empty string");
        }
    }
    if (const json* layer = v.find("layer")) {
        const json& l = *layer;
        if (l.is_number_integer() && l.get<std::int64_t>() >= 0 && l.get<std::int64_t>() <= 31) {
            node->layer = l.get<int>();
        } else {
            errors_.add(prefix() + "\"layer\" must be a whole number from 0 to 31");
        }
    }
    readPlacement(v, *node, prefix);
    if (const json* components = v.find("components")) {
        readComponents(*components, *node, at, prefix);
    }
    if (const json* children = v.find("children")) {
        if (children->is_array()) {
            // No collect list is given, so children always go to this node, even while the file's
            // top objects are being gathered.
            readList(*children, Place{at.file, at.scope, node, node->path});
        } else {
            errors_.add(prefix() + "\"children\" must be a list, got " + describeJsonType(*children));
        }
    }
    return node;
}

void SceneParser::readComponents(const json& list, Node& node, const Place& at, const ObjectPrefix& prefix) {
    if (!list.is_array()) {
        errors_.add(prefix() + "\"components\" must be a list, got " + describeJsonType(list));
        return;
    }
    // Makes room for the whole list at once; entries refused below simply leave some of it unused.
    node.components.reserve(node.components.size() + list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        const json& c = list[i];
        const json* clsValue = c.find("class");
        if (!c.is_object() || !clsValue || !clsValue->is_string()) {
            errors_.add(prefix() + "components[" + std::to_string(i) +
                        "]: " + "a component is {\"class\": name, \"fields\": {...}}");
            // A refused component is skipped and the next ones are still read. Faults in its keys,
            // "enabled" flag or fields don't drop it: it is kept with the values that passed.
            continue;
        }
        const std::string cls(clsValue->str());
        const ClassInfo* info = findClass(cls);
        if (!info) {
            errors_.add(prefix() + "unknown class '" + cls + "'");
            continue;
        }
        if (!info->create) {
            errors_.add(prefix() + "class " + cls + " can't be made from scene data");
            continue;
        }
        onlyKeysWith(
            c, {"class", "enabled", "fields", "comment"}, [&] { return prefix() + cls + ": "; },
            "a component", errors_);
        ComponentSpec comp;
        comp.info = info;
        if (const json* enabled = c.find("enabled")) {
            if (enabled->is_boolean()) {
                comp.enabled = enabled->get<bool>();
            } else {
                errors_.add(prefix() + cls + ": \"enabled\" must be true or false");
            }
        }
        if (const json* fieldsValue = c.find("fields")) {
            const json& fields = *fieldsValue;
            if (!fields.is_object()) {
                errors_.add(prefix() + cls + ": \"fields\" must be an object of field names and values");
            } else {
                readFieldValues(fields, info, comp, cls, prefix, at, node);
            }
        }
        node.components.push_back(std::move(comp));
    }
}

// The field values written for one component, on an object or as a prefab instance's overrides.
void SceneParser::readFieldValues(const json& values, const ClassInfo* info, ComponentSpec& comp,
                                  const std::string& cls, const ObjectPrefix& prefix, const Place& at,
                                  Node& from) {
    // For a prefab instance the values are added behind those the prefab wrote, which stay in the
    // list. If the prefab sets a field to 2 and the instance to 5, the list holds 2 and then 5, so
    // the order must be kept.
    comp.values.reserve(comp.values.size() + values.size());
    for (const auto& [key, value] : values.items()) {
        const FieldInfo* f = info->findField(key);
        if (!f) {
            errors_.add(prefix() + cls + " has no field '" + std::string(key) + "'");
            continue;
        }
        // Made in its place, and taken back if the value is refused.
        FieldValue& fv = comp.values.emplace_back();
        fv.where = tree_.keep({prefix.file(), ": ", prefix.place(), ": ", cls, ".", key});
        fv.info = f;
        // This is the scope of the file text that wrote the value. For an override it is the scope
        // around the instance, while the node in from belongs to the prefab's own scope.
        fv.scope = at.scope;
        fv.from = &from;
        if (!parseFieldValue(*f, value, fv, errors_)) {
            // The refused value is still the last one, so pop_back removes exactly that one.
            comp.values.pop_back();
        }
    }
}

// Reads a prefab file as one object, then lays the instance's name, placement and field values
// over its root. The order matters: the prefab's values have to be there before the entry's can
// replace them. The caller attaches the node that comes back.
Node* SceneParser::readInstance(const json& entry, const Place& at, std::size_t index) {
    std::string name;
    const bool renamed = entry.contains("name");
    if (renamed &&
        !readName(
            entry["name"], [&] { return where(at.file, entryPath(at.parentPath, index)); }, name)) {
        return nullptr;
    }
    // Without a name of its own the instance is told by position, such as "/Room/[2]", because the
    // prefab's root name isn't known until its file is read.
    const std::string instancePath = renamed ? at.parentPath + "/" + name : entryPath(at.parentPath, index);
    const ObjectPrefix prefix(at.file, instancePath);
    onlyKeysWith(entry, {"prefab", "name", "active", "transform", "fields", "comment"}, prefix,
                 "a prefab instance", errors_);
    if (!entry["prefab"].is_string()) {
        errors_.add(prefix() + "\"prefab\" must be the path of a prefab file");
        return nullptr;
    }
    std::string file;
    if (!enter(entry["prefab"].get<std::string>(), prefix(), "prefab", file)) {
        return nullptr;
    }
    // A prefab's file is read once for all its copies in this read.
    auto& read = prefabs_[file];
    if (!read) {
        auto fresh = std::make_shared<JsonDocument>();
        if (!load(file, nullptr, prefix(), "prefab", *fresh)) {
            // Takes the empty slot out again, so the next instance of this prefab tries the file
            // anew and tells the error at its own place.
            prefabs_.erase(file);
            return nullptr;
        }
        read = std::move(fresh);
    }
    // Nested instances may add to prefabs_ while doc is in use. The document is held through a
    // shared_ptr, so it stays where it is even if the container moves its entries.
    const json& doc = read->root();
    if (!doc.is_object() || !doc.contains("object") || !doc["object"].is_object()) {
        errors_.add(file + ": a prefab file holds {\"object\": {...}}");
        return nullptr;
    }
    onlyKeys(doc, {"object", "comment"}, file + ": ", "the top of the file", errors_);
    // Each instance gets a scope and nodes of its own; only the parsed JSON is shared between
    // copies.
    Scope* scope = tree_.addScope(Scope::Kind::Prefab);
    stack_.push_back(file);
    // The prefab is read with no parent and an empty path, so paths inside it start at its own
    // root, such as "/Door/Handle", wherever the instance stands. The real parent is set
    // afterwards.
    Node* root = readObject(doc["object"], Place{file, scope, nullptr, ""}, 0, true);
    stack_.pop_back();
    if (!root) {
        return nullptr;
    }
    // The root is listed twice: here as the top of its own scope, and by the caller's attach among
    // the objects around the instance.
    scope->tops.push_back(root);
    root->parent = at.parent;
    if (renamed) {
        root->name = name;
    }
    readPlacement(entry, *root, prefix);
    if (entry.contains("fields")) {
        readOverrides(entry["fields"], *root, file, at, instancePath);
    }
    return root;
}

void SceneParser::readOverrides(const json& fields, Node& root, const std::string& prefab, const Place& at,
                                const std::string& instancePath) {
    const ObjectPrefix prefix(at.file, instancePath);
    if (!fields.is_object()) {
        errors_.add(prefix() + "\"fields\" must be {\"Class\": {\"field\": value}}");
        return;
    }
    for (const auto& entry : fields.items()) {
        const std::string cls(entry.key());
        const json& values = entry.value();
        // Asked first, so that a misspelt class is told as unknown and not as missing from the
        // prefab.
        if (!ClassRegistry::instance().find(cls)) {
            errors_.add(prefix() + "unknown class '" + cls + "'");
            continue;
        }
        // The first component that fits is taken, in the prefab's order, so when two fit, the
        // second can't be reached from here. Only the root's components are searched, not those of
        // its children.
        auto comp = std::find_if(root.components.begin(), root.components.end(),
                                 [&](const ComponentSpec& s) { return isA(s.info, cls); });
        if (comp == root.components.end()) {
            errors_.add(prefix() + "prefab '" + prefab + "' has no " + cls + " on its root object");
            continue;
        }
        if (!values.is_object()) {
            errors_.add(prefix() + cls + ": expected an object of field names and values");
            continue;
        }
        // Fields are looked up in the component's real class, comp->info, and not in the class the
        // entry names, while messages use the name as written.
        readFieldValues(values, comp->info, *comp, cls, prefix, at, root);
    }
}

} // namespace rl::scenedata
