// The top-level states after the title: each one's next state, the game-state values it sets and
// the loads it queues, one frame at a time on the demo data.
#include <algorithm>
#include <vector>

#include "core/core.h"
#include "core/data_loader.h"
#include "game_harness.h"

namespace e2e {
namespace {

// The load kinds waiting in the queue, in request order.
std::vector<int> queued_kinds() {
    std::vector<const LoadRequest*> waiting;
    for (const auto& r : load_queue)
        if (r.sequence != -1) waiting.push_back(&r);
    std::sort(waiting.begin(), waiting.end(),
              [](const LoadRequest* a, const LoadRequest* b) { return a->sequence < b->sequence; });
    std::vector<int> kinds;
    for (const auto* r : waiting) kinds.push_back(r->kind);
    return kinds;
}

struct StateCase {
    uint8_t state;
    uint8_t play_mode_before;
    uint8_t next_state;
    uint8_t play_mode_after;
    int scenario_after;  // -1: not checked
    int special_after;   // -1: not checked
    std::vector<int> kinds;
};

TEST_F(Game, StatesAfterTheTitleMoveOnAsTheirTableSays) {
    ASSERT_TRUE(start());
    ASSERT_TRUE(run_to_title_shown());
    const StateCase cases[] = {
        {TOP_BACK_TO_TITLE,
         1,
         TOP_TITLE_DATA_WAIT,
         1,
         0,
         0,
         {LOAD_BANK0_HALF1, LOAD_FNT_SYS, LOAD_TITLE}},
        {TOP_SCENE_42_END,
         2,
         TOP_SCENARIO_DATA_WAIT,
         4,
         3,
         0,
         {LOAD_SYSWIN, LOAD_ANIME, LOAD_FNT_SYS, LOAD_BANK0_HALF2}},
        {TOP_AFTER_ENDING, 3, TOP_FULL_RESET, 0, -1, -1, {}},
        {TOP_FULL_RESET, 1, TOP_TITLE_RESET, 1, -1, -1, {}},
        // The route end loads within its own frame: nothing is left waiting.
        {TOP_ROUTE_END, 2, TOP_SCENE_42_END, 2, -1, -1, {}},
        {TOP_ROUTE_END, 1, TOP_ENDING, 1, -1, -1, {}},
        {TOP_ENDING, 1, TOP_AFTER_ENDING, 1, -1, -1, {}},
    };
    for (const auto& c : cases) {
        DLOAD_ClearQueue();
        top_state = c.state;
        flow_step = 0;
        play_mode = c.play_mode_before;
        scenario_number = 7;
        special_scene_flag = 1;
        step();
        EXPECT_EQ(top_state, c.next_state) << int(c.state);
        EXPECT_EQ(play_mode, c.play_mode_after) << int(c.state);
        if (c.scenario_after >= 0) {
            EXPECT_EQ(scenario_number, c.scenario_after) << int(c.state);
        }
        if (c.special_after >= 0) {
            EXPECT_EQ(special_scene_flag, c.special_after) << int(c.state);
        }
        EXPECT_EQ(queued_kinds(), c.kinds) << int(c.state);
    }
}

TEST_F(Game, ScenarioDataWaitGoesOnWhenTheLoaderIsDone) {
    ASSERT_TRUE(start());
    ASSERT_TRUE(run_to_title_shown());
    DLOAD_ClearQueue();
    DLOAD_Request(LOAD_FONT);
    top_state = TOP_SCENARIO_DATA_WAIT;
    step();  // reads the file
    EXPECT_EQ(top_state, TOP_SCENARIO_DATA_WAIT);
    step();  // prepares it: the queue is empty
    EXPECT_EQ(top_state, TOP_SCENARIO);
}

}  // namespace
}  // namespace e2e
