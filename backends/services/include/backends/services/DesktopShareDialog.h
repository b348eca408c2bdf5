#pragma once

#include "game/platform/ShareSheet.h"

#include <string>
#include <vector>

namespace backends {

// The clipboard kept in memory: headless runs, and the desktop until the window serves the system's.
class MemoryClipboard final : public game::Clipboard {
public:
    void SetClipboardText(const std::string& text) override { text_ = text; }
    std::string GetClipboardText() const override { return text_; }

private:
    std::string text_;
};

// The share sheet on the desktop, where nothing takes a send intent: a dialog that shows the subject
// and the text and copies the text to the clipboard as it opens, so the player can paste it wherever
// they share; its Copy copies it again and Close closes it. The window draws the dialog while it is
// open and answers it; headless it records what it showed and stays open until a scenario answers it.
class DesktopShareDialog final : public game::ShareSheet {
public:
    explicit DesktopShareDialog(game::Clipboard& clipboard) : clipboard_(&clipboard) {}

    // The window's own clipboard, once it has one.
    void setClipboard(game::Clipboard& clipboard) { clipboard_ = &clipboard; }

    struct Shown {
        std::string subject;
        std::string text;
    };

    void share(const std::string& subject, const std::string& text) override;

    bool open() const { return open_; }
    // The dialog's Copy: the text it shows goes on the clipboard again (the player may have copied
    // something else since it opened). False when no dialog is open.
    bool copy();
    // How many times Copy was pressed, over every dialog.
    int copies() const { return copies_; }
    // The dialog's Close (or Escape).
    void close() { open_ = false; }
    // The caption the dialog shows under the text.
    static constexpr const char* kCopiedCaption = "The link is copied: paste it wherever you share.";
    // Every dialog shown, oldest first.
    const std::vector<Shown>& shown() const { return shown_; }

private:
    game::Clipboard* clipboard_;
    std::vector<Shown> shown_;
    bool open_ = false;
    int copies_ = 0;
};

} // namespace backends
