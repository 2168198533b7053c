#pragma once
// The main loop: one pass a frame composes and presents the picture collected during the last
// pass, turns keys and mouse into the joypad words, runs the sound update, the CD-music watchdog
// and every action, and takes one step of the top-level state machine.
#include <cstdint>

// Set during a frame by code that shows the mouse pointer; the frame then draws it.
extern uint8_t mouse_cursor_request;

// Never returns.
[[noreturn]] void game_main_loop();
// What the loop does once before its first frame.
void main_loop_start();
// One frame.
void main_loop_frame();

void main_frame_begin();
void MAIN_GameReset();
// Shift with Esc resets to the title reset state.
void main_reset_key_check();
// Draws the animated mouse pointer at the mouse position for the given frame counter.
void draw_mouse_pointer(uint32_t counter);

// The CD-music watchdog: restarts the wanted track when the player no longer reports it, and
// switches CD music off for the run when the restart did not bring it back.
using CdStatusQuery = int32_t (*)();
using CdPlay = int32_t (*)(int32_t track);
void cd_music_watch(CdStatusQuery status, CdPlay play);
