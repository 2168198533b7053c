/*
 * Shows a status effect on the living members of the target unit, as marks riding an ellipse or as
 * sparks spiralling inwards, with effect_kind choosing between them. EFF_StatusCast grows object
 * 0, sets up the members' objects in a single tick through mark_member, then shrinks and ends.
 * EFF_Orbiter and EFF_Converge drive the lead objects. Trails and companions keep their lead's
 * slot number in phase, take their place from it on each tick and end when it is done, so a lead
 * has to be set up before its followers.
 */
#include "combat/effects_status.h"

#include <algorithm>

#include "combat/magic_effects.h"
#include "core/fixed_point.h"

namespace {

constexpr int32_t PX = EFFECT_ONE;

// Ten sprites from 204 on the even frames 2-20, starting `shift` places before the first.
constexpr EffectScript<48> make_sleep(bool sound, int shift) {
    EffectScript<48> s;
    s.op({0, 20});
    if (sound) s.op({8, 1, 0x302, 6});
    // With shift 1 the first sprite is 213 and the second 204, one place behind the unshifted
    // script; adding 10 keeps the remainder from going negative.
    for (int k = 0; k < 10; ++k) s.op({6, 2 * k + 2, 204 + (k + 10 - shift) % 10});
    return s.end();
}
// Only the leader's script carries the sound, so a full unit does not start it once per member;
// confusion does the same.
constexpr auto sleep_leader = make_sleep(true, 0);
constexpr auto sleep_soldier = make_sleep(false, 0);
constexpr auto sleep_trail_a = make_sleep(false, 1);
constexpr auto sleep_trail_b = make_sleep(false, 2);
constexpr auto sleep_trail_c = make_sleep(false, 3);

constexpr EffectScript<48> make_confusion(bool sound) {
    EffectScript<48> s;
    s.op({0, 40});
    if (sound) s.op({8, 1, 0x313, 6});
    for (int k = 0; k < 10; ++k) s.op({6, 4 * k + 4, 223 - k});
    return s.end();
}
constexpr auto confusion_leader = make_confusion(true);
constexpr auto confusion_soldier = make_confusion(false);

constexpr int16_t zone_circling[] = {4, 7, 2, 8, 1, 0x214, 7, 6, 3, 224, 6, 5, 230, 6, 7, 231, -1};
constexpr EffectScript<64> make_zone_closing() {
    EffectScript<64> s;
    s.op({1, 48, 8, 1, 0x217, 6});
    // Runs through sprites 224 to 231 twice, one every three frames up to frame 48.
    for (int k = 0; k < 16; ++k) s.op({6, 3 * k + 3, 224 + k % 8});
    return s.end();
}
constexpr auto zone_closing = make_zone_closing();
constexpr int16_t mute_circling[] = {4, 11, 2, 8, 1, 0x214, 7, 6, 11, 232, -1};
constexpr EffectScript<40> make_mute_closing() {
    EffectScript<40> s;
    s.op({1, 81, 8, 1, 0x329, 6});
    for (int k = 0; k < 7; ++k) s.op({6, 3 * k + 3, 233 + k});
    s.op({6, 81, 240});
    return s.end();
}
constexpr auto mute_closing = make_mute_closing();

bool orbiting() { return effect_kind == 15 || effect_kind == 16; }
bool mute() { return effect_kind == 18; }

// The half-width is the centre object's velocity_x and the half-height is fixed at 6 PX. Only
// target_x and target_y are read as the centre, so an object can be its own centre without
// drifting.
void place_on_ellipse(EffectObject& o, const EffectObject& centre, int16_t angle) {
    o.x = centre.target_x + fixed_mul(centre.velocity_x, fixed_cos(angle));
    o.y = centre.target_y + fixed_mul(6 * PX, fixed_sin(angle));
}

void place_on_circle(EffectObject& o, const EffectObject& centre, int16_t angle) {
    o.x = centre.target_x + fixed_mul(centre.velocity_x, fixed_cos(angle));
    o.y = centre.target_y + fixed_mul(centre.velocity_x, fixed_sin(angle));
}

// A trail `n` places behind its orbiter (n = 1, 2, 3).
void trail(int slot, int n) {
    EffectObject& o = effect_objects[slot];
    const EffectObject& p = effect_objects[o.phase % EFFECT_OBJECTS];
    if (p.script == nullptr) {
        EFF_EndAtOnce(slot);
        return;
    }
    // Each place behind costs a quarter of full size: beside a lead at 1.0 the trails are 0.75,
    // 0.5 and 0.25. The floor at 0 matters while the lead is still small.
    o.scale_x = std::max(p.scale_x - n * 0x4000, 0);
    o.scale_y = o.scale_x;
    // The orbiter's angle falls from tick to tick, so adding degrees puts the trail behind it.
    o.angle = static_cast<int16_t>(p.angle + EFF_Degrees(15 * n));
    place_on_ellipse(o, p, o.angle);
}

// Sets up an object on the member with the given handler and script; -1 when the pool is full.
int on_member(int unit, int member, EffectHandler handler, const int16_t* script) {
    const int s = EFF_FreeSlot();
    if (s >= 0) EFF_ObjSet(s, unit, member, handler, EFF_SET_SCRIPT, script);
    return s;
}

void mark_member(int unit, int member) {
    const bool leader = member == 0;
    if (orbiting()) {
        const int16_t* script = effect_kind == 15
                                    ? (leader ? sleep_leader.w : sleep_soldier.w)
                                    : (leader ? confusion_leader.w : confusion_soldier.w);
        const int s = on_member(unit, member, EFF_Orbiter, script);
        if (s < 0) return;
        EffectObject& o = effect_objects[s];
        // The member's size becomes the half-width of the orbit. Raising y by half of it and
        // copying that to target_y lifts the centre of the ellipse; the trails read the lead's
        // target, so they need no lift of their own.
        o.velocity_x = EFF_MemberSize(unit, member);
        o.y -= o.velocity_x / 2;
        o.target_y = o.y;
        o.scale_x = 0x1999;
        o.angle = EFF_RandomAngle(45);
        if (effect_kind != 15) return;
        const int16_t* trails[3] = {sleep_trail_a.w, sleep_trail_b.w, sleep_trail_c.w};
        const EffectHandler handlers[3] = {EFF_OrbiterTrailA, EFF_OrbiterTrailB, EFF_OrbiterTrailC};
        for (int k = 0; k < 3; ++k) {
            const int t = on_member(unit, member, handlers[k], trails[k]);
            // A trail that finds no free slot is left out, and the mark goes on without it.
            if (t >= 0) effect_objects[t].phase = static_cast<uint8_t>(s);
        }
        return;
    }
    const int16_t* script = mute() ? mute_circling : zone_circling;
    const int s = on_member(unit, member, EFF_Converge, script);
    if (s < 0) return;
    effect_objects[s].velocity_x = 128 * PX;
    effect_objects[s].angle = EFF_RandomAngle(360);
    for (int off = 90; off <= 270; off += 90) {
        const int c = on_member(unit, member, EFF_ConvergeCompanion, script);
        if (c < 0) return;
        // On a companion velocity_x holds its offset in whole degrees, not a radius; 90, 180 and
        // 270 make four evenly spaced sparks with the lead.
        effect_objects[c].velocity_x = off * EFFECT_ONE;
        effect_objects[c].phase = static_cast<uint8_t>(s);
    }
}

}  // namespace

void EFF_StatusCast(int slot) {
    EffectObject& o = effect_objects[slot];
    if (o.phase == 0) {
        o.scale_x = std::min(o.scale_x + 0xCCC, 0x28000);
        if (o.scale_x >= 0x28000) o.phase = 1;
    } else if (o.phase == 1) {
        // Leaves the target unit in effect_found[0], which is read right after.
        EFF_TargetNext(1);
        const int u = effect_found[0];
        for (int m = 0; m <= 8; ++m)
            if (EFF_MemberAlive(u, m)) mark_member(u, m);
        o.phase = 2;
    } else if (o.scale_x > 0x1999) {
        o.scale_x -= 0xCCC;
    } else {
        EFF_EndAtOnce(slot);
        return;
    }
    EFF_Flash(slot);
}

void EFF_Orbiter(int slot) {
    EffectObject& o = effect_objects[slot];
    if (o.phase == 0) {
        o.scale_x = std::min(o.scale_x + 0xCCC, EFFECT_ONE);
        if (o.scale_x >= EFFECT_ONE) o.phase = 1;
    } else if (o.phase == 1) {
        // velocity_y serves as a clock here: counted from 0 in steps of 0x3333, it reaches 16
        // after 81 ticks and the mark starts to shrink.
        o.velocity_y = std::min(o.velocity_y + 0x3333, 16 * EFFECT_ONE);
        if (o.velocity_y >= 16 * EFFECT_ONE) o.phase = 2;
    } else if (o.scale_x > 0x1999) {
        o.scale_x -= 0xCCC;
    } else {
        EFF_EndAtOnce(slot);
        return;
    }
    o.angle = static_cast<int16_t>(o.angle - 0x38E);
    o.scale_y = o.scale_x;
    place_on_ellipse(o, o, o.angle);
}

void EFF_OrbiterTrailA(int slot) { trail(slot, 1); }
void EFF_OrbiterTrailB(int slot) { trail(slot, 2); }
void EFF_OrbiterTrailC(int slot) { trail(slot, 3); }

void EFF_Converge(int slot) {
    EffectObject& o = effect_objects[slot];
    if (o.phase != 0) {
        if (o.script == nullptr) EFF_EndAtOnce(slot);
        return;
    }
    // From 128 PX the radius reaches 0 in 32 ticks, or in 64 for mute.
    o.velocity_x = std::max(o.velocity_x - (mute() ? 2 : 4) * PX, 0);
    o.angle = static_cast<int16_t>(o.angle - 0x71C);
    place_on_circle(o, o, o.angle);
    if (o.velocity_x > 0) return;
    // Mute stays in phase 0 at the centre while it shrinks to 0.75, and only then starts its
    // closing script.
    if (mute() && o.scale_x > 0xC000) {
        o.scale_x = std::max(o.scale_x - 0x666, 0xC000);
        o.scale_y = std::max(o.scale_y - 0x666, 0xC000);
        return;
    }
    o.x = o.target_x;
    o.y = o.target_y;
    o.scale_x = o.scale_y = EFFECT_ONE;
    o.script = mute() ? mute_closing.w : zone_closing.w;
    // The new script has to start from its beginning, not from the count the circling one had
    // reached.
    o.counter = 0;
    o.phase = 1;
}

void EFF_ConvergeCompanion(int slot) {
    EffectObject& o = effect_objects[slot];
    const EffectObject& p = effect_objects[o.phase % EFFECT_OBJECTS];
    // The extra test for mute is needed because its lead is still in phase 0 while shrinking at
    // radius 0; without it the companions would pile up on the centre.
    if (p.phase != 0 || p.handler == nullptr || (mute() && p.velocity_x == 0)) {
        EFF_EndAtOnce(slot);
        return;
    }
    o.angle = static_cast<int16_t>(p.angle + EFF_Degrees(o.velocity_x >> 16));
    place_on_circle(o, p, o.angle);
}
