/*
 * Plays five area effects, each led by an object 0 that swells a flash and lets it fade while
 * enemies are struck one after another. Targets come from next_enemy at a fixed pace, asked for by
 * the leader or, for the holy blaze, by its pillar; the cannon's shot tests the cells along its
 * path instead. The objects steer each other by reading and writing phase, timer and slot number,
 * so these values are agreed between handlers and cannot be renumbered in one place alone. A
 * leader may end while the objects it started play on.
 */
#include "combat/effects_holy_drain_blast.h"

#include <algorithm>

#include "combat/magic_effects.h"
#include "core/fixed_point.h"
#include "map/action_selection.h"
#include "map/map_cursor.h"
#include "map/move_range.h"
#include "map/unit_records.h"
#include "media/sound_control.h"

namespace {

constexpr int32_t PX = EFFECT_ONE;

constexpr int16_t turn_undead_sound[] = {0, 16, 8, 1, 0x201, 7, -1};
constexpr int16_t turn_undead_ray[] = {4, 2, 2, 2, 2, 127, -1};
constexpr EffectScript<48> make_flicker() {
    EffectScript<48> s;
    s.op({4, 13, 2});
    for (int f = 2; f <= 13; ++f) s.op({2, f, 127 + (f - 2) / 2});
    return s.end();
}
constexpr auto turn_undead_flicker = make_flicker();
constexpr int16_t holy_pillar[] = {4, 5, 2, 8, 1, 0x322, 5, 2, 5, 290, -1};
constexpr int16_t holy_blaze[] = {4,   9, 2, 8, 1, 0x30A, 6, 2, 2, 291, 5,   3, 2, 4,
                                  292, 5, 5, 2, 6, 293,   5, 7, 2, 8,   294, 5, 9, -1};

// Sprites first..first+9 two at a time on the odd frames 1-39 (reversed: from first+9 down),
// nothing on the even frames.
constexpr EffectScript<112> make_column(int first, int sound, bool reversed) {
    EffectScript<112> s;
    s.op({1, 39});
    if (sound) s.op({8, 1, sound, 7});
    for (int f = 1; f <= 39; ++f) {
        const int k = (f - 1) / 4;
        if (f % 2)
            s.op({2, f, reversed ? first + 9 - k : first + k});
        else
            s.op({5, f});
    }
    return s.end();
}
constexpr auto hp_column = make_column(139, 0, false);
constexpr auto mp_column = make_column(155, 0x322, false);
constexpr auto hp_absorb = make_column(139, 0x30E, true);
constexpr auto mp_absorb = make_column(155, 0x30E, true);
// Six sprites on the odd frames, so the orbs take 149-154 and 165-170, right after the ten sprites
// of their columns.
constexpr EffectScript<40> make_orb(int first) {
    EffectScript<40> s;
    s.op({0, 11});
    for (int f = 1; f <= 11; ++f) {
        if (f % 2)
            s.op({2, f, first + (f - 1) / 2});
        else
            s.op({5, f});
    }
    return s.end();
}
constexpr auto hp_orb = make_orb(149);
constexpr auto mp_orb = make_orb(165);

constexpr int16_t blast_beam[] = {0, 6, 3,   1,  177, 10, 3,   2,  178, 10, 3,   3,  179, 10,
                                  3, 4, 180, 10, 3,   5,  181, 10, 3,   6,  182, 10, -1};
constexpr EffectScript<80> make_blast_explosion() {
    EffectScript<80> s;
    s.op({1, 36});
    for (int f = 1; f <= 33; f += 4) s.op({8, f, 0x327, 7});
    for (int k = 0; k < 9; ++k) s.op({2, 4 * k + 4, 195 + k});
    return s.end();
}
constexpr auto blast_explosion = make_blast_explosion();

constexpr int16_t cannon_appearing[] = {4,  32, 31, 3,   8,  307, 10, 3,   16, 308,
                                        10, 3,  24, 309, 10, 3,   32, 309, 10, -1};
constexpr int16_t cannon_firing[] = {0, 2, 3, 1, 310, 10, -1};
constexpr int16_t cannon_closing[] = {1, 24, 3, 12, 308, 10, 3, 24, 307, 10, -1};
constexpr EffectScript<96> make_cannon_shot() {
    EffectScript<96> s;
    s.op({4, 57, 55});
    for (int f = 3; f <= 54; f += 3) s.op({8, f, 0x310, 7});
    s.op({3, 57, 305, 5});
    return s.end();
}
constexpr auto cannon_shot = make_cannon_shot();
constexpr int16_t cannon_trail[] = {0, 20, 3, 20, 306, 5, -1};
constexpr EffectScript<48> make_cannon_explosion() {
    EffectScript<48> s;
    s.op({1, 78, 5, 6, 8, 7, 0x20C, 6});
    const int sprites[12] = {195, 196, 197, 197, 198, 198, 199, 199, 200, 201, 202, 203};
    for (int k = 0; k < 12; ++k) s.op({2, 12 + 6 * k, sprites[k]});
    return s.end();
}
constexpr auto cannon_explosion = make_cannon_explosion();

// The cannon's slot and the scroll target's y that the cannon returns to.
int cannon_slot = -1;
int32_t cannon_saved_y;

int caster() { return battle_pair[0] < UNIT_MAX ? battle_pair[0] : -1; }

// Half the leader's footprint of the caster in 16.16 pixels.
int32_t caster_half() { return EFF_MemberSize(caster(), 0) / 2; }

// The shared spawn pacing: a spawn is tried on the ticks on which effect_count is 0.
bool spawn_tick(int period) {
    const bool due = effect_count == 0;
    // With a period of 9 the count runs from 0 to 8 and one call in nine is due.
    effect_count = static_cast<int8_t>((effect_count + 1) % period);
    return due;
}

// The next enemy of the area on a spawn tick with a free object: -1 the search has ended, 1 a
// member in effect_found, 0 nothing this tick.
int next_enemy(int period) {
    // The order matters: the pacing advances first, and the search moves on only when an object is
    // free, so a full table delays an enemy by one period and does not skip it. After a result of
    // 1 the callers take EFF_FreeSlot without a test.
    if (!spawn_tick(period) || EFF_FreeSlot() < 0) return 0;
    return EFF_TargetNext(1);
}

void scroll_y(int32_t y) {
    effect_scroll_target.y = y;
    CUR_SetTarget(effect_scroll_target.x, effect_scroll_target.y, 0, 1);
}

}  // namespace

// The flash grows in y to 2.5 and then falls to 0.1, which takes 49 ticks at 0xCCC, before the
// first ray is sent. It stays at 0.1 while a ray is tried on one tick in nine, and this object
// ends when the search does; rays already started finish on their own.
void EFF_TurnUndeadCast(int slot) {
    EffectObject& o = effect_objects[slot];
    if (o.phase == 0) {
        o.scale_y = std::min(o.scale_y + 0xCCC, 0x28000);
        if (o.scale_y >= 0x28000) o.phase = 1;
    } else if (o.phase == 1) {
        o.scale_y = std::max(o.scale_y - 0xCCC, 0x1999);
        if (o.scale_y <= 0x1999) {
            const int s = EFF_FreeSlot();
            if (s >= 0)
                EFF_ObjSet(s, -1, 0, EFF_SoundWhileParent, EFF_SET_SCRIPT, turn_undead_sound);
            o.phase = 2;
        }
    } else {
        const int r = next_enemy(9);
        if (r < 0) {
            EFF_EndAtOnce(slot);
            return;
        }
        if (r == 1) {
            const int32_t bottom = EFF_TargetSize() / 2;
            const int s = EFF_FreeSlot();
            EFF_ObjSet(s, effect_found[0], effect_found[1], EFF_HolyRay, EFF_SET_SCRIPT,
                       turn_undead_ray);
            EffectObject& ray = effect_objects[s];
            ray.target_y += bottom;
            ray.y = EFF_ViewTop();
        }
    }
    EFF_Flash(slot);
}

void EFF_SoundWhileParent(int slot) {
    if (effect_objects[effect_objects[slot].phase % EFFECT_OBJECTS].handler == nullptr)
        EFF_EndAtOnce(slot);
}

void EFF_HolyRay(int slot) {
    EffectObject& o = effect_objects[slot];
    switch (o.phase) {
    case 0:
        // A ray is a top y and a length. First the length grows 32 px a tick until the foot meets
        // target_y, then the top comes down 8 px a tick with the foot in place until 48 px are
        // left.
        o.scale_y += 32 * PX;
        if (o.y + o.scale_y >= o.target_y) {
            o.scale_y = o.target_y - o.y;
            o.phase = 1;
        }
        break;
    case 1:
        if (o.scale_y > 48 * PX) {
            o.y += 8 * PX;
            o.scale_y -= 8 * PX;
        }
        if (o.scale_y <= 48 * PX) {
            o.scale_y = 48 * PX;
            o.y = o.target_y - 48 * PX;
            o.phase = 2;
        }
        break;
    case 2:
        o.scale_x = std::min(o.scale_x + 0xCCC, 0x18000);
        if (o.scale_x >= 0x18000) o.phase = 3;
        break;
    case 3: o.phase = 4; break;
    case 4:
        o.script = turn_undead_flicker.w;
        o.counter = 0;
        o.phase = 34;
        break;
    case 54:
        o.script = turn_undead_ray;
        o.counter = 0;
        o.phase = 125;
        break;
    case 125:
        // The top moves 1 px and the length loses 2, so the ray closes on its middle: 48 px are
        // gone after 24 ticks while the width keeps growing.
        o.scale_x += 0x3333;
        if (o.scale_y > PX) {
            o.y += PX;
            o.scale_y -= 2 * PX;
        } else {
            EFF_EndAtOnce(slot);
        }
        break;
    default:
        // Phases 34 to 53 are a plain wait of 20 ticks that leads to case 54; a phase outside the
        // listed ones ends the ray.
        if (o.phase >= 34 && o.phase < 54)
            ++o.phase;
        else
            EFF_EndAtOnce(slot);
        break;
    }
}

void EFF_HolyCast(int slot) {
    EffectObject& o = effect_objects[slot];
    if (o.phase == 0) {
        // Slot 1 is taken outright, without EFF_FreeSlot, because the later stages read
        // effect_objects[1].phase to learn how far the pillar is. The flash starts to shrink only
        // when the pillar has reached full size, and this object ends only when the pillar has
        // narrowed away.
        EFF_ObjSet(1, caster(), 0, EFF_HolyPillar, EFF_SET_SCRIPT, holy_pillar);
        effect_objects[1].y += caster_half();
        effect_objects[1].scale_x = effect_objects[1].scale_y = 0;
        o.phase = 1;
    } else if (o.phase == 1) {
        o.scale_x += 0x2000;
        if (o.scale_x > 8 * EFFECT_ONE && effect_objects[1].phase > 0) o.phase = 2;
    } else if (o.scale_x >= 0x2000) {
        o.scale_x -= 0x2000;
    } else if (effect_objects[1].phase > 1) {
        EFF_EndAtOnce(slot);
        return;
    }
    EFF_Flash(slot);
}

void EFF_HolyPillar(int slot) {
    EffectObject& o = effect_objects[slot];
    if (o.phase == 0) {
        o.scale_x = std::min(o.scale_x + 0x1999, 2 * EFFECT_ONE);
        // The pillar stands on y and grows upwards, so its top is y - scale_y. Width and height
        // may finish on different ticks, and phase 1 needs both.
        const bool tall = o.y - o.scale_y <= EFF_ViewTop() - 8 * PX;
        if (!tall) o.scale_y += 8 * PX;
        if (o.scale_x >= 2 * EFFECT_ONE && tall) o.phase = 1;
    } else if (o.phase == 1) {
        o.scale_x = std::max(o.scale_x - 0x1999, 0x1999);
        if (o.scale_x <= 0x1999) {
            // Only the picture goes: the object lives on, waits ten ticks and then tries to send a
            // blaze on one tick in four.
            o.script = nullptr;
            o.phase = 2;
        }
    } else if (o.phase < 12) {
        ++o.phase;
    } else {
        const int r = next_enemy(4);
        if (r < 0) {
            EFF_EndAtOnce(slot);
        } else if (r == 1) {
            const int s = EFF_FreeSlot();
            EFF_ObjSet(s, effect_found[0], effect_found[1], EFF_HolyBlaze, EFF_SET_SCRIPT,
                       holy_blaze);
            effect_objects[s].scale_x = effect_objects[s].scale_y = 0;
        }
    }
}

void EFF_HolyBlaze(int slot) {
    EffectObject& o = effect_objects[slot];
    if (o.phase == 0) {
        // Growing from 0 to 1.5 takes 16 ticks, the hold 19 and the way back to 0.1 another 15.
        o.scale_x = std::min(o.scale_x + 0x1999, 0x18000);
        if (o.scale_x >= 0x18000) o.phase = 1;
    } else if (o.phase < 20) {
        ++o.phase;
    } else if (o.scale_x > 0x1999) {
        o.scale_x = std::max(o.scale_x - 0x1999, 0x1999);
    } else {
        EFF_EndAtOnce(slot);
        return;
    }
    o.scale_y = o.scale_x;
}

void EFF_DrainCast(int slot) {
    EffectObject& o = effect_objects[slot];
    if (o.phase == 0) {
        o.scale_y = std::min(o.scale_y + 0xCCC, 0x28000);
        if (o.scale_y >= 0x28000) {
            if (effect_kind == 12) se_play(0x32A);
            o.phase = 1;
        }
        EFF_Flash(slot);
        return;
    }
    if (o.phase == 1) {
        const int r = next_enemy(17);
        if (r < 0) {
            o.phase = 2;
        } else if (r == 1) {
            const int32_t bottom = EFF_TargetSize() / 2;
            const int s = EFF_FreeSlot();
            EFF_ObjSet(s, effect_found[0], effect_found[1], EFF_DrainOrb, EFF_SET_SCRIPT,
                       effect_kind == 12 ? hp_column.w : mp_column.w);
            EffectObject& c = effect_objects[s];
            c.scale_y = 48 * PX;
            c.y = c.y + bottom - 48 * PX;
        }
    }
    // The flash shrinks while columns are still being started. Phase 2 only says that the search
    // is over, so the object ends when both are done.
    o.scale_y = std::max(o.scale_y - 0xCCC, 0x1999);
    if (o.phase == 2 && o.scale_y <= 0x1999) {
        EFF_EndAtOnce(slot);
        return;
    }
    EFF_Flash(slot);
}

void EFF_DrainOrb(int slot) {
    EffectObject& o = effect_objects[slot];
    const bool hp = effect_kind == 12;
    if (o.phase == 0) {
        // One object plays three parts in turn: the column at the enemy until its script has run
        // out, the orb on its way, and the reversed column at the caster.
        if (o.script != nullptr) return;
        EFF_MemberPos(caster(), 0);
        o.target_x = effect_point.x;
        // scale_y must still be the column's 48 px here. With the caster at y 100 px and a half
        // size of 8, the target is 100 + 8 - 48 + 8 = 68; the 8 px taken off on arrival put the
        // top at 60 and the foot at 108, the caster's lower edge.
        o.target_y = effect_point.y + caster_half() - o.scale_y + 8 * PX;
        o.y += 8 * PX;
        o.script = hp ? hp_orb.w : mp_orb.w;
        o.counter = 0;
        o.scale_y = EFFECT_ONE;
        o.velocity_x = 5 * PX;
        o.velocity_y = 0;
        o.angle = EFF_RandomAngle(360);
        o.phase = 1;
    } else if (o.phase == 1) {
        // velocity_y is the turning rate in 16.16 degrees a tick: one degree divided by 360 gives
        // 182, a degree of the 16-bit angle. It gains a degree a tick up to 60, so the orb sets
        // out in a wide curve that tightens towards the caster.
        o.velocity_y = std::min(o.velocity_y + EFFECT_ONE, 60 * EFFECT_ONE);
        const int16_t d =
            static_cast<int16_t>(fixed_atan2(o.target_x - o.x, o.target_y - o.y) - 0x4000);
        o.angle = EFF_Approach16(o.angle, d, static_cast<int16_t>(o.velocity_y / 360));
        const int32_t h = o.angle + 0x4000;
        o.x += fixed_mul(o.velocity_x, fixed_cos(h));
        o.y += fixed_mul(o.velocity_x, fixed_sin(h));
        if (EFF_ObjArrived(slot)) {
            o.angle = 0;
            o.scale_y = 48 * PX;
            o.y -= 8 * PX;
            o.script = hp ? hp_absorb.w : mp_absorb.w;
            o.counter = 0;
            o.phase = 2;
        }
    } else if (o.script == nullptr) {
        EFF_EndAtOnce(slot);
    }
}

void EFF_BlastCast(int slot) {
    EffectObject& o = effect_objects[slot];
    const bool cannon = effect_kind == 35;
    if (o.phase == 0) {
        // The timer is the handshake with the cannon: 1 once it is placed, 2 when EFF_Cannon
        // reports back. Only then does the flash grow, in 34 ticks from 0 to 2.5, and its phase 1
        // in turn tells the cannon to fire.
        if (cannon && o.timer == 0) {
            cannon_saved_y = effect_scroll_target.y;
            o.scale_x = 0;
            cannon_slot = EFF_FreeSlot();
            if (cannon_slot >= 0) {
                EFF_ObjSet(cannon_slot, caster(), 0, EFF_Cannon, EFF_SET_SCRIPT, cannon_appearing);
                effect_objects[cannon_slot].y -= caster_half() + 16 * PX;
                effect_objects[cannon_slot].x -= PX;
                o.timer = 1;
            } else {
                o.phase = 2;  // no room for the cannon: only the flash fades
            }
        } else if (!cannon || o.timer == 2) {
            o.scale_x = std::min(o.scale_x + (cannon ? 0x1333 : 0x2000), 0x28000);
            if (o.scale_x >= 0x28000) o.phase = 1;
        }
    } else if (o.phase == 1) {
        if (cannon) {
            // Shot and trail are made together or not at all, since the trail is also what closes
            // the cannon afterwards. With EFF_SET_COPY the negative number names the slot to copy,
            // and the trail keeps the shot's slot in its phase.
            if (EFF_FreeCount() >= 2) {
                const int s = EFF_FreeSlot();
                EFF_ObjSet(s, caster(), 0, EFF_CannonShot, EFF_SET_SCRIPT, cannon_shot.w);
                EffectObject& shot = effect_objects[s];
                shot.y -= caster_half() + 12 * PX;
                shot.velocity_y = 0;
                shot.scale_x = 0;
                const int t = EFF_FreeSlot();
                EFF_ObjSet(t, -s, 0, EFF_CannonTrail, EFF_SET_COPY);
                effect_objects[t].phase = static_cast<uint8_t>(s);
                o.phase = 2;
            }
        } else {
            const int r = next_enemy(7);
            if (r < 0) {
                o.phase = 2;
            } else if (r == 1) {
                EFF_MemberPos(effect_found[0], effect_found[1]);
                const EffectPoint to = effect_point;
                const int s = EFF_FreeSlot();
                EFF_ObjSet(s, caster(), 0, EFF_BlastBeam, EFF_SET_SCRIPT, blast_beam);
                EffectObject& b = effect_objects[s];
                b.target_x = to.x;
                b.target_y = to.y;
                b.scale_y = 8 * PX;
                b.angle = static_cast<int16_t>(fixed_atan2(to.x - b.x, to.y - b.y) + 0x4000);
            }
        }
    } else {
        const int32_t step = cannon ? 0xCCC : 0x4000;
        if (o.scale_x >= step) {
            o.scale_x -= step;
        } else {
            EFF_EndAtOnce(slot);
            return;
        }
    }
    EFF_Flash(slot);
}

void EFF_BlastBeam(int slot) {
    EffectObject& o = effect_objects[slot];
    if (o.phase != 0) {
        if (o.scale_x >= 0x4000)
            o.scale_x -= 0x4000;
        else
            EFF_EndAtOnce(slot);
        return;
    }
    o.scale_x = std::min(o.scale_x + 0x2000, 0x28000);
    // Squares are compared, so no root is needed; the shift to eighths of a pixel and 64 bits keep
    // them in range. For a target 30 px across and 40 down, 240 and 320 give 160000: a length of
    // 48 px gives 384 squared = 147456 and grows on, 56 px gives 200704 and sets off the
    // explosion.
    const int64_t dx = (o.target_x - o.x) >> 13;
    const int64_t dy = (o.target_y - o.y) >> 13;
    const int64_t len = o.scale_y >> 13;
    if (len * len < dx * dx + dy * dy) {
        o.scale_y += 8 * PX;
        return;
    }
    const int s = EFF_FreeSlot();
    if (s >= 0) {
        effect_point = {o.target_x, o.target_y};
        EFF_ObjSet(s, -1, 0, EFF_ScriptEnd, EFF_SET_SCRIPT, blast_explosion.w);
        effect_objects[s].angle = o.angle;
        effect_objects[s].scale_x = effect_objects[s].scale_y = 0x18000;
    }
    o.phase = 1;
}

void EFF_Cannon(int slot) {
    EffectObject& o = effect_objects[slot];
    if (o.timer == 0) {
        // Until object 0 leaves phase 0 the cannon only reports, from counter 23 on, by setting
        // that object's timer to 2. Its own timer gets the value 2 from EFF_CannonTrail, together
        // with the closing script.
        if (effect_objects[0].phase > 0) {
            o.script = cannon_firing;
            o.counter = 0;
            o.timer = 1;
        } else if (o.counter >= 23) {
            effect_objects[0].timer = 2;
        }
    } else if (o.timer == 2 && o.script == nullptr) {
        EFF_EndAtOnce(slot);
    }
}

void EFF_CannonShot(int slot) {
    EffectObject& o = effect_objects[slot];
    // velocity_y is the shot's length. In the phase, bit 0 means full width and bit 1 that the end
    // of the path is reached; both together start the wait and the fade.
    int32_t& len = o.velocity_y;
    if (o.timer == 0) {
        if ((o.phase & 3) == 3) {
            o.timer = 1;
        } else {
            o.scale_x = std::min(o.scale_x + 0x1999, 3 * EFFECT_ONE);
            if (o.scale_x >= 3 * EFFECT_ONE) o.phase |= 1;
            if (EFF_ScrollReached()) {
                for (int i = 0; i < 16; ++i) {
                    // A shift by 19 turns 16.16 pixels into cells of 8 px, and sixteen of them
                    // cover the band from 64 px left of the shot to 64 px right of it. Each step
                    // tests the row at the head.
                    effect_spiral.x = (o.x + (8 * i - 64) * PX) >> 19;
                    effect_spiral.y = (o.y + len) >> 19;
                    const int s = EFF_FreeSlot();
                    if (s >= 0 && EFF_SpiralHitCheck(1) == 1) {
                        EFF_ObjSet(s, effect_found[0], effect_found[1], EFF_ScriptEnd,
                                   EFF_SET_SCRIPT, cannon_explosion.w);
                        effect_objects[s].scale_x = effect_objects[s].scale_y = 0x18000;
                    }
                }
                const int row = (o.y + len) >> 19;
                // The first 16 px need no marked cell; after that an unmarked cell in the shot's
                // own column, or the bottom edge of the map, stops it.
                if (row >= map_grid_height() || (len >= 16 * PX && !EFF_CellMarked(o.x >> 19, row)))
                    o.phase |= 2;
                else
                    len += 8 * PX;
                // Once the head is 224 px below the scroll target's y, the view is sent 8 px
                // further, and the EFF_ScrollReached test above holds the shot until it has got
                // there.
                if (o.y + len >= effect_scroll_target.y + 224 * PX)
                    scroll_y(effect_scroll_target.y + 8 * PX);
            }
        }
    } else if (o.timer < 25) {
        // The timer runs from 1 to 25, a wait of 24 ticks, with the view sent back at 13. The
        // width of 3.0 then takes 85 ticks to narrow.
        if (++o.timer == 13) scroll_y(cannon_saved_y);
    } else if (o.scale_x > 0x8F5) {
        o.scale_x -= 0x8F5;
    } else if (EFF_ScrollReached()) {
        EFF_EndAtOnce(slot);
        return;
    }
    // The shot itself draws at most 31 px; EFF_CannonTrail covers the length from 32 px on.
    o.scale_y = std::min(len, 31 * PX);
}

void EFF_CannonTrail(int slot) {
    EffectObject& o = effect_objects[slot];
    const EffectObject& shot = effect_objects[o.phase % EFFECT_OBJECTS];
    if (shot.handler != nullptr) {
        if (shot.velocity_y < 32 * PX) {
            o.script = nullptr;
            return;
        }
        if (o.script == nullptr) {
            o.script = cannon_trail;
            o.counter = 0;
        }
        o.x = shot.x;
        o.y = shot.y + 32 * PX;
        o.scale_x = shot.scale_x;
        o.scale_y = shot.velocity_y - 32 * PX;
        return;
    }
    // The cannon closes wherever it was placed: its slot is the one recorded at its set-up.
    if (cannon_slot >= 0 && cannon_slot < EFFECT_OBJECTS &&
        effect_objects[cannon_slot].handler == EFF_Cannon) {
        // With timer 2 EFF_Cannon ends itself when the closing script has run out. The handler
        // test keeps another object that has since taken the slot from being altered.
        EffectObject& c = effect_objects[cannon_slot];
        c.script = cannon_closing;
        c.counter = 0;
        c.timer = 2;
    }
    EFF_EndAtOnce(slot);
}

void EFF_ScriptEnd(int slot) {
    if (effect_objects[slot].script == nullptr) EFF_EndAtOnce(slot);
}
