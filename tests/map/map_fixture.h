#pragma once
// A small stage for the unit rule tests: emulated memory, a map of the given size with an
// optional terrain map in the work memory, the rule tables and an empty unit table.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "core/data_prepare.h"
#include "core/emu_memory.h"
#include "map/class_tables.h"
#include "map/map_view.h"
#include "map/move_range.h"
#include "map/stage_setup.h"
#include "map/unit_params.h"
#include "map/unit_placement.h"
#include "map/unit_records.h"
#include "rule_table_snapshot.h"

namespace maptest {

using testsupport::RuleTableSnapshot;

constexpr uint32_t TERRAIN_OFFSET = 0x100000;

inline void use_map(int w, int h, bool with_terrain) {
    map_width = static_cast<uint16_t>(w);
    map_height = static_cast<uint16_t>(h);
    terrain_map = {};
    if (with_terrain) {
        terrain_map = work_span(TERRAIN_OFFSET, static_cast<size_t>(w) * h);
        std::memset(terrain_map.data(), 0, terrain_map.size());
    }
}

inline void set_terrain(int x, int y, uint8_t kind) { terrain_map[y * map_width + x] = kind; }

// The message list of the last level-up as (code, value) pairs.
inline std::vector<std::pair<int, int>> messages() {
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i + 1 < unit_message_count; i += 2)
        out.emplace_back(unit_message_list[i], unit_message_list[i + 1]);
    return out;
}

// Seeds rand16 so that the next n rolls (rand16 mod 100) are all at least min_roll: level-ups
// whose class-spell learning must miss.
inline void seed_rolls_at_least(int n, int min_roll) {
    for (uint32_t seed = 1;; ++seed) {
        rand16_seed(seed);
        bool ok = true;
        for (int i = 0; i < n && ok; ++i) ok = rand16() % 100 >= min_roll;
        if (ok) {
            rand16_seed(seed);
            return;
        }
    }
}

class MapFixture : public ::testing::Test {
protected:
    void SetUp() override {
        if (!emu_work_ram) {
            ASSERT_EQ(alloc_console_memory(), 0);
        }
        ASSERT_TRUE(rule_tables_load());
        tables_.save();
        UNIT_TableClear();
        deploy_square_count = 0;
        view_x = view_y = 0;
        use_map(24, 24, false);
        UNIT_MapOccupyInit(0, 0);
        MAP_CostGridClear(0);
    }

    // A unit in play of category 0 (moves on foot) with a leader of the given size.
    UnitRecord& unit(int i, int x, int y, int size = 2, uint8_t side = 1) {
        UnitRecord& u = unit_table[i];
        std::memset(&u, 0, sizeof u);
        u.index = static_cast<uint8_t>(i);
        u.side = side;
        u.level = 1;
        u.character_id = static_cast<uint16_t>(20 + i);
        u.leader_size = static_cast<uint8_t>(size);
        u.soldier_size = 2;
        u.troop_class = NO_TROOP;
        u.cell_x[0] = static_cast<uint8_t>(x);
        u.cell_y[0] = static_cast<uint8_t>(y);
        u.hp[0] = 10;
        u.defeater = -1;
        return u;
    }

    void TearDown() override { tables_.restore(); }

    static uint16_t pts(int x, int y) { return range_grid[y * map_width + x] & RANGE_POINTS; }

private:
    RuleTableSnapshot tables_;
};

}  // namespace maptest
