/*
 * Animates the objects placed on a map, runs the byte scripts that switch them and change cells,
 * and handles the map shake and the colour ratio fade. All records are read big-endian from
 * map_entry, with offsets counted from its start. MAP_PlaneSetup prepares a map; from then on
 * MAP_MapObjAct draws the visible objects, advances them and resumes waiting scripts. Scripts and
 * objects meet in map_obj_states, where a script can wait for an object to become invisible. A bit
 * in scenario_block for each script that has run lets MAP_ObjectsSetUp replay its effects.
 */
#include "map/map_objects.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/action_table.h"
#include "core/color_fade.h"
#include "core/core.h"
#include "core/data_prepare.h"
#include "core/draw_lists.h"
#include "core/event_interpreter.h"
#include "core/fixed_point.h"
#include "core/map_effects.h"
#include "core/map_overlay.h"
#include "map/map_view.h"
#include "map/range_overlay.h"
#include "media/game_log.h"
#include "media/picture16.h"
#include "media/sprite_caches.h"
#include "platform/byte_reader.h"
#include "ui/interface_resets.h"

MapObjectState map_obj_states[MAP_OBJECT_MAX] = {};
MapObjScript map_obj_scripts[MAP_OBJ_SCRIPT_COUNT] = {};

namespace {

constexpr int SCRIPT_BITS_BYTE = 68;
// The byte length of a part as part_read takes it: four 16-bit and four 8-bit values. The two must
// change together.
constexpr std::size_t PART_SIZE = 12;

// Kind 0 swings back and forth and loops its animation, kind 1 is hidden after its last frame, and
// kind 4 loops until its motion ends. A length of 0 means no motion on that axis.
struct ObjectRecord {
    uint16_t parts;
    uint8_t kind;
    uint8_t plane;
    int8_t step_x;
    int8_t step_y;
    uint8_t frames_x;
    uint8_t frames_y;
    uint16_t length_x;
    uint16_t length_y;
    std::size_t first_part;
};

// Scales are in sixteenths, and 0 leaves the size alone. A positive scale works before the
// rotation, along the sprite's own axes; a negative one works by its magnitude afterwards, along
// the screen's axes.
struct PartRecord {
    int16_t x;
    int16_t y;
    uint8_t layer;
    uint8_t flags;
    uint16_t angle;
    int8_t scale_x;
    int8_t scale_y;
    uint16_t animation;
};

// A duration of 0 holds the frame for good, as advance_object then leaves the timer alone.
struct FrameEntry {
    uint8_t duration;
    uint8_t sprites;
    uint16_t list;
};

// With frames at 0 the shake has no end of its own and runs until MAP_ShakeStop.
struct ShakeWork {
    int8_t amplitude[2];
    int8_t direction[2];
    int32_t frames;
    int32_t counter;
};

struct TransWork {
    uint8_t target;
    uint8_t unused[3];
    int32_t counter;
};

struct GlowWork {
    int32_t level;
    int32_t falling;
    int32_t frames;
};

std::span<const uint8_t> entry() { return map_entry; }

// Count and offset list at an offset of the entry: the count, bounded by limit.
int list_count(uint32_t list, int limit) {
    plat::ByteReader r(entry(), list);
    const int n = r.be16();
    // Data cut short counts as an empty list, and the limit keeps callers inside their fixed
    // arrays.
    return r.ok() ? std::min(n, limit) : 0;
}

uint16_t list_offset(uint32_t list, int i) {
    // The count takes the first two bytes, so entry 3 lies at list + 8.
    plat::ByteReader r(entry(), list + 2 + 2 * static_cast<std::size_t>(i));
    return r.be16();
}

bool object_read(const MapHeaderFields& f, int i, ObjectRecord* o) {
    plat::ByteReader r(entry(), list_offset(f.object_list, i));
    o->parts = r.be16();
    o->kind = r.u8();
    o->plane = r.u8();
    o->step_x = r.s8();
    o->step_y = r.s8();
    o->frames_x = r.u8();
    o->frames_y = r.u8();
    o->length_x = r.be16();
    o->length_y = r.be16();
    o->first_part = r.pos();
    // The plane is used as an index into plane_positions, so a bad one rejects the record. The
    // fields are filled in even then, so callers must test the result first.
    return r.ok() && o->plane < PLANE_COUNT;
}

bool part_read(const ObjectRecord& o, int k, PartRecord* p) {
    plat::ByteReader r(entry(), o.first_part + PART_SIZE * static_cast<std::size_t>(k));
    p->x = static_cast<int16_t>(r.be16());
    p->y = static_cast<int16_t>(r.be16());
    p->layer = r.u8();
    p->flags = r.u8();
    p->angle = r.be16();
    p->scale_x = r.s8();
    p->scale_y = r.s8();
    p->animation = r.be16();
    // The layer picks one of three entries in the header's priorities, hence the bound.
    return r.ok() && p->layer < 3;
}

// The frame count of an animation record and its entry for a frame index; false when the index is
// not one of its frames.
bool frame_read(uint16_t animation, int index, uint16_t* count, FrameEntry* e) {
    plat::ByteReader r(entry(), animation);
    *count = r.be16();
    if (!r.ok() || index >= *count) return false;
    r.skip(4 * static_cast<std::size_t>(index));
    e->duration = r.u8();
    e->sprites = r.u8();
    e->list = r.be16();
    return r.ok();
}

bool drawable_kind(uint8_t kind) { return kind == 0 || kind == 1 || kind == 4; }

void draw_sprite(const MapHeaderFields& f, const ObjectRecord& o, const MapObjectState& s,
                 const PartRecord& p, plat::ByteReader& r, bool* any) {
    // The whole 12-byte record is read before anything can return, so a sprite off the screen
    // still leaves the reader at the next one.
    const uint16_t id = r.be16();
    const uint16_t sflags = r.be16();
    const uint16_t size = r.be16();
    const int16_t ox = static_cast<int16_t>(r.be16());
    const int16_t oy = static_cast<int16_t>(r.be16());
    const uint16_t sangle = r.be16();
    if (!r.ok()) return;
    int angle = p.angle + sangle;
    if (angle > 359) angle -= 360;
    // The high byte is the width in units of 8 pixels and the low byte the height in pixels:
    // 0x0420 is 32 by 32.
    const int w = size >> 8;
    const int h = size & 0xFF;
    SpriteCommand cmd{};
    // The bits are XORed, so one set in both the part and the sprite cancels out.
    cmd.control = static_cast<uint16_t>((p.flags ^ sflags) & 0x30);
    int x = p.x + ox - (plane_positions[o.plane].x >> 16);
    int y = p.y + oy - (plane_positions[o.plane].y >> 16);
    int left, top, right, bottom;
    int cx[4], cy[4];
    const bool plain = angle == 0 && p.scale_x == 0 && p.scale_y == 0;
    if (plain) {
        left = x;
        top = y;
        right = x + 8 * w;
        bottom = y + h;
    } else {
        cmd.control = static_cast<uint16_t>(cmd.control | 0x02);
        // The corners are taken around the sprite's centre, clockwise from the top left, so that
        // it turns in place; the centre is added back after scaling and rotating. With w 4 and
        // scale 8, the left edge goes from -16 to -8.
        const int bx[4] = {-4 * w, 4 * w - 1, 4 * w - 1, -4 * w};
        const int by[4] = {-h / 2, -h / 2, h / 2 - 1, h / 2 - 1};
        const int64_t c = fixed_cos(angle);
        const int64_t sn = fixed_sin(angle);
        left = top = 1 << 30;
        right = bottom = -(1 << 30);
        for (int i = 0; i < 4; ++i) {
            int64_t vx = bx[i];
            int64_t vy = by[i];
            if (p.scale_x > 0) vx = vx * p.scale_x / 16;
            if (p.scale_y > 0) vy = vy * p.scale_y / 16;
            const int64_t rx = (vx * c - vy * sn) >> 16;
            const int64_t ry = (vx * sn + vy * c) >> 16;
            vx = rx;
            vy = ry;
            if (p.scale_x < 0) vx = vx * -p.scale_x / 16;
            if (p.scale_y < 0) vy = vy * -p.scale_y / 16;
            cx[i] = static_cast<int>(vx) + x + 4 * w;
            cy[i] = static_cast<int>(vy) + y + h / 2;
            left = std::min(left, cx[i]);
            right = std::max(right, cx[i]);
            top = std::min(top, cy[i]);
            bottom = std::max(bottom, cy[i]);
        }
    }
    // The motion shifts both the position and the bounds, so the screen test and the depth below
    // use the place where the sprite is really drawn.
    const int mx = o.length_x ? s.disp_x * o.step_x : 0;
    const int my = o.length_y ? s.disp_y * o.step_y : 0;
    x += mx;
    y += my;
    left += mx;
    right += mx;
    top += my;
    bottom += my;
    if (right < 0 || left >= 320 || bottom < 0 || top >= 224) return;
    if (plain) {
        cmd.xa = static_cast<int16_t>(x);
        cmd.ya = static_cast<int16_t>(y);
    } else {
        int16_t* xs[4] = {&cmd.xa, &cmd.xb, &cmd.xc, &cmd.xd};
        int16_t* ys[4] = {&cmd.ya, &cmd.yb, &cmd.yc, &cmd.yd};
        for (int i = 0; i < 4; ++i) {
            *xs[i] = static_cast<int16_t>(cx[i] + mx);
            *ys[i] = static_cast<int16_t>(cy[i] + my);
        }
    }
    // Unless flagged flat, a sprite gets a smaller depth the lower it reaches on the screen:
    // priority 3 with its bottom at 100 gives 5000 - 1200 - 100 = 3700.
    const int base = 5000 - 400 * f.priorities[3 + p.layer];
    const bool flat = ((p.flags | sflags) & 0x01) != 0;
    const int depth = base - (flat ? 0 : bottom);
    if (Picture16* pic = map_sprite_cache_find(id))
        depth_list_add_command(pic, &cmd, depth_priority(depth), 0);
    // The first sprite of the frame replaces the old minimum instead of being compared with it. A
    // sprite whose picture is not in the cache counts too.
    if (!*any || depth < map_object_min_depth) map_object_min_depth = depth;
    *any = true;
}

void draw_object(const MapHeaderFields& f, const ObjectRecord& o, const MapObjectState& s,
                 bool* any) {
    for (int k = 0; k < o.parts; ++k) {
        PartRecord p;
        if (!part_read(o, k, &p)) break;
        uint16_t count;
        FrameEntry e;
        // All parts share the object's frame index, so a part with fewer frames is left out while
        // the index is past its end.
        if (!frame_read(p.animation, s.frame, &count, &e)) continue;
        plat::ByteReader r(entry(), e.list);
        plat::ByteReader first(entry(), e.list);
        // A second reader looks at the first word, so the one used for drawing stays at the start
        // of the list.
        if (first.be16() == 0xFFFF) continue;
        for (int i = 0; i < e.sprites && r.ok(); ++i) draw_sprite(f, o, s, p, r, any);
    }
}

// One axis of an object's motion: false once the axis has stopped.
void advance_axis(uint8_t kind, uint16_t length, uint8_t frames, int8_t* dir, uint8_t* timer,
                  int16_t* disp) {
    if (length == 0) return;
    // The end is tested before the step. With length 2 and 3 frames a step, kind 0 reaches 1 on
    // call 3 and 2 on call 6, turns on call 7 and is back at 1 on call 9.
    if (*disp >= length && *dir > 0) {
        if (kind == 0)
            *dir = -1;
        else
            *dir = 0;
    } else if (*disp <= 0 && *dir < 0) {
        *dir = 1;
    }
    if (++*timer >= frames) {
        *timer = 0;
        *disp = static_cast<int16_t>(*disp + *dir);
    }
}

void advance_object(const ObjectRecord& o, MapObjectState& s) {
    advance_axis(o.kind, o.length_x, o.frames_x, &s.dir_x, &s.timer_x, &s.disp_x);
    advance_axis(o.kind, o.length_y, o.frames_y, &s.dir_y, &s.timer_y, &s.disp_y);
    // An object without any motion must not count as one that has stopped, or it would vanish at
    // once.
    const bool moves = o.length_x || o.length_y;
    const bool stopped_x = !o.length_x || s.dir_x == 0;
    const bool stopped_y = !o.length_y || s.dir_y == 0;
    if (moves && stopped_x && stopped_y) s.visible = 0;
    // The animation follows the last part's record.
    PartRecord p;
    if (o.parts == 0 || !part_read(o, o.parts - 1, &p)) return;
    uint16_t count;
    FrameEntry e;
    if (!frame_read(p.animation, s.frame, &count, &e) || e.duration == 0) return;
    if (++s.frame_timer >= e.duration) {
        s.frame_timer = 0;
        if (++s.frame >= count) {
            // Hiding the object is also what releases a script waiting for it.
            if (o.kind == 1)
                s.visible = 0;
            else
                s.frame = 0;
        }
    }
}

void object_start(int k, uint8_t visible) {
    if (k < 0 || k >= MAP_OBJECT_MAX) return;
    // Every field is rewritten, so starting an object that is already running begins it anew.
    map_obj_states[k] = {0, 0, visible, 1, 1, 0, 0, 0, 0};
}

void script_bit_set(int j) {
    if (j < 0 || j >= MAP_OBJ_SCRIPT_COUNT) return;
    // Script 10, for example, has bit 2 of byte 69.
    scenario_block[SCRIPT_BITS_BYTE + j / 8] =
        static_cast<uint8_t>(scenario_block[SCRIPT_BITS_BYTE + j / 8] | (1 << (j % 8)));
}

bool script_bit(int j) { return (scenario_block[SCRIPT_BITS_BYTE + j / 8] >> (j % 8)) & 1; }

void rect_apply(uint8_t op, uint8_t v, uint8_t x, uint8_t y, uint8_t w, uint8_t h) {
    // The bounds are computed as int, so a rectangle reaching past 255 does not wrap, and a zero
    // width or height touches nothing.
    for (int row = y; row < y + h; ++row)
        for (int col = x; col < x + w; ++col) {
            if (op == 3)
                EVT_TerrainSet(col, row, v);
            else
                EVT_PlaneCellClear(col, row, v);
        }
}

}  // namespace

void MAP_ObjectsSetUp(const MapHeaderFields& f) {
    std::memset(map_obj_states, 0, sizeof map_obj_states);
    plat::ByteReader r(entry(), f.visibility_list);
    const int n = std::min<int>(r.u8(), MAP_OBJECT_MAX);
    for (int i = 0; i < n; ++i) {
        const uint8_t v = r.u8();
        if (!r.ok()) break;
        // The listed visibility has to be in place before the replay below, since scripts change
        // it. Objects beyond the list stay hidden.
        object_start(i, v);
    }
    std::memset(map_obj_scripts, 0, sizeof map_obj_scripts);
    // Replay goes by script number, as the bits do not tell in which order the scripts ran.
    for (int j = 0; j < MAP_OBJ_SCRIPT_COUNT; ++j)
        if (script_bit(j)) MAP_ObjScriptRun(j, 0);
}

void MAP_MapObjAct(ActionSlot*) {
    const MapHeaderFields f = map_header_fields(map_header);
    const int n = list_count(f.object_list, MAP_OBJECT_MAX);
    bool any = false;
    for (int i = 0; i < n; ++i) {
        ObjectRecord o;
        if (!map_obj_states[i].visible || !object_read(f, i, &o) || !drawable_kind(o.kind))
            continue;
        draw_object(f, o, map_obj_states[i], &any);
    }
    // Drawing comes before advancing, so a newly started object shows its first frame. Scripts
    // come last and see at once which objects this pass has hidden.
    for (int i = 0; i < n; ++i) {
        ObjectRecord o;
        if (!map_obj_states[i].visible || !object_read(f, i, &o) || !drawable_kind(o.kind))
            continue;
        advance_object(o, map_obj_states[i]);
    }
    const int scripts = list_count(f.script_list, MAP_OBJ_SCRIPT_COUNT);
    for (int j = 0; j < scripts; ++j)
        if (map_obj_scripts[j].state != 0) MAP_ObjScriptRun(j, 1);
    EVT_MapObjDraw();
    if (!any) map_object_min_depth = 0;
}

// Mode 1 runs a script live, with waits and fades. Mode 0 replays it in one go for its lasting
// effects: op 2 is skipped and the colour ratio is set directly. A run ends in state 0 when
// finished or state 2 when waiting.
void MAP_ObjScriptRun(int j, int mode) {
    if (j < 0 || j >= MAP_OBJ_SCRIPT_COUNT) return;
    const MapHeaderFields f = map_header_fields(map_header);
    if (j >= list_count(f.script_list, MAP_OBJ_SCRIPT_COUNT)) return;
    MapObjScript& s = map_obj_scripts[j];
    const std::size_t start = list_offset(f.script_list, j);
    plat::ByteReader r(entry(), start + s.position);
    for (;;) {
        const std::size_t at = r.pos();
        const uint8_t op = r.u8();
        // A script that runs off its data ends there as at its end byte.
        if (!r.ok() || op == 255) {
            s.state = 0;
            s.position = 0;
            break;
        }
        if (op == 0 || op == 1 || op == 2) {
            const uint8_t k = r.u8();
            // With operands cut off, the next round finds the reader failed and ends the script
            // there.
            if (!r.ok()) continue;
            if (op == 0) {
                if (k < MAP_OBJECT_MAX) map_obj_states[k].visible = 0;
            } else if (op == 1) {
                object_start(k, 1);
            } else if (mode == 1) {
                // Op 2 starts an object and waits until it is hidden. The saved position points at
                // the op itself, so each later run reads it again and stops while the object is
                // visible. A kind 0 object never hides by itself, so such a wait lasts until
                // something else hides it.
                if (s.state != 2) {
                    object_start(k, 1);
                    s.position = static_cast<uint16_t>(at - start);
                    s.state = 2;
                    break;
                }
                if (k < MAP_OBJECT_MAX && map_obj_states[k].visible == 1) break;
                s.state = 1;
            }
        } else if (op == 3 || op == 4) {
            const uint8_t v = r.u8(), x = r.u8(), y = r.u8(), w = r.u8(), h = r.u8();
            if (r.ok()) rect_apply(op, v, x, y, w, h);
        } else if (op == 5) {
            const uint8_t ratio = r.u8();
            if (!r.ok()) continue;
            if (mode == 0)
                color_calc_ratio = ratio;
            else
                MAP_TransStart(ratio);
        }
    }
    // The bit is set even if the script is only waiting, so a map set up again meanwhile gets the
    // effects of the whole script.
    script_bit_set(j);
}

void MAP_ShakeStart(int8_t x, int8_t y, int32_t frames) {
    if (x == 0 && y == 0) {
        // A shake without amplitudes stops a running one: it goes back to rest and ends, instead
        // of leaving its last step applied every frame.
        if (ACT_Search(&MAP_ShakeAct) != &action_dummy_slot) {
            MAP_ShakeStop();
        } else {
            shake_step[0] = shake_step[1] = 0;
            shake_active = 0;
        }
        return;
    }
    ActionSlot* slot = ACT_Start(&MAP_ShakeAct, "MAP_ShakeAct");
    std::memset(slot->work, 0, sizeof slot->work);
    ShakeWork* w = action_work<ShakeWork>(slot);
    w->amplitude[0] = x;
    w->amplitude[1] = y;
    w->direction[0] = static_cast<int8_t>((x > 0) - (x < 0));
    w->direction[1] = static_cast<int8_t>((y > 0) - (y < 0));
    w->frames = frames;
    w->counter = 0;
    shake_active = 1;
    shake_step[0] = shake_step[1] = 0;
}

void MAP_ShakeStop() {
    ActionSlot* slot = ACT_Search(&MAP_ShakeAct);
    if (slot == &action_dummy_slot) return;
    ShakeWork* w = action_work<ShakeWork>(slot);
    // Counter equal to frames makes the next MAP_ShakeAct call step back to rest, and the call
    // after that ends the action.
    w->frames = 1;
    w->counter = 1;
}

void MAP_ShakeAct(ActionSlot* slot) {
    ShakeWork* w = action_work<ShakeWork>(slot);
    if (w->frames != 0) {
        if (w->counter == w->frames) {
            // This step undoes the whole remaining offset at once, so the map does not stay
            // displaced after the shake.
            shake_step[0] = static_cast<int8_t>(-shake_offset_next[0]);
            shake_step[1] = static_cast<int8_t>(-shake_offset_next[1]);
            ++w->counter;
            return;
        }
        if (w->counter > w->frames) {
            shake_step[0] = shake_step[1] = 0;
            shake_active = 0;
            slot->active = 0;
            return;
        }
        ++w->counter;
    }
    for (int a = 0; a < 2; ++a) {
        const int amp = std::abs(int{w->amplitude[a]});
        if (amp == 0) {
            shake_step[a] = 0;
            continue;
        }
        // The direction turns one step ahead. With amplitude 3, the step taken at offset 2 still
        // leads to 3 and the next one goes down, so the offset swings between -3 and 3.
        const int offset = shake_offset_next[a];
        if (w->direction[a] >= 0) {
            shake_step[a] = 1;
            if (amp <= offset + 1) w->direction[a] = -1;
        } else {
            shake_step[a] = -1;
            if (offset - 1 <= -amp) w->direction[a] = 1;
        }
    }
}

void MAP_TransStart(uint8_t target) {
    if (target == color_calc_ratio) return;
    // With color_calc_extra set, the fade starts from the mirrored level, so 10 becomes 21.
    if (color_calc_extra != 0) color_calc_ratio = static_cast<int16_t>(31 - color_calc_ratio);
    ActionSlot* slot = ACT_Start(&MAP_TransAct, "MAP_TransAct");
    std::memset(slot->work, 0, sizeof slot->work);
    action_work<TransWork>(slot)->target = target;
    if (range_overlay_on == 1)
        SYS_WindowScreenSet();
    else
        SYS_WindowScreenReset();
}

void MAP_TransAct(ActionSlot* slot) {
    TransWork* w = action_work<TransWork>(slot);
    // The ratio changes on every ninth call, so going from 10 to 13 takes 27 frames. With
    // color_calc_extra it takes up to two steps at a time, and the loop test keeps the second from
    // passing the target.
    if (++w->counter >= 9) {
        w->counter = 0;
        const int steps = color_calc_extra != 0 ? 2 : 1;
        for (int i = 0; i < steps && color_calc_ratio != w->target; ++i)
            color_calc_ratio =
                static_cast<int16_t>(color_calc_ratio + (w->target > color_calc_ratio ? 1 : -1));
        if (color_calc_ratio == w->target) slot->active = 0;
    }
    SYS_WindowScreenSet();
}

void MAP_Areahowahowa(ActionSlot* slot) {
    GlowWork* w = action_work<GlowWork>(slot);
    if (range_overlay_on == 0) {
        // Going back to step 0 makes the level start from 31 again when the overlay returns.
        slot->step = 0;
        return;
    }
    if (slot->step == 0) {
        *w = GlowWork{31, 1, 0};
        slot->step = 1;
    }
    // A console colour level falling from 31 and then swinging between 11 and 25; the PC shows
    // nothing of it.
    if (++w->frames < 4) return;
    w->frames = 0;
    w->level += w->falling ? -1 : 1;
    if (w->level <= 11) w->falling = 0;
    if (w->level >= 25 && !w->falling) w->falling = 1;
}

void MAP_PlaneSetup() {
    const MapHeaderFields f = map_header_fields(map_header);
    MAP_AutoScrollStart();
    if (f.line_mode[0] != 0 || f.line_mode[1] != 0) MAP_LineScrollStart();
    color_calc_ctrl = f.color_ctrl;
    color_calc_plane = f.color_plane;
    // The header's ratio must be set before MAP_ObjectsSetUp, because a replayed script may put
    // its own ratio in place of it.
    color_calc_ratio = f.color_ratio;
    color_calc_extra = f.color_selector >= 4 ? f.color_extra : 0;
    if (f.color_changes != 0) MAP_ColChgStart();
    if (map_has_objects()) MAP_ObjectsSetUp(f);
    EVT_MapObjCollect();
}
