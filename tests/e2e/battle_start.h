#pragma once
// The way of a new game into its first battle through the preparation's menu: the commander list
// of "맵 배치" for each hero, the deployment square confirmed, then Start and yes to sortie; and
// the map cursor moved by the arrows.
#include <cstdint>

#include "core/core.h"
#include "core/deployment.h"
#include "core/input_state.h"
#include "core/scenario_flow.h"
#include "game_driver.h"
#include "map/map_cursor.h"
#include "map/map_view.h"
#include "ui/prep_commanders.h"
#include "ui/preparation.h"
#include "ui/yes_no.h"

namespace e2e {

template <typename Base>
class BattleStart : public Base {
protected:
    // A key held for one frame, then released.
    void tap(uint32_t vk) { this->press(vk); }

    static int cell_x() { return view_x + cursor_x; }
    static int cell_y() { return view_y + cursor_y; }
    static bool at_rest() { return cursor_animation.frames == 0 && view_animation.frames == 0; }

    // Holds the arrow keys until the cursor is on the cell, each key at most `frames` frames.
    bool cursor_to(int x, int y, int frames = 600) {
        for (int axis = 0; axis < 2; ++axis) {
            auto off = [&] { return axis == 0 ? x - cell_x() : y - cell_y(); };
            if (off() == 0) continue;
            const uint32_t vk = axis == 0 ? (off() > 0 ? VK_CODE_RIGHT : VK_CODE_LEFT)
                                          : (off() > 0 ? VK_CODE_DOWN : VK_CODE_UP);
            Base::key_down(vk);
            for (int i = 0; i < frames && off() != 0; ++i) this->step();
            Base::key_up(vk);
            if (off() != 0) return false;
        }
        return this->run_until(at_rest, 30) && cell_x() == x && cell_y() == y;
    }

    // The preparation's menu waits for input.
    bool menu_waits() {
        return this->run_until(
            [] {
                return flow_step == FLOW_PREPARATION && prep_state.menu_state == PREP_MENU_INPUT;
            },
            200);
    }
    // The preparation's commander list waits for input.
    bool list_waits() {
        return this->run_until(
            [] {
                return flow_step == FLOW_PREPARATION && prep_state.menu_state == PREP_MENU_SUB &&
                       prep_state.menu_sub == PREP_SUB_DEPLOY && prep_state.deploy_step == 7 &&
                       prep_state.list_step == 4;
            },
            200);
    }
    // Picks the hero in the commander list (the menu's "맵 배치" opens it the first time) and
    // waits until the flow's deployment lets the cursor choose a square.
    bool choose_for_deployment(uint8_t hero, bool from_menu) {
        if (from_menu) {
            if (!menu_waits()) return false;
            while (prep_state.menu_cursor != 5) tap(VK_CODE_DOWN);
            tap(VK_CODE_MENU);
        }
        if (!list_waits()) return false;
        while (prep_deploy_units[prep_list_page * 8 + prep_state.list_row] != hero) {
            tap(VK_CODE_DOWN);
            if (!list_waits()) return false;
        }
        tap(VK_CODE_MENU);
        if (!this->run_until([] { return flow_step == FLOW_DEPLOYMENT; }, 60)) return false;
        return selected_commander == hero &&
               this->run_until([] { return deploy_state == DEPLOY_CHOOSE; }, 100);
    }
    // Each of the first `heroes` heroes put on the square the cursor goes to.
    bool deploy_heroes(int heroes) {
        for (int hero = 0; hero < heroes; ++hero) {
            if (!choose_for_deployment(static_cast<uint8_t>(hero), hero == 0)) return false;
            Base::key_down(VK_CODE_MENU);
            const bool placed = this->run_until([] { return flow_step != FLOW_DEPLOYMENT; }, 5);
            Base::key_up(VK_CODE_MENU);
            if (!placed) return false;
        }
        return true;
    }
    // Start in the preparation's menu and yes to the question.
    bool sortie_from_menu() {
        if (!menu_waits()) return false;
        tap(VK_CODE_RETURN);
        if (!this->run_until([] { return yesno_step == YESNO_CHOOSING; }, 60)) return false;
        tap(VK_CODE_MENU);
        return this->run_until([] { return flow_step == FLOW_SORTIE; }, 60);
    }
    // A new game to its first turn start, the first `heroes` heroes deployed.
    bool new_game_to_first_turn(int heroes) {
        return this->new_game_to_preparation() && deploy_heroes(heroes) && sortie_from_menu() &&
               this->talk_until([] { return flow_step == FLOW_ORDERS_RESUME; });
    }
};

}  // namespace e2e
