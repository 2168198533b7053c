/*
 * Defines the program-wide state that the main loop, the input step and the scenario flow share,
 * with its values at program start. The first top-level state is the title reset, which sets money
 * and the scenario progress again on each entry.
 */
#include "core/core.h"
#include "media/picture16.h"

uint8_t top_state = TOP_TITLE_RESET;
uint8_t flow_step = 0;
uint8_t scenario_number = 0;
uint8_t scenario_part = 0;
uint8_t play_mode = 0;
uint8_t special_scene_flag = 0;
uint8_t stage_result = 0;
uint8_t resume_kind = 0;
uint8_t soft_reset_flag = 0;
uint8_t boot_done = 0;
uint32_t money = 0;
uint32_t cleared_scenarios[3] = {};
uint8_t game_flags[624] = {};
uint16_t pad_held = 0;
uint16_t pad_pressed = 0;
uint32_t frame_counter = 0;
int32_t picture_mode = 0;
Picture16* screen_picture = nullptr;
int32_t background_offset[2] = {};
int32_t frame_skip_count = 0;
PlanePosition plane_positions[6] = {};
PlanePosition plane_positions_next[6] = {};
uint8_t shake_active = 0;
int8_t shake_step[2] = {};
int32_t exit_question_request = 0;
int8_t range_refresh_delay = 0;
