// The top-level states after the title: each one's next state, the game-state values it sets and
// the loads it queues, one frame at a time on the demo data.
#include <algorithm>
#include <vector>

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
    ASSERT_TRUE(run_to_title());
    const StateCase cases[] = {
        {9, 1, 7, 1, 0, 0, {21, 20, 6}},
        {10, 2, 13, 4, 3, 0, {18, 19, 20, 22}},
        {12, 3, 18, 0, -1, -1, {}},
        {18, 1, 1, 1, -1, -1, {}},
        // The route end loads within its own frame: nothing is left waiting.
        {15, 2, 10, 2, -1, -1, {}},
        {15, 1, 11, 1, -1, -1, {}},
        {11, 1, 12, 1, -1, -1, {}},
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
    ASSERT_TRUE(run_to_title());
    DLOAD_ClearQueue();
    DLOAD_Request(0);
    top_state = 13;
    step();  // reads the file
    EXPECT_EQ(top_state, 13);
    step();  // prepares it: the queue is empty
    EXPECT_EQ(top_state, 14);
}

}  // namespace
}  // namespace e2e
