/*
 * Shows full-screen pictures and a yes-or-no question in loops of their own, drawing into the
 * screen buffer and presenting it without returning to the main loop. The picture screens are
 * built from dissolve_picture, which redraws, blanks and presents one step at a time. Its steps
 * and the question's loop go through wait_focus, which keeps window messages flowing, and then
 * test player_gone, so the end of the process breaks them off.
 */
#include "core/blocking_screens.h"

#include <cstdio>

#include "core/color_fade.h"
#include "core/core.h"
#include "core/input_state.h"
#include "core/main_loop.h"
#include "core/shell.h"
#include "media/blit.h"
#include "media/cd_player.h"
#include "media/dd_context.h"
#include "media/draw_target.h"
#include "media/picture16.h"
#include "media/picture_banks.h"
#include "media/screen_prims.h"
#include "media/sound_control.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "ui/menu_cursor.h"
#include "ui/options.h"

namespace {

constexpr int ROUTE_PICTURE_COUNT = 19;
constexpr int32_t ROUTE_MUSIC_TRACK = 16;

// Draws the picture (when there is one) at the top left and presents it dissolved to the level.
void present_dissolved(Picture16* picture, int level) {
    // A null picture leaves the buffer as it is, so rising levels blank more and more of the image
    // already there.
    if (picture) pic_put(picture, 0, 0);
    dissolve_step(level);
    present_screen();
}

bool player_gone() { return shell_process_ended(); }

// One dissolve of a full-screen picture, in (16 down to 0) or out (0 up to 16), with its pause
// and focus wait per step. With can_skip, Ctrl held ends it early: false then.
bool dissolve_picture(Picture16* picture, bool in, uint32_t pause_ms, bool can_skip) {
    // Seventeen steps. The picture is redrawn on each, because the step before has blanked pixels
    // in the buffer.
    for (int i = 0; i <= 16; ++i) {
        present_dissolved(picture, in ? 16 - i : i);
        plat::sleep_ms(pause_ms);
        wait_focus();
        if (player_gone()) return false;
        if (can_skip && key_held[KEY_CTRL]) return false;
    }
    return true;
}

void stop_route_music() {
    if (!option_bgm_off) cd_stop();
}

}  // namespace

void wait_focus() {
    // The queue is emptied before the focus test, so the test sees the state after all waiting
    // messages.
    while (pump_messages() != 0) {}
    if (!main_window || plat::window_has_focus(main_window)) return;
    if (!option_bgm_off) cd_pause();
    while (main_window && !plat::window_has_focus(main_window) && !player_gone()) {
        if (pump_messages() == 0) plat::sleep_ms(10);
    }
    if (player_gone()) return;
    clear_surfaces();
    if (!option_bgm_off) cd_resume();
}

void show_route_pictures() {
    picture_mode = 0;
    if (!option_bgm_off) {
        if (cd_music_ok) cd_stop();
        cd_play(ROUTE_MUSIC_TRACK);
    }

    // Dissolves whatever was on screen to black before the first picture, over 17 steps of 200 ms,
    // about 3.4 seconds.
    for (int level = 0; level <= 16; ++level) {
        present_dissolved(nullptr, level);
        plat::sleep_ms(200);
    }

    for (int p = 0; p < ROUTE_PICTURE_COUNT; ++p) {
        const bool last = p == ROUTE_PICTURE_COUNT - 1;
        char member[16];
        std::snprintf(member, sizeof member, "%02d.pcx", p + 1);
        Picture16 picture;
        pic_load_pack(&picture, member, "oped\\oped.qk");

        // Ctrl skips from the second picture on.
        if (!dissolve_picture(&picture, true, 40, p > 0)) {
            stop_route_music();
            return;
        }
        plat::sleep_ms(3000);

        if (last) {
            // The last picture stays up until the CD no longer reports the route track, then
            // dissolves at 200 ms a step instead of 40.
            if (!option_bgm_off) {
                while (cd_status() == ROUTE_MUSIC_TRACK) plat::sleep_ms(10);
            }
            wait_focus();
            if (player_gone()) return;
            if (key_held[KEY_CTRL]) {
                stop_route_music();
                return;
            }
        }

        if (!dissolve_picture(&picture, false, last ? 200 : 40, true)) {
            stop_route_music();
            return;
        }
    }
    plat::sleep_ms(3000);
}

void exit_question() {
    input_drop_click();
    Picture16 question;
    Picture16 answers;
    pic_load_pack(&question, "exitq.pcx", "cs\\cs.qk");
    pic_load_pack(&answers, "exita.pcx", "cs\\cs.qk");

    for (int y = 0; y < GAME_AREA_HEIGHT; y += 16)
        for (int x = 0; x < GAME_AREA_WIDTH; x += 16) shade_cell16(x, y);
    present_screen();
    plat::sleep_ms(200);

    pic_put_key(&question, (GAME_AREA_WIDTH - question.width) / 2, 150);
    pic_put_key(&answers, 360, 230);
    present_screen();
    // Holds the shaded screen with the question and answers. Drawing it first in each pass erases
    // the old hand and mouse pointer.
    Picture16 backdrop;
    pic_grab(&backdrop, 0, 0, GAME_AREA_WIDTH - 1, GAME_AREA_HEIGHT - 1);
    plat::sleep_ms(200);

    int choice = 0;  // 0 quit, 1 stay
    uint32_t counter = 0;
    for (;;) {
        wait_focus();
        if (player_gone()) return;
        pic_put(&backdrop, 0, 0);
        ++counter;
        // The hand frame changes every 10 passes and swings back: 0 1 2 3 4 then 4 3 2 1, since 5
        // becomes 9 - 5 = 4 and 8 becomes 1.
        int hand = static_cast<int>((counter / 10) % 9);
        if (hand > 4) hand = 9 - hand;
        pic_put_key(&ui_pictures[UI_SLOT_CURSOR + hand], 376, choice == 0 ? 248 : 280);
        draw_mouse_pointer(counter);
        present_screen();

        int wanted = choice;
        // The mouse selects only after it has moved, so a pointer resting on one answer does not
        // override the arrow keys.
        if (pointer_moved) {
            pointer_moved = 0;
            if (mouse_x > 368 && mouse_x < 520) {
                if (mouse_y > 232 && mouse_y < 280)
                    wanted = 0;
                else if (mouse_y > 280 && mouse_y < 328)
                    wanted = 1;
            }
        }
        if (key_pressed[KEY_UP] || key_pressed[KEY_DOWN]) wanted ^= 1;
        if (wanted != choice) {
            choice = wanted;
            se_play(SOUND_MOVE);
        }

        bool done = false;
        // A right click means stay, whichever answer is highlighted.
        if (mouse_event == MOUSE_RIGHT) {
            choice = 1;
            done = true;
        } else if (key_pressed[KEY_ENTER] || key_pressed[KEY_ALT] || mouse_event == MOUSE_LEFT) {
            done = true;
        }
        // Cleared after use so that one key press acts in one pass only.
        for (auto& k : key_pressed) k = 0;
        if (done) break;
    }
    if (choice == 0) quit_requested = 1;
}

void show_maker_logo() {
    Picture16 logo;
    pic_load_pack(&logo, "uxlogo.pcx", "fs\\fs.qk");
    if (!dissolve_picture(&logo, true, 40, false)) return;
    plat::sleep_ms(3000);
    dissolve_picture(&logo, false, 40, false);
}
