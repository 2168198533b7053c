/*
 * Runs two kinds of short-lived battle objects: pools of particles, and effect slots kept in the
 * scene as soldier records with their fields put to other uses. In a slot, figures is the kind,
 * step_frame the age, and aim a velocity for a flying effect but a destination for a shot.
 * battle_effect_update moves the slots, and a shot that arrives goes through shot_hit, which can
 * lower the target's count and emit smoke into the sprite pool. Drawing that pool also ages it, so
 * its draw belongs once in each frame.
 */
#include "battle_scene/particles.h"

#include <algorithm>
#include <cmath>

#include "battle_scene/battle_field.h"
#include "battle_scene/behaviour.h"
#include "battle_scene/camera.h"
#include "battle_scene/scene_records.h"
#include "media/draw_target.h"
#include "media/picture16.h"
#include "media/pixel_format.h"
#include "media/sound_control.h"

ParticleSystem::ParticleSystem(int32_t n) : n_(std::max(n, 0)) {
    for (auto* v : {&pos_x, &pos_y, &pos_z, &vel_x, &vel_y, &vel_z, &extra_x, &extra_y, &extra_z})
        v->assign(n_, 0);
    life.assign(n_, 0);
    kind.assign(n_, 0);
    particles_reset();
}

void ParticleSystem::particles_reset() {
    for (auto* v : {&pos_x, &pos_y, &pos_z, &vel_x, &vel_y, &vel_z, &extra_x, &extra_y, &extra_z})
        std::fill(v->begin(), v->end(), 0.0f);
    std::fill(life.begin(), life.end(), 0);
    std::fill(kind.begin(), kind.end(), 0);
    enabled = 0;
}

int32_t ParticleSystem::live_count() const {
    return static_cast<int32_t>(
        std::count_if(life.begin(), life.end(), [](int32_t l) { return l > 0; }));
}

void ParticleSystem::particles_emit(float x, float y, float z, int32_t k, int32_t value) {
    // An empty pool must stop here, since the random replacement below would index into empty
    // arrays.
    if (n_ == 0) return;
    int32_t i = 0;
    while (i < n_ && life[i] > 0) ++i;
    if (i == n_) i = rand_below(n_);
    if (k == PARTICLE_SMOKE || k == PARTICLE_SPARK) {
        life[i] = value;
    } else if (k == PARTICLE_RING) {
        life[i] = 20;
        extra_x[i] = static_cast<float>(value);
    } else {
        // Leaves before position and kind are written, so an unknown kind does not disturb the
        // particle chosen.
        return;
    }
    pos_x[i] = x;
    pos_y[i] = y;
    pos_z[i] = z;
    kind[i] = k;
}

void ParticleSystem::draw() { particles_draw_points(); }

void ParticleSystem::particles_draw_points() {
    if (!enabled || !draw_target) return;
    // Full red and green in 5-6-5 or 5-5-5 pixels.
    const uint16_t yellow = pixel_format_is_565() ? 0xFFE0 : 0x7FE0;
    for (int32_t i = 0; i < n_; ++i) {
        if (life[i] % 2 == 0) continue;
        const ScreenPoint p = battle_project_point(pos_x[i], pos_y[i], pos_z[i]);
        if (p.x >= 0 && p.x < 640 && p.y >= 0 && p.y < 480)
            draw_target[p.y * draw_pitch + p.x] = yellow;
    }
}

void ParticleSystem::particles_draw_sprites() {
    for (int32_t i = 0; i < n_; ++i) {
        if (life[i] <= 0) continue;
        // Ageing comes before drawing and applies also to particles behind the eye. Smoke emitted
        // with life 10 is drawn with lives 9 down to 0, going twice through slots 4 to 0.
        life[i] -= 1;
        const ScreenPoint p = battle_project_point(pos_x[i], pos_y[i], pos_z[i]);
        if (p.depth <= 0) continue;
        if (kind[i] == PARTICLE_SMOKE || kind[i] == PARTICLE_SPARK) {
            // The size falls with depth: at 100 the factor is 0.5, and as width times factor is
            // laid on each side of the centre, the picture then appears at its own size.
            float s = std::min(100.0f / static_cast<float>(p.depth + 100), 2.0f);
            const Picture16* pic = sprite_slot(life[i] % 5);
            if (kind[i] == PARTICLE_SPARK) {
                pic = sprite_slot(SPARK_SLOT);
                pos_y[i] += 1;
                // A spark shrinks with its life: with 5 left it has half the size.
                s *= static_cast<float>(life[i]) / 10;
            }
            if (!pic) continue;
            const float w = static_cast<float>(pic->width) * s,
                        h = static_cast<float>(pic->height) * s;
            pic_add_scaled(pic, float_to_i32(p.x - w), float_to_i32(p.y - h), float_to_i32(p.x + w),
                           float_to_i32(p.y + h));
        } else if (kind[i] == PARTICLE_RING) {
            const float r = extra_x[i];
            const ScreenPoint e = battle_project_point(pos_x[i] - r, pos_y[i], pos_z[i] - r);
            const ScreenPoint c = battle_project_point(pos_x[i], pos_y[i], pos_z[i]);
            if (e.depth <= 0 || c.depth <= 0) continue;
            // The corner's distance from the centre gives half the width and height: centre x 320
            // and corner x 300 span 300 to 340. Projected values may sit at the ends of the i32
            // range, so the sums are made in 64 bits and clamped.
            const int64_t a = std::llabs(int64_t{e.x} - c.x), b = std::llabs(int64_t{e.y} - c.y);
            pic_add_scaled(sprite_slot(EFFECT_PICTURE_SLOT),
                           static_cast<int32_t>(std::max<int64_t>(c.x - a, INT32_MIN)),
                           static_cast<int32_t>(std::max<int64_t>(c.y - b, INT32_MIN)),
                           static_cast<int32_t>(std::min<int64_t>(c.x + a, INT32_MAX)),
                           static_cast<int32_t>(std::min<int64_t>(c.y + b, INT32_MAX)));
        }
    }
}

SpriteParticleSystem::SpriteParticleSystem(int32_t n) : ParticleSystem(n) { enabled = 1; }

void SpriteParticleSystem::draw() { particles_draw_sprites(); }

// ---- Effect slots ----

void effect_park(BattleScene& scene, int32_t slot) {
    SoldierRecord& e = scene.effects[slot];
    e.figures = EFFECT_FREE;
    e.step_frame = 0;
    for (int i = 0; i < SOLDIER_FIGURES; ++i) e.fig_x[i] = e.fig_z[i] = e.fig_y[i] = TRAIL_PARKED;
}

void battle_effect_start(BattleScene& scene, float x, float z, float y, float vx, float vz,
                         float vy, int32_t picture) {
    for (SoldierRecord& e : scene.effects) {
        if (e.figures > 9) continue;
        e.step_frame = 0;
        e.figures = EFFECT_STARTED;
        e.mode = picture;
        e.pos = {x, z, y};
        e.aim = {vx, vz, vy};
        return;
    }
}

namespace {

// Figure f's position, or the record's own for a commander or an index past the figure arrays
// (a commander's count is its hit points, up to 99).
ScenePoint figure_point(const SoldierRecord& r, int32_t index, int32_t f) {
    if (index >= SCENE_TROOPS || f < 0 || f >= SOLDIER_FIGURES) return r.pos;
    return {r.fig_x[f], r.fig_z[f], r.fig_y[f]};
}

// The second test sees the value after the first, so a step up past the aim is taken back: from 0
// towards 3 at speed 5 it goes to 5 and returns to 0. The gap left is below one step, inside the
// hit range of battle_effect_update.
void move_towards(float& v, float aim, float speed) {
    if (v < aim) v += speed;
    if (v > aim) v -= speed;
}

void shot_hit(BattleScene& scene, int32_t slot) {
    SoldierRecord& e = scene.effects[slot];
    const int32_t t = e.target;
    SoldierRecord& tgt = scene.soldiers[t];
    const ScenePoint at = e.pos;
    const int32_t aimed = e.engaged;
    effect_park(scene, slot);
    tgt.flash = -5;
    // A swarm's shot aims at index 20, beyond every figure: it marks no figure.
    if (t < SCENE_TROOPS && aimed >= 0 && aimed < SOLDIER_FIGURES) tgt.fig_state[aimed] = -5;
    se_play(0x205);
    // soldier_after_count is the floor: at or below it the hit still flashes and sounds, but takes
    // no figure and makes no smoke.
    if (tgt.figures <= soldier_after_count(scene, t)) return;
    tgt.figures -= 1;
    if (tgt.figures < 2) {
        const bool side_a = t < 10 || t == LEADER_A;
        const int32_t id = t < SCENE_TROOPS ? (side_a ? scene.a_troop_class : scene.b_troop_class)
                                            : (side_a ? scene.a_char_id : scene.b_char_id);
        se_play(static_cast<uint16_t>(0x400 + id));
    }
    scene.sprite_particles->particles_emit(at.x, at.y, at.z, PARTICLE_SMOKE, 10);
}

}  // namespace

int32_t battle_effect_spawn(BattleScene& scene, int32_t from, int32_t to, int32_t picture,
                            int32_t kind) {
    if (from < 0 || from >= SCENE_SOLDIERS || to < 0 || to >= SCENE_SOLDIERS) return 0;
    const SoldierRecord& src = scene.soldiers[from];
    const SoldierRecord& dst = scene.soldiers[to];
    if ((src.mode & 1) || (dst.mode & 1)) se_play(0x321);
    int32_t slot = 0;
    while (slot < SCENE_EFFECTS && scene.effects[slot].figures != EFFECT_FREE) ++slot;
    if (slot == SCENE_EFFECTS) return 0;
    SoldierRecord& e = scene.effects[slot];
    e.mode = picture;
    if (dst.figures <= 0) return 0;
    e.target = to;
    e.figures = kind;
    e.pos = src.figures > 0 ? figure_point(src, from, rand_below(src.figures)) : src.pos;
    const int32_t aimed = rand_below(dst.figures);
    e.engaged = aimed;
    e.aim = figure_point(dst, to, aimed);
    return 1;
}

void battle_effect_update(BattleScene& scene) {
    for (int32_t i = 0; i < SCENE_EFFECTS; ++i) {
        SoldierRecord& e = scene.effects[i];
        if (e.figures <= 0) continue;
        if (e.figures >= EFFECT_FLYING) {
            e.step_frame += 1;
            // Started at age 0, the slot is parked on its 21st update.
            if (e.step_frame > 20) effect_park(scene, i);
            e.pos.x += e.aim.x;
            e.pos.z += e.aim.z;
            e.pos.y += e.aim.y;
            continue;
        }
        const float v = e.figures == EFFECT_FAST_SHOT ? 25.0f : 5.0f;
        const int32_t t = e.target;
        if (t < 0 || t >= SCENE_SOLDIERS) {
            e.figures = EFFECT_FREE;
            continue;
        }
        const SoldierRecord& tgt = scene.soldiers[t];
        if (tgt.figures <= 0) {
            effect_park(scene, i);
            continue;
        }
        // The hit range on each axis is two ground steps, 10 for a normal shot and 50 for a fast
        // one, tested before this frame's move.
        if (std::fabs(e.pos.x - e.aim.x) < 2 * v && std::fabs(e.pos.z - e.aim.z) < 2 * v &&
            std::fabs(e.pos.y - e.aim.y) < 2 * v) {
            shot_hit(scene, i);
            continue;
        }
        // Once the age reaches 100 the aim is no longer refreshed and the shot makes for the last
        // place stored. Until then a count below the aimed index sends it to the record's own
        // position, as with index 6 and 5 figures left.
        if (e.step_frame < 100) {
            e.step_frame += 1;
            e.aim = (t >= SCENE_TROOPS || tgt.figures < e.engaged)
                        ? tgt.pos
                        : figure_point(tgt, t, e.engaged);
        }
        move_towards(e.pos.x, e.aim.x, v);
        move_towards(e.pos.z, e.aim.z, v);
        // Height closes at a fifth of the ground speed: 1 against 5, or 5 against 25.
        move_towards(e.pos.y, e.aim.y, v / 5);
    }
}
