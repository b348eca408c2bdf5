#pragma once

#include "rl/Component.h"
#include "rl/Reflection.h"
#include "rl/Routine.h"

#include <string>

namespace game {

// Shares a recommendation with a link to the game's store page: through a send intent built on the
// host bridge (where nothing takes it, as on the desktop, the share sheet opens instead), or through
// the share sheet.
class ShareIT : public rl::Component {
public:
    std::string subject = "Install this amazing Game";
    // The shared text: the store's details page of this application. When the scene leaves it empty
    // it is made from detailsPageUrl and the application's identifier.
    std::string Link;
    std::string detailsPageUrl = "https://routeline.example/store/details";

    void Start() override;

    // The share button: its click sound, then the share sheet.
    void TouchShare();
    void OnAndroidTextSharingClick();

    int shares = 0; // shares handed to the platform, for tests and scenarios

    static void describe(rl::ClassBuilder<ShareIT>& c);

private:
    std::string link() const;
    rl::Routine shareSheetAtEndOfFrame();
    rl::Routine sendIntentAtEndOfFrame();
};

} // namespace game
