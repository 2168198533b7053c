/*
 * Runs a scenario's event script in slices, one per call. EVT_Run() finds the list of the trigger,
 * scan() looks for an event on it whose condition holds, and actions_run() performs that event's
 * actions until something waits or the event ends; service() then moves the waits forward.
 * Progress is kept in globals rather than on the C++ stack: event_phase, event_list_pos and
 * event_call_stack say where the next call goes on, and evt_waiting() says whether it may. A
 * caller repeats EVT_Run() with the same trigger until it returns 1.
 */
#include "core/event_interpreter.h"

#include <cstdio>
#include <cstring>

#include "combat/event_spell_casts.h"
#include "combat/item_store.h"
#include "core/action_table.h"
#include "core/core.h"
#include "core/data_loader.h"
#include "core/data_prepare.h"
#include "core/emu_memory.h"
#include "core/event_actions_items.h"
#include "core/event_actions_messages.h"
#include "core/event_actions_units.h"
#include "core/event_conditions.h"
#include "core/flow_support.h"
#include "core/scenario_flow.h"
#include "map/map_cursor.h"
#include "map/map_view.h"
#include "map/summons.h"
#include "map/unit_destruction.h"
#include "map/unit_params.h"
#include "map/unit_records.h"
#include "map/unit_sprites.h"
#include "media/sound_control.h"
#include "platform/byte_reader.h"
#include "ui/command_pages.h"
#include "ui/faces.h"
#include "ui/hero_setup.h"
#include "ui/interface_resets.h"
#include "ui/result_reports.h"

// One area with three tenants: flag bits in bytes 0..420, the scenario block from byte 421 and the
// nine signed variables in bytes 503..511. Clearing the whole area therefore clears all three.
uint8_t event_flags[EVENT_AREA_SIZE] = {};
uint8_t* const scenario_block = event_flags + EVENT_FLAG_BYTES;
// The variables lie inside the reach of scenario_block: event_vars[0] is the same byte as
// scenario_block[82], since 503 - 421 = 82.
int8_t* const event_vars = reinterpret_cast<int8_t*>(event_flags + 503);

uint8_t event_phase;
uint32_t event_list_pos;
uint32_t event_call_stack[EVENT_CALL_DEPTHS];
uint8_t event_call_depth;
int8_t event_fired;
uint16_t event_actor;
int8_t event_window_state;
int8_t event_choice_state;
uint16_t event_wait_bits;
uint8_t event_wait_frames;
int8_t unit_appear_request;
int8_t appear_unit;
int8_t event_wait_unit;
int8_t destroy_wait;
int8_t destroy_unit = -1;
int8_t event_view_flag = 1;
uint16_t event_number;

namespace {

// Offset of the be32 that locates the subroutine table. It stands directly behind the twelve be32
// trigger list offsets, 12 * 4 = 0x30.
constexpr uint32_t ET_SUBROUTINES = 0x30;
constexpr uint16_t LIST_END = 0xFFFF;
// Events one call scans or runs at most before it gives the frame back.
constexpr int EVENTS_PER_CALL = 256;
// A unit with one of these flags set is passed over when the destruction pass goes through the
// whole unit table; a unit named by destroy_unit is not tested against them.
constexpr uint32_t DESTROY_SKIP_FLAGS = 0xE2800000;

// Actions performed since the running event started or last waited.
int event_steps;

// A short read skips the cast but still returns EVS_NEXT; action() sees the failed reader and
// turns that into EVS_BAD.
EventStep spell_cast_action(uint8_t op, plat::ByteReader& r) {
    uint8_t operands[5];
    for (uint8_t& b : operands) b = r.u8();
    if (r.ok()) EVT_SpellCastAction(op, operands);
    return EVS_NEXT;
}

// Catches reads past the data for every handler: EVS_NEXT with a failed reader becomes EVS_BAD,
// while the other results pass through unchanged.
EventStep action(uint8_t op, plat::ByteReader& r) {
    const EventStep s = event_actions[op].handler(op, r);
    return s == EVS_NEXT && !r.ok() ? EVS_BAD : s;
}

// The action loop of the running event; 1 when the run ended at once.
int actions_run() {
    plat::ByteReader r(event_data());
    // The stack entry at the current depth is the resume position of the running level; the
    // entries below it are the return positions of the callers.
    r.seek(event_call_stack[event_call_depth]);
    for (;;) {
        const uint32_t at = static_cast<uint32_t>(r.pos());
        // The count also covers loops made of script jumps, which never leave this loop by
        // themselves. It returns to 0 when an event starts or waits, so only an unbroken stretch
        // of 4096 actions exhausts it.
        if (++event_steps > EVENT_STEPS_PER_CALL) {
            evt_report("actions repeat without waiting", at);
            evt_event_end();
            return 0;
        }
        const uint8_t op = r.u8();
        const EventStep s = r.ok() ? action(op, r) : EVS_BAD;
        // The phase stays as the handler left it, because evt_event_end() is not called on this
        // way out.
        if (s == EVS_END_RUN) return 1;
        if (s == EVS_END_EVENT || s == EVS_BAD) {
            if (s == EVS_BAD) evt_report("bad action or operand", at);
            evt_event_end();
            return 0;
        }
        // An action may set a wait or move event_phase on, for instance to a spell step. The
        // position behind that action is saved first, so the next run continues with the following
        // action and does not repeat this one.
        if (evt_waiting() || event_phase != EVP_ACTIONS) {
            event_call_stack[event_call_depth] = static_cast<uint32_t>(r.pos());
            event_steps = 0;
            return 0;
        }
    }
}

// The scan of the trigger list from event_list_pos; true when an event fired.
bool scan() {
    const std::span<const uint8_t> data = event_data();
    for (;;) {
        plat::ByteReader list(data, event_list_pos);
        const uint16_t off = list.be16();
        if (!list.ok()) {
            evt_report("trigger list runs past the data", event_list_pos);
            return false;
        }
        // Advancing before the entry is examined lets every continue below move on to the next
        // entry, and lets the scan go on behind an event once its actions have ended.
        event_list_pos += 2;
        if (off == LIST_END) return false;
        plat::ByteReader r(data, off);
        const uint16_t n = r.be16();
        if (!r.ok() || n >= EVENT_FLAG_COUNT) {
            evt_report(r.ok() ? "event number past the flags" : "event past the data", off);
            continue;
        }
        // The event number doubles as a flag number in event_flags: a set flag means the event has
        // fired and is skipped. OP_FLAG works on the same bits, so a script can set one to
        // suppress an event or clear it to let the event fire at a later scan.
        if (evt_flag_get(event_flags, EVENT_FLAG_COUNT, n)) continue;
        event_fired = 0;
        event_number = n;
        EVT_CondTest(r);
        // The condition may have set event_fired before its operands ran out, so the result is
        // dropped and the event's flag stays clear.
        if (!r.ok()) {
            evt_report("condition runs past the data", off);
            event_fired = 0;
            continue;
        }
        if (event_fired != 0) {
            event_call_depth = 0;
            // EVT_CondTest() leaves the reader behind the condition's operands, which is where the
            // event's actions begin.
            event_call_stack[0] = static_cast<uint32_t>(r.pos());
            // Marked before any action runs, so an event that later ends on a bad operand still
            // counts as fired.
            evt_flag_put(event_flags, EVENT_FLAG_COUNT, n, true);
            event_steps = 0;
            event_phase = EVP_ACTIONS;
            return true;
        }
    }
}

// Ends the run on a press of one of the masked buttons, outside scenario part 1 and in play mode 0
// only. EVT_Reset(1) also wipes flags, scenario block and variables and leaves the phase idle, so
// the next EVT_Run() starts a list from its beginning.
bool demo_end() {
    if (scenario_part == 1 || play_mode != 0 || (pad_pressed & 0x0F70) == 0) return false;
    se_stop_all();
    SYS_WindowReset();
    TALK_AllReset();
    if (scenario_number != 0 && hero_name_entered == 1) hero_story_name_on = 1;
    map_view_mode = 0;
    EVT_Reset(1);
    return true;
}

// Member 0 counts as dead on zero hp alone. Members 1..8 count only while their alive bit is still
// set, so one whose bit has been cleared does not start another destruction.
bool member_dead(const UnitRecord& u) {
    if (u.hp[0] == 0) return true;
    for (int m = 1; m <= 8; ++m)
        if ((u.alive_mask & member_bit_table[m]) != 0 && u.hp[m] == 0) return true;
    return false;
}

void destruction_pass() {
    // Starting moves the state to 2, after which each call adds one until it reaches 68 and the
    // next call sets it idle: 67 further calls in all. When no unit qualifies, the state is idle
    // again within the same call.
    if (destroy_wait == DESTROY_START) {
        bool started = false;
        if (destroy_unit >= 0 && destroy_unit < UNIT_MAX) {
            UNIT_BombObjSet(static_cast<uint8_t>(destroy_unit), 1);
            started = true;
        } else {
            for (int i = 0; i < UNIT_MAX; ++i) {
                const UnitRecord& u = unit_table[i];
                if ((u.flags & DESTROY_SKIP_FLAGS) != 0 || !member_dead(u)) continue;
                UNIT_BombObjSet(static_cast<uint8_t>(i), 0);
                started = true;
            }
        }
        // A named unit is good for one pass only; the next pass covers the whole table unless a
        // unit is named again.
        destroy_unit = -1;
        destroy_wait = started ? DESTROY_COUNT_FIRST : DESTROY_IDLE;
    } else if (destroy_wait >= DESTROY_COUNT_FIRST) {
        if (destroy_wait > DESTROY_COUNT_LAST)
            destroy_wait = DESTROY_IDLE;
        else
            ++destroy_wait;
    } else if (destroy_wait < 0) {
        // evt_waiting() takes any nonzero state for a wait, so a negative one would hold the
        // script forever if it were left.
        destroy_wait = DESTROY_IDLE;
    }
}

// The level-up step; true when the victory ends the run.
bool level_up_step() {
    // Handles one unit at a time: while its camera move or report is pending the step does
    // nothing, and once both bits are clear the check is asked for the next unit. DLOAD_main()
    // stands last so that it is called here only when the other conditions are met.
    if ((event_wait_bits & EVW_EXPERIENCE) == 0 || event_window_state != EWS_CLOSED ||
        (event_wait_bits & (EVW_CAMERA | EVW_LEVEL_REPORT)) != 0 || DLOAD_main() != 1)
        return false;
    uint8_t reload = 255;
    const uint8_t u = UNIT_LevelUpCheck(&reload);
    // An index past the table means that no unit is left to level up. A victory held back by the
    // reports takes effect only now, with stage_result set and the phase idle for the next run.
    if (u >= UNIT_MAX) {
        event_wait_bits &= ~EVW_EXPERIENCE;
        if ((event_wait_bits & EVW_VICTORY) != 0) {
            event_wait_bits &= ~EVW_VICTORY;
            stage_result = 2;
            event_phase = EVP_IDLE;
            return true;
        }
        return false;
    }
    // The value 255, preset above, means that no sprites have to be loaded for the new level.
    if (reload != 255) {
        DLOAD_RequestUnitData(LOAD_UNIT_SPRITES, reload);
        DLOAD_main();
    }
    evt_camera_to(unit_table[u].cell_x[0], unit_table[u].cell_y[0]);
    // service() shows the report only after the camera bit has cleared, so the view arrives at the
    // unit first.
    event_wait_bits |= EVW_LEVEL_REPORT;
    return false;
}

// The service work after the phase loop; 1 when the run ends.
int service() {
    if ((event_wait_bits & EVW_CAMERA) != 0 && CUR_FollowTarget() != 0) {
        event_wait_bits &= ~EVW_CAMERA;
        if (event_wait_frames == 0) event_wait_frames = 1;
    }
    // The music request is released only once the loader reports that it is done.
    if ((event_wait_bits & EVW_MUSIC) != 0 && DLOAD_main() == 1) {
        bgm_request_state = 1;
        event_wait_bits &= ~EVW_MUSIC;
    }
    EVT_WindowStep();
    EVT_ChoiceStep();
    if ((event_wait_bits & EVW_LEVEL_REPORT) != 0 && (event_wait_bits & EVW_CAMERA) == 0 &&
        TALK_ResultReport(unit_message_list) == 1)
        event_wait_bits &= ~EVW_LEVEL_REPORT;
    if ((event_wait_bits & EVW_ITEM_DISCARD) != 0 && event_window_state == EWS_CLOSED &&
        CMD_ItemDiscardPrompt(&unit_table[0], pending_item) == 1)
        event_wait_bits &= ~EVW_ITEM_DISCARD;
    if ((event_wait_bits & EVW_CLEAR) != 0 && event_window_state == EWS_CLOSED &&
        ACT_Search(EVT_ClearWaitAct) == &action_dummy_slot) {
        FACE_Init();
        event_wait_bits &= ~EVW_CLEAR;
    }
    if (level_up_step()) return 1;
    // The action loop saved its position when the phase changed, so putting EVP_ACTIONS back is
    // enough to resume behind the name entry action.
    if (event_phase == EVP_NAME_ENTRY && event_window_state == EWS_CLOSED &&
        event_window_ops.name_input() == 1)
        event_phase = EVP_ACTIONS;
    if (event_phase == EVP_HERO_CONFIRM && event_window_state == EWS_CLOSED) EVT_HeroConfirmStep();
    if (event_phase >= EVP_SPELL_FIRST && event_phase <= EVP_SPELL_LAST) EVT_SpellCastStep();
    EVT_UnitAppearStep();
    // An index outside the table ends the wait as well; otherwise a unit that does not exist would
    // block the script for good, and the range test also guards the array access.
    if ((event_wait_bits & EVW_UNIT) != 0 &&
        (event_wait_unit < 0 || event_wait_unit >= UNIT_MAX ||
         unit_event_state[static_cast<uint8_t>(event_wait_unit)] == 0))
        event_wait_bits &= ~EVW_UNIT;
    // Runs in the same call that set the wait. A wait of 1 is thus over by the next call, and a
    // wait of 3 holds back the next two calls.
    if (event_wait_frames != 0) --event_wait_frames;
    destruction_pass();
    // Tested after destruction_pass(), so trigger 5 ends in the very call that found its list
    // finished when no unit has to be destroyed.
    if (event_phase == EVP_DESTROY_WAIT && destroy_wait == DESTROY_IDLE) {
        event_phase = EVP_IDLE;
        return 1;
    }
    return 0;
}

}  // namespace

namespace {

struct ActionRow {
    uint8_t op;
    uint8_t length;
    EventActionHandler handler;
    EventActionLength rule = OPLEN_FIXED;
};

// Lengths count the opcode, the operands and any branch offsets. OP_IF_FLAG has 8: opcode, one
// unused byte, a be16 flag number and two be16 offsets. A length that disagrees with what the
// handler reads would mislead evt_action_length().
constexpr ActionRow ACTION_ROWS[] = {
    {OP_ENTER_AT, 4, EVT_UnitAction},
    {OP_ENTER_ALL_AT, 4, EVT_UnitAction},
    {OP_ENTER_AT_B, 4, EVT_UnitAction},
    {OP_REVIVE_AT, 4, EVT_UnitAction},
    {OP_LEADER_ENTER, 4, EVT_UnitAction},
    {OP_UNIT_ENTER, 4, EVT_UnitAction},
    {OP_LEADER_ENTER_B, 4, EVT_UnitAction},
    {OP_SOLDIERS_ENTER, 4, EVT_UnitAction},
    {OP_UNIT_LEAVE, 4, EVT_UnitAction},
    {OP_SOLDIERS_LEAVE, 4, EVT_UnitAction},
    {OP_EXCHANGE, 6, EVT_UnitAction},
    {OP_MESSAGE, 10, EVT_MessageAction},
    {OP_ASK, 14, EVT_MessageAction},
    {OP_CHOOSE2, 14, EVT_MessageAction},
    {OP_CHOOSE3, 16, EVT_MessageAction},
    {OP_CHOOSE4, 18, EVT_MessageAction},
    {OP_CHOOSE5, 20, EVT_MessageAction},
    {OP_CLOSE, 2, EVT_MessageAction},
    {OP_FADE, 4, EVT_MessageAction},
    {OP_FADE_DISTANCE, 6, EVT_MessageAction},
    {OP_CURSOR, 2, EVT_MessageAction},
    {OP_CAMERA, 6, EVT_MessageAction},
    {OP_VIEW_FOLLOW, 2, EVT_MessageAction},
    {OP_WAIT_FRAMES, 2, EVT_MessageAction},
    {OP_BANNER, 4, EVT_MessageAction},
    {OP_SCENARIO_BANNER, 2, EVT_MessageAction},
    {OP_MAP, 2, EVT_MessageAction},
    {OP_NAME_ENTRY, 2, EVT_MessageAction},
    {OP_STORY_NAME, 2, EVT_MessageAction},
    {OP_WIDE_LINES, 2, EVT_MessageAction},
    {OP_FOLLOW_ANIMATE, 2, EVT_MessageAction},
    {OP_VICTORY, 6, EVT_UnitAction},
    {OP_DEFEAT, 2, EVT_UnitAction},
    {OP_CLEAR_DATA, 2, EVT_MessageAction},
    {OP_MUSIC, 2, EVT_MessageAction},
    {OP_FLAG, 4, EVT_FlowAction},
    {OP_GAME_FLAG, 4, EVT_FlowAction},
    {OP_CLASS_PATH, 4, EVT_UnitAction},
    {OP_PARAM, 6, EVT_UnitAction},
    {OP_GOAL_UNIT, 6, EVT_UnitAction},
    {OP_GOAL_POINT, 4, EVT_UnitAction},
    {OP_GOAL_CLEAR2, 4, EVT_UnitAction},
    {OP_GOAL_CLEAR1, 4, EVT_UnitAction},
    {OP_AI_BIT4, 4, EVT_UnitAction},
    {OP_FACE, 6, EVT_UnitAction},
    {OP_MOVE_DIR, 8, EVT_UnitAction},
    {OP_MOVE_TO, 8, EVT_UnitAction},
    {OP_RESERVED_47, 8, EVT_SkipAction},
    {OP_WAIT_UNIT, 4, EVT_UnitAction},
    {OP_LIE, 4, EVT_UnitAction},
    {OP_DESTROY, 2, EVT_UnitAction, OPLEN_UNIT_IF_ONE},
    {OP_ALIVE, 6, EVT_FlowAction, OPLEN_LISTED_UNITS},
    {OP_IF_FLAG, 8, EVT_FlowAction},
    {OP_IF_GAME_FLAG, 8, EVT_FlowAction},
    {OP_IF_UNNAMED, 6, EVT_FlowAction},
    {OP_IF_PLAYER, 8, EVT_FlowAction},
    {OP_RESERVED_56, 10, EVT_SkipAction},
    {OP_IF_VAR_GE, 8, EVT_FlowAction},
    {OP_IF_ITEM, 6, EVT_FlowAction},
    {OP_IF_DEFEATER, 10, EVT_FlowAction},
    {OP_RESERVED_60, 8, EVT_SkipAction},
    {OP_JUMP, 4, EVT_FlowAction},
    {OP_CALL, 2, EVT_FlowAction},
    {OP_RETURN, 1, EVT_FlowAction},
    {OP_JUMP_SUB, 2, EVT_FlowAction},
    {OP_AI_BIT2, 4, EVT_UnitAction},
    {OP_HERO_SETUP, 6, EVT_UnitAction},
    {OP_GIVE_ITEM, 6, EVT_UnitAction},
    {OP_MONEY, 4, EVT_UnitAction},
    {OP_MOVE_CUT, 4, EVT_UnitAction},
    {OP_VAR, 4, EVT_FlowAction},
    {OP_IF_VAR_EQ, 8, EVT_FlowAction},
    {OP_RANDOM, 2, EVT_FlowAction},
    {OP_IF_EQUIPPED, 8, EVT_FlowAction},
    {OP_IF_HERO_VALUE, 8, EVT_FlowAction},
    {OP_CAST_AT_UNIT, 6, spell_cast_action},
    {OP_CAST_AT_POINT, 6, spell_cast_action},
    {OP_PLAN_CAST_UNIT, 6, spell_cast_action},
    {OP_PLAN_CAST_POINT, 6, spell_cast_action},
    {OP_TELEPORT, 6, spell_cast_action},
    {OP_VICTORY_TEXT, 2, EVT_MessageAction},
    {OP_DEFEAT_TEXT, 2, EVT_MessageAction},
    {OP_REPLACE_ITEM, 4, EVT_UnitAction},
    {OP_IF_MONEY, 8, EVT_FlowAction},
    {OP_ARMY_STATUS, 4, EVT_UnitAction},
    {OP_SOUND, 4, EVT_MessageAction},
    {OP_MAP_OBJECT, 2, EVT_MessageAction},
    {OP_IF_TAKEN, 8, EVT_FlowAction},
    {OP_NOP_88, 2, EVT_MessageAction},
    {OP_BATTLE_MUSIC, 2, EVT_MessageAction},
    {OP_IF_KILLS, 8, EVT_FlowAction},
    {OP_IF_NEVER_DOWN, 8, EVT_FlowAction},
    {OP_STATUS_SHEET, 4, EVT_MessageAction},
    {OP_SHAKE, 4, EVT_MessageAction},
    {OP_UNIT_ANIM, 8, EVT_UnitAction},
    {OP_HIDE, 4, EVT_UnitAction},
    {OP_SHOW, 4, EVT_UnitAction},
    {OP_OBJECT_ANIM, 8, EVT_UnitAction},
    {OP_MARKER, 2, EVT_UnitAction},
    {OP_TERRAIN_SPREAD, 2, EVT_UnitAction},
    {OP_TERRAIN_CHECK, 2, EVT_UnitAction},
    {OP_PRIORITY, 2, EVT_MessageAction},
    {OP_END, 1, EVT_FlowAction},
};

constexpr std::array<EventAction, 256> action_table() {
    std::array<EventAction, 256> t{};
    // Filling every entry first means that any opcode byte from the script finds a handler, so
    // action() can index the table without a range test.
    for (EventAction& a : t) a = {1, OPLEN_FIXED, EVT_SkipAction};
    for (const ActionRow& row : ACTION_ROWS) t[row.op] = {row.length, row.rule, row.handler};
    return t;
}

}  // namespace

constinit const std::array<EventAction, 256> event_actions = action_table();

// Only the byte that decides the length is checked, so the result may exceed bytes.size().
// OP_DESTROY with first operand 1 gives 2 + 2 = 4; OP_ALIVE with count byte 0x83 lists three units
// and gives 6 + 6 = 12.
std::size_t evt_action_length(std::span<const uint8_t> bytes) {
    if (bytes.empty()) return 0;
    const EventAction& a = event_actions[bytes[0]];
    if (a.rule == OPLEN_FIXED) return a.length;
    if (bytes.size() < 2) return 0;
    if (a.rule == OPLEN_UNIT_IF_ONE) return a.length + (bytes[1] == 1 ? 2u : 0u);
    return a.length + 2u * (bytes[1] & 0x7F);
}

// One less than the table's length, because the opcode itself has been read; for an opcode without
// a row that is a skip of 0 bytes.
EventStep EVT_SkipAction(uint8_t op, plat::ByteReader& r) {
    return r.skip(event_actions[op].length - 1u) ? EVS_NEXT : EVS_BAD;
}

void evt_event_end() {
    event_call_depth = 0;
    event_phase = EVP_SCAN;
    event_fired = 0;
    // The closing state counts as a wait, so the scan does not look at the next event until the
    // windows have closed.
    if (event_window_state != EWS_CLOSED) event_window_state = EWS_CLOSE_ALL;
    UNIT_SpColRefresh();
}

std::span<const uint8_t> event_data() { return event_table; }

// Bits are numbered from the low end of each byte: flag 10 is bit 2 of byte 1. The range test
// comes first and keeps the read inside the area.
bool evt_flag_get(const uint8_t* area, uint32_t count, uint32_t n) {
    return n < count && (area[n >> 3] & (1u << (n & 7))) != 0;
}

bool evt_flag_put(uint8_t* area, uint32_t count, uint32_t n, bool on) {
    if (n >= count) return false;
    const uint8_t bit = static_cast<uint8_t>(1u << (n & 7));
    if (on)
        area[n >> 3] |= bit;
    else
        area[n >> 3] &= static_cast<uint8_t>(~bit);
    return true;
}

// Points are pairs of bytes, x then y: point 3 takes bytes 6 and 7 and needs a table of at least 8
// bytes.
void evt_point(uint8_t p, int* x, int* y) {
    const bool have = point_table.size() >= 2u * p + 2;
    *x = have ? point_table[2 * p] : 0;
    *y = have ? point_table[2 * p + 1] : 0;
}

// Reads the word through a reader of its own, so r moves only to a valid target. A word at 100
// holding 0xFFF6 is -10 and leads to 100 + 2 - 10 = 92. The sum is 64 bits wide so that a target
// before the data shows as negative; failing r then ends the event.
bool evt_jump_at(plat::ByteReader& r, std::size_t word_pos) {
    plat::ByteReader w(r.data(), word_pos);
    const int16_t d = static_cast<int16_t>(w.be16());
    const int64_t target = static_cast<int64_t>(word_pos) + 2 + d;
    if (!w.ok() || target < 0 || !r.seek(static_cast<std::size_t>(target))) {
        r.fail();
        return false;
    }
    return true;
}

// Each offset counts from the end of its own word. With the pair at 200, the first is relative to
// 202 and the second to 204.
bool evt_jump_pair(plat::ByteReader& r, bool take_first) {
    const std::size_t first = r.pos();
    return evt_jump_at(r, take_first ? first : first + 2);
}

// Three ids are selectors for the current event_actor, which conditions and OP_ALIVE may set;
// other ids are searched for among the units.
int EVT_UnitIndexGet(uint16_t id) {
    // An actor left past the unit table (by a bad script) names no unit.
    if (id == 0xFFFC || id == 0xFFFB || id == 0xFFFA)
        return event_actor < UNIT_MAX ? event_actor : -1;
    return UNIT_IdSearch(id);
}

// Narrows the search result to the table's range, so callers may index unit_table with any result
// that is not negative.
int evt_unit(uint16_t id) {
    const int u = EVT_UnitIndexGet(id);
    return u >= 0 && u < UNIT_MAX ? u : -1;
}

// EWS_READ lies below EWS_SHOW_NEW and does not count as a wait, which lets actions run on while a
// message window stays open for the next message.
bool evt_waiting() {
    return event_window_state >= EWS_SHOW_NEW || event_choice_state != ECS_NONE ||
           event_wait_bits != 0 || unit_appear_request != 0 || event_wait_frames != 0 ||
           destroy_wait != DESTROY_IDLE;
}

void evt_camera_to(int x, int y) {
    cursor_follow_cell(x, y);
    // The cursor goes to the cell in any case, but the wait needs event_view_flag 1 or a cell
    // strictly inside the view: with view_x 10, x must be 11..48.
    if (event_view_flag == 1 || (view_x < x && x < view_x + 39 && view_y < y && y < view_y + 27))
        event_wait_bits |= EVW_CAMERA;
}

void evt_report(const char* what, uint32_t pos) {
    std::fprintf(stderr, "event script of scenario %d: %s at offset 0x%x (event %d)\n",
                 scenario_number, what, pos, event_number);
}

// With all zero, the flags, scenario block and variables survive and only the running state is
// cleared. event_list_pos needs no reset, because the idle phase makes EVT_Run() load it anew.
void EVT_Reset(uint8_t all) {
    if (all) std::memset(event_flags, 0, sizeof(event_flags));
    event_fired = 0;
    event_window_state = EWS_CLOSED;
    event_wait_bits = 0;
    unit_appear_request = 0;
    event_wait_frames = 0;
    destroy_wait = DESTROY_IDLE;
    destroy_unit = -1;
    event_phase = EVP_IDLE;
    event_call_depth = 0;
    event_view_flag = 1;
    event_choice_state = ECS_NONE;
}

void EVT_CondTextReset() {
    // These are bytes 501 and 502 of the event area, the last two before the variables.
    scenario_block[80] = 0;
    scenario_block[81] = 1;
}

// The trigger chooses a list only in the idle phase, but it is compared again when the list is
// finished. Changing it during a run would therefore add or lose the destruction pass of trigger
// 5.
int EVT_Run(int trigger) {
    if (trigger < 0 || trigger >= EVENT_TRIGGERS) return 1;
    if (demo_end()) return 1;
    if (event_phase == EVP_IDLE) {
        event_call_depth = 0;
        // The script data begins with one be32 list offset per trigger; that of trigger 5 stands
        // at byte 20.
        plat::ByteReader table(event_data(), 4 * static_cast<std::size_t>(trigger));
        const uint32_t list = table.be32();
        if (!table.ok() || list >= event_data().size()) {
            // An empty table, as when no scenario is loaded, ends the run without a report.
            if (!event_table.empty()) evt_report("trigger list past the data", list);
            return 1;
        }
        event_list_pos = list;
        event_phase = EVP_SCAN;
    }
    for (int events = 0; events < EVENTS_PER_CALL && event_phase < EVP_NAME_ENTRY; ++events) {
        if (event_phase == EVP_SCAN) {
            if (evt_waiting() || event_window_state != EWS_CLOSED) break;
            if (!scan()) {
                // The end of this list does not end the run yet: a pass over all units is
                // requested, and service() returns 1 once it is finished.
                if (trigger == 5) {
                    destroy_wait = DESTROY_START;
                    destroy_unit = -1;
                    event_phase = EVP_DESTROY_WAIT;
                    break;
                }
                event_phase = EVP_IDLE;
                return 1;
            }
        } else if (event_phase == EVP_ACTIONS) {
            if (evt_waiting()) break;
            if (actions_run() == 1) return 1;
        } else {
            break;
        }
    }
    // Reached also when a wait stopped the loop at once; the waits are worked off in here, so
    // skipping this call would leave the script standing.
    return service();
}

// ---- Script flow, flags and variables ----

namespace {

// The table holds be16 positions counted from the start of the data, not relative ones like the
// jumps: entry 3 stands 6 bytes into the table, and a subroutine must begin within the first 64
// KiB.
bool subroutine_go(plat::ByteReader& r, uint8_t n) {
    plat::ByteReader t(r.data(), ET_SUBROUTINES);
    const uint32_t table = t.be32();
    if (!t.ok() || !t.seek(table) || !t.skip(2u * n)) {
        r.fail();
        return false;
    }
    const uint16_t off = t.be16();
    if (!t.ok() || !r.seek(off)) {
        r.fail();
        return false;
    }
    return true;
}

// The alive test of op 51 over k listed units; any mode holds at the first unit in play.
bool units_alive(plat::ByteReader& r, uint8_t c) {
    // The low seven bits count the units and the top bit selects any mode: 0x83 asks whether any
    // of three units is in play, 0x03 asks about all three.
    const int k = c & 0x7F;
    const bool any = (c & 0x80) != 0;
    bool found = false;
    bool decided = false;
    bool result = false;
    for (int i = 0; i < k; ++i) {
        const uint16_t id = r.be16();
        // The remaining ids are still read after the answer is known, because the branch pair
        // begins behind the last of them.
        if (decided) continue;
        const int u = evt_unit(id);
        if (u < 0) {
            if (!any) decided = true;
            continue;
        }
        const UnitRecord& unit = unit_table[u];
        // In all mode a unit out of play fails the test only if its leader has no hp; one with hp
        // left is passed over and does not count as found.
        if ((unit.flags & UNIT_OUT_OF_PLAY) != 0) {
            if (unit.hp[0] == 0 && !any) decided = true;
            continue;
        }
        found = true;
        // With several units listed, the actor becomes the first one in play in any mode, and the
        // last one reached in all mode.
        if (k != 1) event_actor = static_cast<uint16_t>(u);
        if (any) {
            decided = true;
            result = true;
        }
    }
    // Without an early decision, all mode still needs one unit in play, so an empty list is false
    // in both modes.
    return decided ? result : (!any && found);
}

const uint8_t* hero_event_values() { return game_flags + HERO_EVENT_VALUES_OFFSET; }

}  // namespace

// The tests share one pattern: read all operands, so that the reader stands at the branch pair,
// then let evt_jump_pair() take the first offset when the test holds and the second when it does
// not.
EventStep EVT_FlowAction(uint8_t op, plat::ByteReader& r) {
    switch (op) {
    case OP_FLAG:
    case OP_GAME_FLAG: {
        const uint8_t mode = r.u8();
        const uint16_t n = r.be16();
        if (!r.ok()) return EVS_BAD;
        // Mode 0 sets the flag and any other mode clears it.
        const bool ok = op == OP_FLAG ? evt_flag_put(event_flags, EVENT_FLAG_COUNT, n, mode == 0)
                                      : evt_flag_put(game_flags, GAME_FLAG_COUNT, n, mode == 0);
        return ok ? EVS_NEXT : EVS_BAD;
    }
    case OP_VAR: {
        const uint8_t v = r.u8();
        const uint8_t mode = r.u8();
        const uint8_t b = r.u8();
        if (!r.ok() || v >= EVENT_VAR_COUNT) return EVS_BAD;
        // Added as unsigned bytes, so an operand of 0xFE subtracts 2 (5 becomes 3) and 127 + 1
        // wraps to -128. Mode 0 ignores the operand and stores 0.
        const uint8_t sum = static_cast<uint8_t>(static_cast<uint8_t>(event_vars[v]) + b);
        event_vars[v] = mode == 0 ? 0 : static_cast<int8_t>(sum);
        return EVS_NEXT;
    }
    case OP_RANDOM: {
        const uint8_t n = r.u8();
        // Zero is refused because the remainder below would divide by it.
        if (!r.ok() || n == 0) return EVS_BAD;
        // The result, 0..n - 1, goes to variable 0. It is stored signed, so with n above 128 a
        // draw can turn negative: 199 reads back as -57.
        event_vars[0] = static_cast<int8_t>((rand16() & 0xFF) % n);
        return EVS_NEXT;
    }
    case OP_ALIVE: {
        const uint8_t c = r.u8();
        const bool holds = units_alive(r, c);
        return r.ok() && evt_jump_pair(r, holds) ? EVS_NEXT : EVS_BAD;
    }
    case OP_IF_FLAG:
    case OP_IF_GAME_FLAG: {
        r.u8();
        const uint16_t n = r.be16();
        const uint32_t count = op == OP_IF_FLAG ? EVENT_FLAG_COUNT : GAME_FLAG_COUNT;
        if (!r.ok() || n >= count) return EVS_BAD;
        const bool holds = evt_flag_get(op == OP_IF_FLAG ? event_flags : game_flags, count, n);
        return evt_jump_pair(r, holds) ? EVS_NEXT : EVS_BAD;
    }
    case OP_IF_UNNAMED:
        r.u8();
        return r.ok() && evt_jump_pair(r, hero_name_entered != 1) ? EVS_NEXT : EVS_BAD;
    case OP_IF_PLAYER:
    case OP_IF_DEFEATER:
    case OP_IF_EQUIPPED:
    case OP_IF_TAKEN: {
        // The four tests share this byte, but only OP_IF_EQUIPPED uses it; the others read it to
        // stay aligned with their unit operand.
        const uint8_t item = r.u8();
        const int u = evt_unit(r.be16());
        const uint16_t n = op == OP_IF_DEFEATER ? r.be16() : 0;
        if (!r.ok()) return EVS_BAD;
        bool holds = false;
        // An operand that names no unit is not an error: the test fails and the second branch is
        // taken.
        if (u >= 0) {
            const UnitRecord& unit = unit_table[u];
            if (op == OP_IF_PLAYER) holds = unit.side == 1;
            // The number 0xFFFF accepts any defeater value. The cast lets a negative defeater
            // match its 16-bit form, so -2 equals 0xFFFE.
            if (op == OP_IF_DEFEATER)
                holds = n == 0xFFFF || static_cast<uint16_t>(unit.defeater) == n;
            if (op == OP_IF_TAKEN) holds = unit.defeater == -2;
            if (op == OP_IF_EQUIPPED)
                for (uint8_t e : unit.equipment) holds = holds || e == item;
        }
        return evt_jump_pair(r, holds) ? EVS_NEXT : EVS_BAD;
    }
    case OP_IF_VAR_GE:
    case OP_IF_VAR_EQ: {
        const uint8_t v = r.u8();
        const uint16_t n = r.be16();
        if (!r.ok() || v >= EVENT_VAR_COUNT) return EVS_BAD;
        const int value = event_vars[v];
        // The variable is signed and the operand is not, so a negative variable satisfies neither
        // test, and 0xFFFF means 65535 rather than -1.
        const bool holds = op == OP_IF_VAR_GE ? value >= n : value == n;
        return evt_jump_pair(r, holds) ? EVS_NEXT : EVS_BAD;
    }
    case OP_IF_ITEM: {
        const uint8_t item = r.u8();
        bool holds = false;
        for (const ItemStoreEntry& e : item_store) holds = holds || e.item_id == item;
        return r.ok() && evt_jump_pair(r, holds) ? EVS_NEXT : EVS_BAD;
    }
    case OP_IF_HERO_VALUE: {
        const uint8_t v = r.u8();
        const uint16_t k = r.be16();
        // Values are numbered from 1, so k = 1 reads the first byte; a number outside 1..5 makes
        // the test false instead of ending the event.
        const bool holds = k >= 1 && k <= 5 && static_cast<int8_t>(hero_event_values()[k - 1]) >= v;
        return r.ok() && evt_jump_pair(r, holds) ? EVS_NEXT : EVS_BAD;
    }
    case OP_IF_MONEY: {
        const uint8_t mode = r.u8();
        const uint16_t n = r.be16();
        // A sum exactly equal to the operand holds in both modes.
        const bool holds = mode == 0 ? money >= n : money <= n;
        return r.ok() && evt_jump_pair(r, holds) ? EVS_NEXT : EVS_BAD;
    }
    case OP_IF_KILLS:
    case OP_IF_NEVER_DOWN: {
        const uint8_t n = r.u8();
        const uint16_t h = r.be16();
        // The operand indexes hero_table directly and is not a unit id, so it must be checked
        // before the access.
        if (!r.ok() || h >= HERO_MAX) return EVS_BAD;
        const bool holds =
            op == OP_IF_KILLS ? hero_table[h].kills >= n : hero_table[h].times_down == 0;
        return evt_jump_pair(r, holds) ? EVS_NEXT : EVS_BAD;
    }
    case OP_JUMP: r.u8(); return r.ok() && evt_jump_at(r, r.pos()) ? EVS_NEXT : EVS_BAD;
    case OP_CALL: {
        const uint8_t n = r.u8();
        // The top entry is needed for the resume position of the running level, so 17 entries
        // allow 16 nested calls; a further one ends the event.
        if (!r.ok() || event_call_depth + 1 >= EVENT_CALL_DEPTHS) return EVS_BAD;
        event_call_stack[event_call_depth] = static_cast<uint32_t>(r.pos());
        ++event_call_depth;
        return subroutine_go(r, n) ? EVS_NEXT : EVS_BAD;
    }
    case OP_RETURN:
        if (event_call_depth == 0) return EVS_BAD;
        --event_call_depth;
        return r.seek(event_call_stack[event_call_depth]) ? EVS_NEXT : EVS_BAD;
    // Enters a subroutine without storing a return position, so a later OP_RETURN goes back to the
    // caller of the current level.
    case OP_JUMP_SUB: {
        const uint8_t n = r.u8();
        return r.ok() && subroutine_go(r, n) ? EVS_NEXT : EVS_BAD;
    }
    case OP_END:
        if (event_call_depth == 0) return EVS_END_EVENT;
        --event_call_depth;
        return EVS_NEXT;
    default: return EVS_BAD;
    }
}
