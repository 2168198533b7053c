/*
 * Runs actions from a fixed table of slots. ACT_Entry claims the first slot with a zero active
 * byte, ACT_Exec calls the active ones in table order, and clearing the byte frees the slot. A
 * full table or failed search yields the shared dummy slot, so callers can fill a work area
 * without a null check.
 */
#include "core/action_table.h"

#include <string>

#include "core/core.h"
#include "map/map_cursor.h"
#include "media/game_log.h"

ActionSlot action_slots[ACTION_SLOT_COUNT];
ActionSlot action_dummy_slot;

void ACT_AllClear() {
    for (auto& s : action_slots) {
        s.active = 0;
        s.step = 0;
        s.function = nullptr;
    }
}

ActionSlot* ACT_Entry(ActionFunction function) {
    for (auto& s : action_slots) {
        if (s.active == 0) {
            s.active = 1;
            s.function = function;
            s.step = 0;
            return &s;
        }
    }
    return &action_dummy_slot;
}

ActionSlot* ACT_Delete(ActionFunction function) {
    for (auto& s : action_slots) {
        if (s.active && s.function == function) {
            s.active = 0;
            return &s;
        }
    }
    return &action_dummy_slot;
}

ActionSlot* ACT_Search(ActionFunction function) {
    for (auto& s : action_slots)
        if (s.active && s.function == function) return &s;
    return &action_dummy_slot;
}

void ACT_Exec() {
    for (auto& s : action_slots) {
        if (!s.active || !s.function) continue;
        // Copied first because the action may change its own slot while it runs.
        const ActionFunction f = s.function;
        f(&s);
        // The full-screen map picture follows the scroll the cursor action has just set.
        if (f == &CUR_MoveAct) {
            // Shifting the negated 16.16 position by 15 doubles it: x = 0x10000, one console
            // pixel, gives -2.
            background_offset[0] = -plane_positions[0].x >> 15;
            background_offset[1] = -plane_positions[0].y >> 15;
        }
    }
}

ActionSlot* ACT_Start(ActionFunction function, const char* name) {
    ACT_Delete(function);
    ActionSlot* slot = ACT_Entry(function);
    std::string text = "Action : ";
    text += name;
    text += "\n";
    log_string(text);
    return slot;
}
