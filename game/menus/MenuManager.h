#pragma once

#include "ads/AdsManager.h"
#include "rl/AsyncOperation.h"
#include "rl/Component.h"
#include "rl/Ref.h"
#include "rl/Reflection.h"
#include "rl/Routine.h"
#include "rl/audio/AudioClip.h"
#include "rl/audio/AudioSource.h"
#include "rl/ui/Image.h"
#include "rl/ui/Slider.h"
#include "rl/ui/Text.h"

#include <memory>
#include <string>
#include <vector>

namespace game {

class SettingsStore;

// The main menu's controller. It shows one of the menu's panels at a time (the settings panel lies
// over whatever is shown), lets the player pick a way to play, writes that choice into the play
// selection and loads the driving scene behind a loading panel. It also does the first-run set-up of
// quality and control, applies the saved volume, shows the cash and places the menu's ads.
//
// Its process-wide fields are the play selection that carries the chosen mode and level from the menu
// to the driving scene: they start false / 0 with the application and keep their values across scene
// changes until a menu action overwrites them. The driving scene reads `_season` through `instance`
// after the menu scene is gone.
class MenuManager : public rl::Component {
public:
    enum class season { day = 0, night = 1, snow = 2, autum = 3, none = 4 };

    static bool FreeMode;
    static bool CareerMode;
    static bool SchoolMode;
    static bool IsNext;
    static bool IsMode;
    static bool envrmode;
    static int LevelNum;
    static int LevelNum2;
    static rl::LiveRef<MenuManager> instance;
    static bool Mode1;
    static bool Mode2;

    rl::Ref<rl::GameObject> MainPanel;
    rl::Ref<rl::GameObject> ModePanel;
    rl::Ref<rl::GameObject> levelPanel;
    rl::Ref<rl::GameObject> SignMode;
    rl::Ref<rl::GameObject> SettingsPanel;
    rl::Ref<rl::GameObject> Bus_Store_Panel;
    rl::Ref<rl::GameObject> LoadingPanel;
    rl::Ref<rl::GameObject> QuitPanel;
    rl::Ref<rl::GameObject> EnvrPanel;
    rl::Ref<rl::GameObject> notification;
    std::vector<rl::Ref<rl::GameObject>> stars;
    rl::Ref<rl::AudioSource> BtnClickSource;
    // Unset in the scene, the menu uses the game's own click.
    std::shared_ptr<rl::AudioClip> BtnClip;
    rl::Ref<rl::AudioSource> Music;
    rl::Ref<rl::ui::Text> CashTxt;
    rl::Ref<rl::ui::Image> LoadingImg;
    rl::Ref<rl::GameObject> Ad_LoadingPanel;
    rl::Ref<rl::ui::Text> AdLoadintTxt;
    bool istimer = false;
    season _season = season::day;
    rl::Ref<rl::ui::Slider> Sound;

    // The developer's page in the store, and the store's details page of an application (which the
    // application's identifier follows as the query key `id`).
    std::string moreGamesUrl = "https://routeline.example/store/developer";
    std::string detailsPageUrl = "https://routeline.example/store/details";

    void Awake() override;
    void Start() override;
    void LateUpdate() override;

    void HidePanels();
    void BtnClickSound();
    void update_slider();
    void OnPlayBtnClick();
    void OnSettingBtnClick();
    void OnBusStoreBtnClick();
    void StorePanel();
    void _open_envr_selection();
    void SelectCareerMode();
    void SelectSignMode();
    void free_mode();
    void SelectTime(std::string str);
    void SelectLevel(int num);
    void SelectLevel2(int num2);
    void load_scene_by_name(std::string sceneName);
    void OnStorePlayBtnClick();
    void onstoreplaybtnclick_free();
    void BackBtnFun();
    void OnQuitBtnClick();
    void MoreGames();
    void RateUs();
    void share();
    void starsRating(int rating);
    void ShowBanner();
    void HideBanner();
    void ShowRect();
    void HideRect();
    void WatchVideo();
    void InApps(std::string s);
    void ShowInterstitial();
    void _cash_ad_rewarded();

    // The store's details page of this application.
    std::string detailsPage() const;
    // The running load of the driving scene; null until one has been started.
    const std::shared_ptr<rl::AsyncOperation>& sceneLoad() const { return asyncLoad; }

    static void describe(rl::ClassBuilder<MenuManager>& c);
    // Puts the process-wide fields back to how the application starts (tests; a new run).
    static void resetPlaySelection();

private:
    rl::Routine LoadYourAsyncScene();
    void firstRun();
    void startLoading();
    void resetLevelStatuses();
    void requestInterstitial(InterstitialPlacements placement);
    bool shown(const rl::Ref<rl::GameObject>& panel) const;
    void show(const rl::Ref<rl::GameObject>& panel);
    void hide(const rl::Ref<rl::GameObject>& panel);
    SettingsStore& store() const;

    void BackFromSettings();
    void BackFromMainPanel();
    void BackFromQuitPanel();
    void BackFromModePanel();
    void BackFromlevelPanel();
    void BackFromBusStorePanel();
    void BackFromEnvrPanel();

    std::shared_ptr<rl::AsyncOperation> asyncLoad;
};

} // namespace game
