/*
 * Checks two pools of a battle scene: the sprite particles, and the effect records that carry
 * homing shots and free-flying effects. Shots come from battle_effect_spawn or are written
 * straight into slot 0, and battle_effect_update moves them by one frame. A hit frees the shot,
 * flashes the target record and, while the target is above its after count, removes a figure and
 * emits smoke. The particle pool and the effect table both belong to the scene object, so tests
 * clear them before counting.
 */
#include "battle_scene/particles.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "battle_scene/battle_field.h"
#include "battle_scene/scene_records.h"
#include "fight_scene.h"
#include "media/picture16.h"

namespace {

using scenetest::FightScene;

class Particles : public FightScene {
protected:
    // A troop record with `figures` figures standing at (x, z) and an after count.
    void troop(int k, int figures, int after, float x = 0, float z = 0) {
        SoldierRecord& r = rec(k);
        r.figures = figures;
        r.pos = {x, z, 0};
        for (int f = 0; f < SOLDIER_FIGURES; ++f) {
            r.fig_x[f] = x;
            r.fig_z[f] = z;
            r.fig_y[f] = 0;
            r.fig_state[f] = 0;
            r.attack_timer[f] = 0;
        }
        r.flash = 0;
        (k < 10 ? s->a_troops_after[k] : s->b_troops_after[k - 10]) = after;
    }
    // A homing shot of `kind` in slot 0 at (x, z, y), aimed at figure 0 of record `t`.
    SoldierRecord& shot(int kind, int t, float x, float z, float y) {
        // Parking every slot leaves slot 0 as the only effect that the next update can move.
        for (int i = 0; i < SCENE_EFFECTS; ++i) effect_park(*s, i);
        SoldierRecord& e = s->effects[0];
        // Effects reuse the soldier record: figures holds the kind, target the record aimed at,
        // and engaged the index of the figure aimed at. Positions are listed as x, z, y, with y
        // last.
        e.figures = kind;
        e.target = t;
        e.engaged = 0;
        e.pos = {x, z, y};
        e.aim = {0, 0, 0};
        e.step_frame = 0;
        return e;
    }
    void SetUp() override {
        FightScene::SetUp();
        s->sprite_particles->particles_reset();
        // Must follow the reset, which clears enabled.
        s->sprite_particles->enabled = 1;
    }
};

TEST_F(Particles, EmitTakesTheFirstFreeParticleAndAFullPoolReplacesOne) {
    ParticleSystem& p = *s->sprite_particles;
    EXPECT_EQ(p.count(), 255);
    for (int i = 0; i < 255; ++i) p.particles_emit(static_cast<float>(i), 0, 0, PARTICLE_SMOKE, 30);
    EXPECT_EQ(p.live_count(), 255);
    EXPECT_EQ(p.pos_x[254], 254.0f);
    p.particles_emit(1000, 7, 9, PARTICLE_SPARK, 12);
    EXPECT_EQ(p.live_count(), 255);
    // Any particle may be the one replaced, so the whole pool is searched and exactly one must
    // match in full.
    int replaced = 0;
    for (int i = 0; i < 255; ++i)
        if (p.pos_x[i] == 1000 && p.pos_y[i] == 7 && p.pos_z[i] == 9 &&
            p.kind[i] == PARTICLE_SPARK && p.life[i] == 12)
            ++replaced;
    EXPECT_EQ(replaced, 1);
    // A particle at life 0 is free again.
    p.life[17] = 0;
    p.particles_emit(5, 5, 5, PARTICLE_SMOKE, 3);
    EXPECT_EQ(p.pos_x[17], 5.0f);
}

TEST_F(Particles, EachKindKeepsItsOwnLife) {
    ParticleSystem& p = *s->sprite_particles;
    struct Case {
        int kind, value, life;
        float extra;
    } cases[] = {{PARTICLE_SMOKE, 10, 10, 0},
                 {PARTICLE_SPARK, 7, 7, 0},
                 {PARTICLE_RING, 30, 20, 30},
                 {3, 9, 0, 0},
                 {-1, 9, 0, 0}};
    // A ring lives a fixed 20 frames and keeps the given 30 in extra_x; smoke and sparks take the
    // value as their life. Unknown kinds leave the particle free, with life 0 and no position.
    for (const Case& c : cases) {
        p.particles_reset();
        p.particles_emit(1, 2, 3, c.kind, c.value);
        EXPECT_EQ(p.life[0], c.life) << c.kind;
        EXPECT_EQ(p.extra_x[0], c.extra) << c.kind;
        EXPECT_EQ(p.pos_y[0], c.life ? 2.0f : 0.0f) << c.kind;
    }
    EXPECT_EQ(p.enabled, 0);  // cleared by the reset
}

TEST_F(Particles, ASparkRisesAndShrinksWithItsLife) {
    pic_create(&sprite_slots[SPARK_SLOT], 20, 20);
    // The pixels are not zero, so on a screen cleared to 0 every lit pixel belongs to the spark.
    std::fill_n(&sprite_slots[SPARK_SLOT].pixels[0], 20 * 20, uint16_t{0x0001});
    ParticleSystem& p = *s->sprite_particles;
    p.particles_emit(0, 10, 0, PARTICLE_SPARK, 10);
    int last_lit = 1 << 30;
    for (int frame = 1; frame <= 9; ++frame) {
        screen.assign(640 * 480, 0);
        // Drawing also ages the particle: the first call takes life from 10 to 9 and y from 10 to
        // 11. The tenth call, after the loop, brings life to 0 and frees it.
        p.draw();
        EXPECT_EQ(p.life[0], 10 - frame);
        EXPECT_EQ(p.pos_y[0], 10.0f + frame);
        int lit = 0;
        for (uint16_t px : screen) lit += px != 0;
        EXPECT_GT(lit, 0) << frame;
        EXPECT_LT(lit, last_lit) << frame;
        last_lit = lit;
    }
    p.draw();
    EXPECT_EQ(p.life[0], 0);
    EXPECT_EQ(p.live_count(), 0);
}

TEST_F(Particles, ShotsHitCloserThanTwiceTheirSpeedOnEveryAxis) {
    struct Case {
        int kind;
        float dx, dz, dy;
        bool hit;
    } cases[] = {
        {EFFECT_FAST_SHOT, 49, 49, 49, true},
        {EFFECT_FAST_SHOT, 50, 0, 0, false},
        {EFFECT_FAST_SHOT, 0, 50, 0, false},
        {EFFECT_FAST_SHOT, 0, 0, 50, false},
        {EFFECT_SHOT, 9, 9, 9, true},
        {EFFECT_SHOT, 10, 0, 0, false},
        {EFFECT_SHOT, 0, -10, 0, false},
        {EFFECT_SHOT, -9.5f, 0, 0, true},
        {3, 9, 0, 0, true},
    };
    // The target stands at the origin and each axis is compared alone, with the limit itself a
    // miss. A fast shot has a limit of 50, so (49, 49, 49) hits although it is about 85 away in a
    // straight line; an ordinary shot moves 5 a frame and has a limit of 10. Kind 3 hits at 9 as
    // an ordinary shot does.
    for (const Case& c : cases) {
        troop(12, 5, 0);
        SoldierRecord& e = shot(c.kind, 12, c.dx, c.dz, c.dy);
        battle_effect_update(*s);
        EXPECT_EQ(rec(12).figures, c.hit ? 4 : 5)
            << c.kind << " " << c.dx << " " << c.dz << " " << c.dy;
        EXPECT_EQ(e.figures, c.hit ? EFFECT_FREE : c.kind);
    }
}

TEST_F(Particles, AHitAtTheAfterCountFlashesButRemovesNothing) {
    struct Case {
        int figures, after, want;
        bool smoke;
    } cases[] = {{3, 3, 3, false}, {4, 3, 3, true}, {1, 0, 0, true}, {0, 0, 0, false}};
    for (const Case& c : cases) {
        s->sprite_particles->particles_reset();
        troop(3, c.figures, c.after, 100, 100);
        SoldierRecord& e = shot(EFFECT_SHOT, 3, 100, 100, 0);
        // Aims at figure 2, so that figure alone gets the -5 mark, even if the record has fewer
        // figures left.
        e.engaged = 2;
        e.aim = {100, 100, 0};
        battle_effect_update(*s);
        EXPECT_EQ(rec(3).figures, c.want) << c.figures;
        EXPECT_EQ(s->sprite_particles->live_count(), c.smoke ? 1 : 0) << c.figures;
        if (c.figures > 0) {
            EXPECT_EQ(rec(3).flash, -5);
            EXPECT_EQ(rec(3).fig_state[2], -5);
            EXPECT_EQ(rec(3).fig_state[1], 0);
        }
        EXPECT_EQ(e.fig_x[0], TRAIL_PARKED);
    }
}

TEST_F(Particles, ACommandersShotsNeverReadPastTheFigureArrays) {
    SoldierRecord& leader = rec(LEADER_A);
    leader.figures = 99;
    leader.pos = {123, -45, 30};
    for (int f = 0; f < SOLDIER_FIGURES; ++f)
        leader.fig_x[f] = leader.fig_z[f] = leader.fig_y[f] = -777;
    troop(15, 4, 0, 300, 0);
    for (int i = 0; i < SCENE_EFFECTS; ++i) effect_park(*s, i);
    // The figure aimed at varies, so many shots are fired; each index must stay below the target's
    // 4 figures. They fill slots 0 to 39 in order, so the next shot below lands in slot 40.
    for (int n = 0; n < 40; ++n) {
        ASSERT_EQ(battle_effect_spawn(*s, LEADER_A, 15, 1, EFFECT_SHOT), 1);
        const SoldierRecord& e = s->effects[n];
        EXPECT_EQ(e.pos.x, 123.0f);
        EXPECT_EQ(e.pos.z, -45.0f);
        EXPECT_EQ(e.pos.y, 30.0f);
        EXPECT_LT(e.engaged, 4);
    }
    // A shot at a commander flies at its position whatever figure index it drew.
    rec(LEADER_B).figures = 80;
    rec(LEADER_B).pos = {9, 8, 7};
    ASSERT_EQ(battle_effect_spawn(*s, 15, LEADER_B, 0, EFFECT_SHOT), 1);
    EXPECT_EQ(s->effects[40].aim.x, 9.0f);
    EXPECT_EQ(s->effects[40].aim.y, 7.0f);
}

TEST_F(Particles, ASwarmShotMarksNoFigure) {
    troop(4, 6, 0, 0, 0);
    SoldierRecord& e = shot(EFFECT_FAST_SHOT, 4, 0, 0, 0);
    // Index 20 stands for no single figure: the hit still removes one and flashes the record, but
    // writes no figure state or timer.
    e.engaged = 20;
    const int32_t timer_before = rec(4).attack_timer[0];
    battle_effect_update(*s);
    EXPECT_EQ(rec(4).figures, 5);
    for (int f = 0; f < SOLDIER_FIGURES; ++f) EXPECT_EQ(rec(4).fig_state[f], 0) << f;
    EXPECT_EQ(rec(4).attack_timer[0], timer_before);
    EXPECT_EQ(rec(4).flash, -5);
}

TEST_F(Particles, SpawnRefusesInvalidRecordsAndAFullTable) {
    troop(2, 3, 0);
    troop(12, 3, 0);
    struct Case {
        int from, to;
    } bad[] = {{-1, 12}, {22, 12}, {2, -1}, {2, 22}};
    for (const Case& c : bad)
        EXPECT_EQ(battle_effect_spawn(*s, c.from, c.to, 1, EFFECT_SHOT), 0)
            << c.from << " " << c.to;
    EXPECT_EQ(battle_effect_spawn(*s, 21, 0, 1, EFFECT_SHOT), 0);  // record 0 has no figures
    EXPECT_EQ(s->effects[0].figures, EFFECT_FREE);
    // The refused calls above took no slot, so the table has room for exactly SCENE_EFFECTS shots.
    for (int i = 0; i < SCENE_EFFECTS; ++i)
        EXPECT_EQ(battle_effect_spawn(*s, 2, 12, 1, EFFECT_SHOT), 1) << i;
    EXPECT_EQ(battle_effect_spawn(*s, 2, 12, 1, EFFECT_SHOT), 0);
}

TEST_F(Particles, FreeFlyingEffectsLiveTwentyOneFramesAndTakeShotSlots) {
    for (int i = 0; i < SCENE_EFFECTS; ++i) effect_park(*s, i);
    // The other slots are parked, yet the new effect must take over slot 0: a slot with a shot
    // counts as available to it.
    s->effects[0].figures = EFFECT_SHOT;
    s->effects[0].target = 3;
    battle_effect_start(*s, 10, 20, 5, 1, 2, 0.5f, 2);
    SoldierRecord& e = s->effects[0];
    EXPECT_EQ(e.figures, EFFECT_STARTED);
    EXPECT_EQ(e.mode, 2);
    // The effect moves by 1 in x and 2 in z each frame, so frame 1 ends at (11, 22). It is still
    // alive after frame 20 and is freed in frame 21, after that frame's move.
    for (int frame = 1; frame <= 21; ++frame) {
        battle_effect_update(*s);
        EXPECT_EQ(e.pos.x, 10.0f + frame) << frame;
        EXPECT_EQ(e.pos.z, 20.0f + 2 * frame);
        EXPECT_EQ(e.figures, frame <= 20 ? EFFECT_STARTED : EFFECT_FREE) << frame;
    }
    // Every slot a free-flying effect: the next one is dropped.
    for (int i = 0; i < SCENE_EFFECTS; ++i) battle_effect_start(*s, 0, 0, 0, 0, 0, 0, 1);
    for (int i = 0; i < SCENE_EFFECTS; ++i) ASSERT_EQ(s->effects[i].figures, EFFECT_STARTED);
    battle_effect_start(*s, 50, 50, 50, 0, 0, 0, 0);
    for (int i = 0; i < SCENE_EFFECTS; ++i) EXPECT_NE(s->effects[i].pos.x, 50.0f);
}

TEST_F(Particles, AShotWithAnInvalidTargetIsFreedWithItsTrail) {
    SoldierRecord& e = shot(EFFECT_SHOT, 22, 0, 0, 0);
    e.fig_x[0] = 4;
    // Record 22 does not exist: the slot is freed and fig_x, the shot's trail, keeps its 4. Record
    // 5 below is valid but has no figures, and there the trail is parked too.
    battle_effect_update(*s);
    EXPECT_EQ(e.figures, EFFECT_FREE);
    EXPECT_EQ(e.fig_x[0], 4.0f);
    SoldierRecord& f = shot(EFFECT_SHOT, 5, 0, 0, 0);
    rec(5).figures = 0;
    battle_effect_update(*s);
    EXPECT_EQ(f.figures, EFFECT_FREE);
    EXPECT_EQ(f.fig_x[0], TRAIL_PARKED);
}

TEST_F(Particles, AShotHomesAtItsSpeedAndStopsRenewingItsAimAfterOneHundredFrames) {
    troop(11, 5, 0, 300, 0);
    SoldierRecord& e = shot(EFFECT_SHOT, 11, 0, 0, 0);
    e.aim = {200, 0, 0};
    battle_effect_update(*s);
    EXPECT_EQ(e.pos.x, 5.0f);
    EXPECT_EQ(e.pos.z, 0.0f);
    EXPECT_EQ(e.step_frame, 1);
    e.step_frame = 100;
    rec(11).fig_x[0] = 900;
    // The first update renewed the aim from 200 to the figure's 300. With step_frame at 100 the
    // aim stays there although the figure is now at 900, and the counter stops rising.
    battle_effect_update(*s);
    EXPECT_EQ(e.aim.x, 300.0f);
    EXPECT_EQ(e.step_frame, 100);
}

}  // namespace
