/*
 * Dispatches on flow_step once a call; a step either leaves it alone, to be called again, or
 * writes the next one. Steps that need data queue their loads and pass through FLOW_LOAD_WAIT,
 * which goes on to the step held in flow_resume. The counting steps use that same variable as a
 * frame counter, so it is zeroed before they begin. Steps that use a freshly loaded script and map
 * check both first and leave for the error step when one is missing. At a stage end, stage_result,
 * scenario_part and branch_code together decide what is played next.
 */
#include "core/scenario_flow.h"

#include <algorithm>
#include <cstdio>

#include "core/action_table.h"
#include "core/color_fade.h"
#include "core/core.h"
#include "core/data_prepare.h"
#include "core/deployment.h"
#include "core/draw_lists.h"
#include "core/emu_memory.h"
#include "core/event_actions_units.h"
#include "core/event_interpreter.h"
#include "core/flow_support.h"
#include "core/map_command_steps.h"
#include "core/map_effects.h"
#include "core/turn_steps.h"
#include "map/map_cursor.h"
#include "map/map_objects.h"
#include "map/map_view.h"
#include "map/move_phase.h"
#include "map/move_range.h"
#include "map/range_overlay.h"
#include "map/stage_setup.h"
#include "map/summons.h"
#include "map/unit_graphic_refresh.h"
#include "map/unit_placement.h"
#include "map/unit_records.h"
#include "map/unit_sprites.h"
#include "media/char_sprites.h"
#include "media/picture_banks.h"
#include "media/sound_control.h"
#include "platform/data_report.h"
#include "ui/banners.h"
#include "ui/interface_resets.h"
#include "ui/message_window.h"
#include "ui/preparation.h"
#include "ui/save_screens.h"
#include "ui/window_boxes.h"

uint8_t flow_resume = 0;
uint8_t map_number = 0;
uint8_t battle_in_progress = 0;
uint8_t hero_sprite_mode = 0;
uint8_t turn_number = 0;
uint8_t battle_music_on = 0;
uint8_t branch_code = 0;
uint8_t effect_source_unit = 0;
uint8_t effect_target_unit = 0;
uint8_t pending_item = 0;

namespace {

constexpr uint8_t PART_TALK = 0;
constexpr uint8_t PART_BATTLE = 1;
constexpr uint8_t PART_EPILOGUE = 2;
constexpr uint8_t SCENE_42 = 42;
constexpr uint8_t SCENE_43 = 43;
constexpr uint8_t INTERLUDE_MAP = 80;
constexpr uint8_t INTERLUDE_MUSIC = 23;
constexpr uint8_t PREPARATION_MUSIC = 19;
constexpr int SCENARIO_MUSIC_BYTE = 64;
constexpr int MAP_OBJECT_SCRIPT_FIRST = 68;
constexpr int MAP_OBJECT_SCRIPT_COUNT = 8;
constexpr int LOADING_PICTURE = 22;
static_assert(LOADING_PICTURE < UI_PICTURE_COUNT);
constexpr uint32_t UNIT_UNPLACED = UNIT_F_NOT_DEPLOYED | UNIT_F_LEADER_ONLY;

// Set while a step's event run is going on.
uint8_t talk_map_before = 0;
// The message of a scenario whose data could not be used.
constexpr const char* DATA_ERROR_TEXT = "Scenario data missing";

// A script entry of 255 marks a part the scenario does not have. scenario_part_of gives 255
// outside its table too, so such a part also counts as absent.
bool part_present(const ScenarioPart& p) { return p.script_entry != 255; }

void restart_action(ActionFunction f, const char* name) { ACT_Start(f, name); }

// Every unit off the map with only its leader counted and no soldier alive: the scripts make
// the units appear.
void units_unplaced() {
    for (UnitRecord& u : unit_table) {
        u.flags |= UNIT_UNPLACED;
        u.alive_mask = 0;
        // Starts at 1: hp[0] belongs to the leader and keeps its value.
        for (int m = 1; m <= 8; ++m) u.hp[m] = 0;
    }
}

void queue_unit_loads() {
    DLOAD_Request(LOAD_HERO_SPRITES);
    DLOAD_Request(LOAD_HERO_TROOPS);
    if (UNIT_SummonList() != 0) DLOAD_Request(LOAD_SUMMONS);
}

// Names the scenario's unusable data on standard error and leaves for the title by the message
// step.
void data_error(const char* what) {
    char text[96];
    std::snprintf(text, sizeof text, "scenario %u part %u: %s missing or damaged",
                  unsigned{scenario_number}, unsigned{scenario_part}, what);
    plat::report_problem(text);
    SCEN_MapActDel(0);
    MAIN_ColFade(79, 1, -250, 0);
    display_on();
    MSG_Reset();
    flow_resume = 0;
    // Callers return right after data_error, since a later write to flow_step would lose the error
    // step.
    flow_step = FLOW_DATA_ERROR;
}

// Checks a part's row before its loads are queued: a part with a script needs a map and a
// face entry. False (and the error step) when the row cannot be used.
bool part_row_usable(const ScenarioPart& p) {
    // An out-of-range scenario also yields an all-255 part, so this test comes first to report the
    // row and not the entry.
    if (scenario_number >= SCENARIO_COUNT) {
        data_error("part table row");
        return false;
    }
    if (!part_present(p) || p.map == 255 || p.face_entry == 255) {
        data_error("part entry");
        return false;
    }
    return true;
}

// Checks what the loader brought for a part: the script and the map.
bool part_data_loaded() {
    if (event_table.empty()) {
        data_error("script");
        return false;
    }
    // SCEN_NextScenLoad zeroes the map size before queuing the load, so a zero here means that no
    // map arrived.
    if (map_width == 0 || map_height == 0 || map_header.empty()) {
        data_error("map");
        return false;
    }
    return true;
}

// The queued loads of a part's script and faces; the views of the previous ones are cleared so
// that a load that fails shows as missing data.
void queue_part_data() {
    event_table = {};
    DLOAD_Request(LOAD_SCENARIO);
    DLOAD_Request(LOAD_FACES);
}

// Leaves flow_step to the caller, unlike switch_to_last_scene, which goes straight to the part
// choice.
void switch_to_scene_42() {
    scenario_number = SCENE_42;
    play_mode = 2;
    special_scene_flag = 1;
}

void switch_to_last_scene() {
    scenario_number = SCENE_43;
    play_mode = 3;
    special_scene_flag = 1;
    stage_result = 0;
    flow_step = FLOW_PART_CHOICE;
}

// Chooses the part to play. A stage_result of 2 selects the epilogue; otherwise the talk part is
// played, unless the scenario has none or resume_kind is 2, which both lead to the battle. The
// battle's loads are left to the next step, while talk and epilogue queue theirs here.
void step_part_choice() {
    deploy_square_count = 0;
    SYS_WindowReset();
    TALK_AllReset();
    ai_decision = 0;
    operations_phase = 0;
    map_view_mode = 0;
    battle_music_on = 0;
    if (stage_result == 2) {
        scenario_part = PART_EPILOGUE;
    } else {
        stage_result = 0;
        if (!part_present(scenario_part_of(scenario_number, PART_TALK)) || resume_kind == 2) {
            scenario_part = PART_BATTLE;
            flow_step = battle_in_progress == 1 ? FLOW_BATTLE_SAVE_LOADS : FLOW_BATTLE_LOADS;
            return;
        }
        scenario_part = PART_TALK;
    }
    const ScenarioPart part = current_scenario_part();
    if (!part_row_usable(part)) return;
    // The victory has served its purpose in choosing the epilogue. Left at 2, it would make
    // SCEN_StageEndSet end the stage again as soon as the epilogue's events finish.
    stage_result = 0;
    EVT_Reset(1);
    // Has to be set here, because SCEN_NextScenLoad takes the map from the part table for battles
    // only.
    map_number = part.map;
    if (scenario_number == 0) {
        SCEN_ScenDataCheck(LOAD_BANK1_HALF1);
    } else {
        SCEN_ScenDataCheck(LOAD_BANK1_HALF2);
        SCEN_ScenDataCheck(LOAD_BANK2_HALF2);
    }
    queue_part_data();
    SCEN_NextScenLoad(FLOW_TALK_SETUP);
}

void step_talk_setup() {
    if (!part_data_loaded()) return;
    change_music(scenario_block[SCENARIO_MUSIC_BYTE]);
    cursor_hover_on = 0;
    operations_phase = 0;
    SCEN_MapActSet(0, 0);
    UNIT_StageUnitSet(0);
    UNIT_AnimCountReset();
    UNIT_ClassParamSet();
    units_unplaced();
    UNIT_MapOccupyInit(0, 0);
    // A second pass through the load wait, this time for the unit sprites; the first one brought
    // the script and the map.
    flow_step = FLOW_LOAD_WAIT;
    flow_resume = FLOW_TALK_START;
    queue_unit_loads();
}

// The picture goes black at once; the script fades it in.
void black_until_script_fades() {
    MAIN_ColFade(79, 1, -250, 0);
    MAIN_FadeSet(1, 1, 1);
    display_switch_request(1);
}

void step_talk_start() {
    hero_sprite_mode = 1;
    SCEN_UnitActSet(0);
    black_until_script_fades();
    cursor_enabled = 0;
    cursor_input_on = 0;
    flow_step = FLOW_TALK_EVENTS;
}

void step_talk_events() {
    // Taken before the run, so that a map change made by the script during this call shows up in
    // the comparison below.
    talk_map_before = map_number;
    const int done = EVT_Run(0);
    if (done == 0) {
        if (map_number != talk_map_before) {
            // The script has picked another map while still running. The event state is not reset,
            // so after the load FLOW_TALK_MAP_CHANGE returns to FLOW_TALK_EVENTS and the same run
            // goes on.
            SCEN_MapActDel(1);
            SCEN_NextScenLoad(FLOW_TALK_MAP_CHANGE);
        }
        return;
    }
    // SCEN_StageEndSet has already written the next step when it returns nonzero, so nothing below
    // may overwrite it.
    if (SCEN_StageEndSet() != 0) return;
    MAIN_FadeSet(1, 1, 1);
    MAIN_ColFade(79, 1, -250, 0);
    bgm_request_state = 6;
    SCEN_MapActDel(1);
    // A finished epilogue moves on by branch_code: from 253 up to the last scene, below that to
    // the scenario of that number by way of the interlude.
    if (scenario_part == PART_EPILOGUE) {
        if (branch_code >= BRANCH_LAST_SCENE) {
            switch_to_last_scene();
        } else {
            scenario_number = branch_code;
            SYS_MenuStateInit();
            flow_step = FLOW_INTERLUDE;
        }
        return;
    }
    if (part_present(scenario_part_of(scenario_number, PART_BATTLE))) {
        scenario_part = PART_BATTLE;
        flow_step = FLOW_BATTLE_LOADS;
        return;
    }
    EVT_Reset(1);
    // The scenario has no battle part, so it ends with its talk. play_mode then decides between
    // the title, the route end and the next scenario in number order. Leaving flow_step at 0 makes
    // the next entry start at the part choice.
    if (play_mode == 0) {
        top_state = TOP_BACK_TO_TITLE;
        flow_step = 0;
    } else if (play_mode == 2 || play_mode == 3) {
        top_state = TOP_ROUTE_END;
        flow_step = 0;
    } else {
        ++scenario_number;
        flow_step = FLOW_PART_CHOICE;
    }
}

// Only the map and its actions are set up again. The stage's units are not set anew, so their
// records carry over, still off the map until the script places them.
void step_talk_map_change() {
    if (!part_data_loaded()) return;
    SCEN_MapActDel(1);
    SCEN_MapActSet(0, 0);
    SCEN_UnitActSet(0);
    black_until_script_fades();
    flow_step = FLOW_TALK_EVENTS;
}

void step_battle_loads() {
    if (!part_row_usable(current_scenario_part())) return;
    // With resume_kind 2 the event state is kept, just as step_battle_setup then keeps the unit
    // records.
    if (resume_kind != 2) EVT_Reset(1);
    SCEN_ScenDataCheck(LOAD_BANK1_HALF1);
    char_sprites_clear();
    queue_part_data();
    SCEN_NextScenLoad(FLOW_BATTLE_SETUP);
    DLOAD_Request(LOAD_PC_CMP);
}

// For a battle saved in progress: setup and preparation are skipped, and script, map and unit
// sprites all load in a single wait before FLOW_BATTLE_START.
void step_battle_save_loads() {
    if (!part_row_usable(current_scenario_part())) return;
    SCEN_ScenDataCheck(LOAD_BANK1_HALF2);
    SCEN_ScenDataCheck(LOAD_BANK2_HALF2);
    queue_part_data();
    SCEN_NextScenLoad(FLOW_BATTLE_START);
    queue_unit_loads();
}

void step_battle_setup() {
    if (!part_data_loaded()) return;
    change_music(PREPARATION_MUSIC);
    cursor_hover_on = 1;
    SCEN_MapActSet(0, 0);
    // Passed to UNIT_MapOccupyInit: 1 for units set up just now, 2 for records kept from a resumed
    // game. step_battle_start also passes 2 for a battle in progress.
    int mode = 1;
    if (resume_kind != 2) {
        UNIT_StageUnitSet(1);
        UNIT_ClassParamSet();
        EVT_CondTextReset();
    } else {
        UNIT_DeployPointSet();
        mode = 2;
    }
    UNIT_AnimCountReset();
    const UnitRecord& first = unit_table[0];
    // Cell (0, 0) is taken to mean that the first unit has no place yet, so the view centres on
    // the first deployment square. Without any squares it falls back to (0, 0).
    if (first.cell_x[0] == 0 && first.cell_y[0] == 0 && deploy_square_count > 0)
        MAP_ScrollCenter(deploy_squares[0].x, deploy_squares[0].y);
    else
        MAP_ScrollCenter(first.cell_x[0], first.cell_y[0]);
    UNIT_MapOccupyInit(mode, 0);
    // Cleared only after the choices above have read it. step_preparation and step_sortie test it
    // again and see 2 only if it has been set anew since.
    resume_kind = 0;
    hero_sprite_mode = 0;
    SCEN_UnitActSet(1);
    int x = 0, y = 0;
    evt_point(16, &x, &y);
    EVT_MarkerSprite(0, static_cast<uint8_t>(x), static_cast<uint8_t>(y));
    PREP_Init();
    battle_in_progress = 0;
    flow_step = FLOW_PREPARATION;
}

void sortie() {
    deploy_square_count = 0;
    UNIT_ClassParamSet();
    cursor_enabled = 1;
    scen_view_flag = 0;
    flow_step = FLOW_SORTIE;
    // Starts the frame count of step_sortie.
    flow_resume = 0;
    MAIN_ColFade(79, 10, 0, -250);
    bgm_request_state = 6;
}

// Hiring in the preparation changed a player unit's soldier count: its soldiers are rebuilt and
// the members that left or joined are taken off or put on the map.
void rebuild_hired_soldiers() {
    for (int i = 0; i < UNIT_MAX; ++i) {
        UnitRecord& u = unit_table[i];
        // turn_scratch holds the soldier count that step_preparation noted before calling
        // PREP_Main, so a difference means that the count changed during this call.
        if (u.side != 1 || u.soldier_count == u.turn_scratch) continue;
        // Both counts are capped at 8, the highest member number. Going from 3 to 5 gives members
        // 1 to 5 an alive bit and 10 hit points and puts 4 and 5 on the map; going from 5 to 3
        // takes 5 and then 4 off it.
        const int before = std::min<int>(u.turn_scratch, 8);
        const int now = std::min<int>(u.soldier_count, 8);
        u.alive_mask = 0;
        for (int m = 1; m <= 8; ++m) {
            u.hp[m] = 0;
            if (m <= now) {
                u.alive_mask |= member_bit_table[m];
                u.hp[m] = 10;
            }
        }
        for (int m = before; m > now; --m) UNIT_MemberMapSet(static_cast<uint8_t>(i), m, 0);
        for (int m = before + 1; m <= now; ++m) UNIT_MemberMapSet(static_cast<uint8_t>(i), m, 1);
    }
}

void step_preparation() {
    // Noted every frame before PREP_Main runs; rebuild_hired_soldiers compares against it
    // afterwards.
    for (UnitRecord& u : unit_table) u.turn_scratch = u.soldier_count;
    scen_view_flag = 1;
    UNIT_GraphicIdCache();
    // Unit 10 is put back to 10 of 10 hit points on every frame of this preparation, whatever its
    // record held.
    if (scenario_number == 1 && scenario_part == PART_BATTLE) {
        unit_table[10].hp[0] = 10;
        unit_table[10].max_hp = 10;
    }
    switch (PREP_Main()) {
    case 8:
        DEPLOY_Reset();
        flow_step = FLOW_DEPLOYMENT;
        scen_view_flag = 0;
        cursor_enabled = 1;
        cursor_input_on = 1;
        break;
    case 10: sortie(); break;
    // Both 11 and 12 start the flow over, but only 11 drops the battle in progress and may switch
    // from scenario 3 to scene 42.
    case 11:
        if (scenario_number == 3 && resume_kind != 2) switch_to_scene_42();
        battle_in_progress = 0;
        [[fallthrough]];
    case 12: flow_start_over(); break;
    default:
        // While prep_load_active is set the counts are not compared, so no soldiers are rebuilt on
        // those frames.
        if (!prep_load_active) rebuild_hired_soldiers();
        cursor_input_on = 0;
        break;
    }
    UNIT_GraphicRefresh();
}

void step_sortie() {
    // Counts from 0 to 11 while the fade begun by sortie() runs: eleven calls only wait, and the
    // twelfth does the work.
    if (flow_resume <= 10) {
        ++flow_resume;
        return;
    }
    char_sprites_clear_small();
    // The actions are stopped before the units are taken off the map and the sprites are reloaded;
    // step_battle_start starts them again.
    ACT_Delete(&MAP_MapObjAct);
    ACT_Delete(&UNIT_Act);
    ACT_Delete(&CUR_MoveAct);
    if (resume_kind != 2) units_unplaced();
    UNIT_MapOccupyInit(0, 0);
    SCEN_ScenDataCheck(LOAD_BANK1_HALF2);
    SCEN_ScenDataCheck(LOAD_BANK2_HALF2);
    queue_unit_loads();
    resume_kind = 0;
    flow_step = FLOW_LOAD_WAIT;
    // From here flow_resume is a step number again and no longer the counter.
    flow_resume = FLOW_BATTLE_START;
}

void marker_on_point_16() {
    int x = 0, y = 0;
    evt_point(16, &x, &y);
    EVT_MarkerSprite(0, static_cast<uint8_t>(x), static_cast<uint8_t>(y));
}

// Reached from the sortie and from a saved battle. A new battle starts its actions here and begins
// with its events at turn 0. One in progress keeps its turn number and leaves the actions to
// step_resumed_battle, which starts them through SCEN_MapActSet and SCEN_UnitActSet.
void step_battle_start() {
    if (!part_data_loaded()) return;
    cursor_hover_on = 1;
    hero_sprite_mode = 1;
    EVT_TerrainSpread(1);
    UNIT_AnimCountReset();
    if (battle_in_progress == 0) {
        CUR_MoveStart();
        cursor_enabled = 0;
        UNIT_SpDataSet();
        restart_action(&UNIT_Act, "UNIT_Act");
        if (map_has_objects()) restart_action(&MAP_MapObjAct, "MAP_MapObjAct");
    }
    MAIN_FadeSet(1, 1, 1);
    MAIN_ColFade(79, 1, -250, 0);
    if (battle_in_progress == 0) {
        flow_step = FLOW_BATTLE_EVENTS;
        turn_number = 0;
        change_music(scenario_block[SCENARIO_MUSIC_BYTE]);
    } else {
        UNIT_MapOccupyInit(2, 0);
        flow_step = FLOW_RESUMED_BATTLE;
    }
    marker_on_point_16();
}

void step_battle_events() {
    if (!event_step(0)) return;
    move_phase_tick = 0xFFFF;
    ai_decision = 0;
    flow_step = FLOW_TURN_START;
}

void step_resumed_battle() {
    SCEN_MapActSet(unit_table[0].cell_x[0], unit_table[0].cell_y[0]);
    SCEN_UnitActSet(1);
    // step_battle_start has run this once already; it is repeated after SCEN_MapActSet has set the
    // map planes up again.
    EVT_TerrainSpread(1);
    MAIN_FadeSet(0, 1, 1);
    change_music(scenario_block[SCENARIO_MUSIC_BYTE]);
    SYS_TerrainDispReset();
    flow_step = FLOW_RESUMED_BANNER;
}

void step_resumed_banner() {
    if (INFO_ScenarioDisp(scenario_number) != 1) return;
    move_phase_tick = 0xFFFF;
    ai_decision = 0;
    // A resumed battle goes back to giving orders, where a new one would go to FLOW_TURN_START.
    flow_step = FLOW_ORDERS_RESUME;
}

void step_cursor_wait() {
    DLOAD_main();
    resume_after_cursor();
}

void step_load_wait() {
    if (scenario_part == PART_BATTLE) draw_list_add(&ui_pictures[LOADING_PICTURE], 250, 410, 0, 0);
    // Called once a frame until it reports 1; only then may the step in flow_resume rely on the
    // loads being over.
    if (DLOAD_main() != 1) return;
    map_picture_loaded = 0;
    flow_step = flow_resume;
}

void step_stage_end_decision() {
    // Set first as the default, so that the branches below can replace it. A victory with an
    // epilogue keeps it: step_stage_end then leads to the part choice, where stage_result 2
    // selects the epilogue. Without an epilogue, branch_code is applied here at once.
    flow_step = FLOW_STAGE_END;
    if (stage_result == 2 && !part_present(scenario_part_of(scenario_number, PART_EPILOGUE))) {
        if (branch_code >= BRANCH_LAST_SCENE) {
            switch_to_last_scene();
        } else {
            scenario_number = branch_code;
            flow_step = FLOW_INTERLUDE_COUNT;
        }
    }
    flow_resume = 0;
    MAIN_ColFade(79, 30, 0, -250);
}

void step_stage_end() {
    // Waits 31 calls, with flow_resume going from 0 to 31, while the picture fades out.
    if (flow_resume <= 30) {
        ++flow_resume;
        return;
    }
    SCEN_MapActDel(0);
    bgm_request_state = 6;
    if (stage_result == 1) {
        top_state = TOP_FULL_RESET;
        flow_step = 0;
    } else {
        flow_step = FLOW_PART_CHOICE;
        // The epilogue is over. A stage_result still at 2 would make step_part_choice pick the
        // epilogue once more.
        if (scenario_part == PART_EPILOGUE) stage_result = 0;
    }
}

void step_interlude() {
    map_number = INTERLUDE_MAP;
    DLOAD_Request(LOAD_UNUSED);
    DLOAD_Request(LOAD_MAP_SPRITES);
    DLOAD_Request(LOAD_MAP);
    DLOAD_Request(LOAD_FNT_SYS);
    music_request = INTERLUDE_MUSIC;
    DLOAD_Request(LOAD_MUSIC);
    // The loads are completed inside this step instead of in FLOW_LOAD_WAIT, because the map is
    // set up directly below.
    finish_loads();
    SCEN_MapActDel(1);
    SCEN_MapActSet(0, 0);
    SCEN_UnitActSet(1);
    bgm_request_state = 1;
    flow_step = FLOW_INTERLUDE_SAVE;
}

void step_interlude_save() {
    int chosen = 0;
    // The menu is called again each frame until it returns 1.
    if (SAVE_SaveMenu(0, &chosen) != 1) return;
    if (scenario_number == 3) switch_to_scene_42();
    // Together with PART_EPILOGUE below, this makes step_stage_end act as after a finished
    // epilogue: it clears stage_result and goes to the part choice, which starts scenario_number
    // from its beginning.
    stage_result = 2;
    flow_resume = 0;
    MAIN_ColFade(79, 30, 0, -250);
    scenario_part = PART_EPILOGUE;
    EVT_Reset(1);
    flow_step = FLOW_STAGE_END;
}

void step_data_error() {
    if (MSG_Show(DATA_ERROR_TEXT, 12) != 1) return;
    EVT_Reset(1);
    stage_result = 0;
    // Cleared along with battle_in_progress, so that the next start does not try to resume the
    // battle whose data failed.
    resume_kind = 0;
    battle_in_progress = 0;
    top_state = TOP_BACK_TO_TITLE;
    flow_step = 0;
}

// The steps of the spells, items and after-action sequence.
bool is_command_step(uint8_t step) {
    // 60 is left out because it is FLOW_STAGE_END, a step of this module; the upper range stops
    // before FLOW_CURSOR_WAIT at 84.
    return (step >= 51 && step <= 59) || (step >= 61 && step <= 83);
}

}  // namespace

ScenarioPart scenario_part_of(uint8_t s, uint8_t p) {
    if (s >= SCENARIO_COUNT || p > 2) return {255, 255, 255};
    // Nine bytes per scenario, three for each part: scenario 2, part 1 starts at 2 * 9 + 3 = 21
    // and takes bytes 21 to 23.
    const uint8_t* r = scenario_part_table + s * 9 + p * 3;
    return {r[0], r[1], r[2]};
}

uint8_t SCEN_StageEndSet() {
    if (stage_result == 0) return 0;
    // The script's state is dropped for any result, but only a victory stores the hero records and
    // marks the scenario as cleared.
    EVT_Reset(1);
    resume_kind = 0;
    battle_in_progress = 0;
    if (stage_result == 2) {
        turn_number = 0;
        UNIT_HeroRecordStore();
        // One bit per scenario in 32-bit words: scenario 35 sets bit 3 of word 1. The limit of 96
        // keeps the index at 2 or below.
        if (scenario_number < 96)
            cleared_scenarios[scenario_number / 32] |= 1u << (scenario_number % 32);
    }
    flow_step = FLOW_STAGE_END_DECISION;
    return 1;
}

void SCEN_NextScenLoad(uint8_t resume) {
    MAIN_DisplayReset();
    MAIN_ColFade(79, 1, -250, 0);
    display_on();
    flow_step = FLOW_LOAD_WAIT;
    flow_resume = resume;
    // Talk and epilogue parts keep the map_number that step_part_choice or the running script has
    // set.
    if (scenario_part == PART_BATTLE) map_number = current_scenario_part().map;
    // Marks the map as absent until the loader fills it in; part_data_loaded relies on this.
    map_width = map_height = 0;
    DLOAD_Request(LOAD_UNUSED);
    DLOAD_Request(LOAD_MAP_SPRITES);
    DLOAD_Request(LOAD_MAP);
    DLOAD_Request(LOAD_FNT_SYS);
}

void SCEN_MapActSet(int x, int y) {
    display_off();
    MAIN_DisplayReset();
    range_overlay_on = 0;
    scen_view_flag = 0;
    restart_action(&MAP_Areahowahowa, "MAP_Areahowahowa");
    // Outside battles the eight object script bytes, 68 to 75 of the scenario block, are emptied
    // in the loaded copy.
    if (scenario_part != PART_BATTLE) {
        for (int i = 0; i < MAP_OBJECT_SCRIPT_COUNT; ++i)
            scenario_block[MAP_OBJECT_SCRIPT_FIRST + i] = 0;
    }
    MAP_PlaneSetup();
    MAP_ScrollCenter(x, y);
    range_refresh_delay = 2;
    CUR_MoveStart();
    cursor_enabled = 0;
}

void SCEN_UnitActSet(int fade) {
    UNIT_SpDataSet();
    restart_action(&UNIT_Act, "UNIT_Act");
    const MapHeaderFields h = map_header_fields(map_header);
    if (h.priorities[3] != 0 || h.priorities[4] != 0 || h.priorities[5] != 0)
        restart_action(&MAP_MapObjAct, "MAP_MapObjAct");
    WIN_SystemReset();
    SYS_WindowScreenSet();
    // With fade 0 the picture is left to the caller; the talk steps follow with
    // black_until_script_fades.
    if (fade != 0) {
        MAIN_ColFade(79, 30, -250, 0);
        MAIN_FadeSet(0, 1, 1);
        display_switch_request(1);
    }
}

void SCEN_MapActDel(int clear) {
    ACT_Delete(&MAP_Areahowahowa);
    ACT_Delete(&MAP_MapObjAct);
    ACT_Delete(&MAP_AutoScrollAct);
    ACT_Delete(&MAP_LineScrollAct);
    ACT_Delete(&MAP_ColChgAct);
    ACT_Delete(&UNIT_Act);
    ACT_Delete(&CUR_MoveAct);
    // With clear 0 the units keep their places and soldiers; otherwise they are taken off the map
    // and the occupancy is rebuilt to match.
    if (clear == 0) return;
    units_unplaced();
    UNIT_MapOccupyInit(0, 0);
}

void SCEN_ScenDataCheck(int kind) {
    if (kind < LOAD_BANK1_HALF1 || kind > LOAD_BANK2_HALF2) return;
    // Relies on the four kinds being consecutive, bank 1 before bank 2 and half 1 before half 2.
    // LOAD_BANK2_HALF2 is 3 past the first kind, which gives bank 2 and set 3 % 2 + 1 = 2. A bank
    // that already holds the wanted set is not loaded again.
    const int bank = kind <= LOAD_BANK1_HALF2 ? 1 : 2;
    const int set = (kind - LOAD_BANK1_HALF1) % 2 + 1;
    if (loaded_banks[bank] != set) DLOAD_Request(kind);
}

void SCEN_FullWinOpen() {
    // The window screen is reset only on the first call after a close, while the outline is
    // rebuilt on every call.
    if (range_overlay_on != 1) {
        SYS_WindowScreenReset();
        range_overlay_on = 1;
    }
    MAP_RangeOutlineBuild(-2, -2, 44, 32);
}

void SCEN_FullWinClose() {
    if (range_overlay_on == 0) return;
    range_overlay_on = 0;
    plane_scroll_regs[3] = {0, 0};
    SYS_WindowScreenSet();
}

void SCEN_Main() {
    switch (flow_step) {
    case FLOW_PART_CHOICE: step_part_choice(); break;
    case FLOW_TALK_SETUP: step_talk_setup(); break;
    case FLOW_TALK_START: step_talk_start(); break;
    case FLOW_TALK_EVENTS: step_talk_events(); break;
    case FLOW_TALK_MAP_CHANGE: step_talk_map_change(); break;
    case FLOW_BATTLE_LOADS: step_battle_loads(); break;
    case FLOW_BATTLE_SAVE_LOADS: step_battle_save_loads(); break;
    case FLOW_BATTLE_SETUP: step_battle_setup(); break;
    case FLOW_PREPARATION: step_preparation(); break;
    case FLOW_DEPLOYMENT:
        if (DEPLOY_Main() == 1) flow_step = FLOW_PREPARATION;
        break;
    case FLOW_SORTIE: step_sortie(); break;
    case FLOW_BATTLE_START: step_battle_start(); break;
    case FLOW_BATTLE_EVENTS: step_battle_events(); break;
    case FLOW_RESUMED_BATTLE: step_resumed_battle(); break;
    case FLOW_RESUMED_BANNER: step_resumed_banner(); break;
    case FLOW_STAGE_END: step_stage_end(); break;
    case FLOW_CURSOR_WAIT: step_cursor_wait(); break;
    case FLOW_LOAD_WAIT: step_load_wait(); break;
    case FLOW_STAGE_END_DECISION: step_stage_end_decision(); break;
    case FLOW_INTERLUDE_COUNT:
        // Reaches 31 on the 31st call and runs the interlude within that same call; step_interlude
        // then replaces the step written just before it.
        if (++flow_resume > 30) {
            SYS_MenuStateInit();
            flow_step = FLOW_INTERLUDE;
            step_interlude();
        }
        break;
    case FLOW_INTERLUDE: step_interlude(); break;
    case FLOW_INTERLUDE_SAVE: step_interlude_save(); break;
    case FLOW_DATA_ERROR: step_data_error(); break;
    // Step numbers without a case above belong to the command sequence or to the turn steps.
    default:
        if (is_command_step(flow_step))
            CMD_FlowStep();
        else
            TURN_FlowStep();
        break;
    }
    // Runs after whichever step was taken, including the waits and the error step.
    EVT_ArmyStatusApply();
}
