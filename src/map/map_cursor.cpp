/*
 * Moves the map cursor and the view cell by cell and draws the cursor over the map. CUR_MoveStart
 * starts CUR_MoveAct, which takes input only while no animation runs, lets CUR_ScrollStep play the
 * step out in console pixels, then looks up what lies under the cursor and draws it. The map cell
 * under the cursor is the view origin plus the cursor's screen cell, so either one changing moves
 * it. CUR_FollowTarget steers through the same input path with made-up pad bits, while
 * MAP_ScrollCenter jumps to a cell at once.
 */
#include "map/map_cursor.h"

#include <algorithm>
#include <cstring>

#include "combat/spell_targets.h"
#include "core/action_table.h"
#include "core/core.h"
#include "core/data_prepare.h"
#include "core/draw_lists.h"
#include "core/event_interpreter.h"
#include "core/input_state.h"
#include "core/main_loop.h"
#include "map/action_selection.h"
#include "map/map_view.h"
#include "map/move_range.h"
#include "map/range_overlay.h"
#include "map/stage_setup.h"
#include "map/unit_records.h"
#include "map/unit_sprites.h"
#include "map/unit_values.h"
#include "media/picture_banks.h"
#include "ui/options.h"

CursorAnimation cursor_animation = {};
CursorAnimation view_animation = {};
uint8_t cursor_enabled = 0;
uint8_t cursor_input_on = 0;
uint8_t cursor_unit_lookup_off = 0;
uint8_t cursor_hover_on = 0;
uint8_t cursor_move_mode = 1;
uint8_t cursor_follow_active = 0;
uint16_t cursor_follow_pad = 0;
uint8_t cursor_center_request = 0;
uint8_t cursor_slow_move = 0;
uint8_t cursor_follow_animate = 0;
int32_t cursor_follow_animate_once = 0;
uint8_t scen_view_flag = 0;
uint8_t map_view_mode = 0;
int32_t mouse_pad_inject = 0;
uint8_t hovered_unit = 255;
uint8_t selected_unit = 255;
uint8_t selected_member = 255;
uint8_t unit_select_flag = 0;
uint8_t cursor_target_x = 0;
uint8_t cursor_target_y = 0;
uint8_t cursor_unit = 255;
uint8_t cursor_member = 255;

namespace {

constexpr int CURSOR_PRIORITY = 300 * 65536;
constexpr int ICON_REFUSED = 5;
constexpr int ICON_KINDS = 7;
constexpr int CORNER_PICTURES = 60;
constexpr int ICON_PICTURES = 70;
constexpr uint8_t SPELL_56 = 56;

// The cell the cursor and the view had at the start of the last input pass.
uint16_t saved_cursor[2];
uint16_t saved_view[2];

MapCursorWork* work_of(ActionSlot* slot) { return action_work<MapCursorWork>(slot); }

// The factor a plane moves by: a plane 0..2 linked to plane 0 moves with plane 0's.
int32_t step_factor(int p, int axis) {
    if (p > 0 && p < 3) {
        const MapHeaderFields f = map_header_fields(map_header);
        if (f.planes[p].link == 1) return map_plane_factor(0, axis);
    }
    return map_plane_factor(p, axis);
}

// Moves every plane by whole console pixels on both axes.
void planes_move(int dx, int dy, bool console_plane3) {
    for (int p = 0; p < PLANE_COUNT; ++p) {
        // Factors count in 1/256 and positions are 16.16, so dx 3 with factor 256 adds 3 * 256 *
        // 256 = 196608, three whole pixels.
        const int32_t mx = dx * step_factor(p, 0) * 256;
        const int32_t my = dy * step_factor(p, 1) * 256;
        plane_positions_next[p].x += mx;
        plane_positions_next[p].y += my;
        if (p < 3) {
            plane_scroll_regs_next[p].x += mx;
            plane_scroll_regs_next[p].y += my;
        }
        if (p == 3 && console_plane3) {
            plane_scroll_regs_next[3].x += mx;
            plane_scroll_regs_next[3].y += my;
        }
    }
}

int sign(int v) { return (v > 0) - (v < 0); }

bool target_mode(int32_t mode) { return mode == 2 || mode == 3 || mode == 6; }

uint16_t range_at(int x, int y) {
    // Cells off the map read as 0, just like cells out of range, so callers can pass them
    // unchecked.
    if (x < 0 || y < 0 || x >= map_grid_width() || y >= map_grid_height()) return 0;
    return range_grid[y * map_width + x];
}

uint8_t occupancy_at(int x, int y) {
    if (x < 0 || y < 0 || x >= map_grid_width() || y >= map_grid_height()) return 255;
    return occupancy_map[y * map_width + x];
}

// The icon kind for the cell: the mode, or the refused icon.
int icon_kind(const MapCursorWork& w, int mx, int my) {
    int kind = w.mode;
    const uint8_t caster = battle_pair[0];
    switch (w.mode) {
    case 2:
        if (MAG_TargetCheck(caster, cast_spell, static_cast<uint8_t>(mx),
                            static_cast<uint8_t>(my)) == 0)
            kind = ICON_REFUSED;
        break;
    case 3:
        if (range_at(mx, my) == 0) kind = ICON_REFUSED;
        break;
    case 6: {
        const uint8_t c =
            MAG_TargetCheck(caster, cast_spell, static_cast<uint8_t>(mx), static_cast<uint8_t>(my));
        // Spell 56 needs the check result 2; other spells in this mode pass with anything but 0.
        if (c == 0 || (cast_spell == SPELL_56 && c != 2)) kind = ICON_REFUSED;
        break;
    }
    default: break;
    }
    return kind;
}

// Unmarks the old unit first, so passing the same unit again leaves it marked. hovered_unit is not
// updated here: the caller sets it afterwards, because its old value is still needed.
void hover_set(uint8_t unit) {
    if (hovered_unit < UNIT_MAX) UNIT_SpModeSet(hovered_unit, 0, 0);
    if (unit < UNIT_MAX) UNIT_SpModeSet(unit, 0, 2);
}

// One axis of an input pass; n the cursor's cell on screen, v the view origin.
void input_axis(bool increase, bool decrease, int s, int l, int k, int high, int low, uint16_t* n,
                uint16_t* v) {
    // In mode 1 the view scrolls once the cursor is past the threshold, and the cursor moves when
    // the view need not or cannot. It stops three cells short of the border: with a 64-cell map
    // and a 40-cell view, the view ends at 24 and a one-cell cursor at 36, map cell 60.
    if (cursor_move_mode == 1) {
        if (increase) {
            if (*n + k - 1 > high && *v < s - l)
                ++*v;
            else if (*v + *n + k - 1 < s - 4)
                ++*n;
        } else if (decrease) {
            if (*n<low&& * v> 0)
                --*v;
            else if (*n > 3)
                --*n;
        }
        return;
    }
    // In the other mode the cursor gives way on screen and so keeps its map cell: view 10 and
    // cursor 20 become 11 and 19, still cell 30. At screen cell 0 it cannot give way and is
    // carried along.
    if (increase && *v < s - l) {
        ++*v;
        if (*n > 0) --*n;
    } else if (decrease && *v > 0) {
        --*v;
        ++*n;
    }
}

void draw_cursor(const MapCursorWork& w, int x, int y, int size, bool on_object, int kind) {
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 2; ++c) {
            int dx = 0;
            int dy = 0;
            // Mode 0 draws no icon on an object, so the blink shows in the corners, each pushed
            // one console pixel outwards.
            if (w.mode == 0 && on_object && w.blink_phase == 1) {
                dx = 2 * c - 1;
                dy = 2 * r - 1;
            }
            const int cx = x + (size * 8 - 2) * c + dx;
            const int cy = y + (size * 8 - 2) * r + dy;
            depth_list_add(&ui_pictures[CORNER_PICTURES + 2 * r + c], 2 * cx + 4, 2 * cy + 4,
                           CURSOR_PRIORITY, 0);
        }
    }
    if ((w.mode != 0 || !on_object) && kind >= 0 && kind < ICON_KINDS) {
        // Each kind has two pictures: kind 5 in phase 1 takes 70 + 10 + 1 = 81. The icon starts 8
        // console pixels left of and above the centre of the marked square.
        const int phase = w.blink_phase & 1;
        depth_list_add(&ui_pictures[ICON_PICTURES + 2 * kind + phase], 2 * (x - 5 + 4 * size),
                       2 * (y - 5 + 4 * size), CURSOR_PRIORITY, 0);
    }
}

}  // namespace

void CUR_ScrollStop() {
    view_animation.frames = 0;
    view_animation.speed = 0;
}

void CUR_DrawnPositionReset() {
    ActionSlot* slot = ACT_Search(&CUR_MoveAct);
    if (slot == &action_dummy_slot) return;
    MapCursorWork* w = work_of(slot);
    w->drawn_x = static_cast<int16_t>(cursor_x * 8 - 3);
    w->drawn_y = static_cast<int16_t>(cursor_y * 8 - 3);
}

void CUR_MoveStart() {
    cursor_animation = {};
    view_animation = {};
    cursor_unit_lookup_off = 0;
    unit_select_flag = 0;
    cursor_follow_active = 0;
    cursor_slow_move = 0;
    cursor_follow_animate = 0;
    cursor_follow_pad = 0;
    cursor_center_request = 0;
    cursor_move_mode = 1;
    cursor_enabled = 1;
    hovered_unit = 255;
    selected_unit = 255;
    ActionSlot* slot = ACT_Start(&CUR_MoveAct, "CUR_MoveAct");
    std::memset(slot->work, 0, sizeof slot->work);
    MapCursorWork* w = work_of(slot);
    w->size = 1;
    w->last_own_unit = 255;
    w->deploy_square = 255;
    // This has to come after the action is started and its work cleared, because it ends by
    // writing the drawn position into that work area.
    CUR_InitScroll();
}

void CUR_SetTarget(int32_t x, int32_t y, int32_t speed, int mode) {
    const uint8_t follow_cells = mode != 0 ? 1 : 0;
    MapCursorWork* w = work_of(ACT_Search(&CUR_MoveAct));
    w->follow_cells = follow_cells;
    if (follow_cells == 0) {
        w->target_x = x;
        w->target_y = y;
        w->target_speed = speed;
    } else {
        // The shift drops 16 fraction bits and divides by the 8 pixels of a cell: 80 pixels, held
        // as 80 << 16, gives cell 10.
        w->target_x = x >> 19;
        w->target_y = y >> 19;
        w->target_speed = 8;
    }
}

void CUR_Input(ActionSlot* slot) {
    MapCursorWork* w = work_of(slot);
    if (mouse_pad_inject) {
        pad_held = static_cast<uint16_t>(pad_held | 0x0040);
        mouse_pad_inject = 0;
    }
    saved_cursor[0] = cursor_x;
    saved_cursor[1] = cursor_y;
    saved_view[0] = view_x;
    saved_view[1] = view_y;
    // View mode 3 ignores the pad. With a cell target the view closes in by one cell per axis each
    // pass, shown as a single 8-pixel frame; a pixel target is left to CUR_ScrollStep.
    if (map_view_mode == 3) {
        if (!w->follow_cells) return;
        const int sx = sign(w->target_x - view_x);
        const int sy = sign(w->target_y - view_y);
        view_x = static_cast<uint16_t>(view_x + sx);
        view_y = static_cast<uint16_t>(view_y + sy);
        if (sx || sy) view_animation = {static_cast<int8_t>(sx), static_cast<int8_t>(sy), 8, 1};
        return;
    }
    uint16_t word;
    // This comes before the cursor_input_on test, so following a target works while the player's
    // input is off.
    if (cursor_follow_active == 1) {
        word = cursor_follow_pad;
    } else {
        if (cursor_input_on == 0) return;
        word = pad_held;
        uint16_t edges = 0;
        if (mouse_x < 32) edges |= PAD_LEFT;
        if (mouse_x > 608) edges |= PAD_RIGHT;
        if (mouse_y < 32) edges |= PAD_UP;
        if (mouse_y > 416) edges |= PAD_DOWN;
        // A mouse close to a screen edge acts as the pad in that direction. A nonzero
        // arrow_key_latch suppresses this until the mouse has left the edges.
        if (edges == 0)
            arrow_key_latch = 0;
        else if (arrow_key_latch == 0)
            word = static_cast<uint16_t>(pad_held | edges | button_assign[3]);
    }
    if (!(word & (PAD_LEFT | PAD_RIGHT | PAD_UP | PAD_DOWN))) return;

    int high_x = 32, low_x = 6, high_y = 21, low_y = 6;
    // The thresholds are normally columns 6 to 32 and rows 6 to 21. Here they narrow to 13 to 25
    // and 10 to 17 for event_view_flag 1, or 15 to 23 and 12 to 15 for scen_view_flag 1, and
    // otherwise widen to 4 to 34 and 4 to 23.
    if (event_fired || scen_view_flag) {
        int dx = -2, dy = -2;
        if (event_view_flag == 1) {
            dx = 7;
            dy = 4;
        } else if (scen_view_flag == 1) {
            dx = 9;
            dy = 6;
        }
        high_x -= dx;
        low_x += dx;
        high_y -= dy;
        low_y += dy;
    }
    const int k = w->size;
    const int start_x = view_x + cursor_x;
    const int start_y = view_y + cursor_y;
    input_axis(word & PAD_RIGHT, word & PAD_LEFT, map_width, VIEW_COLUMNS, k, high_x, low_x,
               &cursor_x, &view_x);
    input_axis(word & PAD_DOWN, word & PAD_UP, map_height, VIEW_ROWS, k, high_y, low_y, &cursor_y,
               &view_y);
    // While this button is held, a step from inside the range to outside is undone; a cursor
    // already outside moves freely. If the start was map column 40 and the view went from 10 to
    // 11, the cursor is put at 29.
    if (cursor_move_mode == 1 && target_mode(w->mode) && (pad_held & button_assign[0]) &&
        range_at(start_x, start_y) != 0 && range_at(view_x + cursor_x, view_y + cursor_y) == 0) {
        // The cursor takes one step back into the range; a scroll of the view stays.
        cursor_x = static_cast<uint16_t>(start_x - view_x);
        cursor_y = static_cast<uint16_t>(start_y - view_y);
    }
    // A speed must divide 8, since speed times frames has to make exactly one 8-pixel cell;
    // otherwise the drawn cursor would end beside its cell. Slow movement overrides the fast
    // buttons.
    uint8_t speed = 4;
    if (play_mode == 1 && (word & (button_assign[1] | button_assign[3]))) speed = 8;
    if (cursor_slow_move) speed = 1;
    const uint8_t frames = static_cast<uint8_t>(8 / speed);
    if (cursor_x != saved_cursor[0] || cursor_y != saved_cursor[1])
        cursor_animation = {static_cast<int8_t>(cursor_x - saved_cursor[0]),
                            static_cast<int8_t>(cursor_y - saved_cursor[1]), speed, frames};
    if (view_x != saved_view[0] || view_y != saved_view[1])
        view_animation = {static_cast<int8_t>(view_x - saved_view[0]),
                          static_cast<int8_t>(view_y - saved_view[1]), speed, frames};
}

void CUR_ScrollStep(ActionSlot* slot) {
    MapCursorWork* w = work_of(slot);
    if (map_view_mode == 3 && w->follow_cells == 0) {
        // A negative speed becomes 0, because std::clamp needs its lower bound to be no greater
        // than its upper one.
        const int32_t speed = std::max(0, w->target_speed);
        // Only whole pixels are passed on: 10.5 pixels to go at speed 4.0 gives 4, 4 and 2 when
        // plane 0 has factor 256, and the remaining half pixel gives 0.
        const int32_t sx = std::clamp(w->target_x - plane_positions_next[0].x, -speed, speed) >> 16;
        const int32_t sy = std::clamp(w->target_y - plane_positions_next[0].y, -speed, speed) >> 16;
        if (sx || sy) planes_move(sx, sy, false);
        return;
    }
    if (cursor_animation.frames) {
        w->drawn_x =
            static_cast<int16_t>(w->drawn_x + cursor_animation.speed * cursor_animation.step_x);
        w->drawn_y =
            static_cast<int16_t>(w->drawn_y + cursor_animation.speed * cursor_animation.step_y);
        --cursor_animation.frames;
    }
    if (view_animation.frames) {
        planes_move(view_animation.step_x * view_animation.speed,
                    view_animation.step_y * view_animation.speed, range_overlay_on == 1);
        // The outline is refreshed only after the last frame, when the view stands on a whole cell
        // again.
        if (--view_animation.frames == 0) {
            if (view_animation.step_x) MAP_RangeOutlineRefresh();
            if (view_animation.step_y) MAP_RangeOutlineRefresh();
        }
    }
}

void CUR_MoveAct(ActionSlot* slot) {
    MapCursorWork* w = work_of(slot);
    // Input waits for both animations, so a held direction moves one full cell after another. A
    // step begun here shows its first frame in the same call.
    if (cursor_animation.frames == 0 && view_animation.frames == 0) CUR_Input(slot);
    if (cursor_animation.frames || view_animation.frames ||
        (map_view_mode == 3 && w->follow_cells == 0))
        CUR_ScrollStep(slot);
    // A disabled cursor still scrolls and finishes its animations, but cursor_unit and
    // cursor_member keep their last values.
    if (!cursor_enabled) return;
    const int mx = view_x + cursor_x;
    const int my = view_y + cursor_y;
    cursor_unit = 255;
    cursor_member = 255;
    int x = w->drawn_x;
    int y = w->drawn_y;
    int size = w->size;
    // With the lookup off the cursor counts as being on an object, which in mode 0 hides the icon
    // and blinks the corners.
    bool on_object = cursor_unit_lookup_off != 0;
    const uint8_t cell = cursor_unit_lookup_off ? 255 : occupancy_at(mx, my);
    const int scroll_x = plane_positions[0].x >> 16;
    const int scroll_y = plane_positions[0].y >> 16;
    // Values below UNIT_MAX are units, those from 128 are deployment squares and 255 is empty. On
    // an empty cell neither branch runs, so hovered_unit and deploy_square keep their last values.
    if (cell < UNIT_MAX) {
        const uint8_t u = cell;
        cursor_unit = u;
        if (u != hovered_unit && cursor_hover_on == 1 && event_fired == 0) hover_set(u);
        hovered_unit = u;
        const UnitRecord& unit = unit_table[u];
        if (unit.side == 1) w->last_own_unit = u;
        UNIT_PosSearch(mx, my);
        cursor_member = pos_member;
        // The frame snaps to the cell and size of the member found; a member number past 8 falls
        // back to entry 0, the leader.
        const int m = pos_member < 9 ? pos_member : 0;
        x = unit.cell_x[m] * 8 - scroll_x - 3;
        y = unit.cell_y[m] * 8 - scroll_y - 3;
        size = m == 0 ? unit.leader_size : unit.soldier_size;
        on_object = true;
        w->deploy_square = 255;
        for (int i = 0; i < deploy_square_count && i < DEPLOY_SQUARE_MAX; ++i) {
            if (deploy_squares[i].x == unit.cell_x[m] && deploy_squares[i].y == unit.cell_y[m]) {
                w->deploy_square = static_cast<uint8_t>(i);
                break;
            }
        }
    } else if (cell >= 128 && cell < 128 + DEPLOY_SQUARE_MAX && cell - 128 < deploy_square_count) {
        const int i = cell - 128;
        w->deploy_square = static_cast<uint8_t>(i);
        x = deploy_squares[i].x * 8 - scroll_x - 3;
        y = deploy_squares[i].y * 8 - scroll_y - 3;
        size = 2;
        on_object = true;
        if (cursor_hover_on == 1 && event_fired == 0 && hovered_unit != 255) {
            if (hovered_unit < UNIT_MAX) UNIT_SpModeSet(hovered_unit, 0, 0);
            hovered_unit = 255;
        }
    }
    const int kind = icon_kind(*w, mx, my);
    int grow = 1;
    // The phase flips every 16 frames, or every 8 when the selected unit has stance 1 and the move
    // target is accepted.
    if (kind == 3 && selected_unit < UNIT_MAX && unit_table[selected_unit].stance == 1) grow = 2;
    w->blink_counter += grow;
    if (w->blink_counter > 15) {
        w->blink_counter = 0;
        w->blink_phase ^= 1;
    }
    draw_cursor(*w, x, y, size, on_object, kind);
    mouse_cursor_request = 1;
}

// Gives 1 on arrival and 0 while more input passes are needed, so it has to be called again until
// it gives 1.
int CUR_FollowTarget() {
    // The target is kept three cells from the border because input_axis takes the cursor no
    // further; a target on the edge would never be reached by walking.
    const int tx = std::max(0, std::min(std::max(int{cursor_target_x}, 3), map_width - 4));
    const int ty = std::max(0, std::min(std::max(int{cursor_target_y}, 3), map_height - 4));
    if ((event_fired && event_view_flag != 1) || cursor_slow_move || cursor_follow_animate ||
        cursor_follow_animate_once) {
        cursor_follow_animate_once = 0;
        cursor_follow_active = 1;
        cursor_follow_pad = 0;
        uint16_t bits = 0;
        const int cx = view_x + cursor_x;
        const int cy = view_y + cursor_y;
        if (tx < cx) bits |= PAD_LEFT;
        if (tx > cx) bits |= PAD_RIGHT;
        if (ty < cy) bits |= PAD_UP;
        if (ty > cy) bits |= PAD_DOWN;
        if (bits) {
            cursor_follow_pad = static_cast<uint16_t>(bits | button_assign[3]);
            return 0;
        }
        if (cursor_center_request && (!event_fired || event_view_flag == 1)) {
            const int ox = std::clamp(tx - 19, 0, std::max(0, map_width - VIEW_COLUMNS));
            const int oy = std::clamp(ty - 13, 0, std::max(0, map_height - VIEW_ROWS));
            if (ox < view_x) bits |= PAD_LEFT;
            if (ox > view_x) bits |= PAD_RIGHT;
            if (oy < view_y) bits |= PAD_UP;
            if (oy > view_y) bits |= PAD_DOWN;
            if (bits) {
                cursor_follow_pad = static_cast<uint16_t>(bits | button_assign[3]);
                // The cursor is already on the target here, and this mode keeps it on that map
                // cell while the view scrolls to bring it near the middle.
                cursor_move_mode = 0;
                return 0;
            }
        }
    } else {
        MAP_ScrollCenter(tx, ty);
    }
    cursor_slow_move = 0;
    cursor_move_mode = 1;
    cursor_follow_active = 0;
    cursor_center_request = 0;
    return 1;
}

void MAP_ScrollCenter(int x, int y) {
    std::memset(plane_scroll_regs_next, 0, sizeof plane_scroll_regs_next);
    std::memset(plane_scroll_regs, 0, sizeof plane_scroll_regs);
    shake_offset[0] = shake_offset[1] = 0;
    shake_offset_next[0] = shake_offset_next[1] = 0;
    auto axis = [](int c, int s, int l, uint16_t* origin, uint16_t* cursor) {
        c = std::min(std::max(c, 3), s - 4);
        // A map too small for its border still keeps the cursor on a cell of the map.
        c = std::max(0, std::min(c, s - 1));
        // With a 40-cell view on a 64-cell map, cell 30 gives origin 11 and cursor 19, while cell
        // 60 is held at the last origin 24 with the cursor at 36. An origin below 3 snaps to 0,
        // which also covers a map smaller than the view.
        int start = c - (l / 2 - 1);
        if (start > s - l) start = s - l;
        if (start < 3) {
            *origin = 0;
            *cursor = static_cast<uint16_t>(c);
        } else {
            *origin = static_cast<uint16_t>(start);
            *cursor = static_cast<uint16_t>(c - start);
        }
    };
    axis(x, map_width, VIEW_COLUMNS, &view_x, &cursor_x);
    axis(y, map_height, VIEW_ROWS, &view_y, &cursor_y);
    // Frames left over from an earlier scroll would push the planes off the new origin.
    CUR_ScrollStop();
    plane_scroll_regs_next[1] = {map_plane_position(1, 0, view_x),
                                 map_plane_position(1, 1, view_y)};
    plane_scroll_regs[1] = plane_scroll_regs_next[1];
    CUR_InitScroll();
}

void CUR_InitScroll() {
    for (int p = 0; p < PLANE_COUNT; ++p) {
        // Positions are computed afresh from the view origin, and the current and next values are
        // made equal so that no scroll shows in between.
        plane_positions_next[p] = {map_plane_position(p, 0, view_x),
                                   map_plane_position(p, 1, view_y)};
        plane_positions[p] = plane_positions_next[p];
    }
    CUR_DrawnPositionReset();
}
