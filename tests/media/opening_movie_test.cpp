// The opening movie's flow on the test clock: timing, skipping, quitting, missing and damaged
// files, and the sound manager around it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "datakit/av_writer.h"
#include "datakit/datakit.h"
#include "demo_data.h"
#include "demo_media.h"
#include "media/dd_context.h"
#include "media/opening_movie.h"
#include "media/sound_manager.h"
#include "platform/clock.h"
#include "platform/data_report.h"
#include "platform/display.h"
#include "platform/window.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

bool skip_now = false;
bool quit_now = false;
int skip_polls = 0;
int focus_waits = 0;
int typed_cleared = 0;

class OpeningMovieTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(demo::write_demo_data("."));
        plat::use_test_clock(1000);
        plat::reset_reports();
        skip_now = quit_now = false;
        skip_polls = focus_waits = typed_cleared = 0;
        MovieHost host;
        host.wait_focus = [] { ++focus_waits; };
        host.skip_requested = [] {
            ++skip_polls;
            return skip_now;
        };
        host.quit_requested = [] { return quit_now; };
        host.clear_typed_char = [] { ++typed_cleared; };
        movie_set_host(host);
        ASSERT_EQ(smgr_init(nullptr), 0);
    }
    void TearDown() override {
        movie_close();
        movie_set_host({});
        smgr_shutdown();
        plat::use_real_clock();
    }
    testsupport::TempWorkDir dir;
};

// The last picture stays for one frame time too.
constexpr uint32_t MOVIE_MS = demo::MOVIE_FRAMES * 1000u / demo::MOVIE_FPS;

TEST_F(OpeningMovieTest, PlaysEveryPictureAtItsTimeAndReturnsWithTheSoundManagerBack) {
    const uint32_t start = plat::clock_ms();
    play_opening_movie();
    EXPECT_EQ(movie_frames_shown(), demo::MOVIE_FRAMES);
    const uint32_t took = plat::clock_ms() - start;
    EXPECT_GE(took, 800u + MOVIE_MS);
    EXPECT_LE(took, 800u + MOVIE_MS + 20u);
    EXPECT_GE(focus_waits, 30);
    EXPECT_EQ(typed_cleared, 1);
    EXPECT_EQ(smgr_is_ready(), 1);
    EXPECT_EQ(movie_is_playing(), 0);
}

TEST_F(OpeningMovieTest, AMissingMovieCostsTheTwoPausesAndIsToldOfOnce) {
    fs::remove("avi/korv.avi");
    const uint32_t start = plat::clock_ms();
    testing::internal::CaptureStderr();
    play_opening_movie();
    play_opening_movie();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(plat::clock_ms() - start, 2 * 1100u);
    EXPECT_NE(err.find("avi/korv.avi"), std::string::npos) << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
    EXPECT_EQ(movie_frames_shown(), 0);
    EXPECT_EQ(skip_polls, 0);
    EXPECT_EQ(smgr_is_ready(), 1);
}

TEST_F(OpeningMovieTest, ADamagedMovieIsSkipped) {
    for (std::size_t size : {std::size_t{0}, std::size_t{5}, std::size_t{3000}}) {
        datakit::Bytes junk(size);
        for (std::size_t i = 0; i < size; ++i) junk[i] = static_cast<uint8_t>(i * 13);
        if (size >= 4) std::copy_n("RIFF", 4, junk.begin());
        ASSERT_TRUE(datakit::write_file("avi/korv.avi", junk));
        plat::reset_reports();
        const uint32_t start = plat::clock_ms();
        testing::internal::CaptureStderr();
        play_opening_movie();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(plat::clock_ms() - start, 1100u) << size;
        EXPECT_NE(err.find("avi/korv.avi"), std::string::npos) << size << err;
        EXPECT_EQ(movie_frames_shown(), 0) << size;
        EXPECT_EQ(smgr_is_ready(), 1) << size;
    }
}

TEST_F(OpeningMovieTest, SkipHeldAtTheStartEndsItAtTheFirstPoll) {
    skip_now = true;
    const uint32_t start = plat::clock_ms();
    play_opening_movie();
    EXPECT_EQ(skip_polls, 1);
    // Only the pictures due during the 300 ms settling pause were shown.
    EXPECT_LE(movie_frames_shown(), 300 * demo::MOVIE_FPS / 1000 + 1);
    EXPECT_LE(plat::clock_ms() - start, 1100u + 10u);
    EXPECT_EQ(movie_is_playing(), 0);
}

TEST_F(OpeningMovieTest, AQuitEndsTheLoopAfterThePollAndClosesTheMovie) {
    quit_now = true;
    play_opening_movie();
    EXPECT_EQ(skip_polls, 1);
    EXPECT_EQ(movie_is_playing(), 0);
    EXPECT_LT(movie_frames_shown(), demo::MOVIE_FRAMES);
}

TEST_F(OpeningMovieTest, TheMovieShutsTheSoundManagerDownWhileItPlays) {
    MovieHost host;
    host.skip_requested = [] {
        EXPECT_EQ(smgr_is_ready(), 0);
        return true;
    };
    movie_set_host(host);
    play_opening_movie();
    EXPECT_EQ(smgr_is_ready(), 1);
}

// A movie of white pictures of 64 x 48, without sound, in place of the demo's.
void write_white_movie(int frames, int per_second = 25) {
    datakit::AviMovie m;
    m.width = 64;
    m.height = 48;
    m.frames_per_second = per_second;
    m.frame_count = frames;
    m.draw = [](int, std::vector<uint8_t>& rgb) {
        std::fill(rgb.begin(), rgb.end(), uint8_t{255});
    };
    ASSERT_TRUE(datakit::write_avi("avi/korv.avi", m));
}

// A movie of a single picture keeps it for 40 ms, the time a picture of 25 a second has.
TEST_F(OpeningMovieTest, ALonePictureStaysFortyMilliseconds) {
    write_white_movie(1);
    ASSERT_EQ(movie_open_play("avi\\korv.avi", nullptr), 0);
    const uint32_t start = plat::clock_ms();
    const int32_t shown = movie_frames_shown();
    while (movie_is_playing() == 1) {}
    EXPECT_EQ(plat::clock_ms() - start, 40u);
    EXPECT_EQ(movie_frames_shown(), shown + 1);
}

// Waits end when the next picture is due, not on a 5 ms step: two pictures of 15 a second, the
// second due at 1000 / 15 ms (66 or 67 as the decoder rounds) and kept as long, play for twice
// its time.
TEST_F(OpeningMovieTest, WaitsEndWhenThePictureIsDue) {
    write_white_movie(2, 15);
    ASSERT_EQ(movie_open_play("avi\\korv.avi", nullptr), 0);
    const uint32_t start = plat::clock_ms();
    while (movie_is_playing() == 1) {}
    const uint32_t took = plat::clock_ms() - start;
    EXPECT_TRUE(took == 132u || took == 134u) << took;
}

// The picture is shown whole on a display: every corner of the 640 x 480 page, to the last row
// and column, carries it; the pages are cleared when the movie is over.
TEST_F(OpeningMovieTest, PicturesFillTheWholeDisplay) {
    write_white_movie(2);
    plat::Window* window = plat::window_create("korvane", nullptr);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(setup_display(640, 480, 16, window), 1);
    ASSERT_EQ(movie_open_play("avi\\korv.avi", nullptr), 0);
    movie_is_playing();
    int32_t pitch = 0;
    const uint16_t* frame = plat::display_presented_frame(dd_context->draw, &pitch);
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(pitch, 1280);
    // White up to the decoder's rounding: the top bits of every channel set.
    for (const auto& [x, y] :
         {std::pair{0, 0}, std::pair{639, 0}, std::pair{0, 479}, std::pair{639, 479},
          std::pair{320, 240}, std::pair{639, 300}, std::pair{100, 479}})
        EXPECT_EQ(frame[y * 640 + x] & 0xE71C, 0xE71C) << x << "," << y;
    movie_close();
    // Played through, the movie flips once before it and once a picture, and leaves both pages
    // black.
    const int presents = plat::display_present_count(dd_context->draw);
    play_opening_movie();
    EXPECT_EQ(plat::display_present_count(dd_context->draw) - presents, 1 + movie_frames_shown());
    EXPECT_EQ(movie_frames_shown(), 2);
    for (plat::Surface* page : {dd_context->primary, dd_context->back}) {
        uint16_t* pixels = nullptr;
        ASSERT_EQ(plat::surface_lock(page, &pixels, &pitch), plat::DisplayResult::OK);
        EXPECT_EQ(std::count(pixels, pixels + 640 * 480, uint16_t{0}), 640 * 480);
        plat::surface_unlock(page);
    }
    dd_release_surfaces();
    dd_destroy();
    plat::window_destroy(window);
}

// A movie file without a picture is refused with a line naming it.
TEST_F(OpeningMovieTest, AMovieWithoutAPictureIsRefused) {
    write_white_movie(0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(movie_open_play("avi\\korv.avi", nullptr), -1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("avi/korv.avi"), std::string::npos) << err;
    EXPECT_NE(err.find(": no picture can be decoded\n"), std::string::npos) << err;
    EXPECT_EQ(movie_is_playing(), 0);
}

// A playlist saved under the movie's name is refused with a line naming it, and the opening goes
// on without a movie.
TEST_F(OpeningMovieTest, APlaylistUnderTheMoviesNameIsRefused) {
    fs::copy_file("avi/korv.avi", "real.avi");
    const std::string list =
        "#EXTM3U\n#EXTINF:10.0,\n" + fs::absolute("real.avi").string() + "\n#EXT-X-ENDLIST\n";
    ASSERT_TRUE(datakit::write_file("avi/korv.avi", datakit::Bytes(list.begin(), list.end())));
    testing::internal::CaptureStderr();
    EXPECT_EQ(movie_open_play("avi\\korv.avi", nullptr), -1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("avi/korv.avi"), std::string::npos) << err;
    EXPECT_NE(err.find(": not an AVI movie\n"), std::string::npos) << err;
    EXPECT_EQ(movie_is_playing(), 0);
    play_opening_movie();
    EXPECT_EQ(movie_frames_shown(), 0);
}

TEST_F(OpeningMovieTest, CloseIsHarmlessWhenNothingPlays) {
    movie_close();
    movie_close();
    EXPECT_EQ(movie_is_playing(), 0);
    EXPECT_EQ(movie_open_play(nullptr, nullptr), -1);
    ASSERT_EQ(movie_open_play("avi\\korv.avi", nullptr), 0);
    EXPECT_EQ(movie_is_playing(), 1);
    movie_close();
    EXPECT_EQ(movie_is_playing(), 0);
    movie_close();
}

}  // namespace

// The frame wait given alone, as the main loop gives it; run where there is no movie.
namespace {

int frame_waits = 0;
void count_frame_wait() { ++frame_waits; }

TEST(OpeningMovie, CallsTheGamesFrameWaitOnceAFrame) {
    plat::use_test_clock(1000);
    frame_waits = 0;
    movie_set_frame_wait(count_frame_wait);
    play_opening_movie();
    EXPECT_EQ(frame_waits, 30);
    EXPECT_EQ(plat::clock_ms(), 1000u + 800u + 30u * 10u);
    // Without a frame wait it still plays through.
    movie_set_frame_wait(nullptr);
    play_opening_movie();
    EXPECT_EQ(frame_waits, 30);
    plat::use_real_clock();
}

}  // namespace
