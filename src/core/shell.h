#pragma once
// The Windows shell: the process entry and its start-up, the main window and its procedure, the
// message pump, the end-of-frame work, the screenshot key and the small debug font.
#include <cstdint>

#include "platform/window.h"

struct Picture16;

extern plat::Window* main_window;
extern int32_t full_screen;
extern int32_t quit_requested;
// 2 for a 16-bit display; 4 for depths other than 8, 16 and 24.
extern int32_t screen_mode;
extern int32_t screenshot_number;
extern float fps_value;
constexpr int DEBUG_FONT_CELLS = 256;
extern Picture16 debug_font[DEBUG_FONT_CELLS];

// Runs the start-up and the main loop, which never returns; 0 when the start-up ends early.
int WinMain();
// The start-up up to the main loop: false when it ended early (what it made is released again).
bool shell_startup();
// Releases what the start-up made: the window (without its destroy work), the display, the
// battle tables and the emulated memory.
void shell_release();

int create_main_window();
intptr_t main_window_proc(plat::Window* window, uint32_t message, uintptr_t wparam,
                          intptr_t lparam);
// 0 when no message is waiting; else dispatches one and returns 1 (a quit message its exit code).
int pump_messages();
void frame_tick();
// Writes the game area as the next "kvc%03d.pcx" when the last typed character is 'C'.
void save_screenshot();
int start_direct_draw();
int probe_pixel_format();

void load_debug_font();
// Queues the debug-font cell of the character in the in-order draw list; returns the new x.
int debug_put_char(int character);
int debug_put_char_at(int x, int y, int character);
void debug_put_string(const char* text);
void debug_put_string_at(int x, int y, const char* text);

// Where the window's destruction ends the process: std::exit by default. Tests install their
// own; shell_process_ended() then tells the frame loop to stop.
using ProcessEnd = void (*)(int exit_code);
void shell_set_process_end(ProcessEnd end);
bool shell_process_ended();
// Called by pump_messages before it looks for a message, so tests can feed input on cue while a
// blocking screen runs.
using PumpHook = void (*)();
void shell_set_pump_hook(PumpHook hook);
