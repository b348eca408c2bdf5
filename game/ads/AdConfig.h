#pragma once

#include <string>

namespace game {

// The remote ad configuration as plain records: which banners and placements are on, and their ad
// units. Keys of the document match these fields by exact name.
struct AdUnit {
    std::string ad_unit_id;
    bool enabled = false;
};

struct BannerAds {
    AdUnit Banner_Adaptive_Home;
    AdUnit Banner_Adaptive_GamePlay;
    AdUnit Banner_React_All;
};

struct InterstitialAds {
    AdUnit Interstitial_Splash;
    AdUnit Interstitial_Home_Drive_Button;
    AdUnit Interstitial_Level_Complete;
    AdUnit Interstitial_Pause;
    AdUnit Interstitial_Select_Level_or_Environment;
    AdUnit Interstitial_Welcom_Back_Resume;
};

struct RewardedAds {
    AdUnit Rewarded_Level_Unlock;
    AdUnit Rewarded_Get_Coins_500;
};

struct Ads {
    BannerAds Banner_Ads;
    InterstitialAds Interstitial_Ads;
    RewardedAds Rewarded_Ads;
};

struct AdNetwork {
    bool enabled = false;
    Ads ads;
};

struct Monetization {
    std::string splash_loading_timer;
    AdNetwork admob;
};

struct Root {
    Monetization monetization;
    // Not part of the document: how messages name it (its key and where it came from).
    std::string origin;
};

} // namespace game
