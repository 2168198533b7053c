#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "combat/battle_sides.h"
#include "combat/fight.h"
#include "core/emu_memory.h"
#include "fight_fixture.h"
#include "map/unit_records.h"
#include "map/unit_values.h"
#include "platform/display.h"
#include "test_support.h"

namespace {

using testsupport::PrintTo;

using namespace fight_fixture;

using FightResolveTest = FightTest;

std::array<uint16_t, UNIT_MAX> experiences() {
    std::array<uint16_t, UNIT_MAX> e{};
    for (int i = 0; i < UNIT_MAX; ++i) e[i] = unit_table[i].experience;
    return e;
}

struct NoStrikeCase {
    const char* name;
    uint16_t troop;
    std::vector<int> soldiers;  // -1: alive bit clear
};

class NoStrikes : public FightTest, public ::testing::WithParamInterface<NoStrikeCase> {};

// A fight in which nobody strikes must hand every member back exactly the hit points it had.
TEST_P(NoStrikes, EveryMemberKeepsItsHitPoints) {
    const NoStrikeCase& c = GetParam();
    for (int i = 0; i < 2; ++i) {
        UnitRecord& u = make_unit(i, FOOT, 9, 10, c.troop, {});
        u.soldier_count = static_cast<uint8_t>(c.soldiers.size());
        for (size_t k = 0; k < c.soldiers.size(); ++k) {
            u.hp[k + 1] = static_cast<uint8_t>(c.soldiers[k] < 0 ? 7 : c.soldiers[k]);
            if (c.soldiers[k] >= 0) u.alive_mask |= member_bit_table[k + 1];
        }
        u.ai_params[0] = 0x02;
    }
    const UnitRecord before0 = unit_table[0];
    const UnitRecord before1 = unit_table[1];
    AT_Resolve();
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(unit_table[0].hp[k], before0.hp[k]) << "attacker member " << k;
        EXPECT_EQ(unit_table[1].hp[k], before1.hp[k]) << "defender member " << k;
    }
    EXPECT_EQ(unit_table[0].experience, 0);
    EXPECT_EQ(unit_table[1].experience, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Units, NoStrikes,
    ::testing::Values(NoStrikeCase{"CommanderOnly", NO_TROOP, {}},
                      NoStrikeCase{"Hp1Troops", TROOP_HP1, {10, 10, 4}},
                      NoStrikeCase{"Hp5Troops", TROOP_HP5, {10, 7, 3}},
                      NoStrikeCase{"MiddleSoldierDead", TROOP_HP5, {10, -1, 6, 4}},
                      NoStrikeCase{"MiddleSoldierWithoutHp", TROOP_HP1, {10, 0, 6, 0, 2}},
                      NoStrikeCase{"FullUnit", TROOP_HP10, {10, 10, 10, 10, 10, 10, 10, 10}}),
    [](const auto& info) { return std::string(info.param.name); });

// Losses of one soldier's figures go back to that soldier, not to the member whose number the
// group has when an earlier soldier made no group.
TEST_F(FightResolveTest, LossesGoBackToTheSoldierThatTookThem) {
    make_unit(0, FOOT, 10, 10);
    make_unit(1, FOOT, 10, 10, TROOP_HP5, {10, -1, 0, 10});
    unit_table[1].hp[2] = 9;  // alive bit clear: left alone
    AT_SetupSides();
    ASSERT_EQ(group(1, 2).member, 4);
    BattleFigure& f = fig(group(1, 2).figures[1]);
    f.hp = 0;
    f.flags &= ~FIG_F_IN_PLAY;
    AT_Settle();
    EXPECT_EQ(unit_table[1].hp[1], 10);
    EXPECT_EQ(unit_table[1].hp[2], 9);
    EXPECT_EQ(unit_table[1].hp[3], 0);
    EXPECT_EQ(unit_table[1].hp[4], 5);
}

TEST_F(FightResolveTest, BothCommandersCanFallInOneRound) {
    for (int i = 0; i < 2; ++i) {
        make_unit(i, FOOT, 1, 10).sure_hit = 97;
        unit_table[i].experience = 100;
    }
    AT_Resolve();
    EXPECT_EQ(unit_table[0].hp[0], 0);
    EXPECT_EQ(unit_table[1].hp[0], 0);
    // Neither commander stands at the end: nobody earns experience.
    EXPECT_EQ(unit_table[0].experience, 100);
    EXPECT_EQ(unit_table[1].experience, 100);
}

TEST_F(FightResolveTest, WinnerEarnsTheLoserValue) {
    make_unit(0, FOOT, 10, 10).sure_hit = 97;
    make_unit(1, FOOT, 1, 10).ai_params[0] = 0x02;
    const int reward = UNIT_ExpValueGet(&unit_table[1], 0, 0);
    ASSERT_GT(reward, 0);
    AT_Resolve();
    EXPECT_EQ(unit_table[1].hp[0], 0);
    EXPECT_EQ(unit_table[0].experience, reward);
    EXPECT_EQ(unit_table[0].hp[0], 10);
}

TEST_F(FightResolveTest, FallenEnemyCommanderEndsTheTroopsTurn) {
    make_unit(0, FOOT, 10, 10, TROOP_HP5, {10, 10}).sure_hit = 97;
    make_unit(1, FOOT, 1, 10).ai_params[0] = 0x02;
    AT_Resolve();
    EXPECT_EQ(unit_table[1].hp[0], 0);
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(fig(i).strikes_left, 5) << i;
}

TEST_F(FightResolveTest, StrikerGoesOnToNewTargetsAfterAKill) {
    make_unit(0, FOOT, 10, 10).sure_hit = 97;
    make_unit(1, FOOT, 99, 99, TROOP_HP1, {10}).ai_params[0] = 0x02;
    AT_Resolve();
    int fallen = 0;
    for (int i = 82; i < 92; ++i) fallen += (fig(i).flags & FIG_F_IN_PLAY) ? 0 : 1;
    EXPECT_GT(fallen, 1);
    EXPECT_EQ(unit_table[1].hp[1], 10 - fallen);
    EXPECT_EQ(fig(0).strikes_left, 0);
}

TEST_F(FightResolveTest, SummonedMonsterPaysItsSummoner) {
    make_unit(2, FOOT, 10, 10).experience = 50;  // the summoner, character id 102
    UnitRecord& m = make_unit(0, MONSTER, 10, 10);
    m.character_id = SUMMON_ID_BIT | 102;
    m.carried_item = 102;
    m.sure_hit = 97;
    make_unit(1, FOOT, 1, 10).ai_params[0] = 0x02;
    const int reward = UNIT_ExpValueGet(&unit_table[1], 0, 0);
    AT_Resolve();
    EXPECT_EQ(unit_table[2].experience, 50 + reward);
    EXPECT_EQ(unit_table[0].experience, 0);
}

TEST_F(FightResolveTest, SummonedMonsterWithoutSummonerPaysNobody) {
    UnitRecord& m = make_unit(0, MONSTER, 10, 10);
    m.character_id = SUMMON_ID_BIT | 102;
    m.carried_item = 102;  // no unit holds this id any more
    m.sure_hit = 97;
    make_unit(1, FOOT, 1, 10).ai_params[0] = 0x02;
    const auto before = experiences();
    AT_Resolve();
    EXPECT_EQ(unit_table[1].hp[0], 0);
    EXPECT_EQ(experiences(), before);
}

TEST_F(FightResolveTest, DoubleExperienceDoublesTheReward) {
    make_unit(0, FOOT, 10, 10);
    make_unit(1, FOOT, 10, 10, TROOP_HP5, {10, 10});
    AT_SetupSides();
    for (int i : {82, 83, 84}) {
        fig(i).hp = 0;
        fig(i).flags &= ~FIG_F_IN_PLAY;
    }
    const int reward = UNIT_ExpValueGet(&unit_table[1], 10, 5);
    ASSERT_GT(reward, 0);
    battle_sides[0].flags |= SIDE_F_DOUBLE_EXP;
    AT_Settle();
    EXPECT_EQ(unit_table[0].experience, 2 * reward);
    EXPECT_EQ(unit_table[1].hp[1], 0);
    EXPECT_EQ(unit_table[1].hp[2], 5);
}

struct PairCase {
    const char* name;
    uint16_t attacker_class, attacker_troop;
    uint16_t defender_class, defender_troop;
};

class SeededFight : public FightTest, public ::testing::WithParamInterface<PairCase> {};

// Full units fight for real: members only lose hit points, someone loses some, and the same
// generator state gives the same fight.
TEST_P(SeededFight, FullUnitsOnlyLoseHitPointsAndRepeat) {
    const PairCase& c = GetParam();
    const std::initializer_list<int> full = {10, 10, 10, 10, 10, 10, 10, 10};
    make_unit(0, c.attacker_class, 40, 40, c.attacker_troop, full);
    make_unit(1, c.defender_class, 40, 40, c.defender_troop, full);
    const UnitRecord b0 = unit_table[0];
    const UnitRecord b1 = unit_table[1];
    AT_Resolve();
    int lost = 0;
    for (int k = 0; k < 9; ++k) {
        EXPECT_LE(unit_table[0].hp[k], b0.hp[k]) << k;
        EXPECT_LE(unit_table[1].hp[k], b1.hp[k]) << k;
        lost += b0.hp[k] - unit_table[0].hp[k] + b1.hp[k] - unit_table[1].hp[k];
    }
    EXPECT_GT(lost, 0);
    EXPECT_EQ(unit_table[0].alive_mask, b0.alive_mask);
    const UnitRecord a0 = unit_table[0];
    const UnitRecord a1 = unit_table[1];
    unit_table[0] = b0;
    unit_table[1] = b1;
    rand16_seed(12345);
    AT_Resolve();
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(unit_table[0].hp[k], a0.hp[k]) << k;
        EXPECT_EQ(unit_table[1].hp[k], a1.hp[k]) << k;
    }
    EXPECT_EQ(unit_table[0].experience, a0.experience);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, SeededFight,
    ::testing::Values(PairCase{"GroundPair", FOOT, TROOP_HP1, LANCER, TROOP_HP5},
                      PairCase{"AirborneDefender", LANCER, TROOP_HP5, FLYER, TROOP_HP10},
                      PairCase{"MonsterAttacker", MONSTER, TROOP_HP1, FOOT, TROOP_HP1},
                      PairCase{"CommanderAgainstTroops", FOOT, NO_TROOP, LANCER, TROOP_HP1}),
    [](const auto& info) { return std::string(info.param.name); });

// The attacker's fire weapon against the target side's fire resistance.
struct ElementCase {
    const char* name;
    bool target_is_troop;
    uint8_t resistance;
    int sign;            // sign of the target's pending after the strikes
    int16_t attack = 0;  // the striker side's attack when not 0, else what the setup gives
};

class WeaponElementDamage : public FightTest, public ::testing::WithParamInterface<ElementCase> {};

TEST_P(WeaponElementDamage, ResistanceDecidesDamageOrHealing) {
    const ElementCase& c = GetParam();
    make_unit(0, FOOT, 10, 10).equipment[0] = 66;  // a fire lance
    UnitRecord& d = make_unit(1, FOOT, 5, 10, TROOP_HP10, {10});
    d.leader_resist[0] = c.resistance;
    AT_SetupSides();
    ASSERT_EQ(battle_sides[0].weapon_element, 0);
    battle_sides[0].sure_hit = 97;
    if (c.attack) battle_sides[0].attack[0] = c.attack;
    const int target = c.target_is_troop ? 82 : 81;
    AT_FigureAttack(0, target);
    const BattleFigure& t = fig(target);
    EXPECT_EQ(t.pending > 0 ? 1 : t.pending < 0 ? -1 : 0, c.sign);
    EXPECT_LE(t.hp + t.pending, battle_sides[1].figure_max[c.target_is_troop ? 1 : 0]);
    EXPECT_GT(battle_sides[0].hits[0][c.target_is_troop ? 1 : 0], 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WeaponElementDamage,
    ::testing::Values(
        ElementCase{"CommanderWeak", false, 0, -1}, ElementCase{"CommanderImmune", false, 150, 0},
        ElementCase{"CommanderHealed", false, 200, 1}, ElementCase{"TroopImmune", true, 100, 0},
        ElementCase{"TroopWeak", true, 0, -1},
        // 99 leaves a fiftieth of the attack: 200 still wounds, 49 does not; at
        // 100 and up nothing does until 200 heals.
        ElementCase{"CommanderAt99", false, 99, -1, 200},
        ElementCase{"CommanderAt99AttackUnder50", false, 99, 0, 49},
        ElementCase{"CommanderAt100", false, 100, 0, 200},
        ElementCase{"CommanderAt101", false, 101, 0, 200},
        ElementCase{"CommanderAt199", false, 199, 0, 200},
        ElementCase{"TroopAt99", true, 99, -1, 200}, ElementCase{"TroopAt101", true, 101, 0, 200}),
    [](const auto& info) { return std::string(info.param.name); });

// A commander immune to the weapon's element (100 to 199) takes no damage, but is struck at the
// rate of the whole attack: the resistance cuts the attack only below 100. Without the sure-hit
// bonus an attack of 200 hits all but the 3 % misses; one of 4 (a resistance of 99) hits almost
// never.
TEST_F(FightResolveTest, ImmuneCommanderIsStruckAtTheRateOfTheWholeAttack) {
    struct Case {
        uint8_t resistance;
        int least_hits, most_hits;  // of 400 strikes
    };
    for (const Case& c :
         {Case{99, 0, 40}, Case{100, 360, 400}, Case{101, 360, 400}, Case{199, 360, 400}}) {
        SCOPED_TRACE(int(c.resistance));
        make_unit(0, FOOT, 10, 10).equipment[0] = 66;  // a fire lance
        make_unit(1, FOOT, 10, 10).leader_resist[0] = c.resistance;
        AT_SetupSides();
        battle_sides[0].attack[0] = 200;
        battle_sides[0].sure_hit = 0;
        battle_sides[1].figure_max[0] = 30000;
        fig(81).hp = 30000;
        for (int i = 0; i < 4; ++i) {
            fig(0).strikes_left = 100;
            AT_FigureAttack(0, 81);
        }
        ASSERT_EQ(battle_sides[0].strikes[0][0], 400);
        EXPECT_GE(battle_sides[0].hits[0][0], c.least_hits);
        EXPECT_LE(battle_sides[0].hits[0][0], c.most_hits);
        if (c.resistance >= 100) {
            EXPECT_EQ(fig(81).pending, 0);
        }
    }
}

// With X = A - D = 0 the hit rate settles near R = 5 %; a defender facing 0 is struck with half
// its defence (row 0, third column), so X = 10 and R = 10 %.
TEST_F(FightResolveTest, HitRateSettlesOnTheDamageTerm) {
    for (uint8_t facing : {2, 0}) {
        make_unit(0, FOOT, 10, 10);
        make_unit(1, FOOT, 10, 10).facing[0] = facing;
        AT_SetupSides();
        battle_sides[0].attack[0] = 20;
        battle_sides[1].defence[0] = 20;
        battle_sides[1].figure_max[0] = 30000;
        fig(81).hp = 30000;
        for (int i = 0; i < 40; ++i) {
            fig(0).strikes_left = 100;
            AT_FigureAttack(0, 81);
        }
        const double rate = 100.0 * battle_sides[0].hits[0][0] / battle_sides[0].strikes[0][0];
        EXPECT_EQ(battle_sides[0].strikes[0][0], 4000);
        EXPECT_EQ(-fig(81).pending, battle_sides[0].hits[0][0]);
        // The sure-hit roll's 3 % lands even above the smoothing's upper bound.
        if (facing == 2) {
            EXPECT_GE(rate, 4.0) << "facing 2";
            EXPECT_LE(rate, 7.5) << "facing 2";
        } else {
            EXPECT_GE(rate, 8.0) << "facing 0";
            EXPECT_LE(rate, 13.5) << "facing 0";
        }
    }
}

// The drain acts for a commander with the drain flag when magic + level + 1 reaches 256 and the
// target side's dark resistance is at most 50; then hits heal the striker.
struct DrainCase {
    const char* name;
    uint8_t magic;
    uint8_t level;
    uint8_t dark;  // the target side's resistance to element 6
    bool flag;
    bool troop_striker;
    bool drains;
};

void PrintTo(const DrainCase& c, std::ostream* os) { *os << c.name; }

class Drain : public FightTest, public ::testing::WithParamInterface<DrainCase> {};

TEST_P(Drain, OnlyMagicAndLevelOf256AgainstLowDarkResistanceDrain) {
    const DrainCase& c = GetParam();
    UnitRecord& a = make_unit(0, FOOT, 1, 255, TROOP_HP10, {10});
    a.mp_base = c.magic;
    a.level = c.level;
    make_unit(1, FOOT, 99, 99).leader_resist[6] = c.dark;
    AT_SetupSides();
    if (c.flag) battle_sides[0].flags |= SIDE_F_DRAIN;
    battle_sides[0].sure_hit = 97;
    const int striker = c.troop_striker ? 1 : 0;
    fig(striker).hp = 1;  // room below the figure maximum for what the drain gives back
    fig(striker).strikes_left = 20;
    AT_FigureAttack(striker, 81);
    const int hits = -fig(81).pending;
    ASSERT_GT(hits, 10);
    if (c.drains) {
        // Each drawn hit takes back the target's whole pending so far: at most 1 + 2 + ... + hits.
        EXPECT_GT(fig(striker).pending, 0);
        EXPECT_LE(fig(striker).pending, hits * (hits + 1) / 2);
    } else {
        EXPECT_EQ(fig(striker).pending, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Drain,
    ::testing::Values(DrainCase{"Sum256DarkAt50", 245, 10, 50, true, false, true},
                      DrainCase{"Sum255", 244, 10, 0, true, false, false},
                      DrainCase{"DarkAbove50", 245, 10, 51, true, false, false},
                      DrainCase{"HighMagicAndLevel", 255, 99, 0, true, false, true},
                      DrainCase{"NoDrainFlag", 255, 99, 0, false, false, false},
                      DrainCase{"TroopStriker", 255, 99, 0, true, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A draining commander of the given HP (of 255) whose strikes all hit but for the 3 % misses,
// against a commander of 99 HP.
class DrainFightTest : public FightTest {
protected:
    static void set_up_drain(uint8_t striker_hp) {
        make_unit(0, FOOT, striker_hp, 255).mp_base = 255;
        make_unit(1, FOOT, 99, 99);
        AT_SetupSides();
        battle_sides[0].flags |= SIDE_F_DRAIN;
        battle_sides[0].sure_hit = 97;
    }
};

// Each hit of a draining strike is drawn for the drain with a chance of one in three: single
// strikes of 1 HP, with both pendings emptied between them, give 1 HP back after a third of the
// hits and nothing after the others.
TEST_F(DrainFightTest, DrainGivesBackAfterOneHitInThree) {
    set_up_drain(1);
    int hits = 0;
    int drained = 0;
    for (int i = 0; i < 6000; ++i) {
        fig(0).pending = 0;
        fig(81).pending = 0;
        fig(0).strikes_left = 1;
        AT_FigureAttack(0, 81);
        ASSERT_TRUE(fig(81).pending == 0 || fig(81).pending == -1) << fig(81).pending;
        ASSERT_TRUE(fig(0).pending == 0 || fig(0).pending == 1) << fig(0).pending;
        hits += -fig(81).pending;
        drained += fig(0).pending;
        if (fig(81).pending == 0) {
            ASSERT_EQ(fig(0).pending, 0);  // a miss gives nothing back
        }
    }
    ASSERT_GT(hits, 5600);
    EXPECT_NEAR(static_cast<double>(drained) / hits, 1.0 / 3.0, 0.03);
}

// What the drain gives back stops at the striker's figure maximum.
TEST_F(DrainFightTest, DrainHealsUpToTheFigureMaximum) {
    set_up_drain(254);
    fig(0).strikes_left = 20;
    AT_FigureAttack(0, 81);
    EXPECT_LT(fig(81).pending, -10);
    EXPECT_EQ(fig(0).pending, 1);
}

// Soldiers of 40 HP (only a damaged record holds them) sum to 320 HP: the settlement keeps the
// sum in one byte, 64, and the reward is worked out from that.
TEST_F(FightResolveTest, SettlementKeepsTheTroopSumInOneByte) {
    set_troop(4, 40, 7);
    make_unit(0, FOOT, 10, 10);
    make_unit(1, FOOT, 10, 10, 4, {40, 40, 40, 40, 40, 40, 40, 40});
    AT_SetupSides();
    ASSERT_EQ(battle_sides[1].group_count, 9);
    const int reward = UNIT_ExpValueGet(&unit_table[1], 10, 64);
    AT_Settle();
    // Troop experience 3 per 10 HP lost: 3 * (320 - 64) / 10.
    EXPECT_EQ(reward, 76);
    EXPECT_EQ(unit_table[0].experience, 76);
    for (int k = 1; k <= 8; ++k) EXPECT_EQ(unit_table[1].hp[k], 40) << k;
}

TEST(FightRandom, RandomStaysInRangeAndZeroYieldsZero) {
    rand16_seed(7);
    EXPECT_EQ(AT_Random(0), 0);
    EXPECT_EQ(AT_Random(-5), 0);
    for (int n : {1, 2, 3, 100, 40000}) {
        bool seen_top = false;
        for (int i = 0; i < 2000; ++i) {
            const int r = AT_Random(n);
            ASSERT_GE(r, 0);
            ASSERT_LT(r, n);
            seen_top |= r == n - 1 || n > 100;
        }
        EXPECT_TRUE(seen_top) << n;
    }
}

// Seeded runs of many rolls: 0 % never, 100 % always, 1 % and 50 % near their shares.
TEST(FightRandom, PercentRollShares) {
    rand16_seed(99);
    struct Case {
        int percent, lo, hi;
    };
    for (const Case& c :
         {Case{0, 0, 0}, Case{100, 20000, 20000}, Case{1, 120, 280}, Case{50, 9500, 10500}}) {
        int n = 0;
        for (int i = 0; i < 20000; ++i) n += AT_PercentRoll(c.percent);
        EXPECT_GE(n, c.lo) << c.percent;
        EXPECT_LE(n, c.hi) << c.percent;
    }
}

// A blow first misses on 3 rolls in 100, then lands on sure_hit + 3: with sure_hit 97 the misses
// are 3 %; against a defence no blow gets through otherwise, the hits are 97 % x 3 %.
TEST_F(FightResolveTest, MissAndSureHitShares) {
    struct Case {
        uint8_t sure_hit;
        int defence;
        int strikes;
        int hits_lo, hits_hi;
    };
    for (const Case& c :
         {Case{97, 20, 10000, 10000 - 350, 10000 - 250}, Case{0, 200, 20000, 500, 670}}) {
        SCOPED_TRACE(int(c.sure_hit));
        make_unit(0, FOOT, 10, 10);
        make_unit(1, FOOT, 10, 10).facing[0] = 2;
        AT_SetupSides();
        battle_sides[0].attack[0] = 20;
        battle_sides[0].sure_hit = c.sure_hit;
        battle_sides[1].defence[0] = static_cast<int16_t>(c.defence);
        battle_sides[1].figure_max[0] = 30000;
        fig(81).hp = 30000;
        for (int i = 0; i < c.strikes / 100; ++i) {
            fig(0).strikes_left = 100;
            AT_FigureAttack(0, 81);
        }
        ASSERT_EQ(battle_sides[0].strikes[0][0], c.strikes);
        EXPECT_GE(battle_sides[0].hits[0][0], c.hits_lo);
        EXPECT_LE(battle_sides[0].hits[0][0], c.hits_hi);
    }
}

TEST(FightRandom, StanceModifiers) {
    EXPECT_EQ(AT_AtkStanceMod(0), 0);
    EXPECT_EQ(AT_AtkStanceMod(1), -10);
    EXPECT_EQ(AT_AtkStanceMod(2), 0);
    EXPECT_EQ(AT_DefStanceMod(0), 0);
    EXPECT_EQ(AT_DefStanceMod(1), -10);
    EXPECT_EQ(AT_DefStanceMod(2), 10);
    EXPECT_EQ(AT_DefStanceMod(7), 10);
}

}  // namespace
