// The unit routines of the events: clamped adds, parameter changes, turning, appearing and
// vanishing step by step, army silence requests and the terrain check.
#include <gtest/gtest.h>

#include <cstring>

#include "core/core.h"
#include "core/event_actions_units.h"
#include "core/event_interpreter.h"
#include "event_fixture.h"
#include "map/class_tables.h"
#include "map/unit_records.h"

namespace {

using evtest::EventTest;

TEST(EventClampAdd, StaysWithinZeroAndTheLimit) {
    struct Case {
        int value, delta, limit, want;
    };
    const Case cases[] = {
        {10, 5, 99, 15},
        {98, 1, 99, 99},
        {98, 2, 99, 99},
        {99, 0, 99, 99},
        {0, 0, 99, 0},
        {1, -1, 99, 0},
        {1, -2, 99, 0},
        {0, 65535, 65535, 65535},
        {65535, 1, 65535, 65535},
        {3, -20, 15, 0},
        {14, 1, 15, 15},
        {14, 2, 15, 15},
        {200, -100, 99, 99},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EVT_ClampAdd(c.value, c.delta, static_cast<uint16_t>(c.limit)), c.want)
            << c.value << " + " << c.delta;
}

class ParamTest : public EventTest {
public:
    void SetUp() override {
        EventTest::SetUp();
        saved_.keep(scratch_hero);
        saved_.keep(scratch_unit);
        saved_.keep(event_counter_a);
        saved_.keep(event_counter_b);
        std::memset(&hero_table[2], 0, sizeof(HeroRecord));
        u_ = &unit(6, 2, 1);
    }
    UnitRecord* u_ = nullptr;
};

TEST_F(ParamTest, EachKindChangesItsFieldsWithItsLimit) {
    struct Case {
        int kind;
        int start;
        int v;
        uint8_t UnitRecord::*unit_field;
        uint8_t HeroRecord::*hero_field;
        int want;
    };
    const Case cases[] = {
        {0, 50, 60, &UnitRecord::base_at, &HeroRecord::base_at, 99},
        {1, 50, -60, &UnitRecord::base_df, &HeroRecord::base_df, 0},
        {2, 10, 5, &UnitRecord::hp_base, &HeroRecord::hp_base, 15},
        {3, 10, 89, &UnitRecord::mp_base, &HeroRecord::mp_base, 99},
        {4, 10, 90, &UnitRecord::command_at, &HeroRecord::command_at, 99},
        {5, 10, -10, &UnitRecord::command_df, &HeroRecord::command_df, 0},
        {6, 5, 2, &UnitRecord::movement, &HeroRecord::move_bonus, 7},
        {23, 5, 2, &UnitRecord::movement, &HeroRecord::move_bonus, 7},
        {26, 98, 1, &UnitRecord::strike_base, &HeroRecord::strike_bonus, 99},
    };
    for (const Case& c : cases) {
        u_->*c.unit_field = static_cast<uint8_t>(c.start);
        hero_table[2].*c.hero_field = static_cast<uint8_t>(c.start);
        EVT_ParamModify(static_cast<uint16_t>(c.kind), 2, c.v);
        EXPECT_EQ(u_->*c.unit_field, c.want) << c.kind;
        EXPECT_EQ(hero_table[2].*c.hero_field, c.want) << c.kind;
    }
}

TEST_F(ParamTest, UnitOnlyKindsAndCounters) {
    struct Case {
        int kind;
        int v;
        uint8_t* field;
        int start;
        int want;
    };
    const Case cases[] = {
        {19, 90, &u_->hp[0], 20, 99},
        {20, 5, &u_->max_mp, 10, 15},
        {21, -50, &u_->at, 10, 0},
        {22, 1, &u_->df, 98, 99},
        {16, 300, &event_counter_a, 1, 255},
        {17, -2, &event_counter_b, 1, 0},
        {25, 1, &hero_table[2].times_down, 254, 255},
        {25, 2, &hero_table[2].times_down, 254, 255},
        {33, 4, &u_->side, 1, 4},
        {34, 30, &u_->ai_params[5], 0, 70},
        {35, 2, &u_->formation, 0, 2},
        {36, 50, &u_->hp[0], 1, 30},  // max_hp 30
        {36, -5, &u_->hp[0], 9, 0},
        {36, 30, &u_->hp[0], 1, 30},
        {37, 12, &u_->mp, 0, 10},
        {37, 9, &u_->mp, 0, 9},  // max_mp 10
        {18, 5, &u_->hp[0], 20, 20},
        {38, 5, &u_->hp[0], 20, 20},  // no such kinds
        {7, 200, reinterpret_cast<uint8_t*>(&hero_table[2].troop_limit), 10, 127},
        {8, -200, &hero_table[2].rest_recovery, 10, 0},
    };
    for (const Case& c : cases) {
        u_->max_mp = c.kind == 37 ? 10 : u_->max_mp;
        *c.field = static_cast<uint8_t>(c.start);
        EXPECT_EQ(EVT_ParamModify(static_cast<uint16_t>(c.kind), 2, c.v), 0);
        EXPECT_EQ(*c.field, c.want) << c.kind << " " << c.v;
    }
}

TEST_F(ParamTest, KillsAndExperienceSaturateAt65535) {
    hero_table[2].kills = 65530;
    EVT_ParamModify(24, 2, 10);
    EXPECT_EQ(hero_table[2].kills, 65535);
    u_->experience = 65000;
    hero_table[2].experience = 100;
    event_window_state = 1;
    EVT_ParamModify(32, 2, 1000);
    EXPECT_EQ(u_->experience, 65535);
    EXPECT_EQ(hero_table[2].experience, 1100);
    EXPECT_EQ(event_window_state, 7);
    EXPECT_EQ(event_wait_bits, EVW_EXPERIENCE);
}

TEST_F(ParamTest, ResistanceStepsStayInsideTheirNibble) {
    u_->leader_resist[0] = 10;
    hero_table[2].resist_bonus = 0x3 | (0xF << 4) | (0x7u << 24);
    EVT_ParamModify(9, 2, -20);
    EXPECT_EQ(u_->leader_resist[0], 0);
    EXPECT_EQ(hero_table[2].resist_bonus, (0xFu << 4) | (0x7u << 24));
    EVT_ParamModify(10, 2, 5);  // element 1 already at 15
    EXPECT_EQ(hero_table[2].resist_bonus, (0xFu << 4) | (0x7u << 24));
    EVT_ParamModify(15, 2, 9);  // element 6: 7 + 9 stops at 15
    EXPECT_EQ(hero_table[2].resist_bonus, (0xFu << 4) | (0xFu << 24));
    u_->leader_resist[6] = 250;
    EXPECT_EQ(u_->leader_resist[6], 250);
}

TEST_F(ParamTest, HeroEventValuesExistForHeroesOneToFive) {
    for (int id : {0, 1, 5, 6}) {
        std::memset(game_flags + HERO_EVENT_VALUES_OFFSET - 1, 0, 7);
        EVT_ParamModify(27, static_cast<uint16_t>(id), 3);
        for (int k = 0; k < 7; ++k) {
            const int want = (id >= 1 && id <= 5 && k == id) ? 3 : 0;
            EXPECT_EQ(game_flags[HERO_EVENT_VALUES_OFFSET - 1 + k], want) << id << " " << k;
        }
    }
}

TEST_F(ParamTest, LearningASpellSetsItsBitAndFirstLevel) {
    hero_table[2].class_spells[1] = 0xFFFFFFFF;
    for (int v : {0, 1, 31, 32, 63}) {
        EXPECT_EQ(EVT_ParamModify(28, 2, v), 0);
        EXPECT_NE(u_->spells[v / 32] & (1u << (v % 32)), 0u) << v;
        EXPECT_NE(hero_table[2].spells[v / 32] & (1u << (v % 32)), 0u) << v;
        const int shift = (v & 1) ? 4 : 0;
        EXPECT_EQ((u_->spell_levels[v / 2] >> shift) & 0xF, 1) << v;
        EXPECT_EQ((hero_table[2].spell_levels[v / 2] >> shift) & 0xF, 1) << v;
    }
    EXPECT_EQ(hero_table[2].class_spells[1], 0x7FFFFFFEu);
    // A known level stays.
    u_->spell_levels[5] = 0x30;
    EVT_ParamModify(31, 2, 11);
    EXPECT_EQ(u_->spell_levels[5], 0x30);
}

TEST_F(ParamTest, SpellAndAbilityNumbersOutsideTheirBitsAreRefused) {
    const UnitRecord before = *u_;
    const HeroRecord hero_before = hero_table[2];
    for (auto [kind, v] : {std::pair{28, 64}, {31, -1}, {29, 32}, {29, -1}, {28, 1000}})
        EXPECT_EQ(EVT_ParamModify(static_cast<uint16_t>(kind), 2, v), -1) << kind << " " << v;
    EXPECT_EQ(std::memcmp(&before, u_, sizeof(before)), 0);
    EXPECT_EQ(std::memcmp(&hero_before, &hero_table[2], sizeof(hero_before)), 0);
    EXPECT_EQ(EVT_ParamModify(29, 2, 31), 0);
    EXPECT_EQ(u_->abilities, 0x80000000u);
    EXPECT_EQ(hero_table[2].abilities, 0x80000000u);
}

TEST_F(ParamTest, TroopKindsFollowTheHerosTroopList) {
    for (int i = 0; i < 32; ++i) hero_troop_lists[2][i] = static_cast<int16_t>(i % 3 == 0 ? 7 : 1);
    hero_table[2].troop_kinds = 0;
    EVT_ParamModify(30, 2, 7);
    uint32_t want = 0;
    for (int i = 0; i < 32; i += 3) want |= 1u << i;
    EXPECT_EQ(hero_table[2].troop_kinds, want);
}

TEST_F(ParamTest, ACharacterWithoutRecordsChangesOnlyTheScratchRecords) {
    const UnitRecord before = *u_;
    scratch_unit = {};
    EVT_ParamModify(0, 40, 5);  // no hero, no unit
    EXPECT_EQ(scratch_unit.base_at, 5);
    EXPECT_EQ(scratch_hero.base_at, 5);
    EXPECT_EQ(std::memcmp(&before, u_, sizeof(before)), 0);
    // The actor code names the actor's character.
    event_actor = 6;
    EVT_ParamModify(2, 0xFFFB, 4);
    EXPECT_EQ(u_->hp_base, 4);
    EXPECT_EQ(hero_table[2].hp_base, 4);
}

TEST_F(EventTest, TurningFacesTheTarget) {
    struct Case {
        const char* name;
        int mode;
        int ux, uy, usize;
        int tx, ty, tsize;  // the target unit (mode 1) or point cell (mode 2)
        int want;           // -1 unchanged
    };
    const Case cases[] = {
        {"right_lower_2cell", 1, 5, 5, 1, 6, 6, 2, 0},
        {"left", 1, 5, 5, 1, 2, 5, 1, 1},
        {"down", 1, 5, 5, 1, 5, 9, 1, 2},
        {"up", 1, 5, 5, 1, 6, 1, 1, 3},
        {"same_cell", 1, 5, 5, 1, 5, 5, 1, -1},
        {"tie_goes_horizontal", 1, 5, 5, 1, 7, 7, 1, 0},
        {"big_self_reduces", 1, 5, 5, 4, 8, 6, 1, 0},  // dx 3 - 4 / 2, dy 1 - 2 kept at 0
        {"point_left", 2, 5, 5, 1, 1, 5, 0, 1},
        {"point_down", 2, 5, 5, 1, 5, 8, 0, 2},
    };
    for (const Case& c : cases) {
        UnitRecord& u = unit(2, 30, 1, c.ux, c.uy);
        u.leader_size = static_cast<uint8_t>(c.usize);
        std::memset(u.facing, 7, sizeof(u.facing));
        UnitRecord& t = unit(3, 31, 2, c.tx, c.ty);
        t.leader_size = static_cast<uint8_t>(c.tsize);
        const uint16_t a = c.mode == 1 ? 31 : static_cast<uint16_t>((c.ty * 16 + c.tx) << 8);
        EVT_UnitFace(static_cast<uint16_t>(c.mode), a, 30);
        const int want = c.want < 0 ? 7 : c.want;
        for (int m = 0; m <= 8; ++m) EXPECT_EQ(u.facing[m], want) << c.name << " " << m;
    }
}

TEST_F(EventTest, TurningByDirectionTakesOnlyTheFourFacings) {
    UnitRecord& u = unit(2, 30, 1, 5, 5);
    for (int f : {0, 1, 2, 3}) {
        EVT_UnitFace(0, static_cast<uint16_t>(f << 8), 30);
        EXPECT_EQ(u.facing[0], f);
        EXPECT_EQ(u.facing[8], f);
    }
    EVT_UnitFace(0, 4 << 8, 30);
    EXPECT_EQ(u.facing[0], 3);
    EVT_UnitFace(3, 0, 30);  // no such mode
    EXPECT_EQ(u.facing[0], 3);
    u.flags = UNIT_F_GONE;  // out of play
    EVT_UnitFace(0, 1 << 8, 30);
    EXPECT_EQ(u.facing[0], 3);
}

TEST_F(EventTest, AppearingBringsTheLeaderThenOneWeakSoldierPerStep) {
    UnitRecord& u = unit(2, 30, 1, 5, 5);
    u.flags = UNIT_F_GONE;
    u.soldier_count = 3;
    u.hp[1] = 10;
    u.hp[2] = 3;
    u.hp[3] = 0;
    u.facing[0] = 2;
    appear_unit = 2;
    unit_appear_request = 3;
    EVT_UnitAppearStep();
    EXPECT_EQ(u.flags & UNIT_OUT_OF_PLAY, 0u);
    EXPECT_EQ(unit_appear_request, 2);
    EVT_UnitAppearStep();  // soldier 1 is whole: only its bit; soldier 2 comes back
    EXPECT_EQ(u.alive_mask, member_bit_table[1] | member_bit_table[2]);
    EXPECT_EQ(u.hp[2], 10);
    EXPECT_EQ(u.facing[2], 2);
    EXPECT_EQ(unit_appear_request, 2);
    EVT_UnitAppearStep();  // soldier 3, the last
    EXPECT_EQ(u.hp[3], 10);
    EXPECT_EQ(unit_appear_request, 0);
    EXPECT_EQ(u.alive_mask, 0b111);
}

TEST_F(EventTest, VanishingTakesTheHighestSoldierFirstAndTheLeaderLast) {
    UnitRecord& u = unit(2, 30, 1, 5, 5);
    u.soldier_count = 8;
    u.alive_mask = member_bit_table[1] | member_bit_table[8];
    u.hp[1] = u.hp[8] = 10;
    appear_unit = 2;
    unit_appear_request = 0x0C;
    EVT_UnitAppearStep();
    EXPECT_EQ(u.alive_mask, member_bit_table[1]);
    EXPECT_EQ(u.hp[8], 0);
    EVT_UnitAppearStep();
    EXPECT_EQ(u.alive_mask, 0);
    EXPECT_EQ(u.hp[1], 0);
    EVT_UnitAppearStep();  // no soldier left: the bit goes
    EXPECT_EQ(unit_appear_request, 0x08);
    EVT_UnitAppearStep();
    EXPECT_EQ(unit_appear_request, 0);
    EXPECT_NE(u.flags & UNIT_F_GONE, 0u);
}

TEST_F(EventTest, AppearRequestsForNoUnitAreDropped) {
    for (int8_t who : {int8_t{-1}, int8_t{52}, int8_t{127}}) {
        appear_unit = who;
        unit_appear_request = 3;
        EVT_UnitAppearStep();
        EXPECT_EQ(unit_appear_request, 0) << int(who);
    }
}

TEST_F(EventTest, SilenceRequestsApplyToTheirArmy) {
    UnitRecord& a = unit(1, 30, 1);
    UnitRecord& b = unit(2, 31, 4);
    UnitRecord& c = unit(3, 32, 2);  // side 2 has no request slot
    UnitRecord& d = unit(4, 33, 4);
    d.flags = UNIT_F_GONE;
    scenario_block[76] = 1;
    scenario_block[78] = 1;
    EVT_ArmyStatusApply();
    EXPECT_NE(a.flags & UNIT_F_MUTE, 0u);
    EXPECT_NE(b.flags & UNIT_F_MUTE, 0u);
    EXPECT_EQ(c.flags & UNIT_F_MUTE, 0u);
    EXPECT_EQ(d.flags & UNIT_F_MUTE, 0u);
    EXPECT_EQ(scenario_block[76], 1);  // kept and applied again
    scenario_block[78] = 2;
    b.status_counters[4] = 0x5A;
    EVT_ArmyStatusApply();
    EXPECT_EQ(b.flags & UNIT_F_MUTE, 0u);
    EXPECT_EQ(b.status_counters[4], 0x0A);
    EXPECT_EQ(scenario_block[78], 0);
    b.flags |= UNIT_F_MUTE;  // silenced again by a spell: stays
    EVT_ArmyStatusApply();
    EXPECT_NE(b.flags & UNIT_F_MUTE, 0u);
}

TEST_F(EventTest, ArmyStatusActionWritesTheSidesRequest) {
    load(
        "event 1 trigger 0\n always\n army_status 1 1\n army_status 2 3\n army_status 1 4\n"
        " army_status 2 8\n army_status 9 2\n end\n");
    EXPECT_EQ(run(0), 1);
    EXPECT_EQ(scenario_block[76], 1);
    EXPECT_EQ(scenario_block[77], 2);
    EXPECT_EQ(scenario_block[78], 1);
    EXPECT_EQ(scenario_block[79], 2);
    EXPECT_EQ(scenario_block[75], 0);
    EXPECT_EQ(scenario_block[80], 0);
}

}  // namespace
