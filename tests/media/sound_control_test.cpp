// Sound effects in rotation, voices and the music request, on SDL's dummy audio driver.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "datakit/qk_writer.h"
#include "datakit/sound_writer.h"
#include "media/cd_player.h"
#include "media/sound_control.h"
#include "media/sound_manager.h"
#include "platform/clock.h"
#include "platform/data_report.h"
#include "platform/music_tracks.h"
#include "test_support.h"

using datakit::Bytes;
namespace fs = std::filesystem;

namespace {

// Fills all 200 sample bytes with one mark, so the first byte of a slot's data is enough to tell
// which archive member was loaded into it.
Bytes effect(uint8_t mark) {
    datakit::DsfFields f;
    return datakit::dsf(f, Bytes(200, mark));
}

// Sound control keeps its state in globals that outlive a test, so SetUp puts them back to a known
// start and then builds the effect archive. The tests steer the code by writing globals such as
// se_next_slot and voice_scenario_number, and read the outcome from the globals and from
// sound_manager's slots.
class SoundControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::use_test_clock(1000);
        plat::reset_reports();
        // The shutdown empties the slots, so a sound left by an earlier test cannot be taken for
        // one loaded here.
        smgr_shutdown();
        ASSERT_EQ(smgr_init(nullptr), 0);
        // se_play moves this on before using it, so a start at 0 puts the first effect in slot 1.
        se_next_slot = 0;
        for (int32_t& id : se_slot_ids) id = -1;
        last_voice_number = -1;
        voice_pending = 0;
        voice_scenario_number = 0;
        voice_option = 1;
        bgm_off = 0;
        // Hands over the addresses of the two fixture members, so a test that later sets
        // voice_option or bgm_off changes the behaviour without another call.
        snd_set_options(&voice_option, &bgm_off);
        bgm_request_state = 0;
        bgm_watch_counter = 0;
        fs::create_directories("se");
        ASSERT_TRUE(datakit::write_qk(
            "se/se.qk",
            {{"se101.dsf", effect(1)}, {"se01a.dsf", effect(2)}, {"se005.dsf", effect(3)}}));
    }
    void TearDown() override {
        // The option pointers lead into this fixture object, so they must be dropped before it is
        // destroyed.
        snd_set_options(nullptr, nullptr);
        smgr_shutdown();
        plat::music_release();
        cd_close();
        plat::use_real_clock();
    }
    // An empty slot, or one without data, gives 0, so the marks passed to effect() must not be 0.
    static uint8_t slot_mark(int slot) {
        const SoundBuffer* s = sound_manager.slots[static_cast<std::size_t>(slot)].get();
        return s && !s->data.empty() ? s->data[0] : 0;
    }
    uint8_t voice_option = 1;
    uint8_t bgm_off = 0;
    testsupport::TempWorkDir dir;
};

TEST_F(SoundControlTest, EffectsRotateThroughSlotsOneToFourThenZero) {
    // The rotation covers five slots and steps before it plays: from 0 it goes to 1, 2, 3, 4,
    // wraps to 0, and the sixth play lands on 1 again.
    const int want_slots[] = {1, 2, 3, 4, 0, 1};
    for (int i = 0; i < 6; ++i) {
        se_play(0x101);
        EXPECT_EQ(se_next_slot, want_slots[i]) << i;
        EXPECT_EQ(smgr_status(want_slots[i]), SOUND_STATUS_PLAYING) << i;
    }
    for (int s = 0; s < SE_SLOT_COUNT; ++s) EXPECT_EQ(se_slot_ids[s], 0x101) << s;
    // The sixth replays slot 1 without loading: the slot holds the same sound.
    const SoundBuffer* held = sound_manager.slots[1].get();
    // Five more plays pass through slots 2, 3, 4 and 0 and end on slot 1, a full turn. A changed
    // pointer there would mean the sound had been loaded anew.
    se_play(0x101);
    se_play(0x101);
    se_play(0x101);
    se_play(0x101);
    se_play(0x101);
    EXPECT_EQ(sound_manager.slots[1].get(), held);
    // Slots outside the rotation are never used.
    for (int s = SE_SLOT_COUNT; s < SOUND_SLOT_COUNT; ++s) EXPECT_EQ(smgr_slot_used(s), 0) << s;
}

TEST_F(SoundControlTest, EffectNamesAreThreeLowerCaseHexDigits) {
    struct Case {
        uint16_t id;
        uint8_t mark;
        const char* name;
    };
    // The id is padded with zeros to three hex digits: 0x1a gives 01a and 5 gives 005. The mark
    // proves that the right member was found, the name that the lower-case spelling was asked for.
    for (const Case& c :
         {Case{0x101, 1, "se101.dsf"}, Case{0x1a, 2, "se01a.dsf"}, Case{5, 3, "se005.dsf"}}) {
        se_play(c.id);
        EXPECT_EQ(slot_mark(se_next_slot), c.mark) << c.id;
        EXPECT_EQ(se_slot_ids[se_next_slot], c.id);
        // This is an ASSERT because the next check dereferences the slot's pointer.
        ASSERT_TRUE(smgr_slot_used(se_next_slot));
        // Archive names match without regard to case; the name asked for is kept as asked.
        EXPECT_STREQ(sound_manager.slots[static_cast<std::size_t>(se_next_slot)]->name, c.name);
    }
}

TEST_F(SoundControlTest, AMissingEffectPlaysNothingAndIsTriedAgain) {
    se_play(0x101);  // slot 1
    se_play(0x777);  // slot 2: missing
    // A failed load must leave -1 here. If 0x777 were remembered, a later play could take the
    // empty slot for a cached sound and skip the load.
    EXPECT_EQ(se_slot_ids[2], -1);
    EXPECT_EQ(smgr_slot_used(2), 0);
    // Stepping back to 1 makes the next play use slot 2 again, the slot whose load failed.
    se_next_slot = 1;
    ASSERT_TRUE(datakit::write_qk("se/se.qk", {{"se777.dsf", effect(9)}}));
    se_play(0x777);
    EXPECT_EQ(se_slot_ids[2], 0x777);
    EXPECT_EQ(slot_mark(2), 9);
}

TEST_F(SoundControlTest, EffectsCachedBeforeAShutdownPlayAgainAfterIt) {
    for (int i = 0; i < SE_SLOT_COUNT; ++i) se_play(0x101);
    smgr_shutdown();
    ASSERT_EQ(smgr_init(nullptr), 0);
    // Slot 1 played 0x101 before the shutdown. A play that relied on a remembered id alone would
    // find the slot empty, and the status below would be -1.
    se_play(0x101);
    EXPECT_EQ(se_next_slot, 1);
    EXPECT_EQ(smgr_status(1), SOUND_STATUS_PLAYING);
}

TEST_F(SoundControlTest, NothingLoadsWhileTheManagerIsNotInitialised) {
    smgr_shutdown();
    se_play(0x101);
    EXPECT_EQ(smgr_slot_used(se_next_slot), 0);
    play_voice(1);
    EXPECT_EQ(voice_pending, 0);
}

TEST_F(SoundControlTest, VoicesAndTheirLetteredParts) {
    fs::create_directories("voice");
    ASSERT_TRUE(datakit::write_qk("voice/v003.qk",
                                  {{"s003012.dsf", effect(4)}, {"s003012b.dsf", effect(5)}}));
    // Scenario and voice numbers are written in decimal with three digits, unlike the hex effect
    // ids: scenario 3 and voice 12 give voice/v003.qk and s003012.dsf.
    voice_scenario_number = 3;
    play_voice(12);
    EXPECT_EQ(last_voice_number, 12);
    EXPECT_EQ(voice_pending, 1);
    EXPECT_EQ(slot_mark(VOICE_SLOT), 4);
    // No voice number is passed: the part belongs to last_voice_number, still 12, and 2 becomes
    // the letter b. Part 1 would be the letter a, which the archive does not hold.
    play_voice_variant(2);
    EXPECT_EQ(last_voice_number, 12);
    EXPECT_EQ(voice_pending, 1);
    EXPECT_EQ(slot_mark(VOICE_SLOT), 5);
    // A missing part: not pending, and slot 10 keeps its sound.
    play_voice_variant(1);
    EXPECT_EQ(voice_pending, 0);
    EXPECT_EQ(slot_mark(VOICE_SLOT), 5);
    play_voice(13);
    // The number is recorded even when the voice's file is missing; only voice_pending tells that
    // nothing was loaded.
    EXPECT_EQ(last_voice_number, 13);
    EXPECT_EQ(voice_pending, 0);
}

TEST_F(SoundControlTest, WithVoicesOffNothingChanges) {
    fs::create_directories("voice");
    ASSERT_TRUE(datakit::write_qk("voice/v000.qk", {{"s000001.dsf", effect(4)}}));
    voice_option = 0;
    // 7 is a value that neither a successful nor a failed voice load writes, so a write of 0 or 1
    // would show. The archive does hold the voice, which leaves the option as the reason nothing
    // loads.
    voice_pending = 7;
    play_voice(1);
    play_voice_variant(1);
    EXPECT_EQ(last_voice_number, -1);
    EXPECT_EQ(voice_pending, 7);
    EXPECT_EQ(smgr_slot_used(VOICE_SLOT), 0);
}

// Adds music files to the sound control fixture and drives requests frame by frame through
// snd_update.
class MusicRequestTest : public SoundControlTest {
protected:
    void SetUp() override {
        SoundControlTest::SetUp();
        fs::create_directories("music");
        for (int t : {2, 5, 17}) {
            char name[32];
            std::snprintf(name, sizeof name, "music/track%02d.wav", t);
            // At 8000 one-byte samples a second, 8 * 20000 bytes last 20 seconds, longer than the
            // clock steps in these tests. 0x80 is the midpoint of unsigned 8-bit samples, so the
            // tracks are silent.
            ASSERT_TRUE(
                datakit::write_file(name, datakit::wav(8000, 1, 8, Bytes(8 * 20000, 0x80))));
        }
        // Has to follow the writing of the files; the test that adds more tracks calls it again
        // for the same reason.
        ASSERT_EQ(cd_reopen(), 0);
    }
    // A request carried out: the state passes 1, 2, 3, 5 and back to 0 on successive frames.
    void request(uint8_t music) {
        // bgm_number is both input and result: a number past silence is reduced in place, so 28
        // reads back as 1.
        bgm_number = music;
        bgm_request_state = 1;
        const uint8_t want[] = {2, 3, 5, 0};
        for (uint8_t w : want) {
            snd_update();
            EXPECT_EQ(bgm_request_state, w);
        }
    }
};

TEST_F(MusicRequestTest, MusicNumbersPlayTheirTracks) {
    struct Case {
        uint8_t music;
        uint8_t reduced;
        int32_t track;
    };
    for (const Case& c :
         {Case{0, 0, 2}, Case{1, 1, 17}, Case{3, 3, 5}, Case{28, 1, 17}, Case{54, 0, 2}}) {
        // With nothing playing beforehand, the status read below can only come from this request.
        cd_stop();
        request(c.music);
        EXPECT_EQ(bgm_number, c.reduced) << int(c.music);
        EXPECT_EQ(cd_status(), c.track) << int(c.music);
        EXPECT_EQ(bgm_watch_counter, BGM_WATCH_START);
    }
}

// Every music number below silence plays its own track.
TEST_F(MusicRequestTest, EveryMusicNumberPlaysItsTrack) {
    // Indexed by music number. Several numbers share a track: 2 and 5 both give track 4.
    const int32_t want[BGM_SILENCE] = {2,  17, 4, 5, 6,  4, 7,  10, 9,  11, 12, 11, 13, 8,
                                       14, 15, 9, 8, 16, 3, 16, 18, 20, 12, 20, 19, 20};
    for (int t = 2; t <= 20; ++t) {
        char name[32];
        std::snprintf(name, sizeof name, "music/track%02d.wav", t);
        ASSERT_TRUE(datakit::write_file(name, datakit::wav(8000, 1, 8, Bytes(8 * 2000, 0x80))));
    }
    ASSERT_EQ(cd_reopen(), 0);
    for (int music = 0; music < BGM_SILENCE; ++music) {
        cd_stop();
        request(static_cast<uint8_t>(music));
        EXPECT_EQ(cd_status(), want[music]) << music;
        // Checks the platform layer too, so the player's own record of the track cannot drift from
        // what is really playing.
        EXPECT_EQ(plat::music_current_track(), want[music]) << music;
    }
}

// A number past silence is taken modulo 27 and is not silence: the track it names goes on
// playing when it is already on.
TEST_F(MusicRequestTest, NumbersPastSilenceDoNotStopTheirPlayingTrack) {
    request(1);
    // Time moves only through the test clock, so the position is exact: 3000 if the track went on,
    // 0 if it was restarted.
    plat::advance_test_clock(3000);
    request(28);
    EXPECT_EQ(bgm_number, 1);
    EXPECT_EQ(cd_status(), 17);
    EXPECT_EQ(plat::music_position_ms(), 3000u);
}

// Without option bytes voices play and music is on.
TEST_F(MusicRequestTest, WithoutOptionsVoicesAndMusicAreOn) {
    snd_set_options(nullptr, nullptr);
    request(3);
    EXPECT_EQ(cd_status(), 5);
    fs::create_directories("voice");
    ASSERT_TRUE(datakit::write_qk("voice/v000.qk", {{"s000001.dsf", effect(4)}}));
    play_voice(1);
    EXPECT_EQ(last_voice_number, 1);
    EXPECT_EQ(voice_pending, 1);
    EXPECT_EQ(slot_mark(VOICE_SLOT), 4);
}

TEST_F(MusicRequestTest, SilenceStopsThePlayingTrackAndStartsNothing) {
    request(3);
    ASSERT_EQ(cd_status(), 5);
    request(BGM_SILENCE);
    EXPECT_EQ(cd_status(), -1);
    // A requested silence is a normal stop and must not be recorded as a player error.
    EXPECT_EQ(cd_player.error_flag, 0);
}

TEST_F(MusicRequestTest, TheTrackAlreadyPlayingIsNotRestarted) {
    request(3);
    plat::advance_test_clock(4000);
    // Cleared so that the value checked below must come from the second request: the watch
    // restarts even though the track does not.
    bgm_watch_counter = 0;
    request(3);
    EXPECT_EQ(plat::music_position_ms(), 4000u);
    EXPECT_EQ(bgm_watch_counter, BGM_WATCH_START);
}

TEST_F(MusicRequestTest, WithMusicOffARequestStillStopsForSilenceButStartsNothing) {
    request(3);
    bgm_off = 1;
    // Music 0 would be track 2, but with music off the request neither starts it nor stops track
    // 5.
    request(0);
    EXPECT_EQ(cd_status(), 5);
    request(BGM_SILENCE);
    EXPECT_EQ(cd_status(), -1);
    request(0);
    EXPECT_EQ(cd_status(), -1);
}

TEST_F(MusicRequestTest, StateFourOnlyStopsTheEffectsAndStateSixEnds) {
    // States 4 and 6 lie outside the normal 1, 2, 3, 5 path and fall back to 0 in a single frame.
    // A further update in state 0 changes nothing.
    bgm_request_state = 4;
    snd_update();
    EXPECT_EQ(bgm_request_state, 0);
    bgm_request_state = 6;
    snd_update();
    EXPECT_EQ(bgm_request_state, 0);
    snd_update();
    EXPECT_EQ(bgm_request_state, 0);
    EXPECT_EQ(cd_status(), -1);
}

// Needs no fixture: opening and stopping only move the group flag to 1 and back to 0, while play
// and channel requests answer 0.
TEST(SoundStream, NoConsoleStreamStarts) {
    snd_stream_open();
    EXPECT_EQ(pcm_stream_group_open, 1);
    EXPECT_EQ(snd_stream_play(4), 0);
    snd_stream_stop();
    EXPECT_EQ(pcm_stream_group_open, 0);
    EXPECT_EQ(snd_channel_request(), 0);
}

}  // namespace
