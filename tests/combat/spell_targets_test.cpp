/*
 * Checks which cells a spell can reach, whom it hits and whether the cursor may pick a cell. The
 * tests put units on the map, call place() so that the occupancy map knows them, and then mark a
 * range or an area. MAG_RangeMark and MAG_AreaMark leave RANGE_MARK in range_grid and, for area
 * marks, hits in leader_hit and soldier_hit of the units; MAG_CellCount and MAG_TargetCheck read
 * those marks. Units moved or changed after place() would not match the occupancy map, so it is
 * called again in each case that places units for a hit.
 */
#include <gtest/gtest.h>

#include "combat/spell_targets.h"
#include "map/ai_planning.h"
#include "map/move_range.h"
#include "map/unit_records.h"
#include "range_grid_cells.h"
#include "spell_fixture.h"

namespace {

using namespace spelltest;

using SpellTargetsTest = SpellTest;

// Casting ranges around a 2 x 2 leader; the 3-cell border of the 40 x 40 map is never marked.
TEST_F(SpellTargetsTest, RangeMarksTheDistanceAroundTheFootprint) {
    // Distance is counted in steps along x and y from the nearest footprint cell: with range 3
    // around (10, 10), cell (9, 8) is 1 + 2 = 3 away and in, (9, 7) is 4 away and out. Half the
    // level, rounded down, is added, so level 15 gives 3 + 7 = 10 and level 1 gives 3. Item 115
    // adds 2.
    struct Case {
        const char* name;
        int x, y;
        uint8_t spell;
        int level;
        uint8_t item;
        std::vector<std::pair<int, int>> in, out;
    } cases[] = {
        {"range 0 is the footprint",
         10,
         10,
         8,
         0,
         0,
         {{10, 10}, {11, 11}},
         {{9, 10}, {12, 10}, {10, 12}, {10, 9}}},
        {"range 3",
         10,
         10,
         14,
         0,
         0,
         {{7, 10}, {14, 11}, {9, 8}, {10, 7}, {11, 14}},
         {{6, 10}, {15, 11}, {9, 7}, {10, 6}, {12, 14}}},
        {"level 15 adds 7", 18, 18, 14, 15, 0, {{8, 18}, {29, 19}}, {{7, 18}, {30, 19}}},
        {"level 1 adds nothing", 18, 18, 14, 1, 0, {{15, 18}}, {{14, 18}}},
        {"an item's range bonus", 18, 18, 14, 0, 115, {{13, 18}}, {{12, 18}}},
        {"top-left border", 4, 4, 14, 0, 0, {{3, 4}, {4, 3}}, {{2, 4}, {4, 2}, {1, 4}}},
        {"bottom-right border", 34, 34, 14, 0, 0, {{36, 35}, {35, 36}}, {{37, 35}, {35, 37}}},
        {"no range for summons", 18, 18, 34, 0, 0, {}, {{18, 18}, {19, 19}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty grid, so that marks of the case before cannot satisfy or
        // spoil its checks.
        MAP_CostGridClear(0);
        UnitRecord& u = caster_or_target(0, c.x, c.y, 1);
        set_level(u, c.spell, c.level);
        u.equipment[0] = c.item;
        MAG_RangeMark(0, c.spell);
        for (auto [x, y] : c.in) EXPECT_TRUE(marked(x, y)) << x << "," << y;
        for (auto [x, y] : c.out) EXPECT_FALSE(marked(x, y)) << x << "," << y;
    }
}

TEST_F(SpellTargetsTest, RangeZeroMarksExactlyTheFootprint) {
    caster_or_target(0, 10, 10, 1);
    MAG_RangeMark(0, 11);
    // The exact count catches stray marks that the sample cells of the test above would miss.
    EXPECT_EQ(marked_count(), 4);
}

// Diamonds of the area around the chosen cell: area + level / 2 + item bonus - 1.
TEST_F(SpellTargetsTest, AreaDiamondSize) {
    struct Case {
        const char* name;
        int level;
        uint8_t item;
        int radius;
    } cases[] = {
        {"fireball at level 0", 0, 0, 11}, {"level 3", 3, 0, 12}, {"item bonus 2", 0, 115, 13}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MAP_CostGridClear(0);
        UnitRecord& u = caster_or_target(0, 5, 5, 1);
        set_level(u, 1, c.level);
        u.equipment[0] = c.item;
        EXPECT_EQ(MAG_AreaGet(0, 1), c.radius);
        MAG_AreaMark(0, 1, 20, 20);
        // A diamond of radius r has 2r(r + 1) + 1 cells, 265 for r = 11. The centre (20, 20) is
        // far enough from the border for the largest radius, 13, so none are cut off.
        EXPECT_EQ(marked_count(), 2 * c.radius * (c.radius + 1) + 1);
        EXPECT_TRUE(marked(20 - c.radius, 20));
        EXPECT_FALSE(marked(20 - c.radius - 1, 20));
        EXPECT_TRUE(marked(20, 20 + c.radius));
        EXPECT_FALSE(marked(20, 20 + c.radius + 1));
    }
    // Areas 128 and 129 in the table are codes for single targets and not sizes. The formula is
    // skipped for them, and the item bonus still worn from the last case adds nothing.
    EXPECT_EQ(MAG_AreaGet(0, 0), 0);   // whole unit
    EXPECT_EQ(MAG_AreaGet(0, 14), 0);  // one member
}

TEST_F(SpellTargetsTest, AreaStopsAtTheBorderSoUnitsThereAreNotHit) {
    caster_or_target(0, 20, 20, 1);
    caster_or_target(1, 1, 10, 2);  // inside the border
    caster_or_target(2, 3, 12, 2);  // on the first inner column
    place();
    // 12 + 15 / 2 - 1 = 18, with the half rounded down to 7. Both targets are well within that
    // distance, so only the border can spare unit 1.
    set_level(unit_table[0], 1, 15);  // radius 18 from (10, 11) reaches column 0
    MAG_AreaMark(0, 1, 10, 11);
    EXPECT_FALSE(marked(2, 11));
    EXPECT_TRUE(marked(3, 11));
    EXPECT_EQ(unit_table[1].leader_hit, 0);
    EXPECT_EQ(unit_table[2].leader_hit, 4);
}

// Single targets: the member on the cell, or the whole unit.
TEST_F(SpellTargetsTest, SingleTargetHitsTheMemberOrTheUnit) {
    // For single targets leader_hit is 1 and not a count of cells. In soldier_hit, bit k - 1
    // stands for soldier k: the one at x = 24 is soldier 3, giving 0x04.
    struct Case {
        const char* name;
        uint8_t spell;
        int cell_x;
        uint32_t flags;
        int leader_hit;
        int soldier_hit;
    } cases[] = {
        {"blast on a soldier hits that soldier", 14, 24, 0, 0, 0x04},
        {"blast on the leader hits the leader", 14, 21, 0, 1, 0},
        {"fire on a soldier hits the whole unit", 0, 24, 0, 1, 0x07},
        {"fire on a leader-only unit", 0, 21, UNIT_F_LEADER_ONLY, 1, 0},
        {"an empty cell hits nothing", 0, 30, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        caster_or_target(0, 10, 10, 1);
        // The fourth soldier is fallen, so a hit on the whole unit gives 0x07 and not 0x0F.
        UnitRecord& t = caster_or_target(1, 20, 20, 2, FOOT_TROOP, {10, 10, 10, -1});
        t.flags = c.flags;
        place();
        MAP_CostGridClear(0);
        MAG_AreaMark(0, c.spell, static_cast<uint8_t>(c.cell_x), 20);
        EXPECT_EQ(t.leader_hit, c.leader_hit);
        EXPECT_EQ(t.soldier_hit, c.soldier_hit);
        EXPECT_EQ(unit_table[0].leader_hit, 0);
    }
}

TEST_F(SpellTargetsTest, ProtectedUnitsAreSparedByThoseWhoRespectThem) {
    // The target is spared only when the caster has bit 0x04 and the target bit 0x02 in
    // ai_params[0]; either one alone changes nothing. Spell 29, a heal in the table, ignores the
    // protection.
    struct Case {
        uint8_t caster_ai, target_ai, spell;
        int leader_hit;
    } cases[] = {
        {0x04, 0x02, 0, 1 - 1}, {0x00, 0x02, 0, 1}, {0x04, 0x00, 0, 1}, {0x04, 0x02, 29, 1}};
    for (const Case& c : cases) {
        UnitRecord& a = caster_or_target(0, 10, 10, 1);
        a.ai_params[0] = c.caster_ai;
        UnitRecord& t = caster_or_target(1, 20, 20, 2);
        t.ai_params[0] = c.target_ai;
        place();
        MAG_AreaMark(0, c.spell, 20, 20);
        EXPECT_EQ(t.leader_hit, c.leader_hit)
            << int(c.caster_ai) << " " << int(c.target_ai) << " " << int(c.spell);
    }
}

// Earthquake (radius 21 from the caster's corner covers the map): enemies only, never airborne
// commanders or airborne troops.
TEST_F(SpellTargetsTest, EarthquakeLeavesTheAirborneAlone) {
    caster_or_target(0, 18, 18, 1);
    caster_or_target(1, 10, 10, 2, FOOT_TROOP, {10, 10});
    UnitRecord& fly = caster_or_target(2, 25, 10, 2, FOOT_TROOP, {10});
    fly.class_code = FLYER;
    caster_or_target(3, 10, 25, 2, WING_TROOP, {10, 10});
    caster_or_target(4, 25, 25, 1, FOOT_TROOP, {10});  // an ally
    place();
    MAG_AreaMark(0, 8, 18, 18);
    EXPECT_EQ(unit_table[1].leader_hit, 4);
    EXPECT_EQ(unit_table[1].soldier_hit, 0x03);
    // Unit 2 is well inside the radius. Its airborne commander spares the whole unit, even
    // soldiers of a ground troop, while in unit 3 a walking commander is hit and only the airborne
    // troop is spared.
    EXPECT_EQ(unit_table[2].leader_hit, 0);
    EXPECT_EQ(unit_table[2].soldier_hit, 0);
    EXPECT_EQ(unit_table[3].leader_hit, 4);
    EXPECT_EQ(unit_table[3].soldier_hit, 0);
    EXPECT_EQ(unit_table[4].leader_hit, 0);
    EXPECT_EQ(unit_table[0].leader_hit, 0);
}

TEST_F(SpellTargetsTest, TurnUndeadTakesOnlySoldiersOfTheUndeadCategories) {
    // The neighbours 15 and 17 make sure that 16 is matched exactly and not as part of a range.
    const struct {
        uint8_t category;
        int soldier_hit;
    } cases[] = {{16, 0x01}, {25, 0x01}, {26, 0x01}, {15, 0}, {17, 0}, {0, 0}};
    for (const auto& c : cases) {
        caster_or_target(0, 18, 18, 1);
        // Leader and soldier both stand inside the radius of 17, so leader_hit stays 0 because of
        // the rule and not the distance.
        UnitRecord& t = caster_or_target(1, 14, 18, 2, FOOT_TROOP, {10});
        t.category = c.category;
        place();
        MAG_AreaMark(0, 11, 18, 18);
        EXPECT_EQ(t.leader_hit, 0) << int(c.category);
        EXPECT_EQ(t.soldier_hit, c.soldier_hit) << int(c.category);
    }
}

TEST_F(SpellTargetsTest, ConfusedCasterHitsAlliesButNeverItself) {
    UnitRecord& c = caster_or_target(0, 18, 18, 1);
    caster_or_target(1, 20, 18, 1);
    caster_or_target(2, 16, 18, 2);
    place();
    // The centre (19, 19) is one of the caster's own cells, so the caster would be hit if it were
    // not left out explicitly.
    MAG_AreaMark(0, 1, 19, 19);
    EXPECT_EQ(unit_table[1].leader_hit, 0);
    EXPECT_NE(unit_table[2].leader_hit, 0);
    c.flags |= UNIT_F_CONFUSE;
    MAG_AreaMark(0, 1, 19, 19);
    EXPECT_EQ(unit_table[0].leader_hit, 0);
    EXPECT_NE(unit_table[1].leader_hit, 0);
    EXPECT_NE(unit_table[2].leader_hit, 0);
    // The flag is cleared first, so the last checks show that the berserk turn effect alone also
    // opens allies to the spell.
    c.flags &= ~UNIT_F_CONFUSE;
    c.turn_effects[TURN_BERSERK] = 1;
    MAG_AreaMark(0, 1, 19, 19);
    EXPECT_EQ(unit_table[0].leader_hit, 0);
    EXPECT_NE(unit_table[1].leader_hit, 0);
}

TEST_F(SpellTargetsTest, LeaderHitMarkCountsTheCoveredCells) {
    caster_or_target(0, 5, 5, 1);
    UnitRecord& t = caster_or_target(1, 20, 20, 2, FOOT_TROOP, {10, 10});
    place();
    // Blizzard at level 0: radius 6.
    EXPECT_EQ(MAG_AreaGet(0, 3), 6);
    // From (15, 20) the leader's cells are 5, 6, 6 and 7 away, so three of the four are covered.
    MAG_AreaMark(0, 3, 15, 20);
    EXPECT_EQ(t.leader_hit, 3);  // (21, 21) is 7 away
    EXPECT_EQ(MAG_CellCount(1, 0, 0), 3);
    EXPECT_EQ(t.soldier_hit, 0);  // soldier 1 at (22, 20) is 7 away
    // One column further right, (21, 21) and soldier 1 at (22, 20) are both exactly 6 away and
    // come in.
    MAG_AreaMark(0, 3, 16, 20);
    EXPECT_EQ(t.leader_hit, 4);
    EXPECT_EQ(t.soldier_hit, 0x01);  // soldier 2 at (23, 20) is 7 away
}

TEST_F(SpellTargetsTest, WaterCellsCountOnlyForTheGroundedOnWaterOrRiverside) {
    UnitRecord& t = caster_or_target(1, 20, 20, 2);
    // With every cell marked, the plain count is the whole 2 x 2 footprint, and any lower number
    // comes from the water test that the last argument turns on.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) testsupport::set_range(y * 40 + x, RANGE_MARK);
    maptest::set_terrain(20, 20, 6);
    maptest::set_terrain(21, 20, 19);
    maptest::set_terrain(20, 21, 5);
    EXPECT_EQ(MAG_CellCount(1, 0, 0), 4);
    EXPECT_EQ(MAG_CellCount(1, 0, 1), 2);
    t.class_code = FLYER;
    // An airborne commander has no water cells whatever the terrain below.
    EXPECT_EQ(MAG_CellCount(1, 0, 1), 0);
    // A unit or member number that does not exist counts as 0 cells.
    EXPECT_EQ(MAG_CellCount(52, 0, 0), 0);
    EXPECT_EQ(MAG_CellCount(1, 9, 0), 0);
}

// The cursor test of the single-target rules.
TEST_F(SpellTargetsTest, TargetCheckByRule) {
    // The answer is 2 for an allowed cell and 0 for a refused one. The targets byte decides: 0x83
    // takes any member of an enemy, 0x81 only an enemy leader, 0x82 the caster's own side with the
    // caster itself. Confusion opens the other side too, but never lets an 0x83 spell take the
    // caster. Hiding opens allies only while ai_planning is set.
    struct Case {
        const char* name;
        uint8_t spell;
        int x, y;
        uint32_t caster_flags;
        uint8_t hide;
        uint8_t planning;
        int want;
    } cases[] = {
        {"enemy leader, 0x83", 0, 20, 20, 0, 0, 0, 2},
        {"enemy soldier, 0x83", 0, 22, 20, 0, 0, 0, 2},
        {"ally, 0x83", 0, 14, 14, 0, 0, 0, 0},
        {"the caster itself, 0x83", 0, 10, 10, 0, 0, 0, 0},
        {"an empty cell is not unit 0", 0, 16, 16, 0, 0, 0, 0},
        {"an unmarked enemy", 0, 30, 30, 0, 0, 0, 0},
        {"enemy leader, 0x81", 17, 20, 20, 0, 0, 0, 2},
        {"enemy soldier, 0x81", 17, 22, 20, 0, 0, 0, 0},
        {"ally, 0x81", 17, 14, 14, 0, 0, 0, 0},
        {"ally while hiding and planning, 0x81", 17, 14, 14, 0, 1, 1, 2},
        {"ally while hiding, not planning, 0x83", 0, 14, 14, 0, 1, 0, 0},
        {"ally while hiding and planning, 0x83", 0, 14, 14, 0, 1, 1, 2},
        {"ally, 0x82", 20, 14, 14, 0, 0, 0, 2},
        {"the caster itself, 0x82", 20, 10, 10, 0, 0, 0, 2},
        {"enemy, 0x82", 20, 20, 20, 0, 0, 0, 0},
        {"enemy by a confused caster, 0x82", 20, 20, 20, UNIT_F_CONFUSE, 0, 0, 2},
        {"ally by a confused caster, 0x83", 0, 14, 14, UNIT_F_CONFUSE, 0, 0, 2},
        {"itself by a confused caster, 0x83", 0, 10, 10, UNIT_F_CONFUSE, 0, 0, 0},
        {"no target rule", 33, 20, 20, 0, 0, 0, 0},
        {"a summon anywhere", 34, 2, 2, 0, 0, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Unit 0 is an enemy inside the range, so reading an empty cell as unit 0 would show.
        caster_or_target(0, 18, 12, 2);
        UnitRecord& a = caster_or_target(5, 10, 10, 1);
        a.flags = c.caster_flags;
        a.turn_effects[TURN_HIDE] = c.hide;
        caster_or_target(1, 20, 20, 2, FOOT_TROOP, {10});
        caster_or_target(2, 14, 14, 1);
        caster_or_target(3, 30, 30, 2);
        place();
        ai_planning = c.planning;
        MAP_CostGridClear(0);
        // The marks are set by hand, so the result does not depend on a spell's range. They leave
        // out unit 3 at (30, 30) and the summon cell (2, 2), which needs no mark.
        for (int y = 3; y < 26; ++y)
            for (int x = 3; x < 26; ++x) testsupport::set_range(y * 40 + x, RANGE_MARK);
        EXPECT_EQ(MAG_TargetCheck(5, c.spell, static_cast<uint8_t>(c.x), static_cast<uint8_t>(c.y)),
                  c.want);
    }
}

TEST_F(SpellTargetsTest, AreaSpellCellNeedsAMarkedCell) {
    caster_or_target(0, 10, 10, 1);
    MAG_RangeMark(0, 1);  // range 9
    // Nobody stands on this cell: an area spell needs only the mark. Column 20 is 9 away from the
    // leader's right column 11, and column 21 is 10 away.
    EXPECT_EQ(MAG_TargetCheck(0, 1, 20, 10), 2);
    EXPECT_EQ(MAG_TargetCheck(0, 1, 21, 10), 0);
    EXPECT_EQ(MAG_TargetCheck(0, 1, 255, 255), 0);
}

TEST_F(SpellTargetsTest, RelocationNeedsAMarkedFreeFootprintForTheMovedUnit) {
    UnitRecord& c = caster_or_target(0, 10, 10, 1);
    caster_or_target(1, 30, 30, 1);
    caster_or_target(2, 16, 10, 2);
    place();
    MAG_RangeMark(0, 56);
    // The unit to be moved is taken from the caster's waypoints[1][0], and it is that unit's
    // footprint that has to fit, not the caster's.
    c.waypoints[1][0] = 1;
    EXPECT_EQ(MAG_TargetCheck(0, 56, 13, 10), 2);
    // The 2 x 2 footprint would cover columns 15 and 16, and unit 2 begins at column 16.
    EXPECT_EQ(MAG_TargetCheck(0, 56, 15, 10), 0);  // overlaps unit 2
    EXPECT_EQ(MAG_TargetCheck(0, 56, 1, 1), 0);    // nothing marked
    // 255 stands for no chosen unit, so a cell that was accepted before is now refused.
    c.waypoints[1][0] = 255;
    EXPECT_EQ(MAG_TargetCheck(0, 56, 13, 10), 0);
}

TEST_F(SpellTargetsTest, SelfDestructCollectsTheTargetsOfItsRange) {
    caster_or_target(0, 10, 10, 1);
    caster_or_target(1, 14, 10, 2);
    caster_or_target(2, 30, 30, 2);
    place();
    // For this spell marking the range also fills in the hits, with no MAG_AreaMark call. With
    // range 10, all four cells of unit 1 are covered and unit 2 is far outside.
    MAG_RangeMark(0, 58);
    EXPECT_EQ(unit_table[1].leader_hit, 4);
    EXPECT_EQ(unit_table[2].leader_hit, 0);
}

TEST_F(SpellTargetsTest, UnknownCasterOrSpellMarksNothing) {
    caster_or_target(0, 10, 10, 1);
    // Unit 52 and spell 59 are each paired with a valid partner, so each check has to work by
    // itself.
    MAG_RangeMark(52, 0);
    MAG_RangeMark(0, 59);
    MAG_AreaMark(0, 59, 10, 10);
    MAG_AreaMark(52, 1, 10, 10);
    EXPECT_EQ(marked_count(), 0);
    EXPECT_EQ(MAG_TargetCheck(52, 0, 10, 10), 0);
    EXPECT_EQ(MAG_TargetCheck(0, 59, 10, 10), 0);
}

}  // namespace
