/*
 * Runs the logo screen and the title, game-over and ending screens as pairs of small state
 * machines. LOGO_LogoMain and LOGO_TitleMain are called over and over and go by flow_step, while
 * the action each of them starts goes by slot->step and counts its own calls for fades and waits.
 * When an action is done, it frees its slot and moves flow_step on; the main function then
 * switches the display off and returns 1 or 2. The game-over action instead sets flow_step to 0,
 * which makes LOGO_TitleMain set up a screen afresh.
 */
#include "core/title_screens.h"

#include <cstring>
#include <memory>

#include "core/action_table.h"
#include "core/color_fade.h"
#include "core/console_stubs.h"
#include "core/core.h"
#include "core/data_loader.h"
#include "core/data_prepare.h"
#include "core/draw_lists.h"
#include "core/emu_memory.h"
#include "core/input_state.h"
#include "core/scenario_flow.h"
#include "map/map_view.h"
#include "media/pcx.h"
#include "media/picture16.h"
#include "media/picture_banks.h"
#include "media/sound_control.h"
#include "platform/clock.h"
#include "ui/interface_resets.h"
#include "ui/menu_cursor.h"
#include "ui/options.h"
#include "ui/title_menus.h"
#include "ui/window_boxes.h"

namespace {

constexpr const char* PICTURE_ARCHIVE = "fs\\fs.qk";
constexpr int TITLE_START_PICTURE = 23;
// Entry i here and entry i of LOGO_TABLE_SIZES describe the same table, so the two arrays have to
// change together.
constexpr uint32_t LOGO_TABLE_OFFSETS[6] = {0xFF900, 0xFFA90, 0xFFBBC, 0xFFC84, 0xFFCAC, 0xFFD74};
constexpr uint32_t LOGO_TABLE_SIZES[6] = {400, 300, 200, 40, 200, 100};

// The picture screen_picture shows when no map picture was made before.
std::unique_ptr<Picture16> title_picture;

// A picture that screen_picture already points to is reused and overwritten. Otherwise
// title_picture owns a new one, which outlives the screen so that the shared pointer stays valid.
void screen_picture_load(const char* member) {
    if (!screen_picture) {
        title_picture = std::make_unique<Picture16>();
        screen_picture = title_picture.get();
    }
    pic_load_pack(screen_picture, member, PICTURE_ARCHIVE);
}

// Tables console data may point into; their contents are never read back on the
// PC.
void logo_tables_copy() {
    for (int i = 0; i < 6; ++i) {
        const std::span<uint8_t> t = work_span(LOGO_TABLE_OFFSETS[i], LOGO_TABLE_SIZES[i]);
        if (!t.empty()) std::memset(t.data(), 0, t.size());
    }
}

bool newly(uint16_t mask) { return (pad_pressed & mask) != 0; }
// Counts a mouse event of any kind, not just a left click, and leaves it uncleared.
bool title_go() {
    return newly(PAD_ENTER) || mouse_event != MOUSE_NONE || button_pressed(BUTTON_CONFIRM);
}

// flow_advance is added to whatever flow_step holds at that moment. For the title, waiting at 2,
// an advance of 1 gives 3 (result 1) and an advance of 2 gives 4 (result 2).
void act_end(ActionSlot* slot, int flow_advance) {
    slot->active = 0;
    flow_step = static_cast<uint8_t>(flow_step + flow_advance);
}

// Chosen in step 0 of LOGO_TitleMain and kept for step 1, which picks the image by it.
enum class TitleScreen { TITLE, GAME_OVER, ENDING };
TitleScreen title_screen = TitleScreen::TITLE;

}  // namespace

// The first argument is ignored. Old actions are cleared before the new one is started, since the
// other order would remove it as well, and its work area is zeroed so that the counters begin at
// 0.
void LOGO_ScreenStart(int, int32_t frames, void (*action)(ActionSlot*)) {
    display_off();
    MAIN_DisplayReset();
    emu_stub_main_a();
    MAIN_ColFade(65, frames, -250, 0);
    ACT_AllClear();
    ActionSlot* slot = ACT_Start(action, "act_adr");
    std::memset(slot->work, 0, sizeof slot->work);
}

void LOGO_LogoAct(ActionSlot* slot) {
    TitleActWork* w = action_work<TitleActWork>(slot);
    switch (slot->step) {
    case 0:
        MAIN_ColFade(64, 10, -250, 0);
        w->counter = 0;
        slot->step = 1;
        break;
    case 1:
        // The counter passes 30 on the 31st call, which leaves room for the 10-frame fade and a
        // short hold.
        if (++w->counter > 30) {
            slot->step = 2;
            w->counter = 0;
            MAIN_ColFade(64, 10, 0, -255);
            // Blocks the whole thread for three seconds with the logo showing. The fade to black
            // has been requested just before, and its frames follow after the wait.
            plat::sleep_ms(3000);
        }
        break;
    case 2:
        if (++w->counter > 20) slot->step = 3;
        break;
    default: act_end(slot, 1); break;
    }
}

uint8_t LOGO_LogoMain() {
    switch (flow_step) {
    case 0:
        logo_tables_copy();
        LOGO_ScreenStart(0, 60, LOGO_LogoAct);
        screen_picture_load("logo.pcx");
        set_picture_mode(0, 0, 1);
        WIN_SystemReset();
        display_switch_request(1);
        flow_step = 1;
        return 0;
    case 1:
        // Enter does not stop the logo. It moves flow_step to 3, where this function waits, and
        // the action's closing advance turns that into 4, giving result 2. Without Enter, the same
        // advance turns 1 into 2 and gives result 1.
        if (newly(PAD_ENTER)) flow_step = 3;
        return 0;
    case 2:
    case 4:
        display_off();
        ACT_Delete(LOGO_LogoAct);
        return flow_step == 2 ? 1 : 2;
    default: return 0;
    }
}

void LOGO_AutoScrollStart() { ACT_Start(LOGO_AutoScrollAct, "LOGO_AutoScrollAct"); }

// Scrolls planes 1 and 2 by what the map header says. Each plane has three 16-bit values, 6 bytes
// apart from the next plane's: for plane 1 the mode is at 0x2A, the x speed at 0x2C and the y
// speed at 0x2E. Only mode 1 scrolls.
void LOGO_AutoScrollAct(ActionSlot*) {
    for (int k = 1; k <= 2; ++k) {
        if (peek_be16(map_header, 0x24 + 6 * k) != 1) continue;
        // The cast makes the speed signed: 0xFFFF becomes -1 and moves the register by -256 per
        // call.
        const auto dx = static_cast<int16_t>(peek_be16(map_header, 0x26 + 6 * k));
        const auto dy = static_cast<int16_t>(peek_be16(map_header, 0x28 + 6 * k));
        plane_scroll_regs_next[k].x += dx * 256;
        plane_scroll_regs_next[k].y += dy * 256;
    }
}

void LOGO_ImageSet(int index) {
    view_x = view_y = cursor_x = cursor_y = 0;
    // The entry list of the title picture data lies at the start of the work RAM;
    // an entry or header outside it leaves no header.
    uint32_t header = 0;
    // Entries are 16 bytes long, with the header address in the last 4. Index 1 therefore asks for
    // 32 bytes and reads the address at byte 28.
    const std::span<uint8_t> list = work_span(0, 16 * static_cast<uint64_t>(index + 1));
    if (read_be32(list, 16 * static_cast<std::size_t>(index) + 12, &header))
        map_header = work_span(header, MAP_HEADER_SIZE);
    else
        map_header = {};
    LOGO_AutoScrollStart();
}

// Steps 0 and 1 fade the title in, 2 shows the flashing prompt, and 3 runs the menu. From there,
// step 4 fades out into a game, while 5 and 6 fade out for the idle time-out; the two ends differ
// in how far act_end moves flow_step.
void LOGO_TitleAct(ActionSlot* slot) {
    TitleActWork* w = action_work<TitleActWork>(slot);
    switch (slot->step) {
    case 0:
        MAIN_ColFade(75, 30, -250, 0);
        w->blink = w->counter = 0;
        w->early = 0;
        slot->step = 1;
        break;
    case 1: {
        const bool go = title_go();
        // A press during the fade ends the wait at once and is remembered in early, so step 2 goes
        // straight to the menu without a second press.
        if (++w->counter > 30 || go) {
            w->early = go;
            slot->step = 2;
            w->counter = 0;
        }
        break;
    }
    case 2:
        // Bit 0x20 of the count switches the prompt every 32 calls: hidden for counts 0 to 31,
        // shown for 32 to 63, and so on.
        if (w->blink & 0x20) draw_list_add(&ui_pictures[TITLE_START_PICTURE], 110, 360, 0, 0);
        // The same count measures the idle time against TITLE_IDLE_FRAMES. Leaving the menu does
        // not reset it, so the time-out goes on from where it stood.
        ++w->blink;
        ++w->counter;
        if (title_go() || w->early || soft_reset_flag) {
            // A soft reset also opens the menu, but without the sound, as no button was pressed.
            if (!soft_reset_flag) se_play(SOUND_DECIDE, 1);
            slot->step = 3;
        } else if (w->blink >= TITLE_IDLE_FRAMES) {
            slot->step = 5;
        } else if ((pad_held & button_assign[BUTTON_A]) &&
                   (pad_held & button_assign[BUTTON_CANCEL]) && button_pressed(BUTTON_CONFIRM)) {
            slot->step = 5;
        }
        break;
    case 3: {
        snd_driver_control();
        int choice = 0;
        if (!TITLE_Menu(&choice)) break;
        switch (choice) {
        case 1:
            // Starting with a scenario number from 1 to 41 adds five times that number to the
            // money: scenario 10 adds 50. Numbers outside that range add nothing.
            if (scenario_number >= 1 && scenario_number <= 41) money += 5u * scenario_number;
            resume_kind = 0;
            break;
        case 2: resume_kind = 1; break;
        case 3: resume_kind = 2; break;
        default:
            emu_stub_main_a();
            // Without clearing early, step 2 would open the menu again on its very next call. The
            // return skips the fade-out below, which belongs to the three real choices.
            w->early = 0;
            slot->step = 2;
            return;
        }
        slot->step = 4;
        w->counter = 0;
        MAIN_ColFade(75, 30, 0, -255);
        break;
    }
    case 4:
        // The 31 calls outlast the 30-frame fade, so flow_step moves on only when the picture has
        // gone.
        if (++w->counter > 30) {
            bgm_request_state = 4;
            act_end(slot, 1);
        }
        break;
    case 5:
        slot->step = 6;
        w->counter = 0;
        MAIN_ColFade(75, 30, 0, -255);
        break;
    case 6:
        if (++w->counter > 30) {
            bgm_request_state = 4;
            act_end(slot, 2);
        }
        break;
    default: break;
    }
}

namespace {

// Steps 0 and 1 of a picture screen: the picture fades in over 60 frames, then step 2.
void fade_in_step(ActionSlot* slot, TitleActWork* w) {
    // The counter is cleared on the way into step 2 as well, because the hold there counts with
    // the same field.
    if (slot->step == 0) {
        MAIN_ColFade(75, 60, -250, 0);
        w->counter = 0;
        slot->step = 1;
    } else if (++w->counter > 60) {
        slot->step = 2;
        w->counter = 0;
    }
}

// The picture starts fading out; step 3 counts the fade's frames.
void fade_out_start(ActionSlot* slot, TitleActWork* w) {
    MAIN_ColFade(75, 60, 0, -255);
    slot->step = 3;
    w->counter = 0;
}

}  // namespace

void LOGO_GameOverAct(ActionSlot* slot) {
    TitleActWork* w = action_work<TitleActWork>(slot);
    // Worked out on every call but used only in step 2, so presses during either fade have no
    // effect.
    const bool button = newly(PAD_ENTER) || button_pressed(BUTTON_A) ||
                        button_pressed(BUTTON_CANCEL) || button_pressed(BUTTON_CONFIRM) ||
                        button_pressed(BUTTON_X) || button_pressed(BUTTON_Y) ||
                        button_pressed(BUTTON_Z);
    switch (slot->step) {
    case 0:
    case 1: fade_in_step(slot, w); break;
    case 2:
        if (++w->counter > GAME_OVER_HOLD_FRAMES || button) {
            fade_out_start(slot, w);
        }
        break;
    case 3:
        if (++w->counter > 60) {
            bgm_request_state = 4;
            // act_end is not used because the flow goes back to 0 instead of forward.
            // LOGO_TitleMain then chooses a screen again, with stage_result already cleared.
            slot->active = 0;
            flow_step = 0;
        }
        break;
    default: break;
    }
}

// Fades the picture in, holds it, and then runs 17 timed cues before fading out. Steps 4, 5 and 6
// form one round of 1 + 1 + 301 = 303 calls, so the cues last 5151 calls when no button cuts them
// short.
void LOGO_EndingAct(ActionSlot* slot) {
    TitleActWork* w = action_work<TitleActWork>(slot);
    const bool button = newly(PAD_ENTER | PAD_ALT);
    switch (slot->step) {
    case 0:
    case 1: fade_in_step(slot, w); break;
    case 2:
        ++w->counter;
        if (button) {
            fade_out_start(slot, w);
        } else if (w->counter > ENDING_HOLD_FRAMES) {
            w->cue = 0;
            slot->step = 4;
        }
        break;
    case 3:
        if (++w->counter > 60) {
            bgm_request_state = 4;
            act_end(slot, 1);
        }
        break;
    case 4:
        // The console's voice cues do not play on the PC: each is given and found
        // finished.
        if (w->cue == 0) DLOAD_Reset();
        if (w->cue >= 17 || button) {
            fade_out_start(slot, w);
        } else {
            slot->step = 5;
        }
        break;
    case 5:
        ++w->cue;
        w->wait = 0;
        slot->step = 6;
        break;
    case 6:
        if (++w->wait > 300) slot->step = 4;
        break;
    default: break;
    }
}

uint8_t LOGO_TitleMain() {
    switch (flow_step) {
    case 0: {
        background_offset[0] = background_offset[1] = 0;
        std::memset(plane_scroll_regs, 0, sizeof plane_scroll_regs);
        std::memset(plane_scroll_regs_next, 0, sizeof plane_scroll_regs_next);
        shake_offset[0] = shake_offset[1] = 0;
        shake_offset_next[0] = shake_offset_next[1] = 0;
        SYS_MenuStateInit();
        uint8_t music = 0;
        // A lost battle is tested first, so it shows the game-over picture even when play_mode is
        // 3.
        if (stage_result == 1) {
            title_screen = TitleScreen::GAME_OVER;
            LOGO_ScreenStart(7, 60, LOGO_GameOverAct);
            screen_picture_load("gameover.pcx");
            music = 22;
        } else if (play_mode == 3) {
            title_screen = TitleScreen::ENDING;
            LOGO_ScreenStart(7, 60, LOGO_EndingAct);
            screen_picture_load("gend.pcx");
            music = 27;
        } else {
            title_screen = TitleScreen::TITLE;
            LOGO_ScreenStart(7, 60, LOGO_TitleAct);
            screen_picture_load("title.pcx");
        }
        music_request = music;
        DLOAD_Request(LOAD_MUSIC);
        // Drives the music load to its end within this call. The limit of 1000 rounds keeps a load
        // that never reports 1 from hanging the screen.
        for (int n = 0; n < 1000 && DLOAD_main() != 1; ++n) {}
        bgm_request_state = 1;
        flow_step = 1;
        set_picture_mode(0, 0, 1);
        return 0;
    }
    case 1:
        if (title_screen == TitleScreen::ENDING)
            LOGO_ImageSet(branch_code == 254 ? 1 : 0);
        else
            LOGO_ImageSet(title_screen == TitleScreen::GAME_OVER ? 1 : 0);
        // Cleared once the screen is chosen; otherwise the game-over action's return to step 0
        // would choose game over again.
        stage_result = 0;
        WIN_SystemReset();
        SYS_WindowScreenSet();
        display_switch_request(1);
        flow_step = 2;
        return 0;
    case 3:
    case 4:
        display_off();
        bgm_request_state = 4;
        // The scroll action has no end of its own, so it has to be deleted here. The screen's
        // action has already freed its slot through act_end.
        ACT_Delete(LOGO_AutoScrollAct);
        return flow_step == 3 ? 1 : 2;
    default: return 0;
    }
}
