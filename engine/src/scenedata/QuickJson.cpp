#include "QuickJson.h"

#include "JsonScanner.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace rl::scenedata {

namespace {

using json = nlohmann::ordered_json;

class Reader : JsonScanner {
public:
    Reader(std::string_view text, int maxDepth)
        : JsonScanner(text.data(), text.data() + text.size()), maxDepth_(maxDepth) {
        // Room for every depth at once, so that a buffer of one depth stays where it is while a deeper
        // one is added.
        const auto depths = static_cast<std::size_t>(std::max(maxDepth, 0));
        members_.reserve(depths);
        items_.reserve(depths);
    }

    bool document(json& out) {
        space();
        if (!value(out)) {
            return false;
        }
        space();
        return p_ == end_;
    }

private:
    bool value(json& out) {
        if (p_ == end_) {
            return false;
        }
        switch (*p_) {
        case '{':
            return object(out);
        case '[':
            return array(out);
        case '"': {
            out = json::string_t();
            return string(*out.get_ptr<json::string_t*>());
        }
        case 't':
            out = true;
            return literal("true");
        case 'f':
            out = false;
            return literal("false");
        case 'n':
            out = nullptr;
            return literal("null");
        default:
            return number(out);
        }
    }

    // An object's members and a list's items are gathered in a buffer of their depth, kept for the
    // whole document, and moved into the value once counted: one allocation each instead of one for
    // every doubling.
    using Member = std::pair<std::string, json>;

    bool object(json& out) {
        ++p_; // {
        if (++depth_ > maxDepth_) {
            return false; // too deep: the caller words it
        }
        out = json::object();
        space();
        if (p_ != end_ && *p_ == '}') {
            ++p_;
            --depth_;
            return true;
        }
        if (members_.size() < static_cast<std::size_t>(depth_)) {
            members_.resize(static_cast<std::size_t>(depth_));
        }
        std::vector<Member>& gathered = members_[static_cast<std::size_t>(depth_ - 1)];
        gathered.clear();
        for (;;) {
            if (p_ == end_ || *p_ != '"') {
                return false;
            }
            std::string key;
            if (!string(key)) {
                return false;
            }
            space();
            if (p_ == end_ || *p_ != ':') {
                return false;
            }
            ++p_;
            space();
            // As the library does: a key given twice keeps its first place and takes its last value.
            json* slot = nullptr;
            for (auto& member : gathered) {
                if (member.first == key) {
                    slot = &member.second;
                    break;
                }
            }
            if (!slot) {
                slot = &gathered.emplace_back(std::move(key), json()).second;
            }
            if (!value(*slot)) {
                return false;
            }
            if (const After after = afterItem('}'); after != After::Next) {
                if (after == After::Bad) {
                    return false;
                }
                auto& members = *out.get_ptr<json::object_t*>();
                members.reserve(gathered.size());
                for (Member& member : gathered) {
                    members.emplace_back(std::move(member.first), std::move(member.second));
                }
                gathered.clear();
                --depth_;
                return true;
            }
        }
    }

    // What follows a member or an item: a comma and the next one, the list's closing bracket, or
    // something this reader doesn't take.
    enum class After { Next, Closed, Bad };
    After afterItem(char close) {
        space();
        if (p_ == end_) {
            return After::Bad;
        }
        if (*p_ == ',') {
            ++p_;
            space();
            return After::Next;
        }
        if (*p_ == close) {
            ++p_;
            return After::Closed;
        }
        return After::Bad;
    }

    bool array(json& out) {
        ++p_; // [
        if (++depth_ > maxDepth_) {
            return false;
        }
        out = json::array();
        space();
        if (p_ != end_ && *p_ == ']') {
            ++p_;
            --depth_;
            return true;
        }
        if (items_.size() < static_cast<std::size_t>(depth_)) {
            items_.resize(static_cast<std::size_t>(depth_));
        }
        std::vector<json>& gathered = items_[static_cast<std::size_t>(depth_ - 1)];
        gathered.clear();
        for (;;) {
            if (!value(gathered.emplace_back())) {
                return false;
            }
            if (const After after = afterItem(']'); after != After::Next) {
                if (after == After::Bad) {
                    return false;
                }
                auto& items = *out.get_ptr<json::array_t*>();
                items.reserve(gathered.size());
                for (json& item : gathered) {
                    items.emplace_back(std::move(item));
                }
                gathered.clear();
                --depth_;
                return true;
            }
        }
    }

    bool string(std::string& out) {
        ++p_; // "
        for (;;) {
            const char* run = p_;
            while (p_ != end_ && *p_ != '"' && *p_ != '\\' && static_cast<unsigned char>(*p_) >= 0x20 &&
                   static_cast<unsigned char>(*p_) < 0x80) {
                ++p_;
            }
            out.append(run, static_cast<std::size_t>(p_ - run));
            if (p_ == end_) {
                return false;
            }
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                ++p_;
                return true;
            }
            if (c < 0x20) {
                return false; // a control character: the library tells it
            }
            if (c >= 0x80) {
                const char* start = p_;
                if (!utf8(c)) {
                    return false;
                }
                out.append(start, static_cast<std::size_t>(p_ - start));
                continue;
            }
            // A backslash: the simple escapes here, \u to the library.
            if (end_ - p_ < 2) {
                return false;
            }
            const char plain = simpleEscape(p_[1]);
            if (plain == 0) {
                return false;
            }
            out.push_back(plain);
            p_ += 2;
        }
    }

    // JSON's number: -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?. Whole numbers become signed
    // (with a minus) or unsigned integers, the rest doubles, as the library makes them.
    bool number(json& out) {
        const char* start = p_;
        bool whole = true;
        if (!numberText(whole)) {
            return false;
        }
        if (whole && *start == '-') {
            std::int64_t v = 0;
            const auto r = std::from_chars(start, p_, v);
            if (r.ec != std::errc() || r.ptr != p_) {
                return false; // beyond 64 bits: the library makes a double of it
            }
            out = v;
            return true;
        }
        if (whole) {
            std::uint64_t v = 0;
            const auto r = std::from_chars(start, p_, v);
            if (r.ec != std::errc() || r.ptr != p_) {
                return false;
            }
            out = v;
            return true;
        }
        double v = 0;
        const auto r = std::from_chars(start, p_, v);
        if (r.ec != std::errc() || r.ptr != p_) {
            return false; // out of a double's range: left to the library
        }
        out = v;
        return true;
    }

    int depth_ = 0;
    int maxDepth_;
    std::vector<std::vector<Member>> members_; // by depth
    std::vector<std::vector<json>> items_;     // by depth
};

} // namespace

bool quickParseJson(std::string_view text, nlohmann::ordered_json& out, int maxDepth) {
    return Reader(text, maxDepth).document(out);
}

} // namespace rl::scenedata
