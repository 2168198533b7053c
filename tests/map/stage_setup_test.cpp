#include "map/stage_setup.h"

#include <cstring>

#include "combat/spell_table.h"
#include "core/core.h"
#include "core/data_prepare.h"
#include "core/emu_memory.h"
#include "datakit/console_data_writer.h"
#include "datakit/unit_data_writer.h"
#include "map/class_tables.h"
#include "map/move_range.h"
#include "map/unit_params.h"
#include "map/unit_placement.h"
#include "map/unit_records.h"
#include "map_fixture.h"
#include "platform/window.h"

namespace {

using datakit::ScenarioEntryDesc;
using datakit::ScenarioUnitDesc;

class StageSetupTest : public maptest::MapFixture {
protected:
    void SetUp() override {
        MapFixture::SetUp();
        std::memset(game_flags, 0, sizeof game_flags);
        resume_kind = 0;
        play_mode = 0;
        scenario_part = 1;
        scenario_number = 1;
        sides_swapped = 0;
        UNIT_GameInit();
        std::array<std::array<uint8_t, 2>, 256> points{};
        for (int p = 0; p < 256; ++p)
            points[p] = {static_cast<uint8_t>(4 + p % 16), static_cast<uint8_t>(4 + p / 16)};
        datakit::place_point_table(points);
    }

    void load(const ScenarioEntryDesc& s) {
        // Clear what an earlier entry left, then place the new one.
        auto old = work_span(0x60000, 0x8000);
        std::memset(old.data(), 0, old.size());
        ASSERT_TRUE(datakit::place_scenario_entry(datakit::scenario_entry(s)));
    }

    // One computer unit of class 0 at level 5 with `count` soldiers of troop 0, staged.
    void stage_enemy_with_soldiers(uint8_t count, int full) {
        ScenarioEntryDesc s;
        ScenarioUnitDesc e = enemy(0, 20, 5);
        e.soldier_count = count;
        e.troop_class = 0;
        s.units = {e};
        load(s);
        UNIT_StageUnitSet(full);
    }

    static ScenarioUnitDesc enemy(uint16_t cls, uint8_t point, uint8_t level) {
        ScenarioUnitDesc u;
        u.character_id = 30;
        u.class_code = cls;
        u.point = point;
        u.side = 2;
        u.level = level;
        return u;
    }
};

TEST_F(StageSetupTest, HeroesWithAndWithoutPoints) {
    ScenarioEntryDesc s;
    s.deployment.heroes = {{0, 255}, {1, 17}};
    s.deployment.squares = {2, 3};
    load(s);
    UNIT_StageUnitSet(1);
    EXPECT_EQ(deploy_unit_count, 2);
    EXPECT_EQ(deploy_units[0].unit, 0);
    EXPECT_EQ(deploy_units[0].fixed, 0);
    EXPECT_EQ(deploy_units[1].fixed, 1);
    EXPECT_EQ(deploy_units[2].unit, 255);
    EXPECT_TRUE(unit_table[0].flags & UNIT_F_NOT_DEPLOYED);
    EXPECT_FALSE(unit_table[1].flags & UNIT_F_NOT_DEPLOYED);
    EXPECT_EQ(unit_table[1].cell_x[0], 4 + 17 % 16);
    EXPECT_EQ(unit_table[1].cell_y[0], 4 + 17 / 16);
    EXPECT_EQ(unit_table[1].side, 1);
    EXPECT_EQ(deploy_square_count, 2);
    EXPECT_EQ(deploy_squares[1].x, 7);
    EXPECT_EQ(deploy_squares[1].unit, 255);
    EXPECT_TRUE(unit_table[2].flags & UNIT_F_EMPTY);
    EXPECT_EQ(unit_table[0].mp, unit_table[0].max_mp);
}

// Points are read only from a view of the whole point table; one byte short, every point is (0, 0).
TEST_F(StageSetupTest, PointsComeOnlyFromAWholePointTable) {
    for (std::size_t cut : {0u, 1u}) {
        SCOPED_TRACE(cut);
        if (cut) point_table = point_table.first(POINT_TABLE_SIZE - cut);
        ScenarioEntryDesc s;
        s.deployment.squares = {255, 17};
        load(s);
        UNIT_StageUnitSet(1);
        ASSERT_EQ(deploy_square_count, 2);
        EXPECT_EQ(deploy_squares[0].x, cut ? 0 : 4 + 255 % 16);
        EXPECT_EQ(deploy_squares[0].y, cut ? 0 : 4 + 255 / 16);
        EXPECT_EQ(deploy_squares[1].x, cut ? 0 : 4 + 17 % 16);
        EXPECT_EQ(deploy_squares[1].y, cut ? 0 : 4 + 17 / 16);
    }
}

TEST_F(StageSetupTest, ExtraHeroesFollowFlag22) {
    ScenarioEntryDesc s;
    s.deployment.extra_heroes = {2, 5, 7};
    load(s);
    game_flags[2] = 0x40;
    UNIT_StageUnitSet(1);
    ASSERT_EQ(deploy_unit_count, 1);
    EXPECT_EQ(unit_table[deploy_units[0].unit].character_id, 5);
    game_flags[2] = 0;
    UNIT_StageUnitSet(1);
    ASSERT_EQ(deploy_unit_count, 2);
    EXPECT_EQ(unit_table[deploy_units[0].unit].character_id, 2);
    EXPECT_EQ(unit_table[deploy_units[1].unit].character_id, 7);
}

TEST_F(StageSetupTest, StoryGuestSetsFlag25AndLeavesTheDeployment) {
    ScenarioEntryDesc s;
    s.deployment.heroes = {{0, 255}, {1, 255}};
    s.deployment.story_point = 40;
    s.deployment.story_guests = {1, 4, 9};  // 4 has no flag, 9 is outside 1..5
    load(s);
    UNIT_StageUnitSet(1);
    EXPECT_EQ(game_flags[3] & 0x02, 0x02);
    const int g = UNIT_IdSearch(1);
    ASSERT_GE(g, 0);
    EXPECT_EQ(unit_table[g].side, 3);
    EXPECT_TRUE(unit_table[g].flags & UNIT_F_LYING);
    EXPECT_FALSE(unit_table[g].flags & UNIT_F_NOT_DEPLOYED);
    EXPECT_EQ(unit_table[g].cell_x[0], 4 + 40 % 16);
    EXPECT_EQ(deploy_unit_count, 1);
    EXPECT_EQ(deploy_units[0].unit, 0);
    EXPECT_EQ(deploy_units[1].unit, 255);
}

TEST_F(StageSetupTest, StoryGuestWithoutAUnitIsSkipped) {
    ScenarioEntryDesc s;
    s.deployment.heroes = {{0, 255}};
    s.deployment.story_guests = {2};
    load(s);
    game_flags[3] = 0x04;  // hero 2's story flag, but hero 2 is not on the stage
    UNIT_StageUnitSet(1);
    EXPECT_EQ(deploy_unit_count, 1);
    EXPECT_EQ(unit_table[0].side, 1);
}

TEST_F(StageSetupTest, ComputerUnitFromItsRecord) {
    ScenarioEntryDesc s;
    ScenarioUnitDesc e = enemy(0, 20, 10);
    e.stat_offsets = {2, -1, 0, 0, 0, 0};
    e.soldier_count = 3;
    e.troop_class = 35;  // movement 8, below the class's 12
    e.spell_bank0 = 1u << 5;
    e.flags = 0x1000;
    e.ai_params = {1, 2, 3, 4, 5, 6, 7, 8};
    e.stance = 1;
    e.formation = 2;
    s.units = {e};
    load(s);
    UNIT_StageUnitSet(1);
    const UnitRecord& u = unit_table[0];
    EXPECT_EQ(u.character_id, 30);
    EXPECT_EQ(u.side, 2);
    EXPECT_EQ(u.category, troop_class_table[35].category);
    EXPECT_EQ(u.movement, 8);
    EXPECT_EQ(u.flags, 0x1000u);
    EXPECT_EQ(u.ai_params[7], 8);
    EXPECT_EQ(u.stance, 1);
    EXPECT_EQ(u.formation, 2);
    EXPECT_EQ(u.soldier_count, 3);
    EXPECT_EQ(u.alive_mask, 0x07);
    EXPECT_EQ(u.hp[3], 10);
    EXPECT_EQ(u.hp[4], 0);
    EXPECT_EQ(u.facing[0], 0);  // side 2 faces +x
    EXPECT_EQ(u.facing[1], 0);
    // Base row 0 (32, 15) plus the offsets, plus the class growth share of level 10.
    const int f = 10 * 65536 / 99;
    EXPECT_EQ(u.base_at, 34 + class_table[0].growth[2] * f / 65536);
    EXPECT_EQ(u.base_df, 14 + class_table[0].growth[3] * f / 65536);
    EXPECT_EQ(u.at, u.base_at);
    EXPECT_EQ(u.next_level_exp, 36);
    EXPECT_EQ(u.command_at,
              1 + class_table[0].growth[0] * f / 65536 + troop_class_table[35].command_at_bonus);
    const int learn = spell_table[5].learning_level;
    int want = 10 - learn;
    if (want < 0) want = 1;
    if (want > 15) want = 15;
    EXPECT_EQ(u.spell_levels[2] >> 4, want);
    EXPECT_EQ(u.hp[0], u.max_hp);
}

TEST_F(StageSetupTest, SpellLevelsOfComputerUnits) {
    const int learn = spell_table[2].learning_level;
    struct Case {
        int level, want;
    } cases[] = {{learn > 0 ? learn : 1, learn > 0 ? 0 : 1 - learn},
                 {learn + 20 <= 99 ? learn + 20 : 99, 15},
                 {learn > 1 ? learn - 1 : 1, learn > 1 ? 1 : 1 - learn}};
    for (const Case& c : cases) {
        ScenarioEntryDesc s;
        ScenarioUnitDesc e = enemy(0, 20, static_cast<uint8_t>(c.level));
        e.spell_bank0 = 1u << 2;
        s.units = {e};
        load(s);
        UNIT_StageUnitSet(1);
        EXPECT_EQ(unit_table[0].spell_levels[1] & 15, c.want > 15 ? 15 : c.want) << c.level;
    }
}

TEST_F(StageSetupTest, MonsterUnit) {
    ScenarioEntryDesc s;
    s.units = {enemy(0xA000, 20, 50)};  // bit 13 ignored: monster row 0
    load(s);
    UNIT_StageUnitSet(1);
    const UnitRecord& u = unit_table[0];
    const MonsterClassRecord& m = monster_class_table[0];
    EXPECT_EQ(u.next_level_exp, 0xFFFF);
    EXPECT_EQ(u.category, m.category);
    EXPECT_EQ(u.movement, m.movement);
    EXPECT_EQ(u.leader_size, m.size);
    EXPECT_EQ(u.leader_resist[0], resistance_rows[m.resist_row][0]);
    EXPECT_NE(u.spells[0] | u.spells[1], 0u);  // spell row 40
}

TEST_F(StageSetupTest, RecordCountIsASignedByte) {
    ScenarioEntryDesc s;
    s.units = {enemy(0, 20, 5)};
    s.unit_count_override = 0x80;
    load(s);
    UNIT_StageUnitSet(1);
    EXPECT_TRUE(unit_table[0].flags & UNIT_F_EMPTY);
    s.unit_count_override = 0x101;  // only the low byte counts
    load(s);
    UNIT_StageUnitSet(1);
    EXPECT_FALSE(unit_table[0].flags & UNIT_F_EMPTY);
}

TEST_F(StageSetupTest, MoreRecordsThanUnitSlotsAreDropped) {
    ScenarioEntryDesc s;
    s.deployment.heroes = {{0, 255}};
    for (int i = 0; i < 60; ++i) s.units.push_back(enemy(static_cast<uint16_t>(i), 20, 3));
    s.unit_count_override = 60;
    load(s);
    UNIT_StageUnitSet(1);
    for (const UnitRecord& u : unit_table) EXPECT_FALSE(u.flags & UNIT_F_EMPTY);
    EXPECT_EQ(unit_table[51].class_code, 50);
}

TEST_F(StageSetupTest, BadValuesFromRecordsAreBroughtIntoRange) {
    ScenarioEntryDesc s;
    ScenarioUnitDesc e = enemy(0x1FFF, 20, 0);  // class row past the table, level 0
    e.stance = 9;
    e.formation = 200;
    e.soldier_count = 40;
    e.troop_class = 0x7FFF;
    s.units = {e};
    load(s);
    UNIT_StageUnitSet(1);
    const UnitRecord& u = unit_table[0];
    EXPECT_EQ(u.level, 1);
    EXPECT_EQ(u.stance, 0);
    EXPECT_EQ(u.formation, 0);
    EXPECT_EQ(u.soldier_count, 8);
    EXPECT_EQ(u.leader_size, class_table[0].size);
}

TEST_F(StageSetupTest, TooManyDeploymentEntriesAreClamped) {
    ScenarioEntryDesc s;
    for (int i = 0; i < 30; ++i) s.deployment.heroes.push_back({static_cast<uint8_t>(i % 19), 255});
    for (int i = 0; i < 40; ++i) s.deployment.squares.push_back(static_cast<uint8_t>(i));
    load(s);
    UNIT_StageUnitSet(1);
    EXPECT_EQ(deploy_unit_count, DEPLOY_UNIT_MAX);
    EXPECT_EQ(deploy_square_count, DEPLOY_SQUARE_MAX);
}

TEST_F(StageSetupTest, PlayerMovementIsNotLoweredByTheTroop) {
    ScenarioEntryDesc s;
    ScenarioUnitDesc ally = enemy(0, 20, 5);
    ally.side = 1;
    ally.soldier_count = 2;
    ally.troop_class = 35;  // troop movement 8, class movement 12
    ScenarioUnitDesc foe = ally;
    foe.side = 2;
    ScenarioUnitDesc fast = ally;
    fast.side = 2;
    fast.troop_class = 0;  // troop movement 14 is above the class's 12
    s.units = {ally, foe, fast};
    load(s);
    UNIT_StageUnitSet(1);
    EXPECT_EQ(unit_table[0].movement, 12);
    EXPECT_EQ(unit_table[1].movement, 8);
    EXPECT_EQ(unit_table[2].movement, 12);
}

TEST_F(StageSetupTest, NextLevelExperienceAtTierLevels) {
    for (auto [level, want] : {std::pair{10, 36}, std::pair{15, 45}}) {
        UNIT_GameInit();
        hero_table[0].level = static_cast<uint8_t>(level);
        ScenarioEntryDesc s;
        s.deployment.heroes = {{0, 3}};
        load(s);
        UNIT_StageUnitSet(1);
        EXPECT_EQ(unit_table[0].next_level_exp, want) << level;
    }
}

TEST_F(StageSetupTest, TalkPartDoesNotPositionMembers) {
    ScenarioEntryDesc s;
    ScenarioUnitDesc e = enemy(0, 20, 5);
    e.soldier_count = 2;
    e.troop_class = 0;
    s.units = {e};
    load(s);
    scenario_part = 0;
    UNIT_StageUnitSet(0);
    const UnitRecord& u = unit_table[0];
    EXPECT_EQ(u.cell_x[0], 0);
    EXPECT_EQ(u.hp[0], u.max_hp);  // restored because the part is not 1
    EXPECT_EQ(u.hp[1], 10);
}

TEST_F(StageSetupTest, SidesSwappedExchangesFacings) {
    sides_swapped = 1;
    ScenarioEntryDesc s;
    s.deployment.heroes = {{0, 3}};
    s.units = {enemy(0, 20, 5)};
    s.units[0].side = 4;
    load(s);
    UNIT_StageUnitSet(1);
    EXPECT_EQ(unit_table[0].facing[0], 1);
    EXPECT_EQ(unit_table[1].facing[0], 0);
}

TEST_F(StageSetupTest, HeroStoreCopiesLevelsAndCountsDowns) {
    ScenarioEntryDesc s;
    s.deployment.heroes = {{0, 3}, {2, 4}};
    load(s);
    UNIT_StageUnitSet(1);
    unit_table[0].level = 12;
    unit_table[0].experience = 7;
    unit_table[0].equipment[1] = 9;
    unit_table[1].hp[0] = 0;
    const uint8_t downs0 = hero_table[0].times_down;
    const uint8_t downs2 = hero_table[2].times_down;
    UNIT_HeroRecordStore();
    EXPECT_EQ(hero_table[0].level, 12);
    EXPECT_EQ(hero_table[0].experience, 7);
    EXPECT_EQ(hero_table[0].equipment[1], 9);
    EXPECT_EQ(hero_table[0].times_down, downs0);
    EXPECT_EQ(hero_table[2].times_down, downs2 + 1);
    // In scenario 35 a hero whose story flag is set is not counted.
    scenario_number = 35;
    game_flags[3] = 0x04;
    UNIT_HeroRecordStore();
    EXPECT_EQ(hero_table[2].times_down, downs2 + 1);
}

TEST_F(StageSetupTest, DeployPointSetRebuildsListsForLoadedUnits) {
    ScenarioEntryDesc s;
    s.deployment.heroes = {{0, 255}, {1, 255}};
    s.deployment.squares = {0, 2};
    load(s);
    UNIT_StageUnitSet(1);
    // As after a mid-battle load: hero 1 stands on the second square.
    unit_table[1].flags &= ~UNIT_F_NOT_DEPLOYED;
    unit_table[1].cell_x[0] = 6;
    unit_table[1].cell_y[0] = 4;
    deploy_square_count = 0;
    UNIT_DeployPointSet();
    EXPECT_EQ(deploy_unit_count, 2);
    EXPECT_EQ(deploy_units[1].unit, 1);
    EXPECT_EQ(deploy_square_count, 2);
    EXPECT_EQ(deploy_squares[0].unit, 255);
    EXPECT_EQ(deploy_squares[1].unit, 1);
}

TEST_F(StageSetupTest, BothSetUpsReadTheSameDeploymentEntries) {
    ScenarioEntryDesc s;
    // Point 0 is a real point; only 255 leaves the hero to the player.
    s.deployment.heroes = {{0, 0}, {1, 255}, {2, 7}};
    s.deployment.extra_heroes = {4};
    load(s);
    game_flags[2] &= static_cast<uint8_t>(~0x40);
    UNIT_StageUnitSet(1);
    const DeployUnit want[] = {{0, 1}, {1, 0}, {2, 1}, {3, 0}};
    ASSERT_EQ(deploy_unit_count, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(deploy_units[i].unit, want[i].unit) << "stage set-up, entry " << i;
        EXPECT_EQ(deploy_units[i].fixed, want[i].fixed) << "stage set-up, entry " << i;
    }
    UNIT_DeployPointSet();
    ASSERT_EQ(deploy_unit_count, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(deploy_units[i].unit, want[i].unit) << "after a load, entry " << i;
        EXPECT_EQ(deploy_units[i].fixed, want[i].fixed) << "after a load, entry " << i;
    }
    EXPECT_EQ(deploy_units[4].unit, 255);
}

TEST_F(StageSetupTest, DeploymentListOutsideMemoryMakesNoUnits) {
    auto head = work_span(0x60000, 0x40);
    std::memset(head.data(), 0, head.size());
    head[0x08] = 0x7F;  // deployment list far outside the work memory
    head[0x0C] = 0x7F;
    head[0x1B] = 5;
    UNIT_StageUnitSet(1);
    for (const UnitRecord& u : unit_table) EXPECT_TRUE(u.flags & UNIT_F_EMPTY);
    EXPECT_EQ(deploy_unit_count, 0);
}

}  // namespace

namespace {

class ClassRefreshTest : public StageSetupTest {
protected:
    // Hero 0 staged on the given point, then given troop 0 with three soldiers.
    UnitRecord& hero_with_three_soldiers(uint8_t point) {
        ScenarioEntryDesc s;
        s.deployment.heroes = {{0, point}};
        load(s);
        UNIT_StageUnitSet(1);
        UnitRecord& u = unit_table[0];
        u.troop_class = 0;
        u.soldier_count = 3;
        return u;
    }
};

TEST_F(ClassRefreshTest, ClassParamSetTakesTheSlowerOfClassAndTroop) {
    ScenarioEntryDesc s;
    s.deployment.heroes = {{0, 3}};
    load(s);
    UNIT_StageUnitSet(1);
    UnitRecord& u = unit_table[0];
    u.troop_class = 35;  // movement 8
    u.soldier_count = 2;
    hero_table[0].move_bonus = 3;
    UNIT_ClassParamSet();
    EXPECT_EQ(u.movement, 8 + 3);
    EXPECT_EQ(u.category, troop_class_table[35].category);
    EXPECT_EQ(u.command_at, troop_class_table[35].command_at_bonus + hero_table[0].command_at);
    u.abilities |= UNIT_AB_MOVE5;
    hero_table[0].move_bonus = 95;
    UNIT_ClassParamSet();
    EXPECT_EQ(u.movement, 99);
    // Computer units are left alone.
    unit_table[1] = u;
    unit_table[1].character_id = 40;
    unit_table[1].movement = 4;
    UNIT_ClassParamSet();
    EXPECT_EQ(unit_table[1].movement, 4);
}

TEST_F(ClassRefreshTest, ClassChangeResizesAndReplacesTheUnit) {
    UnitRecord& u = hero_with_three_soldiers(20);
    u.alive_mask = 0x01;  // only soldier 1 left
    u.hp[1] = 10;
    u.cell_x[1] = u.cell_x[0];
    u.cell_y[1] = static_cast<uint8_t>(u.cell_y[0] + 3);
    UNIT_MapOccupyInit(2, 0);
    hero_table[0].class_code = 27;  // a class four cells wide
    UNIT_ClassChangeSet(0);
    EXPECT_EQ(u.class_code, 27);
    EXPECT_EQ(u.leader_size, 4);
    EXPECT_EQ(u.alive_mask, 0x07);
    for (int m = 1; m <= 3; ++m) EXPECT_EQ(u.hp[m], 10);
    EXPECT_EQ(u.turn_scratch, 3);
    EXPECT_EQ(u.next_level_exp, class_table[27].exp_base * (10 + u.level) / 10);
    // Every member stands on its own cells of the rebuilt map.
    EXPECT_EQ(occupancy_map[u.cell_y[0] * map_width + u.cell_x[0]], 0);
    for (int m = 1; m <= 3; ++m) EXPECT_EQ(occupancy_map[u.cell_y[m] * map_width + u.cell_x[m]], 0);
}

}  // namespace

namespace {

// Level share of a monster (growth columns AT, DF, command AT, command DF, HP, MP) on the base
// row of its category, f = level x 65536 / 99; `at` and `df` add growth x level / 99 to the
// record's base values.
TEST_F(StageSetupTest, MonsterValuesAfterTheLevelShare) {
    struct Case {
        uint16_t class_code;
        uint8_t level;
        int base_at, base_df, hp_base, mp_base, command_at, command_df, at, df;
        int strike_base, max_hp, max_mp;
        uint32_t spells0, spells1, abilities;
    } cases[] = {
        // Row 0: base row 5 (36, 15, 30, 19, 1, 1); growth 41, 40, 46, 44, 40, 20; HP 70 %, MP
        // 60 %; spell row 40 (2, 15, 33, 37), ability row 6 (8, 17).
        {0x8000, 50, 56, 35, 50, 29, 24, 23, 56, 35, 3, 35, 17, 0x8004, 0x22, 0x20100},
        // Row 12: base row 10 (29, 15, 35, 15, 1, 1); growth 42, 53, 44, 56, 58, 11; HP 82 %,
        // MP 62 %; spell row 35 (8, 47, 48), ability row 18 (8, 15).
        {0x800C, 50, 50, 41, 64, 20, 23, 29, 50, 41, 5, 52, 12, 0x100, 0x18000, 0x8100},
        {0x800C, 99, 71, 68, 93, 26, 45, 57, 71, 68, 5, 76, 16, 0x100, 0x18000, 0x8100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "class " << c.class_code << " level " << int(c.level));
        ScenarioEntryDesc s;
        s.units = {enemy(c.class_code, 20, c.level)};
        load(s);
        UNIT_StageUnitSet(1);
        const UnitRecord& u = unit_table[0];
        EXPECT_EQ(u.base_at, c.base_at);
        EXPECT_EQ(u.base_df, c.base_df);
        EXPECT_EQ(u.hp_base, c.hp_base);
        EXPECT_EQ(u.mp_base, c.mp_base);
        EXPECT_EQ(u.command_at, c.command_at);
        EXPECT_EQ(u.command_df, c.command_df);
        EXPECT_EQ(u.at, c.at);
        EXPECT_EQ(u.df, c.df);
        EXPECT_EQ(u.strike_base, c.strike_base);
        EXPECT_EQ(u.max_hp, c.max_hp);
        EXPECT_EQ(u.hp[0], c.max_hp);
        EXPECT_EQ(u.max_mp, c.max_mp);
        EXPECT_EQ(u.mp, c.max_mp);
        EXPECT_EQ(u.spells[0], c.spells0);
        EXPECT_EQ(u.spells[1], c.spells1);
        EXPECT_EQ(u.abilities, c.abilities);
    }
}

// Hero 3 (class path row 3: 17, 14, 15, 0, so group 0 is at position 3) takes entry
// 12 + ((class_options >> 3) & 15) of its class list (0, 5, 10, 15 there), 0 read as 1; an
// entry of -1 keeps the class. Only a unit whose category is not 0 changes.
TEST_F(StageSetupTest, StoryGuestHero3TakesItsGroupZeroClass) {
    struct Case {
        uint16_t class_code;
        uint32_t class_options;
        uint16_t want;
    } cases[] = {
        {109, 0x00, 5},                                                      // 0 read as 1
        {109, 0x08, 5}, {109, 0x10, 10}, {109, 0x18, 15}, {109, 0x20, 109},  // entry 16 is -1: kept
        {0, 0x10, 0},  // category 0: no change
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.class_code << " options " << c.class_options);
        UNIT_GameInit();
        hero_table[3].class_code = c.class_code;
        hero_table[3].class_options = c.class_options;
        game_flags[3] = 0x08;  // hero 3's story flag
        ScenarioEntryDesc s;
        s.deployment.heroes = {{3, 255}};
        s.deployment.story_guests = {3};
        load(s);
        UNIT_StageUnitSet(1);
        EXPECT_EQ(hero_table[3].class_code, c.want);
        EXPECT_EQ(unit_table[0].class_code, c.want);
        EXPECT_EQ(unit_table[0].leader_size, class_table[c.want].size);
        EXPECT_EQ(unit_table[0].side, 3);
    }
}

// Hero 5 in a class of category 14 takes entry (class_options & 15) of its class list
// (43, 47, 52, 56, 2, 7, 12, -1), 0 read as 1; -1 or a unit of another category keeps it.
TEST_F(StageSetupTest, StoryGuestHero5TakesTheEntryOfItsOptions) {
    struct Case {
        uint16_t class_code;  // 65: category 14; 52: category 31
        uint32_t class_options;
        uint16_t want;
    } cases[] = {
        {65, 0x0, 47}, {65, 0x1, 47}, {65, 0x3, 56}, {65, 0x6, 12}, {65, 0x7, 65},  // entry 7 is -1
        {65, 0xF, 65},  // entry 15 is -1
        {52, 0x3, 52},  // not category 14
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.class_code << " options " << c.class_options);
        UNIT_GameInit();
        hero_table[5].class_code = c.class_code;
        hero_table[5].class_options = c.class_options;
        game_flags[3] = 0x20;  // hero 5's story flag
        ScenarioEntryDesc s;
        s.deployment.heroes = {{5, 255}};
        s.deployment.story_guests = {5};
        load(s);
        UNIT_StageUnitSet(1);
        EXPECT_EQ(hero_table[5].class_code, c.want);
        EXPECT_EQ(unit_table[0].class_code, c.want);
        EXPECT_EQ(unit_table[0].side, 3);
    }
}

// The troop of a hero unit: the kinds of the class's group (hero 0: group 0 troops 1, 0, 2, -1;
// group 1 troops 78, 77, 79, -1) are walked while their troop_kinds bits are set, and the last
// one that is not -1 is taken, the first when none is set.
TEST_F(StageSetupTest, HeroUnitTroopFromItsOpenKinds) {
    struct Case {
        uint16_t class_code;
        uint32_t troop_kinds;
        uint16_t want;
    } cases[] = {
        {0, 0x0, 1},     {0, 0x1, 1},       {0, 0x3, 0},
        {0, 0x7, 2},     {0, 0xF, 2},        // kind 3 is -1: kind 2 stays
        {0, 0x5, 1},                         // the walk stops at the first clear bit
        {0, 0x6, 1},     {139, 0x30, 77},    // group 1
        {139, 0x0F, 78}, {27, 0xF, 0x1234},  // class not in the hero's list: troop unchanged
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.class_code << " kinds " << c.troop_kinds);
        UNIT_GameInit();
        hero_table[0].class_code = c.class_code;
        hero_table[0].troop_kinds = c.troop_kinds;
        unit_table[0].troop_class = 0x1234;
        UNIT_HeroUnitMake(0, 0);
        EXPECT_EQ(unit_table[0].troop_class, c.want);
    }
    // A kind of -1 as the group's first troop gives no troop.
    UNIT_GameInit();
    hero_troop_lists[0][0] = -1;
    hero_table[0].troop_kinds = 0;
    UNIT_HeroUnitMake(0, 0);
    EXPECT_EQ(unit_table[0].troop_class, NO_TROOP);
}

// Leader resistance: 4 x the hero's bonus nibble + the class's resistance row (class 0: seven
// times 50), held to 0..100.
TEST_F(StageSetupTest, HeroResistBonusIsClampedAt100) {
    UNIT_GameInit();
    hero_table[0].resist_bonus = 0x0FDC5310;  // nibbles 0, 1, 3, 5, 12, 13, 15
    UNIT_HeroUnitMake(0, 0);
    const int want[7] = {50, 54, 62, 70, 98, 100, 100};
    for (int e = 0; e < 7; ++e) EXPECT_EQ(unit_table[0].leader_resist[e], want[e]) << e;
    // The class change refreshes them the same way.
    hero_table[0].resist_bonus = 0xF;
    unit_table[0].flags |= UNIT_F_NOT_DEPLOYED;
    UNIT_ClassChangeSet(0);
    EXPECT_EQ(unit_table[0].leader_resist[0], 100);  // 60 + 50
    EXPECT_EQ(unit_table[0].leader_resist[1], 50);
}

// Ability 0x400: the class refresh of a hero adds 5 (class 0: movement 12) and the last set-up
// step adds 5 to every unit that has it, both held to 99.
TEST_F(StageSetupTest, MovementAbilityAddsFiveAtSetUp) {
    struct Case {
        const char* name;
        bool hero;
        uint8_t move_bonus;
        uint16_t troop;  // with two soldiers
        uint32_t abilities;
        int want;
    } cases[] = {
        {"computer unit", false, 0, NO_TROOP, UNIT_AB_MOVE5, 12 + 5},
        {"computer unit lowered to its troop first", false, 0, 35, UNIT_AB_MOVE5, 8 + 5},
        {"computer unit without the ability", false, 0, NO_TROOP, 0, 12},
        {"hero: class refresh and last step", true, 3, NO_TROOP, UNIT_AB_MOVE5, 12 + 3 + 5 + 5},
        {"hero without the ability", true, 3, NO_TROOP, 0, 12 + 3},
        {"hero held to 99", true, 90, NO_TROOP, UNIT_AB_MOVE5, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UNIT_GameInit();
        ScenarioEntryDesc s;
        if (c.hero) {
            hero_table[0].abilities = c.abilities;
            hero_table[0].move_bonus = c.move_bonus;
            s.deployment.heroes = {{0, 3}};
        } else {
            ScenarioUnitDesc e = enemy(0, 20, 5);
            e.abilities = c.abilities;
            if (c.troop != NO_TROOP) {
                e.troop_class = c.troop;
                e.soldier_count = 2;
            }
            s.units = {e};
        }
        load(s);
        UNIT_StageUnitSet(1);
        EXPECT_EQ(unit_table[0].movement, c.want);
    }
}

}  // namespace

namespace {

// Stance 0..2 and formation 0..4 are taken from the record; anything past them reads as 0.
TEST_F(StageSetupTest, StanceAndFormationPastTheirLastValueReadAsZero) {
    struct Case {
        uint8_t stance, formation;
        int want_stance, want_formation;
    } cases[] = {{0, 0, 0, 0}, {1, 1, 1, 1}, {2, 2, 2, 2},
                 {3, 3, 0, 3}, {2, 4, 2, 4}, {255, 5, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.stance) << " " << int(c.formation));
        ScenarioEntryDesc s;
        ScenarioUnitDesc e = enemy(0, 20, 5);
        e.stance = c.stance;
        e.formation = c.formation;
        s.units = {e};
        load(s);
        UNIT_StageUnitSet(1);
        EXPECT_EQ(unit_table[0].stance, c.want_stance);
        EXPECT_EQ(unit_table[0].formation, c.want_formation);
    }
}

// In a battle part every soldier up to the count, the last one and an eighth too, takes the
// leader's facing, 10 HP and its alive bit; the places past the count face 0.
TEST_F(StageSetupTest, EverySoldierTakesTheLeadersFacingAndIsAlive) {
    for (uint8_t count : {1, 3, 7, 8}) {
        SCOPED_TRACE(int(count));
        sides_swapped = 1;  // side 2 then faces 1
        stage_enemy_with_soldiers(count, 1);
        const UnitRecord& u = unit_table[0];
        ASSERT_EQ(u.facing[0], 1);
        for (int m = 1; m <= 8; ++m) EXPECT_EQ(u.facing[m], m <= count ? 1 : 0) << m;
        EXPECT_EQ(u.alive_mask, (1 << count) - 1);
        for (int m = 1; m <= count; ++m) EXPECT_EQ(u.hp[m], 10) << m;
    }
    sides_swapped = 0;
}

// A guest list sets story flag 0x02 only when none of the five story flags (0x02..0x20) is set;
// the bits beside them do not count.
TEST_F(StageSetupTest, GuestListSetsTheFirstStoryFlagOnlyWhenNoneIsSet) {
    struct Case {
        uint8_t flags, want;
    } cases[] = {{0x00, 0x02}, {0x01, 0x03}, {0x40, 0x42}, {0x80, 0x82}, {0x02, 0x02},
                 {0x04, 0x04}, {0x08, 0x08}, {0x10, 0x10}, {0x20, 0x20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.flags));
        ScenarioEntryDesc s;
        s.deployment.heroes = {{0, 255}};
        s.deployment.story_guests = {9};  // an id that never joins
        load(s);
        game_flags[3] = c.flags;
        UNIT_StageUnitSet(1);
        EXPECT_EQ(game_flags[3], c.want);
    }
}

// A hero that is down counts one more time down, held to 255, except in scenarios 35 and 36
// for a hero 1..5 whose story flag is set.
TEST_F(StageSetupTest, TimesDownCountsUpTo255OutsideTheStoryScenarios) {
    struct Case {
        const char* name;
        int scenario;
        uint8_t hero;
        uint8_t story_flags;
        uint8_t before, want;
    } cases[] = {
        {"ordinary", 1, 2, 0x04, 10, 11},
        {"one below the limit", 1, 2, 0, 254, 255},
        {"at the limit", 1, 2, 0, 255, 255},
        {"scenario 34", 34, 2, 0x04, 10, 11},
        {"scenario 35 with the flag", 35, 2, 0x04, 10, 10},
        {"scenario 36 with the flag", 36, 2, 0x04, 10, 10},
        {"scenario 37", 37, 2, 0x04, 10, 11},
        {"scenario 36 without the flag", 36, 2, 0x08, 10, 11},
        {"scenario 36, hero 5", 36, 5, 0x20, 10, 10},
        {"scenario 36, hero 0", 36, 0, 0xFF, 10, 11},
        {"scenario 36, hero 6", 36, 6, 0xFF, 10, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UNIT_GameInit();
        ScenarioEntryDesc s;
        s.deployment.heroes = {{c.hero, 3}};
        load(s);
        UNIT_StageUnitSet(1);
        unit_table[0].hp[0] = 0;
        hero_table[c.hero].times_down = c.before;
        scenario_number = static_cast<uint8_t>(c.scenario);
        game_flags[3] = c.story_flags;
        UNIT_HeroRecordStore();
        EXPECT_EQ(hero_table[c.hero].times_down, c.want);
    }
}

// After a load a deployment square belongs to the deployed unit whose leader square covers it:
// from the leader's cell up to size - 1 along each axis, not one past.
TEST_F(StageSetupTest, DeploySquareBelongsToTheUnitCoveringIt) {
    struct Case {
        int dx, dy;
        bool covered;
    } cases[] = {{0, 0, true},  {1, 0, true},  {0, 1, true},   {1, 1, true},  {2, 0, false},
                 {0, 2, false}, {2, 2, false}, {-1, 0, false}, {0, -1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        ScenarioEntryDesc s;
        s.deployment.heroes = {{0, 255}};
        // Point p lies at (4 + p % 16, 4 + p / 16): the square at (8 + dx, 8 + dy).
        s.deployment.squares = {static_cast<uint8_t>((4 + c.dx) + 16 * (4 + c.dy))};
        load(s);
        UNIT_StageUnitSet(1);
        UnitRecord& u = unit_table[0];
        ASSERT_EQ(u.leader_size, 2);
        u.flags &= ~UNIT_F_NOT_DEPLOYED;
        u.cell_x[0] = 8;
        u.cell_y[0] = 8;
        UNIT_DeployPointSet();
        ASSERT_EQ(deploy_square_count, 1);
        EXPECT_EQ(deploy_squares[0].unit, c.covered ? 0 : 255);
    }
}

// The class refresh turns soldiers 1..count - 1 to face 0 (1 while the sides are swapped); the
// last soldier and the places past it keep their facing.
TEST_F(ClassRefreshTest, ClassParamSetTurnsAllSoldiersButTheLast) {
    for (uint8_t swapped : {0, 1}) {
        SCOPED_TRACE(int(swapped));
        UnitRecord& u = hero_with_three_soldiers(3);
        const uint8_t other = swapped ? 0 : 1;
        for (int m = 1; m <= 8; ++m) u.facing[m] = other;
        sides_swapped = swapped;
        UNIT_ClassParamSet();
        EXPECT_EQ(u.facing[1], swapped);
        EXPECT_EQ(u.facing[2], swapped);
        for (int m = 3; m <= 8; ++m) EXPECT_EQ(u.facing[m], other) << m;
    }
}

}  // namespace

namespace {

// Spell bits past the spell table (59..63) give no spell level; spell 58, the last one (never
// learned: 255), is known at level 1.
TEST_F(StageSetupTest, SpellBitsPastTheSpellTableGiveNoLevel) {
    ScenarioEntryDesc s;
    ScenarioUnitDesc e = enemy(0, 20, 40);
    e.spell_bank1 = 0xFC000000u;  // spells 58..63
    s.units = {e};
    load(s);
    UNIT_StageUnitSet(1);
    const UnitRecord& u = unit_table[0];
    EXPECT_EQ(u.spell_levels[29], 0x01);
    EXPECT_EQ(u.spell_levels[30], 0);
    EXPECT_EQ(u.spell_levels[31], 0);
}

// A hero unit made from its record: spell chance 50, soldier size 2 and all eight soldier places
// facing 0, or 1 while the sides are swapped.
TEST_F(StageSetupTest, HeroUnitStartsWithFixedSoldierValues) {
    for (uint8_t swapped : {0, 1}) {
        SCOPED_TRACE(int(swapped));
        UNIT_GameInit();
        sides_swapped = swapped;
        unit_table[0].spell_chance = 7;
        unit_table[0].soldier_size = 9;
        for (int m = 1; m <= 8; ++m) unit_table[0].facing[m] = swapped ? 0 : 1;
        UNIT_HeroUnitMake(0, 0);
        const UnitRecord& u = unit_table[0];
        EXPECT_EQ(u.spell_chance, 50);
        EXPECT_EQ(u.soldier_size, 2);
        for (int m = 1; m <= 8; ++m) EXPECT_EQ(u.facing[m], swapped) << m;
    }
    sides_swapped = 0;
}

// A hero on another side than the player's is held to its troop's movement plus its own bonus
// (troop 35: 8; hero 0's bonus 3); the class refresh had already given it the same.
TEST_F(StageSetupTest, ComputerSideHeroKeepsItsMoveBonusOverTheTroop) {
    hero_table[0].move_bonus = 3;
    ScenarioEntryDesc s;
    ScenarioUnitDesc e = enemy(0, 20, 5);
    e.character_id = 0;
    e.side = 2;
    e.soldier_count = 2;
    e.troop_class = 35;
    s.units = {e};
    load(s);
    UNIT_StageUnitSet(1);
    EXPECT_EQ(unit_table[0].character_id, 0);
    EXPECT_EQ(unit_table[0].movement, 8 + 3);
}

// The last pass touches no empty record, whatever abilities it still holds.
TEST_F(StageSetupTest, EmptyRecordsKeepTheirMovement) {
    ScenarioEntryDesc s;
    s.units = {enemy(0, 20, 5)};
    load(s);
    unit_table[UNIT_MAX - 1].abilities = UNIT_AB_MOVE5;
    unit_table[UNIT_MAX - 1].movement = 7;
    UNIT_StageUnitSet(1);
    ASSERT_TRUE(unit_table[UNIT_MAX - 1].flags & UNIT_F_EMPTY);
    EXPECT_EQ(unit_table[UNIT_MAX - 1].movement, 7);
}

// Outside part 1 every unit starts with full HP and its soldiers with 10, even when the set-up
// cleared the members (a talk set-up); in part 1 a talk set-up leaves them at 0.
TEST_F(StageSetupTest, FullHealthOutsidePartOne) {
    for (uint8_t part : {0, 1, 2}) {
        SCOPED_TRACE(int(part));
        scenario_part = part;
        stage_enemy_with_soldiers(2, 0);
        const UnitRecord& u = unit_table[0];
        ASSERT_GT(u.max_hp, 0);
        EXPECT_EQ(u.hp[0], part == 1 ? 0 : u.max_hp);
    }
    scenario_part = 1;
}

}  // namespace
