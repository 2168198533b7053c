// The scenario flow driven frame by frame on a two-scenario data set: part choice, the loads of
// each part, the talk part, the battle set-up up to the first turn, the stage ends and the data
// faults.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "core/action_table.h"
#include "core/core.h"
#include "core/data_loader.h"
#include "core/data_prepare.h"
#include "core/emu_memory.h"
#include "core/event_interpreter.h"
#include "core/scenario_flow.h"
#include "core/turn_steps.h"
#include "datakit/console_data_writer.h"
#include "demo_data.h"
#include "globals_snapshot.h"
#include "map/stage_setup.h"
#include "map/unit_records.h"
#include "platform/data_report.h"
#include "test_support.h"
#include "ui/options.h"
#include "ui/preparation.h"
#include "ui/yes_no.h"

namespace {

using datakit::Bytes;

// Scenario 1: talk 41 on map 74, battle 1 on map 1, epilogue 42 on map 43; scenario 2: talk 43 on
// map 74, battle 2 on map 2; scenario 44: battle 124 on map 81; scene 43: talk 123 on map 55;
// scenario 84: battle 0 on map 80, which is also the interlude map.
struct FlowData {
    // The numbers are entry positions in the archives. Entry 0 is a real script, the battle of
    // scenario 84, so 0 does not mean "none" here.
    std::vector<int> scripts{41, 1, 42, 43, 2, 124, 123, 0};
    std::vector<int> maps{74, 1, 43, 2, 81, 80, 55};
    std::vector<int> faces{41, 1, 42, 43, 2, 124, 123, 0};
    // An entry named here is left empty in its archive. No entry is numbered -1, so the default
    // leaves every listed one in place.
    int broken_script = -1;
    int broken_map = -1;
};

Bytes script_entry() {
    datakit::ScenarioEntryDesc s;
    s.music = 7;
    s.deployment.squares = {1, 2};
    return datakit::scenario_entry(s);
}

Bytes map_entry() {
    datakit::MapEntryDesc m;
    m.width = 30;
    m.height = 20;
    m.points[1] = {4, 4};
    m.points[2] = {8, 4};
    m.points[16] = {5, 5};
    return datakit::map_entry(m);
}

void write_file(const std::string& path, const Bytes& b) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Writes the script, map and face archives with each entry at the index the flow asks for;
// unlisted entries stay empty. The sizes must exceed the highest number used: 130 covers script
// 124 and 82 covers map 81. A broken script keeps its face entry, so only one thing is missing at
// a time.
void write_flow_data(const FlowData& d) {
    std::vector<Bytes> scen(130), maps(82), faces(130);
    for (int e : d.scripts)
        if (e != d.broken_script) scen[e] = script_entry();
    for (int e : d.maps)
        if (e != d.broken_map) maps[e] = map_entry();
    for (int e : d.faces) faces[e] = Bytes(64, 1);
    write_file("orgdata/scen/D00.DAT", datakit::console_archive(scen));
    write_file("orgdata/scen/S00.MAP", datakit::console_archive(maps));
    write_file("orgdata/scen/F00.DAT", datakit::console_archive(faces));
}

class ScenarioFlow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(demo::write_demo_data("."));
        // Written after the demo data because write_file truncates: where both use the same file
        // name, the flow's archive is the one that remains.
        write_flow_data(FlowData{});
        ASSERT_EQ(alloc_console_memory(), 0);
        DLOAD_Reset(0);
        ACT_AllClear();
        SYS_SaveDefaultSet();
        // These four are handed to the snapshot before the assignments below overwrite them.
        saved.keep(top_state);
        saved.keep(play_mode);
        saved.keep(special_scene_flag);
        saved.keep(cleared_scenarios);
        top_state = TOP_SCENARIO;
        flow_step = 0;
        flow_resume = 0;
        scenario_number = 1;
        scenario_part = 0;
        stage_result = 0;
        resume_kind = 0;
        battle_in_progress = 0;
        branch_code = 0;
        play_mode = 1;
        special_scene_flag = 0;
        cleared_scenarios[0] = cleared_scenarios[1] = cleared_scenarios[2] = 0;
        UNIT_TableClear();
        plat::reset_reports();
    }
    void TearDown() override {
        ACT_AllClear();
        EVT_Reset(1);
        // The tables are emptied before the console memory goes, so the next test cannot start
        // with a table left over from this one.
        event_table = message_table = cond_text_ids = scenario_face_table = {};
        free_console_memory();
    }

    // The requests waiting in the load queue as (kind, entry) in request order.
    static std::vector<std::pair<int, int>> queued() {
        std::vector<const LoadRequest*> q;
        for (const LoadRequest& r : load_queue)
            if (r.sequence >= 0 && r.state == 0) q.push_back(&r);
        std::sort(q.begin(), q.end(), [](const LoadRequest* a, const LoadRequest* b) {
            return a->sequence < b->sequence;
        });
        std::vector<std::pair<int, int>> out;
        for (const LoadRequest* r : q) out.emplace_back(r->kind, r->index);
        return out;
    }

    // Runs frames until the flow reaches step (or leaves the scenario state); the distinct steps
    // passed, in order.
    std::vector<int> run_to(int step, int frames_max = 400) {
        // The list opens with the step the flow is in at the call, so consecutive calls overlap by
        // one: a run that ended at 5 is followed by one that begins with 5. A step entered and
        // left within a single frame does not appear, while one that is entered again later is
        // listed again.
        std::vector<int> seen{flow_step};
        for (int i = 0; i < frames_max && top_state == TOP_SCENARIO; ++i) {
            // Input is given in the preparation step only; the other steps have to move on by
            // themselves. The pads are cleared after the frame so that no press reaches code run
            // outside this loop.
            pad_pressed = pad_held = flow_step == FLOW_PREPARATION ? sortie_input() : 0;
            SCEN_Main();
            pad_pressed = pad_held = 0;
            if (flow_step != seen.back()) seen.push_back(flow_step);
            // The target is tested after a frame has run, so a call made while already in that
            // step still runs one frame. Running out of frames is not reported here; callers
            // notice it by the list or by flow_step.
            if (flow_step == step) break;
        }
        return seen;
    }

    // The preparation's way to the sortie: Start in its menu, then yes to the question.
    static uint16_t sortie_input() {
        // Asked anew each frame, this walks through the menu by its state: Start while the menu
        // takes input, confirm once the yes/no question accepts a choice, and nothing in the
        // frames between, while the menu is changing.
        if (prep_state.menu_state == PREP_MENU_INPUT) return PAD_ENTER;
        if (prep_state.menu_sub == PREP_SUB_SORTIE && yesno_step == YESNO_CHOOSING)
            return button_assign[BUTTON_CONFIRM];
        return 0;
    }

    testsupport::TempWorkDir dir;
    testsupport::GlobalsSnapshot saved;
};

}  // namespace

// Each wanted triple is script entry, map and face entry, and 255 in all three means there is no
// such part. Scenario 1 has parts 0 to 2, scenario 43 has a talk part but no battle, and scenario
// 44 a battle but no talk part. Numbers past the last row, such as 85, and part 3 give 255 as
// well, so a caller can ask without checking the range first.
TEST(ScenarioPartTable, RowsAtTheEdgesOfEachKindOfScenario) {
    struct Case {
        uint8_t scenario, part;
        ScenarioPart want;
    } cases[] = {
        {0, 0, {0, 0, 0}},        {0, 1, {255, 255, 255}},   {1, 0, {41, 74, 41}},
        {1, 1, {1, 1, 1}},        {1, 2, {42, 43, 42}},      {36, 2, {112, 36, 112}},
        {37, 1, {37, 75, 37}},    {37, 2, {255, 255, 255}},  {43, 0, {123, 55, 123}},
        {43, 1, {255, 255, 255}}, {44, 0, {255, 255, 255}},  {44, 1, {124, 81, 124}},
        {45, 1, {0, 37, 0}},      {82, 1, {0, 74, 0}},       {83, 1, {0, 79, 0}},
        {84, 1, {0, 80, 0}},      {84, 0, {255, 255, 255}},  {85, 1, {255, 255, 255}},
        {90, 0, {255, 255, 255}}, {124, 1, {255, 255, 255}}, {1, 3, {255, 255, 255}},
    };
    for (const auto& c : cases) {
        const ScenarioPart p = scenario_part_of(c.scenario, c.part);
        // The braces turn the uint8_t values into int, since a stream would print them as
        // characters.
        EXPECT_EQ(p.script_entry, c.want.script_entry) << int{c.scenario} << "/" << int{c.part};
        EXPECT_EQ(p.map, c.want.map) << int{c.scenario} << "/" << int{c.part};
        EXPECT_EQ(p.face_entry, c.want.face_entry) << int{c.scenario} << "/" << int{c.part};
    }
}

TEST_F(ScenarioFlow, ANewGameQueuesTheTalkPartAndReachesTheFirstTurnStart) {
    SCEN_Main();
    EXPECT_EQ(flow_step, FLOW_LOAD_WAIT);
    EXPECT_EQ(flow_resume, FLOW_TALK_SETUP);
    EXPECT_EQ(scenario_part, 0);
    EXPECT_EQ(map_number, 74);
    const auto q = queued();
    // Only the presence of a request is tested, so its place in the queue and further requests
    // beside it do not matter.
    auto has = [&](int kind, int entry) {
        return std::find(q.begin(), q.end(), std::make_pair(kind, entry)) != q.end();
    };
    EXPECT_TRUE(has(LOAD_SCENARIO, 41));
    EXPECT_TRUE(has(LOAD_FACES, 41));
    EXPECT_TRUE(has(LOAD_MAP, 74));
    EXPECT_TRUE(has(LOAD_MAP_SPRITES, 74));

    const auto talk = run_to(FLOW_TALK_EVENTS);
    // Step 85 is the load wait. It comes twice because the talk set-up, step 3, is followed by a
    // second wait before the flow gets to 4 and 5.
    EXPECT_EQ(talk, (std::vector<int>{85, 3, 85, 4, 5}));
    EXPECT_EQ(hero_sprite_mode, 1);
    EXPECT_FALSE(event_table.empty());
    EXPECT_EQ(map_width, 30);

    const auto battle = run_to(FLOW_TURN_START);
    // The talk ends by itself at 5; 7 queues the battle's loads, 85 waits for them and 9 sets the
    // battle up. Another wait follows step 12, before the flow reaches the turn start at 17.
    EXPECT_EQ(battle, (std::vector<int>{5, 7, 85, 9, 10, 12, 85, 13, 14, 17}));
    EXPECT_EQ(top_state, TOP_SCENARIO);
    EXPECT_EQ(scenario_part, 1);
    EXPECT_EQ(map_number, 1);
    // The turn is counted inside the turn's own steps: still 0 on arrival at 17, and 1 once the
    // free cursor is reached.
    EXPECT_EQ(turn_number, 0);
    EXPECT_EQ(resume_kind, 0);
    EXPECT_EQ(hero_sprite_mode, 1);
    EXPECT_EQ(stage_result, 0);
    // The first turn: its banner, the turn-start events and the orders phase.
    const auto turn = run_to(FLOW_FREE_CURSOR, 800);
    // No player unit stands on this map: the cursor stays where it is.
    EXPECT_EQ(turn, (std::vector<int>{17, 18, 19, 20, 21, 22, 24, 26}));
    EXPECT_EQ(turn_number, 1);
    EXPECT_EQ(battle_in_progress, 1);
}

TEST_F(ScenarioFlow, AScenarioWithoutTalkPartStartsWithTheBattleLoads) {
    scenario_number = 44;
    // The part table has 255 for part 0 of scenario 44, so the first frame moves on to part 1. It
    // only changes the step; the battle's requests are queued by the frame after it.
    SCEN_Main();
    EXPECT_EQ(flow_step, FLOW_BATTLE_LOADS);
    EXPECT_EQ(scenario_part, 1);
    SCEN_Main();
    EXPECT_EQ(flow_step, FLOW_LOAD_WAIT);
    EXPECT_EQ(flow_resume, FLOW_BATTLE_SETUP);
    EXPECT_EQ(map_number, 81);
    const auto q = queued();
    EXPECT_NE(std::find(q.begin(), q.end(), std::make_pair<int, int>(LOAD_SCENARIO, 124)), q.end());
    EXPECT_NE(std::find(q.begin(), q.end(), std::make_pair<int, int>(LOAD_PC_CMP, 0)), q.end());
}

// With resume_kind 2, step 0 leaves the normal part choice and lets battle_in_progress pick the
// route: 0 goes to the battle loads at 7, and 1 goes to 8. Both come out in part 1 on map 1,
// without the talk part being played.
TEST_F(ScenarioFlow, BattleSavesResumeByTheirKind) {
    struct Case {
        uint8_t in_progress;
        std::vector<int> steps;
    } cases[] = {
        // Made during the preparation: the battle loads and the set-up again.
        {0, {0, 7, 85, 9, 10}},
        // Made during a turn: the turn start is skipped.
        {1, {0, 8, 85, 13, 15, 16, 18}},
    };
    for (const auto& c : cases) {
        // The case before stops in the middle of a battle, so its actions and load requests are
        // dropped before the flow starts again at step 0.
        ACT_AllClear();
        DLOAD_Reset(0);
        flow_step = 0;
        scenario_number = 1;
        stage_result = 0;
        resume_kind = 2;
        battle_in_progress = c.in_progress;
        const auto steps = run_to(c.steps.back(), 2000);
        EXPECT_EQ(steps, c.steps) << int{c.in_progress};
        EXPECT_EQ(scenario_part, 1);
        EXPECT_EQ(map_number, 1);
    }
}

TEST_F(ScenarioFlow, AWonBattlePlaysTheEpilogueTheSaveAndTheNextScenario) {
    run_to(FLOW_TURN_START);
    ASSERT_EQ(flow_step, FLOW_TURN_START);
    // The victory is set by hand instead of being fought for: result 2 is a won battle, and the
    // branch code is the number of the scenario to play next.
    stage_result = 2;
    branch_code = 2;
    // The first event step of the turn sees the victory.
    EXPECT_EQ(run_to(FLOW_STAGE_END_DECISION, 800), (std::vector<int>{17, 18, 19, 88}));
    // The bit number is the scenario number, so winning scenario 1 sets bit 1, the value 2.
    EXPECT_EQ(cleared_scenarios[0], 1u << 1);
    EXPECT_EQ(battle_in_progress, 0);
    const auto to_epilogue = run_to(FLOW_TALK_EVENTS, 2000);
    // After the stage end at 60 the flow returns to step 0, which now picks part 2. The epilogue
    // then takes the same steps as a talk part: 85, 3, 85, 4, 5.
    EXPECT_EQ(to_epilogue, (std::vector<int>{88, 60, 0, 85, 3, 85, 4, 5}));
    EXPECT_EQ(scenario_part, 2);
    EXPECT_EQ(map_number, 43);
    const auto to_next = run_to(FLOW_TALK_SETUP, 2000);
    // The end of the epilogue passes 90 and the save step 91 before the stage end. Step 0 then
    // starts the scenario named by the branch code at part 0, with the stage result back at 0.
    EXPECT_EQ(to_next, (std::vector<int>{5, 90, 91, 60, 0, 85, 3}));
    EXPECT_EQ(scenario_number, 2);
    EXPECT_EQ(scenario_part, 0);
    EXPECT_EQ(stage_result, 0);
    EXPECT_EQ(map_number, 74);
}

TEST_F(ScenarioFlow, ALostBattleEndsInTheFullResetAfterTheFade) {
    run_to(FLOW_TURN_START);
    stage_result = 1;
    EXPECT_EQ(run_to(FLOW_STAGE_END_DECISION, 800), (std::vector<int>{17, 18, 19, 88}));
    // The decision takes one frame of its own, which is not among the 31 counted below.
    SCEN_Main();
    EXPECT_EQ(flow_step, FLOW_STAGE_END);
    // 31 counted frames, then the reset.
    for (int i = 0; i < 31; ++i) SCEN_Main();
    EXPECT_EQ(top_state, TOP_SCENARIO);
    SCEN_Main();
    EXPECT_EQ(top_state, TOP_FULL_RESET);
    EXPECT_EQ(flow_step, 0);
    // The cleared bit belongs to a victory; a lost battle must leave it unset.
    EXPECT_EQ(cleared_scenarios[0], 0u);
}

TEST_F(ScenarioFlow, BranchCodesOfTheLastSceneAndPastTheTable) {
    struct Case {
        uint8_t branch;
        uint8_t top;  // where the flow is after the stage end
        uint8_t scenario;
    } cases[] = {
        {252, TOP_BACK_TO_TITLE, 252},  // past the table: a data error
        // The last scene: its talk part ends the route.
        {253, TOP_ROUTE_END, 43},
        {255, TOP_ROUTE_END, 43},
        {85, TOP_BACK_TO_TITLE, 85},
        {90, TOP_BACK_TO_TITLE, 90},
        {102, TOP_BACK_TO_TITLE, 102},
        {124, TOP_BACK_TO_TITLE, 124},
        {84, TOP_SCENARIO, 84},  // the last row: its battle is played
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        plat::reset_reports();
        ACT_AllClear();
        DLOAD_Reset(0);
        top_state = TOP_SCENARIO;
        flow_step = 0;
        scenario_number = 44;  // a battle without epilogue
        play_mode = 1;
        stage_result = 0;
        resume_kind = 0;
        run_to(FLOW_TURN_START, 2000);
        ASSERT_EQ(flow_step, FLOW_TURN_START) << int{c.branch};
        stage_result = 2;
        branch_code = c.branch;
        // The stage end, the interlude and its save, then the next part choice.
        run_to(FLOW_DATA_ERROR, 1000);
        // The run above stops when the data error step is reached, when the scenario state is left
        // or when its frames are used up. Only the first case needs this loop, which lets the
        // error message run out until the flow goes back to the title. Branch 84 stays in the
        // scenario state and skips it.
        for (int i = 0; i < 600 && top_state == TOP_SCENARIO && flow_step == FLOW_DATA_ERROR; ++i)
            SCEN_Main();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(top_state, c.top) << int{c.branch};
        EXPECT_EQ(scenario_number, c.scenario) << int{c.branch};
        if (c.top == TOP_BACK_TO_TITLE) {
            EXPECT_NE(err.find("part table row"), std::string::npos) << err;
        }
        // Codes 253 and 255 are turned into scenario 43 and also set play mode 3, the mode in
        // which the title's step function shows the ending picture.
        if (c.branch >= 253) {
            EXPECT_EQ(play_mode, 3);
        }
    }
}

TEST_F(ScenarioFlow, MissingScriptOrMapIsNamedAndLeadsBackToTheTitle) {
    struct Case {
        int script, map;
        const char* what;
    } cases[] = {
        {41, -1, "script"},
        {-1, 74, "map"},
    };
    for (const auto& c : cases) {
        FlowData d;
        d.broken_script = c.script;
        d.broken_map = c.map;
        // Replaces the archives written by SetUp, this time with one entry left empty; the -1 in
        // each case keeps the other kind complete.
        write_flow_data(d);
        testing::internal::CaptureStderr();
        plat::reset_reports();
        ACT_AllClear();
        DLOAD_Reset(0);
        top_state = TOP_SCENARIO;
        flow_step = 0;
        scenario_number = 1;
        const auto steps = run_to(FLOW_DATA_ERROR);
        // The missing entry does not stop the load wait. It is the talk set-up at 3 that finds the
        // data absent and turns to the error step 92.
        EXPECT_EQ(steps, (std::vector<int>{0, 85, 3, 92})) << c.what;
        int frames = 0;
        while (top_state == TOP_SCENARIO && frames < 1000) {
            SCEN_Main();
            ++frames;
        }
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(top_state, TOP_BACK_TO_TITLE) << c.what;
        EXPECT_GT(frames, 1) << "the message is shown first";
        EXPECT_NE(err.find(std::string("scenario 1 part 0: ") + c.what), std::string::npos) << err;
        // Without its script the event table must stay empty. When only the map is missing, the
        // script was there to load, so the table may be filled.
        EXPECT_TRUE(event_table.empty() || c.map >= 0);
    }
}

TEST_F(ScenarioFlow, TheSaveBetweenScenariosReplacesScenarioThreeByScene42) {
    struct Case {
        uint8_t next;
        uint8_t scenario, mode, special;
    } cases[] = {{3, 42, 2, 1}, {2, 2, 1, 0}, {4, 4, 1, 0}};
    for (const auto& c : cases) {
        scenario_number = c.next;
        play_mode = 1;
        special_scene_flag = 0;
        stage_result = 0;
        scenario_part = 0;
        // The flow is put straight into the save step, so a single frame shows what that step does
        // to the scenario number, the mode and the flag. Of the three numbers tried, 3 is the one
        // that is changed.
        flow_step = FLOW_INTERLUDE_SAVE;
        SCEN_Main();
        EXPECT_EQ(flow_step, FLOW_STAGE_END) << int{c.next};
        EXPECT_EQ(scenario_number, c.scenario) << int{c.next};
        EXPECT_EQ(play_mode, c.mode) << int{c.next};
        EXPECT_EQ(special_scene_flag, c.special) << int{c.next};
        // Result 2 with part 2 is the state of a won scenario whose epilogue is over, from which
        // the stage end goes on to the next scenario instead of repeating a part.
        EXPECT_EQ(stage_result, 2);
        EXPECT_EQ(scenario_part, 2);
    }
}

// The half 1 kinds want a 1 in their bank and the half 2 kinds a 2; a request is queued when the
// bank holds something else, 0 included. For example, bank 1 holding 2 needs a load for half 1 but
// none for half 2. The bank 0 and reset kinds queue nothing in the states tried here.
TEST_F(ScenarioFlow, BankOverlaysAreQueuedOnlyWhenTheBankHoldsAnotherSet) {
    struct Case {
        int kind;
        int bank;
        uint8_t held;
        bool queued;
    } cases[] = {
        {LOAD_BANK1_HALF1, 1, 1, false}, {LOAD_BANK1_HALF1, 1, 2, true},
        {LOAD_BANK1_HALF2, 1, 2, false}, {LOAD_BANK1_HALF2, 1, 0, true},
        {LOAD_BANK2_HALF1, 2, 1, false}, {LOAD_BANK2_HALF1, 2, 2, true},
        {LOAD_BANK2_HALF2, 2, 2, false}, {LOAD_BANK2_HALF2, 2, 1, true},
        {LOAD_BANK0_HALF2, 0, 0, false}, {LOAD_BANK_RESET, 1, 0, false},
    };
    for (const auto& c : cases) {
        DLOAD_Reset(0);
        // Both banks are zeroed before one is set, so a value from the previous case cannot decide
        // this one.
        loaded_banks[1] = loaded_banks[2] = 0;
        loaded_banks[c.bank] = c.held;
        SCEN_ScenDataCheck(c.kind);
        EXPECT_EQ(queued().size(), c.queued ? 1u : 0u) << c.kind << " " << int{c.held};
    }
}
