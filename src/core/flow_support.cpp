/*
 * Steers the scenario flow by writing flow_step and flow_resume: a step parks its successor in
 * flow_resume and hands over to a cursor step, and resume_after_cursor later moves the successor
 * back into flow_step. Cursor mode and size go straight into the running cursor action's work
 * area. Loads go through the shared loader queue, which level_up_step polls once per call and
 * finish_loads drives on within the frame.
 */
#include "core/flow_support.h"

#include "core/action_table.h"
#include "core/color_fade.h"
#include "core/core.h"
#include "core/data_loader.h"
#include "core/event_interpreter.h"
#include "core/scenario_flow.h"
#include "core/turn_steps.h"
#include "map/map_cursor.h"
#include "map/unit_params.h"
#include "map/unit_records.h"
#include "map/unit_sprites.h"
#include "media/sound_control.h"

namespace {

// A loop that waits for the loader within one frame gives up after this many calls.
constexpr int LOAD_CALLS_MAX = 1000;
constexpr uint8_t NO_UNIT = 255;

}  // namespace

MapCursorWork* cursor_work() {
    // A failed search yields the shared dummy slot, not null, so it is turned into null here to
    // keep callers from writing into the dummy's work area.
    ActionSlot* slot = ACT_Search(&CUR_MoveAct);
    return slot == &action_dummy_slot ? nullptr : action_work<MapCursorWork>(slot);
}

void cursor_mode(int32_t mode) {
    if (MapCursorWork* w = cursor_work()) w->mode = mode;
}

void cursor_size(int32_t size) {
    if (MapCursorWork* w = cursor_work()) w->size = size;
}

void cursor_follow_cell(int x, int y) {
    cursor_target_x = static_cast<uint8_t>(x);
    cursor_target_y = static_cast<uint8_t>(y);
}

void to_cursor_follow(uint8_t resume) {
    flow_resume = resume;
    flow_step = FLOW_CURSOR_FOLLOW;
}

void to_cursor_wait(uint8_t resume) {
    flow_resume = resume;
    flow_step = FLOW_CURSOR_WAIT;
}

void resume_after_cursor() {
    if (CUR_FollowTarget() == 0) return;
    CUR_InitScroll();
    flow_step = flow_resume;
    flow_resume = 0;
}

bool event_step(int trigger) {
    if (EVT_Run(trigger) == 0) return false;
    // Reached only when the event run is done; while it goes on, the stage end is not tested.
    return SCEN_StageEndSet() == 0;
}

void finish_loads() {
    for (int i = 0; i < LOAD_CALLS_MAX && DLOAD_main() == 0; ++i) {}
}

void change_music(uint8_t track) {
    music_request = track;
    DLOAD_Request(LOAD_MUSIC);
    finish_loads();
    bgm_request_state = 1;
}

void level_up_step(uint8_t report_step, uint8_t done_step) {
    // Waits until the loader reports 1, so sprites queued for the last unit are loaded before the
    // next unit is looked for.
    if (DLOAD_main() != 1) return;
    uint8_t reload = NO_UNIT;
    const uint8_t u = UNIT_LevelUpCheck(&reload);
    if (u >= UNIT_MAX) {
        UNIT_SpColRefresh();
        flow_step = done_step;
        return;
    }
    cursor_enabled = 1;
    cursor_unit_lookup_off = 0;
    cursor_follow_cell(unit_table[u].cell_x[0], unit_table[u].cell_y[0]);
    to_cursor_follow(report_step);
    // reload keeps NO_UNIT unless the check wrote a unit to it.
    if (reload != NO_UNIT) {
        DLOAD_RequestUnitData(LOAD_UNIT_SPRITES, reload);
        DLOAD_main();
    }
}

void flow_start_over() {
    MAIN_ColFade(79, 0, 0, -250);
    SCEN_MapActDel(0);
    ACT_AllClear();
    bgm_request_state = 6;
    flow_step = FLOW_PART_CHOICE;
}
