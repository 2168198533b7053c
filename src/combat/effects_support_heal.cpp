/*
 * Plays the support effects, whose marks circle in on each living member and then run a closing
 * script, and the heals, whose rings close in before bursts appear. EFF_SupportCast and
 * EFF_HealCast take object 0 through a build-up, one tick of set-up and a fade.
 * circle_with_companions makes a lead object and followers that hold its slot in phase and copy
 * its movement until it leaves phase 0. On a lead, velocity_x is the radius around target_x and
 * target_y; on a follower it is an angle in degrees. effect_kind selects scripts, speeds and the
 * area or single-unit form throughout, so it must not change while an effect runs.
 */
#include "combat/effects_support_heal.h"

#include <algorithm>

#include "combat/magic_effects.h"
#include "core/fixed_point.h"

namespace {

constexpr int32_t PX = EFFECT_ONE;

constexpr EffectScript<12> circling(int sprite) {
    return EffectScript<12>{}.op({4, 31, 2, 8, 1, 0x213, 7, 6, 31, sprite}).end();
}
constexpr auto circling_protect = circling(269);
constexpr auto circling_attack = circling(270);
constexpr auto circling_quick = circling(267);
constexpr auto circling_resist = circling(268);

constexpr EffectScript<24> closing(int sound, int first) {
    EffectScript<24> s;
    s.op({1, 30, 8, 1, sound, 6});
    // Five sprites in a row, one every six frames: a first of 252 shows 252 at frame 6 and 256 at
    // frame 30.
    for (int k = 0; k < 5; ++k) s.op({6, 6 * k + 6, first + k});
    return s.end();
}
constexpr auto closing_protect = closing(0x217, 252);
constexpr auto closing_attack = closing(0x217, 262);
constexpr auto closing_quick = closing(0x305, 246);
constexpr auto closing_resist = closing(0x30E, 257);

constexpr int16_t heal_ring[] = {4, 7, 2,   8, 1, 0x306, 7, 6, 2,   284, 6, 3,   285,
                                 6, 4, 286, 6, 5, 287,   6, 6, 288, 6,   7, 289, -1};
constexpr EffectScript<96> make_heal_burst() {
    EffectScript<96> s;
    s.op({4, 20, 8});
    for (int k = 28; k <= 33; ++k) s.op({9, 1, k <= 30 ? 0x20E : 0x307, 6, k});
    // The odd frames 1 to 19 step through sprites 271 to 280: f = 1 gives 271 and f = 19 gives
    // 280.
    for (int f = 1; f <= 19; f += 2) s.op({6, f, 271 + (f - 1) / 2, 5, f + 1});
    return s.end();
}
constexpr auto heal_burst = make_heal_burst();
constexpr int16_t heal_burst_closing[] = {1, 3, 6, 1, 281, 5, 2, 6, 3, 282, -1};

const int16_t* circling_script() {
    switch (effect_kind) {
    case 22:
    case 23: return circling_protect.w;
    case 24:
    case 25: return circling_attack.w;
    case 26: return circling_quick.w;
    default: return circling_resist.w;
    }
}

// Groups the kinds exactly as circling_script does; if the two differed, a mark would circle as
// one effect and close as another.
const int16_t* closing_script() {
    switch (effect_kind) {
    case 22:
    case 23: return closing_protect.w;
    case 24:
    case 25: return closing_attack.w;
    case 26: return closing_quick.w;
    default: return closing_resist.w;
    }
}

bool area_heal() { return effect_kind >= 28 && effect_kind <= 30; }

// The cast's build-up: scale x grows to 3.5; true once it has.
bool built_up(EffectObject& o) {
    // Tested before growing, so scale x may end up to one step above 0x38000, and true comes on
    // the tick after it gets there.
    if (o.scale_x >= 0x38000) return true;
    o.scale_x += 0x1999;
    return false;
}

// The cast's fade; true when object 0 has ended.
bool faded(int slot) {
    EffectObject& o = effect_objects[slot];
    if (o.scale_x > 0x1999) {
        o.scale_x -= 0x1999;
        return false;
    }
    EFF_EndAtOnce(slot);
    return true;
}

// Reads only the centre's target and radius, never its x and y, so a lead can pass itself as the
// centre.
void place_on_circle(EffectObject& o, const EffectObject& centre, int16_t angle) {
    o.x = centre.target_x + fixed_mul(centre.velocity_x, fixed_cos(angle));
    o.y = centre.target_y + fixed_mul(centre.velocity_x, fixed_sin(angle));
}

// A leader on the member (or, for unit -1, at effect_point) and companions at the given offsets.
int circle_with_companions(int unit, int member, EffectHandler leader, EffectHandler companion,
                           const int16_t* script, int32_t radius, int first_offset,
                           int offset_step) {
    // Returns the lead's slot, or -1 when not even the lead fits. If the pool fills up later, the
    // circle just has fewer companions.
    const int s = EFF_FreeSlot();
    if (s < 0) return -1;
    EFF_ObjSet(s, unit, member, leader, EFF_SET_SCRIPT, script);
    effect_objects[s].velocity_x = radius;
    effect_objects[s].angle = EFF_RandomAngle(360);
    // A start and step of 90 give three companions, four objects with the lead; 30 and 30 give
    // eleven, twelve with the lead.
    for (int off = first_offset; off < 360; off += offset_step) {
        const int c = EFF_FreeSlot();
        if (c < 0) break;
        EFF_ObjSet(c, unit, member, companion, EFF_SET_SCRIPT, script);
        effect_objects[c].velocity_x = off * EFFECT_ONE;
        effect_objects[c].phase = static_cast<uint8_t>(s);
    }
    return s;
}

// A heal burst standing on the member's footprint (area heals: its centre row's bottom half).
void place_burst(int unit, int member) {
    const int s = EFF_FreeSlot();
    if (s < 0) return;
    EFF_ObjSet(s, unit, member, EFF_HealBurst, EFF_SET_SCRIPT, heal_burst.w);
    const int32_t size = EFF_MemberSize(unit, member);
    effect_objects[s].y += area_heal() ? size / 2 : size;
    effect_objects[s].scale_x = 0x18000;
    effect_objects[s].scale_y = 36 * EFFECT_ONE;
}

}  // namespace

void EFF_SupportCast(int slot) {
    EffectObject& o = effect_objects[slot];
    if (o.phase == 0) {
        if (built_up(o)) {
            // The unit found here is read from effect_found[0] on the next tick, in phase 1.
            EFF_TargetNext(0);
            o.phase = 1;
        }
    } else if (o.phase == 1) {
        const int u = effect_found[0];
        for (int m = 0; m <= 8; ++m)
            if (EFF_MemberAlive(u, m))
                circle_with_companions(u, m, EFF_SupportMark, EFF_SupportCompanion,
                                       circling_script(), 128 * PX, 90, 90);
        o.phase = 2;
    } else if (faded(slot)) {
        return;
    }
    EFF_Flash(slot);
}

void EFF_SupportMark(int slot) {
    EffectObject& o = effect_objects[slot];
    if (o.phase == 0) {
        // From 128 PX the circle closes in 32 ticks, or in 43 for kind 23. The clamp at 0 is what
        // lets the equality test below succeed, as 3 does not divide 128.
        o.velocity_x = std::max(o.velocity_x - (effect_kind == 23 ? 3 : 4) * PX, 0);
        o.angle = static_cast<int16_t>(o.angle - 0x71C);
        place_on_circle(o, o, o.angle);
        if (o.velocity_x == 0) {
            o.scale_x = o.scale_y = effect_kind == 23 || effect_kind == 25 ? EFFECT_ONE : 0xC000;
            o.phase = 1;
        }
    } else if (o.phase < 4) {
        // Holds the mark still for three ticks, phases 1 to 3, before it closes.
        ++o.phase;
    } else if (o.phase == 4) {
        // Enlarges the mark by half for the closing: 1.0 becomes 1.5 and 0.75 becomes 1.125.
        o.scale_x = fixed_mul(o.scale_x, 0x18000);
        o.scale_y = fixed_mul(o.scale_y, 0x18000);
        o.script = closing_script();
        o.counter = 0;
        // A value above 4 leads to the last branch from now on, which waits for the closing script
        // to run out.
        o.phase = 90;
    } else if (o.script == nullptr) {
        EFF_EndAtOnce(slot);
    }
}

void EFF_SupportCompanion(int slot) {
    EffectObject& o = effect_objects[slot];
    const EffectObject& m = effect_objects[o.phase % EFFECT_OBJECTS];
    // The companions vanish as soon as the mark reaches the centre, leaving it to close alone.
    if (m.phase != 0 || m.handler == nullptr) {
        EFF_EndAtOnce(slot);
        return;
    }
    o.angle = static_cast<int16_t>(m.angle + EFF_Degrees(o.velocity_x >> 16));
    place_on_circle(o, m, o.angle);
}

void EFF_HealCast(int slot) {
    EffectObject& o = effect_objects[slot];
    if (o.phase == 0) {
        if (built_up(o)) o.phase = 1;
    } else if (o.phase == 1) {
        if (area_heal()) {
            // With unit -1 the ring is placed at effect_point, so the area's centre has to be
            // copied there first.
            effect_point = effect_centre;
            const int s = circle_with_companions(-1, 0, EFF_HealRing, EFF_HealRingCompanion,
                                                 heal_ring, 128 * PX, 30, 30);
            if (s >= 0) {
                effect_objects[s].scale_x = 4 * EFFECT_ONE;
                // velocity_y counts how often the ring closes: once for kind 28, twice for 29,
                // three times for 30. The single-unit branch does the same for kinds 31 to 33.
                effect_objects[s].velocity_y = (effect_kind - 27) * EFFECT_ONE;
            }
        } else {
            EFF_TargetNext(0);
            const int u = effect_found[0];
            for (int m = 0; m <= 8; ++m) {
                if (!EFF_MemberAlive(u, m)) continue;
                const int s = circle_with_companions(u, m, EFF_HealRing, EFF_HealRingCompanion,
                                                     heal_ring, 32 * PX, 90, 90);
                if (s < 0) break;
                effect_objects[s].scale_x = 0x29999;
                // Remembers the member for the burst that follows; the unit is not stored and is
                // read from effect_found[0] again at that point.
                effect_objects[s].timer = static_cast<uint8_t>(m);
                effect_objects[s].velocity_y = (effect_kind - 30) * EFFECT_ONE;
            }
        }
        o.phase = 2;
    } else if (faded(slot)) {
        return;
    }
    EFF_Flash(slot);
}

void EFF_HealRing(int slot) {
    EffectObject& o = effect_objects[slot];
    if (o.phase == 0) {
        struct Closing {
            int32_t scale, radius;
            int16_t turn;
        };
        static constexpr Closing by_kind[6] = {{0x1999, 4 * PX, 0x888}, {0x2666, 6 * PX, 0x888},
                                               {0x2666, 6 * PX, 0x888}, {0xCCC, PX, 0xE38},
                                               {0xCCC, PX, 0xE38},      {0x1333, 0x18000, 0xE38}};
        // The rows follow kinds 28 to 33 in order, and the clamp keeps other kinds inside the
        // table.
        const Closing& c = by_kind[std::clamp(effect_kind - 28, 0, 5)];
        o.scale_x = std::max(o.scale_x - c.scale, 0);
        o.velocity_x -= c.radius;
        o.angle = static_cast<int16_t>(o.angle - c.turn);
        // The radius must fall below 0, not just reach it: for kind 28, 128 PX in steps of 4 is 0
        // after 32 ticks and triggers on the 33rd.
        if (o.velocity_x < 0) {
            // Closings remain, so the ring jumps back to its starting radius and size. A count of
            // 3 restarts it twice and ends on the third closing.
            if (o.velocity_y > EFFECT_ONE) {
                o.velocity_x = (area_heal() ? 128 : 32) * PX;
                o.scale_x = area_heal() ? 4 * EFFECT_ONE : 0x29999;
                o.velocity_y -= EFFECT_ONE;
                o.counter = 0;
            } else {
                // The ring itself lives on without a script to place the bursts, while phase 1
                // tells its companions to end.
                o.velocity_x = 0;
                o.script = nullptr;
                o.phase = 1;
            }
        }
        place_on_circle(o, o, o.angle);
    } else if (o.phase == 1) {
        if (area_heal()) {
            if (effect_count == 0) {
                // place_burst gives up silently when the pool is full, so a slot is checked for
                // before a target is fetched; otherwise that target would lose its burst.
                if (EFF_FreeSlot() >= 0) {
                    const int r = EFF_TargetNext(0);
                    // A negative result ends the walk, 1 brings a member to heal, and any other
                    // result places nothing and asks again on the next tick.
                    if (r < 0) {
                        o.phase = 2;
                    } else if (r == 1) {
                        place_burst(effect_found[0], effect_found[1]);
                        effect_count = 1;
                    }
                }
            } else {
                // Counts 1 to 4 and back to 0, so a burst is followed by the next one five ticks
                // later at the earliest.
                effect_count = effect_count >= 4 ? 0 : static_cast<int8_t>(effect_count + 1);
            }
        } else if (EFF_FreeSlot() >= 0) {
            place_burst(effect_found[0], o.timer);
            o.phase = 2;
        }
    } else {
        EFF_EndAtOnce(slot);
        return;
    }
    o.scale_y = o.scale_x;
}

void EFF_HealRingCompanion(int slot) {
    EffectObject& o = effect_objects[slot];
    const EffectObject& l = effect_objects[o.phase % EFFECT_OBJECTS];
    if (l.phase > 0 || l.handler == nullptr) {
        EFF_EndAtOnce(slot);
        return;
    }
    o.angle = static_cast<int16_t>(l.angle + EFF_Degrees(o.velocity_x >> 16));
    place_on_circle(o, l, o.angle);
    o.scale_x = l.scale_x;
    o.scale_y = l.scale_y;
}

void EFF_HealBurst(int slot) {
    EffectObject& o = effect_objects[slot];
    // Counting stops at 41 for area heals and 61 for the others, so 127 cannot be reached by
    // counting and marks the closing stage.
    if (o.phase == 127) {
        if (o.script == nullptr) EFF_EndAtOnce(slot);
    } else if (o.phase > (area_heal() ? 40 : 60)) {
        // The closing script is swapped in only when the counter stands at 19, so the burst may
        // last a little beyond its count to leave at that point of its animation.
        if (o.counter == 19) {
            o.script = heal_burst_closing;
            o.counter = 0;
            o.phase = 127;
        }
    } else {
        ++o.phase;
    }
}
