/*
 * Runs scripted unit moves and animations as actions. A setter takes an action slot, zeroes its
 * work area and fills it; the matching action function then steps the position, adds the sprite to
 * the depth list and clears the slot's active field when it is done. The two kinds share
 * unit_event_state, where 1 marks a move and 2 an animation, so starting a move on an animated
 * unit makes its animation stop at its next call.
 */
#include "map/scripted_moves.h"

#include <algorithm>
#include <cstring>

#include "core/action_table.h"
#include "core/core.h"
#include "core/data_prepare.h"
#include "core/draw_lists.h"
#include "core/emu_memory.h"
#include "map/class_tables.h"
#include "map/map_view.h"
#include "map/move_range.h"
#include "map/unit_placement.h"
#include "map/unit_records.h"
#include "map/unit_sprites.h"
#include "media/char_sprites.h"
#include "media/game_log.h"
#include "media/picture16.h"
#include "media/picture_banks.h"

namespace {

// The largest speed code whose step still fits the 16.16 arithmetic: 0x4000 << 16 is 1024
// pixels a frame, more than any map.
constexpr int SPEED_CODE_MAX = 16;
constexpr int WORM_SCENARIO = 10;
constexpr int ANIM_FRAME_FRAMES = 15;

// Each code doubles the step: code 0 is a quarter pixel a frame, 2 is one pixel, 4 is four. The
// clamp also keeps the shift count in a valid range.
int32_t step_of(int speed) { return int32_t{0x4000} << std::clamp(speed, 0, SPEED_CODE_MAX); }

// One axis: the bit of the direction moved, 0 when already there.
int axis_step(int32_t* p, int target, int32_t step, int plus_bit, int minus_bit) {
    const int32_t t = target * 65536;
    // Compares whole pixels, so 10.25 already counts as arrived at 10, and the fraction stays in
    // the position.
    if ((*p >> 16) == target) return 0;
    if (*p < t) {
        *p = static_cast<int32_t>(std::min<int64_t>(int64_t{*p} + step, t));
        // The 64-bit sum cannot overflow, and the min stops the step exactly on the target instead
        // of beyond it.
        return plus_bit;
    }
    *p = static_cast<int32_t>(std::max<int64_t>(int64_t{*p} - step, t));
    return minus_bit;
}

// Draws unit u's leader sprite at a 16.16 position, w x h console pixels, with a priority.
void unit_draw(uint8_t unit, int32_t pos_x, int32_t pos_y, int w, int h, int frame,
               int priority_base, bool depth_16_16) {
    const UnitRecord& u = unit_table[unit];
    int sx = (pos_x >> 16) - (plane_positions[0].x >> 16);
    int sy = (pos_y >> 16) - (plane_positions[0].y >> 16);
    // Centres the sprite on the leader's footprint and puts its bottom edge on the footprint's: a
    // 24 pixel wide sprite on a size 2 leader shifts left by 4.
    sx -= (w - 8 * u.leader_size) / 2;
    sy -= h - 8 * u.leader_size;
    // Skips sprites wholly outside the 320 x 224 console window, which starts view_x and view_y
    // cells of 8 pixels into the plane.
    if (!(sx + w > 0 && sy + h > 0 && sx - 8 * view_x < 320 && sy - 8 * view_y < 224)) return;
    // The further down the screen the sprite's lower edge lies, the smaller its depth value.
    const int depth = priority_base - (sy + h);
    int g = char_sprite_slots[unit].sprite_mode;
    if (g < 0 || g > 3) g = 0;
    // Modes 0 and 1 swap for a unit facing 1; modes 2 and 3 ignore the facing.
    if (g < 2 && u.facing[0] == 1) g ^= 1;
    Picture16* pic = sprite_cell(char_sprite_slots[unit].leader, 0, g, frame & 0x7F);
    if (pic) depth_list_add(pic, 2 * sx, 2 * sy, depth_16_16 ? depth_priority(depth) : depth, 0);
}

// The map header sets the layer as a byte: a value of 3 gives 5000 - 1200 = 3800.
int layer_base(uint8_t unit) {
    const bool upper = commander_values(unit_table[unit].class_code).draw_layer != 0;
    return 5000 - 400 * peek_u8(map_header, upper ? 0x22 : 0x23);
}

}  // namespace

int evt_step_toward(int32_t* x, int32_t* y, int tx, int ty, int speed) {
    const int32_t step = step_of(speed);
    // The axes move independently, so a diagonal step returns two bits, such as 5 for right and
    // down. The result is 0 once both axes have arrived.
    return axis_step(x, tx, step, 1, 2) | axis_step(y, ty, step, 4, 8);
}

void UNIT_EvtUnitMovSet(uint8_t unit, int x, int y, uint8_t speed, uint8_t vanish,
                        uint8_t keep_facing) {
    if (unit >= UNIT_MAX) return;
    ActionSlot* slot = ACT_Entry(&UNIT_EvtUnitMovAct);
    log_string("Action : UNIT_EvtUnitMovAct\n");
    // With the dummy slot nothing is started, and the unit's event state must stay as it was.
    if (slot == &action_dummy_slot) return;
    std::memset(slot->work, 0, sizeof slot->work);
    EvtMoveWork* w = action_work<EvtMoveWork>(slot);
    const UnitRecord& u = unit_table[unit];
    w->unit = unit;
    // A script speed of 3 becomes code 4, which is four pixels a frame.
    w->speed = static_cast<uint8_t>(speed + speed / 2);
    w->vanish = vanish;
    w->keep_facing = keep_facing;
    w->target_x = static_cast<int16_t>(8 * x);
    w->target_y = static_cast<int16_t>(8 * y);
    w->pos_x = u.cell_x[0] * 8 * 65536;
    w->pos_y = u.cell_y[0] * 8 * 65536;
    unit_event_state[unit] = 1;
}

void UNIT_EvtUnitMovAct(ActionSlot* slot) {
    EvtMoveWork* w = action_work<EvtMoveWork>(slot);
    if (w->unit >= UNIT_MAX || (unit_table[w->unit].flags & UNIT_OUT_OF_PLAY)) {
        slot->active = 0;
        return;
    }
    const uint8_t n = w->unit;
    UnitRecord& u = unit_table[n];
    const int bits = evt_step_toward(&w->pos_x, &w->pos_y, w->target_x, w->target_y, w->speed);
    if (bits == 0) {
        // Takes the leader off the map while its cell fields still hold the old cell; they are
        // changed just afterwards.
        UNIT_MemberMapSet(n, 0, 0);
        if (!w->vanish) {
            const int cx = w->target_x / 8;
            const int cy = w->target_y / 8;
            // A target off the map leaves the leader off the map rather than on a wrapped cell.
            if (cx >= 0 && cy >= 0 && cx < map_grid_width() && cy < map_grid_height()) {
                u.cell_x[0] = static_cast<uint8_t>(cx);
                u.cell_y[0] = static_cast<uint8_t>(cy);
                UNIT_MemberMapSet(n, 0, 2);
            }
        } else {
            UNIT_MapOccupySet(n, 1, 0);
            // Assigns rather than adds the flag, so the unit's other flags are dropped.
            u.flags = UNIT_F_GONE;
        }
        unit_event_state[n] = 0;
        slot->active = 0;
    } else if (!w->keep_facing && !(bits & (1 << (u.facing[0] & 3)))) {
        const uint8_t f = (bits & 1) ? 0 : (bits & 2) ? 1 : (bits & 4) ? 2 : 3;
        u.facing[0] = f;
        UNIT_SpModeSet(n, 0, f);
    }
    SpriteLayout l;
    // Without a layout the sprite is taken to be as large as the leader's footprint. The drawing
    // below also runs on the frame the move ends.
    if (!unit_sprite_layout(n, 0, &l)) {
        l.width = 8 * u.leader_size;
        l.height = 8 * u.leader_size;
    }
    unit_draw(n, w->pos_x, w->pos_y, l.width, l.height, unit_anim_frames[n][0], layer_base(n),
              true);
}

// Start and target are the same cell and speed stays 0 from the clearing, so the unit animates on
// the spot.
void UNIT_EvtUnitAnmSet(uint8_t unit, uint8_t frame_base, uint8_t colour_bank, uint8_t width,
                        uint8_t height, uint8_t frame_count) {
    if (unit >= UNIT_MAX) return;
    ActionSlot* slot = ACT_Entry(&UNIT_EvtUnitAnmAct);
    log_string("Action : UNIT_EvtUnitAnmAct\n");
    if (slot == &action_dummy_slot) return;
    std::memset(slot->work, 0, sizeof slot->work);
    EvtAnimWork* w = action_work<EvtAnimWork>(slot);
    const UnitRecord& u = unit_table[unit];
    w->subject = unit;
    w->target_x = static_cast<int16_t>(8 * u.cell_x[0]);
    w->target_y = static_cast<int16_t>(8 * u.cell_y[0]);
    w->pos_x = w->target_x * 65536;
    w->pos_y = w->target_y * 65536;
    w->frame_base = frame_base;
    w->colour_bank = colour_bank;
    w->width = width;
    w->height = height;
    w->frame_count = frame_count;
    unit_event_state[unit] = 2;
}

// Here x and y are console pixels, not cells. The action does not end a free object by itself, so
// the returned slot is the caller's hold on it; the dummy slot is returned as well and must be
// told apart.
ActionSlot* UNIT_EvtObjAnmSet(uint8_t n, uint8_t frame_base, uint8_t colour_bank, uint8_t width,
                              uint8_t height, uint8_t frame_count, int x, int y) {
    ActionSlot* slot = ACT_Entry(&UNIT_EvtUnitAnmAct);
    log_string("Action : UNIT_EvtUnitAnmAct\n");
    if (slot == &action_dummy_slot) return slot;
    std::memset(slot->work, 0, sizeof slot->work);
    EvtAnimWork* w = action_work<EvtAnimWork>(slot);
    w->subject = static_cast<uint8_t>(std::min(FREE_OBJECT_BASE + n, 255));
    w->target_x = static_cast<int16_t>(x);
    w->target_y = static_cast<int16_t>(y);
    w->pos_x = x * 65536;
    w->pos_y = y * 65536;
    w->frame_base = frame_base;
    w->colour_bank = colour_bank;
    w->width = width;
    w->height = height;
    w->frame_count = frame_count;
    return slot;
}

void UNIT_EvtUnitAnmAct(ActionSlot* slot) {
    EvtAnimWork* w = action_work<EvtAnimWork>(slot);
    const bool unit = w->subject < UNIT_MAX;
    if (unit &&
        ((unit_table[w->subject].flags & UNIT_OUT_OF_PLAY) || unit_event_state[w->subject] != 2)) {
        slot->active = 0;
        return;
    }
    evt_step_toward(&w->pos_x, &w->pos_y, w->target_x, w->target_y, w->speed);
    // The timer is tested before it is raised, so a frame lasts 16 calls: the first change comes
    // on call 17, the next on call 33.
    if (w->frame_timer > ANIM_FRAME_FRAMES) {
        w->frame_timer = 0;
        // An animation of no frames stays on its first.
        w->frame = w->frame_count ? static_cast<uint8_t>((w->frame + 1) % w->frame_count) : 0;
    }
    ++w->frame_timer;
    const int wpx = 8 * w->width;
    const int hpx = 8 * w->height;
    if (unit) {
        unit_draw(w->subject, w->pos_x, w->pos_y, wpx, hpx, w->frame,
                  5000 - 400 * peek_u8(map_header, 0x22), false);
        return;
    }
    // Free objects are drawn in this one scenario, with one fixed picture; elsewhere their
    // position and timer still advance.
    if (scenario_number != WORM_SCENARIO) return;
    const int sx = (w->pos_x >> 16) - (plane_positions[0].x >> 16);
    const int sy = (w->pos_y >> 16) - (plane_positions[0].y >> 16);
    if (sx + wpx > 0 && sy + hpx > 0 && sx - 8 * view_x < 320 && sy - 8 * view_y < 224)
        depth_list_add(&worm_picture, 2 * sx, 2 * sy, 0, 0);
}
