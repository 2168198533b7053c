// A new game on the demo campaign through the real frame loop: the hand-over from the title, the
// hero's name, the first scenario's talk part, the stage set-up and the deployment up to the
// first turn start; and a lost battle back to the title side.
#include <SDL.h>
#include <algorithm>

#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "battle_start.h"
#include "core/action_table.h"
#include "core/core.h"
#include "core/data_prepare.h"
#include "core/deployment.h"
#include "core/draw_lists.h"
#include "core/event_interpreter.h"
#include "core/input_state.h"
#include "core/scenario_flow.h"
#include "core/title_screens.h"
#include "core/turn_steps.h"
#include "game_harness.h"
#include "map/map_cursor.h"
#include "map/map_view.h"
#include "map/move_range.h"
#include "map/stage_setup.h"
#include "map/unit_records.h"
#include "map/unit_sprites.h"
#include "media/char_sprites.h"
#include "media/glyphs.h"
#include "media/picture16.h"
#include "media/sound_control.h"
#include "media/window_layer.h"
#include "platform/window.h"
#include "ui/conversation.h"
#include "ui/faces.h"
#include "ui/hero_setup.h"
#include "ui/prep_commanders.h"
#include "ui/preparation.h"
#include "ui/yes_no.h"

namespace e2e {
namespace {

constexpr DeploySquare demo_squares[] = {{5, 15, 255}, {5, 23, 255}, {9, 17, 255}, {9, 21, 255}};

class NewGameRun : public BattleStart<TitleGame> {
protected:
    void SetUp() override {
        TitleGame::SetUp();
        // The mouse off the edges, where it would scroll the map cursor.
        post(plat::MSG_MOUSEMOVE, 0, position(320, 240));
        step();
        on_talk_frame = [this] { note(); };
    }
    // What the talk part shows: the faces loaded, the speakers and the glyphs drawn while a window
    // is open.
    void note() {
        for (const FaceSlot& f : face_slots)
            if (f.last_face != FACE_NONE) faces.insert(f.last_face);
        if (talk_state != 0 && glyph_list.count > 0) {
            ++frames_with_text;
            for (int w = 0; w < 2; ++w)
                if (talk_speaker[w] != 0xFFFF) speakers.insert(talk_speaker[w]);
        }
        steps.insert(flow_step);
    }
    std::set<int> faces;
    std::set<int> speakers;
    std::set<int> steps;
    int frames_with_text = 0;
};

TEST_F(NewGameRun, NameTalkDeploymentAndTheFirstTurnStart) {
    start_new_game();
    // The scenario state, the talk part loaded and its script running.
    ASSERT_TRUE(run_until([] { return flow_step == FLOW_TALK_EVENTS; }));
    EXPECT_EQ(top_state, TOP_SCENARIO);
    EXPECT_EQ(scenario_part, 0);
    EXPECT_EQ(map_number, scenario_part_of(1, 0).map);
    EXPECT_FALSE(event_table.empty());

    // The script asks for the hero's name: the grid is drawn.
    ASSERT_TRUE(run_until(
        [] { return event_phase == EVP_NAME_ENTRY && hero_setup_state.name_step == NAME_GRID; }));
    step(2);
    EXPECT_GE(window_saves.held, 1);
    const std::string before = hero_name;
    const int letters = name_edit.count;
    EXPECT_EQ(name_edit.cursor, letters);
    type('X');
    step();
    EXPECT_EQ(name_edit.count, letters + 1);
    // Backspace from the keyboard, as SDL gives it, takes the letter back; then it is typed again.
    SDL_Event back{};
    back.type = SDL_KEYDOWN;
    back.key.keysym.sym = SDLK_BACKSPACE;
    ASSERT_EQ(SDL_PushEvent(&back), 1);
    step();
    back.type = SDL_KEYUP;
    ASSERT_EQ(SDL_PushEvent(&back), 1);
    step();
    EXPECT_EQ(name_edit.count, letters);
    EXPECT_EQ(std::string(name_edit.text), before);
    type('X');
    step();
    EXPECT_EQ(name_edit.count, letters + 1);
    // Start moves the hand to the end cell, C asks, C answers yes.
    press(VK_CODE_RETURN);
    EXPECT_EQ(name_edit.cell, NAME_CELL_END);
    press(VK_CODE_MENU);
    ASSERT_TRUE(run_until([] { return hero_setup_state.name_step == NAME_ASK; }, 20));
    step(6);
    press(VK_CODE_MENU);
    ASSERT_TRUE(run_until([] { return hero_setup_state.name_step == NAME_DONE; }, 60));
    EXPECT_EQ(std::string(hero_name), before + "X");
    EXPECT_EQ(hero_name_entered, 1);

    // The conversations: the hero's and the messenger's faces, their texts drawn; then the
    // battle part's set-up waits in the preparation.
    ASSERT_TRUE(talk_until([] { return flow_step == FLOW_PREPARATION; }));
    EXPECT_TRUE(faces.count(0)) << "the hero's face";
    EXPECT_EQ(speakers, (std::set<int>{0, 1, 19}));
    EXPECT_GT(frames_with_text, 20);
    for (int s : {FLOW_TALK_EVENTS, FLOW_BATTLE_LOADS, FLOW_BATTLE_SETUP, FLOW_LOAD_WAIT})
        EXPECT_TRUE(steps.count(s)) << s;
    EXPECT_EQ(scenario_part, 1);
    EXPECT_EQ(map_number, scenario_part_of(1, 1).map);
    ASSERT_EQ(deploy_square_count, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(deploy_squares[i].x, demo_squares[i].x) << i;
        EXPECT_EQ(deploy_squares[i].y, demo_squares[i].y) << i;
        EXPECT_EQ(deploy_squares[i].unit, 255) << i;
    }

    // Each hero in turn is chosen in the preparation's commander list and put on the square the
    // cursor goes to; while some hero is not placed the list comes back by itself.
    for (uint8_t hero = 0; hero < 3; ++hero) {
        ASSERT_TRUE(choose_for_deployment(hero, hero == 0)) << int{hero};
        EXPECT_EQ(view_x + cursor_x, deploy_squares[hero].x) << int{hero};
        EXPECT_EQ(view_y + cursor_y, deploy_squares[hero].y) << int{hero};
        key_down(VK_CODE_MENU);
        ASSERT_TRUE(run_until([] { return flow_step != FLOW_DEPLOYMENT; }, 5)) << int{hero};
        key_up(VK_CODE_MENU);
        EXPECT_EQ(flow_step, FLOW_PREPARATION) << int{hero};
        EXPECT_EQ(deploy_squares[hero].unit, hero);
        EXPECT_EQ(unit_table[hero].cell_x[0], deploy_squares[hero].x);
        EXPECT_EQ(unit_table[hero].cell_y[0], deploy_squares[hero].y);
        EXPECT_EQ(unit_table[hero].flags & UNIT_F_NOT_DEPLOYED, 0u);
    }
    const DeploySquare placed[3] = {deploy_squares[0], deploy_squares[1], deploy_squares[2]};

    // The sortie, the battle's opening words and the first turn's banner.
    ASSERT_TRUE(sortie_from_menu());
    ASSERT_TRUE(talk_until([] { return flow_step == FLOW_ORDERS_RESUME; }));
    EXPECT_TRUE(steps.count(FLOW_SORTIE));
    EXPECT_TRUE(steps.count(FLOW_BATTLE_START));
    EXPECT_TRUE(steps.count(FLOW_BATTLE_EVENTS));
    EXPECT_EQ(speakers, (std::set<int>{0, 1, 19, 20})) << "the enemy commander speaks";
    EXPECT_EQ(top_state, TOP_SCENARIO);
    EXPECT_EQ(turn_number, 1);
    EXPECT_EQ(battle_in_progress, 1);
    EXPECT_EQ(stage_result, 0);
    for (uint8_t hero = 0; hero < 3; ++hero) {
        const UnitRecord& u = unit_table[hero];
        EXPECT_EQ(u.cell_x[0], placed[hero].x) << int{hero};
        EXPECT_EQ(u.cell_y[0], placed[hero].y) << int{hero};
        EXPECT_EQ(u.flags & (UNIT_F_NOT_DEPLOYED | UNIT_F_GONE), 0u) << int{hero};
        EXPECT_EQ(UNIT_PosSearch(u.cell_x[0], u.cell_y[0]), hero) << int{hero};
    }
    // The enemy commander on his point, every enemy on the map.
    for (int u = 3; u < 7; ++u) {
        EXPECT_EQ(unit_table[u].side, 4) << u;
        EXPECT_EQ(unit_table[u].flags & (UNIT_F_NOT_DEPLOYED | UNIT_F_GONE), 0u) << u;
        // The ford's enemies lead no soldiers: the leader alone stands on his cell.
        EXPECT_EQ(unit_table[u].alive_mask, 0) << u;
        EXPECT_GT(unit_table[u].hp[0], 0) << u;
        EXPECT_EQ(UNIT_PosSearch(unit_table[u].cell_x[0], unit_table[u].cell_y[0]), u) << u;
    }
    EXPECT_EQ(unit_table[3].character_id, 20);
    // The map is drawn: the picture is not black.
    step(40);
    int lit = 0;
    for (int y = 0; y < 448; y += 16)
        for (int x = 0; x < 640; x += 16) lit += presented_pixel(x, y) != 0;
    EXPECT_GT(lit, 500);
    // Each hero is drawn on the map from its sheet, cut by its sprite source: the body colour of
    // its frame is drawn in the box around its cell.
    for (uint8_t hero = 0; hero < 3; ++hero) {
        ASSERT_NE(unit_sprite_sources[hero].leader, nullptr) << int{hero};
        const CharSpriteSet* set = char_sprite_slots[hero].leader;
        ASSERT_NE(set, nullptr) << int{hero};
        const Picture16& frame = set->cells[unit_anim_frames[hero][0] & 0x7F];
        ASSERT_FALSE(frame.empty()) << int{hero};
        std::map<uint16_t, int> colours;
        for (int i = 0; i < frame.width * frame.height; ++i)
            if (frame.pixels[i] != 0) ++colours[frame.pixels[i]];
        const uint16_t body =
            std::max_element(colours.begin(), colours.end(), [](auto& a, auto& b) {
                return a.second < b.second;
            })->first;
        const int cx = 16 * (unit_table[hero].cell_x[0] - view_x);
        const int cy = 16 * (unit_table[hero].cell_y[0] - view_y);
        int seen = 0;
        for (int y = std::max(0, cy - 64); y < std::min(448, cy + 64); ++y)
            for (int x = std::max(0, cx - 64); x < std::min(640, cx + 64); ++x)
                seen += presented_pixel(x, y) == body;
        EXPECT_GT(seen, 100) << int{hero};
    }
    // The turn banner confirmed, the orders phase: the cursor on the main hero.
    ASSERT_TRUE(talk_until([] { return flow_step == FLOW_FREE_CURSOR; }, 300)) << int{flow_step};
    EXPECT_EQ(view_x + cursor_x, unit_table[0].cell_x[0]);
    EXPECT_EQ(view_y + cursor_y, unit_table[0].cell_y[0]);
}

TEST_F(NewGameRun, TheHeroFallingLosesTheBattleAndLeadsBackToTheTitle) {
    // Quickly through the name, the talk part and the deployment to the first turn.
    ASSERT_TRUE(new_game_to_first_turn(3));
    ASSERT_EQ(unit_table[0].flags & UNIT_F_NOT_DEPLOYED, 0u);

    // The hero falls during the turn banner; the turn start's fall events end the stage lost,
    // their message confirmed.
    UnitRecord& hero = unit_table[0];
    hero.hp[0] = 0;
    hero.alive_mask = 0;
    for (int i = 0; i < 600 && stage_result == 0; ++i) {
        if (i % 12 == 11) key_down(VK_CODE_MENU);
        step();
        note();
        if (i % 12 == 11) key_up(VK_CODE_MENU);
    }
    EXPECT_EQ(stage_result, 1);
    EXPECT_EQ(speakers.count(0), 1u);
    ASSERT_TRUE(run_until([] { return flow_step == FLOW_STAGE_END; }, 5));
    // The fade's frames, then the reset the flow asks for, then the title again.
    ASSERT_TRUE(run_until([] { return top_state != TOP_SCENARIO; }, 40));
    EXPECT_EQ(top_state, TOP_FULL_RESET);
    EXPECT_EQ(flow_step, 0);
    EXPECT_EQ(cleared_scenarios[0] & 2u, 0u);
    ASSERT_TRUE(run_to_title());
    EXPECT_EQ(top_state, TOP_TITLE);
    EXPECT_EQ(scenario_part, 1);

    // The game-over picture with its music fades in and holds until a button.
    Picture16 game_over, title;
    pic_load_pack(&game_over, "gameover.pcx", "fs\\fs.qk");
    pic_load_pack(&title, "title.pcx", "fs\\fs.qk");
    ASSERT_FALSE(game_over.empty());
    ASSERT_TRUE(run_to_title_shown());
    EXPECT_EQ(music_request, 22);
    step(70);
    EXPECT_EQ(differing_pixels(game_over), 0);
    step(300);
    EXPECT_EQ(differing_pixels(game_over), 0) << "it holds";
    press(VK_CODE_RETURN);
    // Its fade-out, then the title picture in its place.
    const auto running = [](ActionFunction f) {
        const ActionSlot* a = ACT_Search(f);
        return a && a->active;
    };
    ASSERT_TRUE(run_until([&] { return running(LOGO_TitleAct); }, 80));
    EXPECT_FALSE(running(LOGO_GameOverAct));
    ASSERT_TRUE(run_to_title_shown());
    EXPECT_NE(music_request, 22);
    step(40);
    EXPECT_EQ(differing_pixels(title), 0);
    EXPECT_EQ(stage_result, 0);
}

}  // namespace
}  // namespace e2e
