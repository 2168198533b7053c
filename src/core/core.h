#pragma once
// The game core: the game-state variables every module reads and the shared records of the
// console emulation.
#include <cstdint>

struct Picture16;

// One entry of the 24-entry load queue.
struct LoadRequest {
    int8_t sequence;  // order of the request; -1 marks a free entry
    int8_t kind;      // load kind 0..31
    int8_t state;     // 0 not yet read, 1 read, 2 due for post-processing
    uint8_t index;    // archive entry number (kinds 8..12) or unit index (kinds 16, 17)
    int32_t offset;   // byte offset of the data in the file
    char path[40];    // the file's game path, terminated
};
static_assert(sizeof(LoadRequest) == 48);

// A scroll-plane position in 16.16 console pixels.
struct PlanePosition {
    int32_t x;
    int32_t y;
};

// ---- Game-state variables ----
// The top-level states of the main loop: the values of top_state.
enum : uint8_t {
    TOP_TITLE_RESET = 1,
    TOP_BOOT_LOADS = 2,
    TOP_SAVE_CHECK = 3,
    TOP_LOGO = 4,
    TOP_OPENING_MOVIE = 5,
    TOP_TITLE_LOADS = 6,
    TOP_TITLE_DATA_WAIT = 7,
    TOP_TITLE = 8,
    TOP_BACK_TO_TITLE = 9,
    TOP_SCENE_42_END = 10,
    TOP_ENDING = 11,
    TOP_AFTER_ENDING = 12,
    TOP_SCENARIO_DATA_WAIT = 13,
    TOP_SCENARIO = 14,
    TOP_ROUTE_END = 15,
    TOP_FULL_RESET = 18,
};
extern uint8_t top_state;
extern uint8_t flow_step;
extern uint8_t scenario_number;
extern uint8_t scenario_part;
extern uint8_t play_mode;
extern uint8_t special_scene_flag;
extern uint8_t stage_result;
extern uint8_t resume_kind;
extern uint8_t soft_reset_flag;
extern uint8_t boot_done;
extern uint32_t money;
extern uint32_t cleared_scenarios[3];
extern uint8_t game_flags[624];
extern uint16_t pad_held;
extern uint16_t pad_pressed;
extern uint32_t frame_counter;
extern int32_t picture_mode;
extern Picture16* screen_picture;
extern int32_t background_offset[2];
extern int32_t frame_skip_count;
extern PlanePosition plane_positions[6];
extern PlanePosition plane_positions_next[6];
extern uint8_t shake_active;
extern int8_t shake_step[2];
extern int32_t exit_question_request;
extern int8_t range_refresh_delay;

// Joypad bits of pad_held and pad_pressed.
enum : uint16_t {
    PAD_RIGHT = 0x8000,
    PAD_LEFT = 0x4000,
    PAD_DOWN = 0x2000,
    PAD_UP = 0x1000,
    PAD_ENTER = 0x0800,
    PAD_SHIFT = 0x0400,
    PAD_ALT = 0x0200,
    PAD_CTRL = 0x0100,
    PAD_TAB = 0x0020,
    PAD_SPACE = 0x0008,
};
