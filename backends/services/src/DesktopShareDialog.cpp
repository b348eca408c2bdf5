/*
 * Records each share, opens the dialog on the newest one and puts its text on the clipboard, where
 * a copy puts it again.
 */
#include "backends/services/DesktopShareDialog.h"

namespace backends {

void DesktopShareDialog::share(const std::string& subject, const std::string& text) {
    shown_.push_back({subject, text});
    open_ = true;
    clipboard_->SetClipboardText(text);
}

bool DesktopShareDialog::copy() {
    if (!open_ || shown_.empty()) {
        return false;
    }
    ++copies_;
    clipboard_->SetClipboardText(shown_.back().text);
    return true;
}

} // namespace backends
