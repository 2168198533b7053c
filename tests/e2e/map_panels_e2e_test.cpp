// The map's information windows in the real frame loop on the demo map: the unit panel under the
// cursor with its commander's face, and the combat forecast driven by keys through the window's
// message queue, stepping through the targets, hiding behind the veil, backing out and
// confirming an attack. The presented frames are checked against what the windows drew.
#include <cstring>

#include "combat/fight_context.h"
#include "core/action_table.h"
#include "core/color_fade.h"
#include "core/core.h"
#include "core/data_prepare.h"
#include "core/emu_memory.h"
#include "core/input_state.h"
#include "game_harness.h"
#include "map/action_selection.h"
#include "map/map_cursor.h"
#include "map/map_view.h"
#include "map/unit_placement.h"
#include "map/unit_records.h"
#include "media/glyphs.h"
#include "media/picture16.h"
#include "media/window_layer.h"
#include "ui/combat_forecast.h"
#include "ui/faces.h"
#include "ui/message_window.h"
#include "ui/text_tables.h"
#include "ui/unit_panel.h"
#include "ui/window_prims.h"

namespace e2e {
namespace {

// The forecast as the scenario flow runs it: one step a frame until it reports its end.
int forecast_out = -1;
int forecast_ends = 0;
void forecast_action(ActionSlot* slot) {
    if (FORECAST_Main(&forecast_out) == 1) {
        ++forecast_ends;
        slot->active = 0;
    }
}

// The panel's face, every frame while it is up.
uint8_t panel_unit = 0;
void panel_face_action(ActionSlot*) { PANEL_FaceDisp(&unit_table[panel_unit]); }

class MapPanels : public TitleGame {
protected:
    void SetUp() override {
        TitleGame::SetUp();
        // The in-scenario state at a step number the flow does not use, where nothing runs: the
        // flow leaves the map to the test.
        load_map_at(28);
        set_picture_mode(0, 0, 1);
        frame_skip_count = 0;
        pending_frame_skip = 0;
        UNIT_TableClear();
        UNIT_MapOccupyInit(0, 0);
        MAP_ScrollCenter(10, 8);
        for (auto [id, name] : {std::pair{30, "Aldo"}, {31, "Cyra"}, {32, "Bo"}}) {
            text_string_assign(character_names[id], name);
        }
        text_string_assign(class_names[9], "Knight");
        unit(0, 30, 1, 10, 8);
        unit(1, 31, 4, 11, 8);
        unit(2, 32, 4, 10, 9).level = 12;
        forecast_out = -1;
        forecast_ends = 0;
        step(2);
    }
    void TearDown() override {
        ACT_AllClear();
        picture_mode = 0;
        frame_skip_count = 0;
        for (int id : {30, 31, 32}) text_string_clear(character_names[id]);
        text_string_clear(class_names[9]);
        attack_candidate_count = 0;
        Game::TearDown();
    }
    static UnitRecord& unit(uint8_t i, uint16_t character, uint8_t side, int x, int y) {
        UnitRecord& u = unit_table[i];
        std::memset(&u, 0, sizeof u);
        u.index = i;
        u.side = side;
        u.level = 7;
        u.character_id = character;
        u.class_code = 9;
        u.max_hp = 60;
        u.hp[0] = 45;
        u.base_at = 33;
        u.base_df = 21;
        u.strike_base = 3;
        u.movement = 6;
        u.experience = 50;
        u.next_level_exp = 100;
        u.troop_class = NO_TROOP;
        u.cell_x[0] = static_cast<uint8_t>(x);
        u.cell_y[0] = static_cast<uint8_t>(y);
        for (uint8_t& e : u.equipment) e = 255;
        return u;
    }
    // Every pixel the window layer holds in the cell rectangle is presented over the map: the
    // number of such pixels.
    static int layer_presented(int x, int y, int w, int h) {
        int n = 0;
        for (int py = y * 16; py < (y + h) * 16; ++py)
            for (int px = x * 16; px < (x + w) * 16; ++px) {
                const uint16_t v = window_layer.pixels[py * WINDOW_LAYER_WIDTH + px];
                if (v == 0 || px >= 639) continue;
                if (presented_pixel(px, py) != v) {
                    ADD_FAILURE() << "at " << px << "," << py << ": " << presented_pixel(px, py)
                                  << " for " << v;
                    return -1;
                }
                ++n;
            }
        return n;
    }
    // The pixels of the text drawn alone at the cell, as the layer holds them: their count, or -1
    // when one differs.
    static int text_in_layer(int x, int y, const char* text, uint8_t colour) {
        const size_t size = size_t(WINDOW_LAYER_WIDTH) * WINDOW_LAYER_HEIGHT;
        std::vector<uint16_t> actual(window_layer.pixels.get(), window_layer.pixels.get() + size);
        pic_clear(&window_layer);
        WIN_TextPut(int8_t(x), int8_t(y), text, colour);
        std::vector<uint16_t> alone(window_layer.pixels.get(), window_layer.pixels.get() + size);
        std::memcpy(window_layer.pixels.get(), actual.data(), size * sizeof(uint16_t));
        int n = 0;
        for (size_t i = 0; i < size; ++i) {
            if (alone[i] == 0) continue;
            if (alone[i] != actual[i]) return -1;
            ++n;
        }
        return n;
    }
    void tap(uint32_t vk) {
        key_down(vk);
        step();
        key_up(vk);
        step();
    }
    bool run_to_step(uint8_t s, int limit = 300) {
        return run_until([s] { return forecast_state.step == s; }, limit);
    }
    void start_forecast() {
        std::memset(attack_candidates, 0xff, sizeof attack_candidates);
        attack_candidates[0] = {0, 0, 3, 20, 1, 0, 3, 25};
        attack_candidates[1] = {0, 0, 7, 40, 2, 3, 7, 10};
        attack_candidate_count = 2;
        battle_pair[0] = 0;
        battle_pair[1] = 0;
        battle_pair[2] = 1;
        battle_pair[3] = 0;
        FORECAST_PairFind();
        forecast_ends = 0;
        ACT_Start(&forecast_action, "forecast");
    }
    // Through the prompt to the choice.
    void to_choice() {
        ASSERT_TRUE(run_until([] { return msg_window_state == MSG_WIN_WAITING; }));
        step(6);
        tap(VK_CODE_MENU);
        ASSERT_TRUE(run_to_step(FORECAST_CHOOSE));
        step();
    }
};

TEST_F(MapPanels, ThePanelAndTheFaceOfTheUnitUnderTheCursor) {
    PANEL_UnitInfoSet(&unit_table[1], 0);
    panel_unit = 1;
    ACT_Start(&panel_face_action, "panel face");
    step(2);
    EXPECT_GT(layer_presented(1, 20, 39, 8), 1000);
    EXPECT_GT(text_in_layer(2, 21, "Cyra", 5), 0);
    EXPECT_GT(text_in_layer(23, 21, "Knight", 7), 0);
    // The two frames of delay ran out; the face slot is asked for the commander's face.
    EXPECT_EQ(panel_face_delay, 0);
    EXPECT_EQ(face_slots[0].talk_mode, FACE_SILENT);
    // Another unit: its figures at once.
    unit_table[2].hp[0] = 9;
    PANEL_UnitInfoSet(&unit_table[2], 0);
    panel_unit = 2;
    step(2);
    EXPECT_GT(text_in_layer(2, 21, "Bo", 5), 0);
    EXPECT_GT(layer_presented(1, 20, 39, 8), 1000);
    // At the top for a placement above 9.
    PANEL_Close();
    PANEL_UnitInfoSet(&unit_table[0], 10);
    step(2);
    EXPECT_GT(layer_presented(1, 1, 39, 8), 1000);
    EXPECT_GT(text_in_layer(2, 2, "Aldo", 5), 0);
    PANEL_Close();
    ACT_AllClear();
    step(2);
    // With the panel closed the map is seen again where it stood.
    EXPECT_FALSE(window_saves.held);
}

TEST_F(MapPanels, TheForecastIsSteppedThroughBackedOutOfAndConfirmed) {
    start_forecast();
    to_choice();
    // Both sides, both terrains.
    EXPECT_GT(layer_presented(1, 13, 18, 14), 1000);
    EXPECT_GT(layer_presented(21, 13, 18, 14), 1000);
    EXPECT_GT(layer_presented(1, 1, 6, 6), 100);
    EXPECT_GT(layer_presented(33, 1, 6, 6), 100);
    EXPECT_GT(text_in_layer(2, 14, "Aldo", 5), 0);
    EXPECT_GT(text_in_layer(22, 14, "Cyra", 5), 0);
    EXPECT_GT(text_in_layer(2, 2, system_texts[202], 7), 0);

    // Right: the second target.
    tap(VK_CODE_RIGHT);
    ASSERT_TRUE(run_to_step(FORECAST_CHOOSE));
    step();
    EXPECT_EQ(battle_pair[2], 2);
    EXPECT_EQ(forecast_out, 1);
    EXPECT_GT(text_in_layer(22, 14, "Bo", 5), 0);
    EXPECT_GT(text_in_layer(34, 2, system_texts[206], 7), 0);
    EXPECT_GT(layer_presented(21, 13, 18, 14), 1000);

    // Right again: not attacking.
    tap(VK_CODE_RIGHT);
    ASSERT_TRUE(run_to_step(FORECAST_CHOOSE));
    step();
    EXPECT_EQ(forecast_out, 0);
    EXPECT_EQ(battle_pair[2], 255);
    EXPECT_GT(text_in_layer(22, 14, system_texts[228], 5), 0);
    EXPECT_GT(layer_presented(21, 13, 18, 4), 100);

    // Holding cancel hides everything behind the veil until it is let go.
    key_down(VK_CODE_CONTROL);
    step(5);
    EXPECT_EQ(forecast_state.step, FORECAST_HOLD);
    EXPECT_GT(layer_presented(4, 4, 32, 20), 80000);
    key_up(VK_CODE_CONTROL);
    step(2);
    EXPECT_EQ(forecast_state.step, FORECAST_CHOOSE);
    EXPECT_GT(text_in_layer(22, 14, system_texts[228], 5), 0);

    // Confirming the no-attack entry backs out: the windows close, nothing is attacked.
    tap(VK_CODE_MENU);
    ASSERT_TRUE(run_until([] { return forecast_ends == 1; }, 100));
    EXPECT_EQ(forecast_out, 0);
    EXPECT_EQ(battle_pair[2], 255);
    step(2);
    EXPECT_FALSE(window_saves.held);

    // A new forecast, stepped left to the second target and confirmed: the faces come and go.
    start_forecast();
    to_choice();
    tap(VK_CODE_LEFT);
    ASSERT_TRUE(run_to_step(FORECAST_CHOOSE));
    tap(VK_CODE_LEFT);
    ASSERT_TRUE(run_to_step(FORECAST_CHOOSE));
    step();
    ASSERT_EQ(battle_pair[2], 2);
    tap(VK_CODE_MENU);
    ASSERT_TRUE(run_until(
        [] { return forecast_state.step == FORECAST_FACES && forecast_state.phase == 1; }, 200));
    EXPECT_EQ(face_slides[0].x, 4);
    EXPECT_EQ(face_slides[1].x, 27);
    // The faces wait for the player.
    step(100);
    EXPECT_EQ(forecast_state.step, FORECAST_FACES);
    tap(VK_CODE_MENU);
    ASSERT_TRUE(run_until([] { return forecast_ends == 1; }, 200));
    EXPECT_EQ(forecast_out, 1);
    EXPECT_EQ(battle_pair[0], 0);
    EXPECT_EQ(battle_pair[2], 2);
    EXPECT_EQ(battle_pair[3], 3);
    EXPECT_EQ(battle_terrain, 7);
    step(2);
    EXPECT_FALSE(window_saves.held);
}

}  // namespace
}  // namespace e2e
