/*
 * Animates two fire or ice attacks as phase machines on effect objects, where each handler call
 * advances one object by a step. In the first, EFF_BoltCast turns a ring of sparks around the
 * caster and sends them off with EFF_BoltFly, which ends in an impact and an EFF_Burst. In the
 * second, EFF_RainCast raises a pillar, drops pieces run by EFF_RainDrop and sets bursts on the
 * targets it finds. EFF_RainDrop counts landings in the timer of object 0, so EFF_RainCast has to
 * run there. effect_kind picks ice or fire throughout.
 */
#include "combat/effects_fire_ice.h"

#include <algorithm>

#include "combat/magic_effects.h"
#include "core/fixed_point.h"
#include "map/action_selection.h"
#include "map/unit_records.h"

namespace {

constexpr int32_t PX = EFFECT_ONE;  // one pixel in 16.16
// Put in the timer of EFF_RainCast once the target search is over; EFF_RainDrop then stops
// counting, so the mark stays intact.
constexpr uint8_t SEARCH_DONE = 127;

constexpr int16_t fire_spark[] = {4, 9, 2,  9, 1, 0x30D, 7,  0, 3, 3, 4,  10, 3,
                                  5, 5, 10, 3, 7, 6,     10, 3, 9, 7, 10, -1};
constexpr int16_t ice_spark[] = {4, 9,  2,  9, 1, 0x30B, 7,  2, 3, 3,  40, 10, 3,
                                 5, 42, 10, 3, 7, 43,    10, 3, 9, 44, 10, -1};

// A one-shot of eight sprites, two frames each, after a sound on its first frame.
constexpr EffectScript<32> impact(int first, int channel) {
    EffectScript<32> s;
    s.op({1, 16, 8, 1, 0x20C, channel});
    for (int k = 0; k < 8; ++k) s.op({2, 2 * k + 2, first + k});
    return s.end();
}
constexpr auto fire_impact = impact(25, 6);
constexpr auto ice_impact = impact(55, 7);

constexpr int16_t fire_burst[] = {4, 9,  2,  8, 1, 0x309, 7,  3, 3, 21, 10, 3,
                                  5, 22, 10, 3, 7, 23,    10, 3, 9, 24, 10, -1};
constexpr EffectScript<64> make_ice_burst() {
    EffectScript<64> s;
    s.op({1, 80, 8, 15, 0x217, 6});
    for (int k = 0; k < 6; ++k) s.op({3, 16 + 2 * k, 34 + k, 10});
    // The closing run begins at 70, the count at which EFF_Burst throws its shards, so the two
    // must change together.
    const int closing[6] = {38, 39, 37, 36, 35, 34};
    for (int k = 0; k < 6; ++k) s.op({3, 70 + 2 * k, closing[k], 10});
    return s.end();
}
constexpr auto ice_burst = make_ice_burst();
constexpr int16_t shard[] = {1, 20, 8,  1,  0x225, 5,  3,  4,  50, 10, 3,  8,  51, 10,
                             3, 12, 52, 10, 3,     16, 53, 10, 3,  20, 54, 10, -1};
constexpr int16_t fire_pillar[] = {4, 2, 2, 8, 1, 0x30F, 7, 2, 2, 8, -1};
constexpr int16_t ice_pillar[] = {4, 2, 2, 8, 1, 0x30F, 7, 2, 2, 49, -1};
constexpr int16_t fire_piece[] = {4, 9, 2,  8, 1, 0x324, 7,  3, 3, 0, 10, 3,
                                  5, 1, 10, 3, 7, 2,     10, 3, 9, 3, 10, -1};
constexpr int16_t ice_piece[] = {0, 8, 3, 2, 45, 10, 3, 4, 46, 10, 3, 6, 47, 10, 3, 8, 48, 10, -1};
constexpr int16_t fire_area_impact[] = {4,  18, 11, 3,  3,  21, 10, 3,     5,  22, 10, 3,  7,  23,
                                        10, 3,  9,  24, 10, 8,  10, 0x309, 7,  3,  12, 21, 10, 3,
                                        14, 22, 10, 3,  16, 23, 10, 3,     18, 24, 10, -1};

bool ice() { return effect_kind == 2 || effect_kind == 3; }
// An attacker index out of range becomes -1, for which leader_size gives 0 instead of reading past
// unit_table.
int caster() { return battle_pair[0] < UNIT_MAX ? battle_pair[0] : -1; }
int leader_size(int unit) { return unit >= 0 ? unit_table[unit].leader_size : 0; }

}  // namespace

// The ring widens in steps of 0x2000 to 0x2A000, the first value above the limit, and closes again
// to 0. Then the bolts start: object 1 flies to the target's leader, and objects 2 to 9 turn from
// sparks into bolts for soldiers 1 to 8.
void EFF_BoltCast(int slot) {
    EffectObject& o = effect_objects[slot];
    const int c = caster();
    switch (o.phase) {
    case 0:
        // The ring's sparks take objects 2-9 outright: the pool is fresh.
        for (int s = 2; s <= 9; ++s)
            EFF_ObjSet(s, c, 0, nullptr, EFF_SET_SCRIPT, ice() ? ice_spark : fire_spark);
        o.scale_x = 0;
        o.phase = 1;
        break;
    case 1:
        o.scale_x += 0x2000;
        if (o.scale_x > 0x28000) o.phase = 2;
        break;
    case 2:
        o.scale_x -= 0x2000;
        if (o.scale_x < 0x2000) {
            const int t = effect_found[0];
            EFF_ObjSet(1, c, 0, nullptr, EFF_SET_SCRIPT, fire_spark);
            if (t < UNIT_MAX) {
                EFF_ObjSet(1, t, 0, EFF_BoltFly, EFF_SET_TARGET);
            } else {
                // Without a target unit a single bolt flies to the centre of the effect, and the
                // loop below ends all eight sparks.
                effect_point = effect_centre;
                EFF_ObjSet(1, -1, 0, EFF_BoltFly, EFF_SET_TARGET);
            }
            for (int m = 1; m <= 8; ++m) {
                if (t < UNIT_MAX && (unit_table[t].alive_mask & member_bit_table[m]))
                    EFF_ObjSet(m + 1, t, m, EFF_BoltFly, EFF_SET_TARGET);
                else
                    EFF_EndAtOnce(m + 1);
            }
            o.phase = 3;
        }
        break;
    default: EFF_EndAtOnce(slot); return;
    }
    if (o.phase >= 3) return;
    EFF_Flash(slot);
    // The radius is 8 pixels per unit of leader size times the scale: size 2 at the widest scale
    // of 2.625 gives 42 pixels.
    const int32_t r = fixed_mul(o.scale_x, leader_size(c) * 8 * PX);
    for (int i = 1; i <= 8; ++i) {
        EffectObject& p = effect_objects[i + 1];
        if (p.handler != nullptr) continue;  // a bolt already under way
        // 0x2000 is an eighth of a full turn of 0x10000, which spaces the eight sparks evenly.
        const int32_t a = o.angle + (i - 1) * 0x2000;
        p.x = o.x + fixed_mul(r, fixed_cos(a));
        p.y = o.y + fixed_mul(r, fixed_sin(a));
    }
    // About a twelfth of a turn per call; the wrap of the 16-bit angle falls exactly on a full
    // turn.
    o.angle = static_cast<int16_t>(o.angle + 0x1555);
}

void EFF_BoltFly(int slot) {
    EffectObject& o = effect_objects[slot];
    switch (o.phase) {
    case 0: {
        o.scale_x = 2 * EFFECT_ONE;
        const int32_t h = fixed_atan2(o.target_x - o.x, o.target_y - o.y);
        // The stored angle stays a quarter turn behind the heading. The flight below adds the
        // quarter back for x and takes the cosine of the stored angle for y, which equals the sine
        // of the heading.
        o.angle = static_cast<int16_t>(h - 0x4000);
        o.velocity_x = 8 * PX;
        o.phase = 1;
        break;
    }
    case 1:
        o.scale_x = std::max(o.scale_x - 0xCCC, 0x8000);
        o.scale_y = o.scale_x;
        // The speed drops from 8 pixels a call but never below 1, so the bolt cannot stall before
        // it arrives.
        o.velocity_x = std::max(o.velocity_x - 0xCCC, PX);
        o.x += fixed_mul(o.velocity_x, fixed_cos(o.angle + 0x4000));
        o.y += fixed_mul(o.velocity_x, fixed_cos(o.angle));
        if (EFF_ObjArrived(slot)) {
            o.script = ice() ? ice_impact.w : fire_impact.w;
            o.counter = 0;
            o.scale_x = o.scale_y = 2 * EFFECT_ONE;
            o.angle = 0;
            // With no free object the impact plays without a burst.
            const int b = EFF_FreeSlot();
            if (b >= 0) {
                EFF_ObjCopy(slot, b);
                EffectObject& burst = effect_objects[b];
                burst.script = ice() ? ice_burst.w : fire_burst;
                burst.handler = EFF_Burst;
                burst.scale_x = ice() ? EFFECT_ONE : 3 * EFFECT_ONE;
            }
            o.phase = 2;
        }
        break;
    default:
        if (o.script == nullptr) EFF_EndAtOnce(slot);
        break;
    }
}

// A fire burst ends by size: from scale 3 it shrinks below 0x3333 on the 57th call. An ice burst
// runs until its script is gone and throws four shards on the way.
void EFF_Burst(int slot) {
    EffectObject& o = effect_objects[slot];
    if (!ice()) {
        o.scale_x -= 0xCCC;
        o.scale_y = o.scale_x;
        if (o.scale_x < 0x3333) EFF_EndAtOnce(slot);
        return;
    }
    // Shards run this same handler, and their phase of 1 to 4 makes them fly instead of splitting
    // again.
    if (o.phase == 0 && o.counter == 70) {
        struct Shard {
            int dx, dy;
            int32_t vx, vy;
        };
        static constexpr Shard shards[4] = {{-4, -8, -0xC000, -0x20000},
                                            {4, -8, 0x10000, -0x24000},
                                            {-4, 4, -0x10000, -0x1C000},
                                            {4, 4, 0x14000, -0x20000}};
        for (int i = 0; i < 4; ++i) {
            const int s = EFF_FreeSlot();
            if (s < 0) break;
            EFF_ObjCopy(slot, s);
            EffectObject& d = effect_objects[s];
            d.script = shard;
            d.phase = static_cast<uint8_t>(i + 1);
            d.x += shards[i].dx * PX;
            d.y += shards[i].dy * PX;
            d.velocity_x = shards[i].vx;
            d.velocity_y = shards[i].vy;
        }
    } else if (o.phase > 0) {
        o.x += o.velocity_x;
        o.y += o.velocity_y;
        // The growing fall speed bends the path: a shard starting at -0x20000 rises 9 pixels in
        // eight calls and then drops.
        o.velocity_y += 0x4000;
    }
    if (o.script == nullptr) EFF_EndAtOnce(slot);
}

void EFF_RainCast(int slot) {
    EffectObject& o = effect_objects[slot];
    const int c = caster();
    switch (o.phase) {
    case 0:
        o.script = ice() ? ice_pillar : fire_pillar;
        o.target_y = EFF_MemberInRows(c, 0) ? EFF_ViewTop() : o.y;
        o.y += leader_size(c) * 4 * PX;
        o.scale_x = o.scale_y = 0;
        o.phase = 1;
        break;
    case 1:
        // scale_y holds the pillar's height in pixels here, not a factor, so y - scale_y is its
        // top. The phase ends only when both height and width are reached.
        if (o.y - o.scale_y > o.target_y) o.scale_y += 8 * PX;
        if (o.scale_x < 0x28000) o.scale_x += 0x1999;
        if (o.scale_x >= 0x28000 && o.y - o.scale_y <= o.target_y) o.phase = 2;
        break;
    case 2:
        if (o.scale_x > 0x1999) {
            o.scale_x -= 0xCCC;
        } else {
            o.script = nullptr;
            o.phase = 3;
        }
        break;
    case 3: {
        // effect_count spaces the pieces: one starts at 0, and the count then runs 1, 2, 3, 4 and
        // back to 0, so a piece falls every fifth call. If no object is free at 0, that turn is
        // lost.
        const int s = effect_quadrant < 10 && effect_count == 0 ? EFF_FreeSlot() : -1;
        if (s >= 0) {
            EFF_ObjSet(s, c, 0, EFF_RainDrop, EFF_SET_SCRIPT, ice() ? ice_piece : fire_piece);
            EFF_ObjRandomPoint(s);
            EffectObject& p = effect_objects[s];
            p.target_x = p.x;
            p.target_y = p.y;
            // The random point is where the piece lands, so the start is moved away from it. Ice
            // falls 16 pixels down and 8 left per call, and 224 / 16 = 14 calls times 8 give the
            // 112 pixels to the right.
            p.y -= 224 * PX;
            if (ice())
                p.x += 112 * PX;
            else
                p.scale_x = p.scale_y = 2 * EFFECT_ONE;
            ++effect_count;
        } else {
            effect_count = effect_count > 3 ? 0 : static_cast<int8_t>(effect_count + 1);
        }
        // Targets are searched only after more than 2 ice or 6 fire pieces have landed, and only
        // with an object free, so a member that is found can get its burst. A negative result ends
        // the search.
        if (o.timer != SEARCH_DONE && o.timer > (ice() ? 2 : 6) && EFF_FreeSlot() >= 0) {
            const int r = EFF_TargetNext(1);
            if (r < 0) {
                o.timer = SEARCH_DONE;
            } else if (r == 1) {
                const int b = EFF_FreeSlot();
                EFF_ObjSet(b, effect_found[0], effect_found[1], EFF_Burst, EFF_SET_SCRIPT,
                           ice() ? ice_burst.w : fire_area_impact);
                EffectObject& burst = effect_objects[b];
                if (ice())
                    burst.counter = 14;
                else
                    burst.scale_x = 3 * EFFECT_ONE;
            }
        }
        // Both the pieces and the search must be finished; pieces still in the air go on under
        // their own handler.
        if (effect_quadrant >= 10 && o.timer == SEARCH_DONE) o.phase = 4;
        break;
    }
    default: EFF_EndAtOnce(slot); return;
    }
    EFF_Flash(slot);
}

void EFF_RainDrop(int slot) {
    EffectObject& o = effect_objects[slot];
    if (o.phase != 0) {
        if (o.script == nullptr) EFF_EndAtOnce(slot);
        return;
    }
    if (o.y < o.target_y) {
        if (ice()) {
            o.x -= 8 * PX;
            o.y += 16 * PX;
        } else {
            o.y += o.velocity_y;
            o.velocity_y += 0x2000;
        }
        o.scale_x -= 0x199;
        o.scale_y -= 0x199;
    }
    // Tested again after the move, so a piece lands in the same call that brings it to its target.
    if (o.y >= o.target_y) {
        o.script = ice() ? ice_impact.w : fire_impact.w;
        o.counter = 0;
        o.scale_x = o.scale_y = 2 * EFFECT_ONE;
        o.angle = 0;
        if (effect_objects[0].timer != SEARCH_DONE) ++effect_objects[0].timer;
        o.phase = 1;
    }
}
