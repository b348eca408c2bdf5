/*
 * Carries the player from the main panel to the load of the driving scene. Most navigation
 * handlers follow one pattern: hide the panels, then show the next one. The flags FreeMode and
 * CareerMode, set when a track is picked, later decide where the back button leads. Choosing a
 * level or a season ends in startLoading, which raises the loading panel and starts the coroutine
 * that loads the scene, while LateUpdate draws its progress. Interstitials are requested in Start
 * and shown on later presses, and every ad call is skipped when there is no ads manager.
 */
#include "menus/MenuManager.h"

#include "game/platform/Prefs.h"
#include "menus/LevelsPanel.h"
#include "menus/LevelsPanel1.h"
#include "menus/MenuSounds.h"
#include "menus/ShareSheet.h"
#include "rl/Facilities.h"
#include "rl/GameObject.h"
#include "rl/Log.h"
#include "rl/World.h"
#include "state/FloatText.h"
#include "state/SavedKeys.h"

namespace game {

bool MenuManager::FreeMode = false;
bool MenuManager::CareerMode = false;
bool MenuManager::SchoolMode = false;
bool MenuManager::IsNext = false;
bool MenuManager::IsMode = false;
bool MenuManager::envrmode = false;
int MenuManager::LevelNum = 0;
int MenuManager::LevelNum2 = 0;
rl::LiveRef<MenuManager> MenuManager::instance;
bool MenuManager::Mode1 = false;
bool MenuManager::Mode2 = false;

namespace {
// What the store's details page names when the application has no identifier of its own.
constexpr const char* kFallbackApplicationId = "com.routeline.bus";
} // namespace

SettingsStore& MenuManager::store() const {
    return prefs(*this);
}

void MenuManager::Awake() {
    rl::Resources& resources = world().facilities().resources;
    // The sounds have to be registered before the load below, or the click's path could still be
    // empty. A clip already set on the component is kept.
    makeMenuSounds(resources);
    if (!BtnClip) {
        BtnClip = resources.load<rl::AudioClip>(menusounds::click);
    }
}

void MenuManager::Start() {
    // The time scale belongs to the world, not to this scene, so a slowed or paused value would
    // carry over into the menu and stretch delays counted in scaled seconds, such as those of
    // LevelsPanel1.
    world().setTimeScale(1.0f);
    instance = this;
    if (store().GetInt(keys::once) == 0) {
        firstRun();
    }
    update_slider();
    ShowBanner();
    // Both are requested ahead of use: the first is shown when a level or season is picked, the
    // second by OnPlayBtnClick.
    requestInterstitial(InterstitialPlacements::Interstitial_Select_Level_or_Environment);
    requestInterstitial(InterstitialPlacements::Interstitial_Home_Drive_Button);
    // Comes after ShowBanner, which requests the rectangular banner. From here on that banner is
    // left to ShowRect and HideRect, which the settings and quit panels call.
    if (!adFree(store())) {
        if (AdsManager* a = ads()) {
            a->HideRectBannerAd();
        }
    }
}

// The quality level follows the device's memory: more than 3 GB gets the top level, more than 2 GB
// the middle one, anything less the lowest.
void MenuManager::firstRun() {
    SettingsStore& s = store();
    s.SetInt(keys::control, 0);
    s.SetInt(keys::quality, 2);
    s.SetInt(keys::once, 1);
    const int memory = world().facilities().device.systemMemorySize();
    // The comparisons are strict: 4096 gives 2, exactly 3072 gives 1, and exactly 2048 gives 0.
    // The result is saved first and then applied from the store, so the saved and active levels
    // agree.
    s.SetInt(keys::quality, memory > 3072 ? 2 : (memory > 2048 ? 1 : 0));
    world().facilities().quality.SetQualityLevel(s.GetInt(keys::quality));
    if (AdsManager* a = ads()) {
        a->isGamePlay = false;
    }
}

// After the frame's loads have moved on, so that the bar shows where the load stands now.
void MenuManager::LateUpdate() {
    // Read from the store every frame, so a purchase or reward shows up without anyone having to
    // notify the menu.
    if (CashTxt) {
        CashTxt->text = std::to_string(store().GetInt(keys::cash));
    }
    // Until LoadYourAsyncScene has obtained its operation there is no progress to draw, and the
    // bar keeps its fill.
    if (asyncLoad && LoadingImg && shown(LoadingPanel)) {
        LoadingImg->setFillAmount(asyncLoad->progress());
    }
}

void MenuManager::requestInterstitial(InterstitialPlacements placement) {
    AdsManager* a = ads();
    // Without the remote configuration there is no unit id to ask with.
    if (!a || !a->configData) {
        return;
    }
    a->RequestInterstitialAd(placement, a->interstitialUnitId(placement), false);
}

bool MenuManager::shown(const rl::Ref<rl::GameObject>& panel) const {
    // Asks for the state in the hierarchy, so a panel that is active itself but sits under an
    // inactive parent counts as not shown. An unset reference counts as not shown too.
    return panel && panel->activeInHierarchy();
}

void MenuManager::show(const rl::Ref<rl::GameObject>& panel) {
    if (panel) {
        panel->SetActive(true);
    }
}

void MenuManager::hide(const rl::Ref<rl::GameObject>& panel) {
    if (panel) {
        panel->SetActive(false);
    }
}

// The common first step of a panel change. A new full-screen panel must be added here, or it stays
// visible under the next one, and to BackBtnFun if the back button should leave it.
void MenuManager::HidePanels() {
    hide(MainPanel);
    hide(ModePanel);
    hide(levelPanel);
    hide(SettingsPanel);
    hide(Bus_Store_Panel);
    hide(LoadingPanel);
    hide(QuitPanel);
    hide(SignMode);
    hide(notification);
    hide(EnvrPanel);
}

void MenuManager::BtnClickSound() {
    if (clickSoundAllowed(store()) && BtnClickSource && BtnClip) {
        BtnClickSource->PlayOneShot(BtnClip);
    }
}

void MenuManager::update_slider() {
    SettingsStore& s = store();
    // The test is for the key, not for a value of zero, so a player who saved silence keeps it.
    // With no key, the slider's own position becomes the saved volume, or the current audio volume
    // if there is no slider. Either way the last line applies what the store holds.
    if (s.HasKey(keys::sound)) {
        const float volume = s.GetFloat(keys::sound);
        if (Sound) {
            Sound->setValue(volume);
        }
        rl::logInfo(floatText(volume));
    } else {
        s.SetFloat(keys::sound, Sound ? Sound->value() : world().facilities().audio.volume());
    }
    world().facilities().audio.setVolume(s.GetFloat(keys::sound));
}

void MenuManager::OnPlayBtnClick() {
    BtnClickSound();
    HidePanels();
    show(ModePanel);
    if (AdsManager* a = ads()) {
        a->ShowInterstitialAd(InterstitialPlacements::Interstitial_Home_Drive_Button);
    }
}

void MenuManager::OnSettingBtnClick() {
    BtnClickSound();
    // The other panels are not hidden here, which is why BackFromSettings only has to hide this
    // one to return to what lay beneath.
    show(SettingsPanel);
    ShowRect();
}

void MenuManager::OnBusStoreBtnClick() {
    BtnClickSound();
    HidePanels();
    show(Bus_Store_Panel);
}

void MenuManager::StorePanel() {
    HidePanels();
    show(Bus_Store_Panel);
}

void MenuManager::_open_envr_selection() {
    HidePanels();
    show(EnvrPanel);
}

void MenuManager::SelectCareerMode() {
    BtnClickSound();
    HidePanels();
    // The flags are set together so that only one track is active. SelectTime and
    // BackFromBusStorePanel read them to find the way on or back, so both flags left true would
    // send the free track to the career list.
    envrmode = false;
    FreeMode = false;
    CareerMode = true;
    show(levelPanel);
}

void MenuManager::SelectSignMode() {
    BtnClickSound();
    HidePanels();
    envrmode = false;
    FreeMode = true;
    CareerMode = false;
    show(SignMode);
}

void MenuManager::free_mode() {
    // Changes only the selection, not the panels. With both track flags off, going back from the
    // bus store leads to the main panel.
    envrmode = true;
    FreeMode = false;
    CareerMode = false;
}

void MenuManager::SelectTime(std::string str) {
    BtnClickSound();
    store().SetString(keys::time, str);
    HidePanels();
    // The free track goes on to the bus store, while the career track returns to its level list.
    if (FreeMode) {
        show(Bus_Store_Panel);
    } else if (CareerMode) {
        show(levelPanel);
    } else {
        // With no track chosen there is no list to go back to: the menu starts over at the top, where
        // the back button still works.
        show(MainPanel);
    }
}

void MenuManager::SelectLevel(int num) {
    BtnClickSound();
    // Stored before the load starts, because the driving scene takes its level from this static.
    // SelectLevel2 does the same with LevelNum2.
    LevelNum = num;
    OnStorePlayBtnClick();
    if (AdsManager* a = ads()) {
        a->ShowInterstitialAd(InterstitialPlacements::Interstitial_Select_Level_or_Environment);
    }
}

void MenuManager::SelectLevel2(int num2) {
    BtnClickSound();
    LevelNum2 = num2;
    OnStorePlayBtnClick();
    if (AdsManager* a = ads()) {
        a->ShowInterstitialAd(InterstitialPlacements::Interstitial_Select_Level_or_Environment);
    }
}

void MenuManager::load_scene_by_name(std::string sceneName) {
    // The name picks a season, not a scene: the scene loaded is the same for all of them. The
    // match is exact, so "day" in lower case ends up as `none`.
    if (sceneName == "Day") {
        _season = season::day;
    } else if (sceneName == "Autumn") {
        _season = season::autum;
    } else if (sceneName == "Night") {
        _season = season::night;
    } else if (sceneName == "Snow") {
        _season = season::snow;
    } else {
        _season = season::none;
    }
    OnStorePlayBtnClick();
    if (AdsManager* a = ads()) {
        a->ShowInterstitialAd(InterstitialPlacements::Interstitial_Select_Level_or_Environment);
    }
}

void MenuManager::OnStorePlayBtnClick() {
    BtnClickSound();
    startLoading();
    // Ordinary play must not look like a trial or an unlock left over from the level lists, so
    // their status is cleared here. onstoreplaybtnclick_free differs only in leaving it alone, so
    // that a trial's status reaches the driving scene.
    resetLevelStatuses();
}

void MenuManager::onstoreplaybtnclick_free() {
    BtnClickSound();
    startLoading();
}

void MenuManager::startLoading() {
    HidePanels();
    show(LoadingPanel);
    StartCoroutine(LoadYourAsyncScene());
    HideBanner();
}

void MenuManager::resetLevelStatuses() {
    // Either list may have no live instance, in which case there is no status to clear.
    if (LevelsPanel* career = LevelsPanel::instance.get()) {
        career->_status = LevelsPanel::level_selector::none;
    }
    if (LevelsPanel1* free = LevelsPanel1::instance.get()) {
        free->_status = LevelsPanel1::level_selector::none;
    }
}

rl::Routine MenuManager::LoadYourAsyncScene() {
    // Real seconds, so the pause lasts one second whatever the time scale is.
    co_await rl::WaitForSecondsRealtime(1.0);
    asyncLoad = world().loadSceneAsync("GameScene");
    if (!asyncLoad) {
        co_return;
    }
    // The loop only keeps the routine alive until the load ends; the bar is drawn in LateUpdate.
    while (!asyncLoad->isDone()) {
        co_await rl::NextFrame();
    }
}

void MenuManager::OnQuitBtnClick() {
    world().facilities().application.Quit();
}

void MenuManager::MoreGames() {
    BtnClickSound();
    world().facilities().application.OpenURL(moreGamesUrl);
}

std::string MenuManager::detailsPage() const {
    std::string id = world().facilities().application.identifier;
    if (id.empty()) {
        rl::logWarning(std::string("the application has no identifier; the store page names ") +
                       kFallbackApplicationId);
        id = kFallbackApplicationId;
    }
    // The separator depends on whether the page already has a query: "details" becomes
    // "details?id=X", while "details?a=b" becomes "details?a=b&id=X".
    const char separator = detailsPageUrl.find('?') == std::string::npos ? '?' : '&';
    return detailsPageUrl + separator + "id=" + id;
}

void MenuManager::RateUs() {
    BtnClickSound();
    world().facilities().application.OpenURL(detailsPage());
}

void MenuManager::share() {
    BtnClickSound();
    openShareSheet(world(), "Routeline", detailsPage());
}

void MenuManager::starsRating(int rating) {
    // A rating outside 1 to 5 leaves the stars as they were.
    if (rating < 1 || rating > 5) {
        return;
    }
    // Entry 0 is the star that always shows; a rating of r lights the r - 1 after it.
    for (int entry = 1; entry <= 4; ++entry) {
        const auto i = static_cast<std::size_t>(entry);
        if (i < stars.size() && stars[i]) {
            // For a rating of 3, entries 1 and 2 light up and 3 and 4 go dark, which makes three
            // with entry 0. A rating of 1 darkens all four. Entries that are missing or unset are
            // skipped.
            stars[i]->SetActive(entry < rating);
        }
    }
}

void MenuManager::ShowBanner() {
    AdsManager* a = ads();
    if (!a) {
        return;
    }
    // The check holds back only the banner; the rectangular one is requested either way, and
    // ShowRect makes the same check before showing it.
    if (!adFree(store())) {
        a->ShowBannerAd();
    }
    a->RequestRectBannerAd(AdPosition::TopRight);
}

void MenuManager::HideBanner() {
    if (AdsManager* a = ads(); a && !adFree(store())) {
        a->HideBannerAd();
    }
}

void MenuManager::ShowRect() {
    if (AdsManager* a = ads(); a && !adFree(store())) {
        a->ShowRectBannerAd();
    }
}

void MenuManager::HideRect() {
    if (AdsManager* a = ads(); a && !adFree(store())) {
        a->HideRectBannerAd();
    }
}

void MenuManager::WatchVideo() {
    BtnClickSound();
}

void MenuManager::InApps(std::string) {
    BtnClickSound();
}

void MenuManager::ShowInterstitial() {}

void MenuManager::_cash_ad_rewarded() {}

// The back button: the first of these panels that is shown decides.
void MenuManager::BackBtnFun() {
    BtnClickSound();
    // Settings must be tested first: it lies over another panel, so both are shown at once, and
    // testing the lower one first would navigate underneath it. The loading panel is not in the
    // chain, so during a load the button only clicks.
    if (shown(SettingsPanel)) {
        BackFromSettings();
    } else if (shown(MainPanel)) {
        BackFromMainPanel();
    } else if (shown(QuitPanel)) {
        BackFromQuitPanel();
        HideRect();
    } else if (shown(ModePanel)) {
        BackFromModePanel();
    } else if (shown(levelPanel) || shown(SignMode)) {
        BackFromlevelPanel();
    } else if (shown(Bus_Store_Panel)) {
        BackFromBusStorePanel();
    } else if (shown(EnvrPanel)) {
        BackFromEnvrPanel();
    }
}

void MenuManager::BackFromSettings() {
    hide(SettingsPanel);
    HideRect();
}

void MenuManager::BackFromMainPanel() {
    HidePanels();
    show(QuitPanel);
    ShowRect();
}

void MenuManager::BackFromQuitPanel() {
    HidePanels();
    show(MainPanel);
    HideRect();
}

// The bus store sits between the main panel and the choice of the way to play.
void MenuManager::BackFromModePanel() {
    HidePanels();
    show(Bus_Store_Panel);
}

void MenuManager::BackFromlevelPanel() {
    HidePanels();
    show(ModePanel);
    // Clearing the track matters for the next steps back. From the mode panel the player goes to
    // the bus store, and BackFromBusStorePanel then finds no track and shows the main panel. With
    // a flag still set it would reopen the level list, and the back button would go round in a
    // circle.
    FreeMode = false;
    CareerMode = false;
}

void MenuManager::BackFromBusStorePanel() {
    HidePanels();
    // Returns to the list of the chosen track: `levelPanel` for career, `SignMode` for the free
    // track.
    if (CareerMode) {
        show(levelPanel);
    } else if (FreeMode) {
        show(SignMode);
    } else {
        show(MainPanel);
    }
}

void MenuManager::BackFromEnvrPanel() {
    HidePanels();
    show(ModePanel);
    FreeMode = false;
}

// The strings are the names under which the members are looked up, so renaming a member does not
// require changing its string. The numbers listed for `_season` repeat the enum's values and must
// be kept in step with it.
void MenuManager::describe(rl::ClassBuilder<MenuManager>& c) {
    c.field("MainPanel", &MenuManager::MainPanel)
        .field("ModePanel", &MenuManager::ModePanel)
        .field("levelPanel", &MenuManager::levelPanel)
        .field("SignMode", &MenuManager::SignMode)
        .field("SettingsPanel", &MenuManager::SettingsPanel)
        .field("Bus_Store_Panel", &MenuManager::Bus_Store_Panel)
        .field("LoadingPanel", &MenuManager::LoadingPanel)
        .field("QuitPanel", &MenuManager::QuitPanel)
        .field("EnvrPanel", &MenuManager::EnvrPanel)
        .field("notification", &MenuManager::notification)
        .field("stars", &MenuManager::stars)
        .field("BtnClickSource", &MenuManager::BtnClickSource)
        .field("BtnClip", &MenuManager::BtnClip)
        .field("Music", &MenuManager::Music)
        .field("CashTxt", &MenuManager::CashTxt)
        .field("LoadingImg", &MenuManager::LoadingImg)
        .field("Ad_LoadingPanel", &MenuManager::Ad_LoadingPanel)
        .field("AdLoadintTxt", &MenuManager::AdLoadintTxt)
        .field("istimer", &MenuManager::istimer)
        .enumField("_season", &MenuManager::_season,
                   {{"day", 0}, {"night", 1}, {"snow", 2}, {"autum", 3}, {"none", 4}})
        .field("Sound", &MenuManager::Sound)
        .field("moreGamesUrl", &MenuManager::moreGamesUrl)
        .field("detailsPageUrl", &MenuManager::detailsPageUrl);
    // Operations callable by name. The BackFrom steps are left out, as they are reached through
    // BackBtnFun.
    c.op("HidePanels", &MenuManager::HidePanels)
        .op("BtnClickSound", &MenuManager::BtnClickSound)
        .op("update_slider", &MenuManager::update_slider)
        .op("OnPlayBtnClick", &MenuManager::OnPlayBtnClick)
        .op("OnSettingBtnClick", &MenuManager::OnSettingBtnClick)
        .op("OnBusStoreBtnClick", &MenuManager::OnBusStoreBtnClick)
        .op("StorePanel", &MenuManager::StorePanel)
        .op("_open_envr_selection", &MenuManager::_open_envr_selection)
        .op("SelectCareerMode", &MenuManager::SelectCareerMode)
        .op("SelectSignMode", &MenuManager::SelectSignMode)
        .op("free_mode", &MenuManager::free_mode)
        .op("SelectTime", &MenuManager::SelectTime)
        .op("SelectLevel", &MenuManager::SelectLevel)
        .op("SelectLevel2", &MenuManager::SelectLevel2)
        .op("load_scene_by_name", &MenuManager::load_scene_by_name)
        .op("OnStorePlayBtnClick", &MenuManager::OnStorePlayBtnClick)
        .op("onstoreplaybtnclick_free", &MenuManager::onstoreplaybtnclick_free)
        .op("BackBtnFun", &MenuManager::BackBtnFun)
        .op("OnQuitBtnClick", &MenuManager::OnQuitBtnClick)
        .op("MoreGames", &MenuManager::MoreGames)
        .op("RateUs", &MenuManager::RateUs)
        .op("share", &MenuManager::share)
        .op("starsRating", &MenuManager::starsRating)
        .op("ShowBanner", &MenuManager::ShowBanner)
        .op("HideBanner", &MenuManager::HideBanner)
        .op("ShowRect", &MenuManager::ShowRect)
        .op("HideRect", &MenuManager::HideRect)
        .op("WatchVideo", &MenuManager::WatchVideo)
        .op("InApps", &MenuManager::InApps)
        .op("ShowInterstitial", &MenuManager::ShowInterstitial)
        .op("_cash_ad_rewarded", &MenuManager::_cash_ad_rewarded);
}

// Covers the statics alone: `instance` and the per-object `_season` keep their values.
void MenuManager::resetPlaySelection() {
    FreeMode = CareerMode = SchoolMode = IsNext = IsMode = envrmode = Mode1 = Mode2 = false;
    LevelNum = LevelNum2 = 0;
}

} // namespace game
