#pragma once
// A 40 x 40 map with terrain, class rows that walk or fly, and units placed on the occupancy map,
// for the spell rules; the tables, the unit table and the planning globals are restored after
// each test.
#include <gtest/gtest.h>

#include <cstring>

#include "combat/magic_effects.h"
#include "combat/spell_exec.h"
#include "core/core.h"
#include "core/data_prepare.h"
#include "core/draw_lists.h"
#include "core/emu_memory.h"
#include "core/scenario_flow.h"
#include "globals_snapshot.h"
#include "map/action_selection.h"
#include "map/ai_planning.h"
#include "map/class_tables.h"
#include "map/map_fixture.h"
#include "map/map_view.h"
#include "map/move_range.h"
#include "map/unit_placement.h"
#include "map/unit_records.h"
#include "media/sprite_caches.h"

namespace spelltest {

constexpr uint16_t WALKER = 1;  // ground commander class
constexpr uint16_t FLYER = 2;   // airborne commander class
constexpr uint16_t FOOT_TROOP = 1;
constexpr uint16_t WING_TROOP = 2;

class SpellTest : public maptest::MapFixture {
protected:
    void SetUp() override {
        maptest::MapFixture::SetUp();
        saved_.keep(ai_planning);
        saved_.keep(unit_turn_scratch);
        saved_.keep(cast_spell);
        saved_.keep(battle_pair);
        saved_.keep(plane_positions);
        class_table[WALKER] = ClassRecord{};
        class_table[WALKER].exp_value = 10;
        class_table[FLYER] = ClassRecord{};
        class_table[FLYER].draw_layer = 1;
        troop_class_table[FOOT_TROOP] = TroopClassRecord{};
        troop_class_table[FOOT_TROOP].exp_value = 2;
        troop_class_table[WING_TROOP] = TroopClassRecord{};
        troop_class_table[WING_TROOP].draw_layer = 1;
        maptest::use_map(40, 40, true);
        UNIT_MapOccupyInit(0, 0);
        MAP_CostGridClear(0);
        ai_planning = 0;
        rand16_seed(7);
    }

    void TearDown() override {
        saved_.restore();
        maptest::MapFixture::TearDown();
    }

    // The effect engine's state kept for the test and emptied: kind table, arrival handler, the
    // effect's units, the view, the depth list, the first plane and the effect picture cache.
    void start_effect_scene() {
        saved_.keep(effect_kind_table);
        saved_.keep(effect_arrival_handler);
        saved_.keep(effect_source_unit);
        saved_.keep(effect_target_unit);
        saved_.keep(view_x);
        saved_.keep(view_y);
        depth_list_discard();
        plane_positions[0] = {0, 0};
        effect_sprite_cache_reset();
    }

    // A unit in play with a walking commander of 20 / 40 HP and, with a troop, soldiers of the
    // given HP (a negative HP leaves the soldier fallen), placed in a row to the right of the
    // leader.
    UnitRecord& caster_or_target(int i, int x, int y, uint8_t side, uint16_t troop = NO_TROOP,
                                 std::initializer_list<int> soldiers = {}) {
        UnitRecord& u = unit(i, x, y, 2, side);
        u.class_code = WALKER;
        u.max_hp = 40;
        u.hp[0] = 20;
        u.max_mp = 50;
        u.mp = 30;
        u.leader_size = 2;
        u.soldier_size = 1;
        u.troop_class = troop;
        int k = 1;
        for (int h : soldiers) {
            u.cell_x[k] = static_cast<uint8_t>(x + 1 + k);
            u.cell_y[k] = static_cast<uint8_t>(y);
            if (h >= 0) {
                u.alive_mask |= member_bit_table[k];
                u.hp[k] = static_cast<uint8_t>(h);
            }
            ++k;
        }
        u.soldier_count = static_cast<uint8_t>(soldiers.size());
        for (uint8_t& r : u.leader_resist) r = 50;
        for (uint8_t& r : u.soldier_resist) r = 50;
        return u;
    }

    void place() { UNIT_MapOccupyInit(2, 0); }

    static bool marked(int x, int y) { return (range_grid[y * map_width + x] & RANGE_MARK) != 0; }

    static int marked_count() {
        int n = 0;
        for (int y = 0; y < map_height; ++y)
            for (int x = 0; x < map_width; ++x) n += marked(x, y) ? 1 : 0;
        return n;
    }

    static void set_level(UnitRecord& u, int spell, int level) {
        uint8_t& b = u.spell_levels[spell >> 1];
        b = static_cast<uint8_t>((spell & 1) ? (b & 0x0F) | (level << 4) : (b & 0xF0) | level);
    }

    // The result list as (unit, member, amount) triples.
    static std::vector<std::array<int, 3>> results() {
        std::vector<std::array<int, 3>> out;
        const uint8_t* p = spell_result_list();
        for (int k = 0; k < SPELL_RESULT_MAX && p[3 * k] != 255; ++k)
            out.push_back({p[3 * k], p[3 * k + 1], static_cast<int8_t>(p[3 * k + 2])});
        return out;
    }

private:
    testsupport::GlobalsSnapshot saved_;
};

}  // namespace spelltest
