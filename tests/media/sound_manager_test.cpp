// The .dsf reader, sound buffers and the sound manager's slots, on SDL's dummy audio driver.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "datakit/datakit.h"
#include "datakit/qk_writer.h"
#include "datakit/sound_writer.h"
#include "media/sound_manager.h"
#include "platform/audio.h"
#include "platform/byte_writer.h"
#include "platform/data_report.h"
#include "test_support.h"

using datakit::Bytes;
using datakit::DsfFields;
namespace fs = std::filesystem;

namespace {

// Consecutive bytes differ by 7 modulo 256 (3, 10, 17, ...), so data that is shifted, cut or
// reordered does not compare equal. The pattern repeats after 256 bytes.
Bytes samples(std::size_t n) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 7 + 3);
    return b;
}

// A playable set of fields with volume and pan away from zero, so a reader that dropped either
// would be noticed. data_size is left at the writer's default, which stands for the real sample
// count.
DsfFields fields(uint32_t frequency = 22050, uint16_t channels = 1, uint16_t bits = 16) {
    DsfFields f;
    f.volume = -600;
    f.pan = 2500;
    f.frequency = frequency;
    f.channels = channels;
    f.bits = bits;
    return f;
}

TEST(DsfParse, RoundTripsEveryFieldAndTheSamples) {
    DsfFields f = fields(11025, 2, 8);
    // The file stores two rates, the playing frequency and the rate inside the format. Different
    // values, 11025 and 44100, show that the reader does not mix them up.
    f.format_rate = 44100;
    const Bytes pcm = samples(400);
    // Held in a named variable because the parsed samples point into these bytes, which must
    // outlive d.
    const Bytes file = datakit::dsf(f, pcm);
    DsfSound d;
    ASSERT_EQ(dsf_parse(file, &d), DsfResult::OK);
    EXPECT_EQ(d.data_size, 400u);
    EXPECT_EQ(d.volume, -600);
    EXPECT_EQ(d.pan, 2500);
    EXPECT_EQ(d.frequency, 11025u);
    EXPECT_EQ(d.format.format_tag, 1);
    EXPECT_EQ(d.format.channels, 2);
    EXPECT_EQ(d.format.bits_per_sample, 8);
    EXPECT_EQ(d.format.samples_per_second, 44100u);
    // Two channels of 8 bits make 2 * 8 / 8 = 2 bytes per frame.
    EXPECT_EQ(d.format.block_align, 2);
    EXPECT_EQ(Bytes(d.samples.begin(), d.samples.end()), pcm);
}

TEST(DsfParse, RefusesWhatItCannotPlayOrDoesNotHold) {
    struct Case {
        const char* what;
        DsfFields f;
        std::size_t samples;
        std::size_t cut;  // bytes dropped from the end
        DsfResult want;
    };
    // Starts from good fields and changes one thing, so a refusal has a single cause.
    auto with = [](auto change) {
        DsfFields f = fields();
        change(f);
        return f;
    };
    // The size cases sit on both sides of the limit: with 10 bytes present, a claim of 11 is
    // refused, while 9 is accepted and yields 9 bytes even though that is not a whole number of
    // 16-bit samples. The frequency limits are inclusive, 100 to 100000. A complete header with no
    // samples is EMPTY, but the same header one byte short is TRUNCATED.
    const Case cases[] = {
        {"whole", fields(), 10, 0, DsfResult::OK},
        {"data size 0", with([](DsfFields& f) { f.data_size = 0; }), 10, 0, DsfResult::EMPTY},
        {"data size one past the bytes", with([](DsfFields& f) { f.data_size = 11; }), 10, 0,
         DsfResult::TRUNCATED},
        {"data size short of the bytes", with([](DsfFields& f) { f.data_size = 9; }), 10, 0,
         DsfResult::OK},
        {"huge data size", with([](DsfFields& f) { f.data_size = 0xFFFFFFFF; }), 10, 0,
         DsfResult::TRUNCATED},
        {"one sample byte missing", fields(), 10, 1, DsfResult::TRUNCATED},
        {"header only", fields(), 0, 0, DsfResult::EMPTY},
        {"header cut by one", fields(), 0, 1, DsfResult::TRUNCATED},
        {"format tag 2", with([](DsfFields& f) { f.format_tag = 2; }), 10, 0,
         DsfResult::BAD_FORMAT},
        {"3 channels", with([](DsfFields& f) { f.channels = 3; }), 12, 0, DsfResult::BAD_FORMAT},
        {"0 channels", with([](DsfFields& f) { f.channels = 0; }), 10, 0, DsfResult::BAD_FORMAT},
        {"12 bits", with([](DsfFields& f) { f.bits = 12; }), 10, 0, DsfResult::BAD_FORMAT},
        {"frequency 99", with([](DsfFields& f) { f.frequency = 99; }), 10, 0,
         DsfResult::BAD_FORMAT},
        {"frequency 100", with([](DsfFields& f) { f.frequency = 100; }), 10, 0, DsfResult::OK},
        {"frequency 100000", with([](DsfFields& f) { f.frequency = 100000; }), 10, 0,
         DsfResult::OK},
        {"frequency 100001", with([](DsfFields& f) { f.frequency = 100001; }), 10, 0,
         DsfResult::BAD_FORMAT},
        {"frequency 2^31", with([](DsfFields& f) { f.frequency = 0x80000000u; }), 10, 0,
         DsfResult::BAD_FORMAT},
    };
    for (const Case& c : cases) {
        Bytes b = datakit::dsf(c.f, samples(c.samples));
        // The cut is made after the header has been written, so the header still claims the full
        // sample count.
        b.resize(b.size() - c.cut);
        DsfSound d;
        EXPECT_EQ(dsf_parse(b, &d), c.want) << c.what;
        if (c.want != DsfResult::OK) continue;
        // A negative data_size means the writer used the real count; otherwise the header's claim
        // decides, so the case with 9 of 10 bytes must yield 9.
        const std::size_t held =
            c.f.data_size < 0 ? c.samples : static_cast<std::size_t>(c.f.data_size);
        EXPECT_EQ(d.samples.size(), held) << c.what;
    }
    // Without a complete header the result is settled before there is anything to store, so no
    // target is needed.
    EXPECT_EQ(dsf_parse({}, nullptr), DsfResult::TRUNCATED);
}

// A RIFF file of the given chunks (id, body), each padded to an even length.
Bytes riff(const char* form, const std::vector<std::pair<std::string, Bytes>>& chunks) {
    Bytes body;
    plat::ByteWriter b(body);
    b.text({form, 4});
    // The size field holds the length without padding: 101 bytes of data are written with size 101
    // but take up 102.
    for (const auto& [id, data] : chunks)
        b.text(id).le32(static_cast<uint32_t>(data.size())).bytes(data).align(2);
    Bytes out;
    // The RIFF size counts everything after itself: the four form bytes and all chunks with their
    // headers and padding.
    plat::ByteWriter(out).text("RIFF").le32(static_cast<uint32_t>(body.size())).bytes(body);
    return out;
}

// The 16-byte PCM format chunk.
Bytes fmt16(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits) {
    const Bytes w = datakit::wav(rate, channels, bits, {});
    // The format body starts at byte 20, after the 12-byte RIFF header and the chunk's 4-byte id
    // and 4-byte size, and runs for 16 bytes.
    Bytes f(w.begin() + 20, w.begin() + 36);
    // Only the low byte of the little-endian tag is replaced, so this works for tags below 256.
    f[0] = static_cast<uint8_t>(tag);
    return f;
}

TEST(WavParse, ReadsTheFormatAndDataChunksWhereverTheyLie) {
    const Bytes pcm = samples(101);
    const Bytes file = datakit::wav(11025, 1, 8, pcm);
    DsfSound d;
    ASSERT_EQ(wav_parse(file, &d), DsfResult::OK);
    EXPECT_EQ(d.frequency, 11025u);
    EXPECT_EQ(d.format.channels, 1);
    EXPECT_EQ(d.format.bits_per_sample, 8);
    // A wave file has no volume of its own, so the result must be full level, 0, and not something
    // left over in the target.
    EXPECT_EQ(d.volume, 0);
    EXPECT_EQ(Bytes(d.samples.begin(), d.samples.end()), pcm);
    // Data first, an odd-sized chunk between, a 16-byte format.
    const Bytes odd =
        riff("WAVE", {{"data", pcm}, {"LIST", Bytes(3, 9)}, {"fmt ", fmt16(1, 1, 8000, 8)}});
    // The 101 bytes of data and the 3 bytes of LIST are each followed by a pad byte. A reader that
    // stepped by the size field alone would land one byte early and never find the format chunk.
    ASSERT_EQ(wav_parse(odd, &d), DsfResult::OK);
    EXPECT_EQ(d.frequency, 8000u);
    EXPECT_EQ(Bytes(d.samples.begin(), d.samples.end()), pcm);
}

TEST(WavParse, RefusesDamagedAndUnplayableFiles) {
    const Bytes pcm = samples(64);
    Bytes past = riff("WAVE", {{"fmt ", fmt16(1, 1, 8000, 8)}, {"data", pcm}});
    // The file ends with the 4-byte data size and then 64 sample bytes, so this index is the low
    // byte of that size. Changing it from 64 to 65 claims one byte more than the file holds.
    past[past.size() - pcm.size() - 4] = 65;  // data size one past the file
    Bytes exact = riff("WAVE", {{"fmt ", fmt16(1, 1, 8000, 8)}, {"data", pcm}});
    struct Case {
        const char* what;
        Bytes file;
        DsfResult want;
    };
    // A wrong signature, a missing chunk and a format under 16 bytes all count as TRUNCATED.
    // BAD_FORMAT is kept for a complete format with values that cannot be played, and EMPTY for a
    // data chunk of size 0.
    const Case cases[] = {
        {"exact", exact, DsfResult::OK},
        {"data size past the end", past, DsfResult::TRUNCATED},
        {"not RIFF", Bytes{'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'},
         DsfResult::TRUNCATED},
        {"not WAVE", riff("AVI ", {{"fmt ", fmt16(1, 1, 8000, 8)}, {"data", pcm}}),
         DsfResult::TRUNCATED},
        {"no data", riff("WAVE", {{"fmt ", fmt16(1, 1, 8000, 8)}}), DsfResult::TRUNCATED},
        {"no format", riff("WAVE", {{"data", pcm}}), DsfResult::TRUNCATED},
        {"format of 15 bytes", riff("WAVE", {{"fmt ", Bytes(15, 1)}, {"data", pcm}}),
         DsfResult::TRUNCATED},
        {"empty data", riff("WAVE", {{"fmt ", fmt16(1, 1, 8000, 8)}, {"data", {}}}),
         DsfResult::EMPTY},
        {"format tag 3", riff("WAVE", {{"fmt ", fmt16(3, 1, 8000, 8)}, {"data", pcm}}),
         DsfResult::BAD_FORMAT},
        {"rate 99", riff("WAVE", {{"fmt ", fmt16(1, 1, 99, 8)}, {"data", pcm}}),
         DsfResult::BAD_FORMAT},
        {"header only", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'},
         DsfResult::TRUNCATED},
        {"nothing", {}, DsfResult::TRUNCATED},
    };
    // A null target asks for the verdict alone; the intact file still has to return OK.
    for (const Case& c : cases) EXPECT_EQ(wav_parse(c.file, nullptr), c.want) << c.what;
}

// A format chunk of 18 bytes carries the extra-size field, which is kept; one of 16 has none.
TEST(WavParse, KeepsTheExtraSizeOfAnEighteenByteFormat) {
    Bytes fmt = fmt16(1, 1, 8000, 8);
    DsfSound d;
    // The file is a temporary that is gone after this statement, so only the copied format is
    // checked here and not the samples.
    ASSERT_EQ(wav_parse(riff("WAVE", {{"fmt ", fmt}, {"data", samples(8)}}), &d), DsfResult::OK);
    EXPECT_EQ(d.format.extra_size, 0);
    fmt.push_back(0x34);
    fmt.push_back(0x12);
    const Bytes file =
        riff("WAVE", {{"fmt ", fmt}, {"data", samples(8)}});  // the samples point into it
    ASSERT_EQ(wav_parse(file, &d), DsfResult::OK);
    // The two added bytes are read low byte first: 0x34, 0x12 gives 0x1234.
    EXPECT_EQ(d.format.extra_size, 0x1234);
    EXPECT_EQ(Bytes(d.samples.begin(), d.samples.end()), samples(8));
}

// Starts each test with an initialised manager and empty slots. Its helpers write archives and
// read single members into buffers that are independent of the slots.
class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A refusal is reported once, so earlier reports are forgotten here; otherwise a test that
        // looks for such a line could find it already used up.
        plat::reset_reports();
        smgr_shutdown();
        ASSERT_EQ(smgr_init(nullptr), 0);
    }
    void TearDown() override { smgr_shutdown(); }
    static void archive(const std::vector<datakit::QkMember>& members,
                        const std::string& path = "se/se.qk") {
        fs::create_directories(fs::path(path).parent_path());
        ASSERT_TRUE(datakit::write_qk(path, members));
    }
    // The default path uses a backslash while the archive is written under se/se.qk, so each call
    // also relies on the path being translated. The check is an EXPECT because a gtest ASSERT
    // cannot be used in a function that returns a value.
    static SoundBuffer loaded(const char* member, const char* qk = "se\\se.qk") {
        SoundBuffer s;
        EXPECT_EQ(sbuf_read_dsf_pack(s, member, qk), 0) << member;
        return s;
    }
    testsupport::TempWorkDir dir;
};

TEST_F(SoundTest, LoadsAMemberWithItsFieldsModeAndName) {
    archive({{"se101.dsf", datakit::dsf(fields(), samples(200))}});
    SoundBuffer s = loaded("se101.dsf");
    EXPECT_EQ(s.data, samples(200));
    EXPECT_EQ(s.data_size, 200);
    EXPECT_EQ(s.volume, -600);
    EXPECT_EQ(s.pan, 2500);
    EXPECT_EQ(s.frequency, 22050);
    EXPECT_EQ(s.mode, SOUND_MODE_ONCE);
    EXPECT_STREQ(s.name, "se101.dsf");
    // Reading a file fills only the data and fields. The platform sound appears when the buffer is
    // loaded into a slot.
    EXPECT_EQ(s.buffer, nullptr);
}

TEST_F(SoundTest, ADamagedMemberIsRefusedWithOneLineNamingIt) {
    DsfFields f = fields();
    f.data_size = 300;  // more than the member holds
    archive({{"se001.dsf", datakit::dsf(f, samples(200))},
             {"se002.dsf", datakit::dsf(fields(), samples(20))}});
    SoundBuffer s = loaded("se002.dsf");
    testing::internal::CaptureStderr();
    EXPECT_EQ(sbuf_read_dsf_pack(s, "se001.dsf", "se\\se.qk"), -1);
    // The second identical failure returns -1 again but must not add a second line.
    EXPECT_EQ(sbuf_read_dsf_pack(s, "se001.dsf", "se\\se.qk"), -1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("se/se.qk: se001.dsf: refused: shorter than its header says\n"),
              std::string::npos)
        << err;
    // The first newline is also the last character, which proves that exactly one line was
    // written.
    EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
    // The sound it held stays.
    EXPECT_EQ(s.data, samples(20));
    EXPECT_STREQ(s.name, "se002.dsf");
    // A missing member and a missing archive give the same -1 as a damaged one.
    EXPECT_EQ(sbuf_read_dsf_pack(s, "se003.dsf", "se\\se.qk"), -1);
    EXPECT_EQ(sbuf_read_dsf_pack(s, "se001.dsf", "se\\none.qk"), -1);
}

// An empty sound file is taken as no file: refused without a line; a copy needs a sound with
// both data and a data size.
TEST_F(SoundTest, EmptyFilesAndEmptySourcesAreRefusedQuietly) {
    ASSERT_TRUE(datakit::write_file("empty.dsf", {}));
    ASSERT_TRUE(datakit::write_file("empty.wav", {}));
    SoundBuffer s;
    testing::internal::CaptureStderr();
    EXPECT_EQ(sbuf_read_dsf(s, "empty.dsf"), -1);
    EXPECT_EQ(sbuf_read_wav(s, "empty.wav"), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    SoundBuffer source;
    // Data is present but the size says 0. The copy must refuse this before it touches the target,
    // whose three bytes are checked afterwards.
    source.data = samples(10);
    source.data_size = 0;
    SoundBuffer target;
    target.data = samples(3);
    target.data_size = 3;
    EXPECT_EQ(sbuf_copy(target, source), -1);
    EXPECT_EQ(target.data, samples(3));
    EXPECT_EQ(target.data_size, 3);
    // With the size set to match, the same source is accepted, so the size alone caused the
    // refusal.
    source.data_size = 10;
    EXPECT_EQ(sbuf_copy(target, source), 0);
    EXPECT_EQ(target.data, samples(10));
}

TEST_F(SoundTest, LooseFileWriteAndReadRoundTrip) {
    archive({{"se101.dsf", datakit::dsf(fields(8000, 2, 16), samples(64))}});
    const SoundBuffer s = loaded("se101.dsf");
    // Writes the loaded buffer back out as a loose file; reading that file must give the same
    // samples and fields as the archive member did.
    ASSERT_EQ(sbuf_write_dsf(s, "copy.dsf"), 0);
    SoundBuffer t;
    ASSERT_EQ(sbuf_read_dsf(t, "copy.dsf"), 0);
    EXPECT_EQ(t.data, s.data);
    EXPECT_EQ(t.volume, s.volume);
    EXPECT_EQ(t.pan, s.pan);
    EXPECT_EQ(t.frequency, 8000);
    EXPECT_EQ(t.format.channels, 2);
    EXPECT_EQ(t.format.samples_per_second, 8000u);
    EXPECT_EQ(sbuf_write_dsf(SoundBuffer{}, "empty.dsf"), -1);
}

TEST_F(SoundTest, SlotRules) {
    // 44100 bytes of 16-bit mono at 22050 Hz last 44100 / 2 / 22050 = 1 second, long enough for
    // the status to read as playing right after the start.
    archive({{"a.dsf", datakit::dsf(fields(), samples(44100))},
             {"b.dsf", datakit::dsf(fields(11025), samples(800))}});
    const SoundBuffer a = loaded("a.dsf");
    const SoundBuffer b = loaded("b.dsf");
    // Empty slots and slots outside 0..15 refuse everything.
    for (int slot : {-1, 0, 15, 16}) {
        EXPECT_EQ(smgr_play(slot), -1) << slot;
        EXPECT_EQ(smgr_stop(slot), -1) << slot;
        // -1 means there is no sound to ask about; a loaded but stopped sound reports 0 instead.
        EXPECT_EQ(smgr_status(slot), -1) << slot;
        EXPECT_EQ(smgr_slot_used(slot), 0) << slot;
    }
    EXPECT_EQ(smgr_load_slot(a, -1), -1);
    EXPECT_EQ(smgr_load_slot(a, 16), -1);
    // Runs through the first and last valid slots; the refused loads above use the numbers just
    // outside them, -1 and 16.
    for (int slot : {0, 15}) {
        ASSERT_EQ(smgr_load_slot(a, slot), 0) << slot;
        EXPECT_EQ(smgr_slot_used(slot), 1);
        EXPECT_EQ(smgr_status(slot), 0);
        EXPECT_EQ(smgr_play(slot), 0);
        EXPECT_EQ(smgr_status(slot), SOUND_STATUS_PLAYING);
        // Playing again restarts it.
        EXPECT_EQ(smgr_play(slot), 0);
        EXPECT_EQ(smgr_status(slot), SOUND_STATUS_PLAYING);
        EXPECT_EQ(smgr_stop(slot), 0);
        EXPECT_EQ(smgr_status(slot), 0);
    }
    // Loading into an occupied slot replaces its sound and its platform sound.
    SoundBuffer* before = sound_manager.slots[0].get();
    ASSERT_EQ(smgr_load_slot(b, 0), 0);
    EXPECT_EQ(sound_manager.slots[0]->data, samples(800));
    EXPECT_EQ(sound_manager.slots[0]->frequency, 11025);
    // Asks the platform sound itself: had the old one been kept, it would still run at the 22050
    // of the first sound.
    EXPECT_EQ(plat::sound_frequency(sound_manager.slots[0]->buffer.get()), 11025);
    (void)before;
    // A source without data is refused and leaves the slot empty.
    EXPECT_EQ(smgr_load_slot(SoundBuffer{}, 0), -1);
    // The earlier sound is gone although the load failed. This differs from sbuf_copy, which
    // leaves its target alone when it refuses.
    EXPECT_EQ(smgr_slot_used(0), 0);
    smgr_free_slot(15);
    EXPECT_EQ(smgr_slot_used(15), 0);
}

TEST_F(SoundTest, LoopingSoundsReportTheLoopFlag) {
    // 400 bytes are 200 samples, about 9 ms at 22050 Hz, so the sound is meant to keep playing by
    // looping and not by its length.
    archive({{"a.dsf", datakit::dsf(fields(), samples(400))}});
    ASSERT_EQ(smgr_load_slot(loaded("a.dsf"), 3), 0);
    ASSERT_EQ(smgr_set_mode(3, SOUND_MODE_LOOP), 0);
    ASSERT_EQ(smgr_play(3), 0);
    EXPECT_EQ(smgr_status(3), SOUND_STATUS_PLAYING | SOUND_STATUS_LOOPING);
    // With no mode set there is no way to play the sound, so the play is refused even though the
    // slot is filled.
    ASSERT_EQ(smgr_set_mode(3, SOUND_MODE_NONE), 0);
    EXPECT_EQ(smgr_play(3), -1);
}

TEST_F(SoundTest, PlaysAtTheFrequencyFieldNotTheFormatsRate) {
    // The two rates differ on purpose: 16000 must reach the platform sound, while 44100 only
    // describes the format.
    DsfFields f = fields(16000);
    f.format_rate = 44100;
    archive({{"a.dsf", datakit::dsf(f, samples(400))}});
    ASSERT_EQ(smgr_load_slot(loaded("a.dsf"), 1), 0);
    EXPECT_EQ(plat::sound_frequency(sound_manager.slots[1]->buffer.get()), 16000);
    EXPECT_EQ(smgr_set_frequency(1, 8000), 0);
    EXPECT_EQ(plat::sound_frequency(sound_manager.slots[1]->buffer.get()), 8000);
    // 99 is just under the lowest accepted frequency. The refusal must leave the platform sound at
    // the last good value, 8000.
    EXPECT_EQ(smgr_set_frequency(1, 99), -1);
    EXPECT_EQ(plat::sound_frequency(sound_manager.slots[1]->buffer.get()), 8000);
}

TEST_F(SoundTest, SettersNeedAPlatformSoundAndStoreTheirValue) {
    SoundBuffer s;
    // A buffer that was never loaded into a slot has no platform sound, so the setter returns -1,
    // yet the field is still written. Callers cannot take -1 to mean that nothing changed.
    EXPECT_EQ(sbuf_set_volume(s, -100), -1);
    EXPECT_EQ(s.volume, 100);
    EXPECT_EQ(sbuf_set_pan(s, -100), -1);
    EXPECT_EQ(s.pan, 100);
    EXPECT_EQ(sbuf_status(s), -1);
    EXPECT_EQ(sbuf_play(s), -1);
    archive({{"a.dsf", datakit::dsf(fields(), samples(400))}});
    ASSERT_EQ(smgr_load_slot(loaded("a.dsf"), 2), 0);
    EXPECT_EQ(smgr_set_volume(2, -2000), 0);
    EXPECT_EQ(sound_manager.slots[2]->volume, -2000);
    EXPECT_EQ(smgr_set_pan(2, -300), 0);
    EXPECT_EQ(sound_manager.slots[2]->pan, -300);
    // Takes a positive attenuation in whole decibels for all slots, while the field holds
    // hundredths: 50 becomes -5000.
    smgr_set_all_volume(50);
    EXPECT_EQ(sound_manager.slots[2]->volume, -5000);
}

TEST_F(SoundTest, ShutdownEmptiesEverySlotAndASecondOneIsHarmless) {
    archive({{"a.dsf", datakit::dsf(fields(), samples(400))}});
    ASSERT_EQ(smgr_load_slot(loaded("a.dsf"), 10), 0);
    ASSERT_EQ(smgr_play(10), 0);
    // Slot 10 is still occupied and has just been started, so the shutdown has to deal with a live
    // sound. The second call finds nothing left and still returns 0.
    EXPECT_EQ(smgr_shutdown(), 0);
    EXPECT_EQ(smgr_is_ready(), 0);
    EXPECT_EQ(smgr_shutdown(), 0);
    EXPECT_EQ(smgr_is_ready(), 0);
    // Not initialised: loads fail, plays are refused.
    EXPECT_EQ(smgr_load_slot(loaded("a.dsf"), 10), -1);
    EXPECT_EQ(smgr_play(10), -1);
    // The device stays open across it.
    EXPECT_TRUE(plat::audio_is_open());
    ASSERT_EQ(smgr_init(nullptr), 0);
    // A second init on a running manager is accepted and returns 0.
    EXPECT_EQ(smgr_init(nullptr), 0);
    for (int i = 0; i < SOUND_SLOT_COUNT; ++i) EXPECT_EQ(smgr_slot_used(i), 0) << i;
    EXPECT_EQ(smgr_load_slot(loaded("a.dsf"), 10), 0);
}

TEST_F(SoundTest, WaveFilesLoadIntoTheFirstFreeSlotOrTheOneAsked) {
    ASSERT_TRUE(datakit::write_file("a.wav", datakit::wav(16000, 2, 16, samples(400))));
    ASSERT_TRUE(datakit::write_file("bad.wav", Bytes(40, 1)));
    // Takes slot 0 without loading anything, so the next free slot, and the expected result of the
    // load below, is 1.
    ASSERT_EQ(smgr_alloc_slot(), 0);
    EXPECT_EQ(smgr_load_wav("a.wav"), 1);
    EXPECT_EQ(sound_manager.slots[1]->frequency, 16000);
    EXPECT_EQ(sound_manager.slots[1]->data, samples(400));
    EXPECT_STREQ(sound_manager.slots[1]->name, "a.wav");
    EXPECT_EQ(smgr_play(1), 0);
    // Returns 0 for success and not a slot number, unlike smgr_load_wav, whose result is the slot
    // it chose.
    EXPECT_EQ(smgr_load_wav_slot("a.wav", 9), 0);
    EXPECT_EQ(smgr_load_wav("missing.wav"), -1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(smgr_load_wav_slot("bad.wav", 3), -1);
    // A damaged file is reported by name, and the slot it was meant for stays empty.
    EXPECT_NE(testing::internal::GetCapturedStderr().find("bad.wav"), std::string::npos);
    EXPECT_EQ(smgr_slot_used(3), 0);
    smgr_shutdown();
    EXPECT_EQ(smgr_load_wav("a.wav"), -1);
}

TEST_F(SoundTest, AllocatesTheFirstFreeSlotUntilAllSixteenAreTaken) {
    // Taking and freeing slot 0 first shows that a freed slot is handed out again: the loop must
    // start at 0 and not at 1.
    smgr_alloc_slot();
    smgr_free_slot(0);
    // Allocation alone makes a slot count as taken, with no sound loaded, which is why each call
    // moves on to the next number.
    for (int i = 0; i < SOUND_SLOT_COUNT; ++i) EXPECT_EQ(smgr_alloc_slot(), i);
    EXPECT_EQ(smgr_alloc_slot(), -1);
    // With one gap in a full set, the search must find slot 7 and not report the set as full.
    smgr_free_slot(7);
    EXPECT_EQ(smgr_alloc_slot(), 7);
}

TEST(SoundGains, LevelsAndPansInHundredthsOfADecibel) {
    struct Case {
        int32_t level;
        float gain;
    };
    // The gain is 10 to the power level / 2000: -2000 gives 0.1 and -600 gives about 0.501. Levels
    // above 0 are held at 1, and -10000 or lower is complete silence.
    for (const Case& c : {Case{0, 1.0f}, Case{1, 1.0f}, Case{-2000, 0.1f}, Case{-600, 0.50119f},
                          Case{-9999, 1.0e-5f}, Case{-10000, 0.0f}, Case{-10001, 0.0f}})
        EXPECT_NEAR(plat::gain_of_level(c.level), c.gain, 1e-4f) << c.level;
    struct Pan {
        int32_t pan;
        float left;
        float right;
    };
    // Panning only weakens the opposite side: 2000 lowers the left to 0.1 and leaves the right at
    // 1, and -2000 mirrors this. Values beyond 10000 either way act like the limit itself.
    for (const Pan& p : {Pan{0, 1, 1}, Pan{2000, 0.1f, 1}, Pan{-2000, 1, 0.1f}, Pan{10000, 0, 1},
                         Pan{-10000, 1, 0}, Pan{20000, 0, 1}, Pan{-20000, 1, 0}}) {
        // Gains lie between 0 and 1, so a start of -1 exposes an output that was never written.
        float l = -1;
        float r = -1;
        plat::gains_of_pan(p.pan, &l, &r);
        EXPECT_NEAR(l, p.left, 1e-4f) << p.pan;
        EXPECT_NEAR(r, p.right, 1e-4f) << p.pan;
    }
}

}  // namespace
