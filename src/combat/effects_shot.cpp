/*
 * Fires a volley from the members of one unit at the members of another and plays a hit where each
 * shot lands. EFF_ShotCast runs on the volley's object, whose velocity_x and velocity_y are no
 * speeds but member cursors for the shooting and the target side, with the index in the high 16
 * bits. Each launch copies the target cursor into a new object, which EFF_Shot flies to its aim
 * and then switches to the hit script.
 */
#include "combat/effects_shot.h"

#include "combat/magic_effects.h"
#include "core/emu_memory.h"
#include "core/fixed_point.h"
#include "core/scenario_flow.h"
#include "map/unit_records.h"

namespace {

constexpr int32_t PX = EFFECT_ONE;

constexpr int16_t shot_flight[] = {4, 2, 2, 8, 1, 0x218, 7, 2, 2, 311, -1};
constexpr EffectScript<40> make_hit() {
    EffectScript<40> s;
    s.op({1, 32, 8, 1, 0x208, 6});
    for (int k = 0; k < 8; ++k) s.op({2, 4 * k + 4, 312 + k});
    return s.end();
}
constexpr auto shot_hit = make_hit();

int member_of(int32_t field) { return field >> 16; }

// Steps the member in the field on until it counts for the volley; false when none of the nine
// does (the unit has left play), where an unbounded search would never end.
bool find_alive(int slot, int field, int unit) {
    EffectObject& o = effect_objects[slot];
    for (int n = 0; n < 9; ++n) {
        if (EFF_ShotMemberAlive(unit, member_of(field ? o.velocity_y : o.velocity_x))) return true;
        EFF_ShotMemberNext(slot, field);
    }
    return false;
}

}  // namespace

int EFF_ShotMemberAlive(int unit, int member) {
    if (unit < 0 || unit >= UNIT_MAX || member < 0 || member > 8) return 0;
    const UnitRecord& u = unit_table[unit];
    if (u.flags & UNIT_OUT_OF_PLAY_OR_LYING) return 0;
    if (member == 0) return 1;
    // Soldier n uses bit n - 1, so member 3 tests bit 2; the leader has no bit and was answered
    // above.
    return (u.alive_mask & (1u << (member - 1))) != 0 ? 1 : 0;
}

void EFF_ShotMemberNext(int slot, int field) {
    int32_t& v = field ? effect_objects[slot].velocity_y : effect_objects[slot].velocity_x;
    v += EFFECT_ONE;
    if (v > 8 * EFFECT_ONE) v = 0;
}

void EFF_ShotCast(int slot) {
    EffectObject& o = effect_objects[slot];
    if (o.phase >= EFF_VOLLEY_SHOTS) {
        EFF_EndAtOnce(slot);
        return;
    }
    // A launch leaves 1 here, and the next three ticks make it 2, 3 and 0, so the following launch
    // comes on the fourth tick.
    if (effect_count != 0) {
        effect_count = effect_count >= 3 ? 0 : static_cast<int8_t>(effect_count + 1);
        return;
    }
    const int s = EFF_FreeSlot();
    if (s < 0) return;  // late, not lost: the next tick tries again
    const int shooter = effect_source_unit;
    const int target = effect_target_unit;
    if (!find_alive(slot, 0, shooter) || !find_alive(slot, 1, target)) {
        EFF_EndAtOnce(slot);  // a side out of play: the volley ends
        return;
    }
    EFF_ObjSet(s, shooter, member_of(o.velocity_x), EFF_Shot, EFF_SET_SCRIPT, shot_flight);
    EFF_MemberPos(target, member_of(o.velocity_y));
    EffectObject& shot = effect_objects[s];
    // Scatters the aim by -8 to just under +8 PX on each axis; the product needs 64 bits, since 16
    // * PX times a 16-bit random number overflows 32.
    shot.target_x =
        effect_point.x + static_cast<int32_t>(int64_t{16 * PX} * rand16() / 65536) - 8 * PX;
    shot.target_y =
        effect_point.y + static_cast<int32_t>(int64_t{16 * PX} * rand16() / 65536) - 8 * PX;
    // The shot keeps its own copy of the target member because the volley's cursor moves on right
    // below.
    shot.velocity_y = o.velocity_y;
    ++o.phase;
    EFF_ShotMemberNext(slot, 0);
    EFF_ShotMemberNext(slot, 1);
    effect_count = 1;
}

void EFF_Shot(int slot) {
    EffectObject& o = effect_objects[slot];
    if (o.phase != 0) {
        if (o.script == nullptr) EFF_EndAtOnce(slot);
        return;
    }
    // Eight short steps a tick, each aimed afresh and tested for arrival, so the shot does not
    // jump past its target.
    for (int step = 0; step < 8; ++step) {
        const int32_t h = fixed_atan2(o.target_x - o.x, o.target_y - o.y);
        o.angle = static_cast<int16_t>(h - 0x8000);
        o.x += fixed_cos(h);
        o.y += fixed_sin(h);
        if (!EFF_ObjArrived(slot)) continue;
        const int target = effect_target_unit;
        const int member = member_of(o.velocity_y);
        effect_found[0] = static_cast<uint8_t>(target);
        effect_found[1] = static_cast<uint8_t>(member);
        EFF_MemberPos(target, member);
        o.x = o.target_x;
        // The hit keeps the scattered x, but its height comes from the member's own position.
        o.y = effect_point.y + EFF_TargetSize() / 2 - 20 * PX;
        o.script = shot_hit.w;
        o.counter = 0;
        o.angle = 0;
        o.scale_x = 2 * EFFECT_ONE;
        o.scale_y = EFFECT_ONE;
        o.phase = 1;
        return;
    }
}
