/*
 * Keeps shared assets in a table keyed by resource path, and turns such paths into file paths
 * under a content folder. Every path given to add, a lookup or filePath first goes through checked
 * and normalise, so one asset has one key however its path is spelled, and a refused path is
 * logged and yields an empty result. The content folder is looked for on first use unless
 * setContentRoot has named one.
 */
#include "rl/resources/Resources.h"

#include "../Printable.h"
#include "rl/Log.h"

#include <system_error>

namespace rl {

namespace {

// The link names the running program on Linux; where it can't be read, the working directory
// stands in, and "." if that fails too.
std::filesystem::path executableFolder() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec && !exe.empty()) {
        return exe.parent_path();
    }
    const auto cwd = std::filesystem::current_path(ec);
    return ec ? std::filesystem::path(".") : cwd;
}

const std::filesystem::path& defaultContentRoot() {
    static const std::filesystem::path root = [] {
        const auto start = executableFolder();
        std::error_code ec;
        // Walks upwards: from /a/b/bin it tries /a/b/bin/content, /a/b/content, /a/content, then
        // /content.
        for (auto dir = start; !dir.empty(); dir = dir.parent_path()) {
            if (std::filesystem::is_directory(dir / "content", ec)) {
                return dir / "content";
            }
            // The root directory is its own parent, so without this the loop would never end.
            if (dir == dir.parent_path()) {
                break;
            }
        }
        return start / "content";
    }();
    return root;
}

} // namespace

const std::filesystem::path& Resources::contentRoot() const {
    if (!root_) {
        root_ = defaultContentRoot();
    }
    return *root_;
}

void Resources::setContentRoot(std::filesystem::path root) {
    root_ = std::move(root);
}

std::optional<std::string> Resources::normalise(std::string_view path, std::string* why) {
    const auto refuse = [why](const char* reason) -> std::optional<std::string> {
        if (why) {
            *why = reason;
        }
        return std::nullopt;
    };
    for (const char ch : path) {
        // Where char is signed, UTF-8 bytes from 0x80 up are negative and would be taken for
        // control characters without the cast.
        const auto byte = static_cast<unsigned char>(ch);
        if (byte == 0) {
            return refuse("it holds a NUL character");
        }
        if (byte < 0x20 || byte == 0x7f) {
            return refuse("it holds a control character");
        }
        if (ch == '\\') {
            return refuse("it holds a backslash; resource paths use '/'");
        }
        if (ch == ':') {
            return refuse("it names a drive or a scheme (':')");
        }
    }
    if (!path.empty() && path.front() == '/') {
        return refuse("it is an absolute path");
    }
    // Nearly every path a scene names is in its plain form already (no empty part, "." or ".."),
    // which is what the walk below would make of it.
    bool plain = !path.empty();
    // Using <= lets a trailing slash count: "a/" has an empty last part, so it isn't plain, and
    // the walk below makes it "a".
    for (std::size_t start = 0; plain && start <= path.size();) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view part = path.substr(start, end - start);
        plain = !part.empty() && part != "." && part != "..";
        start = end + 1;
    }
    if (plain) {
        return std::string(path);
    }
    std::string out;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view part = path.substr(start, end - start);
        // Refused wherever it stands, even in "a/../b", which would stay inside the folder.
        if (part == "..") {
            return refuse("it leaves the content folder ('..')");
        }
        if (!part.empty() && part != ".") {
            if (!out.empty()) {
                out += '/';
            }
            out += part;
        }
        start = end + 1;
    }
    // Reached by "", "." and "./", which name nothing.
    if (out.empty()) {
        return refuse("it is empty");
    }
    return out;
}

std::optional<std::string> Resources::checked(std::string_view path, const char* what) const {
    std::string why;
    auto plain = normalise(path, &why);
    if (!plain) {
        logWarning(std::string(what) + " refused the resource path " + detail::printable(path) + ": " + why);
    }
    return plain;
}

bool Resources::add(std::string_view path, std::shared_ptr<Asset> asset) {
    const auto plain = checked(path, "Resources.add");
    if (!plain || !asset) {
        return false;
    }
    asset->path_ = *plain;
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path becomes the
    // name.
    if (asset->name_.empty()) {
        asset->name_ = plain->substr(plain->rfind('/') + 1);
    }
    // An asset already held under this path is replaced.
    assets_[*plain] = std::move(asset);
    return true;
}

std::shared_ptr<Asset> Resources::loadAsset(std::string_view path) const {
    const auto plain = checked(path, "Resources.Load");
    if (!plain) {
        return nullptr;
    }
    const auto it = assets_.find(*plain);
    return it == assets_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<Asset>> Resources::inFolder(std::string_view folder) const {
    std::vector<std::shared_ptr<Asset>> out;
    const auto plain = checked(folder, "Resources.LoadAll");
    if (!plain) {
        return out;
    }
    // The slash keeps "ui" from matching "ui2/x"; keys are sorted, so the matches, sub-folders
    // included, lie together.
    const std::string prefix = *plain + '/';
    for (auto it = assets_.lower_bound(prefix); it != assets_.end() && it->first.starts_with(prefix); ++it) {
        out.push_back(it->second);
    }
    return out;
}

std::optional<std::filesystem::path> Resources::filePath(std::string_view path) const {
    const auto plain = checked(path, "Resources.filePath");
    if (!plain) {
        return std::nullopt;
    }
    return contentRoot() / *plain;
}

} // namespace rl
