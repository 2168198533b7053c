// The player's way from the start of the program: the maker's logo, the movie, the title and its
// menu into a new game's prologue and name entry; the idle title's demo and back.
#include <algorithm>
#include <array>
#include <functional>
#include <set>
#include <vector>

#include "battle_scene/scene_records.h"
#include "core/core.h"
#include "core/data_prepare.h"
#include "core/emu_memory.h"
#include "core/event_interpreter.h"
#include "core/input_state.h"
#include "core/scenario_flow.h"
#include "core/title_screens.h"
#include "demo_media.h"
#include "game_harness.h"
#include "media/cd_player.h"
#include "media/opening_movie.h"
#include "media/picture16.h"
#include "platform/window.h"
#include "ui/conversation.h"
#include "ui/hero_setup.h"
#include "ui/title_menus.h"

namespace e2e {
namespace {

class FromTheLogo : public Game {
protected:
    void SetUp() override {
        Game::SetUp();
        on_pump = [this] {
            if (states.empty() || states.back() != top_state) states.push_back(top_state);
        };
        // What the talk shows: its speakers and the scenarios it passes.
        on_talk_frame = [this] {
            if (talk_state != 0)
                for (int w = 0; w < 2; ++w)
                    if (talk_speaker[w] != 0xFFFF) speakers.insert(talk_speaker[w]);
            scenarios.insert(scenario_number);
        };
        ASSERT_TRUE(start());
    }
    std::vector<int> states;
    std::set<int> speakers;
    std::set<int> scenarios;
};

TEST_F(FromTheLogo, TheTitleMenusStartLeadsThroughThePrologueToTheHerosName) {
    ASSERT_TRUE(run_to_title_shown());
    EXPECT_EQ(states, (std::vector<int>{TOP_TITLE_RESET, TOP_BOOT_LOADS, TOP_SAVE_CHECK, TOP_LOGO,
                                        TOP_OPENING_MOVIE, TOP_TITLE_DATA_WAIT, TOP_TITLE}));
    Picture16 title;
    pic_load_pack(&title, "title.pcx", "fs\\fs.qk");
    ASSERT_FALSE(title.empty());
    step(40);
    EXPECT_EQ(differing_pixels(title), 0) << "the title picture, faded in";

    // Enter opens the menu; without saves it has no LOAD entry and the hand is on START.
    press(VK_CODE_RETURN);
    ASSERT_TRUE(run_until([] { return title_menu_step == TITLE_CHOOSING; }, 60));
    EXPECT_EQ(title_menu_short, 1);
    EXPECT_EQ(title_menu_cursor, 0);
    EXPECT_EQ(top_state, TOP_TITLE);

    press(VK_CODE_RETURN);
    ASSERT_TRUE(run_until([] { return top_state == TOP_SCENARIO; }, 120));
    EXPECT_EQ(play_mode, 1);
    EXPECT_EQ(resume_kind, 0);
    EXPECT_EQ(scenario_number, 0);
    EXPECT_EQ(money, 50u) << "a new game adds no money";

    // The prologue's messenger, then scenario 1 asks for the hero's name.
    ASSERT_TRUE(talk_until([] { return hero_setup_state.name_step == NAME_GRID; }));
    EXPECT_EQ(scenario_number, 1);
    EXPECT_EQ(scenarios, (std::set<int>{0, 1}));
    EXPECT_TRUE(speakers.count(19)) << "the messenger of the prologue";
    EXPECT_EQ(event_phase, EVP_NAME_ENTRY);
    EXPECT_EQ(top_state, TOP_SCENARIO);
}

// A left click on the waiting title opens its menu, as Enter does.
TEST_F(FromTheLogo, AClickOnTheTitleOpensItsMenu) {
    ASSERT_TRUE(run_to_title_shown());
    step(40);
    ASSERT_NE(title_menu_step, TITLE_CHOOSING);
    post(plat::MSG_LBUTTONDOWN, 0, position(320, 240));
    ASSERT_TRUE(run_until([] { return title_menu_step == TITLE_CHOOSING; }, 60));
    EXPECT_EQ(top_state, TOP_TITLE);
}

TEST_F(FromTheLogo, TheIdleTitlePlaysTheDemoThenComesBackAndNextShowsTheMovie) {
    ASSERT_TRUE(run_to_title_shown());
    // No key for the title's waiting time: the demo scenario in play mode 0.
    ASSERT_TRUE(run_until([] { return top_state == TOP_SCENARIO; }, TITLE_IDLE_FRAMES + 200));
    EXPECT_EQ(scenario_number, 41) << "the demo scenario";
    EXPECT_EQ(play_mode, 0);
    // The demo's talk runs by itself to its end and returns to the title.
    states.clear();
    ASSERT_TRUE(talk_until([] { return top_state == TOP_TITLE; }, 3000));
    EXPECT_TRUE(speakers.count(20)) << "the demo's enemy commander speaks";
    EXPECT_EQ(states.front(), TOP_SCENARIO);
    EXPECT_NE(std::find(states.begin(), states.end(), TOP_BACK_TO_TITLE), states.end());
    EXPECT_EQ(scenario_number, 0);

    // The next time-out shows the movie instead, and the title again after it.
    ASSERT_TRUE(run_to_title_shown());
    states.clear();
    ASSERT_TRUE(run_until([] { return top_state == TOP_OPENING_MOVIE; }, TITLE_IDLE_FRAMES + 200));
    ASSERT_TRUE(run_to_title());
    EXPECT_EQ(states, (std::vector<int>{TOP_TITLE, TOP_OPENING_MOVIE, TOP_TITLE_DATA_WAIT}));
    EXPECT_EQ(movie_frames_shown(), demo::MOVIE_FRAMES);
    EXPECT_EQ(play_mode, 0);
}

// The title's music, once started, plays on while the title waits: nothing stops it between its
// start and the idle time-out, so the music watchdog never has to start it again.
TEST_F(FromTheLogo, TheTitleMusicPlaysOnWhileTheTitleWaits) {
    ASSERT_TRUE(run_to_title_shown());
    ASSERT_TRUE(run_until([] { return cd_status() > 0; }, 30));
    const int32_t track = cd_status();
    std::vector<int32_t> changes;
    for (int i = 0; i < TITLE_IDLE_FRAMES / 2 && top_state == TOP_TITLE; ++i) {
        step();
        if (cd_status() != track) changes.push_back(cd_status());
    }
    EXPECT_EQ(top_state, TOP_TITLE);
    EXPECT_TRUE(changes.empty()) << changes.size() << " frames not playing, first " << changes[0];
}

// What the first start prepared of the system data: the system font's glyph words (byte-swapped
// once), the pointers of the window and animation tables, the cosine table.
struct SystemData {
    std::vector<uint8_t> font;
    std::vector<const uint8_t*> pointers;
    std::array<float, 360> cosines;
    bool operator==(const SystemData&) const = default;
};

SystemData system_data() {
    SystemData d;
    const auto font = work_span(FNT_SYS_OFFSET, 4 * SYSTEM_DATA_POINTERS + 2 * FNT_SYS_GLYPH_WORDS);
    d.font.assign(font.begin(), font.end());
    for (int i = 0; i < SYSWIN_POINTERS; ++i) d.pointers.push_back(syswin_pointer(i).data());
    for (int i = 0; i < ANIME_POINTERS; ++i) d.pointers.push_back(anime_pointer(i).data());
    d.cosines = cos_table;
    return d;
}

TEST_F(FromTheLogo, TitleResetsLeaveTheSystemDataAsTheFirstStartPreparedIt) {
    ASSERT_TRUE(run_to_title_shown());
    const SystemData first = system_data();
    ASSERT_FALSE(first.font.empty());
    EXPECT_NE(first.pointers.front(), nullptr);
    EXPECT_FLOAT_EQ(first.cosines[0], 1.0f);
    // Two resets by Shift with Esc, each back to the title.
    for (int reset = 0; reset < 2; ++reset) {
        key_down(plat::VKEY_SHIFT);
        key_down(plat::VKEY_ESCAPE);
        step();
        key_up(plat::VKEY_ESCAPE);
        key_up(plat::VKEY_SHIFT);
        ASSERT_TRUE(run_to_title_shown()) << reset;
        EXPECT_TRUE(system_data() == first) << reset;
    }
}

}  // namespace
}  // namespace e2e
