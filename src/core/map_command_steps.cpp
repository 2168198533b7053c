/*
 * Runs spells, items and summons on the map, and the events, level-ups and item drops after an
 * action, as a state machine. CMD_FlowStep runs the step named by flow_step; a step still waiting
 * for a prompt, event, load or effect leaves flow_step alone and so starts again from its top at
 * the next call. The steps share the acting unit in battle_pair[0], the spell in cast_spell and
 * the target cell in that unit's waypoints[0]. A hand-aimed spell passes through announcement,
 * range, aim, area confirmation, events, effect, application and results; ai_decision 3 goes from
 * the announcement straight to a cast at the stored target.
 */
#include "core/map_command_steps.h"

#include "combat/item_store.h"
#include "combat/item_table.h"
#include "combat/magic_effects.h"
#include "combat/spell_costs.h"
#include "combat/spell_exec.h"
#include "combat/spell_results.h"
#include "combat/spell_table.h"
#include "combat/spell_targets.h"
#include "core/action_table.h"
#include "core/core.h"
#include "core/data_loader.h"
#include "core/data_prepare.h"
#include "core/flow_support.h"
#include "core/scenario_flow.h"
#include "core/turn_steps.h"
#include "map/action_selection.h"
#include "map/map_cursor.h"
#include "map/map_view.h"
#include "map/move_phase.h"
#include "map/move_range.h"
#include "map/summons.h"
#include "map/unit_params.h"
#include "map/unit_placement.h"
#include "map/unit_records.h"
#include "map/unit_sprites.h"
#include "media/sound_control.h"
#include "ui/command_pages.h"
#include "ui/faces.h"
#include "ui/menu_cursor.h"
#include "ui/message_window.h"
#include "ui/options.h"
#include "ui/result_reports.h"

namespace {

// Teleport runs as two spells. 32 picks the unit up, step_carried then switches cast_spell to
// SPELL_RELOCATE while the landing cell is chosen, and step_arrival switches back to 32 before the
// spell is applied.
constexpr uint8_t SPELL_TELEPORT = 32;
// This one has no map effect: step_cast_events does not start one and step_effect goes straight on
// to the application.
constexpr uint8_t SPELL_RANDOM_SUMMON = 33;

constexpr uint16_t REPORT_ITEM_OBTAINED = 15;
constexpr uint16_t REPORT_END = 0xFFFF;
constexpr uint16_t NO_STORE_INDEX = 0xFFFF;

// Cursor modes of the steps.
constexpr int32_t CURSOR_PLAIN = 0;
constexpr int32_t CURSOR_SPELL_TARGET = 2;
constexpr int32_t CURSOR_SPELL_AREA = 6;

constexpr uint8_t TARGET_VALID = 2;

void cursor_plain() {
    cursor_mode(CURSOR_PLAIN);
    cursor_size(1);
}

// The unit carried by Teleport, kept in the cursor work while it is aimed; 255 without one.
uint8_t carried_unit() {
    // Both numbers are range-checked, so callers need to test for 255 alone before they index
    // unit_table.
    const uint8_t u = battle_pair[0] < UNIT_MAX ? unit_table[battle_pair[0]].waypoints[1][0] : 255;
    return u < UNIT_MAX ? u : 255;
}

// Indexes without a check. CMD_FlowStep ends the action before a spell step runs with
// battle_pair[0] out of range, and a new step that calls this must lie behind the same guard.
UnitRecord& acting() { return unit_table[battle_pair[0]]; }

int target_x() { return acting().waypoints[0][0]; }
int target_y() { return acting().waypoints[0][1]; }

// The view centres on the spell's cell and the flow waits for the cursor there before the cast.
void cast_at(int x, int y) {
    map_view_mode = 2;
    cursor_follow_cell(x, y);
    cursor_center_request = 1;
    to_cursor_wait(FLOW_SPELL_BEFORE_CAST);
}

void to_free_cursor() {
    map_view_mode = 0;
    flow_step = FLOW_FREE_CURSOR;
}

// Leaves the aiming with the sound: the range window closes and the plain cursor looks up units
// again. In the orders phase the spell is only ordered, to be cast when the unit acts: the flow
// goes back to the free cursor and this is true.
bool aim_leave(uint16_t sound) {
    se_play(sound, 1);
    SCEN_FullWinClose();
    cursor_unit_lookup_off = 0;
    cursor_plain();
    // On true the caller must return at once; setting another step would overwrite the free cursor
    // chosen here.
    if (operations_phase != 0) return false;
    to_free_cursor();
    return true;
}

bool is_summon(uint8_t s) { return s >= SPELL_SUMMON_FIRST && s <= SPELL_SUMMON_LAST; }

// The spells that act on the one unit at their target cell.
bool single_target(uint8_t s) { return s == 0 || s == 2 || s == 4 || s == 6 || s == 14; }

bool confirm_pressed() { return button_pressed(BUTTON_CONFIRM); }
bool cancel_pressed() { return button_pressed(BUTTON_CANCEL); }

// A spell whose area byte has bit 7 keeps the unit look-up under the cursor; any other stops it
// while the spell is aimed.
void lookup_rule(uint8_t s) {
    if ((spell_record(s).area & 0x80) != 0) {
        cursor_unit_lookup_off = 0;
    } else {
        // With the look-up stopped nothing under the cursor replaces these numbers, so a unit
        // hovered earlier is dropped here.
        hovered_unit = 255;
        selected_unit = 255;
        cursor_unit_lookup_off = 1;
    }
}

// The hit marks tell which units and members an effect touches. step_pick_up takes the unit to
// carry from them, so marks left from an earlier spell would make it lift the wrong one.
void hits_clear() {
    for (UnitRecord& u : unit_table) u.leader_hit = u.soldier_hit = 0;
}

// After its action a unit with a second action pending (special act 17) may act once more;
// any other has acted.
void mark_done(UnitRecord& u) {
    // The value goes from 1 to 2 and the flag stays clear, so the unit can be chosen once more.
    // After that second action the value is no longer 1 and the flag is set.
    if (u.turn_effects[5] == 1)
        u.turn_effects[5] = 2;
    else
        u.flags |= UNIT_F_ACTED;
}

// The action ends without an effect: the unit has acted.
void end_without_effect() {
    cursor_plain();
    cursor_unit_lookup_off = 0;
    // Set directly and not through mark_done, so the unit counts as having acted whatever
    // turn_effects[5] holds.
    acting().flags |= UNIT_F_ACTED;
    ai_decision = 0;
    UNIT_SpColRefresh();
    flow_step = FLOW_NEXT_ACTION;
}

// Handles one item per pass. SCEN_DropItemCheck takes the item off its carrier, and the report or
// discard step comes back here, so the loop ends when pending_item stays 0.
void step_drop_check() {
    pending_item = 0;
    SCEN_DropItemCheck();
    if (pending_item == 0) {
        flow_step = FLOW_NEXT_ACTION;
        return;
    }
    unit_message_list[0] = REPORT_ITEM_OBTAINED;
    unit_message_list[1] = pending_item;
    unit_message_list[2] = REPORT_END;
    flow_step = FLOW_DROP_REPORT;
}

void step_drop_report() {
    if (TALK_ResultReport(unit_message_list) != 1) return;
    // The first free store entry takes the item, without an owner. With no entry free the flow
    // asks for a discard instead.
    for (ItemStoreEntry& e : item_store) {
        if (e.item_id != ITEM_STORE_EMPTY) continue;
        e = {pending_item, ITEM_NO_OWNER};
        flow_step = FLOW_DROP_CHECK;
        return;
    }
    flow_step = FLOW_DROP_DISCARD;
}

void step_announce() {
    const uint8_t s = cast_spell;
    if (ai_decision != 3) message_window_auto_close = 0;
    // ai_decision 4 takes precedence over Self-Destruct, which gets its own mode for the message.
    const uint8_t mode = ai_decision == 4 ? 1 : s == SPELL_SELF_DESTRUCT ? 2 : 0;
    // The cannon has no announcement, so its test comes first and MSG_SpellDone is not called for
    // it.
    if (s != SPELL_CANNON && MSG_SpellDone(s, mode) != 1) return;
    message_window_auto_close = 1;
    if (is_summon(s)) {
        flow_step = FLOW_SUMMON_CONFIRM;
        MAP_CostGridClear(RANGE_MARK);
        cursor_mode(CURSOR_SPELL_AREA);
    } else {
        flow_step = FLOW_SPELL_RANGE;
    }
    // The steps set above serve a spell aimed by hand. With ai_decision 3 the target is already in
    // waypoints[0], so the area is marked here and the flow goes to the cursor wait instead.
    if (ai_decision != 3) return;
    MAP_CostGridClear(0);
    MAG_AreaMark(battle_pair[0], s, static_cast<uint8_t>(target_x()),
                 static_cast<uint8_t>(target_y()));
    lookup_rule(s);
    cursor_size(1);
    if (s != SPELL_CANNON) {
        cursor_mode(CURSOR_SPELL_AREA);
        cast_at(target_x(), target_y());
        return;
    }
    // The cannon's band is aimed at the row three above the bottom of the map.
    map_view_mode = 0;
    cursor_follow_animate = 1;
    cursor_follow_cell(target_x(), map_height - 3);
    cursor_mode(CURSOR_SPELL_TARGET);
    // This is the first of two cursor moves: step_cannon_aimed follows with the move to the target
    // cell itself.
    to_cursor_wait(FLOW_CANNON_AIMED);
}

// Builds the whole aiming state anew, because it is entered from the announcement, from a
// cancelled area confirmation, from a declined cancel prompt and from both halves of Teleport.
void step_range() {
    UnitRecord& a = acting();
    map_view_mode = 0;
    cursor_hover_on = 1;
    MAP_CostGridClear(0);
    MAG_RangeMark(battle_pair[0], cast_spell);
    // Self-Destruct needs no aiming: the unit's own cell becomes the target and the range window
    // is not opened.
    if (cast_spell == SPELL_SELF_DESTRUCT) {
        a.waypoints[0][0] = a.cell_x[0];
        a.waypoints[0][1] = a.cell_y[0];
        map_view_mode = 2;
        flow_step = FLOW_SPELL_BEFORE_CAST;
        return;
    }
    range_fill_size = 1;
    SCEN_FullWinOpen();
    cursor_input_on = 1;
    lookup_rule(cast_spell);
    const uint8_t carried = carried_unit();
    // While a unit is carried, the cursor takes the size of its leader in place of a single cell.
    if (cast_spell == SPELL_RELOCATE && carried != 255) {
        cursor_mode(CURSOR_SPELL_AREA);
        cursor_size(unit_table[carried].leader_size);
    } else {
        cursor_mode(CURSOR_SPELL_TARGET);
        cursor_size(1);
    }
    flow_step = FLOW_SPELL_AIM;
}

// The carried unit goes down at the cell: its soldiers' cells are worked out on the map and it
// is lifted again until the effect sets it down.
void put_down_prepare(uint8_t u, int x, int y) {
    UnitRecord& c = unit_table[u];
    c.cell_x[0] = static_cast<uint8_t>(x);
    c.cell_y[0] = static_cast<uint8_t>(y);
    c.flags &= ~UNIT_F_NOT_DEPLOYED;
    UNIT_MapOccupySet(u, 1, 1);
    UNIT_MapOccupySet(u, 1, 0);
    c.flags |= UNIT_F_NOT_DEPLOYED;
    hits_clear();
    // The effect is to touch the caster's leader and the carried unit with its living soldiers, so
    // the old marks are cleared first and these set.
    acting().leader_hit = 1;
    c.leader_hit = 1;
    c.soldier_hit = c.alive_mask;
}

void aim_confirm() {
    // The cursor position is relative to the view: with view_x 12 and cursor_x 5 the map column is
    // 17.
    int x = view_x + cursor_x;
    int y = view_y + cursor_y;
    const uint8_t s = cast_spell;
    if (MAG_TargetCheck(battle_pair[0], s, static_cast<uint8_t>(x), static_cast<uint8_t>(y)) !=
        TARGET_VALID) {
        se_play(SOUND_REFUSED, 2);
        return;
    }
    se_play(SOUND_DECIDE, 1);
    // Teleport can be aimed at a soldier as well; the target then becomes the cell of that unit's
    // leader.
    if (s == SPELL_TELEPORT && cursor_unit < UNIT_MAX) {
        x = unit_table[cursor_unit].cell_x[0];
        y = unit_table[cursor_unit].cell_y[0];
    }
    acting().waypoints[0][0] = static_cast<uint8_t>(x);
    acting().waypoints[0][1] = static_cast<uint8_t>(y);
    // Other spells show their area and need a second confirmation. The landing cell of a carried
    // unit is taken at once, after its soldiers' cells have been prepared.
    if (s != SPELL_RELOCATE) {
        MAP_CostGridClear(0);
        MAG_AreaMark(battle_pair[0], s, static_cast<uint8_t>(x), static_cast<uint8_t>(y));
        map_view_mode = 1;
        range_fill_size = 1;
        SCEN_FullWinOpen();
        cursor_mode(CURSOR_SPELL_AREA);
        flow_step = FLOW_SPELL_AREA_CONFIRM;
        return;
    }
    cursor_unit_lookup_off = 0;
    cursor_plain();
    const uint8_t u = carried_unit();
    if (u != 255) put_down_prepare(u, x, y);
    SCEN_FullWinClose();
    cast_at(x, y);
}

void aim_cancel() {
    if (aim_leave(SOUND_CANCEL)) return;
    // The carried unit must go back on the map before anything else is chosen, so this cancel
    // leads to step_put_cancel and not to the prompt.
    if (cast_spell == SPELL_RELOCATE) {
        flow_step = FLOW_TELEPORT_PUT_CANCEL;
        return;
    }
    cursor_follow_cell(acting().cell_x[0], acting().cell_y[0]);
    to_cursor_wait(FLOW_SPELL_CANCEL_ASK);
}

void step_aim() {
    SCEN_MouseCursor();
    if (confirm_pressed())
        aim_confirm();
    else if (cancel_pressed())
        aim_cancel();
}

void step_area_confirm() {
    SCEN_MouseCursor();
    if (confirm_pressed()) {
        // When aim_leave returns true the spell is only ordered: its target stays in waypoints[0]
        // and nothing is cast now.
        if (!aim_leave(SOUND_DECIDE)) cast_at(target_x(), target_y());
    } else if (cancel_pressed()) {
        se_play(SOUND_CANCEL, 1);
        map_view_mode = 0;
        flow_step = FLOW_SPELL_RANGE;
    }
}

void step_cancel_ask(bool summon) {
    int answer = 0;
    if (CMD_MagicCancelConfirm(&answer) != 1) return;
    // The answer counts once the prompt has returned 1. An answer of 1 gives the action up; any
    // other resumes the aiming or the summon confirmation.
    if (answer != 1) {
        flow_step = summon ? FLOW_SUMMON_CONFIRM : FLOW_SPELL_RANGE;
        return;
    }
    if (summon) {
        cursor_plain();
        acting().flags |= UNIT_F_ACTED;
    } else {
        cursor_mode(CURSOR_PLAIN);
        // A cancelled spell goes through mark_done, so a pending second action survives it, while
        // a cancelled summon sets the acted flag directly.
        mark_done(acting());
    }
    cursor_unit_lookup_off = 0;
    ai_decision = 0;
    UNIT_SpColRefresh();
    flow_step = FLOW_NEXT_ACTION;
    if (!summon) FACE_Init();
}

void step_summon_confirm() {
    UnitRecord& a = acting();
    hovered_unit = 255;
    selected_unit = 255;
    cursor_unit_lookup_off = 1;
    cursor_input_on = 1;
    cursor_size(a.leader_size);
    SCEN_MouseCursor();
    if (confirm_pressed()) {
        se_play(SOUND_DECIDE, 1);
        // The unit's earlier summon leaves before the new one comes.
        const uint16_t earlier = static_cast<uint16_t>(a.character_id | SUMMON_ID_BIT);
        // A summon carries its summoner's character_id with SUMMON_ID_BIT added, which is how it
        // is found. Its cells are freed while the record still describes it, and the record is
        // emptied afterwards, all before UNIT_SummonMake runs.
        for (int i = 0; i < UNIT_MAX; ++i) {
            UnitRecord& u = unit_table[i];
            if ((u.flags & UNIT_F_EMPTY) != 0 || u.character_id != earlier) continue;
            UNIT_MapOccupySet(static_cast<uint8_t>(i), 1, 0);
            u.flags = UNIT_F_EMPTY;
        }
        const uint8_t s = UNIT_SummonMake(battle_pair[0]);
        // A number outside the table means that no summon was made, and the action ends here.
        if (s >= UNIT_MAX) {
            end_without_effect();
            return;
        }
        // The new unit's number is kept on the summoner, where step_before_cast and step_effect
        // read it.
        a.intent_args[0] = s;
        cast_at(target_x(), target_y());
    } else if (cancel_pressed()) {
        se_play(SOUND_CANCEL, 1);
        cursor_follow_cell(a.cell_x[0], a.cell_y[0]);
        to_cursor_wait(FLOW_SUMMON_CANCEL_ASK);
    }
}

void step_before_cast() {
    cursor_follow_animate = 0;
    cursor_hover_on = 0;
    cursor_input_on = 0;
    // The cast waits here until the loader has finished; the lines above may run repeatedly and
    // give the same state.
    if (DLOAD_main() != 1) return;
    cursor_mode(CURSOR_PLAIN);
    flow_step = FLOW_SPELL_CAST_EVENTS;
    if (single_target(cast_spell)) {
        // UNIT_PosSearch leaves its result in pos_unit and pos_member. They are copied at once for
        // the events and the effect, before another search can replace them.
        UNIT_PosSearch(target_x(), target_y());
        battle_pair[2] = pos_unit;
        battle_pair[3] = pos_member;
        battle_units[1] = pos_unit;
        effect_target_unit = pos_unit;
        flow_step = FLOW_SPELL_TRIGGER2;
    }
    cursor_enabled = 0;
    if (is_summon(cast_spell)) {
        // The load is requested now, before the effect starts; step_effect holds the summon back
        // until it is done.
        summon_unit_count = 1;
        summon_units[0] = acting().intent_args[0];
        DLOAD_Request(LOAD_SUMMONS);
        DLOAD_main();
    }
}

void step_cast_events() {
    if (!event_step(9)) return;
    map_view_mode = 3;
    if (MapCursorWork* w = cursor_work()) {
        // The view stays where it is while the effect plays.
        w->target_x = view_x;
        w->target_y = view_y;
        w->follow_cells = 1;
    }
    cursor_unit_lookup_off = 1;
    if (cast_spell != SPELL_RANDOM_SUMMON) EFF_MagicStart();
    // For a single target the trigger 3 events run between the start of the effect and its first
    // step.
    flow_step = single_target(cast_spell) ? FLOW_SPELL_TRIGGER3 : FLOW_SPELL_EFFECT;
}

// The end is told by bit 15, so a negative result such as -1 (0xFFFF) ends the effect and 0 or 1
// does not.
bool effect_ended(int16_t r) { return (static_cast<uint16_t>(r) & 0x8000) != 0; }

void step_effect() {
    const uint8_t s = cast_spell;
    if (s == SPELL_RANDOM_SUMMON) {
        flow_step = FLOW_SPELL_APPLY;
        return;
    }
    if (effect_ended(EFF_MagicMain())) {
        flow_step = FLOW_SPELL_APPLY;
        return;
    }
    // EFF_MagicSummonGo(0) asks whether the effect has reached the point where the unit changes
    // place, and the call with 1 lets it go on. Teleport leaves that second call to the steps that
    // move the unit.
    if (s == SPELL_TELEPORT) {
        if (EFF_MagicSummonGo(0) != 0) flow_step = FLOW_TELEPORT_PICK_UP;
    } else if (s == SPELL_RELOCATE) {
        if (EFF_MagicSummonGo(0) != 0) flow_step = FLOW_TELEPORT_PUT_DOWN;
    } else if (is_summon(s)) {
        // The summon is set down once the effect asks for it and its data is loaded; until then
        // this returns and asks again at the next call.
        if (EFF_MagicSummonGo(0) == 0 || DLOAD_main() != 1) return;
        UNIT_SummonSpDataSet();
        const uint8_t u = acting().intent_args[0];
        if (u < UNIT_MAX) {
            unit_table[u].flags &= ~UNIT_F_NOT_DEPLOYED;
            UNIT_MapOccupySet(u, 1, 2);
        }
        EFF_MagicSummonGo(1);
    }
}

void step_apply() {
    cursor_plain();
    cursor_unit_lookup_off = 0;
    const uint8_t c = battle_pair[0];
    // ai_decision is read here and cleared below, so the order of these lines matters.
    if (ai_decision != 4) MAG_MpCheck(c, cast_spell, 1);
    MAG_Exec(c, cast_spell, 1);
    mark_done(acting());
    ai_decision = 0;
    map_view_mode = 0;
    hits_clear();
    // Teleport (32) and the random summon (33) have no result display; step_results then finds
    // none running and passes at once.
    if (cast_spell <= 31 || cast_spell == SPELL_SELF_DESTRUCT) {
        scen_view_flag = 1;
        MAG_ResultDispStart();
    }
    flow_step = FLOW_SPELL_RESULTS;
}

void step_results() {
    // ACT_Search gives the dummy slot when the display's action is no longer running, which is the
    // sign that the results have been shown.
    if (ACT_Search(&MAG_ResultDispAct) != &action_dummy_slot) return;
    scen_view_flag = 0;
    FACE_Init();
    if (operations_phase == 0)
        to_free_cursor();
    else
        flow_step = FLOW_SPELL_TRIGGER11;
}

void step_cannon_aimed() {
    cursor_mode(CURSOR_SPELL_AREA);
    cast_at(target_x(), target_y());
}

void step_pick_up() {
    for (int i = 0; i < UNIT_MAX; ++i) {
        UnitRecord& u = unit_table[i];
        // The first unit still in play whose leader the effect has marked is the one carried.
        if ((u.flags & UNIT_OUT_OF_PLAY) != 0 || u.leader_hit == 0) continue;
        const uint8_t carried = static_cast<uint8_t>(i);
        if (MapCursorWork* w = cursor_work()) w->deploy_square = carried;
        // carried_unit reads the number from here in the later steps. The unit is taken off the
        // map and flagged before the effect is allowed to go on.
        acting().waypoints[1][0] = carried;
        UNIT_MapOccupySet(carried, 1, 0);
        u.flags |= UNIT_F_NOT_DEPLOYED;
        EFF_MagicSummonGo(1);
        flow_step = FLOW_TELEPORT_CARRIED;
        return;
    }
    // Nothing to carry: the unit has used its action, so the choice does not pick it again.
    acting().flags |= UNIT_F_ACTED;
    ai_decision = 0;
    flow_step = FLOW_NEXT_ACTION;
}

void step_carried() {
    if (!effect_ended(EFF_MagicMain())) return;
    cursor_enabled = 1;
    cast_spell = SPELL_RELOCATE;
    // The first target cell has served its purpose; the caster's own cell stands in until a
    // landing cell is confirmed.
    acting().waypoints[0][0] = acting().cell_x[0];
    acting().waypoints[0][1] = acting().cell_y[0];
    flow_step = FLOW_SPELL_RANGE;
}

// The carried unit back on the map at the cells its leader cell gives.
void carried_set_down() {
    const uint8_t u = carried_unit();
    if (u == 255) return;
    unit_table[u].flags &= ~UNIT_F_NOT_DEPLOYED;
    UNIT_MapOccupySet(u, 1, 2);
}

void step_put_down() {
    // The unit must stand on the map before the effect is released to show the arrival.
    carried_set_down();
    EFF_MagicSummonGo(1);
    flow_step = FLOW_TELEPORT_ARRIVAL;
}

void step_arrival() {
    if (!effect_ended(EFF_MagicMain())) return;
    cursor_enabled = 1;
    // step_apply works on cast_spell, so the number of the whole spell must be back before it
    // runs.
    cast_spell = SPELL_TELEPORT;
    flow_step = FLOW_SPELL_APPLY;
}

void step_put_cancel() {
    // Aiming has not written a new leader cell yet, so the unit returns to where it was picked up
    // and the choice of a unit starts again.
    carried_set_down();
    cast_spell = SPELL_TELEPORT;
    flow_step = FLOW_SPELL_RANGE;
}

void step_item_use() {
    uint16_t index = NO_STORE_INDEX;
    if (CMD_ItemUsePrompt(&acting(), &index) != 1) return;
    // index keeps NO_STORE_INDEX unless the prompt sets it. With no valid entry, or an item
    // without a spell, the action is used up; otherwise the item is played as its spell from the
    // announcement on.
    if (index < ITEM_STORE_SIZE && item_store[index].item_id < ITEM_COUNT) {
        const uint8_t spell = item_record(item_store[index].item_id).spell;
        if (spell != ITEM_NO_SPELL) {
            cast_spell = spell;
            flow_step = FLOW_SPELL_ANNOUNCE;
            SCEN_ScenDataCheck(LOAD_BANK2_HALF2);
            DLOAD_main();
            return;
        }
    }
    acting().flags |= UNIT_F_ACTED;
    ai_decision = 0;
    UNIT_SpColRefresh();
    flow_step = FLOW_NEXT_ACTION;
}

// The steps that work on the acting unit of battle_pair.
bool needs_acting_unit(uint8_t step) { return step >= FLOW_SPELL_ANNOUNCE; }

}  // namespace

void SCEN_DropItemCheck() {
    for (UnitRecord& u : unit_table) {
        if ((u.flags & UNIT_F_EMPTY) != 0 || (u.side & 3) != 0 || u.carried_item == 0 ||
            u.hp[0] != 0)
            continue;
        // An id past the item table (the drop table's 65535 among them) is no item.
        if (u.carried_item >= ITEM_COUNT) {
            u.carried_item = 0;
            continue;
        }
        // The defeater is a character id, matched against the units of side 1. Without a match the
        // item stays with its carrier and the search goes on to the next unit.
        for (const UnitRecord& p : unit_table) {
            if ((p.flags & UNIT_F_EMPTY) != 0 || p.side != 1 || p.character_id != u.defeater)
                continue;
            pending_item = static_cast<uint8_t>(u.carried_item);
            u.carried_item = 0;
            return;
        }
    }
}

void CMD_FlowStep() {
    // Steps below FLOW_SPELL_ANNOUNCE, such as the drops and level-ups, do not use acting() and
    // may run without a valid number.
    if (needs_acting_unit(flow_step) && battle_pair[0] >= UNIT_MAX) {
        // No acting unit: the action ends and the next is chosen.
        ai_decision = 0;
        map_view_mode = 0;
        flow_step = FLOW_NEXT_ACTION;
        return;
    }
    // The step numbers do not follow the running order: after an action come triggers 4, 5 and 6,
    // the level-ups, trigger 1 (step 58) and then the drops (step 55).
    switch (flow_step) {
    case FLOW_AFTER_TRIGGER4:
        if (event_step(4)) flow_step = FLOW_AFTER_TRIGGER5;
        break;
    case FLOW_AFTER_TRIGGER5:
        if (!event_step(5)) break;
        UNIT_SummonClear();
        flow_step = FLOW_AFTER_TRIGGER6;
        break;
    case FLOW_AFTER_TRIGGER6:
        if (!event_step(6)) break;
        cursor_unit_lookup_off = 0;
        flow_step = FLOW_AFTER_LEVEL_UPS;
        break;
    case FLOW_AFTER_LEVEL_UPS: level_up_step(FLOW_LEVEL_UP_REPORT, FLOW_AFTER_TRIGGER1); break;
    case FLOW_LEVEL_UP_REPORT:
        if (TALK_ResultReport(unit_message_list) == 1) flow_step = FLOW_AFTER_LEVEL_UPS;
        break;
    case FLOW_AFTER_TRIGGER1:
        if (event_step(1)) flow_step = FLOW_DROP_CHECK;
        break;
    case FLOW_DROP_CHECK: step_drop_check(); break;
    case FLOW_DROP_REPORT: step_drop_report(); break;
    case FLOW_DROP_DISCARD:
        if (CMD_ItemDiscardPrompt(&unit_table[0], pending_item) == 1) flow_step = FLOW_DROP_CHECK;
        break;
    case FLOW_SPELL_ANNOUNCE: step_announce(); break;
    case FLOW_SPELL_RANGE: step_range(); break;
    case FLOW_SPELL_AIM: step_aim(); break;
    case FLOW_SPELL_AREA_CONFIRM: step_area_confirm(); break;
    case FLOW_SPELL_CANCEL_ASK: step_cancel_ask(false); break;
    case FLOW_SUMMON_CONFIRM: step_summon_confirm(); break;
    case FLOW_SUMMON_CANCEL_ASK: step_cancel_ask(true); break;
    case FLOW_SPELL_BEFORE_CAST: step_before_cast(); break;
    case FLOW_SPELL_TRIGGER2:
        if (event_step(2)) flow_step = FLOW_SPELL_CAST_EVENTS;
        break;
    case FLOW_SPELL_CAST_EVENTS: step_cast_events(); break;
    case FLOW_SPELL_TRIGGER3:
        if (event_step(3)) flow_step = FLOW_SPELL_EFFECT;
        break;
    case FLOW_SPELL_EFFECT: step_effect(); break;
    case FLOW_SPELL_APPLY: step_apply(); break;
    case FLOW_SPELL_RESULTS: step_results(); break;
    case FLOW_CANNON_AIMED: step_cannon_aimed(); break;
    case FLOW_SPELL_TRIGGER11:
        // A spell joins the after-action chain at trigger 5 and leaves trigger 4 out.
        if (event_step(11)) flow_step = FLOW_AFTER_TRIGGER5;
        break;
    case FLOW_TELEPORT_PICK_UP: step_pick_up(); break;
    case FLOW_TELEPORT_CARRIED: step_carried(); break;
    case FLOW_TELEPORT_PUT_DOWN: step_put_down(); break;
    case FLOW_TELEPORT_ARRIVAL: step_arrival(); break;
    case FLOW_TELEPORT_PUT_CANCEL: step_put_cancel(); break;
    case FLOW_ITEM_USE: step_item_use(); break;
    default: break;
    }
}
