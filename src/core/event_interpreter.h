#pragma once
// The scenario event interpreter: the trigger lists of the scenario's event script, the scan that
// tests each event's condition, the action loop with its call stack, the waits that spread the
// work over frames, the per-frame service work and the destruction pass. The script flow actions
// (flags, variables, jumps, calls) live here too; the other action groups have modules of their
// own and share the reader declared below.
//
// The script is outside data: every read goes through a reader bounded by the script data, and
// a bad operand ends its event with one line on standard error while the trigger goes on.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/event_opcodes.h"
#include "platform/byte_reader.h"

struct ActionSlot;

// ---- The event work area ----
constexpr int EVENT_AREA_SIZE = 512;
constexpr int EVENT_FLAG_BYTES = 421;
// Flag numbers of set A (event_flags) below this are flag bits; above they would reach the
// scenario block.
constexpr uint32_t EVENT_FLAG_COUNT = EVENT_FLAG_BYTES * 8;
// Flag numbers of set B (game_flags) below this; the bits above hold hero_event_values.
constexpr uint32_t GAME_FLAG_COUNT = 618 * 8;
constexpr int EVENT_VAR_COUNT = 9;
constexpr int EVENT_CALL_DEPTHS = 17;
constexpr int EVENT_TRIGGERS = 12;
// Actions one call of EVT_Run performs at most; a script that passes it without waiting ends
// its event (it would never give the frame back).
constexpr int EVENT_STEPS_PER_CALL = 4096;

extern uint8_t event_flags[EVENT_AREA_SIZE];
extern uint8_t* const scenario_block;
extern int8_t* const event_vars;

// ---- Wait reasons of event_wait_bits ----
enum : uint16_t {
    EVW_CAMERA = 0x0001,
    EVW_EXPERIENCE = 0x0002,
    EVW_MUSIC = 0x0004,
    EVW_LEVEL_REPORT = 0x0008,
    EVW_UNIT = 0x0010,
    EVW_SPELL = 0x0020,
    EVW_CLEAR = 0x0040,
    EVW_ITEM_DISCARD = 0x0080,
    EVW_VICTORY = 0x8000,
};

// ---- Phases of event_phase ----
// Phases from EVP_NAME_ENTRY on stop the phase loop; the service work moves them back to
// EVP_ACTIONS.
enum : uint8_t {
    EVP_IDLE = 0,          // the next call starts the trigger's list
    EVP_SCAN = 1,          // scanning the trigger list
    EVP_ACTIONS = 2,       // running an event's actions
    EVP_DESTROY_WAIT = 3,  // trigger 5 found nothing and waits for its destruction pass
    EVP_NAME_ENTRY = 4,
    EVP_HERO_CONFIRM = 5,
    EVP_SPELL_FIRST = 6,  // the steps of an event spell cast
    EVP_SPELL_LAST = 15,
};

// ---- States of destroy_wait (values between them count the frames of the pass) ----
enum : int8_t {
    DESTROY_IDLE = 0,
    DESTROY_START = 1,
    DESTROY_COUNT_FIRST = 2,
    DESTROY_COUNT_LAST = 67,
};

// ---- States of event_window_state ----
// Actions run only while the state is below EWS_SHOW_NEW; the scan needs EWS_CLOSED.
enum : int8_t {
    EWS_CLOSED = 0,
    EWS_READ = 1,             // the message was read; its window stays open for the next one
    EWS_SHOW_NEW = 2,         // a message waits to be shown, no window open
    EWS_SHOW_NEXT = 3,        // a message waits to be shown in the open window
    EWS_SHOWING = 4,          // the message is being shown
    EWS_CLOSE_UPPER = 5,      // the upper window closes
    EWS_CLOSE_LOWER = 6,      // the lower window closes
    EWS_CLOSE_ALL = 7,        // every window closes
    EWS_TEXT_BANNER = 8,      // the text banner is shown
    EWS_SCENARIO_BANNER = 9,  // the scenario-number banner is shown
};

// ---- States of event_choice_state (besides the choice modes 1..5 waiting to be asked) ----
enum : int8_t {
    ECS_NONE = 0,
    ECS_ASKING = -1,
};

// ---- Request bits of unit_appear_request, served one step at a time in this order ----
enum : int8_t {
    APPEAR_LEADER = 0x01,    // the leader comes onto the map
    APPEAR_SOLDIERS = 0x02,  // the soldiers come onto the map, one a step
    LEAVE_SOLDIERS = 0x04,   // the soldiers vanish, one a step
    LEAVE_LEADER = 0x08,     // the leader vanishes
};

// ---- Interpreter state ----
extern uint8_t event_phase;
// Positions are offsets from the start of the event data.
extern uint32_t event_list_pos;
extern uint32_t event_call_stack[EVENT_CALL_DEPTHS];
extern uint8_t event_call_depth;
extern int8_t event_fired;
extern uint16_t event_actor;
extern int8_t event_window_state;
extern int8_t event_choice_state;
extern uint16_t event_wait_bits;
extern uint8_t event_wait_frames;
extern int8_t unit_appear_request;
extern int8_t appear_unit;
extern int8_t event_wait_unit;
extern int8_t destroy_wait;
// The unit the destruction pass is for (op 50 with a unit), or -1 for every unit with dead
// members.
extern int8_t destroy_unit;
extern int8_t event_view_flag;
// The event whose actions run (for the diagnostics).
extern uint16_t event_number;

// ---- Interfaces ----
int EVT_Run(int trigger);
void EVT_Reset(uint8_t all);
void EVT_CondTextReset();
int EVT_UnitIndexGet(uint16_t id);

// ---- Shared by the action groups ----

// The event data as a bounded view (empty when no scenario is loaded).
std::span<const uint8_t> event_data();

// What an action did to the run.
enum EventStep {
    EVS_NEXT,       // go on with the next action (or wait, when a wait was set)
    EVS_END_EVENT,  // the event ended normally
    EVS_END_RUN,    // the run ended at once (result 1)
    EVS_BAD,        // a bad operand: the event ends with a diagnostic
};

// ---- The action table ----

// How an action's length follows from its operands.
enum EventActionLength : uint8_t {
    OPLEN_FIXED,         // the table's length
    OPLEN_UNIT_IF_ONE,   // the table's length, and a be16 unit more when the first operand is 1
    OPLEN_LISTED_UNITS,  // the table's length, and a be16 unit per unit the first operand's low
                         // seven bits count
};

// Performs an action: the opcode has been read, the reader stands behind it.
using EventActionHandler = EventStep (*)(uint8_t op, plat::ByteReader& r);

struct EventAction {
    // Bytes with the opcode and any branch table behind the operands (the branches are taken
    // from the table, so the handler does not read past them).
    uint8_t length;
    EventActionLength rule;
    EventActionHandler handler;
};

// Every opcode 0..255; an opcode without a meaning takes one byte and does nothing.
extern const std::array<EventAction, 256> event_actions;

// Length of the action at the start of bytes, opcode included; 0 when its operands that give the
// length run past bytes.
std::size_t evt_action_length(std::span<const uint8_t> bytes);

// Flag bit n of an area of count bits; false past it.
bool evt_flag_get(const uint8_t* area, uint32_t count, uint32_t n);
// Sets (on) or clears flag bit n; false when n is past the area.
bool evt_flag_put(uint8_t* area, uint32_t count, uint32_t n, bool on);
// Cell of point p of the map's point table ((0, 0) without a map).
void evt_point(uint8_t p, int* x, int* y);
// Continues at the offset word at the reader's position: its own end plus its value (signed).
bool evt_jump_at(plat::ByteReader& r, std::size_t word_pos);
// Reads a jump pair and takes the first offset when take_first, else the second.
bool evt_jump_pair(plat::ByteReader& r, bool take_first);
// The unit of a unit operand when it names one, else -1.
int evt_unit(uint16_t id);
// Whether something waits (the scan needs the window state 0 as well).
bool evt_waiting();
// Sets the camera wait for a cell when the view may scroll to it.
void evt_camera_to(int x, int y);
// Ends the running event: depth 0, the scan goes on behind it, an open conversation closes.
void evt_event_end();
// Reports a bad script operand on standard error.
void evt_report(const char* what, uint32_t pos);

// The flow actions: flags, variables, jumps, calls, the event end.
EventStep EVT_FlowAction(uint8_t op, plat::ByteReader& r);
// The opcodes that only take room: skips the table's length.
EventStep EVT_SkipAction(uint8_t op, plat::ByteReader& r);
