/*
 * Runs the spell casts that event script opcodes ask for. An immediate cast leaves its state in
 * cast_spell, battle_pair[0] and the caster's waypoints[0], then sets EVW_SPELL. From there
 * EVT_SpellCastStep advances event_phase stage by stage until cast_end clears the bit. A planned
 * cast starts no sequence and only writes an intent into the unit's record. Teleports share the
 * sequence but branch off at the effect stage, and a full move goes through it twice, first as a
 * departure and then as an arrival.
 */
#include "combat/event_spell_casts.h"

#include "combat/magic_effects.h"
#include "combat/spell_costs.h"
#include "combat/spell_exec.h"
#include "combat/spell_results.h"
#include "combat/spell_table.h"
#include "combat/spell_targets.h"
#include "core/action_table.h"
#include "core/data_loader.h"
#include "core/event_interpreter.h"
#include "core/event_opcodes.h"
#include "core/scenario_flow.h"
#include "map/action_selection.h"
#include "map/map_cursor.h"
#include "map/map_view.h"
#include "map/move_range.h"
#include "map/unit_placement.h"
#include "map/unit_records.h"
#include "map/unit_sprites.h"
#include "ui/faces.h"

namespace {

constexpr uint8_t SPELL_TELEPORT = 32;
constexpr uint8_t INTENT_MAGIC = 2;
// As a teleport's point operand, keeps the unit's present cell as the destination.
constexpr uint8_t POINT_OWN_CELL = 255;
// Stored in the x byte of waypoints[0] to say that the other byte holds a unit index, not a y
// coordinate.
constexpr uint8_t WAYPOINT_UNIT = 255;

// Teleport modes of op 79.
constexpr uint8_t TELEPORT_ARRIVE = 0;
constexpr uint8_t TELEPORT_LEAVE = 1;
constexpr uint8_t TELEPORT_MOVE = 2;

// The cast's event phases.
enum : uint8_t {
    CAST_CAMERA_CASTER = 6,
    CAST_CAMERA_TARGET = 7,
    CAST_CAMERA_WAIT = 8,
    CAST_EFFECT = 9,
    CAST_APPLY = 10,
    CAST_RESULTS = 11,
    CAST_CARRIED_AWAY = 12,
    CAST_BROUGHT_IN = 13,
    CAST_TELEPORT_END = 14,
    // The values do not follow the running order: CAST_AREA comes between CAST_CAMERA_WAIT and
    // CAST_EFFECT.
    CAST_AREA = 15,
};

constexpr int32_t CURSOR_PLAIN = 0;
constexpr int32_t CURSOR_SPELL_AREA = 6;

// The search yields the dummy slot when no cursor action is running. That becomes null here, so
// callers must test the result before writing to it.
MapCursorWork* cursor_work() {
    ActionSlot* slot = ACT_Search(&CUR_MoveAct);
    return slot == &action_dummy_slot ? nullptr : action_work<MapCursorWork>(slot);
}

// Operands are stored high byte first: bytes 1 and 2 give 258.
uint16_t operand16(const uint8_t* o) { return static_cast<uint16_t>(o[0] << 8 | o[1]); }

void set_cell(uint8_t* cell, int x, int y) {
    cell[0] = static_cast<uint8_t>(x);
    cell[1] = static_cast<uint8_t>(y);
}

void hits_clear() {
    for (UnitRecord& u : unit_table) u.leader_hit = u.soldier_hit = 0;
}

// The target cell in waypoints[0] and cast_spell must be set before the first step runs, because
// the steps read both. The steps find the caster again through battle_pair[0].
void cast_begin(int caster) {
    const uint8_t c = static_cast<uint8_t>(caster);
    battle_units[0] = c;
    battle_pair[0] = c;
    effect_source_unit = c;
    event_wait_bits |= EVW_SPELL;
    event_phase = CAST_CAMERA_CASTER;
}

void cast_end() {
    event_phase = EVP_ACTIONS;
    event_wait_bits &= ~EVW_SPELL;
    cursor_unit_lookup_off = 0;
}

// Ops 75 and 76: the caster casts at the cell at once.
void cast_now(int caster, uint8_t spell, int x, int y) {
    cast_spell = spell;
    // Callers pass 0, 0 when they have no target, so a zero coordinate means there is nothing to
    // aim at. Returning before cast_begin leaves the wait bit unset and the event does not wait
    // for a cast that never starts.
    if (caster < 0 || x == 0 || y == 0) return;
    set_cell(unit_table[caster].waypoints[0], x, y);
    cast_begin(caster);
}

// Ops 77 and 78: the spell is cast in the unit's turn, without its MP cost.
void cast_planned(int unit, uint8_t spell, int wx, int wy) {
    // The caller must have checked the unit index, since it is used here without a test.
    UnitRecord& u = unit_table[unit];
    u.intent = INTENT_MAGIC;
    u.intent_code = spell;
    set_cell(u.waypoints[0], wx, wy);
    u.ai_params[0] |= AI_NO_MP_COST;
}

// The leader goes to the free spot nearest its cell; the map stays as it was.
void leader_free_spot(uint8_t u) {
    UNIT_MemberMapSet(u, 0, 1);
    UNIT_MemberMapSet(u, 0, 0);
}

void teleport(int unit, uint8_t mode, uint8_t p) {
    UnitRecord& u = unit_table[unit];
    const uint8_t i = static_cast<uint8_t>(unit);
    // A departure takes no destination, so waypoints[2] keeps its earlier contents in that mode.
    if (mode != TELEPORT_LEAVE) {
        int x = u.cell_x[0], y = u.cell_y[0];
        if (p != POINT_OWN_CELL) evt_point(p, &x, &y);
        set_cell(u.waypoints[2], x, y);
    }
    u.intent_args[0] = mode;
    u.intent_code = cast_spell = SPELL_TELEPORT;
    // An arriving unit is put on its destination cell before the cast begins, so the camera and
    // the effect already aim there.
    if (mode == TELEPORT_ARRIVE) {
        u.intent_code = cast_spell = SPELL_RELOCATE;
        u.cell_x[0] = u.waypoints[2][0];
        u.cell_y[0] = u.waypoints[2][1];
        leader_free_spot(i);
        u.flags &= ~UNIT_F_LEADER_ONLY;
        unit_event_state[i] = 0;
        // Member 0 is the leader, so soldiers take 1 to 8. A soldier_count of 5 revives members 1
        // to 5 with 10 hit points each, facing as the leader does.
        const int n = u.soldier_count < 8 ? u.soldier_count : 8;
        for (int m = 1; m <= n; ++m) {
            u.alive_mask |= member_bit_table[m];
            u.facing[m] = u.facing[0];
            u.hp[m] = 10;
        }
    }
    // Read after the placement above, so that an arrival aims at the cell the leader was given,
    // not the one requested.
    set_cell(u.waypoints[0], u.cell_x[0], u.cell_y[0]);
    cast_begin(unit);
}

bool camera_waits() { return (event_wait_bits & EVW_CAMERA) != 0; }

// Bit 15 is the end mark, so a negative result such as -1 ends the effect while 0 and 1 let it run
// on.
bool effect_ended(int16_t r) { return (static_cast<uint16_t>(r) & 0x8000) != 0; }

void cursor_to(int x, int y) {
    cursor_target_x = static_cast<uint8_t>(x);
    cursor_target_y = static_cast<uint8_t>(y);
}

void step_camera_target(UnitRecord& c, uint8_t s) {
    cursor_to(c.waypoints[0][0], c.waypoints[0][1]);
    cursor_center_request = 1;
    // With the top bit of the area byte clear, the hovered and selected units are dropped and the
    // cursor's unit lookup is switched off. step_area later switches the lookup off for all
    // spells.
    if ((spell_record(s).area & 0x80) == 0) {
        hovered_unit = 255;
        selected_unit = 255;
        cursor_unit_lookup_off = 1;
    } else {
        cursor_unit_lookup_off = 0;
    }
    if (MapCursorWork* w = cursor_work()) {
        w->mode = CURSOR_SPELL_AREA;
        w->size = 1;
    }
    event_wait_bits |= EVW_CAMERA;
    event_phase = CAST_CAMERA_WAIT;
}

void step_area(uint8_t ci, UnitRecord& c, uint8_t s) {
    if (MapCursorWork* w = cursor_work()) w->mode = CURSOR_PLAIN;
    // A teleport concerns only its caster, who is marked directly instead of through the area
    // grid.
    if (s == SPELL_TELEPORT || s == SPELL_RELOCATE) {
        c.leader_hit = 1;
    } else {
        MAP_CostGridClear(0);
        MAG_AreaMark(ci, s, c.waypoints[0][0], c.waypoints[0][1]);
    }
    map_view_mode = 3;
    if (MapCursorWork* w = cursor_work()) {
        w->target_x = view_x;
        w->target_y = view_y;
        w->follow_cells = 1;
    }
    cursor_unit_lookup_off = 1;
    EFF_MagicStart();
    event_phase = CAST_EFFECT;
}

void step_effect(uint8_t s) {
    if (s > SPELL_TELEPORT && s != SPELL_CANNON && s != SPELL_RELOCATE) {
        // No map effect for this spell: it is applied at once.
        cursor_unit_lookup_off = 0;
        map_view_mode = 0;
        event_phase = CAST_APPLY;
        return;
    }
    // The end of the effect is tested first. While a teleport effect still runs,
    // EFF_MagicSummonGo(0) is polled until it returns 1, and the phase that follows changes the
    // map and calls it with 1.
    if (effect_ended(EFF_MagicMain())) {
        map_view_mode = 0;
        event_phase = CAST_APPLY;
    } else if (s == SPELL_TELEPORT && EFF_MagicSummonGo(0) == 1) {
        event_phase = CAST_CARRIED_AWAY;
    } else if (s == SPELL_RELOCATE && EFF_MagicSummonGo(0) == 1) {
        event_phase = CAST_BROUGHT_IN;
    }
}

void step_teleport_end(uint8_t ci, UnitRecord& c) {
    if (!effect_ended(EFF_MagicMain())) return;
    cursor_unit_lookup_off = 0;
    map_view_mode = 0;
    hits_clear();
    // The spell test stops a move from repeating. The first pass ends with SPELL_TELEPORT and
    // restarts as SPELL_RELOCATE. The second ends with the mode still TELEPORT_MOVE but fails this
    // test and finishes.
    if (c.intent_args[0] == TELEPORT_MOVE && cast_spell != SPELL_RELOCATE) {
        // Carried away; the arrival at the destination follows as a cast of its own.
        c.cell_x[0] = c.waypoints[2][0];
        c.cell_y[0] = c.waypoints[2][1];
        // Both flags are cleared for the placement calls. UNIT_F_NOT_DEPLOYED is then set again,
        // so the unit stays off the map until CAST_BROUGHT_IN.
        c.flags &= ~(UNIT_F_GONE | UNIT_F_NOT_DEPLOYED);
        leader_free_spot(ci);
        c.flags |= UNIT_F_NOT_DEPLOYED;
        set_cell(c.waypoints[0], c.cell_x[0], c.cell_y[0]);
        c.intent_code = cast_spell = SPELL_RELOCATE;
        // Restarting without cast_end keeps EVW_SPELL set, so the event goes on waiting through
        // the arrival.
        event_phase = CAST_CAMERA_CASTER;
        return;
    }
    FACE_Init();
    cast_end();
}

}  // namespace

// Operand 0 is the spell, or the mode for a teleport. Operands 1 and 2 name the acting unit, and
// the target is either a unit in operands 3 and 4 or a point in operand 3. A negative index from
// evt_unit means no unit, and the action is then dropped.
void EVT_SpellCastAction(uint8_t opcode, const uint8_t operands[5]) {
    const uint8_t s = operands[0];
    const int unit = evt_unit(operand16(operands + 1));
    switch (opcode) {
    case OP_CAST_AT_UNIT: {
        const int target = evt_unit(operand16(operands + 3));
        const int x = target >= 0 ? unit_table[target].cell_x[0] : 0;
        const int y = target >= 0 ? unit_table[target].cell_y[0] : 0;
        cast_now(unit, s, x, y);
        break;
    }
    case OP_CAST_AT_POINT: {
        int x = 0, y = 0;
        evt_point(operands[3], &x, &y);
        cast_now(unit, s, x, y);
        break;
    }
    case OP_PLAN_CAST_UNIT: {
        const int target = evt_unit(operand16(operands + 3));
        if (unit >= 0 && target >= 0) cast_planned(unit, s, WAYPOINT_UNIT, target);
        break;
    }
    case OP_PLAN_CAST_POINT: {
        int x = 0, y = 0;
        evt_point(operands[3], &x, &y);
        if (unit >= 0) cast_planned(unit, s, x, y);
        break;
    }
    case OP_TELEPORT:
        if (unit >= 0) teleport(unit, s, operands[3]);
        break;
    default: break;
    }
}

void EVT_SpellCastStep() {
    const uint8_t ci = battle_pair[0];
    // A caster index out of range ends the cast, so the event is not left waiting on it.
    if (ci >= UNIT_MAX) {
        cast_end();
        return;
    }
    UnitRecord& c = unit_table[ci];
    const uint8_t s = cast_spell;
    switch (event_phase) {
    case CAST_CAMERA_CASTER:
        // The load is requested at the first stage, and CAST_AREA holds the sequence until
        // DLOAD_main returns 1.
        SCEN_ScenDataCheck(LOAD_BANK2_HALF2);
        DLOAD_main();
        cursor_to(c.cell_x[0], c.cell_y[0]);
        event_view_flag = 1;
        event_wait_bits |= EVW_CAMERA;
        event_phase = CAST_CAMERA_TARGET;
        break;
    case CAST_CAMERA_TARGET:
        if (!camera_waits()) step_camera_target(c, s);
        break;
    case CAST_CAMERA_WAIT:
        if (!camera_waits()) event_phase = CAST_AREA;
        break;
    case CAST_AREA:
        if (!camera_waits() && DLOAD_main() == 1) step_area(ci, c, s);
        break;
    case CAST_EFFECT: step_effect(s); break;
    case CAST_APPLY:
        MAG_Exec(ci, s, 2);
        MAG_MpCheck(ci, s, 1);
        // The hit marks are dropped only once the spell has been applied, which leaves none behind
        // for the next cast.
        hits_clear();
        FACE_Init();
        event_phase = CAST_RESULTS;
        break;
    case CAST_RESULTS:
        // The event resumes only when the result display action is gone.
        if (ACT_Search(&MAG_ResultDispAct) == &action_dummy_slot) cast_end();
        break;
    case CAST_CARRIED_AWAY:
        // Leaving and arriving mirror each other: here the map is updated before the unit is
        // flagged as off it, while CAST_BROUGHT_IN clears the flags first.
        UNIT_MapOccupySet(ci, 1, 0);
        c.flags |= UNIT_F_NOT_DEPLOYED;
        EFF_MagicSummonGo(1);
        event_phase = CAST_TELEPORT_END;
        break;
    case CAST_BROUGHT_IN:
        c.flags &= ~(UNIT_F_GONE | UNIT_F_NOT_DEPLOYED);
        UNIT_MapOccupySet(ci, 1, 1);
        EFF_MagicSummonGo(1);
        event_phase = CAST_TELEPORT_END;
        break;
    case CAST_TELEPORT_END: step_teleport_end(ci, c); break;
    default: cast_end(); break;
    }
}
