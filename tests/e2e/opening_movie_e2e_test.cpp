// The opening movie in the running program: after the maker logo the movie's pictures fill the
// screen at their times, then the title follows; Esc or Ctrl held or a right click skips it.
#include <string>
#include <vector>

#include "core/core.h"
#include "core/input_state.h"
#include "demo_media.h"
#include "game_harness.h"
#include "media/opening_movie.h"
#include "media/sound_manager.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "test_support.h"

namespace e2e {
namespace {

using testsupport::PrintTo;

// The movie frame on the screen, told by where its white square crosses: the square of frame f
// starts at x = f x 280 / 44 of the movie's 320 pixels (twice that on the screen) and covers
// movie rows 100..139 (screen rows 200..279; the game area starts 16 rows down). -1 for none.
int frame_on_screen() {
    for (int x = 0; x < 640; ++x) {
        const uint16_t p = Game::presented_pixel(x, 240 - 16);
        if ((p >> 11) > 26 && (p >> 5 & 63) > 52 && (p & 31) > 26) {
            const double movie_x = x / 2.0;
            return static_cast<int>(movie_x * (demo::MOVIE_FRAMES - 1) / (demo::MOVIE_WIDTH - 40) +
                                    0.5);
        }
    }
    return -1;
}

TEST_F(Game, TheMovieFollowsTheMakerLogoAndTheTitleFollowsTheMovie) {
    std::vector<int> seen;
    int presents_in_movie = 0;
    on_pump = [&] {
        if (top_state != 5) return;
        ++presents_in_movie;
        const int f = frame_on_screen();
        if (f >= 0 && (seen.empty() || seen.back() != f)) seen.push_back(f);
    };
    ASSERT_TRUE(start());
    EXPECT_TRUE(boxes.empty());
    ASSERT_TRUE(run_to_title_shown());
    // Every picture was shown, in order.
    EXPECT_EQ(movie_frames_shown(), demo::MOVIE_FRAMES);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), 0);
    EXPECT_EQ(seen.back(), demo::MOVIE_FRAMES - 1);
    for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_GT(seen[i], seen[i - 1]);
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(demo::MOVIE_FRAMES));
    // The sound manager is back for the title.
    EXPECT_EQ(smgr_is_ready(), 1);
}

TEST_F(Game, EscapeHeldSkipsTheMovie) {
    bool pressed = false;
    on_pump = [&] {
        if (top_state == 5 && !pressed) {
            pressed = true;
            key_down(plat::VKEY_ESCAPE);
        }
    };
    ASSERT_TRUE(start());
    const uint32_t started = plat::clock_ms();
    ASSERT_TRUE(run_to_title_shown());
    EXPECT_LT(movie_frames_shown(), demo::MOVIE_FRAMES / 2);
    // The logo screen holds 3 s too.
    EXPECT_LT(plat::clock_ms() - started, 3000u + 3000u + 34u * 40u + 2000u + 2000u);
}

// Input given once the movie has started, and whether it ends the movie early.
struct SkipCase {
    const char* name;
    uint32_t message;
    uintptr_t wparam;
    bool skips;
};

class MovieSkip : public Game, public ::testing::WithParamInterface<SkipCase> {};

TEST_P(MovieSkip, CtrlHeldOrARightClickSkipsTheMovieAndALeftClickDoesNot) {
    const SkipCase& c = GetParam();
    // The first pump in the movie's state is the frame's own; the movie then pumps once for each
    // of its 30 first waits, which take no input, and once a wait after that.
    int pumps = 0;
    bool given = false;
    on_pump = [&] {
        if (top_state == 5 && ++pumps == 40) {
            given = true;
            post(c.message, c.wparam, c.message == plat::MSG_KEYDOWN ? 1 : position(100, 100));
        }
    };
    ASSERT_TRUE(start());
    ASSERT_TRUE(run_to_title_shown());
    ASSERT_TRUE(given);
    if (c.skips) {
        EXPECT_LT(movie_frames_shown(), demo::MOVIE_FRAMES / 2);
    } else {
        EXPECT_EQ(movie_frames_shown(), demo::MOVIE_FRAMES);
    }
}

// A right click of the frame that starts the movie, taken before it plays, does not skip it.
TEST_F(Game, ARightClickBeforeTheMovieDoesNotSkipIt) {
    bool given = false;
    on_pump = [&] {
        if (top_state == 5 && !given) {
            given = true;
            mouse_event = MOUSE_RIGHT;
        }
    };
    ASSERT_TRUE(start());
    ASSERT_TRUE(run_to_title_shown());
    ASSERT_TRUE(given);
    EXPECT_EQ(movie_frames_shown(), demo::MOVIE_FRAMES);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, MovieSkip,
    ::testing::Values(SkipCase{"CtrlHeld", plat::MSG_KEYDOWN, plat::VKEY_CONTROL, true},
                      SkipCase{"RightClick", plat::MSG_RBUTTONDOWN, 0, true},
                      SkipCase{"LeftClick", plat::MSG_LBUTTONDOWN, 0, false}),
    [](const ::testing::TestParamInfo<SkipCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
