/*
 * Presents a fight in one of two ways: AT_RunScene plays the battle scene and blocks until it
 * ends, while AT_OFF_Act is an action that counts numbers down on two panels, frame by frame.
 * AT_OFF_Start chooses between them. In both, AT_Resolve settles the result before it is shown, so
 * a key press or click only shortens the display. The panels need the hit points from before and
 * after that call, which are kept in the action's PanelWork.
 */
#include "combat/battle_presentation.h"

#include <algorithm>

#include "battle_scene/battle_scene.h"
#include "combat/battle_scene_input.h"
#include "combat/fight.h"
#include "combat/fight_context.h"
#include "combat/magic_effects.h"
#include "combat/spell_table.h"
#include "combat/spell_targets.h"
#include "core/action_table.h"
#include "core/blocking_screens.h"
#include "core/console_stubs.h"
#include "core/core.h"
#include "core/data_loader.h"
#include "core/draw_lists.h"
#include "core/input_state.h"
#include "core/scenario_flow.h"
#include "map/action_selection.h"
#include "map/move_range.h"
#include "map/unit_records.h"
#include "media/dd_context.h"
#include "media/draw_target.h"
#include "media/game_log.h"
#include "media/picture_banks.h"
#include "ui/faces.h"
#include "ui/options.h"

namespace {

constexpr int UI_SLOT_PANEL_LEFT = 137;
constexpr int UI_SLOT_PANEL_RIGHT = 138;
constexpr int COUNT_FRAMES = 60;

struct NumberPlace {
    int tens_x, units_x, y;
};
// By side, then leader and soldiers.
constexpr NumberPlace number_places[2][2] = {{{184, 200, 235}, {143, 159, 319}},
                                             {{437, 453, 235}, {484, 500, 317}}};

void record_values(uint8_t (&v)[2][2]) {
    for (int s = 0; s < 2; ++s) {
        const uint8_t unit = battle_pair[2 * s];
        v[s][0] = unit < UNIT_MAX ? unit_table[unit].hp[0] : 0;
        v[s][1] = AT_SoldierHpSum(unit);
    }
}

// Two digit places, so anything above 99 shows as 99; below 10 the tens place stays empty.
void draw_number(const NumberPlace& at, int value) {
    value = std::clamp(value, 0, 99);
    if (value >= 10)
        draw_list_add(&ui_pictures[UI_SLOT_HP_DIGITS + value / 10], at.tens_x, at.y, 0, 0);
    draw_list_add(&ui_pictures[UI_SLOT_HP_DIGITS + value % 10], at.units_x, at.y, 0, 0);
}

void draw_panels(const PanelWork& w) {
    draw_list_add(&ui_pictures[UI_SLOT_PANEL_LEFT], 128, 200, 0, 0);
    draw_list_add(&ui_pictures[UI_SLOT_PANEL_RIGHT], 400, 200, 0, 0);
    for (int s = 0; s < 2; ++s)
        for (int v = 0; v < 2; ++v) draw_number(number_places[s][v], w.shown[s][v]);
}

uint32_t hold_frames() {
    switch (option_turn_time) {
    case 0: return 30;
    case 1: return 45;
    // No counter can exceed UINT32_MAX, so this setting waits for a pad press.
    default: return UINT32_MAX;
    }
}

}  // namespace

// Index 0 of hp is the leader, so the sum starts at 1 and takes living members only. It stops at
// 255 to fit the uint8_t result.
uint8_t AT_SoldierHpSum(uint8_t unit) {
    if (unit >= UNIT_MAX) return 0;
    const UnitRecord& u = unit_table[unit];
    if ((u.flags & UNIT_F_LEADER_ONLY) || u.troop_class == NO_TROOP || u.alive_mask == 0) return 0;
    int s = 0;
    const int count = std::min<int>(u.soldier_count, 8);
    for (int j = 1; j <= count; ++j)
        if (u.alive_mask & member_bit_table[j]) s += u.hp[j];
    return static_cast<uint8_t>(std::min(s, 255));
}

void AT_OFF_Start() {
    const uint8_t a = battle_pair[0];
    const uint8_t d = battle_pair[2];
    const bool player_in =
        (a < UNIT_MAX && unit_table[a].side == 1) || (d < UNIT_MAX && unit_table[d].side == 1);
    // Setting 2 plays the scene for each fight that is not ranged, setting 1 only if a unit of
    // side 1 takes part; the rest go to the panels.
    if ((option_battle_scene == 2 || (option_battle_scene == 1 && player_in)) &&
        attack_is_ranged == 0) {
        AT_RunScene();
        return;
    }
    ACT_Delete(AT_OFF_Act);
    ActionSlot* slot = ACT_Entry(AT_OFF_Act);
    log_string("Action : AT_OFF_Act");
    PanelWork& w = *action_work<PanelWork>(slot);
    w = PanelWork{};
    // Must run before AT_Resolve, which changes the unit records; afterwards the old values are
    // gone.
    record_values(w.before);
    AT_Resolve();
    record_values(w.after);
    for (int s = 0; s < 2; ++s)
        for (int v = 0; v < 2; ++v) {
            w.shown[s][v] = w.before[s][v];
            // Points per frame in 16.16 fixed point: a loss of 30 gives 32768, half a point. A
            // gain would wrap to a huge rate, but the countdown passes such values over.
            w.rate[s][v] =
                static_cast<uint32_t>((w.before[s][v] - w.after[s][v]) * 65536 / COUNT_FRAMES);
        }
    w.step = attack_is_ranged == 1 ? PANEL_STEP_SHOT : 0;
    w.counter = 0;
}

void AT_RunScene() {
    if (option_battle_scene == 0) return;
    AT_SceneSetup();
    AT_Resolve();
    AT_SceneTroops();
    battle_input_block.finished = 0;
    input_drop_click();
    battle_scene_begin();
    log_string("BATTLE IN\n");
    for (int i = 0; battle_input_block.finished == 0; ++i) {
        battle_scene_frame();
        wait_focus();
        // The first 11 frames ignore the skip keys; after that, one more frame runs with finished
        // already set.
        if (i > 10 && (key_held[KEY_CTRL] != 0 || mouse_event == MOUSE_RIGHT)) {
            battle_input_block.finished = 1;
            battle_scene_frame();
            break;
        }
    }
    log_string("BATTLE OUT\n");
    set_clip_rect(0, 0, 640, 448);
    set_draw_target(screen_buffer);
    clear_surfaces();
}

// An optional shot effect leads into a short pause, the countdown, a hold and a closing pause.
// Both panels are drawn on each call except the one that ends the action.
void AT_OFF_Act(ActionSlot* slot) {
    PanelWork& w = *action_work<PanelWork>(slot);
    switch (w.step) {
    case 0: w.step = 1; break;
    case 1:
        if (++w.counter > 10) {
            w.counter = 0;
            w.step = 2;
        }
        break;
    case 2:
        if (++w.counter > 3) {
            w.counter = 0;
            w.step = PANEL_STEP_COUNT;
        }
        break;
    case PANEL_STEP_COUNT:
        ++w.counter;
        // A press reaches the else branch below in this same frame, so the final values show at
        // once.
        if (pad_pressed != 0) w.counter = COUNT_FRAMES;
        if (w.counter < COUNT_FRAMES) {
            for (int s = 0; s < 2; ++s)
                for (int v = 0; v < 2; ++v) {
                    if (w.shown[s][v] <= w.after[s][v]) continue;
                    // A loss of 30 at counter 21 gives 10.5, cut to 10. Rounding down can leave a
                    // value short, so the last frame copies after directly: a loss of 1 shows only
                    // then.
                    const int64_t down = (static_cast<int64_t>(w.counter) * w.rate[s][v]) >> 16;
                    w.shown[s][v] = static_cast<uint8_t>(
                        std::max<int64_t>(w.before[s][v] - down, w.after[s][v]));
                }
        } else {
            for (int s = 0; s < 2; ++s)
                for (int v = 0; v < 2; ++v) w.shown[s][v] = w.after[s][v];
            w.counter = 0;
            w.step = PANEL_STEP_HOLD;
        }
        break;
    case PANEL_STEP_HOLD:
        ++w.counter;
        if (w.counter > hold_frames() || pad_pressed != 0) {
            w.counter = 0;
            w.step = 5;
        }
        break;
    case 5:
        if (++w.counter > 9) {
            slot->active = 0;
            return;
        }
        break;
    case PANEL_STEP_SHOT:
        if (DLOAD_main() == 1) {
            // The shot is played as a spell, so the grid and the marks of the living members are
            // set before EFF_MagicStart.
            cast_spell = SPELL_SHOT;
            MAP_CostGridClear(0);
            const uint8_t t = effect_target_unit;
            if (t < UNIT_MAX) {
                MAG_MemberMark(t, 0);
                for (int j = 1; j <= 8; ++j)
                    if (unit_table[t].alive_mask & member_bit_table[j])
                        MAG_MemberMark(t, static_cast<uint8_t>(j));
            }
            EFF_MagicStart();
            w.step = PANEL_STEP_SHOT_RUN;
        }
        break;
    case PANEL_STEP_SHOT_RUN:
        if (EFF_MagicMain() < 0) {
            FACE_Init();
            w.step = 0;
        }
        break;
    default: slot->active = 0; return;
    }
    draw_panels(w);
}

void AT_OFF_PutNumber(int panel, int side, int x, int value) {
    // Keeps the last two digits: 123 is passed as 23.
    const int v[4] = {panel, side, x, value % 100};
    emu_put_sprite_stub(v, 0);
}
