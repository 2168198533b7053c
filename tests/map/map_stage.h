/*
 * Builds on MapFixture to give each test the same starting state for the map display, which lives
 * in globals. A derived fixture or a test then writes header fields through the static helpers and
 * calls the code that reads them. map_entry and map_header view the same memory, so a write
 * through a helper shows in both.
 */
#pragma once
// A map entry in the work memory for the map display tests: a header with plane factors and
// fields set by the test, the map size, a cleared action table and the cursor at rest.
#include <cstring>

#include "core/action_table.h"
#include "core/core.h"
#include "core/data_prepare.h"
#include "core/draw_lists.h"
#include "core/emu_memory.h"
#include "core/event_interpreter.h"
#include "core/input_state.h"
#include "map/map_cursor.h"
#include "map/map_objects.h"
#include "map/map_view.h"
#include "map/stage_setup.h"
#include "map/unit_placement.h"
#include "map/unit_sprites.h"
#include "map_fixture.h"
#include "media/char_sprites.h"
#include "media/picture_banks.h"
#include "platform/byte_writer.h"
#include "ui/options.h"

namespace maptest {

// Also the limit for scripts without an end mark, which stop where the entry does.
constexpr uint32_t ENTRY_SIZE = 0x4000;

class MapStageFixture : public MapFixture {
protected:
    void SetUp() override {
        // Has to come first: it allocates the emulated memory that work_span hands out below.
        MapFixture::SetUp();
        ACT_AllClear();
        map_entry = work_span(MAP_ENTRY_OFFSET, ENTRY_SIZE);
        std::memset(map_entry.data(), 0, map_entry.size());
        map_header = map_entry.first(MAP_HEADER_SIZE);
        // 0x100 is a factor of 1, so every plane follows the view pixel for pixel unless a test
        // changes it.
        for (int p = 0; p < PLANE_COUNT; ++p) factor(p, 0x100, 0x100);
        // Replaces the 24 x 24 map of the base fixture, so the occupancy is set up again for the
        // new size.
        use_map(60, 40, false);
        UNIT_MapOccupyInit(0, 0);
        view_x = view_y = cursor_x = cursor_y = 0;
        std::memset(plane_positions, 0, sizeof plane_positions);
        std::memset(plane_positions_next, 0, sizeof plane_positions_next);
        std::memset(plane_scroll_regs, 0, sizeof plane_scroll_regs);
        std::memset(plane_scroll_regs_next, 0, sizeof plane_scroll_regs_next);
        cursor_animation = {};
        view_animation = {};
        // Covers the flags of scripts that have run, from byte 68 on, so no replay is left from an
        // earlier test.
        std::memset(scenario_block, 0, 82);
        std::memset(map_obj_states, 0, sizeof map_obj_states);
        std::memset(map_obj_scripts, 0, sizeof map_obj_scripts);
        shake_active = 0;
        shake_step[0] = shake_step[1] = 0;
        shake_offset_next[0] = shake_offset_next[1] = 0;
        event_fired = 0;
        event_view_flag = 0;
        scen_view_flag = 0;
        map_view_mode = 0;
        cursor_hover_on = 0;
        hovered_unit = selected_unit = selected_member = 255;
        cursor_unit = cursor_member = 255;
        cursor_enabled = 0;
        unit_select_flag = 0;
        cursor_unit_lookup_off = 0;
        sides_swapped = 0;
        cursor_input_on = 1;
        pad_held = 0;
        mouse_x = 320;
        mouse_y = 240;
        arrow_key_latch = 0;
        play_mode = 0;
        for (uint16_t& b : button_assign) b = 0;
        depth_list_discard();
        draw_list_discard();
        char_sprites_clear();
        std::memset(unit_sprite_sources, 0, sizeof unit_sprite_sources);
        std::memset(unit_sprite_modes, 0, sizeof unit_sprite_modes);
        std::memset(unit_anim_frames, 0, sizeof unit_anim_frames);
        std::memset(unit_anim_counters, 0, sizeof unit_anim_counters);
        std::memset(unit_event_state, 0, sizeof unit_event_state);
    }
    void TearDown() override {
        depth_list_discard();
        draw_list_discard();
        char_sprites_clear();
        ACT_AllClear();
        // The spans are emptied so that nothing reads this entry after the test.
        map_entry = {};
        map_header = {};
        MapFixture::TearDown();
    }

    static void u8at(std::size_t off, uint8_t v) { map_entry[off] = v; }
    // High byte first: 0x0208 is stored as 02 08.
    static void be16at(std::size_t off, uint16_t v) { plat::ByteWriter(map_entry, off).be16(v); }
    static void be32at(std::size_t off, uint32_t v) { plat::ByteWriter(map_entry, off).be32(v); }
    // Each plane has 6 bytes from 0x24 on: the link word, then the x and y factors. Plane 5 ends
    // at 0x47, just before the colour calculation bytes at 0x48, so a larger p would overwrite
    // those.
    static void factor(int p, uint16_t x, uint16_t y) {
        be16at(0x26 + 6 * p, x);
        be16at(0x28 + 6 * p, y);
    }
    static void link(int p, uint16_t v) { be16at(0x24 + 6 * p, v); }

    // A slot that holds the function but is not active does not count.
    static int count_actions(ActionFunction f) {
        int n = 0;
        for (const ActionSlot& s : action_slots) n += s.active && s.function == f;
        return n;
    }
};

}  // namespace maptest
