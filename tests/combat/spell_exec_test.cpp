/*
 * Runs spells through MAG_Exec and checks the changes to the units, the returned score and the
 * list of results. A typical test builds and places its units, lets MAG_AreaMark mark the covered
 * cells and note the hits on the targets, and then executes. A last argument of 0 makes a trial
 * that leaves the units alone, and 1 applies the spell. Each result holds unit, member (0 is the
 * leader) and amount, with damage positive and healing negative; a status spell reports 0 for
 * success and -1 for failure.
 */
#include <gtest/gtest.h>

#include "combat/spell_exec.h"
#include "combat/spell_targets.h"
#include "core/emu_memory.h"
#include "map/ai_planning.h"
#include "map/move_range.h"
#include "map/unit_records.h"
#include "range_grid_cells.h"
#include "spell_fixture.h"

namespace {

using namespace spelltest;

using Results = std::vector<std::array<int, 3>>;

// The caster stands far enough from the enemy that a spell aimed at (20, 20) reports no hit on the
// caster. Tests that need other magic change mp_base after calling caster().
class SpellExecTest : public SpellTest {
protected:
    // The caster (unit 5, magic 20) and an enemy (unit 1) at (20, 20).
    UnitRecord& caster() {
        UnitRecord& c = caster_or_target(5, 10, 10, 1);
        c.mp_base = 20;
        return c;
    }
};

// Fire at level 0 with magic 20 against magic 0: power 5, D = 5 + 20 / 4 = 10 before the
// resistance; the leader's HP 20 of 40 moves by D and stays within 0..40.
TEST_F(SpellExecTest, ResistanceScalesDamageAndAboveHundredHeals) {
    // The expected values follow D x (100 - resistance) / 50, truncated toward zero: 49 gives 10.2
    // and so 10, 101 gives -0.2 and so 0, and 1 gives 19.8 and so 19. The score is twice that
    // amount before the HP limits apply. At 255 it is 2 x -31 = -62, although the leader can gain
    // only 20 HP.
    struct Case {
        const char* name;
        uint8_t resist;
        uint8_t item;
        int hp_after;
        int score;
    } cases[] = {
        {"50 leaves it", 50, 0, 10, 20},
        {"49 leaves it (truncated)", 49, 0, 10, 20},
        {"0 doubles it", 0, 0, 0, 40},
        {"100 cancels it", 100, 0, 20, 0},
        {"101 cancels it (truncated)", 101, 0, 20, 0},
        {"150 heals", 150, 0, 30, -20},
        {"255 heals up to the maximum", 255, 0, 40, -62},
        {"5 lowered by an item to 0 doubles it", 5, 84, 0, 40},
        {"10 lowered by an item to 0 doubles it", 10, 84, 0, 40},
        {"11 lowered by an item to 1", 11, 84, 1, 2 * 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        caster();
        UnitRecord& t = caster_or_target(1, 20, 20, 2);
        t.leader_resist[0] = c.resist;
        t.equipment[0] = c.item;
        place();
        MAG_AreaMark(5, 0, 20, 20);
        EXPECT_EQ(MAG_Exec(5, 0, 1), c.score);
        EXPECT_EQ(t.hp[0], c.hp_after);
        // The result holds the HP really gained or lost, and a cancelled hit is still listed, with
        // 0.
        EXPECT_EQ(results(), (Results{{1, 0, 20 - c.hp_after}}));
    }
}

// Resist adds 40 to every resistance, at most 255; Decline takes 15, at least 0. Fire's D of 10
// on a leader of 50 HP: 60 + 40 cancels it, 5 - 15 doubles it, 240 + 40 heals by 31.
TEST_F(SpellExecTest, ResistAndDeclineShiftTheResistances) {
    // Base HP 50 of 99 leaves room for the full change both ways. 59 + 40 = 99 would scale D to
    // 0.2, yet the leader loses 1: below 100 a hit is not truncated away. 16 - 15 = 1 gives 19,
    // and 240 + 40 stops at 255, which heals 31.
    const struct {
        uint32_t flags;
        uint8_t resist;
        int hp_after;
    } cases[] = {{UNIT_F_RESIST, 60, 50},  {UNIT_F_RESIST, 59, 49},  {UNIT_F_DECLINE, 5, 30},
                 {UNIT_F_DECLINE, 15, 30}, {UNIT_F_DECLINE, 16, 31}, {UNIT_F_DECLINE, 65, 40},
                 {UNIT_F_RESIST, 240, 81}};
    for (const auto& c : cases) {
        caster();
        UnitRecord& t = caster_or_target(1, 20, 20, 2);
        t.max_hp = 99;
        t.hp[0] = 50;
        t.flags = c.flags;
        t.leader_resist[0] = c.resist;
        place();
        MAG_AreaMark(5, 0, 20, 20);
        MAG_Exec(5, 0, 1);
        EXPECT_EQ(t.hp[0], c.hp_after) << c.flags << " " << int(c.resist);
    }
}

// Soldiers held off the map are not hit, but a whole-unit heal still lists each of them.
TEST_F(SpellExecTest, ForceHealListsEverySoldierEvenWhenNothingIsGained) {
    caster();
    UnitRecord& t = caster_or_target(1, 14, 14, 1, FOOT_TROOP, {10, 10});
    t.flags = UNIT_F_OFF_MAP;
    place();
    // Spell 29 is the whole-unit heal and lists the leader and both full soldiers. Spell 26 lists
    // only who was hit, here the leader.
    for (uint8_t spell : {29, 26}) {
        MAG_AreaMark(5, spell, 14, 14);
        EXPECT_EQ(t.soldier_hit, 0);
        MAG_Exec(5, spell, 1);
        EXPECT_EQ(results().size(), spell == 29 ? 3u : 1u) << int(spell);
    }
}

TEST_F(SpellExecTest, PartlyCoveredLeaderTakesItsShare) {
    caster();
    UnitRecord& t = caster_or_target(1, 20, 20, 2);
    place();
    // Marks two of the leader's four cells by hand, as an aimed spell would cover them all.
    // leader_hit only has to say that the leader is hit; the share comes from the marked cells, 10
    // x 2 / 4 = 5. The score is again twice the damage.
    MAP_CostGridClear(0);
    testsupport::set_range(20 * 40 + 20, RANGE_MARK);
    testsupport::set_range(20 * 40 + 21, RANGE_MARK);
    t.leader_hit = 1;
    EXPECT_EQ(MAG_Exec(5, 0, 1), 10);
    EXPECT_EQ(t.hp[0], 15);
}

// Thunder with magic 100: D = 11 + 25 = 36; on water each wet cell of four adds a twentieth,
// then a random 0..9 per cent.
TEST_F(SpellExecTest, ThunderOnWaterStrikesHarder) {
    const struct {
        int wet;
        int base;
    } cases[] = {{0, 36}, {2, 36 + 36 * 2 / 20}, {4, 36 + 36 * 4 / 20}};
    for (const auto& c : cases) {
        UnitRecord& a = caster();
        a.mp_base = 100;
        UnitRecord& t = caster_or_target(1, 20, 20, 2);
        // The default HP would cap the loss, which can pass 40: four wet cells make 36 + 7 = 43
        // before the random part.
        t.max_hp = 99;
        t.hp[0] = 99;
        const int cells[4][2] = {{20, 20}, {21, 20}, {20, 21}, {21, 21}};
        // Wet cells alternate between terrain 6 and 19, so both must count as water.
        for (int k = 0; k < 4; ++k)
            maptest::set_terrain(cells[k][0], cells[k][1], k < c.wet ? (k & 1 ? 19 : 6) : 0);
        place();
        MAG_AreaMark(5, 4, 20, 20);
        rand16_seed(99);
        // Reads the draw ahead and reseeds, so MAG_Exec uses the same percentage. With 9 per cent,
        // 43 becomes 43 + 3 = 46, since each step truncates.
        const int r = rand16() % 10;
        rand16_seed(99);
        MAG_Exec(5, 4, 1);
        EXPECT_EQ(t.hp[0], 99 - (c.base + c.base * r / 100)) << c.wet;
    }
}

TEST_F(SpellExecTest, SoldiersTakeAThirdPerCellAndDamageIsTwiceTheScore) {
    caster();
    UnitRecord& t = caster_or_target(1, 20, 20, 2, FOOT_TROOP, {10, 10, 2});
    place();
    MAG_AreaMark(5, 0, 20, 20);
    EXPECT_EQ(MAG_Exec(5, 0, 0), 2 * 10 + 3 * 2 * 3);  // not limited by soldier 3's 2 HP
    EXPECT_EQ(t.hp[0], 20);                            // the trial changes nothing
    EXPECT_EQ(t.hp[3], 2);
    EXPECT_EQ(MAG_Exec(5, 0, 1), 2 * 10 + 3 * 2 * 3);
    EXPECT_EQ(t.hp[0], 10);
    EXPECT_EQ(t.hp[1], 7);
    EXPECT_EQ(t.hp[3], 0);
    // The last soldier is listed with the 2 HP it had, while the score counted the full 3 for it.
    EXPECT_EQ(results(), (Results{{1, 0, 10}, {1, 1, 3}, {1, 2, 3}, {1, 3, 2}}));
}

TEST_F(SpellExecTest, TurnUndeadTakesTenFromEachCoveredSoldierAndSparesTheLeader) {
    UnitRecord& a = caster_or_target(5, 18, 18, 1);
    a.mp_base = 20;
    UnitRecord& t = caster_or_target(1, 12, 18, 2, FOOT_TROOP, {10, 4});
    t.category = 16;
    place();
    MAG_AreaMark(5, 11, 18, 18);
    // The score is 2 x 10 for each of the two soldiers, even though the second has only 4 HP to
    // lose; the result lists those 4.
    EXPECT_EQ(MAG_Exec(5, 11, 1), 40);
    EXPECT_EQ(t.hp[0], 20);
    EXPECT_EQ(t.hp[1], 0);
    EXPECT_EQ(t.hp[2], 0);
    EXPECT_EQ(results(), (Results{{1, 1, 10}, {1, 2, 4}}));
}

TEST_F(SpellExecTest, HpDrainGivesTheCasterWhatItTook) {
    UnitRecord& a = caster();
    a.mp_base = 40;  // power 70 / 35 = 2, times 4 cells / size 2 = 4
    UnitRecord& t = caster_or_target(1, 20, 20, 2);
    place();
    MAG_AreaMark(5, 12, 20, 20);
    // The trial returns twice the drain, as for damage spells, but the applied cast returns the HP
    // really taken. The two values must not be compared with each other.
    EXPECT_EQ(MAG_Exec(5, 12, 0), 8);
    EXPECT_EQ(MAG_Exec(5, 12, 1), 4);
    EXPECT_EQ(t.hp[0], 16);
    EXPECT_EQ(a.hp[0], 24);
    EXPECT_EQ(results(), (Results{{1, 0, 4}, {5, 0, -4}}));
    t.hp[0] = 1;  // only what the target had is taken
    MAG_AreaMark(5, 12, 20, 20);
    EXPECT_EQ(MAG_Exec(5, 12, 1), 1);
    EXPECT_EQ(a.hp[0], 25);
}

TEST_F(SpellExecTest, MpDrainMovesMpWithinTheMaximum) {
    UnitRecord& a = caster();
    a.mp_base = 10;  // power 40 / 20 = 2, times 4 cells / size 2 = 4
    a.mp = 48;
    UnitRecord& t = caster_or_target(1, 20, 20, 2);
    place();
    MAG_AreaMark(5, 13, 20, 20);
    EXPECT_EQ(MAG_Exec(5, 13, 1), 4);
    EXPECT_EQ(t.mp, 26);
    // The target loses the full 4, but the caster has room for only 2 below its maximum of 50. The
    // rest is lost, and the result shows -2 for the caster.
    EXPECT_EQ(a.mp, 50);
    EXPECT_EQ(results(), (Results{{1, 0, 4}, {5, 0, -2}}));
}

TEST_F(SpellExecTest, SelfDestructTakesTheCasterAndItsHp) {
    UnitRecord& a = caster();
    UnitRecord& t = caster_or_target(1, 14, 10, 2, FOOT_TROOP, {10});
    place();
    MAP_CostGridClear(0);
    // This spell spreads from the caster, so its range is marked instead of an aimed area, on a
    // grid cleared of older marks.
    MAG_RangeMark(5, 58);
    MAG_Exec(5, 58, 1);
    EXPECT_EQ(t.hp[0], 0);
    EXPECT_EQ(t.hp[1], 0);
    EXPECT_EQ(a.hp[0], 0);
    // The caster is entered as its own defeater, so its fall is credited to no enemy.
    EXPECT_EQ(a.defeater, a.character_id);
    EXPECT_EQ(results(), (Results{{1, 0, 20}, {1, 1, 10}, {5, 0, 20}}));
}

// The chance rises with the target's dark resistance and level and falls with the caster's magic.
// Both cases lie far outside the draw's range of 0..100, so no seed is needed. Only a success sets
// the flag and starts the counter at 1.
TEST_F(SpellExecTest, StatusSpellSucceedsOrFailsByTheChance) {
    struct Case {
        const char* name;
        uint8_t dark;
        uint8_t level;
        uint8_t caster_magic;
        bool set;
    } cases[] = {
        {"high resistance and level succeed", 200, 99, 20, true},
        {"low resistance against strong magic fails", 0, 1, 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UnitRecord& a = caster();
        a.mp_base = c.caster_magic;
        UnitRecord& t = caster_or_target(1, 20, 20, 2);
        t.leader_resist[6] = c.dark;
        t.level = c.level;
        place();
        MAG_AreaMark(5, 15, 20, 20);
        MAG_Exec(5, 15, 1);
        EXPECT_EQ((t.flags & UNIT_F_SLEEP) != 0, c.set);
        EXPECT_EQ(status_counter(t, UNIT_F_SLEEP), c.set ? 1 : 0);
        EXPECT_EQ(results(), (Results{{1, 0, c.set ? 0 : -1}}));
    }
}

// With the caster's level plus magic equal to the target's level, the chance is the target's dark
// resistance: a draw equal to it still succeeds, one above it fails.
TEST_F(SpellExecTest, StatusChanceAtTheDrawSucceedsAndOneBelowFails) {
    rand16_seed(21);
    const int r = rand16() % 101;
    // A draw of 0 would make r - 1 negative, and the cast to uint8_t would turn it into a
    // resistance of 255.
    ASSERT_GT(r, 0);
    for (int dark : {r, r - 1, r + 1}) {
        caster();
        UnitRecord& t = caster_or_target(1, 20, 20, 2);
        t.level = 20;
        t.leader_resist[6] = static_cast<uint8_t>(dark);
        place();
        MAG_AreaMark(5, 16, 20, 20);
        rand16_seed(21);
        MAG_Exec(5, 16, 1);
        EXPECT_EQ((t.flags & UNIT_F_CONFUSE) != 0, dark >= r) << dark << " against " << r;
    }
}

TEST_F(SpellExecTest, StatusCountersShareBytesWithoutDisturbingEachOther) {
    UnitRecord u{};
    const uint32_t flags[] = {UNIT_F_AT8,   UNIT_F_AT12,   UNIT_F_DF8,    UNIT_F_DF12,
                              UNIT_F_QUICK, UNIT_F_RESIST, UNIT_F_SLEEP,  UNIT_F_CONFUSE,
                              UNIT_F_ZONE,  UNIT_F_MUTE,   UNIT_F_DECLINE};
    for (int k = 0; k < 11; ++k) status_counter_set(u, flags[k], k + 3);
    // Two counters share each byte, the first of a pair in the low four bits: AT8 = 3 and AT12 = 4
    // give 0x43. Decline, the eleventh, has the last byte to itself.
    const uint8_t want[6] = {0x43, 0x65, 0x87, 0xA9, 0xCB, 0x0D};
    for (int b = 0; b < 6; ++b) EXPECT_EQ(u.status_counters[b], want[b]) << b;
    for (int k = 0; k < 11; ++k) EXPECT_EQ(status_counter(u, flags[k]), k + 3);
    // 16 does not fit and is stored as 0; the 9 of Sleep in the low half must survive. A bit that
    // is no status flag reads as 0.
    status_counter_set(u, UNIT_F_CONFUSE, 16);  // four bits only
    EXPECT_EQ(u.status_counters[3], 0x09);
    EXPECT_EQ(status_counter(u, 0x4000), 0);
}

TEST_F(SpellExecTest, SupportOnAZonedUnitOnlyRemovesZone) {
    UnitRecord& a = caster();
    UnitRecord& t = caster_or_target(1, 14, 14, 1);
    t.flags |= UNIT_F_ZONE;
    status_counter_set(t, UNIT_F_ZONE, 3);
    place();
    // Zone uses up the support spell: the DF8 buff is not given and no result is listed, so the
    // unit needs a second cast to gain the buff.
    MAG_AreaMark(5, 20, 14, 14);
    MAG_Exec(5, 20, 1);
    EXPECT_EQ(t.flags & (UNIT_F_ZONE | UNIT_F_DF8), 0u);
    EXPECT_EQ(status_counter(t, UNIT_F_ZONE), 0);
    EXPECT_TRUE(results().empty());
    (void)a;
}

TEST_F(SpellExecTest, SupportLastsTwoOrThreeTurnsOrItsLongerCounter) {
    caster();
    UnitRecord& t = caster_or_target(1, 14, 14, 1);
    place();
    MAG_AreaMark(5, 22, 14, 14);
    MAG_Exec(5, 22, 1);
    EXPECT_TRUE(t.flags & UNIT_F_AT8);
    const int n = status_counter(t, UNIT_F_AT8);
    EXPECT_TRUE(n == 2 || n == 3) << n;
    EXPECT_EQ(results(), (Results{{1, 0, 0}}));
    // A new cast gives at most 3 turns, so a remaining 5 shows that the longer counter is kept,
    // neither replaced nor added to.
    status_counter_set(t, UNIT_F_AT8, 5);
    MAG_AreaMark(5, 22, 14, 14);
    MAG_Exec(5, 22, 1);
    EXPECT_EQ(status_counter(t, UNIT_F_AT8), 5);
}

TEST_F(SpellExecTest, ResistCuresDeclineInstead) {
    caster();
    UnitRecord& t = caster_or_target(1, 14, 14, 1);
    t.flags |= UNIT_F_DECLINE;
    status_counter_set(t, UNIT_F_DECLINE, 4);
    place();
    // The first cast only lifts Decline; the second finds nothing to cure and grants Resist. Its
    // counter starts at 1 because Resist counts up, unlike AT8, which starts at 2 or 3 and runs
    // down.
    MAG_AreaMark(5, 25, 14, 14);
    MAG_Exec(5, 25, 1);
    EXPECT_EQ(t.flags & (UNIT_F_DECLINE | UNIT_F_RESIST), 0u);
    EXPECT_EQ(status_counter(t, UNIT_F_DECLINE), 0);
    MAG_AreaMark(5, 25, 14, 14);
    MAG_Exec(5, 25, 1);
    EXPECT_TRUE(t.flags & UNIT_F_RESIST);
    EXPECT_EQ(status_counter(t, UNIT_F_RESIST), 1);
    EXPECT_EQ(results(), (Results{{1, 0, 0}}));
}

TEST_F(SpellExecTest, DamageWakesASleeper) {
    caster();
    UnitRecord& t = caster_or_target(1, 20, 20, 2);
    t.flags |= UNIT_F_SLEEP | UNIT_F_CONFUSE;
    // Sleep 5 in the low half and Confuse 2 in the high half. Waking must clear both counters
    // along with both flags.
    t.status_counters[3] = 0x25;
    place();
    MAG_AreaMark(5, 0, 20, 20);
    MAG_Exec(5, 0, 0);
    EXPECT_TRUE(t.flags & UNIT_F_SLEEP);  // not in a trial
    MAG_Exec(5, 0, 1);
    EXPECT_EQ(t.flags & (UNIT_F_SLEEP | UNIT_F_CONFUSE), 0u);
    EXPECT_EQ(t.status_counters[3], 0);
}

// Heal 28 (power 99) on a full leader fills the soldiers in member order and revives the fallen.
TEST_F(SpellExecTest, StrongHealFillsSoldiersInOrderAndRevives) {
    UnitRecord& a = caster();
    // The -1 makes a fallen soldier. With 10 HP as a soldier's maximum the gains are 0, 5, 10 and
    // 7, together 22. The heal score is the plain sum, not doubled, and members who gain nothing
    // are still listed with 0.
    UnitRecord& t = caster_or_target(1, 14, 14, 1, FOOT_TROOP, {10, 5, -1, 3});
    t.hp[0] = 40;
    place();
    MAG_AreaMark(5, 28, 14, 14);
    EXPECT_EQ(MAG_Exec(5, 28, 1), 22);
    EXPECT_EQ(t.hp[1], 10);
    EXPECT_EQ(t.hp[2], 10);
    EXPECT_EQ(t.hp[3], 10);
    EXPECT_EQ(t.hp[4], 10);
    EXPECT_TRUE(t.alive_mask & member_bit_table[3]);
    EXPECT_EQ(results(), (Results{{1, 0, 0}, {1, 1, 0}, {1, 2, -5}, {1, 3, -10}, {1, 4, -7}}));
    EXPECT_EQ(a.experience, 2);  // the healed amount / 10
}

TEST_F(SpellExecTest, HealWhilePlanningUsesAndKeepsTheSnapshot) {
    caster();
    UnitRecord& t = caster_or_target(1, 14, 14, 1, FOOT_TROOP, {10, 10});
    place();
    ai_planning = 1;
    // The snapshot differs from the record on purpose. From it the leader lacks 10 and the two
    // soldiers together 20 - 12 = 8, while the record would give 20 for the leader and nothing for
    // the soldiers.
    unit_turn_scratch[1][0] = 30;
    unit_turn_scratch[1][1] = 12;
    MAG_AreaMark(5, 28, 14, 14);
    EXPECT_EQ(MAG_Exec(5, 28, 0), 10 + 8);
    EXPECT_EQ(unit_turn_scratch[1][0], 30);
    // With ai_planning at 1 a trial leaves the snapshot as it was; at 2 it writes the healed
    // values back, so later choices see them. The unit's own HP stays the same in both.
    ai_planning = 2;
    EXPECT_EQ(MAG_Exec(5, 28, 0), 10 + 8);
    EXPECT_EQ(unit_turn_scratch[1][0], 40);
    EXPECT_EQ(unit_turn_scratch[1][1], 20);
    EXPECT_EQ(t.hp[0], 20);
}

TEST_F(SpellExecTest, SummonedCastersExperienceGoesToTheSummoner) {
    UnitRecord& a = caster();
    UnitRecord& summoner = caster_or_target(7, 30, 30, 1);
    // A summoned unit is known by the bit in its id and keeps its summoner's id in carried_item.
    // The 5 + 5 HP healed earn 10 / 10 = 1 point for the summoner.
    a.character_id = SUMMON_ID_BIT | 5;
    a.carried_item = summoner.character_id;
    UnitRecord& t = caster_or_target(1, 14, 14, 1, FOOT_TROOP, {5, 5});
    t.hp[0] = 40;
    place();
    MAG_AreaMark(5, 28, 14, 14);
    MAG_Exec(5, 28, 1);
    EXPECT_EQ(summoner.experience, 1);
    EXPECT_EQ(a.experience, 0);
}

TEST_F(SpellExecTest, SummonsAndUnknownSpellsDoNothing) {
    caster();
    UnitRecord& t = caster_or_target(1, 20, 20, 2);
    place();
    // Set by hand so that the target counts as hit; otherwise the spells could do nothing merely
    // for lack of a target.
    t.leader_hit = 1;
    for (uint8_t s : {32, 34, 54, 56, 57, 59, 200}) {
        EXPECT_EQ(MAG_Exec(5, s, 1), 0) << int(s);
        EXPECT_TRUE(results().empty()) << int(s);
        EXPECT_EQ(t.hp[0], 20);
    }
    EXPECT_EQ(MAG_Exec(52, 0, 1), 0);
}

TEST_F(SpellExecTest, ThreatCountsTheOtherSidesByDistance) {
    // The weight depends on the distance along either axis and in both directions: up to 2 cells
    // counts 3, 3 to 7 counts 2, 8 to 17 counts 1, and from 18 on nothing.
    struct Case {
        int x, y;
        int want;
    } cases[] = {{12, 10, 3}, {13, 10, 2}, {8, 10, 3},  {7, 10, 2},  {17, 10, 2},
                 {18, 10, 1}, {27, 10, 1}, {28, 10, 0}, {10, 28, 0}, {10, 27, 1}};
    for (const Case& c : cases) {
        caster_or_target(0, 10, 10, 1);
        // Rebuilds the enemy each time, as the last pass left it with a spell, without MP and on
        // the caster's side.
        caster_or_target(1, c.x, c.y, 2);
        EXPECT_EQ(MAG_ThreatCount(0, 0), c.want) << c.x << "," << c.y;
        // With a second argument of 1 an enemy counts only if it has both a spell and MP to cast
        // it; the steps below add the one and then remove the other.
        EXPECT_EQ(MAG_ThreatCount(0, 1), 0) << "no spells";
        unit_table[1].spells[0] = 1;
        EXPECT_EQ(MAG_ThreatCount(0, 1), c.want);
        unit_table[1].mp = 0;
        EXPECT_EQ(MAG_ThreatCount(0, 1), 0);
        unit_table[1].side = 1;
        EXPECT_EQ(MAG_ThreatCount(0, 0), 0) << "an ally";
    }
}

}  // namespace
