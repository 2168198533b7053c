/*
 * Runs a gate as separate objects: object 0 waits for room, places a disc with its ring and nine
 * beams, and then ends. The disc leads: its velocity x is the spin, its velocity y the height of
 * the beams, and its phase the stage. Ring and beams keep the disc's slot in their own phase,
 * follow its fields and end once its handler is null. Kind 19 opens and closes in one go; the
 * other kinds end at full height, and their arrival half starts from a disc already at full size.
 */
#include "combat/effects_gates.h"

#include <algorithm>

#include "combat/magic_effects.h"
#include "core/emu_memory.h"
#include "core/fixed_point.h"

namespace {

constexpr int32_t PX = EFFECT_ONE;
constexpr int GATE_OBJECTS = 11;  // disc, ring and nine beams
constexpr int KIND_DECLINE = 19;
constexpr int KIND_TELEPORT = 20;
constexpr int KIND_RELOCATE = 34;

constexpr int16_t gate_opening[] = {0, 32, 3, 32, 244, 0, -1};
constexpr EffectScript<96> make_gate_running() {
    EffectScript<96> s;
    s.op({0, 32});
    for (int f = 8; f <= 32; f += 8) s.op({9, f, 0x31B, 7, 19});
    for (int f = 8; f <= 32; f += 8) s.op({9, f, 0x31B, 7, 21});
    for (int f = 8; f <= 32; f += 8) s.op({9, f, 0x213, 7, 34});
    s.op({9, 8, 0x214, 7, 20, 9, 24, 0x214, 7, 20});
    s.op({3, 32, 244, 0});
    return s.end();
}
constexpr auto gate_running = make_gate_running();
constexpr int16_t gate_ring[] = {0, 1, 3, 1, 241, 0, -1};
constexpr int16_t front_beam[] = {0, 1, 2, 1, 242, -1};
constexpr int16_t back_beam[] = {0, 1, 3, 1, 243, 10, -1};

bool decline() { return effect_kind == KIND_DECLINE; }

// Opens the gate at effect_point: the disc with its start values, the ring and the nine beams.
void open_gate(bool arrival) {
    const int g = EFF_FreeSlot();
    if (g < 0) return;
    EFF_ObjSet(g, -1, 0, EFF_Gate, EFF_SET_SCRIPT, gate_opening);
    EffectObject& d = effect_objects[g];
    // Arrival gates skip the opening stages: teleport enters at phase 62, where the disc only
    // shrinks, and the rest at phase 32 with spin 15 and beams 64 px high, ready to sink.
    if (arrival && effect_kind == KIND_TELEPORT) {
        d.scale_x = EFFECT_ONE;
        d.phase = 62;
    } else if (arrival) {
        d.scale_x = EFFECT_ONE;
        d.velocity_x = 15 * EFFECT_ONE;
        d.velocity_y = 64 * PX;
        d.phase = 32;
    } else {
        d.scale_x = 0;
        d.velocity_x = EFFECT_ONE;
    }
    d.scale_y = d.scale_x / 2;
    const int r = EFF_FreeSlot();
    if (r >= 0) {
        EFF_ObjSet(r, -1, 0, EFF_GateRing, EFF_SET_SCRIPT, gate_ring);
        effect_objects[r].phase = static_cast<uint8_t>(g);
    }
    for (int k = 0; k < 9; ++k) {
        const int b = EFF_FreeSlot();
        if (b < 0) break;
        EFF_ObjSet(b, -1, 0, EFF_GateBeam, EFF_SET_SCRIPT, nullptr);
        effect_objects[b].phase = static_cast<uint8_t>(g);
        // The beams sit 40 degrees apart, up to 320 for k = 8. In a beam this field is an offset
        // in 16.16 degrees, not a speed.
        effect_objects[b].velocity_x = 40 * k * EFFECT_ONE;
    }
}

void turn(EffectObject& o) {
    // The spin is in 16.16 degrees a tick and only its whole part counts, so a spin of 0.95 does
    // not turn the disc yet.
    o.angle = static_cast<int16_t>(o.angle - EFF_Degrees(o.velocity_x >> 16));
}

}  // namespace

void EFF_GateCast(int slot) {
    EffectObject& o = effect_objects[slot];
    const bool arrival = o.velocity_x == (effect_kind << 16) && effect_kind != KIND_DECLINE;
    switch (o.phase) {
    case 0:
        if (decline()) EFF_TargetNext(1);
        o.counter = 0;
        o.phase = 1;
        break;
    case 1:
        // Nothing opens until all eleven objects fit; the phase stays at 1, so the test is
        // repeated on the next tick.
        if (EFF_FreeCount() < GATE_OBJECTS) break;
        if (decline()) {
            if (o.counter == 1) {
                o.phase = 2;
                break;
            }
            // Only the leader (member 0) ever gets the gate; a search that found no unit leaves
            // effect_found empty and no gate opens.
            if (EFF_MemberAlive(effect_found[0], o.counter)) {
                EFF_MemberPos(effect_found[0], o.counter);
                open_gate(false);
            }
            ++o.counter;
        } else {
            effect_point = {effect_centre.x + 4 * PX, effect_centre.y + 4 * PX};
            open_gate(arrival);
            o.phase = 2;
        }
        break;
    default: EFF_EndAtOnce(slot); break;
    }
}

void EFF_Gate(int slot) {
    EffectObject& o = effect_objects[slot];
    int32_t& spin = o.velocity_x;
    int32_t& height = o.velocity_y;
    o.scale_y = o.scale_x / 2;
    if (o.phase == 0) {
        if (effect_kind == KIND_RELOCATE) {
            o.scale_x = EFFECT_ONE;
            spin = 15 * EFFECT_ONE;
            o.script = gate_running.w;
            o.phase = 1;
        } else if (o.scale_x < EFFECT_ONE) {
            o.scale_x += 0x51E;
        } else {
            o.script = gate_running.w;
            o.phase = 1;
        }
    } else if (o.phase == 1) {
        // Spin builds up first and the beams rise only from 5 degrees a tick on, except for kind
        // 34, which comes in with spin 15 and rises at once. At 64 px the decline gate goes on to
        // phase 11 and turns for 21 more ticks before it sinks.
        if (spin < 15 * EFFECT_ONE) spin += decline() ? 0x8000 : 0xCCC;
        turn(o);
        if (height < 64 * PX) {
            if (effect_kind == KIND_RELOCATE)
                height += 0x8000;
            else if (spin >= 5 * EFFECT_ONE)
                height += decline() ? 0x8000 : 0x4000;
        }
        if (height >= 64 * PX) {
            if (!decline()) {
                EFF_EndAtOnce(slot);
                return;
            }
            o.phase = 11;
        }
    } else if (o.phase < 32) {
        turn(o);
        ++o.phase;
    } else if (o.phase == 32) {
        spin = std::max(spin - (decline() ? 0x4000 : 0xCCC), 0);
        turn(o);
        height -= decline() ? 2 * PX : spin < 4 * EFFECT_ONE ? PX : PX / 2;
        if (height <= 0) {
            height = 0;
            o.phase = 33;
        }
    } else {
        // From the full 0x10000, steps of 0x666 take 41 ticks and steps of 0xCCC take 21.
        o.scale_x -= o.phase == 62 ? 0x666 : 0xCCC;
        if (o.scale_x <= 0) {
            EFF_EndAtOnce(slot);
            return;
        }
    }
    // The brightening of the picture while the beams stand high; this platform's colour offset
    // leaves the picture unchanged for levels above 0, so it is not seen.
    int v = o.phase == 62      ? (512 * o.scale_x) >> 16
            : height < 32 * PX ? 0
                               : ((height - 32 * PX) >> 16) * 8;
    v = std::clamp(v, 0, 255);
    if (decline()) v = v * 200 / 255;
    emu_set_color_offset(v, v, v);
    o.scale_y = o.scale_x / 2;
}

void EFF_GateRing(int slot) {
    EffectObject& o = effect_objects[slot];
    const EffectObject& g = effect_objects[o.phase % EFFECT_OBJECTS];
    if (g.handler == nullptr) {
        EFF_EndAtOnce(slot);
        return;
    }
    o.angle = static_cast<int16_t>(-g.angle);
    o.scale_x = g.scale_x;
    o.scale_y = g.scale_y;
    o.x = g.x;
    o.y = g.y;
}

void EFF_GateBeam(int slot) {
    EffectObject& o = effect_objects[slot];
    const EffectObject& g = effect_objects[o.phase % EFFECT_OBJECTS];
    if (g.handler == nullptr) {
        EFF_EndAtOnce(slot);
        return;
    }
    o.angle = static_cast<int16_t>(g.angle + EFF_Degrees(o.velocity_x >> 16));
    o.scale_y = g.velocity_y;
    // A quarter turn is 0x4000, so this is 8 px times the sine of the angle: widest at the front
    // and back of the ellipse, zero at its sides and negative along the back.
    o.scale_x = fixed_mul(8 * PX, fixed_cos(o.angle - 0x4000));
    o.x = g.x + fixed_mul(64 * PX, fixed_cos(o.angle));
    o.y = g.y + fixed_mul(32 * PX, fixed_sin(o.angle)) - PX / 2;
    // The counter restarts each tick because the script is picked afresh from the angle, one for
    // the front half and one for the back; below a height of 1 px there is none.
    o.counter = 0;
    o.script = o.scale_y < EFFECT_ONE ? nullptr : o.angle >= 0 ? front_beam : back_beam;
}
