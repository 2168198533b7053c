/*
 * Runs the game as an endless series of frames, each of which first shows what the pass before
 * collected and then prepares the next picture. After the picture is out, a pass reads input,
 * moves the planes, updates sound, runs the actions and finally takes one step of the state
 * machine in top_state. States that need data queue loads and mostly hand over to a wait state
 * that polls the loader each frame. Resets clear the running actions and the load queue and lead
 * back to the title reset state, which queues its loads anew.
 */
#include "core/main_loop.h"

#include <cstring>

#include "battle_scene/battle_scene.h"
#include "core/action_table.h"
#include "core/blocking_screens.h"
#include "core/color_fade.h"
#include "core/console_stubs.h"
#include "core/core.h"
#include "core/data_loader.h"
#include "core/data_prepare.h"
#include "core/draw_lists.h"
#include "core/emu_memory.h"
#include "core/input_state.h"
#include "core/map_overlay.h"
#include "core/scenario_flow.h"
#include "core/shell.h"
#include "core/title_screens.h"
#include "map/map_view.h"
#include "map/move_range.h"
#include "map/range_overlay.h"
#include "media/blit.h"
#include "media/cd_player.h"
#include "media/glyphs.h"
#include "media/opening_movie.h"
#include "media/picture_banks.h"
#include "media/screen_prims.h"
#include "media/sound_control.h"
#include "media/sound_manager.h"
#include "media/window_layer.h"
#include "ui/faces.h"
#include "ui/interface_resets.h"
#include "ui/options.h"
#include "ui/save_screens.h"
#include "ui/window_boxes.h"

uint8_t mouse_cursor_request = 0;

namespace {

// Alternates the title's idle time-out between the opening movie and the demo.
bool title_idle_toggle = false;
uint32_t pointer_counter = 0;

constexpr uint8_t DEMO_SCENARIO = 41;
constexpr uint8_t SCENE_42 = 42;
// The watchdog counts down from 500 and replays the track at 400, which leaves the player 400 more
// calls to report it before the count reaches 0.
constexpr int32_t WATCH_RESTART_COUNT = 500;
constexpr int32_t WATCH_RESTART_AT = 400;

// Zeroes flow_step with each change, so the new state begins at its first step; the title relies
// on this to stop the old sound when it starts.
void set_top_state(uint8_t state) {
    top_state = state;
    flow_step = 0;
}

void compose_frame() {
    if (frame_skip_count != 0) {
        // The count drops before the tests below. With 2, this frame is blanked and its lists are
        // discarded; the next frame, with 1, still gets the blank fill, but its count is then 0
        // and its lists are drawn.
        --frame_skip_count;
        fill_game_area(0);
    } else if (picture_mode) {
        if (screen_picture) pic_put(screen_picture, background_offset[0], background_offset[1]);
        range_list_draw(&range_cells);
    } else {
        fill_game_area(0);
    }
    if (frame_skip_count != 0)
        depth_list_discard();
    else
        depth_list_flush();
    dissolve_fade();
    if (window_saves.held) pic_put_key(&window_layer, 0, 0);
    for (int i = 0; i < 2; ++i) {
        if (!face_requests[i].pending) continue;
        pic_put_key(&face_pictures[i], face_requests[i].x, face_requests[i].y);
        // A face request lasts one frame, so a face that is to stay must be requested again in
        // every pass.
        face_requests[i].pending = 0;
    }
    if (frame_skip_count != 0)
        draw_list_discard();
    else
        draw_list_flush();
    if (mouse_cursor_request) {
        draw_mouse_pointer(++pointer_counter);
        mouse_cursor_request = 0;
    }
}

void read_input() {
    // Cleared before the pump, because the button handler sets it again while the messages run.
    mouse_event = MOUSE_NONE;
    pointer_moved = 0;
    while (pump_messages() != 0 && !shell_process_ended()) {}
    input_build_pad_words();
}

void move_planes() {
    // The console scroll registers have no effect on the PC picture.
    const PlanePosition* r = plane_scroll_regs_next;
    // The shake offset is in whole pixels and is scaled to the 16.16 format of the positions. The
    // fourth plane takes no shake.
    emu_stub_scroll_pos_0(r[0].x + shake_offset_next[0] * 65536,
                          r[0].y + shake_offset_next[1] * 65536);
    emu_stub_scroll_pos_1(r[1].x + shake_offset_next[0] * 65536,
                          r[1].y + shake_offset_next[1] * 65536);
    emu_stub_scroll_pos_2(r[2].x + shake_offset_next[0] * 65536,
                          r[2].y + shake_offset_next[1] * 65536);
    emu_stub_scroll_pos_3(r[3].x, r[3].y);
    std::memcpy(plane_scroll_regs, plane_scroll_regs_next, sizeof plane_scroll_regs);
    shake_offset[0] = shake_offset_next[0];
    shake_offset[1] = shake_offset_next[1];

    // The copy comes before the shake step is added, so a step added now takes effect in the next
    // frame.
    std::memcpy(plane_positions, plane_positions_next, sizeof plane_positions);
    if (shake_active) {
        for (auto& p : plane_positions_next) {
            p.x += static_cast<int32_t>(shake_step[0]) * 65536;
            p.y += static_cast<int32_t>(shake_step[1]) * 65536;
        }
        shake_offset_next[0] += shake_step[0];
        shake_offset_next[1] += shake_step[1];
    }
}

void title_loads() {
    // The music driver and its data are queued only while bank 4 is not in state 2, so a return to
    // the title does not load them again.
    if (loaded_banks[4] != 2) {
        DLOAD_Request(LOAD_MUSIC_DRIVER);
        DLOAD_Request(LOAD_MUSIC_DATA);
    }
    music_request = 0;
    DLOAD_Request(LOAD_MUSIC);
    set_top_state(TOP_TITLE_DATA_WAIT);
}

void load_all() {
    // Holds the frame until the loader reports 1, so the route end and the ending need no wait
    // state of their own.
    while (DLOAD_main() != 1) {}
}

void top_state_step() {
    switch (top_state) {
    case TOP_TITLE_RESET:
        battle_scene_startup();
        range_refresh_delay = 0;
        scenario_number = 0;
        std::memset(cleared_scenarios, 0, sizeof cleared_scenarios);
        std::memset(game_flags, 0, sizeof game_flags);
        money = 50;
        SYS_ScenarioFlagClear();
        MAIN_DisplayReset();
        emu_stub_main_a();
        // The font is loaded once per run: boot_done is set after the first boot loads and
        // survives later resets to the title.
        if (!boot_done) DLOAD_Request(LOAD_FONT);
        DLOAD_Request(LOAD_SYSWIN);
        DLOAD_Request(LOAD_ANIME);
        if (loaded_banks[0] != 1) DLOAD_Request(LOAD_BANK_FIRST);
        DLOAD_Request(LOAD_FNT_SYS);
        DLOAD_Request(LOAD_TITLE);
        title_idle_toggle = false;
        // The first start goes through the boot loads, the save check and the logo. After that the
        // title's own loads follow at once, and the requests queued above are worked off in the
        // same wait.
        set_top_state(soft_reset_flag || boot_done ? TOP_TITLE_LOADS : TOP_BOOT_LOADS);
        break;
    case TOP_BOOT_LOADS:
        if (DLOAD_main() == 1) {
            set_top_state(TOP_SAVE_CHECK);
            WIN_SystemReset();
            display_on();
            emu_screen_enable(8);
            boot_done = 1;
        }
        break;
    case TOP_SAVE_CHECK:
        if (SAVE_StartCheck() == 1) set_top_state(TOP_LOGO);
        break;
    case TOP_LOGO: {
        overlay_map = -1;
        const uint8_t r = LOGO_LogoMain();
        if (r == 1 || r == 2) {
            show_maker_logo();
            set_top_state(r == 1 ? TOP_OPENING_MOVIE : TOP_TITLE_LOADS);
        }
        break;
    }
    case TOP_OPENING_MOVIE:
        movie_set_frame_wait(wait_focus);
        input_drop_click();
        play_opening_movie();
        // Input left over from the movie is dropped so that it does not act on the title.
        last_char = 0;
        pad_held = 0;
        pad_pressed = 0;
        title_loads();
        break;
    case TOP_TITLE_LOADS: title_loads(); break;
    case TOP_TITLE_DATA_WAIT:
        if (DLOAD_main() == 1) {
            set_top_state(TOP_TITLE);
            snd_frame_hook();
        }
        break;
    case TOP_TITLE: {
        // The voice and the music of the screen before stop once, when the title starts.
        if (flow_step == 0) {
            cd_stop();
            smgr_stop(10);
        }
        overlay_map = -1;
        const uint8_t r = LOGO_TitleMain();
        if (r == 1) {
            // Scenario 3 is entered through scene 42 first; TOP_SCENE_42_END then sets the number
            // back to 3 and starts the scenario. A resume_kind of 2 skips the scene.
            if (scenario_number == 3 && resume_kind != 2) {
                scenario_number = SCENE_42;
                play_mode = 2;
                special_scene_flag = 1;
            } else {
                play_mode = 1;
            }
            DLOAD_Request(LOAD_BANK0_HALF2);
            set_top_state(TOP_SCENARIO_DATA_WAIT);
        } else if (r != 0) {
            // After a title reset the toggle is false, so the first time-out starts the demo, the
            // second the movie, and so on in turn.
            if (title_idle_toggle) {
                set_top_state(TOP_OPENING_MOVIE);
            } else {
                play_mode = 0;
                scenario_number = DEMO_SCENARIO;
                special_scene_flag = 1;
                DLOAD_Request(LOAD_BANK0_HALF2);
                set_top_state(TOP_SCENARIO_DATA_WAIT);
            }
            title_idle_toggle = !title_idle_toggle;
        }
        break;
    }
    case TOP_BACK_TO_TITLE:
        scenario_number = 0;
        special_scene_flag = 0;
        DLOAD_Request(LOAD_BANK_FIRST);
        DLOAD_Request(LOAD_FNT_SYS);
        DLOAD_Request(LOAD_TITLE);
        set_top_state(TOP_TITLE_DATA_WAIT);
        break;
    case TOP_SCENE_42_END:
        show_route_pictures();
        scenario_number = 3;
        special_scene_flag = 0;
        play_mode = 4;
        DLOAD_Request(LOAD_SYSWIN);
        DLOAD_Request(LOAD_ANIME);
        DLOAD_Request(LOAD_FNT_SYS);
        DLOAD_Request(LOAD_BANK0_HALF2);
        set_top_state(TOP_SCENARIO_DATA_WAIT);
        break;
    case TOP_ENDING:
        show_route_pictures();
        DLOAD_Request(LOAD_ENDING);
        load_all();
        set_top_state(TOP_AFTER_ENDING);
        break;
    case TOP_AFTER_ENDING:
        play_mode = 0;
        set_top_state(TOP_FULL_RESET);
        break;
    case TOP_SCENARIO_DATA_WAIT:
        if (DLOAD_main() == 1) set_top_state(TOP_SCENARIO);
        break;
    case TOP_SCENARIO: SCEN_Main(); break;
    case TOP_ROUTE_END:
        DLOAD_Request(LOAD_BANK_FIRST);
        // play_mode 2 marks the run of scene 42, which goes on to scenario 3; any other route end
        // leads to the ending.
        if (play_mode == 2) {
            DLOAD_Request(LOAD_OPS);
            top_state = TOP_SCENE_42_END;
        } else {
            DLOAD_Request(LOAD_NOTHING);
            top_state = TOP_ENDING;
        }
        load_all();
        break;
    case TOP_FULL_RESET:
        MAIN_GameReset();
        set_top_state(TOP_TITLE_RESET);
        break;
    default: break;
    }
}

void soft_reset_check() {
    const uint16_t mask = static_cast<uint16_t>(button_assign[7] | PAD_ENTER | button_assign[6]);
    // All the buttons must be held and at least one newly pressed in this frame, so keeping them
    // down does not reset again. The test on top_state keeps the combination without effect up to
    // and including the title.
    if ((pad_held & mask) == mask && (pad_pressed & mask) != 0 && top_state > TOP_TITLE) {
        play_mode = 0;
        stage_result = 0;
        MAIN_GameReset();
        set_top_state(TOP_TITLE_RESET);
        // Sends the title reset past the boot loads and the logo.
        soft_reset_flag = 1;
    }
}

}  // namespace

void game_main_loop() {
    main_loop_start();
    for (;;) main_loop_frame();
}

void main_loop_start() {
    picture_mode = 0;
    boot_done = 0;
    pad_held = 0;
    pad_pressed = 0;
    top_state = TOP_TITLE_RESET;
    flow_step = 0;
    soft_reset_flag = 0;
    DLOAD_Reset();
    MAIN_GameReset();
    option_turn_time = 0;
    option_effects = 0;
    option_voice = 1;
    option_battle_scene = 1;
    option_bgm_off = 0;
    // With the bank states at 0, the title reset requests the first bank and title_loads the music
    // driver and data.
    std::memset(loaded_banks, 0, sizeof loaded_banks);
    frame_counter = 0;
    pcm_stream_number = 0;
    pcm_stream_playing = 0;
    shake_active = 0;
    play_mode = 0;
    stage_result = 0;
    range_list_reset(&range_cells);
    title_idle_toggle = false;
    pointer_counter = 0;
}

void main_loop_frame() {
    if (shell_process_ended()) return;
    main_frame_begin();
    display_switch_apply();

    compose_frame();
    frame_tick();
    // The process can end while the frame is presented or the messages are pumped, so the rest of
    // the pass is skipped after either.
    if (shell_process_ended()) return;

    WIN_DrawnFlagClear();
    MAIN_SpriteQueueReset();

    read_input();
    if (shell_process_ended()) return;
    main_reset_key_check();
    // Runs before the actions, so plane positions they set in this pass are taken over in the next
    // one.
    move_planes();

    if (top_state >= TOP_TITLE) snd_update();
    cd_music_watch(cd_status, cd_play);

    ACT_Exec();
    // The queue is drawn here for the sprites of the actions and again after the state step for
    // those it adds, which puts the latter after the map overlay.
    MAIN_SpriteQueueDraw();

    if (frame_skip_count == 0 && picture_mode) MAP_OverlayDraw();

    if (exit_question_request) {
        exit_question_request = 0;
        exit_question();
        // A character typed in the question must not reach the state step below.
        last_char = 0;
        if (shell_process_ended() || quit_requested) return;
    }

    top_state_step();
    MAIN_SpriteQueueDraw();

    // Delays the outline refresh: a value of 1 becomes 2 in this pass, and the next pass refreshes
    // and returns it to 0.
    if (range_refresh_delay != 0) {
        if (range_refresh_delay == 2) {
            MAP_RangeOutlineRefresh();
            range_refresh_delay = 0;
        } else {
            ++range_refresh_delay;
        }
    }

    // Comes after the state step, so that step cannot overwrite the reset; the title reset state
    // then runs in the next pass.
    soft_reset_check();
}

void main_frame_begin() {
    display_switch_apply();
    ++frame_counter;
    emu_stub_task_a();
}

void MAIN_GameReset() {
    display_off();
    // Drops all queued loads, so anything the next state needs must be requested after this call.
    DLOAD_ClearQueue();
    ACT_AllClear();
    fade_state_clear();
    SYS_WindowReset();
    shake_active = 0;
    shake_step[0] = shake_step[1] = 0;
    std::memset(plane_scroll_regs, 0, sizeof plane_scroll_regs);
    std::memset(plane_scroll_regs_next, 0, sizeof plane_scroll_regs_next);
    shake_offset[0] = shake_offset[1] = 0;
    shake_offset_next[0] = shake_offset_next[1] = 0;
    pc_data = work_tail(0);
}

void main_reset_key_check() {
    if (!key_held[KEY_SHIFT] || !key_held[KEY_ESC]) return;
    glyph_clear();
    range_list_clear_global();
    // Marks Esc as released, so the reset does not repeat each frame while both keys stay down; it
    // takes another key-down message of Esc to set it again.
    key_held[KEY_ESC] = 0;
    play_mode = 0;
    stage_result = 0;
    MAIN_GameReset();
    set_top_state(TOP_TITLE_RESET);
}

void draw_mouse_pointer(uint32_t counter) {
    uint32_t c = counter % 40;
    // In each cycle of 40 frames, counts 1 to 4 show pictures 1 to 4 and the rest show picture 0:
    // 43 gives 3, while 45 gives 5 and so 0.
    if (c > 4) c = 0;
    pic_put_key(&ui_pictures[UI_SLOT_MOUSE_POINTER + c], mouse_x, mouse_y);
}

void cd_music_watch(CdStatusQuery status, CdPlay play) {
    if (!cd_music_ok || option_bgm_off) return;
    // A number above silence is reduced only when the sound update carries the request out.
    if (bgm_number >= BGM_TRACK_COUNT) return;
    const int32_t wanted = bgm_track_table[bgm_number];
    if (bgm_number == BGM_SILENCE) return;
    // A mismatch starts the count, and this same call already lowers it to 499. The 100th call
    // reaches 400 and replays the track; the 500th reaches 0 and gives up. A match in between ends
    // the count at once.
    if (bgm_watch_counter == 0 && status() != wanted) bgm_watch_counter = WATCH_RESTART_COUNT;
    if (bgm_watch_counter == 0) return;
    --bgm_watch_counter;
    if (bgm_watch_counter == WATCH_RESTART_AT) play(wanted);
    if (status() == wanted) {
        bgm_watch_counter = 0;
    } else if (bgm_watch_counter == 0) {
        // The restart did not bring the track back: no CD music for the rest of the run.
        cd_music_ok = 0;
    }
}
