#pragma once

#include "game/platform/ShareSheet.h"

#include <string>

namespace backends {

// The window system's clipboard through SDL: what the share dialog copies can be pasted in any other
// program. Needs SDL's video (the window) to be up; without it the text is kept here, as headless.
class DesktopClipboard final : public game::Clipboard {
public:
    void SetClipboardText(const std::string& text) override;
    std::string GetClipboardText() const override;

private:
    std::string fallback_;
};

} // namespace backends
