// The CD-audio player over track files, on SDL's dummy audio driver and the test clock.
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "datakit/datakit.h"
#include "datakit/sound_writer.h"
#include "media/cd_player.h"
#include "platform/clock.h"
#include "platform/data_report.h"
#include "platform/music_tracks.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

// A track of silence of the given length (8-bit mono at 8000 Hz).
void write_track(const std::string& name, uint32_t ms) {
    fs::create_directories("music");
    const datakit::Bytes pcm(8 * ms, 0x80);
    ASSERT_TRUE(datakit::write_file("music/" + name, datakit::wav(8000, 1, 8, pcm)));
}

class CdPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::use_test_clock(1000);
        plat::reset_reports();
    }
    void TearDown() override {
        plat::music_release();
        cd_close();
        plat::use_real_clock();
    }
    // Tracks 2 (20 s), 3 (30 s) and 5 (40 s), named in mixed case; none for 4.
    void write_disc() {
        write_track("track02.wav", 20000);
        write_track("TRACK03.WAV", 30000);
        write_track("Track05.wav", 40000);
        ASSERT_EQ(cd_reopen(), 0);
    }
    testsupport::TempWorkDir dir;
};

TEST_F(CdPlayerTest, WithoutTrackFilesTheDeviceIsNotReady) {
    EXPECT_EQ(cd_reopen(), -2);
    EXPECT_EQ(cd_state(), -1);
    EXPECT_EQ(cd_play(2), -1);
    EXPECT_EQ(cd_stop(), -1);
    EXPECT_EQ(cd_pause(), -1);
    EXPECT_EQ(cd_resume(), -1);
    EXPECT_EQ(cd_door_open(), -1);
    EXPECT_EQ(cd_door_close(), -1);
    // The mode of a device that is not open is refused: the error flag set, the state dropped.
    EXPECT_EQ(cd_mode(), -1);
    EXPECT_EQ(cd_player.error_flag, 1);
    EXPECT_EQ(cd_state(), 0);
    EXPECT_EQ(cd_status(), -3);
}

TEST_F(CdPlayerTest, MeasuresTheTracksFound) {
    write_disc();
    EXPECT_EQ(cd_state(), 1);
    EXPECT_EQ(cd_player.track_count, 5);
    EXPECT_EQ(cd_player.track_lengths[2], 20 << 8);
    EXPECT_EQ(cd_player.track_lengths[3], 30 << 8);
    EXPECT_EQ(cd_player.track_lengths[4], 0);
    EXPECT_EQ(cd_player.track_lengths[5], 40 << 8);
    EXPECT_EQ(cd_status(), -1);
}

TEST_F(CdPlayerTest, StatusOverATracksLife) {
    write_disc();
    ASSERT_EQ(cd_play(3), 0);
    EXPECT_EQ(cd_status(), 3);
    plat::advance_test_clock(29000);
    EXPECT_EQ(cd_status(), 3);
    EXPECT_EQ(cd_position(), 3 | 29 << 16);
    // Paused: -2, and the position is held.
    ASSERT_EQ(cd_pause(), 0);
    EXPECT_EQ(cd_status(), -2);
    plat::advance_test_clock(5000);
    EXPECT_EQ(cd_position(), 3 | 29 << 16);
    // A second pause resumes from the saved position.
    ASSERT_EQ(cd_pause(), 0);
    EXPECT_EQ(cd_status(), 3);
    plat::advance_test_clock(999);
    EXPECT_EQ(cd_status(), 3);
    // Ended by itself: stopped.
    plat::advance_test_clock(1);
    EXPECT_EQ(cd_status(), -1);
    EXPECT_EQ(cd_player.current_track, -1);
}

// The scan readies every track's stream without a sound: the music volume is as it was and
// nothing plays. Each stream is kept for every later play, stopped or not, and a new scan takes
// the streams anew.
TEST_F(CdPlayerTest, TracksStayReadyForEveryPlayAfterTheScan) {
    write_disc();  // opens the audio device, which sets the music volume
    const int volume = Mix_VolumeMusic(-1);
    Mix_VolumeMusic(77);
    ASSERT_EQ(cd_reopen(), 0);
    EXPECT_EQ(Mix_VolumeMusic(-1), 77);
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    EXPECT_EQ(cd_status(), -1);
    for (int round = 0; round < 2; ++round) {
        for (int track : {2, 3, 5, 3}) {
            ASSERT_EQ(cd_play(track), 0) << round << " " << track;
            EXPECT_EQ(cd_status(), track);
            EXPECT_EQ(Mix_PlayingMusic(), 1);
            plat::advance_test_clock(1000);
            EXPECT_EQ(cd_position(), track | 1 << 16);
        }
        ASSERT_EQ(cd_stop(), 0);
        EXPECT_EQ(Mix_PlayingMusic(), 0);
        ASSERT_EQ(cd_reopen(), 0);
    }
    Mix_VolumeMusic(volume);
}

TEST_F(CdPlayerTest, PlayBoundsAndRefusals) {
    write_disc();
    EXPECT_EQ(cd_play(-1), -1);
    EXPECT_EQ(cd_player.error_flag, 0);
    EXPECT_EQ(cd_play(6), -1);
    EXPECT_EQ(cd_player.error_flag, 0);
    EXPECT_EQ(cd_play(5), 0);
    EXPECT_EQ(cd_status(), 5);
    // A track without a file is refused by the device: -3 until a play succeeds.
    EXPECT_EQ(cd_play(4), -1);
    EXPECT_EQ(cd_status(), -3);
    EXPECT_EQ(cd_status(), -3);
    EXPECT_EQ(cd_state(), 1);
    EXPECT_EQ(cd_play(2), 0);
    EXPECT_EQ(cd_status(), 2);
    // Track 0 plays the disc from its first track.
    EXPECT_EQ(cd_play(0), 0);
    EXPECT_EQ(plat::music_current_track(), 2);
}

TEST_F(CdPlayerTest, StopAndPauseWhileStopped) {
    write_disc();
    ASSERT_EQ(cd_play(2), 0);
    ASSERT_EQ(cd_stop(), 0);
    EXPECT_EQ(cd_status(), -1);
    // Focus lost and won with nothing playing: nothing starts and the player stays ready.
    ASSERT_EQ(cd_pause(), 0);
    EXPECT_EQ(cd_status(), -2);
    ASSERT_EQ(cd_resume(), 0);
    EXPECT_EQ(cd_status(), -1);
    EXPECT_EQ(cd_state(), 1);
    EXPECT_EQ(cd_resume(), -1);  // not paused
    // Stopping while paused clears the pause.
    ASSERT_EQ(cd_play(2), 0);
    ASSERT_EQ(cd_pause(), 0);
    ASSERT_EQ(cd_stop(), 0);
    EXPECT_EQ(cd_status(), -1);
}

TEST_F(CdPlayerTest, AResumeTheDeviceRefusesDropsTheReadyState) {
    write_disc();
    ASSERT_EQ(cd_play(5), 0);
    ASSERT_EQ(cd_pause(), 0);
    // The tracks forgotten under the player: the saved track can no longer be played.
    plat::music_release();
    EXPECT_EQ(cd_resume(), -1);
    EXPECT_EQ(cd_player.error_flag, 1);
    EXPECT_EQ(cd_player.paused, 0);
    EXPECT_EQ(cd_state(), 0);
}

TEST_F(CdPlayerTest, ResumeAfterTheStreamWasStoppedPlaysFromTheSavedPosition) {
    write_disc();
    ASSERT_EQ(cd_play(5), 0);
    plat::advance_test_clock(12500);
    ASSERT_EQ(cd_pause(), 0);
    plat::music_stop();
    EXPECT_EQ(cd_status(), -2);
    ASSERT_EQ(cd_resume(), 0);
    EXPECT_EQ(cd_status(), 5);
    // The position is kept to the frame: 12 s and 37 frames.
    EXPECT_EQ(plat::music_position_ms(), 12000u + 37u * 1000u / 75u);
}

TEST_F(CdPlayerTest, ADamagedTrackFileIsLeftOutWithALineNamingIt) {
    write_track("track02.wav", 20000);
    ASSERT_TRUE(datakit::write_file("music/track03.ogg", datakit::Bytes(100, 0x55)));
    testing::internal::CaptureStderr();
    ASSERT_EQ(cd_reopen(), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("music/track03.ogg"), std::string::npos) << err;
    EXPECT_EQ(cd_player.track_count, 2);
    EXPECT_EQ(cd_play(3), -1);
    EXPECT_EQ(cd_play(2), 0);
}

// The player is told of each track without a file: a gap below the highest when the tracks are
// looked for, one past it when it is asked for, each once; the folder when there is none.
TEST_F(CdPlayerTest, EachMissingTrackIsToldOnce) {
    const struct {
        const char* name;
        std::function<void()> make;
        int asked;     // a track asked for after the scan, 0 for none
        int asked_at;  // a track asked for from a position
        std::vector<std::string> lines;
    } cases[] = {
        {"gap", [this] { write_disc(); }, 0, 0, {"korvane: music/track04.*: not found"}},
        {"past the highest",
         [this] { write_disc(); },
         6,
         0,
         {"korvane: music/track04.*: not found", "korvane: music/track06.*: not found"}},
        {"past the highest, from a position",
         [this] { write_disc(); },
         0,
         7,
         {"korvane: music/track04.*: not found", "korvane: music/track07.*: not found"}},
        {"no folder", [] { cd_reopen(); }, 2, 0, {"korvane: music/: not found"}},
        {"empty folder",
         [] {
             fs::create_directory("music");
             cd_reopen();
         },
         0,
         0,
         {"korvane: music/track02.*: not found"}},
        {"refused file is not missing",
         [] {
             write_track("track03.wav", 1000);
             ASSERT_TRUE(datakit::write_file("music/track02.ogg", datakit::Bytes(100, 0x55)));
             cd_reopen();
         },
         0,
         0,
         {"korvane: music/track02.ogg: refused: not a readable track"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all("music");
        plat::music_release();
        plat::reset_reports();
        testsupport::LogCapture log;
        c.make();
        if (c.asked) cd_play(c.asked);
        if (c.asked_at) cd_play_at(c.asked_at, 0, 0, 0);
        EXPECT_EQ(log.texts, c.lines);
    }
}

TEST_F(CdPlayerTest, TrackNumbersPastTheTableAreNotKept) {
    write_track("track39.wav", 1000);
    write_track("track40.wav", 1000);
    write_track("track1.wav", 1000);
    write_track("track02.txt", 1000);
    ASSERT_EQ(cd_reopen(), 0);
    EXPECT_EQ(cd_player.track_count, 39);
    EXPECT_EQ(cd_player.track_lengths[39], 1 << 8);
    EXPECT_EQ(cd_play(40), -1);
    EXPECT_EQ(cd_play(2), -1);
    EXPECT_EQ(cd_play(39), 0);
}

TEST_F(CdPlayerTest, LengthsAreMinutesSecondsAndFrames) {
    write_track("track02.wav", 61500);  // 1 min 1 s 37.5 frames
    ASSERT_EQ(cd_reopen(), 0);
    EXPECT_EQ(cd_player.track_lengths[2], 1 | 1 << 8 | 37 << 16);
}

// Plays from a point: tracks 1 up to the last one found, at minutes, seconds and frames of 1/75 s.
TEST_F(CdPlayerTest, PlayAtTakesMinutesSecondsAndFramesWithinTheTracksFound) {
    write_disc();
    EXPECT_EQ(cd_play_at(0, 0, 1, 0), -1);
    EXPECT_EQ(cd_play_at(6, 0, 1, 0), -1);
    EXPECT_EQ(cd_player.error_flag, 0);
    ASSERT_EQ(cd_play_at(5, 0, 12, 30), 0);
    EXPECT_EQ(cd_status(), 5);
    EXPECT_EQ(plat::music_position_ms(), 12400u);
    ASSERT_EQ(cd_play_at(2, 0, 0, 3), 0);
    EXPECT_EQ(plat::music_position_ms(), 40u);
    EXPECT_EQ(cd_position(), 2 | 3 << 24);  // 40 ms is 3 frames
    // A track without a file: refused by the device, and the player no longer ready.
    EXPECT_EQ(cd_play_at(4, 0, 0, 0), -1);
    EXPECT_EQ(cd_player.error_flag, 1);
    EXPECT_EQ(cd_state(), 0);
}

// A pause that left the stream paused on its track goes on from exactly where it stopped, not
// from the saved position rounded down to a frame.
TEST_F(CdPlayerTest, ResumeOfAPausedStreamGoesOnWhereItStopped) {
    write_disc();
    ASSERT_EQ(cd_play(5), 0);
    plat::advance_test_clock(12500);
    ASSERT_EQ(cd_pause(), 0);
    EXPECT_EQ(cd_mode(), CD_MODE_PAUSED);
    ASSERT_EQ(cd_resume(), 0);
    EXPECT_EQ(cd_mode(), CD_MODE_PLAYING);
    EXPECT_EQ(plat::music_position_ms(), 12500u);
    ASSERT_EQ(cd_stop(), 0);
    EXPECT_EQ(cd_mode(), CD_MODE_STOPPED);
}

// A disc whose first file is track 1 plays from track 1 when asked for the whole disc.
TEST_F(CdPlayerTest, TheWholeDiscStartsAtTrackOneWhenItHasAFile) {
    write_track("track01.wav", 3000);
    write_track("track03.wav", 3000);
    ASSERT_EQ(cd_reopen(), 0);
    ASSERT_EQ(cd_play(0), 0);
    EXPECT_EQ(plat::music_current_track(), 1);
    EXPECT_EQ(cd_player.current_track, 0);
    EXPECT_EQ(cd_player.from_track, 0);
}

TEST_F(CdPlayerTest, FramesOfALengthAreRoundedDown) {
    write_track("track02.wav", 1040);  // 3.0 frames past the second
    write_track("track03.wav", 1039);  // 2.925 frames
    ASSERT_EQ(cd_reopen(), 0);
    EXPECT_EQ(cd_player.track_lengths[2], 1 << 8 | 3 << 16);
    EXPECT_EQ(cd_player.track_lengths[3], 1 << 8 | 2 << 16);
}

// Minutes take a whole byte: a track of 128 minutes and 1 second (at 100 samples a second).
TEST_F(CdPlayerTest, MinutesOfALengthTakeAWholeByte) {
    fs::create_directories("music");
    ASSERT_TRUE(datakit::write_file(
        "music/track02.wav", datakit::wav(100, 1, 8, datakit::Bytes(100 * (128 * 60 + 1), 0x80))));
    ASSERT_EQ(cd_reopen(), 0);
    EXPECT_EQ(cd_player.track_lengths[2], 128 | 1 << 8);
}

}  // namespace
