/*
 * Steps the commanders' special attacks frame by frame and checks when they strike, how many
 * figures fall, which effects start and where the camera looks. Each test sets up a fight with a
 * category and level for side A, then calls special_attack_step with growing frame numbers and
 * reads the shared scene records. The level decides the losses: a weaker attacker takes one figure
 * per strike from each troop, while an equal or stronger one brings the troops straight to their
 * after counts.
 */
#include "battle_scene/special_attacks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "battle_scene/camera.h"
#include "battle_scene/particles.h"
#include "battle_scene/rasterizer.h"
#include "battle_scene/scene_life.h"
#include "battle_scene/scene_records.h"
#include "combat/battle_scene_input.h"
#include "fight_scene.h"
#include "media/dd_context.h"

namespace {

using scenetest::FightScene;

class SpecialAttacks : public FightScene {
protected:
    // Side A a commander of `level` and category, side B ten-figure troops falling to 0.
    void fight(int category_a, int level_a, int level_b = 50, int category_b = 0) {
        side(battle_input_block.side_a, {10, 10}, {0, 0}, 40, 10, category_a);
        side(battle_input_block.side_b, {10, 10, 10}, {0, 0, 0}, 40, 10, category_b);
        setup(level_a, level_b);
    }
    // Runs frames from up to but not including to. s->frame is kept equal to the attack's own
    // frame number, and the position is read again for each step because the attack may move the
    // record.
    void frames(int attacker, int from, int to, int category, int level) {
        const SoldierRecord& r = rec(attacker);
        for (int b = from; b < to; ++b) {
            s->frame = b;
            special_attack_step(*s, attacker, b, category, 0, level, r.pos.x, r.pos.y, r.pos.z);
        }
    }
    int side_b_figures() const {
        int n = 0;
        // Records 10 to 19 are side B's troops; its commander is not counted.
        for (int k = 10; k < 20; ++k) n += s->soldiers[k].figures;
        return n;
    }
};

TEST(SpecialAttackTable, EveryCategoryHasItsAttack) {
    struct Case {
        int category;
        SpecialAttack attack;
    } cases[] = {
        {0, SPECIAL_SMOKE_FAN},       {1, SPECIAL_GLOW_BURST},      {4, SPECIAL_GLOW_BURST},
        {5, SPECIAL_SMOKE_FAN},       {12, SPECIAL_SMOKE_FAN},      {13, SPECIAL_MOUNTED_CHARGE},
        {16, SPECIAL_MOUNTED_CHARGE}, {17, SPECIAL_SWEEPING_BEAM},  {19, SPECIAL_SWEEPING_BEAM},
        {20, SPECIAL_CIRCLING_SWARM}, {23, SPECIAL_CIRCLING_SWARM}, {24, SPECIAL_DARK_FLASHES},
        {26, SPECIAL_DARK_FLASHES},   {27, SPECIAL_CIRCLING_SWARM}, {28, SPECIAL_SMOKE_FAN},
        {29, SPECIAL_SMOKE_FAN},      {-1, SPECIAL_SMOKE_FAN},      {30, SPECIAL_SMOKE_FAN}};
    // Categories outside the table, such as -1 and 30, fall back to the smoke fan.
    for (const Case& c : cases) EXPECT_EQ(special_attack_of(c.category), c.attack) << c.category;
}

TEST_F(SpecialAttacks, AGlowBurstStrikesOnceUpToLevelTenAndTwiceAbove) {
    struct Case {
        int level, left;  // a weaker attacker takes one figure a burst from each troop
    } cases[] = {{10, 27}, {11, 24}, {1, 27}, {0, 27}};
    // Three troops of ten make 30 figures. One burst takes 3 and leaves 27, two leave 24; 70
    // frames are enough for both bursts.
    for (const Case& c : cases) {
        fight(2, c.level);
        frames(LEADER_A, 0, 70, 2, c.level);
        EXPECT_EQ(side_b_figures(), c.left) << c.level;
    }
    // A stronger one brings them down to their after counts at frame 50.
    fight(2, 60);
    // Stopping just before frame 50 shows that no loss comes early; the single step after it
    // brings all the losses.
    frames(LEADER_A, 0, 50, 2, 60);
    EXPECT_EQ(side_b_figures(), 30);
    frames(LEADER_A, 50, 51, 2, 60);
    EXPECT_EQ(side_b_figures(), 0);
    int flying = 0;
    for (const SoldierRecord& e : s->effects) flying += e.figures == EFFECT_STARTED;
    EXPECT_EQ(flying, 36);
}

TEST_F(SpecialAttacks, AMountedChargeSetsItsLengthAndGlowsByLevel) {
    struct Case {
        int level, length, rings;
    } cases[] = {{20, 14, 1}, {3, 10, 1}, {24, 14, 1}, {25, 15, 2}, {75, 25, 4}, {100, 30, 4}};
    for (const Case& c : cases) {
        fight(13, c.level);
        frames(LEADER_A, 0, 1, 13, c.level);
        // The length is 10 + level / 5 in whole numbers: level 24 gives 14 and level 25 gives 15.
        EXPECT_EQ(s->a_special_length, c.length) << c.level;
        // Clears the particles of frame 0, so that the rings counted below come from frame 32
        // alone.
        s->sprite_particles->particles_reset();
        frames(LEADER_A, 32, 33, 13, c.level);  // a charging frame that is a multiple of 4
        int rings = 0;
        for (int i = 0; i < s->sprite_particles->count(); ++i)
            rings +=
                s->sprite_particles->life[i] > 0 && s->sprite_particles->kind[i] == PARTICLE_RING;
        EXPECT_EQ(rings, c.rings) << c.level;
    }
}

TEST_F(SpecialAttacks, TheChargeKnocksDownWhatItRunsInto) {
    struct Case {
        float dx, dz;
        bool hit;
    } cases[] = {{29, 0, true},   {30, 0, false}, {0, -29, true},
                 {15, 15, false}, {14, 15, true}, {-29.5f, 0, true}};
    // The reach is |dx| + |dz| below 30, not a circle: 15 and 15 add up to 30 and miss, though the
    // straight distance is about 21, while 14 and 15 hit.
    for (const Case& c : cases) {
        fight(13, 20);
        SoldierRecord& t = rec(11);
        // The initialiser gives the depth second, whereas special_attack_step takes it last, after
        // the height.
        t.pos = {100 + c.dx, 50 + c.dz, 0};
        SoldierRecord& other = rec(LEADER_B);
        other.pos = {100 + c.dx, 50 + c.dz, 0};
        s->frame = 40;
        special_attack_step(*s, LEADER_A, 40, 13, 0, 20, 100, 0, 50);
        EXPECT_EQ(t.figures, c.hit ? 0 : 10) << c.dx << "," << c.dz;
        EXPECT_EQ(t.fig_state[9], c.hit ? -10 : 0);
        // A troop falls to 0, but the commander drops from 40 to his after count of 10.
        EXPECT_EQ(other.figures, c.hit ? 10 : 40);
        EXPECT_EQ(other.flash, c.hit ? -10 : 0);
    }
    // Outside the charging frames nothing is knocked down: 30 to 70 + 2L.
    for (int b : {29, 110}) {
        fight(13, 20);
        rec(11).pos = {100, 50, 0};
        special_attack_step(*s, LEADER_A, b, 13, 0, 20, 100, 0, 50);
        EXPECT_EQ(rec(11).figures, 10) << b;
    }
    fight(13, 20);
    rec(11).pos = {100, 50, 0};
    special_attack_step(*s, LEADER_A, 109, 13, 0, 20, 100, 0, 50);
    EXPECT_EQ(rec(11).figures, 0);
}

TEST_F(SpecialAttacks, SwarmsTargetOnlyTheOtherSideAndUseTheirOwnSlots) {
    fight(20, 10, 10, 21);
    // One effect starts per frame, so frames 0 to 48 fill the first 49 of the side's 50 slots.
    frames(LEADER_A, 0, 49, 20, 10);
    std::set<int> seen;
    for (int i = 0; i < 49; ++i) {
        const SoldierRecord& e = s->effects[swarm_first_slot(LEADER_A) + i];
        EXPECT_EQ(e.figures, EFFECT_STARTED) << i;
        EXPECT_TRUE((e.target >= 10 && e.target <= 19) || e.target == LEADER_B) << e.target;
        EXPECT_EQ(e.mode, 1);
        seen.insert(e.target);
    }
    // Eleven targets are possible; more than five different ones show that the swarm spreads out.
    EXPECT_GT(seen.size(), 5u);
    // Side B's swarm runs at the same time in slots 50-99 and leaves side A's alone.
    frames(LEADER_B, 0, 49, 21, 10);
    for (int i = 0; i < 49; ++i) {
        const SoldierRecord& a = s->effects[i];
        const SoldierRecord& b = s->effects[swarm_first_slot(LEADER_B) + i];
        EXPECT_TRUE((a.target >= 10 && a.target <= 19) || a.target == LEADER_B) << i;
        EXPECT_TRUE((b.target >= 0 && b.target <= 9) || b.target == LEADER_A) << b.target;
        EXPECT_EQ(b.mode, 0);
    }
    // Frame 49 turns the whole swarm of side A into shots at once, including slot 49. Side B has
    // not reached that frame, so its last slot is still free.
    frames(LEADER_A, 49, 50, 20, 10);
    for (int i = 0; i < SWARM_SLOTS; ++i) {
        EXPECT_EQ(s->effects[i].figures, EFFECT_FAST_SHOT) << i;
        EXPECT_EQ(s->effects[i].engaged, 20);
        EXPECT_EQ(s->effects[SWARM_SLOTS + i].figures, i < 49 ? EFFECT_STARTED : EFFECT_FREE) << i;
    }
    EXPECT_EQ(camera_focus, LEADER_A);
    EXPECT_EQ(side_b_figures(), 0);  // equal levels: straight to the after counts
    EXPECT_EQ(swarm_first_slot(LEADER_A), 0);
    EXPECT_EQ(swarm_first_slot(LEADER_B), 50);
}

TEST_F(SpecialAttacks, TheBeamTurnsTheBackFaceTestBackOnAndStrikesOnce) {
    fight(17, 5, 10);
    for (int b = 0; b < 30; ++b) {
        // Set afresh before each step, so that a step which leaves the test switched off is caught
        // on its own frame.
        backface_cull = 1;
        const int before = side_b_figures();
        s->frame = b;
        special_attack_step(*s, LEADER_A, b, 17, 0, 5, 0, 0, 0);
        EXPECT_EQ(backface_cull, 1) << b;
        // The losses fall on the last frame of the closing sweep, once.
        EXPECT_EQ(side_b_figures(), b == 19 ? before - 3 : before) << b;
    }
    EXPECT_EQ(side_b_figures(), 27);
}

TEST_F(SpecialAttacks, DarkFlashesStrikeOnEveryOddFrameFromElevenToTwentyNine) {
    fight(24, 1);
    for (int b = 0; b < 30; ++b) {
        const int before = side_b_figures();
        s->frame = b;
        special_attack_step(*s, LEADER_A, b, 24, 0, 1, 0, 0, 0);
        // Ten strikes, on frames 11, 13 and so on to 29, take 3 figures each and use up all 30.
        const bool strikes = b >= 11 && b % 2 == 1;
        EXPECT_EQ(side_b_figures(), strikes ? before - 3 : before) << b;
        if (b >= 10) {
            EXPECT_EQ(camera_focus, -1);
        }
    }
    EXPECT_EQ(side_b_figures(), 0);
}

TEST_F(SpecialAttacks, TheSmokeFanWidensWithTheLevel) {
    struct Case {
        int level, puffs;
    } cases[] = {{0, 16}, {1, 16}, {2, 16}, {3, 24}, {15, 120}, {16, 120}, {40, 120}};
    // Puffs are 8 times the level, with the level held between 2 and 15: level 3 gives 24, and 16
    // or 40 give the same 120 as 15.
    for (const Case& c : cases) {
        fight(0, c.level);
        s->sprite_particles->particles_reset();
        special_attack_step(*s, LEADER_A, 3, 0, 0, c.level, 0, 0, 0);
        EXPECT_EQ(s->sprite_particles->live_count(), c.puffs) << c.level;
    }
    fight(0, 1);
    for (int b = 0; b < 20; ++b) {
        const int before = side_b_figures();
        special_attack_step(*s, LEADER_A, b, 0, 0, 1, 0, 0, 0);
        // Frame 10 is the fan's only strike in these twenty frames.
        EXPECT_EQ(side_b_figures(), b == 10 ? before - 3 : before) << b;
    }
}

TEST_F(SpecialAttacks, SideBTakesTheCameraOnlyWhileSideAsSpecialIsNotActive) {
    fight(0, 10, 10, 0);
    s->a_special_active = 0;
    // 3 is a value neither call would set, so it shows whether the camera was touched.
    camera_focus = 3;
    special_attack_step(*s, LEADER_B, 0, 0, 0, 10, 0, 0, 0);
    EXPECT_EQ(camera_focus, LEADER_B);
    special_attack_step(*s, LEADER_B, 5, 0, 0, 10, 0, 0, 0);
    EXPECT_EQ(camera_focus, -1);
    s->a_special_active = 1;
    camera_focus = 3;
    // With side A's special active, side B's steps leave the camera alone both at the start and at
    // frame 5, where it would otherwise release it to -1.
    special_attack_step(*s, LEADER_B, 0, 0, 0, 10, 0, 0, 0);
    EXPECT_EQ(camera_focus, 3);
    special_attack_step(*s, LEADER_B, 5, 0, 0, 10, 0, 0, 0);
    EXPECT_EQ(camera_focus, 3);
    special_attack_step(*s, LEADER_A, 5, 0, 0, 10, 0, 0, 0);
    EXPECT_EQ(camera_focus, LEADER_A);
}

TEST_F(SpecialAttacks, TheGlowBurstFlashesDarkThenWhite) {
    // The flashes paint into the screen buffer, so it must exist before the first step.
    ASSERT_EQ(alloc_screen_buffer(), 0);
    fight(2, 20);
    struct Case {
        int b;
        uint16_t corner;
    } cases[] = {{48, 0x1234}, {49, 0}, {50, 0xFFFF}, {59, 0}, {60, 0xFFFF}, {61, 0x1234}};
    for (const Case& c : cases) {
        std::fill_n(screen_buffer, 640 * 480, uint16_t{0x1234});
        screen_valid = 1;
        special_attack_step(*s, LEADER_A, c.b, 2, 0, 20, 0, 0, 0);
        // Pixel 0 belongs to phase 0, which a flash of any strength paints first.
        EXPECT_EQ(screen_buffer[0], c.corner) << c.b;
        EXPECT_EQ(screen_buffer[1], 0x1234) << c.b;  // phase 8: not among the first eight
        EXPECT_EQ(screen_valid, c.corner == 0x1234 ? 1 : 0) << c.b;
    }
}

}  // namespace
