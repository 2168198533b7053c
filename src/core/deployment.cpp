/*
 * Runs the placing of heroes before a battle as a state machine: each DEPLOY_Main call does one
 * step of deploy_state, and a finished placement or a cancel in state_choose ends it. Cursor jumps
 * go through follow, which parks the next state in deploy_resume until the cursor has arrived. A
 * placement is recorded in three places that have to agree: the unit of the deployment square, the
 * unit's UNIT_F_NOT_DEPLOYED flag and the occupancy map. The state stays at DEPLOY_CHOOSE when the
 * step ends, so DEPLOY_Reset has to come before the next deployment.
 */
#include "core/deployment.h"

#include <algorithm>

#include "core/core.h"
#include "core/flow_support.h"
#include "core/turn_steps.h"
#include "map/map_cursor.h"
#include "map/map_view.h"
#include "map/move_range.h"
#include "map/stage_setup.h"
#include "map/unit_placement.h"
#include "map/unit_records.h"
#include "media/sound_control.h"
#include "ui/menu_cursor.h"
#include "ui/message_window.h"
#include "ui/options.h"
#include "ui/preparation.h"
#include "ui/unit_panel.h"

int32_t deploy_state = 0;
int32_t deploy_resume = 0;
uint8_t deploy_auto_unit = 0;
uint8_t deploy_auto_square = 0;

namespace {

// In deploy_squares this value means that no unit stands on the square; in the occupancy map it is
// an empty cell.
constexpr uint8_t FREE = 255;
// Free squares are written into the occupancy map as this value plus the square's index, so square
// 3 is 131.
constexpr uint8_t SQUARE_MARK = 128;

// The counts the stage set-up wrote, kept within the lists they count.
int square_count() { return std::min<int>(deploy_square_count, DEPLOY_SQUARE_MAX); }
int unit_count() { return std::min<int>(deploy_unit_count, DEPLOY_UNIT_MAX); }

bool valid_unit(uint8_t u) { return u < UNIT_MAX; }

// Without cursor work the index is dropped and cursor_square reads 0.
void set_cursor_square(int square) {
    if (MapCursorWork* w = cursor_work()) w->deploy_square = static_cast<uint8_t>(square);
}

int cursor_square() {
    const MapCursorWork* w = cursor_work();
    return w ? w->deploy_square : 0;
}

// Sets the cursor going towards a cell. DEPLOY_Main stays in DEPLOY_FOLLOW until CUR_FollowTarget
// reports the arrival, then goes on with resume.
void follow(int x, int y, int32_t resume) {
    cursor_follow_cell(x, y);
    deploy_resume = resume;
    deploy_state = DEPLOY_FOLLOW;
}

// Compares with the whole mask, so a button assigned to several pad bits needs all of them down.
bool held(int button) { return (pad_held & button_assign[button]) == button_assign[button]; }

int square_of_unit(uint8_t u) {
    for (int i = 0; i < square_count(); ++i)
        if (deploy_squares[i].unit == u) return i;
    return -1;
}

int first_free_square() {
    for (int i = 0; i < square_count(); ++i)
        if (deploy_squares[i].unit == FREE) return i;
    return -1;
}

bool not_deployed(uint8_t u) {
    return valid_unit(u) && (unit_table[u].flags & UNIT_F_NOT_DEPLOYED) != 0;
}

bool some_hero_undeployed() {
    for (int i = 0; i < unit_count(); ++i)
        if (not_deployed(deploy_units[i].unit)) return true;
    return false;
}

// Picks where the cursor begins: the chosen hero's own square, or the first free square when the
// hero is not deployed. Without a square or a valid hero the cursor stays where it is.
void state_start() {
    const uint8_t hero = selected_commander;
    if (square_count() > 0 && valid_unit(hero)) {
        if (DEPLOY_FixedCheck() != 0) {
            // The cursor goes to the fixed hero's own cell, not to a square. Storing the last
            // index makes the next press of Y wrap to square 0: with 5 squares, (4 + 1) % 5 = 0.
            set_cursor_square(square_count() - 1);
            follow(unit_table[hero].cell_x[0], unit_table[hero].cell_y[0], DEPLOY_CHOOSE);
            return;
        }
        const int s = not_deployed(hero) ? first_free_square() : square_of_unit(hero);
        if (s >= 0) {
            set_cursor_square(s);
            follow(deploy_squares[s].x, deploy_squares[s].y, DEPLOY_CHOOSE);
            return;
        }
    }
    deploy_state = DEPLOY_CHOOSE;
}

// The square under cell (x, y) for a confirm, or -1.
int square_at(int x, int y, uint8_t under) {
    for (int i = 0; i < square_count(); ++i) {
        if (i == 0) {
            if (under == SQUARE_MARK) return 0;
            // Asked once, before the cell comparisons: a leader wider than the square can be
            // pointed at outside its 2 x 2 cells and still give its square. pos_member must still
            // be the one set by the caller's UNIT_PosSearch for this cell.
            if (valid_unit(under) && pos_member == 0) {
                const int j = square_of_unit(under);
                if (j >= 0) return j;
            }
        }
        const DeploySquare& s = deploy_squares[i];
        // A square covers 2 x 2 cells from its upper left one. With a square at (10, 4), cell (11,
        // 5) matches through x - 1 and y - 1.
        if ((s.x == x || s.x == x - 1) && (s.y == y || s.y == y - 1)) return i;
    }
    return -1;
}

// Puts the chosen hero on square i; the units its footprint covers are moved to free cells.
void place_hero(uint8_t hero, int i) {
    // The hero may already stand on another square. That one is given back and marked free first,
    // otherwise the hero would be listed on two squares.
    for (int j = 0; j < square_count(); ++j) {
        if (deploy_squares[j].unit != hero) continue;
        UNIT_MapOccupySet(hero, 1, 0);
        deploy_squares[j].unit = FREE;
        DEPLOY_SquareMark(j, 1);
    }
    UnitRecord& h = unit_table[hero];
    h.flags &= ~UNIT_F_NOT_DEPLOYED;
    h.cell_x[0] = deploy_squares[i].x;
    h.cell_y[0] = deploy_squares[i].y;
    // The troop is rebuilt in full: soldiers 1 to soldier_count, at most 8, are set alive with 10
    // hp each.
    h.alive_mask = 0;
    for (int m = 1; m <= std::min<int>(h.soldier_count, 8); ++m) {
        h.alive_mask |= member_bit_table[m];
        h.hp[m] = 10;
    }
    // The footprint is at most 4 x 4 cells, so 16 pairs hold every unit member it can cover.
    constexpr int PAIRS_MAX = 16;
    uint8_t pairs[PAIRS_MAX][2];
    int count = 0;
    const int size = std::clamp<int>(h.leader_size, 1, 4);
    for (int dy = 0; dy < size; ++dy) {
        for (int dx = 0; dx < size; ++dx) {
            const uint8_t u = UNIT_PosSearch(h.cell_x[0] + dx, h.cell_y[0] + dy);
            if (!valid_unit(u)) continue;
            // pos_member is a side result of UNIT_PosSearch and has to be read before the next
            // search replaces it.
            const uint8_t m = pos_member;
            bool seen = false;
            // A member that covers several cells is found once per cell but must be lifted and set
            // down once.
            for (int k = 0; k < count; ++k) seen = seen || (pairs[k][0] == u && pairs[k][1] == m);
            if (!seen && count < PAIRS_MAX) {
                pairs[count][0] = u;
                pairs[count][1] = m;
                ++count;
            }
        }
    }
    // The order matters: the covered members leave the map, the hero takes the cells, and only
    // then are the members set again, so they find the hero's cells already occupied.
    for (int k = 0; k < count; ++k) UNIT_MemberMapSet(pairs[k][0], pairs[k][1], 0);
    UNIT_MapOccupySet(hero, 1, 1);
    for (int k = 0; k < count; ++k) UNIT_MemberMapSet(pairs[k][0], pairs[k][1], 3);
    deploy_squares[i].unit = hero;
}

// A confirm on the cell; 1 when the step ends.
uint8_t confirm(int x, int y, uint8_t under) {
    const uint8_t hero = selected_commander;
    const int i = square_at(x, y, under);
    bool on_square = i >= 0 && valid_unit(hero);
    // A fixed hero cannot be moved. On an empty square the confirm does nothing, on an occupied
    // one it falls through to looking at what is there.
    if (on_square && DEPLOY_FixedCheck() != 0) {
        if (deploy_squares[i].unit == FREE) return 0;
        on_square = false;
    }
    if (on_square) {
        se_play(SOUND_DECIDE, 1);
        const uint8_t there = deploy_squares[i].unit;
        // Confirming the hero's present square keeps the placement and ends the step.
        if (there == hero) return 1;
        // The unit that held the square is taken off the map and becomes undeployed; it does not
        // get the hero's former square.
        if (valid_unit(there)) {
            UNIT_MapOccupySet(there, 1, 0);
            unit_table[there].flags |= UNIT_F_NOT_DEPLOYED;
        } else {
            DEPLOY_SquareMark(i, 0);
        }
        place_hero(hero, i);
        return 1;
    }
    // DEPLOY_LOOK searches the cell again itself, and returns at once to DEPLOY_CHOOSE if no valid
    // unit is there. Cursor input stays off until look_done.
    if (under != FREE) {
        se_play(SOUND_DECIDE, 1);
        deploy_state = DEPLOY_LOOK;
        cursor_input_on = 0;
    }
    return 0;
}

void next_target() {
    se_play(SOUND_MOVE, 1);
    if (square_count() > 0) {
        const int s = (cursor_square() + 1) % square_count();
        set_cursor_square(s);
        follow(deploy_squares[s].x, deploy_squares[s].y, DEPLOY_CHOOSE);
        return;
    }
    MapCursorWork* w = cursor_work();
    const int last = w ? w->last_own_unit : 0;
    // With no squares, Y cycles through the units of side 1 that are in play. The search starts
    // after the last one shown and wraps; k runs up to UNIT_MAX so that the last one itself is
    // tried at the end.
    for (int k = 1; k <= UNIT_MAX; ++k) {
        const int u = (last + k) % UNIT_MAX;
        const UnitRecord& r = unit_table[u];
        if (r.side != 1 || (r.flags & UNIT_OUT_OF_PLAY) != 0) continue;
        if (w) w->last_own_unit = static_cast<uint8_t>(u);
        follow(r.cell_x[0], r.cell_y[0], DEPLOY_CHOOSE);
        return;
    }
}

uint8_t state_choose() {
    const int x = view_x + cursor_x;
    const int y = view_y + cursor_y;
    SCEN_MouseCursor();
    if (button_pressed(BUTTON_CONFIRM)) return confirm(x, y, UNIT_PosSearch(x, y));
    if (button_pressed(BUTTON_CANCEL)) {
        se_play(SOUND_CANCEL, 1);
        return 1;
    }
    if (button_pressed(BUTTON_Y)) {
        next_target();
        return 0;
    }
    // Y is one of the three buttons, so the step in which it is pressed moves the cursor first.
    // The automatic placing begins in a later step, if all three are still held.
    if (held(BUTTON_X) && held(BUTTON_Y) && held(BUTTON_Z) && some_hero_undeployed()) {
        se_play(SOUND_DECIDE, 1);
        deploy_state = DEPLOY_AUTO;
    }
    return 0;
}

void look_done() {
    selected_unit = 255;
    cursor_input_on = 1;
    deploy_state = DEPLOY_CHOOSE;
    PANEL_Close();
}

void state_look() {
    const int x = view_x + cursor_x;
    const int y = view_y + cursor_y;
    // The value 255 marks the first step of a look: the unit is searched and its panel set up
    // once. look_done puts 255 back for the next look.
    if (selected_unit == 255) {
        selected_unit = UNIT_PosSearch(x, y);
        selected_member = pos_member;
        if (!valid_unit(selected_unit)) {
            look_done();
            return;
        }
        PANEL_UnitInfoSet(&unit_table[selected_unit], 0);
    }
    UnitRecord* u = &unit_table[selected_unit];
    if (selected_member == 0) PANEL_FaceDisp(u);
    if (u->side != 1) {
        // Automatic closing is off while the message of a unit of another side runs over several
        // steps, and is switched on again when MSG_EnemyUnit returns 1.
        message_window_auto_close = 0;
        if (MSG_EnemyUnit(u) != 1) return;
        message_window_auto_close = 1;
        look_done();
        return;
    }
    if (button_pressed(BUTTON_CONFIRM) || button_pressed(BUTTON_CANCEL)) {
        se_play(SOUND_CANCEL, 1);
        look_done();
    }
}

// Chooses the next undeployed hero and the first free square, and keeps both in globals because
// the placing happens several steps later. When heroes or squares run out, control goes back to
// the player.
void state_auto() {
    for (int k = 0; k < unit_count(); ++k) {
        const uint8_t u = deploy_units[k].unit;
        if (!not_deployed(u)) continue;
        const int s = first_free_square();
        if (s < 0) continue;
        deploy_auto_unit = u;
        deploy_auto_square = static_cast<uint8_t>(s);
        follow(deploy_squares[s].x, deploy_squares[s].y, DEPLOY_AUTO_WAIT1);
        return;
    }
    deploy_state = DEPLOY_CHOOSE;
}

void state_auto_place() {
    const int s = deploy_auto_square;
    const uint8_t u = deploy_auto_unit;
    if (s < square_count() && valid_unit(u)) {
        // Clearing the mark writes empty cells, so it has to come before the hero's occupancy is
        // set or it would wipe the hero off the map.
        DEPLOY_SquareMark(s, 0);
        unit_table[u].flags &= ~UNIT_F_NOT_DEPLOYED;
        unit_table[u].cell_x[0] = deploy_squares[s].x;
        unit_table[u].cell_y[0] = deploy_squares[s].y;
        UNIT_MapOccupySet(u, 1, 1);
        deploy_squares[s].unit = u;
    }
    // Back to DEPLOY_AUTO for the next hero. The cleared flag and the filled square keep this pair
    // from being chosen again.
    deploy_state = DEPLOY_AUTO;
}

}  // namespace

void DEPLOY_Reset() { deploy_state = DEPLOY_START; }

void DEPLOY_SquareMark(int square, int on) {
    if (square < 0 || square >= square_count()) return;
    const DeploySquare& s = deploy_squares[square];
    const int w = map_grid_width();
    const int h = map_grid_height();
    // Cells beyond the right or bottom edge are skipped, since x past the width would land in the
    // next row of the map.
    for (int y = s.y; y < s.y + 2; ++y)
        for (int x = s.x; x < s.x + 2; ++x)
            if (x < w && y < h)
                occupancy_map[y * w + x] = on ? static_cast<uint8_t>(SQUARE_MARK + square) : FREE;
}

uint8_t DEPLOY_FixedCheck() {
    for (int i = 0; i < unit_count(); ++i)
        if (deploy_units[i].unit == selected_commander) return deploy_units[i].fixed;
    // A hero missing from the list counts as fixed, so confirm will not place it.
    return 1;
}

uint8_t DEPLOY_Main() {
    uint8_t done = 0;
    switch (deploy_state) {
    case DEPLOY_START: state_start(); break;
    case DEPLOY_CHOOSE: done = state_choose(); break;
    case DEPLOY_LOOK: state_look(); break;
    case DEPLOY_FOLLOW:
        if (CUR_FollowTarget() != 0) {
            CUR_InitScroll();
            deploy_state = deploy_resume;
        }
        break;
    case DEPLOY_AUTO: state_auto(); break;
    // The two wait states each use up one call, a short pause between the cursor's arrival and the
    // hero's appearance.
    case DEPLOY_AUTO_WAIT1: deploy_state = DEPLOY_AUTO_WAIT2; break;
    case DEPLOY_AUTO_WAIT2: deploy_state = DEPLOY_AUTO_PLACE; break;
    case DEPLOY_AUTO_PLACE: state_auto_place(); break;
    default: deploy_state = DEPLOY_CHOOSE; break;
    }
    // Only state_choose can report the end, after a placement or a cancel.
    if (done) cursor_enabled = 0;
    return done;
}
