/*
 * Turns a JSON text into the ad configuration records. readAdConfig parses the text and refuses
 * anything but an object at the top; Reader then descends through one record overload per struct,
 * carrying a dotted path for its log messages. Trouble deeper down is not fatal: a missing key is
 * passed over quietly, a value of the wrong type is logged, and either way the field keeps its
 * struct's default. The caller gets nullopt only when the document as a whole can't be used.
 */
#include "ads/AdConfigReader.h"

#include "rl/Log.h"

#include <nlohmann/json.hpp>

namespace game {

namespace {

using nlohmann::json;

// Walks the document alongside the records, logging each field whose value has the wrong type.
class Reader {
public:
    explicit Reader(std::string label) : label_(std::move(label)) {}

    // The path starts empty and gains a name and a dot per level, so a bad value deep down is
    // reported as monetization.admob.enabled.
    void read(const json& object, Root& r) { record(object, "", "monetization", r.monetization); }

private:
    // The member `key` of `object`, if present and of the expected kind; else null (logged when the
    // kind is wrong).
    const json* member(const json& object, const std::string& path, const char* key, json::value_t kind,
                       const char* kindName) {
        const auto it = object.find(key);
        if (it == object.end()) {
            return nullptr;
        }
        // Nothing is converted: the text "true" or the number 1 is refused for a bool, and an
        // explicit null counts as a wrong type, not as absent.
        if (it->type() != kind) {
            rl::logError(label_ + ": " + path + key + " is a " + it->type_name() + ", expected " + kindName +
                         "; keeping its default");
            return nullptr;
        }
        return &*it;
    }

    void field(const json& object, const std::string& path, const char* key, bool& out) {
        if (const json* v = member(object, path, key, json::value_t::boolean, "a bool")) {
            out = v->get<bool>();
        }
    }
    void field(const json& object, const std::string& path, const char* key, std::string& out) {
        if (const json* v = member(object, path, key, json::value_t::string, "a text")) {
            out = v->get<std::string>();
        }
    }

    // Fills a record from the object under `key`, when there is one.
    template <class Fill> void open(const json& object, const std::string& path, const char* key, Fill fill) {
        if (const json* v = member(object, path, key, json::value_t::object, "an object")) {
            // Runs only when the object is there, so without "admob" everything beneath it stays
            // at its defaults. The fill is called before open returns, which is why the callers'
            // lambdas may capture by reference.
            fill(*v, path + key + ".");
        }
    }

    // The descent ends here, as both members are plain values.
    void record(const json& object, const std::string& path, const char* key, AdUnit& u) {
        open(object, path, key, [&](const json& o, const std::string& p) {
            field(o, p, "ad_unit_id", u.ad_unit_id);
            field(o, p, "enabled", u.enabled);
        });
    }
    void record(const json& object, const std::string& path, const char* key, BannerAds& b) {
        open(object, path, key, [&](const json& o, const std::string& p) {
            record(o, p, "Banner_Adaptive_Home", b.Banner_Adaptive_Home);
            record(o, p, "Banner_Adaptive_GamePlay", b.Banner_Adaptive_GamePlay);
            record(o, p, "Banner_React_All", b.Banner_React_All);
        });
    }
    void record(const json& object, const std::string& path, const char* key, InterstitialAds& i) {
        open(object, path, key, [&](const json& o, const std::string& p) {
            record(o, p, "Interstitial_Splash", i.Interstitial_Splash);
            record(o, p, "Interstitial_Home_Drive_Button", i.Interstitial_Home_Drive_Button);
            record(o, p, "Interstitial_Level_Complete", i.Interstitial_Level_Complete);
            record(o, p, "Interstitial_Pause", i.Interstitial_Pause);
            record(o, p, "Interstitial_Select_Level_or_Environment",
                   i.Interstitial_Select_Level_or_Environment);
            // Keys are looked up exactly as spelt here; altering one would make it read as absent,
            // with no log line to show for it.
            record(o, p, "Interstitial_Welcom_Back_Resume", i.Interstitial_Welcom_Back_Resume);
        });
    }
    void record(const json& object, const std::string& path, const char* key, RewardedAds& r) {
        open(object, path, key, [&](const json& o, const std::string& p) {
            record(o, p, "Rewarded_Level_Unlock", r.Rewarded_Level_Unlock);
            record(o, p, "Rewarded_Get_Coins_500", r.Rewarded_Get_Coins_500);
        });
    }
    void record(const json& object, const std::string& path, const char* key, Ads& a) {
        open(object, path, key, [&](const json& o, const std::string& p) {
            record(o, p, "Banner_Ads", a.Banner_Ads);
            record(o, p, "Interstitial_Ads", a.Interstitial_Ads);
            record(o, p, "Rewarded_Ads", a.Rewarded_Ads);
        });
    }
    void record(const json& object, const std::string& path, const char* key, AdNetwork& n) {
        open(object, path, key, [&](const json& o, const std::string& p) {
            // Doesn't gate the next line: the ads of a network that is switched off are read all
            // the same.
            field(o, p, "enabled", n.enabled);
            record(o, p, "ads", n.ads);
        });
    }
    void record(const json& object, const std::string& path, const char* key, Monetization& m) {
        open(object, path, key, [&](const json& o, const std::string& p) {
            // Kept as text, so a bare number such as 5 is logged and the string stays empty.
            field(o, p, "splash_loading_timer", m.splash_loading_timer);
            record(o, p, "admob", m.admob);
        });
    }

    std::string label_;
};

} // namespace

std::string adConfigLabel(std::string_view key, std::string_view origin) {
    std::string label = "Remote ad configuration \"" + std::string(key) + "\"";
    // Key "Ads" with origin "cache" gives: Remote ad configuration "Ads" from "cache". With no
    // origin the label ends after the key.
    if (!origin.empty()) {
        label += " from \"" + std::string(origin) + "\"";
    }
    return label;
}

std::optional<Root> readAdConfig(std::string_view text, std::string_view source, std::string_view origin) {
    const std::string label = adConfigLabel(source, origin);
    // With exceptions turned off, malformed text yields a discarded value instead of a throw, so
    // it must be tested before use.
    const json document = json::parse(text, nullptr, false);
    if (document.is_discarded()) {
        rl::logError(label + " is not valid JSON; not used");
        return std::nullopt;
    }
    // Without this check a bare list would simply contain none of the keys and pass for a
    // configuration made of defaults.
    if (!document.is_object()) {
        rl::logError(label + " is a JSON " + document.type_name() + ", not an object; not used");
        return std::nullopt;
    }
    Root root;
    root.origin = label;
    Reader(label).read(document, root);
    return root;
}

} // namespace game
