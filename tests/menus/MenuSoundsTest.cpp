/*
 * Checks the menu's sounds: that the clips are made once and kept, that horn presses spread evenly
 * over four clips, and that the horn sounds even when the click is held back. The first test uses
 * a bare world; the others open the menu and read what the audio facility recorded as played.
 */
#include "menus/MenuSounds.h"

#include "MenuFixture.h"
#include "menus/SoundControl.h"
#include "rl/audio/AudioClip.h"

#include <array>

namespace {

using menutest::MenuTest;

TEST(MenuSounds, TheHornFolderHoldsFourHornsAndMakingThemAgainKeepsThem) {
    rl::World world;
    auto& resources = world.facilities().resources;
    game::makeMenuSounds(resources);
    const auto horns = resources.loadAll<rl::AudioClip>(game::menusounds::hornFolder);
    ASSERT_GE(horns.size(), 4u);
    for (const auto& h : horns) {
        EXPECT_GT(h->length(), 0.2f) << h->name();
    }
    const auto click = resources.load<rl::AudioClip>(game::menusounds::click);
    ASSERT_NE(click, nullptr);
    game::makeMenuSounds(resources);
    EXPECT_EQ(resources.load<rl::AudioClip>(game::menusounds::click), click);
    EXPECT_EQ(resources.loadAll<rl::AudioClip>(game::menusounds::hornFolder).front(), horns.front());
}

TEST_F(MenuTest, EveryHornPressPlaysOneOfTheFirstFourWithTheSameChance) {
    openMenu();
    game::SoundControl& horns = get<game::SoundControl>("Horns");
    ASSERT_EQ(game::SoundControl::sndMan.get(), &horns);
    ASSERT_GE(horns.hornsounds.size(), 4u);
    std::array<int, 4> counts{};
    constexpr int kPresses = 4000;
    for (int i = 0; i < kPresses; ++i) {
        horns.playeButtonSounds();
        // Both bounds are asserted before the number is used as an index, since counts has just
        // the slots 0 to 3.
        ASSERT_GE(horns.randomSounds, 0);
        ASSERT_LE(horns.randomSounds, 3);
        ++counts[static_cast<std::size_t>(horns.randomSounds)];
        ASSERT_EQ(world.facilities().audio.played().back().clip,
                  horns.hornsounds[static_cast<std::size_t>(horns.randomSounds)]->name());
    }
    for (int c : counts) {
        // 4000 presses over four clips expect 1000 apiece with a standard deviation of sqrt(4000 *
        // 0.25 * 0.75), about 27, so a tolerance of 200 leaves chance failures very unlikely.
        EXPECT_NEAR(c, kPresses / 4, kPresses / 20); // within 5 standard deviations and then some
    }
}

TEST_F(MenuTest, HornsPlayWhateverTheClickGateSays) {
    openMenu();
    store.SetInt("sound", 1); // a volume written as a whole number closes the click's gate
    tap("Canvas/MainPanel/Play");
    EXPECT_EQ(menuClicks(), 0u);
    EXPECT_EQ(world.facilities().audio.played().back().source, "Horns");
}

} // namespace
