#pragma once

#include <optional>
#include <string_view>

namespace rl {

// The keys the game and its front ends read, by their usual names.
enum class KeyCode {
    Space,
    Return,
    Escape,
    Backspace,
    Tab,
    LeftShift,
    RightShift,
    LeftControl,
    RightControl,
    LeftAlt,
    RightAlt,
    UpArrow,
    DownArrow,
    LeftArrow,
    RightArrow,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    Count
};

inline constexpr int kKeyCount = static_cast<int>(KeyCode::Count);

// "LeftShift", "W", "Alpha1", ...
std::string_view toString(KeyCode key);
std::optional<KeyCode> keyCodeFromName(std::string_view name);

} // namespace rl
