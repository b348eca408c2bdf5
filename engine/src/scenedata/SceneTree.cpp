/*
 * Builds the message texts of the first pass and holds what must outlast a read: the error list
 * keeps the first of equal messages, and the tree stores joined text in blocks it owns, so views
 * into them stay valid as more is added.
 */
#include "SceneTree.h"

#include <algorithm>

namespace rl::scenedata {

void ErrorList::add(std::string message) {
    // A prefab used many times, or a level included twice, says what is wrong with it once.
    if (std::find(errors_.begin(), errors_.end(), message) == errors_.end()) {
        errors_.push_back(std::move(message));
    }
}

// Adds up the sizes first, so that all the pieces land contiguously in one block.
std::string_view Tree::keep(std::initializer_list<std::string_view> pieces) {
    std::size_t size = 0;
    for (const std::string_view piece : pieces) {
        size += piece.size();
    }
    // The unused end of the old block is given up, but the block stays in texts_ because earlier
    // views point into it. With 100 left, a text of 120 starts a new block of 65536 and leaves
    // 65416; one longer than 65536 gets a block of exactly its size.
    if (size > left_) {
        const std::size_t block = std::max<std::size_t>(size, 64 * 1024);
        texts_.push_back(std::make_unique_for_overwrite<char[]>(block));
        next_ = texts_.back().get();
        left_ = block;
    }
    char* start = next_;
    for (const std::string_view piece : pieces) {
        std::copy(piece.begin(), piece.end(), next_);
        next_ += piece.size();
    }
    left_ -= size;
    return {start, size};
}

std::string where(const std::string& file, const std::string& objectPath) {
    return file + ": " + (objectPath.empty() ? std::string("/") : objectPath) + ": ";
}

std::string withArticle(const std::string& noun) {
    // The empty check comes first because front() needs at least one character; an empty noun
    // takes "a ".
    const bool vowel =
        !noun.empty() && std::string_view("AEIOUaeiou").find(noun.front()) != std::string_view::npos;
    return (vowel ? "an " : "a ") + noun;
}

std::string describeJsonType(const nlohmann::ordered_json& value) {
    switch (value.type()) {
    case nlohmann::ordered_json::value_t::null:
        return "null";
    case nlohmann::ordered_json::value_t::boolean:
        return "true or false";
    case nlohmann::ordered_json::value_t::string:
        return "a string";
    case nlohmann::ordered_json::value_t::number_integer:
    case nlohmann::ordered_json::value_t::number_unsigned:
        return "a whole number";
    // Decided by how the number was parsed, not its value: 3 is a whole number, 3.0 comes here.
    case nlohmann::ordered_json::value_t::number_float:
        return "a number";
    case nlohmann::ordered_json::value_t::array:
        return "a list of " + std::to_string(value.size());
    case nlohmann::ordered_json::value_t::object:
        return "an object";
    default:
        return "a value of another kind";
    }
}

} // namespace rl::scenedata
