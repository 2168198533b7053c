/*
 * Plays a leader's special attack one frame per call: the category picks one of six routines,
 * which uses the frame number b to choose sounds, pictures, particles and losses. A Step is built
 * afresh for each call, so what must last between frames sits in the scene's records and in
 * camera_focus. Many events hang on one exact value of b, so the caller has to pass consecutive
 * numbers from 0; a skipped number drops its event, such as a loss step.
 */
#include "battle_scene/special_attacks.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "battle_scene/battle_field.h"
#include "battle_scene/behaviour.h"
#include "battle_scene/camera.h"
#include "battle_scene/grid_walk.h"
#include "battle_scene/particles.h"
#include "battle_scene/rasterizer.h"
#include "battle_scene/scene_life.h"
#include "battle_scene/scene_records.h"
#include "core/emu_memory.h"
#include "media/sound_control.h"

namespace {

constexpr float charge_glow_dx[5] = {0, -25, 25, 0, 0};
constexpr float charge_glow_dz[5] = {0, 0, 0, 25, -25};
constexpr int32_t GLOW_A = 6, GLOW_B = 7, STANDING_PICTURE = 8, SIDE_GLOW = 100, CENTRE_GLOW = 101;

struct Step {
    BattleScene& s;
    int32_t attacker, b, level;
    float x, y, z;

    bool side_a() const { return attacker == LEADER_A; }
    int32_t other_leader() const { return side_a() ? LEADER_B : LEADER_A; }

    // Side B gets the camera only while side A's special is not running; release_camera has the
    // matching rule, so B cannot drop A's focus there.
    void take_camera() const {
        if (side_a())
            camera_focus = LEADER_A;
        else if (!s.a_special_active)
            camera_focus = LEADER_B;
    }
    void release_camera() const {
        if (side_a() || !s.a_special_active) camera_focus = -1;
    }
    void spark() const {
        // Separate locals fix the order of the three random draws; as call arguments their order
        // would be unspecified.
        const float dx = static_cast<float>(rand16() % 40 - 20);
        const float dy = static_cast<float>(rand16() % 5);
        const float dz = static_cast<float>(rand16() % 40 - 20);
        s.sprite_particles->particles_emit(x + dx, y + dy, z + dz, PARTICLE_SPARK, 10);
    }
    void puff(float px, float py, float pz, int32_t life) const {
        s.sprite_particles->particles_emit(px, py, pz, PARTICLE_SMOKE, life);
    }
    // Points the commander at the other commander's cell: the direction code 1-8 there.
    int32_t aim_at_other_leader() const {
        SoldierRecord& r = s.soldiers[attacker];
        const SoldierRecord& o = s.soldiers[other_leader()];
        soldier_dir_to(r, o.row, o.col);
        return r.target_dir;
    }
};

// The unit step of a whole-degree angle in the ground plane.
float dir_x(int32_t a) { return deg_cos(a); }
// The result is minus the sine, so angle 90 points along -z and a growing angle turns from +x
// towards -z.
float dir_z(int32_t a) { return deg_cos90(a); }

int32_t clamp_i64(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Adds picture `slot` centred on a screen point with the given half sizes.
void add_centred(int32_t slot, const ScreenPoint& c, int64_t hw, int64_t hh) {
    pic_add_scaled(sprite_slot(slot), clamp_i64(c.x - hw), clamp_i64(c.y - hh), clamp_i64(c.x + hw),
                   clamp_i64(c.y + hh));
}

// Picture P at world point Q, sized by the screen distance between Q and Q + K.
void glow(int32_t slot, float qx, float qy, float qz, float kx, float ky, float kz) {
    // The offset point gives the half width and half height, so the picture shrinks with distance.
    // A depth of 0 or less at either point drops it.
    const ScreenPoint c = battle_project_point(qx, qy, qz);
    const ScreenPoint e = battle_project_point(qx + kx, qy + ky, qz + kz);
    if (c.depth <= 0 || e.depth <= 0) return;
    add_centred(slot, c, std::llabs(int64_t{e.x} - c.x), std::llabs(int64_t{e.y} - c.y));
}

// The first picture grows until frame 20; both hold from 40 to 50 and shrink to nothing at 70.
// Losses come with the burst at frame 50 and, above level 10, again at 60.
void glow_burst(const Step& st) {
    const int32_t b = st.b;
    float r1 = 60, r2 = 60;
    if (b < 20) {
        r1 = 3.0f * static_cast<float>(b);
        if (b % 10 == 1) se_play(0x329);
        st.take_camera();
    }
    if (b < 40) {
        // Negative before frame 20: since glow uses absolute distances, the picture shrinks from a
        // radius of 30 to 0 at frame 20, then grows to 28.5 at frame 39.
        r2 = 1.5f * static_cast<float>(b - 20);
        st.take_camera();
    }
    if (b >= 51) {
        r1 = r2 = static_cast<float>(std::max(3 * (70 - b), 0));
        st.release_camera();
    }
    st.spark();
    glow(GLOW_A, st.x, st.y, st.z, -r1, 0, -r1);
    glow(GLOW_B, st.x, st.y, st.z, -r2, 0, -r2);
    // Starts 36 effects 10 degrees apart. The second burst's offset of 5 puts its effects between
    // those of the first: 5, 15, 25 against 0, 10, 20.
    const auto burst = [&](int32_t offset) {
        se_play(0x323);
        screen_dither_white(8);
        for (int32_t k = 0; k < 36; ++k)
            battle_effect_start(st.s, st.x, st.z, st.y, 25 * dir_x(10 * k + offset),
                                25 * dir_z(10 * k + offset), 0, 1);
        battle_troop_count_step(st.s, st.attacker);
    };
    if (b == 49) screen_dither_black(8);
    if (b == 50) burst(0);
    if (st.level > 10) {
        if (b == 59) screen_dither_black(8);
        if (b == 60) burst(5);
    }
}

// Three phases: the glows grow for 30 frames, the charge hits enemies, and the glows fade. At
// level 10 the charge covers frames 30 to 89 and the fade 90 to 119.
void mounted_charge(const Step& st) {
    BattleScene& s = st.s;
    const int32_t b = st.b, L = st.level;
    st.take_camera();
    if (b == 0) (st.side_a() ? s.a_special_length : s.b_special_length) = L / 5 + 10;
    const SoldierRecord& self = s.soldiers[st.attacker];
    // Turns the facing from radians into the whole-degree angle used by dir_x and dir_z; a facing
    // of 0 becomes 90. glow_point rotates its offsets by it, so the pattern turns with the leader.
    const int32_t theta = 90 - float_to_i32(self.facing_angle * 180.0f / 3.141592f);
    const float c = deg_cos(theta), sn = deg_cos90(theta);
    // One past the last glow index: levels 1 to 24 give 2, so one side glow, and 75 or more gives
    // 5, so all four.
    const int32_t g = std::min(L / 25 + 2, 5);
    const auto glow_point = [&](int32_t k, float* gx, float* gz) {
        *gx = st.x + charge_glow_dx[k] * c - charge_glow_dz[k] * sn;
        *gz = st.z + charge_glow_dx[k] * sn + charge_glow_dz[k] * c;
    };
    // Side glows sized like the centre glow of radius r.
    const auto side_glows = [&](int32_t from, float r) {
        const ScreenPoint centre = battle_project_point(st.x, st.y, st.z);
        const ScreenPoint corner = battle_project_point(st.x - r, st.y, st.z - r);
        if (corner.depth <= 0) return;
        const int64_t hw = std::llabs(int64_t{corner.x} - centre.x),
                      hh = std::llabs(int64_t{corner.y} - centre.y);
        for (int32_t k = from; k < g; ++k) {
            float gx, gz;
            glow_point(k, &gx, &gz);
            const ScreenPoint p = battle_project_point(gx, st.y, gz);
            if (p.depth > 0) add_centred(SIDE_GLOW, p, hw, hh);
        }
    };
    if (b < 30) {
        if (b % 10 == 0) se_play(0x30F);
        const float r = static_cast<float>(b);
        glow(CENTRE_GLOW, st.x, st.y, st.z, -r, -r, -r);
        st.spark();
        side_glows(1, r);
    } else if (b < 70 + 2 * L) {
        if (b % 10 == 0) se_play(0x317);
        const int32_t first = st.side_a() ? 10 : 0;
        for (int32_t j = first; j < first + 10; ++j) {
            SoldierRecord& t = s.soldiers[j];
            if (t.figures <= 0) continue;
            if (std::fabs(t.pos.x - st.x) + std::fabs(t.pos.z - st.z) < 30) {
                // The minimum keeps a repeated hit in later frames from raising the count; a troop
                // brought to 0 is skipped from the next frame on.
                t.figures = std::min(t.figures, soldier_after_count(s, j));
                for (int32_t& f : t.fig_state) f = -10;
            }
        }
        SoldierRecord& o = s.soldiers[st.other_leader()];
        if (o.figures > 0 && std::fabs(o.pos.x - st.x) + std::fabs(o.pos.z - st.z) < 30) {
            o.figures = std::min(o.figures, soldier_after_count(s, st.other_leader()));
            // For a leader, figures holds hit points, and the hit shows through flash instead of
            // fig_state.
            o.flash = -10;
        }
        glow(CENTRE_GLOW, st.x, st.y, st.z, -30, -30, -30);
        if (s.frame % 4 == 0)
            for (int32_t k = 1; k < g; ++k) {
                float gx, gz;
                glow_point(k, &gx, &gz);
                s.sprite_particles->particles_emit(gx, st.y, gz, PARTICLE_RING, 30);
            }
        st.spark();
    } else if (b < 100 + 2 * L) {
        const float r = static_cast<float>(std::clamp(100 + 2 * L - b, 0, 30));
        glow(CENTRE_GLOW, st.x, st.y, st.z, -r, -r, -r);
        side_glows(0, r);
    }
}

struct BeamPoint {
    float x, z, y;
    int32_t r, g, b;
};

void beam_triangle(const BeamPoint (&p)[3]) {
    int32_t sx[3], sy[3], r[3], g[3], b[3];
    for (int i = 0; i < 3; ++i) {
        const ScreenPoint s = battle_project_point_near(p[i].x, p[i].y, p[i].z);
        if (s.depth <= 0) return;
        sx[i] = s.x;
        sy[i] = s.y;
        r[i] = p[i].r;
        g[i] = p[i].g;
        b[i] = p[i].b;
    }
    poly_gouraud_add(3, sx, sy, r, g, b);
}

// The fan of five triangles from `base` between the angles a(k - 1) and a(k), k = 1..5.
template <typename AngleOf>
void beam_fan(const Step& st, const BeamPoint& base, AngleOf angle) {
    // Each triangle starts with the colour the last one ended with, so shared edges match. Blue
    // appears on the first edge only; red then rises 6, 12, 18, 24, 31.
    int32_t pr = 0, pg = 0, pb = 31;
    for (int32_t k = 1; k <= 5; ++k) {
        const int32_t a0 = angle(k - 1), a1 = angle(k);
        const int32_t cr = 31 * k / 5, cg = (31 * k / 5) / 2;
        const BeamPoint tri[3] = {base,
                                  {st.x + 500 * dir_x(a0), st.z + 500 * dir_z(a0), 0, pr, pg, pb},
                                  {st.x + 500 * dir_x(a1), st.z + 500 * dir_z(a1), 0, cr, cg, 0}};
        beam_triangle(tri);
        pr = cr;
        pg = cg;
        pb = 0;
    }
}

// The fan opens for ten frames, then closes from its starting edge for ten more, so the sweep
// spans theta0 to theta0 + 100. For direction code 1 that is 30 to 130 degrees.
void sweeping_beam(const Step& st) {
    const int32_t b = st.b;
    if (st.side_a())
        st.take_camera();
    else
        st.release_camera();
    const int32_t theta0 = 75 - 45 * st.aim_at_other_leader();
    // Culling is off so that the fans show whichever way they wind on screen. The flag outlives
    // this call, so each path must reach the line that restores it.
    backface_cull = 0;
    if (b == 0) screen_dither_black(8);
    if (b == 1) {
        screen_dither_white(8);
        se_play(0x310);
    }
    if (b < 10) {
        const int32_t phi = theta0 + 10 * b;
        const BeamPoint p0{st.x + 2 * dir_x(phi - 90), st.z + 2 * dir_z(phi - 90), st.y, 31, 15, 0};
        const BeamPoint p1{st.x + 2 * dir_x(phi + 90), st.z + 2 * dir_z(phi + 90), st.y, 31, 15, 0};
        const BeamPoint p2{st.x + 500 * dir_x(phi), st.z + 500 * dir_z(phi), 0, 0, 0, 31};
        beam_triangle({p0, p1, p2});
        beam_fan(st, p0, [&](int32_t k) { return theta0 + 2 * b * k; });
    } else if (b < 20) {
        const int32_t bp = b - 10;
        if (bp == 0) se_play(0x20D);
        const BeamPoint p0{
            st.x + 2 * dir_x(theta0 + 10), st.z + 2 * dir_z(theta0 + 10), st.y, 31, 15, 0};
        // The far edge stays at theta0 + 100 while the near edge advances: bp 0 spans 100 degrees,
        // bp 9 only the last 10.
        beam_fan(st, p0, [&](int32_t k) { return theta0 + 10 * bp + k * (100 - 10 * bp) / 5; });
        const int32_t alpha = theta0 + 10 * bp;
        for (int32_t j = 0; j <= 20; ++j) {
            const float d = 50.0f * static_cast<float>(j);
            st.puff(st.x + d * dir_x(alpha), 5, st.z + d * dir_z(alpha), 5);
            st.puff(st.x + (d + 2.5f) * dir_x(alpha - 5), 5, st.z + (d + 2.5f) * dir_z(alpha - 5),
                    5);
        }
        // The beam's losses fall on the last frame of its closing sweep.
        if (b == 19) battle_troop_count_step(st.s, st.attacker);
    }
    backface_cull = 1;
}

// Adds one circling effect per frame to the side's 50 slots and launches them all at frame 49. In
// these slots fig_state holds the orbit: [0] radius, [1] angle in degrees, [2] degrees per frame.
void circling_swarm(const Step& st) {
    BattleScene& s = st.s;
    const int32_t b = st.b;
    const int32_t first = swarm_first_slot(st.attacker);
    if (b % 10 == 0) se_play(0x300);
    // Keeps first + b inside the side's own slots; outside the 50 frames only the sound above
    // still plays.
    if (b >= SWARM_SLOTS || b < 0) return;
    st.take_camera();
    for (int32_t i = 0; i < b; ++i) {
        SoldierRecord& e = s.effects[first + i];
        e.step_frame = 0;
        e.pos.x = st.x + static_cast<float>(e.fig_state[0]) * deg_cos(e.fig_state[1]);
        e.pos.z = st.z + static_cast<float>(e.fig_state[0]) * deg_cos90(e.fig_state[1]);
        e.fig_state[1] = (e.fig_state[1] + e.fig_state[2]) % 360;
    }
    SoldierRecord& e = s.effects[first + b];
    e.figures = EFFECT_STARTED;
    e.step_frame = 0;
    e.fig_state[0] = rand16() % 50;
    e.fig_state[1] = rand16() % 360;
    e.fig_state[2] = rand16() % 5 + 1;
    e.pos.y = st.y + static_cast<float>(rand16() % 5);
    e.aim = {0, 0, 0};
    if (st.side_a()) {
        // Draws 9 to 19, where 9 stands for the enemy leader and the rest are the enemy troop
        // records. Side B does the same with -1 to 9.
        const int32_t t = rand16() % 11 + 9;
        e.target = t == 9 ? LEADER_B : t;
        e.mode = 1;
    } else {
        const int32_t t = rand16() % 11 - 1;
        e.target = t == -1 ? LEADER_A : t;
        e.mode = 0;
    }
    st.spark();
    if (b == 48) {
        se_play(0x300);
        screen_dither_black(12);
    }
    // Runs after slot 49 was filled above, so the loop releases the full fifty together.
    if (b == 49) {
        screen_dither_white(12);
        for (int32_t i = 0; i < SWARM_SLOTS; ++i) {
            SoldierRecord& shot = s.effects[first + i];
            shot.figures = EFFECT_FAST_SHOT;
            shot.step_frame = 0;
            shot.engaged = 20;
        }
        battle_troop_count_step(s, st.attacker);
        if (st.side_a())
            camera_focus = LEADER_A;
        else
            st.release_camera();
        se_play(0x319);
    }
}

// The dither deepens for ten frames; then even frames are dark and odd ones apply a loss step, so
// losses repeat for as long as the special runs.
void dark_flashes(const Step& st) {
    const int32_t b = st.b;
    if (b < 10) {
        if (b == 1) se_play(0x300);
        screen_dither_black(b);
        st.spark();
        st.take_camera();
        return;
    }
    camera_focus = -1;
    if (b % 2 == 0) {
        screen_dither_black(10);
        return;
    }
    se_play(0x301);
    const float ox = static_cast<float>(rand16() % 100 - 50);
    const float oz = static_cast<float>(rand16() % 100 - 50);
    // The size is measured at the scene's centre, 35 units for the half width and 100 for the
    // height, so the picture is equally large wherever it lands.
    const ScreenPoint a = battle_project_point_near(35, 100, 0);
    const ScreenPoint o = battle_project_point_near(0, 0, 0);
    const int64_t hw = std::llabs(int64_t{a.x} - o.x), h = std::llabs(int64_t{a.y} - o.y);
    const ScreenPoint p = battle_project_point_near(ox, 0, oz);
    const int32_t pic = STANDING_PICTURE + rand16() % 3;
    // p.y is the bottom edge, so the picture stands on the ground point instead of being centred
    // on it.
    if (a.depth > 0 && p.depth > 0)
        pic_add_scaled(sprite_slot(pic), clamp_i64(p.x - hw), clamp_i64(p.y - h),
                       clamp_i64(p.x + hw), p.y);
    battle_troop_count_step(st.s, st.attacker);
}

void smoke_fan(const Step& st) {
    const int32_t b = st.b;
    if (st.side_a() || b == 0)
        st.take_camera();
    else
        st.release_camera();
    if (b == 1) {
        screen_dither_black(8);
        se_play(0x322);
    }
    if (b == 2) {
        screen_dither_white(8);
        se_play(0x301);
    }
    if (b == 10) battle_troop_count_step(st.s, st.attacker);
    // Half the number of rays, 5 degrees apart: level 15 and above gives 30 rays from -75 to +70
    // degrees around the aim.
    const int32_t L = std::clamp(st.level, 2, 15);
    const int32_t theta0 = 135 - 45 * st.aim_at_other_leader();
    // The front moves 60 units, one cell, per frame; four puffs 15 units apart fill that stretch
    // without a gap.
    const float r = 60.0f * static_cast<float>(b);
    for (int32_t j = -L; j < L; ++j) {
        const int32_t a = theta0 + 5 * j;
        for (int32_t n = 0; n < 4; ++n) {
            const float d = r + 15.0f * static_cast<float>(n);
            const int32_t an = a + (n % 2) * 2;
            st.puff(st.x + d * dir_x(an), st.y, st.z + d * dir_z(an), 20);
        }
    }
}

}  // namespace

SpecialAttack special_attack_of(int32_t c) {
    if (c >= 1 && c <= 4) return SPECIAL_GLOW_BURST;
    if (c >= 13 && c <= 16) return SPECIAL_MOUNTED_CHARGE;
    if (c >= 17 && c <= 19) return SPECIAL_SWEEPING_BEAM;
    if ((c >= 20 && c <= 23) || c == 27) return SPECIAL_CIRCLING_SWARM;
    if (c >= 24 && c <= 26) return SPECIAL_DARK_FLASHES;
    // Takes whatever is left: 5 to 12, 0, negative values and those above 27.
    return SPECIAL_SMOKE_FAN;
}

int32_t swarm_first_slot(int32_t attacker) { return attacker == LEADER_A ? 0 : SWARM_SLOTS; }

void special_attack_step(BattleScene& scene, int32_t attacker, int32_t b, int32_t category,
                         int32_t /*character_id*/, int32_t level, float x, float y, float z) {
    const Step st{scene, attacker, b, std::max(level, 1), x, y, z};
    switch (special_attack_of(category)) {
    case SPECIAL_GLOW_BURST: glow_burst(st); break;
    case SPECIAL_MOUNTED_CHARGE: mounted_charge(st); break;
    case SPECIAL_SWEEPING_BEAM: sweeping_beam(st); break;
    case SPECIAL_CIRCLING_SWARM: circling_swarm(st); break;
    case SPECIAL_DARK_FLASHES: dark_flashes(st); break;
    case SPECIAL_SMOKE_FAN: smoke_fan(st); break;
    }
}
