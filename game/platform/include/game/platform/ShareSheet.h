#pragma once

#include <string>

namespace game {

// The system share sheet: a subject and a text (the store page of the game) handed to whatever the
// player shares with. The front end that has one provides it to the world
// (`world.provide<ShareSheet>(&sheet)`); on the desktop it is a share dialog that copies the text to
// the clipboard.
class ShareSheet {
public:
    virtual ~ShareSheet() = default;
    virtual void share(const std::string& subject, const std::string& text) = 0;
};

// The system clipboard. The desktop front end serves it with the window system's clipboard; headless
// it only keeps the text.
class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual void SetClipboardText(const std::string& text) = 0;
    virtual std::string GetClipboardText() const = 0;
};

} // namespace game
