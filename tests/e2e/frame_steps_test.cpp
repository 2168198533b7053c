// What every frame does besides its step of the top-level states: the plane positions and the
// shake, the range refresh two frames after its request, and the sound update from the title on.
#include <algorithm>

#include "core/core.h"
#include "core/data_loader.h"
#include "core/data_prepare.h"
#include "game_harness.h"
#include "map/map_view.h"
#include "media/sound_control.h"

namespace e2e {
namespace {

class FrameSteps : public TitleGame {
protected:
    void TearDown() override {
        shake_active = 0;
        shake_step[0] = shake_step[1] = 0;
        frame_skip_count = 0;
        pending_frame_skip = 0;
        range_refresh_delay = 0;
        bgm_request_state = 0;
        Game::TearDown();
    }
};

TEST_F(FrameSteps, ShakeMovesEveryPlaneByItsStepAndTheOffsetFollowsAFrameLater) {
    PlanePosition start[6];
    for (int i = 0; i < 6; ++i) start[i] = {i * 65536, -3 * i * 65536};
    std::copy(start, start + 6, plane_positions_next);
    shake_offset_next[0] = shake_offset_next[1] = 0;
    shake_step[0] = 2;
    shake_step[1] = -3;
    shake_active = 1;
    // Frame k shows the positions of k - 1 steps and takes the offset of k - 1 steps.
    for (int k = 1; k <= 3; ++k) {
        if (k == 3) shake_active = 0;
        step();
        const int shown = k - 1;
        const int next = k == 3 ? 2 : k;
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(plane_positions[i].x, start[i].x + 2 * shown * 65536) << k << " " << i;
            EXPECT_EQ(plane_positions[i].y, start[i].y - 3 * shown * 65536) << k << " " << i;
            EXPECT_EQ(plane_positions_next[i].x, start[i].x + 2 * next * 65536) << k << " " << i;
            EXPECT_EQ(plane_positions_next[i].y, start[i].y - 3 * next * 65536) << k << " " << i;
        }
        EXPECT_EQ(shake_offset[0], 2 * shown) << k;
        EXPECT_EQ(shake_offset[1], -3 * shown) << k;
        EXPECT_EQ(shake_offset_next[0], 2 * next) << k;
        EXPECT_EQ(shake_offset_next[1], -3 * next) << k;
    }
}

TEST_F(FrameSteps, RangeRefreshRunsAtTheEndOfTheSecondFrameAfterItsRequest) {
    // The refresh hands the pending frame skip on: that shows when it ran.
    pending_frame_skip = 3;
    range_refresh_delay = 1;
    step();
    EXPECT_EQ(range_refresh_delay, 2);
    EXPECT_EQ(frame_skip_count, 0);
    EXPECT_EQ(pending_frame_skip, 3);
    step();
    EXPECT_EQ(range_refresh_delay, 0);
    EXPECT_EQ(frame_skip_count, 3);
    EXPECT_EQ(pending_frame_skip, 0);
}

TEST_F(FrameSteps, SoundRequestsAreCarriedOutFromTheTitleOn) {
    const struct {
        uint8_t state;
        uint8_t request_after;
    } cases[] = {{TOP_TITLE_DATA_WAIT, 1}, {TOP_TITLE, 2}, {TOP_SCENARIO, 2}};
    for (const auto& c : cases) {
        DLOAD_ClearQueue();
        top_state = c.state;
        // The title past its start, which makes a music request of its own.
        flow_step = c.state == TOP_TITLE ? 2 : 0;
        bgm_request_state = 1;
        step();
        EXPECT_EQ(bgm_request_state, c.request_after) << int(c.state);
    }
}

}  // namespace
}  // namespace e2e
