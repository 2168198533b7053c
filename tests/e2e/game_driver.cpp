/*
 * Plays the game from a test: input goes in as window messages, the real main loop runs frame by
 * frame, and results are read from the last presented frame. A test calls set_up, then start, then
 * steps or waits for conditions, and ends with tear_down. Hooks into the shell collect message
 * boxes and the exit code, and post queued cues even while a blocking screen keeps a single frame
 * from returning.
 */
#include "game_driver.h"

#include <cstdio>
#include <cstring>
#include <deque>

#include "core/action_table.h"
#include "core/color_fade.h"
#include "core/data_loader.h"
#include "core/draw_lists.h"
#include "core/emu_memory.h"
#include "core/input_state.h"
#include "core/main_loop.h"
#include "core/scenario_flow.h"
#include "core/shell.h"
#include "media/cd_player.h"
#include "media/dd_context.h"
#include "media/draw_target.h"
#include "media/picture16.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "ui/hero_setup.h"

namespace e2e {

// Filled by the message box responder in the order shown, and emptied by set_up.
std::vector<ShownBox> boxes;
// Given to yes/no boxes only, and read when the box appears, so a test may change it between two
// boxes.
int box_answer = plat::BOX_ANSWER_YES;
// Stays -1 until the process end is reported.
int exit_code = -1;
std::function<void()> on_pump;
// Called in place of the message on standard error when a step overruns; tear_down clears it,
// set_up does not.
std::function<void()> on_overrun;

namespace {

// Only the front is looked at, so order matters: a cue for 5 presents queued behind one for 10 is
// posted at 10.
std::deque<Cue> cues;

// A blocking screen that never ends would hang the test: past this many presents in one step the
// window is closed, which ends every screen.
constexpr int PRESENTS_PER_STEP_LIMIT = 5000;
// The frame rate is written over the top rows of every frame.
constexpr int FPS_LINE_HEIGHT = 8;
int step_start_presents = 0;
// Stays set until the next set_up, so the window is told to close once, not on every later pump.
bool step_overran = false;

// Runs from the shell's message pump. With a step begun at 100 presents, 5100 is still allowed and
// 5101 closes the window.
void pump_hook() {
    if (!step_overran && GameDriver::presents() - step_start_presents > PRESENTS_PER_STEP_LIMIT) {
        step_overran = true;
        if (on_overrun)
            on_overrun();
        else
            std::fprintf(stderr, "a frame did not end\n");
        plat::post_message(main_window, plat::MSG_CLOSE, 0, 0);
    }
    while (!cues.empty() && GameDriver::presents() >= cues.front().after_presents) {
        // Copied, because pop_front destroys the element a reference would point to.
        const Cue c = cues.front();
        cues.pop_front();
        plat::post_message(main_window, c.message, c.wparam, c.lparam);
    }
    if (on_pump) on_pump();
}

}  // namespace

bool GameDriver::set_up() {
    if (!demo::write_demo_data(".")) return false;
    plat::use_test_clock(1000, 12345);
    boxes.clear();
    box_answer = plat::BOX_ANSWER_YES;
    exit_code = -1;
    cues.clear();
    on_pump = nullptr;
    step_overran = false;
    input_reset();
    // The low four bits of the kind select the buttons; masking keeps other flags from hiding a
    // yes/no box.
    plat::set_message_box_responder([](const char* text, const char* title, uint32_t kind) {
        boxes.push_back({text, title, kind});
        return (kind & 0x0F) == plat::BOX_YES_NO ? box_answer : plat::BOX_ANSWER_OK;
    });
    shell_set_process_end([](int code) { exit_code = code; });
    shell_set_pump_hook(pump_hook);
    return true;
}

// The hooks go first, since they may refer to objects of the finished test that releasing the
// shell must not reach. The process end handler stays until after the release.
void GameDriver::tear_down() {
    shell_set_pump_hook(nullptr);
    on_pump = nullptr;
    on_overrun = nullptr;
    cues.clear();
    // Empties the queue of whatever the test left in it.
    plat::Message m;
    while (plat::peek_message(&m)) {}
    shell_release();
    shell_set_process_end(nullptr);
    plat::set_message_box_responder(nullptr);
    plat::use_real_clock();
    input_reset();
}

bool GameDriver::start() {
    // The CD player opens when the process starts; each test has its own data directory.
    cd_reopen();
    if (!shell_startup()) return false;
    main_loop_start();
    return true;
}

void GameDriver::step(int frames) {
    for (int i = 0; i < frames && !shell_process_ended(); ++i) {
        // Taken anew for each frame, so the limit applies to one frame and not to the whole call.
        step_start_presents = presents();
        main_loop_frame();
    }
}

// Checks before each frame, so a condition that already holds costs none, and once more after the
// last frame.
bool GameDriver::run_until(const std::function<bool()>& done, int limit) {
    for (int i = 0; i < limit; ++i) {
        if (done()) return true;
        if (shell_process_ended()) return false;
        step();
    }
    return done();
}

// Every twelfth round presses the confirm key, which takes two frames, so the limit counts rounds:
// 24 rounds run 26 frames. The callback runs once per round.
bool GameDriver::talk_until(const std::function<bool()>& done, int limit) {
    for (int i = 0; i < limit; ++i) {
        if (done()) return true;
        if (i % 12 == 11)
            press(VK_CODE_MENU);
        else
            step();
        if (on_talk_frame) on_talk_frame();
    }
    return done();
}

void GameDriver::start_new_game() {
    scenario_number = 1;
    scenario_part = 0;
    stage_result = 0;
    resume_kind = 0;
    play_mode = 1;
    flow_step = 0;
    DLOAD_Request(LOAD_BANK0_HALF2);
    top_state = TOP_SCENARIO_DATA_WAIT;
}

// False when either the name grid or the preparation is not reached within its limit.
bool GameDriver::new_game_to_preparation() {
    start_new_game();
    if (!talk_until([] { return hero_setup_state.name_step == NAME_GRID; })) return false;
    press(VK_CODE_RETURN);
    return talk_until([] { return flow_step == FLOW_PREPARATION; });
}

void GameDriver::clear_title() {
    ACT_AllClear();
    fade_state_clear();
    fade_level = 0;
    depth_list_discard();
    draw_list_discard();
}

// Loads by calling the loader directly, at most 50 times, without running a frame, so nothing of
// the scenario has been stepped on return.
void GameDriver::load_map_at(uint8_t flow) {
    clear_title();
    top_state = TOP_SCENARIO;
    flow_step = flow;
    stage_result = 0;
    scenario_number = 0;
    scenario_part = 0;
    map_number = 0;
    DLOAD_Request(LOAD_MAP);
    for (int i = 0; i < 50 && DLOAD_main() != 1; ++i) {}
}

void GameDriver::post(uint32_t message, uintptr_t wparam, intptr_t lparam) {
    plat::post_message(main_window, message, wparam, lparam);
}

void GameDriver::key_down(uint32_t vk, bool repeat) {
    post(plat::MSG_KEYDOWN, vk,
         static_cast<intptr_t>(1u | (repeat ? plat::KEY_FLAG_WAS_DOWN : 0u)));
}

void GameDriver::key_up(uint32_t vk) {
    post(plat::MSG_KEYUP, vk,
         static_cast<intptr_t>(1u | plat::KEY_FLAG_WAS_DOWN | plat::KEY_FLAG_RELEASED));
}

// Down and up go to separate frames, so the game can see the key held before it is released.
void GameDriver::press(uint32_t vk) {
    key_down(vk);
    step();
    key_up(vk);
    step();
}

// Through unsigned char, as a negative char such as 0xB0 would otherwise widen to a huge wparam.
void GameDriver::type(char c) { post(plat::MSG_CHAR, static_cast<unsigned char>(c), 1); }

void GameDriver::cue(const Cue& c) { cues.push_back(c); }

// 0 while there is no drawing context, so the pump hook may run before the screen exists.
int GameDriver::presents() {
    return dd_context ? plat::display_present_count(dd_context->draw) : 0;
}

// Coordinates are those of the game area, without a range check. The pitch is in bytes and a pixel
// takes two, so a pitch of 1280 means 640 entries per row. Without a frame the result is 0, the
// same as black.
uint16_t GameDriver::presented_pixel(int x, int y) {
    int32_t pitch = 0;
    const uint16_t* frame =
        dd_context ? plat::display_presented_frame(dd_context->draw, &pitch) : nullptr;
    if (!frame) return 0;
    return frame[static_cast<size_t>(y + GAME_AREA_TOP) * (pitch / 2) + x];
}

// Compares only the part inside the game area, from row 0 on. An empty picture counts as
// different, not as trivially equal.
bool GameDriver::presented_equals(const Picture16& picture) {
    int32_t pitch = 0;
    const uint16_t* frame =
        dd_context ? plat::display_presented_frame(dd_context->draw, &pitch) : nullptr;
    if (!frame || picture.empty()) return false;
    for (int y = 0; y < picture.height && y < GAME_AREA_HEIGHT; ++y) {
        const uint16_t* row = frame + static_cast<size_t>(y + GAME_AREA_TOP) * (pitch / 2);
        if (std::memcmp(row, picture.pixels + static_cast<size_t>(y) * picture.width,
                        static_cast<size_t>(std::min(picture.width, GAME_AREA_WIDTH)) * 2) != 0)
            return false;
    }
    return true;
}

// Leaves out the rows that carry the frame rate, whose digits would count as differences.
int GameDriver::differing_pixels(const Picture16& picture) {
    int n = 0;
    for (int y = FPS_LINE_HEIGHT; y < GAME_AREA_HEIGHT && y < picture.height; ++y)
        for (int x = 0; x < GAME_AREA_WIDTH && x < picture.width; ++x)
            n +=
                presented_pixel(x, y) != picture.pixels[static_cast<size_t>(y) * picture.width + x];
    return n;
}

}  // namespace e2e
