/*
 * One set of handlers serves several kinds, told apart by effect_kind. EFF_StrikeCast raises a
 * flash and then lowers beams from the top of the view; they run in EFF_Beam, which for kinds 5
 * and 7 passes its object to EFF_BeamWander and gets it back at phase 127 to narrow away.
 * Followers keep their beam's slot in their phase and take place and size from it. EFF_CutterCast
 * starts a meteor, an explosion or a blade that visits one unit's members in turn. The earthquake
 * and the blade shake the view and afterwards return it to quake_saved_scroll.
 */
#include "combat/effects_lightning_wind_earth.h"

#include <algorithm>

#include "combat/magic_effects.h"
#include "core/emu_memory.h"
#include "core/fixed_point.h"
#include "map/action_selection.h"
#include "map/map_cursor.h"
#include "map/map_view.h"
#include "map/unit_records.h"
#include "media/sound_control.h"

EffectPoint quake_saved_scroll;

namespace {

constexpr int32_t PX = EFFECT_ONE;

constexpr EffectScript<80> make_lightning() {
    EffectScript<80> s;
    s.op({0, 16, 8, 1, 0x30A, 7});
    for (int k = 0; k < 8; ++k) s.op({3, k + 1, 320 + k, 10});
    s.op({8, 9, 0x20C, 7});
    for (int k = 0; k < 8; ++k) s.op({3, k + 9, 320 + k, 10});
    return s.end();
}
constexpr auto lightning = make_lightning();

constexpr EffectScript<40> make_spark() {
    EffectScript<40> s;
    s.op({1, 8});
    for (int k = 0; k < 8; ++k) s.op({3, k + 1, 328 + k, 20});
    return s.end();
}
constexpr auto beam_spark = make_spark();

constexpr EffectScript<120> make_column(bool closing) {
    EffectScript<120> s;
    s.op({0, 36});
    for (int f = 1; f <= 31; f += 6) s.op({8, f, 0x309, 7});
    // The closing script leaves this entry out; the pictures are the same in both, 90 to 95 three
    // times over in 36 frames.
    if (!closing) s.op({8, 35, 0x320, 6});
    for (int k = 0; k < 18; ++k) s.op({2, 2 * k + 2, 90 + k % 6});
    return s.end();
}
constexpr auto tornado_column = make_column(false);
constexpr auto tornado_closing = make_column(true);
constexpr int16_t tornado_debris[] = {1, 24, 2,  4, 96, 2,   8, 97, 2,   12, 98,
                                      2, 16, 99, 2, 20, 100, 2, 24, 101, -1};

constexpr EffectScript<160> make_crack() {
    EffectScript<160> s;
    s.op({4, 24, 19});
    for (int f = 1; f <= 18; ++f) s.op({8, f, 0x317, 7});
    s.op({8, 19, 0x309, 6});
    for (int f = 1; f <= 24; ++f) s.op({2, f, 102 + (f - 1) % 6});
    return s.end();
}
constexpr auto earthquake_crack = make_crack();

constexpr EffectScript<80> make_ground_crack() {
    // Has no leading 0, 1 or 4 entry as the scripts around it have: EFF_BeamFollower copies the
    // crack's counter into the ground crack each tick, which keeps the two in step.
    EffectScript<80> s;
    for (int f = 1; f <= 24; ++f) s.op({2, f, 108 + (f - 1) % 6});
    return s.end();
}
constexpr auto ground_crack = make_ground_crack();

constexpr EffectScript<40> make_blade() {
    EffectScript<40> s;
    s.op({0, 24, 8, 1, 0x319, 7});
    for (int k = 0; k < 8; ++k) s.op({2, 3 * k + 3, 86 + k % 4});
    return s.end();
}
constexpr auto wind_blade = make_blade();
constexpr int16_t cut_mark[] = {1, 14, 8, 1, 0x311, 6, 2, 2, 82, 2, 5, 83, 2, 9, 84, 2, 14, 85, -1};
constexpr int16_t launch_flash[] = {1, 12, 2, 2, 86, 2, 5, 87, 2, 9, 88, 2, 12, 89, -1};

constexpr EffectScript<80> make_explosion() {
    EffectScript<80> s;
    s.op({4, 36, 33});
    for (int k = 0; k < 8; ++k)
        s.op({8, 4 * k + 4, 0x20D, 6 - k % 4, 8, 4 * k + 4, 0x215, 6 - k % 4});
    s.op({2, 36, 126});
    return s.end();
}
constexpr auto explosion = make_explosion();
constexpr int16_t meteor[] = {4, 17, 2, 8, 1, 0x317, 7, 2, 17, 120, -1};

int caster() { return battle_pair[0] < UNIT_MAX ? battle_pair[0] : -1; }

// A beam at the effect's point hanging from the top of the view, at most max_len long.
int beam_at(EffectHandler handler, const int16_t* script, int32_t top, int32_t max_len) {
    const int s = EFF_FreeSlot();
    if (s < 0) return -1;
    EFF_ObjSet(s, -1, 0, handler, EFF_SET_SCRIPT, script);
    EffectObject& b = effect_objects[s];
    b.y = top;
    b.scale_x = 0x4000;
    // target_y keeps the point itself while y moves up to the top. A point 100 px below the top
    // gives a length of 100, one 200 px below it 128, and EFF_Beam lets the rest down.
    b.scale_y = std::min(b.target_y - top, max_len);
    return s;
}

void scroll_back() {
    effect_scroll_target = quake_saved_scroll;
    CUR_SetTarget(effect_scroll_target.x, effect_scroll_target.y, 0x80000, 0);
}

bool parent_gone(const EffectObject& o) {
    return effect_objects[o.phase % EFFECT_OBJECTS].handler == nullptr;
}

}  // namespace

void EFF_StrikeCast(int slot) {
    EffectObject& o = effect_objects[slot];
    const int32_t top = EFF_ViewTop();
    switch (o.phase) {
    case 0:
        if (o.scale_y < 0x28000) {
            o.scale_y = std::min(o.scale_y + 0xCCC, 0x28000);
            break;
        }
        if (effect_kind == 4) {
            effect_point = effect_centre;
            if (EFF_MemberAt()) {
                const int u = effect_found[0];
                for (int m = 0; m <= 8; ++m)
                    if (EFF_MemberAlive(u, m) && EFF_MemberInRows(u, m))
                        beam_at(EFF_Beam, lightning.w, top, 128 * PX);
            }
        } else if (effect_kind == 5) {
            // All sixteen start on the centre and part only when EFF_BeamWander draws a random
            // point for each.
            for (int k = 0; k < 16; ++k) {
                effect_point = effect_centre;
                beam_at(EFF_Beam, lightning.w, top, 128 * PX);
            }
        } else if (effect_kind == 7) {
            effect_point = effect_centre;
            EFF_ObjSet(1, -1, 0, EFF_Beam, EFF_SET_SCRIPT, tornado_column.w);
            effect_objects[1].y = top;
            effect_objects[1].scale_x = 0x4000;
            effect_objects[1].scale_y = std::min(effect_objects[1].target_y - top, 64 * PX);
            for (int k = 0; k < 16; ++k) {
                const int s = EFF_FreeSlot();
                if (s < 0) break;
                EFF_ObjSet(s, -1, 0, EFF_BeamFollower, EFF_SET_SCRIPT, nullptr);
                effect_objects[s].scale_x = effect_objects[s].scale_y = 2 * EFFECT_ONE;
                // Phase 1 names slot 1, the column set up above, as the parent. The null script
                // makes EFF_BeamFollower launch the piece on its first tick.
                effect_objects[s].phase = 1;
            }
        }
        if (effect_kind == 4 || effect_kind == 5) se_play(0x20D);
        o.phase = 1;
        break;
    case 1:
        if (o.scale_y > 0x1999) {
            o.scale_y -= 0xCCC;
            break;
        }
        if (effect_kind == 8) {
            o.phase = 2;
            break;
        }
        if (effect_kind == 4 || effect_kind == 5) se_play(0x20D);
        EFF_EndAtOnce(slot);
        return;
    default: {
        quake_saved_scroll = effect_scroll_target;
        effect_point = effect_centre;
        const int c = beam_at(EFF_Beam, earthquake_crack.w, top - 32 * PX, INT32_MAX);
        if (c >= 0) {
            // The crack has its whole length from the start, so EFF_Beam finds the foot at
            // target_y on its first tick and goes straight on to widening.
            effect_objects[c].scale_y = effect_centre.y - effect_objects[c].y;
            const int g = EFF_FreeSlot();
            if (g >= 0) {
                EFF_ObjSet(g, -1, 0, EFF_BeamFollower, EFF_SET_SCRIPT, nullptr);
                effect_objects[g].phase = static_cast<uint8_t>(c);
            }
        }
        EFF_EndAtOnce(slot);
        return;
    }
    }
    EFF_Flash(slot);
}

void EFF_Beam(int slot) {
    EffectObject& o = effect_objects[slot];
    const int k = effect_kind;
    // The shake follows the crack's width: 6.0 gives 3, 4.0 gives 2 and a width below 2.0 gives 0.
    if (k == 8 && o.phase >= 1 && o.phase <= 126) EFF_ShakeSet((o.scale_x >> 16) / 2);
    if (o.phase == 0) {
        o.scale_y += 16 * PX;
        if (o.y + o.scale_y >= o.target_y) {
            o.scale_y = o.target_y - o.y;
            if (k == 4 || k == 5) {
                const int s = EFF_FreeSlot();
                if (s >= 0) {
                    EFF_ObjSet(s, -slot, 0, EFF_BeamFollower, EFF_SET_COPY);
                    EffectObject& f = effect_objects[s];
                    f.script = beam_spark.w;
                    f.counter = 0;
                    f.angle = 0;
                    f.x = o.target_x;
                    f.y = o.target_y;
                    f.phase = static_cast<uint8_t>(slot);
                }
            }
            o.phase = 1;
        }
        return;
    }
    if (o.phase == 1) {
        // In steps of 0x1000 the widening from 0x4000 takes 4 ticks to 0.5, 44 to the tornado's
        // 3.0 and 92 to the crack's 6.0.
        const int32_t step = k == 5 ? 0x4000 : 0x1000;
        const int32_t limit = k == 7 ? 0x30000 : k == 8 ? 0x60000 : 0x8000;
        if (o.scale_x < limit) {
            o.scale_x = std::min(o.scale_x + step, limit);
        } else if (k == 5 || k == 7) {
            // Only the handler changes and the slot stays, so followers that point at it keep
            // their parent.
            o.handler = EFF_BeamWander;
            o.phase = 0;
            o.timer = 0;
        } else {
            o.phase = 2;
        }
        return;
    }
    if (o.phase < 127) {
        // The full width is held for 40 ticks, or 90 in the earthquake. After narrowing, the
        // earthquake also waits for effect_shake_state to fall to 0 or below before the view is
        // sent back.
        if (o.phase < (k == 8 ? 92 : 42)) {
            ++o.phase;
        } else if (o.scale_x > 0x4000) {
            o.scale_x -= 0x1000;
        } else if (k != 8) {
            EFF_EndAtOnce(slot);
        } else if (effect_shake_state <= 0) {
            effect_shake_state = -1;
            scroll_back();
            o.phase = 127;
        }
        return;
    }
    // Phase 127: the earthquake waits for the view's return; the wandering beams narrow away.
    if (k == 8) {
        if (EFF_ScrollReached()) EFF_EndAtOnce(slot);
    } else if (o.scale_x > 0x4000) {
        o.scale_x -= 0x1000;
    } else {
        EFF_EndAtOnce(slot);
    }
}

void EFF_BeamWander(int slot) {
    EffectObject& o = effect_objects[slot];
    const bool tornado = effect_kind == 7;
    if (tornado) {
        if (o.timer == 1) {
            o.scale_x = std::min(o.scale_x + 0x333, 0x30000);
            if (o.scale_x >= 0x30000) o.timer = 0;
        } else {
            o.scale_x = std::max(o.scale_x - 0x333, 0x29999);
            if (o.scale_x <= 0x29999) o.timer = 1;
        }
    }
    if ((o.phase & 1) == 0) {
        const int32_t r = effect_radius;
        EffectPoint d = effect_centre;
        // Even phases choose a point and odd ones travel to it, with velocity x and y holding the
        // destination. The tornado gets nine: the four edge points of the area, a random one after
        // each, and the centre at phase 16. Kind 5 falls to the default each time and gets four
        // random ones.
        switch (tornado ? o.phase : 1) {
        case 0: d.y += r; break;
        case 4: d.x -= r; break;
        case 8: d.x += r; break;
        case 12: d.y -= r; break;
        case 16: break;
        default:
            EFF_RandomAreaPoint();
            d = effect_point;
            break;
        }
        o.velocity_x = d.x;
        o.velocity_y = d.y;
        ++o.phase;
        return;
    }
    // The foot travels while the top stays where it is, so the length has to be worked out again
    // from the new foot.
    const int32_t foot_y = EFF_Approach32(o.y + o.scale_y, o.velocity_y, 6 * PX);
    o.x = EFF_Approach32(o.x, o.velocity_x, 6 * PX);
    o.scale_y = foot_y - o.y;
    if (o.x != o.velocity_x || foot_y != o.velocity_y) return;
    if (o.phase < (tornado ? 17 : 7)) {
        ++o.phase;
        return;
    }
    if (tornado) o.script = tornado_closing.w;
    o.handler = EFF_Beam;
    o.phase = 127;
}

void EFF_BeamFollower(int slot) {
    EffectObject& o = effect_objects[slot];
    const EffectObject& p = effect_objects[o.phase % EFFECT_OBJECTS];
    if (effect_kind == 7) {
        // The parent is looked at only when a piece is relaunched, so pieces already in the air
        // finish their rise after the column has gone.
        if (o.script == nullptr) {
            if (p.handler == nullptr) {
                EFF_EndAtOnce(slot);
                return;
            }
            o.velocity_y = rand16();
            o.script = tornado_debris;
            o.counter = 0;
            o.angle = EFF_RandomAngle(360);
        }
        o.angle = static_cast<int16_t>(o.angle - 0x38E);
        if (o.angle > 0) o.angle = static_cast<int16_t>(o.angle - EFF_RandomAngle(180));
        // velocity_y is the share of the column's height: 0x8000 puts the piece halfway up, and
        // 0x800 less each tick brings it to the top in 16 ticks. On positive angles it is parked
        // 16 px above the column, and the random extra turn shortens that half.
        o.y = o.angle > 0 ? p.y - 16 * PX : p.y + fixed_mul(p.scale_y, o.velocity_y);
        o.x = p.x + fixed_mul(16 * PX + fixed_mul(16 * PX, p.scale_x), fixed_cos(o.angle));
        o.velocity_y -= 0x800;
        if (o.velocity_y < 0) o.script = nullptr;
        return;
    }
    if (parent_gone(o)) {
        EFF_EndAtOnce(slot);
        return;
    }
    if (effect_kind == 8) {
        o.counter = p.counter;
        o.scale_x = o.scale_y = p.scale_x;
        o.x = p.target_x;
        o.y = p.target_y;
        if (p.phase >= 1) o.script = ground_crack.w;
        return;
    }
    o.scale_x = o.scale_y = p.scale_x;
    if (effect_kind == 5) {
        o.x = p.x;
        o.y = p.y + p.scale_y;
    }
    if (o.script == nullptr) {
        o.script = beam_spark.w;
        o.counter = 0;
    }
}

void EFF_CutterCast(int slot) {
    EffectObject& o = effect_objects[slot];
    if (effect_kind == 37 || effect_kind == 9) {
        effect_point = effect_centre;
        EFF_ObjSet(1, -1, 0, EFF_Meteor, EFF_SET_SCRIPT, effect_kind == 37 ? explosion.w : meteor);
        EffectObject& m = effect_objects[1];
        if (effect_kind == 37) {
            m.scale_x = 0x4000;
            m.phase = 1;
        } else {
            // The meteor starts in the middle of a 320 by 224 view whose corner is counted in
            // cells of 8 px: view_x = 10 gives 80 + 160 = 240 px.
            m.x = ((view_x * 8 + 160) << 16);
            m.y = ((view_y * 8 + 112) << 16);
            m.scale_x = 8 * EFFECT_ONE;
        }
        EFF_EndAtOnce(slot);
        return;
    }
    const int c = caster();
    if (o.phase == 0) {
        o.scale_x = std::min(o.scale_x + 0xCCC, 0x28000);
        if (o.scale_x >= 0x28000) {
            quake_saved_scroll = effect_scroll_target;
            const int t = effect_found[0];
            if (t < UNIT_MAX) {
                effect_found[1] = 0;
                EFF_ObjSet(1, c, 0, EFF_CutterBlade, EFF_SET_SCRIPT, wind_blade.w);
                EFF_ObjSet(1, t, 0, EFF_KeepHandler, EFF_SET_TARGET);
                EffectObject& b = effect_objects[1];
                b.scale_x = b.scale_y = 0x18000;
                b.velocity_x = 6 * PX;
                b.velocity_y = 0x4000;
                // With the quarter turn that EFF_CutterBlade adds, 0xC000 is heading 0, so the
                // blade leaves along the x axis and has to curve round to its target.
                b.angle = static_cast<int16_t>(0xC000);
                EFF_ObjSet(2, c, 0, EFF_ScriptOnce, EFF_SET_SCRIPT, launch_flash);
                effect_objects[2].scale_x = effect_objects[2].scale_y = 0x18000;
                // A phase other than 0 keeps EFF_ScriptOnce from counting this flash as a finished
                // cut.
                effect_objects[2].phase = 1;
            }
            o.phase = 1;
        }
    } else {
        o.scale_x = std::max(o.scale_x - 0xCCC, 0x1999);
        if (o.scale_x <= 0x1999) {
            EFF_EndAtOnce(slot);
            return;
        }
    }
    EFF_Flash(slot);
}

void EFF_Meteor(int slot) {
    EffectObject& o = effect_objects[slot];
    const bool self_destruct = effect_kind == 37;
    o.x = EFF_Approach32(o.x, o.target_x, 0x18000);
    o.y = EFF_Approach32(o.y, o.target_y, 0x18000);
    if (o.phase == 0) {
        // The spin is 1, 2 or 4 degrees a tick, faster as the meteor gets smaller. Shrinking from
        // 8.0 to 0.25 takes 124 ticks, in which each axis can cover 186 px.
        o.angle = static_cast<int16_t>(o.angle + (o.scale_x > EFFECT_ONE ? 0xB6
                                                  : o.scale_x > 0x8000   ? 0x16C
                                                                         : 0x2D8));
        if (o.scale_x > 0x4000) {
            o.scale_x -= 0x1000;
        } else {
            o.script = explosion.w;
            o.counter = 0;
            o.phase = 1;
        }
    } else if (o.phase == 1) {
        // The scale grows slowly to 4.0 and then quickly to 10.0: 15 and 6 ticks for the meteor,
        // 30 and 12 for kind 37, which then jumps over the hold to phase 82.
        if (o.scale_x < 4 * EFFECT_ONE)
            o.scale_x += self_destruct ? 0x2000 : 0x4000;
        else if (o.scale_x < 10 * EFFECT_ONE)
            o.scale_x += self_destruct ? 0x8000 : EFFECT_ONE;
        else
            o.phase = self_destruct ? 82 : 2;
        EFF_Flash(slot);
    } else if (o.phase < 82) {
        ++o.phase;
        if (o.phase == 42) o.script = nullptr;
    } else if (o.scale_x > 0x1999) {
        o.scale_x -= self_destruct ? 0x4000 : EFFECT_ONE;
        if (self_destruct && o.scale_x < 6 * EFFECT_ONE) o.script = nullptr;
        EFF_Flash(slot);
    } else {
        emu_set_color_offset(0, 0, 0);
        EFF_EndAtOnce(slot);
        return;
    }
    o.scale_y = o.scale_x;
}

void EFF_ScriptOnce(int slot) {
    EffectObject& o = effect_objects[slot];
    if (o.script != nullptr) return;
    // effect_quadrant serves as the number of cut marks still playing. EFF_CutterBlade raises it
    // only when a mark was really made, so the two stay balanced.
    if (o.phase == 0) --effect_quadrant;
    EFF_EndAtOnce(slot);
}

void EFF_CutterBlade(int slot) {
    EffectObject& o = effect_objects[slot];
    if (o.phase == 0 && EFF_ObjArrived(slot)) {
        const int u = effect_found[0];
        const int s = EFF_FreeSlot();
        if (s >= 0) {
            EFF_ObjSet(s, u, effect_found[1], EFF_ScriptOnce, EFF_SET_SCRIPT, cut_mark);
            effect_objects[s].scale_x = effect_objects[s].scale_y = 0x18000;
            ++effect_quadrant;
        }
        // Dead members are passed over. Past member 8 the blade loses its picture, but the object
        // stays on to bring the view back.
        int m = effect_found[1] + 1;
        while (m <= 8 && !EFF_MemberAlive(u, m)) ++m;
        if (m > 8) {
            o.script = nullptr;
            o.phase = 1;
        } else {
            effect_found[1] = static_cast<uint8_t>(m);
            EFF_ObjSet(slot, u, m, EFF_KeepHandler, EFF_SET_TARGET);
            // The turn for the next member starts slowly again: from a quarter of a degree the
            // rate gains one degree a tick, and after 30 ticks the blade simply points at its
            // target.
            o.velocity_y = 0x4000;
        }
    }
    // The view shakes as long as a mark is playing. Only then can phase 1 send it back, and phase
    // 2 keeps the object until the scroll has arrived.
    if (effect_quadrant > 0) {
        EFF_ShakeSet(1);
    } else {
        effect_shake_state = -1;
        if (o.phase == 1) {
            scroll_back();
            o.phase = 2;
        } else if (o.phase == 2 && EFF_ScrollReached()) {
            EFF_EndAtOnce(slot);
            return;
        }
    }
    if (o.phase != 0) return;
    const int16_t d =
        static_cast<int16_t>(fixed_atan2(o.target_x - o.x, o.target_y - o.y) - 0x4000);
    if (o.velocity_y < 30 * EFFECT_ONE) {
        o.velocity_y += EFFECT_ONE;
        o.angle = EFF_Approach16(o.angle, d, static_cast<int16_t>(o.velocity_y / 360));
    } else {
        o.angle = d;
    }
    const int32_t h = o.angle + 0x4000;
    // The 6 px are taken one at a time with an arrival test between them, so that the blade does
    // not pass over its target.
    for (int32_t moved = 0; moved < o.velocity_x; moved += PX) {
        if (moved > 0 && EFF_ObjArrived(slot)) break;
        o.x += fixed_cos(h);
        o.y += fixed_sin(h);
    }
}
