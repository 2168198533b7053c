/*
 * Brings the program up, turns window messages into input state, finishes each frame and takes
 * everything down again. shell_startup works in a fixed order (video, music check, window, sound,
 * memory, display, pictures and text tables), and a failure between the window's creation and the
 * loading goes through shell_release. While the game runs, pump_messages hands one message to
 * main_window_proc, and frame_tick turns quit_requested into a close message, waits while another
 * window has the focus, and presents the picture. A close shows the closing picture, and the
 * destroy message then frees the work and leaves through end_process. main_window, quit_requested
 * and process_ended are the state these paths share.
 */
#include "core/shell.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "battle_scene/battle_scene.h"
#include "combat/battle_sides.h"
#include "core/blocking_screens.h"
#include "core/data_loader.h"
#include "core/draw_lists.h"
#include "core/emu_memory.h"
#include "core/input_state.h"
#include "core/main_loop.h"
#include "map/unit_records.h"
#include "map/unit_sprites.h"
#include "media/blit.h"
#include "media/cd_player.h"
#include "media/char_sprites.h"
#include "media/dd_context.h"
#include "media/draw_target.h"
#include "media/game_log.h"
#include "media/glyphs.h"
#include "media/opening_movie.h"
#include "media/picture16.h"
#include "media/picture_banks.h"
#include "media/pixel_format.h"
#include "media/sound_control.h"
#include "media/sound_manager.h"
#include "media/window_layer.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/data_report.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "ui/options.h"
#include "ui/text_tables.h"

plat::Window* main_window = nullptr;
int32_t full_screen = 0;
int32_t quit_requested = 0;
int32_t screen_mode = 0;
int32_t screenshot_number = 0;
float fps_value = 0.0f;
Picture16 debug_font[DEBUG_FONT_CELLS];

namespace {

constexpr const char* error_title = "코르바네 III 에러메세지";
constexpr const char* error_title_short = "코르바네 3 에러메세지";
constexpr const char* cd_failure_text =
    "audio cd player를 초기화 할수 없습니다.\n\n계속하시겠습니까?";
constexpr const char* sound_failure_text =
    "Direct Sound Device를 초기화 할수 없습니다.\n\n계속하시겠습니까?";
constexpr const char* memory_failure_text =
    "메모리가 부족하여\n프로그램을 실행시킬수 없습니다.\n다른프로그램을 종료하여\n사용가능한 "
    "메모리를 늘려주십시오.";
constexpr const char* depth_warning_text = "16-bit 화면 이외의 창모드는 지원하지 않습니다.";

// Screenshot numbers run 000..999 and then start again at 000.
constexpr int32_t SCREENSHOT_LIMIT = 1000;

// Pixel position of the next debug character, shared by the whole debug_put family: each character
// moves it on, and the _at forms set it first.
int debug_x = 0;
int debug_y = 0;

// Frames counted since the clock value in fps_since; frame_tick restarts both together.
uint32_t fps_frames = 0;
uint32_t fps_since = 0;

// Null stands for std::exit; see end_process.
ProcessEnd process_end = nullptr;
bool process_ended = false;
PumpHook pump_hook = nullptr;

// The flag is raised before the handler is called, because an installed handler may return. Loops
// that test process_ended then still stop, whereas std::exit does not come back at all.
void end_process(int code) {
    process_ended = true;
    if (process_end)
        process_end(code);
    else
        std::exit(code);
}

// The folders every data directory of the game holds.
constexpr const char* data_markers[] = {"orgdata", "cs", "fs", "tdt"};

// A working directory with none of the game's folders is named once, so a player who started the
// game in the wrong place is not left before a black screen.
void check_data_directory() {
    // One folder is enough to pass, so a directory holding only "fs" gives no message. The
    // error_code form of exists keeps a failing file query from throwing during start-up.
    for (const char* marker : data_markers) {
        const auto path = plat::resolve_path(marker);
        std::error_code ec;
        if (path && std::filesystem::exists(*path, ec)) return;
    }
    std::error_code ec;
    // If the current path cannot be read, ec is set instead of an exception being thrown, and the
    // report names "." in its place.
    const auto here = std::filesystem::current_path(ec);
    plat::report_problem(
        "no game data in " + (ec ? std::string(".") : here.string()) +
        " (looked for orgdata, cs, fs and tdt); start the game in its data directory");
}

// Why there is no sound device, as SDL gave it.
std::string sound_failure_cause() {
    const std::string why = plat::audio_open_error();
    return "cannot open the sound device: " + (why.empty() ? std::string("no reason given") : why);
}

// The audio device is asked about first: while it is closed, a report of missing track files would
// point the player at the wrong cause.
std::string cd_failure_cause() {
    if (!plat::audio_is_open()) return sound_failure_cause();
    return "no music/trackNN.* found";
}

// Without a display the player is told so in one line and the program ends with a failure.
bool display_missing(const std::string& reason) {
    plat::report_problem("cannot open the display: " + reason);
    end_process(1);
    // Reached only when an installed handler returns from end_process. The false lets
    // shell_startup pass this call's result straight on as its own.
    return false;
}

// The cause goes to standard error before the question, so a player who answers it knows why.
bool ask_to_go_on(plat::Window* owner, const char* text, const std::string& cause) {
    plat::report_problem(cause);
    return plat::message_box(owner, text, error_title, plat::BOX_YES_NO | plat::BOX_ICON_WARNING) ==
           plat::BOX_ANSWER_YES;
}

// The closing picture, shown for three seconds before the window goes.
void show_closing_picture() {
    movie_close();
    cd_stop();
    smgr_shutdown();
    clear_surfaces();
    set_clip_rect(0, 0, GAME_AREA_WIDTH, GAME_AREA_HEIGHT);
    set_draw_target(screen_buffer);
    Picture16 logo;
    pic_load_pack(&logo, "logo.pcx", "fs\\fs.qk");
    pic_put(&logo, 0, 0);
    present_screen();
    present_screen();
    // The wait blocks for three seconds in all, and no messages are pumped meanwhile.
    for (int i = 0; i < 3; ++i) plat::sleep_ms(1000);
}

// Answers the destroy message. main_window is cleared before end_process, so if the handler
// returns, the focus loop in frame_tick finds no window and stops.
void destroy_work() {
    battle_scene_shutdown();
    AT_FreeTables();
    free_console_memory();
    movie_close();
    smgr_shutdown();
    main_window = nullptr;
    end_process(0);
}

// What the opening movie asks of the shell and the input.
const MovieHost movie_host{
    [] { return main_window; },
    wait_focus,
    [] {
        // Control, Escape or a waiting right click skips the movie. Each poll also clears the
        // mouse event, so a left click made during the movie is used up here and does not reach
        // the next screen.
        const bool skip = key_held[KEY_CTRL] || key_held[KEY_ESC] || mouse_event == MOUSE_RIGHT;
        mouse_event = MOUSE_NONE;
        return skip;
    },
    [] { return quit_requested != 0; },
    [] { last_char = 0; },
};

// What the character sprite cache reads of a unit and of the scenario.
const CharSpriteHost char_sprite_host{
    [](int32_t n, CharSpriteUnit* out) {
        // The index has to fit both the unit table and the sprite slots, whichever is smaller; on
        // false, the output is left untouched.
        if (n < 0 || n >= UNIT_MAX || n >= CHAR_SPRITE_SLOT_COUNT) return false;
        const UnitRecord& u = unit_table[n];
        out->character_id = u.character_id;
        out->class_code = u.class_code;
        out->troop_class = u.troop_class;
        out->layout[0] = unit_sprite_sources[n].leader;
        out->layout[1] = unit_sprite_sources[n].soldier;
        return true;
    },
    [] { return static_cast<int32_t>(current_scenario_part().script_entry); },
};

}  // namespace

int WinMain() {
    // A start-up cut short gives 0 even after an error box. The failure code 1 leaves by another
    // way, through end_process in display_missing.
    if (!shell_startup()) return 0;
    game_main_loop();
}

bool shell_startup() {
    // These are set again although they have initial values, so that a second start in the same
    // process does not inherit an ended or quitting state.
    process_ended = false;
    quit_requested = 0;
    screenshot_number = 0;
    rand16_seed(plat::time_of_day());
    snd_set_options(&option_voice, &option_bgm_off);
    movie_set_host(movie_host);
    char_sprites_set_host(char_sprite_host);
    std::string no_display;
    if (!plat::video_start(&no_display)) return display_missing(no_display);
    check_data_directory();

    // Music counts as present until cd_state answers something other than 1. A yes then goes on
    // with cd_music_ok at 0, while a no ends the start-up. The window does not exist yet, so the
    // question has no owner and the return needs no shell_release.
    cd_music_ok = 1;
    if (cd_state() != 1) {
        cd_music_ok = 0;
        if (!ask_to_go_on(nullptr, cd_failure_text, cd_failure_cause())) return false;
    }

    if (!create_main_window()) return display_missing(plat::window_create_error());

    // The question is asked only when smgr_init fails, because && stops at a zero result.
    // Answering yes continues the start-up in spite of the failure.
    if (smgr_init(main_window) != 0 &&
        !ask_to_go_on(main_window, sound_failure_text, sound_failure_cause())) {
        shell_release();
        return false;
    }

    full_screen = 1;

    // All four allocations are tried before any result is looked at, so one message covers them
    // all. Nonzero means failure here, and shell_release then gives back what did succeed.
    const int memory = alloc_console_memory();
    const int tables = AT_AllocTables();
    const int layer = alloc_screen_picture();
    const int buffer = alloc_screen_buffer();
    if (memory != 0 || tables != 0 || layer != 0 || buffer != 0) {
        plat::message_box(main_window, memory_failure_text, error_title_short,
                          plat::BOX_OK | plat::BOX_ICON_ERROR);
        shell_release();
        return false;
    }

    if (!start_direct_draw()) {
        log_string("DD?\n");
        shell_release();
        return false;
    }

    // Loading waits until start_direct_draw has succeeded; with a 16-bit display, that call has
    // already handed the colour masks to set_pixel_format.
    load_debug_font();
    load_ui_pictures();
    load_sname_table("tdt\\gt\\sname.tdt");
    load_cname_table("tdt\\gt\\cname.tdt");
    load_yname_table("tdt\\gt\\yname.tdt");
    load_face_texts();
    glyph_create_fonts();
    return true;
}

void shell_release() {
    if (main_window) {
        // The procedure is detached before the window is destroyed. Otherwise a destroy message
        // would reach destroy_work, which frees the same tables and memory and ends the process in
        // the middle of a release.
        plat::window_set_proc(main_window, nullptr);
        plat::window_destroy(main_window);
        main_window = nullptr;
    }
    dd_destroy();
    AT_FreeTables();
    free_console_memory();
    full_screen = 0;
}

// 1 means success here, the opposite of the alloc calls in shell_startup, where 0 does.
int create_main_window() {
    main_window = plat::window_create("korvane", main_window_proc);
    return main_window ? 1 : 0;
}

// Feeds key, character and mouse messages to the input state. Cases that break also go on to the
// default procedure; mouse moves and the destroy message return 0 at once. On a close, the default
// procedure sees the message only after the closing picture has had its three seconds.
intptr_t main_window_proc(plat::Window* window, uint32_t message, uintptr_t wparam,
                          intptr_t lparam) {
    plat::show_cursor(false);
    switch (message) {
    case plat::MSG_KEYDOWN:
    case plat::MSG_SYSKEYDOWN:
        input_key_down(static_cast<uint32_t>(wparam), message == plat::MSG_SYSKEYDOWN);
        break;
    case plat::MSG_KEYUP:
    case plat::MSG_SYSKEYUP:
        input_key_up(static_cast<uint32_t>(wparam), message == plat::MSG_SYSKEYUP);
        break;
    case plat::MSG_CHAR:
        // Has to be stored before save_screenshot, which reads last_char instead of taking the
        // character as an argument.
        last_char = static_cast<uint8_t>(wparam);
        save_screenshot();
        break;
    case plat::MSG_MOUSEMOVE: {
        // x sits in the low 16 bits and y in the high 16: 0x00640032 gives x 50 and y 100. The
        // unsigned type keeps the right shift from spreading a sign bit into y.
        const auto position = static_cast<uint32_t>(lparam);
        input_mouse_move(static_cast<int32_t>(position & 0xFFFF),
                         static_cast<int32_t>(position >> 16));
        return 0;
    }
    case plat::MSG_LBUTTONDOWN: input_mouse_button(MOUSE_LEFT); break;
    case plat::MSG_LBUTTONDBLCLK: input_mouse_button(MOUSE_LEFT_DOUBLE); break;
    case plat::MSG_RBUTTONDOWN: input_mouse_button(MOUSE_RIGHT); break;
    case plat::MSG_RBUTTONDBLCLK: input_mouse_button(MOUSE_RIGHT_DOUBLE); break;
    case plat::MSG_CLOSE: show_closing_picture(); break;
    case plat::MSG_DESTROY: destroy_work(); return 0;
    default: break;
    }
    return plat::default_window_proc(window, message, wparam, lparam);
}

int pump_messages() {
    // Runs before the queue is looked at, so a message posted by the hook can be picked up in the
    // same call.
    if (pump_hook) pump_hook();
    plat::Message m;
    if (!plat::peek_message(&m)) return 0;
    if (m.message == plat::MSG_QUIT) return static_cast<int>(m.wparam);
    plat::dispatch_message(m);
    return 1;
}

void frame_tick() {
    // The request is cleared as it is turned into a close message, so one request posts one
    // message. The close itself happens when that message is pumped later; this frame is neither
    // counted nor presented.
    if (quit_requested) {
        quit_requested = 0;
        plat::post_message(main_window, plat::MSG_CLOSE, 0, 0);
        smgr_shutdown();
        cd_stop();
        return;
    }

    if (main_window && !plat::window_has_focus(main_window)) {
        if (!option_bgm_off) cd_pause();
        // Stays here, pumping one message every half second, until the focus returns. main_window
        // is tested again each time because a pumped destroy message clears it, and process_ended
        // stops the loop when the end handler has returned.
        while (main_window && !plat::window_has_focus(main_window) && !process_ended) {
            plat::sleep_ms(500);
            pump_messages();
        }
        if (process_ended) return;
        // Both surfaces are filled with 0 before drawing resumes; without a display context there
        // is nothing to fill.
        if (dd_context) {
            fill_surface(dd_context->primary, nullptr, 0);
            fill_surface(dd_context->back, nullptr, 0);
        }
        if (!option_bgm_off) cd_resume();
    }

    ++fps_frames;
    // Unsigned subtraction stays right when the clock wraps: from 0xFFFFFF00 to 0x200 gives 768
    // ms. The rate is renewed once more than 1000 ms have passed, so the divisor cannot be zero;
    // 61 frames in 1016 ms show as about 60.04.
    const uint32_t now = plat::clock_ms();
    const uint32_t elapsed = now - fps_since;
    if (elapsed > 1000) {
        fps_value = static_cast<float>(fps_frames) * 1000.0f / static_cast<float>(elapsed);
        fps_frames = 0;
        fps_since = now;
    }

    glyph_draw();
    char text[48];
    std::snprintf(text, sizeof text, "fps : %f", static_cast<double>(fps_value));
    debug_put_string_at(0, 0, text);

    if (display_enabled)
        present_screen();
    else
        skip_present();
}

void save_screenshot() {
    // Only a capital C counts. last_char is not cleared here, so a call from anywhere but the
    // character message would save again for as long as the C stays there.
    if (last_char != 'C') return;
    // Brings a number set from outside back into range, which keeps the name at three digits;
    // "kvc999.pcx" fits the 16-byte buffer with room to spare.
    if (screenshot_number < 0 || screenshot_number >= SCREENSHOT_LIMIT) screenshot_number = 0;
    Picture16 shot;
    // The corners are inclusive, hence the minus one on both sides.
    pic_grab(&shot, 0, 0, GAME_AREA_WIDTH - 1, GAME_AREA_HEIGHT - 1);
    char name[16];
    std::snprintf(name, sizeof name, "kvc%03d.pcx", static_cast<int>(screenshot_number));
    pic_save_pcx24(&shot, name);
    screenshot_number = (screenshot_number + 1) % SCREENSHOT_LIMIT;
}

// Returns what setup_display gave, with zero for failure. The pixel format is probed only after a
// success, and an unsuitable depth brings a warning box but does not change the result. A
// screen_mode already at 2 keeps that warning quiet.
int start_direct_draw() {
    const int result = setup_display(SCREEN_BUFFER_WIDTH, SCREEN_BUFFER_HEIGHT, 16, main_window);
    glyph_create_surface();
    plat::show_cursor(false);
    // Without a display there is no mode to warn about; the caller reports the failure.
    if (result && probe_pixel_format() != 0 && screen_mode != 2) {
        plat::sleep_ms(500);
        plat::message_box(main_window, depth_warning_text, error_title_short,
                          plat::BOX_OK | plat::BOX_ICON_ERROR);
    }
    return result;
}

int probe_pixel_format() {
    set_clip_rect(0, 0, GAME_AREA_WIDTH, GAME_AREA_HEIGHT);
    DisplayMode mode{};
    if (!dd_get_display_mode(&mode)) return -1;
    locked_pitch = mode.pitch;
    // Only 16 bits per pixel sets the colour masks and the draw target and returns 0. Depths 8 and
    // 24 leave screen_mode as it was, and the remaining depths set it to 4.
    switch (mode.bits_per_pixel) {
    case 16:
        screen_mode = 2;
        set_pixel_format(mode.red_mask, mode.green_mask, mode.blue_mask);
        set_draw_target(screen_buffer);
        return 0;
    case 8:
    case 24: return -1;
    default: screen_mode = 4; return -1;
    }
}

void load_debug_font() {
    Picture16 font;
    pic_load_pcx(&font, "font.pcx");
    // Cuts the picture into 256 cells of 8 by 8 pixels, so that a character code serves directly
    // as the index in debug_put_char.
    pic_cut_cells(&font, debug_font, 8, 8, DEBUG_FONT_CELLS);
    debug_x = 0;
    debug_y = 0;
}

int debug_put_char(int character) {
    // The mask keeps the index inside the 256 cells, also for negative or larger codes.
    draw_list_add(&debug_font[character & 0xFF], debug_x, debug_y, 0, 0);
    debug_x += 8;
    // Past the right edge, the excess is carried over instead of starting at 0: a position 4
    // pixels beyond the width becomes x = 4, one row of 8 pixels lower.
    if (debug_x > SCREEN_BUFFER_WIDTH) {
        debug_x -= SCREEN_BUFFER_WIDTH;
        debug_y += 8;
    }
    return debug_x;
}

int debug_put_char_at(int x, int y, int character) {
    debug_x = x;
    debug_y = y;
    return debug_put_char(character);
}

void debug_put_string(const char* text) {
    if (!text) return;
    for (; *text; ++text) debug_put_char(static_cast<unsigned char>(*text));
}

void debug_put_string_at(int x, int y, const char* text) {
    // The position is set even when text is null, and debug_put_string then draws nothing.
    debug_x = x;
    debug_y = y;
    debug_put_string(text);
}

// Passing null brings std::exit back.
void shell_set_process_end(ProcessEnd end) { process_end = end; }

bool shell_process_ended() { return process_ended; }

void shell_set_pump_hook(PumpHook hook) { pump_hook = hook; }
