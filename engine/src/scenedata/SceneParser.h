#pragma once

#include "ContentFolder.h"
#include "JsonDocument.h"
#include "SceneTree.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace rl::scenedata {

// The first half of the first pass: reads a scene, level or prefab file with everything it includes
// and instantiates into a tree, checking the shape of every object and the value of every field.
class SceneParser {
public:
    enum class FileKind { Scene, Prefab };

    // readLater: includes marked "read": "whenActive" become objects that stand for their file, which
    // is read when the object first comes on (readLaterFile); otherwise they are read now, as the
    // content checks want.
    SceneParser(const ContentFolder& folder, Tree& tree, ErrorList& errors, bool readLater = false)
        : folder_(folder), tree_(tree), errors_(errors), readLater_(readLater) {}

    // The main file, read from the folder, or from `text` when given. `file` is its name relative to
    // the content folder.
    void readMain(const std::string& file, const std::string* text, FileKind kind);
    // The file an object read later stands for (holder.laterFile), read into this parser's tree: its one
    // top object, which takes the holder's place, or null (with the errors) when it can't be made.
    // `scope` is the scene's, where its paths resolve.
    Node* readLaterFile(const Node& holder, Scope* scope);
    // Whether an include entry is one read when its object first comes on.
    static bool readsLater(const JsonValue& entry);
    // Every file read, the main one first, each once.
    const std::vector<std::string>& files() const { return files_; }

private:
    // "file: /Object/Path: ", the start of the messages about an object, made the first time one is
    // told (an object read without a fault tells none).
    class ObjectPrefix {
    public:
        ObjectPrefix(const std::string& file, const std::string& path) : file_(file), path_(path) {}
        const std::string& operator()() const {
            if (text_.empty()) {
                text_ = where(file_, path_);
            }
            return text_;
        }
        const std::string& file() const { return file_; }
        // The object's path as the messages give it.
        std::string_view place() const {
            return path_.empty() ? std::string_view("/") : std::string_view(path_);
        }

    private:
        const std::string& file_;
        const std::string& path_;
        mutable std::string text_;
    };

    struct Place {
        std::string file;                      // the file being read, for messages
        Scope* scope = nullptr;                // the namespace its paths resolve in
        Node* parent = nullptr;                // null: the scope's top
        std::string parentPath;                // empty at the top
        std::vector<Node*>* collect = nullptr; // set: the objects of this list go here, not to parent
    };

    bool load(const std::string& file, const std::string* text, const std::string& from, const char* what,
              JsonDocument& out);
    bool enter(const std::string& written, const std::string& from, const char* kind, std::string& file);
    void readList(const JsonValue& list, const Place& at);
    void readEntry(const JsonValue& entry, const Place& at, std::size_t index);
    void readInclude(const JsonValue& entry, const Place& at, std::size_t index);
    // The object an include read later takes the place of, as its entry describes it.
    bool readHolder(const JsonValue& entry, const Place& at, std::size_t index, Node& out);
    // The one top object of such a file, checked against the entry's description; null if it isn't one.
    Node* laterRoot(const std::vector<Node*>& tops, const Node& holder, const std::string& file);
    Node* readInstance(const JsonValue& entry, const Place& at, std::size_t index);
    Node* readObject(const JsonValue& v, const Place& at, std::size_t index, bool top);
    // `prefix`: where(file, node.path), the start of its messages.
    void readComponents(const JsonValue& list, Node& node, const Place& at, const ObjectPrefix& prefix);
    void readFieldValues(const JsonValue& values, const ClassInfo* info, ComponentSpec& comp,
                         const std::string& cls, const ObjectPrefix& prefix, const Place& at, Node& from);
    void readOverrides(const JsonValue& fields, Node& root, const std::string& prefab, const Place& at,
                       const std::string& instancePath);
    void readPlacement(const JsonValue& v, Node& node, const ObjectPrefix& prefix);
    bool readTransform(const JsonValue& t, Node& node, const ObjectPrefix& prefix);
    // `prefix()`: the start of its messages, made only when there is one.
    template <class Prefix> bool readName(const JsonValue& v, const Prefix& prefix, std::string& out);
    static void attach(Node* node, const Place& at);
    // The registry's class of that name, or null; each name asked of the registry once per read.
    const ClassInfo* findClass(const std::string& name);

    // The files a scene includes, read and parsed side by side before its objects are walked (a
    // driving scene includes the city and forty levels); the walk then takes each from here, in its
    // own order, so that what it finds and says is as if it had read them one after the other.
    struct Ahead {
        ContentFolder::Read read = ContentFolder::Read::Ok;
        bool parsed = false;
        JsonDocument doc;
        std::string error;
    };
    void readAhead(const JsonValue& doc);

    const ContentFolder& folder_;
    Tree& tree_;
    ErrorList& errors_;
    bool readLater_ = false;
    std::unordered_map<std::string, Ahead> ahead_;
    std::unordered_map<std::string, std::shared_ptr<const JsonDocument>> prefabs_; // read once for all copies
    std::unordered_map<std::string, const ClassInfo*> classes_;                    // found in the registry
    std::vector<std::string> stack_; // the files being read, outermost first: an include cycle shows here
    std::vector<std::string> files_;
};

} // namespace rl::scenedata
