#pragma once

#include <string>

namespace backends {

// Hands a web address to the desktop's browser (xdg-open), without a shell, so that nothing in the
// address can become a command. The engine passes on only absolute http and https addresses (every
// other one is refused with a log line before it gets here). False, with a logged warning, when the
// browser can't be started. Browsers started earlier are reaped as they end.
bool openInSystemBrowser(const std::string& url);

} // namespace backends
