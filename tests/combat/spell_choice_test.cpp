#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "combat/spell_choice.h"
#include "combat/spell_targets.h"
#include "core/action_table.h"
#include "core/emu_memory.h"
#include "map/ai_planning.h"
#include "map/move_range.h"
#include "map/unit_records.h"
#include "spell_fixture.h"

namespace {

using namespace spelltest;

class SpellChoiceTest : public SpellTest {
protected:
    // The computer's unit 0 (side 2) at (10, 10), magic 20, always willing to cast.
    UnitRecord& thinker(std::initializer_list<int> spells) {
        UnitRecord& u = caster_or_target(0, 10, 10, 2);
        u.mp_base = 20;
        u.mp = 50;
        u.spell_chance = 100;
        for (int s : spells) u.spells[0] |= 1u << s;
        u.waypoints[0][0] = 77;
        u.waypoints[0][1] = 77;
        return u;
    }
    // Planning snapshots as they stand.
    static void snapshot() {
        for (int i = 0; i < UNIT_MAX; ++i) {
            unit_turn_scratch[i][0] = unit_table[i].hp[0];
            int s = 0;
            for (int j = 1; j <= 8; ++j) s += unit_table[i].hp[j];
            unit_turn_scratch[i][1] = static_cast<uint8_t>(s);
        }
    }
    // A seed whose draws after the first `skip` give an odd (or even) rand16.
    static uint32_t seed_with(int skip, bool odd) {
        for (uint32_t s = 1;; ++s) {
            rand16_seed(s);
            for (int k = 0; k < skip; ++k) rand16();
            if (((rand16() & 1) != 0) == odd) return s;
        }
    }
};

// Fire (one unit), blizzard (radius 6) and freeze against three units in a row: the area spell
// scores for all three and is chosen, aimed where it covers them.
TEST_F(SpellChoiceTest, AreaSpellWinsAgainstAGroup) {
    UnitRecord& u = thinker({0, 2, 3});
    caster_or_target(1, 16, 10, 1);
    caster_or_target(2, 18, 10, 1);
    caster_or_target(3, 20, 10, 1);
    place();
    ai_planning = 1;
    snapshot();
    uint8_t x = 0, y = 0;
    const int fire = MAG_ThinkTargetEval(0, 0, &x, &y, 0);
    const int freeze = MAG_ThinkTargetEval(0, 2, &x, &y, 0);
    const int blizzard = MAG_ThinkTargetEval(0, 3, &x, &y, 0);
    EXPECT_EQ(fire, 20);
    EXPECT_EQ(freeze, 22);
    EXPECT_EQ(blizzard, 3 * 22);
    EXPECT_EQ(MAG_ThinkSelectRoll(0, 1), 1);
    EXPECT_EQ(u.intent, INTENT_MAGIC);
    EXPECT_EQ(u.intent_code, 3);
    MAP_CostGridClear(0);
    MAG_AreaMark(0, 3, u.waypoints[0][0], u.waypoints[0][1]);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(unit_table[i].leader_hit, 4) << i;
}

// Heal 27 and the cheaper heal 29 both restore the 5 HP missing: the cheaper wins the tie even
// though it is evaluated later.
TEST_F(SpellChoiceTest, EqualHealsGoToTheLowerCost) {
    UnitRecord& u = thinker({27, 29});
    UnitRecord& ally = caster_or_target(1, 14, 10, 2);
    ally.hp[0] = 35;
    place();
    u.hp[0] = 40;
    ai_planning = 1;
    snapshot();
    MAG_ThinkSelect(0, 0);
    EXPECT_EQ(u.intent, INTENT_MAGIC);
    EXPECT_EQ(u.intent_code, 29);
    EXPECT_EQ(u.waypoints[0][0], 14);
    EXPECT_EQ(unit_turn_scratch[1][0], 40);  // the kept trial took the heal
    EXPECT_EQ(ai_planning, 1);
    EXPECT_EQ(ally.hp[0], 35);  // planning changes no unit
}

// Heals 28 and 30 cost 8 each and both restore the 5 HP missing: the first evaluated stays.
TEST_F(SpellChoiceTest, EqualHealsOfEqualCostKeepTheFirst) {
    UnitRecord& u = thinker({28, 30});
    UnitRecord& ally = caster_or_target(1, 14, 10, 2);
    ally.hp[0] = 35;
    place();
    u.hp[0] = 40;
    ai_planning = 1;
    snapshot();
    MAG_ThinkSelect(0, 0);
    EXPECT_EQ(u.intent_code, 28);
}

TEST_F(SpellChoiceTest, RetreatHealsOnlyAboveTheThresholdElseRests) {
    struct Case {
        const char* name;
        uint8_t chance;
        uint8_t kind;
        int missing;
        uint8_t intent;
    } cases[] = {
        {"kind 0 heals any amount", 100, 0, 5, INTENT_MAGIC},
        {"kind 1 needs more than a quarter of 40", 100, 1, 10, INTENT_REST},
        {"kind 1 above a quarter", 100, 1, 11, INTENT_MAGIC},
        {"a chance of 0 never heals", 0, 0, 20, INTENT_REST},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UnitRecord& u = thinker({26});
        u.spell_chance = c.chance;
        u.hp[0] = static_cast<uint8_t>(40 - c.missing);
        place();
        ai_planning = 1;
        snapshot();
        MAG_ThinkSelect(0, c.kind);
        EXPECT_EQ(u.intent, c.intent);
        if (c.intent == INTENT_REST) {
            EXPECT_EQ(unit_turn_scratch[0][0], std::min(40, 40 - c.missing + 10));
        }
    }
}

TEST_F(SpellChoiceTest, RestTakesTheSoldiersRecoveryIntoTheSnapshot) {
    UnitRecord& u = thinker({});
    UnitRecord& t = caster_or_target(0, 10, 10, 2, FOOT_TROOP, {5, 5});
    t.rest_recovery = 4;
    t.max_hp = 3;
    t.hp[0] = 1;
    place();
    ai_planning = 1;
    snapshot();
    MAG_ThinkSelect(0, 2);
    EXPECT_EQ(u.intent, INTENT_REST);
    EXPECT_EQ(unit_turn_scratch[0][0], 2);   // at least 1 below a maximum of 4
    EXPECT_EQ(unit_turn_scratch[0][1], 14);  // within 2 soldiers x 10
    t.flags |= UNIT_F_LEADER_ONLY;
    MAG_ThinkSelect(0, 2);
    EXPECT_EQ(unit_turn_scratch[0][1], 14);
}

TEST_F(SpellChoiceTest, WhoNeverCasts) {
    struct Case {
        const char* name;
        uint32_t flags;
        uint8_t chance;
        uint8_t forced;
        uint8_t mp;
    } cases[] = {
        {"muted", UNIT_F_MUTE, 100, 1, 50},
        {"chance 0 unforced", 0, 0, 0, 50},
        {"no MP", 0, 100, 1, 0},
        {"cannot pay", 0, 100, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UnitRecord& u = thinker({0, 3});
        u.flags = c.flags;
        u.spell_chance = c.chance;
        u.mp = c.mp;
        caster_or_target(1, 16, 10, 1);
        place();
        for (uint32_t s = 1; s < 40; ++s) {
            rand16_seed(s);
            EXPECT_EQ(MAG_ThinkSelectRoll(0, c.forced), 0);
        }
        EXPECT_EQ(u.intent, 0);
    }
}

// Fire with magic 0 scores 2 x 3 = 6: below 16, so the dearest attack spell is cast on an odd
// draw, at the cell its own trial found.
TEST_F(SpellChoiceTest, LowScoreFallsBackToTheDearestAttackOnAnOddDraw) {
    for (bool odd : {true, false}) {
        UnitRecord& u = thinker({0, 2});
        u.mp_base = 0;
        caster_or_target(1, 16, 10, 1);
        place();
        rand16_seed(seed_with(1, odd));
        EXPECT_EQ(MAG_ThinkSelectRoll(0, 1), odd ? 1 : 0);
        if (odd) {
            EXPECT_EQ(u.intent_code, 0);  // fire and freeze cost 3: the first is kept
            EXPECT_EQ(u.waypoints[0][0], 16);
            EXPECT_EQ(u.waypoints[0][1], 10);
        } else {
            EXPECT_EQ(u.intent, 0);
            EXPECT_EQ(u.waypoints[0][0], 77);
        }
    }
}

// Fire with magic 16 scores exactly 2 x 8 = 16: cast on its score even when the fallback's draw
// would refuse; magic 12 scores 14 and the even draw refuses.
TEST_F(SpellChoiceTest, ScoreOfSixteenIsEnough) {
    for (int magic : {16, 12}) {
        UnitRecord& u = thinker({0});
        u.mp_base = static_cast<uint8_t>(magic);
        caster_or_target(1, 16, 10, 1);
        place();
        uint8_t x = 0, y = 0;
        EXPECT_EQ(MAG_ThinkTargetEval(0, 0, &x, &y, 0), magic == 16 ? 16 : 14);
        rand16_seed(seed_with(1, false));
        EXPECT_EQ(MAG_ThinkSelectRoll(0, 1), magic == 16 ? 1 : 0) << magic;
    }
}

TEST_F(SpellChoiceTest, FallbackWithoutATargetIsNotCast) {
    UnitRecord& u = thinker({0});
    caster_or_target(1, 35, 35, 1);  // out of range
    place();
    rand16_seed(seed_with(1, true));
    EXPECT_EQ(MAG_ThinkSelectRoll(0, 1), 0);
    EXPECT_EQ(u.intent, 0);
    EXPECT_EQ(u.waypoints[0][0], 77);
}

// A unit whose spell choice tries its spells on the grid and casts none plans the move it would
// plan without spells: the planner makes its fill again after the trials.
TEST_F(SpellChoiceTest, TrialCastsThatChooseNothingLeaveThePlannedMoveAsWithoutSpells) {
    struct Plan {
        uint8_t intent, x, y;
        std::vector<uint8_t> steps;
        int frames;
        bool operator==(const Plan&) const = default;
    };
    std::vector<Plan> plans;
    for (const bool spells : {false, true}) {
        SCOPED_TRACE(spells);
        UnitRecord& u = thinker({0, 2});
        u.movement = 6;
        if (!spells) u.mp = 0;
        caster_or_target(1, 30, 10, 1);  // far past either spell's reach
        std::memset(unit_move_plans, 0, sizeof unit_move_plans);
        ACT_AllClear();
        place();
        THINK_NpcEnemySet();
        int frames = 0;
        for (; ai_planning != 0 && frames < 100; ++frames) ACT_Exec();
        const UnitMovePlan& p = unit_move_plan(0);
        plans.push_back({u.intent,
                         u.waypoints[0][0],
                         u.waypoints[0][1],
                         {p.steps, p.steps + p.segment_steps[0]},
                         frames});
        EXPECT_EQ(u.intent, INTENT_MOVE);
    }
    EXPECT_EQ(plans[1], plans[0]);
}

TEST_F(SpellChoiceTest, ProtectedUnitsOnlySupportAndHeal) {
    UnitRecord& u = thinker({0, 26});
    u.ai_params[0] = AI_PROTECTED;
    caster_or_target(1, 16, 10, 1);
    place();
    EXPECT_EQ(MAG_ThinkSelectRoll(0, 1), 0);  // fire is not even tried; nobody needs a heal
    u.ai_params[0] = 0;
    rand16_seed(seed_with(1, true));
    EXPECT_EQ(MAG_ThinkSelectRoll(0, 1), 1);
    EXPECT_EQ(u.intent_code, 0);
}

TEST_F(SpellChoiceTest, EvaluationKindsOnlyCountAreasOverTheCaster) {
    UnitRecord& u = thinker({26});
    UnitRecord& ally = caster_or_target(1, 20, 10, 2, FOOT_TROOP, {});
    ally.hp[0] = 10;
    place();
    u.hp[0] = 40;
    uint8_t x = 0, y = 0;
    EXPECT_GT(MAG_ThinkTargetEval(0, 26, &x, &y, 0), 0);
    EXPECT_EQ(MAG_ThinkTargetEval(0, 26, &x, &y, 1), 0);
    EXPECT_EQ(MAG_ThinkTargetEval(0, 26, &x, &y, 2), 0);
    u.hp[0] = 30;
    EXPECT_EQ(MAG_ThinkTargetEval(0, 26, &x, &y, 1), 10);
}

TEST_F(SpellChoiceTest, CannonBandAimsFromTheCaster) {
    UnitRecord& u = thinker({});
    u.class_code = 27;
    u.mp = 5;
    place();
    EXPECT_EQ(MAG_ThinkSelectRoll(0, 1), 1);
    EXPECT_EQ(u.intent_code, 55);
    EXPECT_EQ(u.waypoints[0][0], 10);
    EXPECT_EQ(u.waypoints[0][1], 10);
    u.intent = 0;
    u.mp = 0;
    EXPECT_EQ(MAG_ThinkSelectRoll(0, 1), 0);
    u.mp = 5;
    rand16_seed(seed_with(0, false));
    EXPECT_EQ(MAG_ThinkCannon(0, 0), 0);  // nothing to hit and an even draw
}

}  // namespace
