// The event conditions, each on a one-event script: whether it fires and which actor it picks.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/data_prepare.h"
#include "core/event_interpreter.h"
#include "core/scenario_flow.h"
#include "event_fixture.h"
#include "map/action_selection.h"
#include "map/unit_records.h"
#include "test_support.h"

namespace {

using testsupport::PrintTo;

using evtest::EventTest;

constexpr int point(int x, int y) { return y * 16 + x; }

struct CondCase {
    const char* name;
    std::string cond;
    std::function<void(EventTest&)> setup;
    bool holds;
    int actor = -1;  // the actor it picks, -1 unchanged
};

class ConditionTest : public EventTest, public ::testing::WithParamInterface<CondCase> {};

// Unit 4 (character 30) of a side with two soldiers, member `alive`'s bit set in the alive mask and
// soldier 2 on (x, y); the leader off the map when asked.
void soldier_unit(EventTest& t, uint8_t side, int alive, uint8_t x, uint8_t y,
                  bool leader_off_map) {
    UnitRecord& u = t.unit(4, 30, side, 0, 0);
    u.soldier_count = 2;
    u.alive_mask = member_bit_table[alive];
    u.cell_x[2] = x, u.cell_y[2] = y;
    if (leader_off_map) u.flags = UNIT_F_OFF_MAP;
}

const std::string P05 = std::to_string(point(5, 5));
const std::string P88 = std::to_string(point(8, 8));

const CondCase CONDITION_CASES[] = {
    {"always", "always", [](EventTest&) {}, true},
    {"turn_any", "turn 0", [](EventTest&) { turn_number = 5; }, true},
    {"turn_before_first", "turn 0", [](EventTest&) { turn_number = 0; }, true},
    {"turn_equal", "turn 3", [](EventTest&) { turn_number = 3; }, true},
    {"turn_other", "turn 3", [](EventTest&) { turn_number = 4; }, false},
    // Units gone.
    {"gone_defeated", "gone 2 30 31",
     [](EventTest& t) {
         t.unit(0, 30, 2).hp[0] = 0;
         t.unit(1, 31, 2).flags = UNIT_F_GONE;
     },
     true},
    {"gone_destroyed_flag", "gone 1 30",
     [](EventTest& t) { t.unit(0, 30, 2).flags = UNIT_F_DESTROYED; }, true},
    {"gone_by_event_only", "gone 2 30 31",
     [](EventTest& t) {
         t.unit(0, 30, 2).flags = UNIT_F_GONE;
         t.unit(1, 31, 2).flags = UNIT_F_NOT_DEPLOYED;
     },
     false},
    {"gone_missing_only", "gone 1 30", [](EventTest&) {}, false},
    {"gone_one_standing", "gone 2 30 31",
     [](EventTest& t) {
         t.unit(0, 30, 2).hp[0] = 0;
         t.unit(1, 31, 2);
     },
     false},
    {"gone_empty_list", "gone 0", [](EventTest&) {}, false},
    // The fight's two units: attacker 0 (id 30, side 1), defender 1 (id 31, side 4).
    {"fight_listed", "fight 1 0 30 1 0 31", [](EventTest&) {}, true},
    {"fight_defender_not_listed", "fight 1 0 30 1 0 32", [](EventTest&) {}, false},
    {"fight_mode1_listed_fails", "fight 1 1 30 0 1", [](EventTest&) {}, false},
    {"fight_mode1_all_passes", "fight 1 1 0x8000 0 1", [](EventTest&) {}, true, 0},
    {"fight_all_code", "fight 1 0 0x8000 1 0 0x8000", [](EventTest&) {}, true, 1},
    {"fight_empty_blocks", "fight 0 1 0 1", [](EventTest&) {}, true},
    {"fight_empty_block_mode0", "fight 0 0 0 1", [](EventTest&) {}, false},
    {"fight_side_codes", "fight 1 0 0x8002 1 0 0x8006", [](EventTest&) {}, true, 1},
    {"fight_side_code_wrong", "fight 1 0 0x8004 0 1", [](EventTest&) {}, false},
    {"fight_enemy_code", "fight 0 1 1 0 0x800A", [](EventTest&) {}, true, 1},
    {"fight_dead_defender", "fight 1 0 30 1 0 31", [](EventTest&) { unit_table[1].hp[0] = 0; },
     false},
    // Units in a rectangle (5,5)-(8,8).
    {"all_in_id", "all_in " + P05 + " " + P88 + " 1 30",
     [](EventTest& t) { t.unit(4, 30, 1, 8, 8); }, true, 4},
    {"all_in_id_outside", "all_in " + P88 + " " + P05 + " 1 30",
     [](EventTest& t) { t.unit(4, 30, 1, 9, 8); }, false},
    {"all_in_big_leader_overlaps", "all_in " + P05 + " " + P88 + " 1 30",
     [](EventTest& t) { t.unit(4, 30, 1, 4, 4).leader_size = 2; }, true, 4},
    {"all_in_big_leader_short", "all_in " + P05 + " " + P88 + " 1 30",
     [](EventTest& t) { t.unit(4, 30, 1, 3, 3).leader_size = 2; }, false},
    {"all_in_left_neighbour", "all_in " + P05 + " " + P88 + " 1 30",
     [](EventTest& t) { t.unit(4, 30, 1, 4, 6); }, false},
    {"all_in_upper_neighbour", "all_in " + P05 + " " + P88 + " 1 30",
     [](EventTest& t) { t.unit(4, 30, 1, 6, 4); }, false},
    {"all_in_right_edge", "all_in " + P05 + " " + P88 + " 1 30",
     [](EventTest& t) { t.unit(4, 30, 1, 9, 6); }, false},
    {"all_in_absent_only", "all_in " + P05 + " " + P88 + " 1 30", [](EventTest&) {}, false},
    {"all_in_absent_and_inside", "all_in " + P05 + " " + P88 + " 2 31 30",
     [](EventTest& t) { t.unit(4, 30, 1, 6, 6); }, true, 4},
    {"all_in_side1_all", "all_in " + P05 + " " + P88 + " 2 0x8002 0x8006",
     [](EventTest& t) {
         t.unit(2, 30, 1, 5, 5);
         t.unit(3, 31, 1, 7, 6);
         t.unit(4, 32, 2, 0, 0);
     },
     true, 3},
    {"all_in_side1_one_out", "all_in " + P05 + " " + P88 + " 2 0x8002 0x8006",
     [](EventTest& t) {
         t.unit(2, 30, 1, 5, 5);
         t.unit(3, 31, 1, 9, 6);
     },
     false},
    {"all_in_nobody_of_side", "all_in " + P05 + " " + P88 + " 2 0x8002 0x8006",
     [](EventTest& t) { t.unit(4, 32, 2, 0, 0); }, true},
    {"any_in_soldier_counts", "any_in " + P05 + " " + P88 + " 1 0x8001",
     [](EventTest& t) { soldier_unit(t, 1, 2, 6, 6, true); }, true, 4},
    {"any_in_soldier_code_without_soldiers", "any_in " + P05 + " " + P88 + " 1 0x8002",
     [](EventTest& t) { soldier_unit(t, 1, 2, 6, 6, true); }, false},
    {"any_in_soldier_without_flag", "any_in " + P05 + " " + P88 + " 1 0x8000",
     [](EventTest& t) { soldier_unit(t, 1, 2, 6, 6, false); }, false},
    {"any_in_all_code_soldier", "any_in " + P05 + " " + P88 + " 1 0x8000",
     [](EventTest& t) { soldier_unit(t, 2, 2, 8, 8, true); }, true, 4},
    {"any_in_dead_soldier", "any_in " + P05 + " " + P88 + " 1 0x8000",
     [](EventTest& t) { soldier_unit(t, 1, 1, 6, 6, true); }, false},
    {"any_in_side_bits", "any_in " + P05 + " " + P88 + " 1 0x800A",
     [](EventTest& t) {
         t.unit(3, 30, 1, 6, 6);
         t.unit(4, 31, 8, 7, 7);
     },
     true, 4},
    {"any_in_out_of_play", "any_in " + P05 + " " + P88 + " 1 30",
     [](EventTest& t) { t.unit(4, 30, 1, 6, 6).flags = UNIT_F_NOT_DEPLOYED; }, false},
    // Two units near each other.
    {"near_neighbours", "near 0 30 31",
     [](EventTest& t) {
         t.unit(2, 30, 1, 5, 5);
         t.unit(3, 31, 2, 6, 5);
     },
     true},
    {"near_diagonal", "near 0 30 31",
     [](EventTest& t) {
         t.unit(2, 30, 1, 5, 5);
         t.unit(3, 31, 2, 4, 4);
     },
     true},
    {"near_one_apart_d0", "near 0 30 31",
     [](EventTest& t) {
         t.unit(2, 30, 1, 5, 5);
         t.unit(3, 31, 2, 7, 5);
     },
     false},
    {"near_one_apart_d1", "near 1 30 31",
     [](EventTest& t) {
         t.unit(2, 30, 1, 5, 5);
         t.unit(3, 31, 2, 7, 5);
     },
     true},
    {"near_diagonal_gap", "near 1 30 31",
     [](EventTest& t) {
         t.unit(2, 30, 1, 5, 5);
         t.unit(3, 31, 2, 7, 7);
     },
     false},
    {"near_big_unit_right", "near 0 30 31",
     [](EventTest& t) {
         t.unit(2, 30, 1, 5, 5).leader_size = 2;
         t.unit(3, 31, 2, 7, 5);
     },
     true},
    {"near_big_unit_left", "near 0 31 30",
     [](EventTest& t) {
         t.unit(2, 30, 1, 5, 5).leader_size = 2;
         t.unit(3, 31, 2, 3, 5);
     },
     false},
    {"near_group_sets_actor", "near 0 0x8002 31",
     [](EventTest& t) {
         t.unit(2, 30, 1, 0, 0);
         t.unit(3, 32, 1, 5, 6);
         t.unit(4, 31, 2, 5, 5);
     },
     true, 3},
    {"near_second_group", "near 0 31 0x800A",
     [](EventTest& t) {
         t.unit(2, 31, 1, 5, 5);
         t.unit(3, 32, 4, 5, 6);
     },
     true, 3},
    {"near_missing_unit", "near 5 30 39", [](EventTest& t) { t.unit(2, 30, 1, 5, 5); }, false},
    {"near_itself", "near 5 30 30", [](EventTest& t) { t.unit(2, 30, 1, 5, 5); }, false},
    // A unit's strength.
    {"strength_leader_in", "strength 0 30 10 20", [](EventTest& t) { t.unit(2, 30, 1); }, true},
    {"strength_leader_above", "strength 0 30 10 19", [](EventTest& t) { t.unit(2, 30, 1); }, false},
    {"strength_leader_below", "strength 0 30 21 30", [](EventTest& t) { t.unit(2, 30, 1); }, false},
    {"strength_soldiers", "strength 1 30 15 15",
     [](EventTest& t) {
         UnitRecord& u = t.unit(2, 30, 1);
         u.troop_class = 3;
         u.soldier_count = 3;
         u.alive_mask = member_bit_table[1] | member_bit_table[3];
         u.hp[1] = 10, u.hp[2] = 7, u.hp[3] = 5, u.hp[4] = 9;
     },
     true},
    {"strength_soldiers_all_dead", "strength 1 30 0 0",
     [](EventTest& t) {
         UnitRecord& u = t.unit(2, 30, 1);
         u.troop_class = 3;
         u.soldier_count = 3;
     },
     true},
    {"strength_soldiers_dead_lo1", "strength 1 30 1 99",
     [](EventTest& t) {
         UnitRecord& u = t.unit(2, 30, 1);
         u.troop_class = 3;
         u.soldier_count = 3;
     },
     false},
    {"strength_no_troop", "strength 1 30 0 99", [](EventTest& t) { t.unit(2, 30, 1); }, false},
    {"strength_missing", "strength 0 31 0 255", [](EventTest&) {}, false},
    // The spell being cast by the acting unit 2 (id 30) aimed at (6, 6).
    {"spell_any", "spell 7 255 0 0xFFFF", [](EventTest&) {}, true},
    {"spell_other_id", "spell 8 255 255 0xFFFF", [](EventTest&) {}, false},
    {"spell_caster", "spell 7 255 255 30", [](EventTest&) {}, true},
    {"spell_other_caster", "spell 7 255 255 31", [](EventTest& t) { t.unit(3, 31, 1); }, false},
    {"spell_goal_in", "spell 7 " + P05 + " " + std::to_string(point(6, 6)) + " 0xFFFF",
     [](EventTest&) {}, true},
    {"spell_goal_out", "spell 7 " + P05 + " " + std::to_string(point(6, 5)) + " 0xFFFF",
     [](EventTest&) {}, false},
    {"unknown_opcode", "always", [](EventTest&) {}, false},
};

TEST_P(ConditionTest, FiresExactlyWhenItHolds) {
    const CondCase& c = GetParam();
    // The fight and the spell of the cases.
    if (std::string(c.name).rfind("fight", 0) == 0) {
        unit(0, 30, 1, 0, 0);
        unit(1, 31, 4, 1, 0);
    }
    battle_units[0] = 0;
    battle_units[1] = 1;
    cast_spell = 7;
    battle_pair[0] = 2;
    c.setup(*this);
    if (std::string(c.name).rfind("spell", 0) == 0) {
        unit(2, 30, 1);
        unit_table[2].waypoints[0][0] = 6;
        unit_table[2].waypoints[0][1] = 6;
    }
    load("event 1 trigger 0\n " + c.cond + "\n flag 0 60\n end\n");
    if (std::string(c.name) == "unknown_opcode")
        event_table[layout_.events[0] - layout_.event_table + 2] = 9;
    event_actor = 50;
    EXPECT_EQ(run(0), 1);
    EXPECT_EQ(fired(60), c.holds);
    EXPECT_EQ(fired(1), c.holds);
    if (c.actor >= 0) {
        EXPECT_EQ(event_actor, c.actor);
    } else if (c.holds) {
        EXPECT_EQ(event_actor, 50);
    }
}

INSTANTIATE_TEST_SUITE_P(Conditions, ConditionTest, ::testing::ValuesIn(CONDITION_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EventTest, AConditionWhoseOperandsPassTheDataDoesNotFire) {
    load("event 1 trigger 0\n always\n end\n");
    // The event's condition becomes a list of 255 ids reaching past the data's end.
    const uint32_t e = layout_.events[0] - layout_.event_table;
    event_table[e + 2] = 2;
    event_table[e + 3] = 255;
    ASSERT_LT(event_table.size(), e + 4 + 2 * 255);
    EXPECT_EQ(run(0), 1);
    EXPECT_FALSE(fired(1));
}

TEST_F(EventTest, AFiredEventIsSkippedEvenWhenItsConditionHolds) {
    load("event 1 trigger 0\n always\n var 0 1 1\n end\n");
    evt_flag_put(event_flags, EVENT_FLAG_COUNT, 1, true);
    EXPECT_EQ(run(0), 1);
    EXPECT_EQ(event_vars[0], 0);
}

}  // namespace
