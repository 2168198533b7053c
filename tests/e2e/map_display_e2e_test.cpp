// The demo map on screen: the map entry, picture and map sprites loaded by the real loader, a
// unit of the demo armies bound to its sprite sheet, the map actions and the unit action running
// in the real frame loop; presented pixels are compared with the pictures at their known places.
#include <cstring>

#include "core/action_table.h"
#include "core/color_fade.h"
#include "core/core.h"
#include "core/data_prepare.h"
#include "core/emu_memory.h"
#include "core/scenario_flow.h"
#include "demo_map.h"
#include "game_harness.h"
#include "map/map_cursor.h"
#include "map/map_objects.h"
#include "map/map_view.h"
#include "map/unit_placement.h"
#include "map/unit_records.h"
#include "map/unit_sprites.h"
#include "media/char_sprites.h"
#include "media/picture16.h"
#include "media/sprite_caches.h"
#include "platform/window.h"

namespace e2e {
namespace {

constexpr uint32_t SOURCE_OFFSET = 0x100000;

class MapDisplay : public TitleGame {
protected:
    void SetUp() override {
        TitleGame::SetUp();
        // The in-scenario state at a turn step that waits: the flow leaves the map to the test.
        load_map_at(FLOW_TURN_START);
    }
    void TearDown() override {
        ACT_AllClear();
        picture_mode = 0;
        frame_skip_count = 0;
        Game::TearDown();
    }
    // A computer unit of the demo army at a cell, drawn from sheet ss000 with three frames.
    static void place_unit(uint8_t i, int x, int y) {
        UnitRecord& u = unit_table[i];
        std::memset(&u, 0, sizeof u);
        u.index = i;
        u.side = 4;
        u.level = 1;
        u.character_id = 30;
        u.leader_size = 2;
        u.soldier_size = 2;
        u.troop_class = NO_TROOP;
        u.cell_x[0] = static_cast<uint8_t>(x);
        u.cell_y[0] = static_cast<uint8_t>(y);
        u.hp[0] = 10;
        u.leader_sprite = 0;
        uint8_t* r = work_span(SOURCE_OFFSET + 16 * i, 16).data();
        std::memset(r, 0, 16);
        r[2] = r[3] = r[4] = 3;
        r[7] = 1;
        r[10] = 2;
        r[11] = 3;
        unit_sprite_sources[i].leader = r;
        UNIT_MapOccupySet(i, 0, 2);
        UNIT_SpModeSet(i, 0, 0);
    }
};

TEST_F(MapDisplay, TheDemoMapItsObjectsAndAUnitArePresentedWhereTheyStand) {
    ASSERT_EQ(map_width, demo::DEMO_MAP_WIDTH);
    ASSERT_EQ(map_height, demo::DEMO_MAP_HEIGHT);
    ASSERT_NE(screen_picture, nullptr);
    ASSERT_EQ(screen_picture->width, demo::DEMO_MAP_WIDTH * 16);
    ASSERT_NE(map_sprite_cache_find(2), nullptr);
    UNIT_TableClear();
    UNIT_MapOccupyInit(0, 0);
    place_unit(0, 10, 8);
    ASSERT_NE(char_sprite_slots[0].leader, nullptr);

    MAP_PlaneSetup();
    EXPECT_EQ(map_obj_states[0].visible, 1);
    EXPECT_EQ(map_obj_states[2].visible, 1);
    MAP_ScrollCenter(25, 20);
    EXPECT_EQ(view_x, 6);
    EXPECT_EQ(view_y, 7);
    CUR_MoveStart();
    cursor_enabled = 0;
    UNIT_AnimCountReset();
    UNIT_ActStart();
    ACT_Start(&MAP_MapObjAct, "MAP_MapObjAct");
    set_picture_mode(0, 0, 1);
    frame_skip_count = 0;
    pending_frame_skip = 0;
    step(2);
    frame_skip_count = 0;
    step(2);

    // The map picture at the view: map pixel (x + 96, y + 112) of cell origin (6, 7).
    const int ox = 16 * view_x;
    const int oy = 16 * view_y;
    for (const auto& p : {std::pair{500, 300}, std::pair{620, 40}, std::pair{0, 440}}) {
        SCOPED_TRACE(testing::Message() << p.first << "," << p.second);
        EXPECT_EQ(presented_pixel(p.first, p.second),
                  screen_picture->pixels[(p.second + oy) * screen_picture->width + p.first + ox]);
    }
    // The unit's leader stands on its footprint: console (80 - 48, 64 - 56) less the scroll, its
    // sprite 32 x 48 PC pixels standing on the footprint's bottom.
    const Picture16& frame0 = char_sprite_slots[0].leader->cells[unit_anim_frames[0][0] & 0x7F];
    const int ux = 2 * (8 * 10 - 8 * view_x);
    const int uy = 2 * (8 * 8 - 8 * view_y - 8);
    int compared = 0;
    for (int y = 0; y < frame0.height; ++y)
        for (int x = 0; x < frame0.width; ++x) {
            const uint16_t px = frame0.pixels[y * frame0.width + x];
            // The frame rate's line covers the top rows.
            if (px == 0 || ux + x < 0 || uy + y < 8 || ux + x >= 640 || uy + y >= 448) continue;
            EXPECT_EQ(presented_pixel(ux + x, uy + y), px) << x << "," << y;
            ++compared;
        }
    EXPECT_GT(compared, 50);
    // The torch (object 1, sprite 3..5) at console (200, 120) of plane 0.
    const int tx = 2 * (200 - 8 * view_x);
    const int ty = 2 * (120 - 8 * view_y);
    const Picture16* torch =
        map_sprite_cache_find(static_cast<uint16_t>(3 + map_obj_states[1].frame));
    ASSERT_NE(torch, nullptr);
    EXPECT_EQ(presented_pixel(tx + 16, ty + 16), torch->pixels[16 * torch->width + 16]);
}

TEST_F(MapDisplay, TheBannerMovesAndTheUnitAnimatesFrameByFrame) {
    UNIT_TableClear();
    UNIT_MapOccupyInit(0, 0);
    place_unit(0, 4, 4);
    MAP_PlaneSetup();
    MAP_ScrollCenter(0, 0);
    UNIT_AnimCountReset();
    UNIT_ActStart();
    ACT_Start(&MAP_MapObjAct, "MAP_MapObjAct");
    set_picture_mode(0, 0, 1);
    pending_frame_skip = 0;
    frame_skip_count = 0;
    int16_t last = map_obj_states[0].disp_x;
    int moves = 0;
    std::vector<int> frames;
    for (int f = 0; f < 44; ++f) {
        step();
        if (map_obj_states[0].disp_x != last) ++moves;
        last = map_obj_states[0].disp_x;
        if (f % 11 == 0) frames.push_back(unit_anim_frames[0][0] & 0x7F);
    }
    EXPECT_EQ(moves, 22);  // one step every two frames
    EXPECT_EQ(frames, (std::vector<int>{0, 1, 2, 1}));
}

}  // namespace
}  // namespace e2e
