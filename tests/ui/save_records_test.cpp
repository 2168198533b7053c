/*
 * Pins down the save record's byte layout, the checks made on loading and how the file write
 * behaves when it fails. The tests set the game's globals from a numbered seed, pack them into the
 * shared save_buffer, and compare that with a record built here by hand or pass it through a file
 * and back. Because pack, unpack, read and write share this one buffer and save_record_type, a
 * test copies what it needs before the next call. Refusals are judged by what stays unchanged: the
 * globals or the old file. The last tests fork children that are killed or run out of space
 * mid-write.
 */
#include "ui/save_records.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "media/cd_player.h"
#include "platform/data_report.h"
#include "platform/files.h"
#include "save_fixture.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// The record as the file format lays it out, written field by field at the offsets of the
// format's tables from the globals fill_state set, words split into their bytes by hand.
Bytes hand_built_record() {
    // The two sums nest: bytes 0 to 3016 feed the one at 3017, and that byte is itself part of the
    // sum over 0 to 13099 stored at 13100. The fields must be in place before their sum, and the
    // first sum before the second.
    Bytes r(SAVE_BATTLE_SIZE, 0);
    auto put = [&r](int offset, const void* p, std::size_t n) {
        std::memcpy(r.data() + offset, p, n);
    };
    auto word = [&r](int offset, uint16_t v) {
        r[offset] = static_cast<uint8_t>(v & 0xFF);
        r[offset + 1] = static_cast<uint8_t>(v >> 8);
    };
    // Low word first, and word puts the low byte first, so 0x12345679 becomes 79 56 34 12.
    auto dword = [&](int offset, uint32_t v) {
        word(offset, static_cast<uint16_t>(v & 0xFFFF));
        word(offset + 2, static_cast<uint16_t>(v >> 16));
    };
    r[0] = scenario_number;
    // Each block starts where the one before it ends: 1 + 19 * 92 = 1749, 1749 + 256 * 2 = 2261,
    // 2261 + 624 = 2885. Resizing one block moves the offsets after it, including those in the
    // changes table further down.
    put(1, hero_table, 19 * 92);
    put(1749, item_store, 256 * 2);
    put(2261, game_flags, 624);
    for (int i = 0; i < 32; ++i) word(2885 + 2 * i, save_spare_words[i]);
    dword(2949, money);
    r[2953] = option_turn_time;
    r[2954] = option_battle_scene;
    for (int i = 0; i < 3; ++i) dword(2955 + 4 * i, cleared_scenarios[i]);
    put(2967, hero_name, 18);
    r[2985] = hero_story_name_on;
    r[2986] = event_counter_a;
    r[2987] = event_counter_b;
    put(2988, main_hero_class_path, 8);
    r[2996] = option_message_speed;
    r[2997] = option_voice;
    r[2998] = option_bgm_off;
    r[2999] = option_effects;
    for (int i = 0; i < 8; ++i) word(3000 + 2 * i, button_assign[i]);
    r[3016] = unit_facing_setting;
    // Starting at 1 means that a record of nothing but zeros does not pass: its sum is 1, while
    // the stored byte is 0.
    unsigned sum = 1;
    for (int i = 0; i < 3017; ++i) sum += r[i];
    r[3017] = static_cast<uint8_t>(sum);
    r[3018] = battle_in_progress;
    r[3019] = turn_number;
    // The 52 units of 184 bytes fill 3020 to 12587, and the 512 flag bytes after them end right
    // before the last sum at 13100.
    put(3020, unit_table, 52 * 184);
    put(12588, event_flags, 512);
    sum = 1;
    for (int i = 0; i < 13100; ++i) sum += r[i];
    r[13100] = static_cast<uint8_t>(sum);
    return r;
}

Bytes buffer_bytes(std::size_t n = SAVE_BATTLE_SIZE) { return Bytes(save_buffer, save_buffer + n); }

// Recomputes both checksums of a record changed by a test.
void reseal(Bytes& r) {
    // The interlude sum goes first because the record sum covers the byte it is stored in; in the
    // other order the second sum would be stale.
    r[SAVE_INTERLUDE_SUM] = save_checksum({r.data(), SAVE_INTERLUDE_SUM});
    // A record cut to the interlude part has no byte at SAVE_BATTLE_SUM, so the second sum is made
    // only for a full-length one.
    if (r.size() >= SAVE_BATTLE_SIZE)
        r[SAVE_BATTLE_SUM] = save_checksum({r.data(), SAVE_BATTLE_SUM});
}

void load_buffer(const Bytes& r) {
    // Cleared first, so that a record shorter than the buffer is not followed by bytes of an
    // earlier step.
    SAVE_BufferClear();
    std::memcpy(save_buffer, r.data(), std::min<std::size_t>(r.size(), SAVE_BATTLE_SIZE));
}

// A missing file gives an empty vector, so a comparison with the old save also catches a save that
// has vanished.
Bytes file_bytes(const char* name) {
    std::ifstream f(name, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

void write_bytes(const char* name, const Bytes& b) {
    std::ofstream f(name, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

class SaveRecords : public ::testing::Test {
protected:
    void SetUp() override {
        savetest::keep_record_globals(saved);
        plat::reset_reports();
    }
    // The hooks set by the tests capture locals of the test body by reference. One left in place
    // would be called by the next test's write after those locals are gone.
    void TearDown() override { plat::set_write_hook({}); }
    testsupport::GlobalsSnapshot saved;
    // Gives the test a working directory of its own, which is why the bare file names and the
    // permission change on "." below stay within it.
    testsupport::TempWorkDir dir;
};

TEST_F(SaveRecords, PackLaysEveryFieldAtItsOffsetWithBothChecksums) {
    // Two seeds, so that a field packed from the wrong place or left over from the first round
    // cannot match both times.
    for (int seed : {1, 2}) {
        savetest::fill_state(seed);
        const Bytes expected = hand_built_record();
        // The filler makes a byte that the pack skips stand out, where a cleared buffer would hide
        // it behind an expected zero.
        std::memset(save_buffer, 0xEE, sizeof save_buffer);
        SAVE_PackBattle();
        const Bytes got = buffer_bytes();
        ASSERT_EQ(got.size(), expected.size());
        // Compared byte by byte rather than as whole vectors, so a failure names the seed and the
        // first wrong offset.
        for (std::size_t i = 0; i < got.size(); ++i)
            ASSERT_EQ(got[i], expected[i]) << "seed " << seed << " byte " << i;
        // Byte order spelled out at the multi-byte fields.
        EXPECT_EQ(got[2949], 0x78 + seed);
        EXPECT_EQ((Bytes{got[2950], got[2951], got[2952]}), (Bytes{0x56, 0x34, 0x12}));
        // The cancel button's mask is 0x0100 here: low byte 0x00, then high byte 0x01.
        EXPECT_EQ(got[3000 + 2 * BUTTON_CANCEL], 0x00);
        EXPECT_EQ(got[3001 + 2 * BUTTON_CANCEL], 0x01);
        // The interlude pack alone leaves the battle part as it found it.
        std::memset(save_buffer, 0xEE, sizeof save_buffer);
        SAVE_Pack();
        EXPECT_EQ(buffer_bytes(SAVE_INTERLUDE_SIZE),
                  Bytes(expected.begin(), expected.begin() + SAVE_INTERLUDE_SIZE));
        EXPECT_EQ(save_buffer[SAVE_INTERLUDE_SIZE], 0xEE);
        EXPECT_EQ(save_buffer[SAVE_BATTLE_SUM], 0xEE);
    }
}

TEST_F(SaveRecords, UnpackRestoresEveryFieldFromAHandBuiltRecord) {
    savetest::fill_state(1);
    // The record comes from the hand-built layout and not from SAVE_PackBattle, so a wrong offset
    // shared by pack and unpack would still be found.
    const Bytes record = hand_built_record();
    const Bytes state = savetest::state_bytes();
    savetest::fill_state(2);
    // Guards the comparison below: if both seeds gave the same state, an unpack that restored
    // nothing would pass.
    ASSERT_NE(savetest::state_bytes(), state);
    // Not part of the record: a successful load resets it to 0, so it starts at some other value.
    selected_commander = 3;
    load_buffer(record);
    ASSERT_EQ(SAVE_UnpackBattle(), 0);
    EXPECT_EQ(savetest::state_bytes(), state);
    EXPECT_EQ(selected_commander, 0);
    EXPECT_EQ(money, 0x12345679u);
    EXPECT_EQ(std::string(hero_name), "Arden");
    EXPECT_EQ(turn_number, 6);

    // The interlude unpack leaves the battle part's globals alone.
    savetest::fill_state(2);
    // Unit 5 as seed 2 leaves it. After the interlude unpack the scenario is seed 1's 11, while
    // the turn stays at seed 2's 7 and this unit is the same byte for byte.
    const UnitRecord unit5 = unit_table[5];
    load_buffer(record);
    ASSERT_EQ(SAVE_Unpack(), 0);
    EXPECT_EQ(scenario_number, 11);
    EXPECT_EQ(turn_number, 7);
    EXPECT_EQ(std::memcmp(&unit_table[5], &unit5, sizeof unit5), 0);
}

TEST_F(SaveRecords, ChecksumIsTheByteSumPlusOneAndWrapsToZero) {
    struct Case {
        Bytes bytes;
        uint8_t sum;
    } cases[] = {
        {{}, 1},
        {{0x10, 0x20}, 0x31},
        {{0xFE}, 0xFF},
        {{0xFF}, 0x00},        // the bytes sum to 255: checksum 0
        {{0x80, 0x7F}, 0x00},  // the same through two bytes
        {{0xFF, 0x01}, 0x01},  // past 256
    };
    // The sum is kept in one byte: 0xFF plus the starting 1 is 256 and stores 0, and 0xFF + 0x01 +
    // 1 = 257 stores 1.
    for (const Case& c : cases) EXPECT_EQ(save_checksum(c.bytes), c.sum);
    // A packed part whose bytes sum to 255 stores 0 and is accepted.
    savetest::fill_state(1);
    SAVE_Pack();
    Bytes r = buffer_bytes(SAVE_INTERLUDE_SIZE);
    unsigned sum = 0;
    for (int i = 0; i < SAVE_INTERLUDE_SUM; ++i) sum += r[i];
    // Raises the byte by what the sum lacks to 255: with a sum of 200 modulo 256 it adds 55. If
    // the byte itself wraps, the total drops by 256, which leaves the remainder at 255 and the
    // checksum at 0.
    r[2885] = static_cast<uint8_t>(r[2885] + (255 - sum % 256));  // a spare word's byte
    // The vector holds only the interlude part, so just the first checksum is written.
    reseal(r);
    EXPECT_EQ(r[SAVE_INTERLUDE_SUM], 0);
    load_buffer(r);
    EXPECT_EQ(SAVE_Unpack(), 0);
}

TEST_F(SaveRecords, LoadingMirrorsTheStoryNameLatchAndStopsTheMusicWhenItIsOff) {
    struct Case {
        uint8_t latch, entered_before, entered_after, bgm_off;
    } cases[] = {{1, 0, 1, 0}, {0, 0, 0, 0}, {0, 1, 1, 0}, {1, 1, 1, 1}};
    // A player standing paused: a stop clears the pause.
    const CdAudioPlayer before = cd_player;
    // Only these three fields are changed, and they are put back by hand after the loop.
    cd_player.opened_once = true;
    cd_player.state = 1;
    // The stored latch can only raise hero_name_entered: a 1 sets it, and a 0 leaves it as it was,
    // so the row {0, 1, 1, 0} ends at 1.
    for (const Case& c : cases) {
        cd_player.paused = 1;
        savetest::fill_state(1);
        hero_story_name_on = c.latch;
        option_bgm_off = c.bgm_off;
        SAVE_PackBattle();
        // Set between pack and unpack, so that it is the value the load finds and either raises or
        // leaves alone.
        hero_name_entered = c.entered_before;
        ASSERT_EQ(SAVE_UnpackBattle(), 0);
        EXPECT_EQ(hero_name_entered, c.entered_after) << int{c.latch} << int{c.entered_before};
        EXPECT_EQ(cd_player.paused == 0, c.bgm_off == 1) << "music stopped only when it is off";
    }
    cd_player.opened_once = before.opened_once;
    cd_player.state = before.state;
    cd_player.paused = before.paused;
}

// One change to a good record: the offset within the record, the new byte(s), and whether the
// record is still restored. Checksums are recomputed unless the case is about them.
struct Change {
    const char* name;
    int offset;
    // Written over consecutive record bytes from offset on, so a word needs both bytes in file
    // order, as le gives them.
    Bytes bytes;
    bool accepted;
    // When true, bytes is ignored: the byte at offset, itself a checksum, goes up by one and
    // nothing is resealed.
    bool keep_checksums = false;
};
using testsupport::PrintTo;

// Record offsets, without the file's four header bytes; they must agree with hand_built_record.
constexpr int HERO0 = 1, STORE = 1749, NAME = 2967, BUTTONS = 3000, UNIT0 = 3020;
constexpr int UNIT3 = UNIT0 + 3 * 184;

Bytes le(uint16_t v) { return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}; }

// Most limits come as a pair, the last value taken and the first one refused, such as scenario 84
// and 85. The rows start from seed 1's record, and some lean on its contents: 11 is the scenario
// it already holds, the confirm mask 0x0100 collides with its cancel button, and the name of 17
// letters keeps the last byte already there as its terminator. The row for unit slot 45 needs
// fill_state to leave that slot empty.
const Change changes[] = {
    {"good record", 0, {11}, true},
    {"interlude checksum off by one", SAVE_INTERLUDE_SUM, {0}, false, true},
    {"record checksum off by one", SAVE_BATTLE_SUM, {0}, false, true},
    {"scenario 84, the last row", 0, {84}, true},
    {"scenario 85, past the table", 0, {85}, false},
    {"hero class at the table's last row", HERO0, le(CLASS_ROWS - 1), true},
    {"hero class past the table", HERO0, le(CLASS_ROWS), false},
    {"hero class with the ignored bit 13", HERO0, le(0x2000 | (CLASS_ROWS - 1)), true},
    {"hero monster class, last row", HERO0, le(0x8000 | (MONSTER_ROWS - 1)), true},
    {"hero monster class past the table", HERO0, le(0x8000 | MONSTER_ROWS), false},
    {"hero equipment 175", HERO0 + 5, {175}, true},
    {"hero equipment 176", HERO0 + 9, {176}, false},
    {"stored item 175", STORE, {175, 255}, true},
    {"stored item 176", STORE, {176, 255}, false},
    {"stored item worn by hero 18", STORE, {3, 18}, true},
    {"stored item worn by character 19", STORE, {3, 19}, false},
    {"hero name of 17 letters and its terminator", NAME, Bytes(17, 'a'), true},
    {"hero name without a terminator", NAME, Bytes(18, 'a'), false},
    {"turn time 2", 2953, {2}, true},
    {"turn time 3", 2953, {3}, false},
    {"battle scene 3", 2954, {3}, false},
    {"message speed 3", 2996, {3}, false},
    {"voice 1", 2997, {1}, true},
    {"voice 2", 2997, {2}, false},
    {"music switch 2", 2998, {2}, false},
    {"effects 2", 2999, {2}, false},
    {"confirm on another button", BUTTONS + 2 * BUTTON_CONFIRM, le(0x0040), true},
    {"no confirm button", BUTTONS + 2 * BUTTON_CONFIRM, le(0), false},
    {"no cancel button", BUTTONS + 2 * BUTTON_CANCEL, le(0), false},
    {"confirm and cancel on one button", BUTTONS + 2 * BUTTON_CONFIRM, le(0x0100), false},
    {"confirm on a direction", BUTTONS + 2 * BUTTON_CONFIRM, le(PAD_UP), false},
    {"unit character 399", UNIT3 + 4, le(399), true},
    {"unit character 400", UNIT3 + 4, le(400), false},
    {"summoned creature's id", UNIT3 + 4, le(SUMMON_ID_BIT | 7), true},
    {"unit class past the table", UNIT3 + 6, le(CLASS_ROWS), false},
    {"unit troop class, last row", UNIT3 + 0x3c, le(TROOP_ROWS - 1), true},
    {"unit troop class past the table", UNIT3 + 0x3c, le(TROOP_ROWS), false},
    {"unit of eight soldiers", UNIT3 + 0x39, {8}, true},
    {"unit of nine soldiers", UNIT3 + 0x39, {9}, false},
    {"unit equipment 176", UNIT3 + 0x0a, {176}, false},
    {"empty unit slot is not checked", UNIT0 + 45 * 184 + 4, le(0xFFFF), true},
};

class SaveRefusal : public SaveRecords, public ::testing::WithParamInterface<Change> {};

TEST_P(SaveRefusal, ARefusedRecordChangesNothingAndAnAcceptedOneIsRestored) {
    const Change& c = GetParam();
    // Seed 1 makes the record and seed 2 the running game, so an accepted load is seen as a change
    // and a refused one as none.
    savetest::fill_state(1);
    SAVE_PackBattle();
    Bytes r = buffer_bytes();
    if (c.keep_checksums)
        r[c.offset] = static_cast<uint8_t>(r[c.offset] + 1);
    else
        std::copy(c.bytes.begin(), c.bytes.end(), r.begin() + c.offset);
    // With correct sums over the changed bytes, a refusal can only come from the check on the
    // field itself.
    if (!c.keep_checksums) reseal(r);
    savetest::fill_state(2);
    selected_commander = 4;
    const Bytes before = savetest::state_bytes();
    testsupport::LogCapture log;
    load_buffer(r);
    // The interlude's own checksum lies inside its size but is no field, so it is left out here
    // and added again where interlude_accepted is worked out.
    const bool interlude_field = c.offset < SAVE_INTERLUDE_SIZE && c.offset != SAVE_INTERLUDE_SUM;
    EXPECT_EQ(SAVE_UnpackBattle() == 0, c.accepted);
    if (c.accepted) {
        EXPECT_NE(savetest::state_bytes(), before);
        EXPECT_EQ(selected_commander, 0);
    } else {
        EXPECT_EQ(savetest::state_bytes(), before) << "a refused record changed the game";
        EXPECT_EQ(selected_commander, 4);
    }
    // The interlude unpack looks only at the interlude part.
    savetest::fill_state(2);
    // Loaded again, so that the second unpack starts from the same record whatever the first one
    // did.
    load_buffer(r);
    // Nine soldiers in unit 3 change byte 3572 + 57 = 3629, past the interlude part, so
    // SAVE_UnpackBattle refuses the record while SAVE_Unpack takes it.
    const bool interlude_accepted =
        c.accepted || !(interlude_field || c.offset == SAVE_INTERLUDE_SUM);
    EXPECT_EQ(SAVE_Unpack() == 0, interlude_accepted);
}

// Each row runs as a test of its own, so one failing row does not keep the others from running.
INSTANTIATE_TEST_SUITE_P(Fields, SaveRefusal, ::testing::ValuesIn(changes));

TEST_F(SaveRecords, FileReadTakesOnlyTheTwoRecordLengthsOfTheirTypes) {
    struct Case {
        const char* name;
        std::size_t size;
        uint8_t type;
        int result;
    } cases[] = {
        {"empty file", 0, 0, SAVE_READ_DAMAGED},
        {"three bytes", 3, 0, SAVE_READ_DAMAGED},
        {"header alone", 4, 0, SAVE_READ_DAMAGED},
        {"interlude one short", 3021, 0, SAVE_READ_DAMAGED},
        {"interlude", 3022, 0, 0},
        {"interlude one long", 3023, 0, SAVE_READ_DAMAGED},
        {"mid-battle one short", 13104, 1, SAVE_READ_DAMAGED},
        {"mid-battle", 13105, 1, 0},
        {"mid-battle one long", 13106, 1, SAVE_READ_DAMAGED},
        {"mid-battle type on an interlude record", 3022, 1, SAVE_READ_DAMAGED},
        {"interlude type on a mid-battle record", 13105, 0, SAVE_READ_DAMAGED},
        {"type 2", 13105, 2, SAVE_READ_DAMAGED},
        {"type 255", 13105, 255, SAVE_READ_DAMAGED},
        {"a megabyte", 1 << 20, 1, SAVE_READ_DAMAGED},
    };
    for (const Case& c : cases) {
        // The read looks at length and type only: this filler has no valid checksum, and its
        // scenario byte 0x5A is 90, past the table, yet the two right lengths return 0. Contents
        // are judged by the unpack.
        Bytes file(c.size, 0x5A);
        // The type is the header's second byte; the empty file has none to set.
        if (c.size >= 2) file[1] = c.type;
        write_bytes("kvsave02.dat", file);
        // Neither 77 nor the 0x11 filler occurs in the files, so a refused read is seen to leave
        // the type alone and still clear the buffer.
        save_record_type = 77;
        std::memset(save_buffer, 0x11, sizeof save_buffer);
        plat::reset_reports();
        testing::internal::CaptureStderr();
        EXPECT_EQ(SAVE_FileRead(2), c.result) << c.name;
        const std::string err = testing::internal::GetCapturedStderr();
        if (c.result == 0) {
            EXPECT_EQ(save_record_type, c.type) << c.name;
            // The four header bytes do not reach the buffer: 3022 gives a record of 3018 bytes and
            // 13105 one of 13101.
            const std::size_t n = c.size - 4;
            EXPECT_EQ(buffer_bytes(n), Bytes(n, 0x5A)) << c.name;
            EXPECT_EQ(buffer_bytes(),
                      [&] {
                          Bytes b(SAVE_BATTLE_SIZE, 0);
                          std::fill(b.begin(), b.begin() + static_cast<long>(n), 0x5A);
                          return b;
                      }())
                << c.name << ": the rest of the buffer is clear";
        } else {
            EXPECT_EQ(save_record_type, 77) << c.name;
            EXPECT_EQ(buffer_bytes(), Bytes(SAVE_BATTLE_SIZE, 0)) << c.name;
            EXPECT_NE(err.find("kvsave02.dat"), std::string::npos) << c.name << ": " << err;
        }
    }
    // A file that cannot be opened and a slot outside 0 to 3 give a result different from that of
    // a damaged file.
    EXPECT_EQ(SAVE_FileRead(1), SAVE_READ_FAILED) << "no file";
    EXPECT_EQ(SAVE_FileRead(4), SAVE_READ_FAILED) << "no such slot";
    EXPECT_EQ(SAVE_FileRead(-1), SAVE_READ_FAILED);
}

TEST_F(SaveRecords, WrittenFilesReadBackWithTheirHeaders) {
    struct Case {
        int type;
        std::size_t size;
        uint8_t header_type;
    } cases[] = {{0, 3022, 0}, {1, 13105, 1}, {-1, 13105, 1}, {5, 13105, 1}};
    for (int slot = 0; slot < SAVE_SLOT_COUNT; ++slot) {
        // One row per slot, so the table needs at least SAVE_SLOT_COUNT rows. A type other than 0
        // counts as mid-battle and is stored as 1, shown by -1 and 5.
        const Case& c = cases[slot];
        savetest::fill_state(slot);
        save_record_type = c.type;
        if (c.type == 0)
            SAVE_Pack();
        else
            SAVE_PackBattle();
        // Copied now, because the read further down refills save_buffer.
        const Bytes packed = buffer_bytes(c.size - 4);
        ASSERT_EQ(SAVE_FileWrite(slot), 0);
        const Bytes file = file_bytes(save_file_names[slot]);
        ASSERT_EQ(file.size(), c.size) << slot;
        // The header is the scenario number, the type and two zero bytes; the scenario comes from
        // the global and not from the packed record.
        EXPECT_EQ((Bytes{file[0], file[1], file[2], file[3]}),
                  (Bytes{scenario_number, c.header_type, 0, 0}));
        EXPECT_EQ(Bytes(file.begin() + 4, file.end()), packed);
        ASSERT_EQ(SAVE_FileRead(slot), 0);
        EXPECT_EQ(save_record_type, c.header_type);
        EXPECT_EQ(buffer_bytes(c.size - 4), packed);
    }
    EXPECT_EQ(std::string(save_file_names[3]), "kvsave03.dat");
    EXPECT_EQ(SAVE_FileWrite(4), -1);
    EXPECT_EQ(SAVE_FileWrite(-1), -1);
    EXPECT_FALSE(fs::exists("kvsave00.dat.tmp"));
}

// A failed step of the write: the old file stays whole, no temporary file is left, the failure
// is told on standard error.
TEST_F(SaveRecords, AWriteThatFailsAtAnyStepLeavesTheOldSave) {
    savetest::fill_state(1);
    save_record_type = 1;
    SAVE_PackBattle();
    ASSERT_EQ(SAVE_FileWrite(1), 0);
    const Bytes old = file_bytes("kvsave01.dat");
    // The buffer now holds another state than the file, so a write that got through would change
    // kvsave01.dat.
    savetest::fill_state(2);
    SAVE_PackBattle();
    struct Case {
        plat::WriteStep step;
        // Bytes already written when the step is reached. The 13105 bytes go out in chunks of
        // 1024, so the thirteenth and last chunk starts at 12 * 1024 = 12288 and carries 817.
        std::size_t written;
    } cases[] = {
        {plat::WriteStep::CREATE, 0},     {plat::WriteStep::WRITE, 0},
        {plat::WriteStep::WRITE, 1024},   {plat::WriteStep::WRITE, 12 * 1024},
        {plat::WriteStep::SYNC, 13105},   {plat::WriteStep::CLOSE, 13105},
        {plat::WriteStep::RENAME, 13105},
    };
    for (const Case& c : cases) {
        int calls = 0;
        plat::set_write_hook([&](plat::WriteStep s, std::size_t w) {
            ++calls;
            // Returning false makes the step fail; the count must match too, so the three WRITE
            // rows fail at different chunks.
            return !(s == c.step && w == c.written);
        });
        plat::reset_reports();
        testing::internal::CaptureStderr();
        EXPECT_EQ(SAVE_FileWrite(1), -1) << static_cast<int>(c.step) << " " << c.written;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("kvsave01.dat"), std::string::npos) << err;
        EXPECT_EQ(file_bytes("kvsave01.dat"), old);
        EXPECT_FALSE(fs::exists("kvsave01.dat.tmp"));
        EXPECT_GT(calls, 0);
    }
    // Every step of a good write is passed through the seam, each chunk on its own.
    std::vector<std::pair<plat::WriteStep, std::size_t>> seen;
    plat::set_write_hook([&](plat::WriteStep s, std::size_t w) {
        seen.emplace_back(s, w);
        return true;
    });
    ASSERT_EQ(SAVE_FileWrite(1), 0);
    // One create, 13 chunks, then sync, close, rename and directory sync: 18 calls.
    ASSERT_EQ(seen.size(), 1u + 13 + 4);
    EXPECT_EQ(seen.front().first, plat::WriteStep::CREATE);
    // Index 0 is the create, so index 13 is the last chunk.
    EXPECT_EQ(seen[13].second, 12u * 1024);
    EXPECT_EQ(seen.back().first, plat::WriteStep::SYNC_DIR);
    EXPECT_NE(file_bytes("kvsave01.dat"), old);
    EXPECT_EQ(file_bytes("kvsave01.dat").size(), 13105u);
}

TEST_F(SaveRecords, AReadOnlyDirectoryRefusesTheWriteAndKeepsTheSave) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
    savetest::fill_state(1);
    save_record_type = 0;
    SAVE_Pack();
    ASSERT_EQ(SAVE_FileWrite(0), 0);
    const Bytes old = file_bytes("kvsave00.dat");
    // Without write permission on the directory no temporary file can be created. The save itself
    // stays writable, so a write straight into it would succeed and be caught by the comparison.
    fs::permissions(".", fs::perms::owner_read | fs::perms::owner_exec);
    savetest::fill_state(2);
    SAVE_Pack();
    EXPECT_EQ(SAVE_FileWrite(0), -1);
    // Given back before the test ends, since files cannot be removed from a directory without
    // write permission.
    fs::permissions(".", fs::perms::owner_all);
    EXPECT_EQ(file_bytes("kvsave00.dat"), old);
}

// ---- Crashes and a full disk, in child processes ----

// The two saves a child writes over each other.
struct TwoSaves {
    Bytes a, b;
};

TwoSaves two_saves() {
    TwoSaves t;
    // On return the file holds save a, while save_buffer, scenario_number and save_record_type
    // still describe save b. A forked child can therefore write b with a bare SAVE_FileWrite(3).
    save_record_type = 1;
    savetest::fill_state(1);
    SAVE_PackBattle();
    SAVE_FileWrite(3);
    t.a = file_bytes("kvsave03.dat");
    savetest::fill_state(2);
    SAVE_PackBattle();
    SAVE_FileWrite(3);
    t.b = file_bytes("kvsave03.dat");
    write_bytes("kvsave03.dat", t.a);
    return t;
}

TEST_F(SaveRecords, AKillAtAnyStepOfTheWriteLeavesTheOldSaveOrTheNewOneWhole) {
    const TwoSaves t = two_saves();
    ASSERT_NE(t.a, t.b);
    // The steps of one write: create, 13 chunks, sync, close, rename, directory sync; and one
    // past the last (the child then finishes).
    int killed_old = 0, killed_new = 0;
    for (int point = 0; point <= 18; ++point) {
        // The child before may have put b in place, so each point starts again from a.
        write_bytes("kvsave03.dat", t.a);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child has its own copy of memory, so its hook never reaches the parent. It leaves
        // through _exit, which skips the fixture's cleanup and the rest of the test run.
        if (child == 0) {
            int n = 0;
            plat::set_write_hook([&](plat::WriteStep, std::size_t) {
                // The hook runs before its step. Point 16 dies with the rename still to come and
                // keeps a; point 17 dies after it, before the directory sync, and leaves b. Point
                // 18 is never reached, so that child exits normally.
                if (n++ == point) ::raise(SIGKILL);
                return true;
            });
            ::_exit(SAVE_FileWrite(3) == 0 ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        const Bytes now = file_bytes("kvsave03.dat");
        EXPECT_TRUE(now == t.a || now == t.b)
            << "point " << point << ": " << now.size() << " bytes";
        if (WIFSIGNALED(status)) (now == t.a ? killed_old : killed_new)++;
        if (point == 18) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
    }
    // Up to the rename the old save stands; after it the new one.
    EXPECT_EQ(killed_old, 17);
    EXPECT_EQ(killed_new, 1);
}

TEST_F(SaveRecords, AChildKilledAtRandomMomentsWhileSavingNeverLeavesAPartialSave) {
    const TwoSaves t = two_saves();
    const Bytes packed_b(t.b.begin() + 4, t.b.end());
    // The moments are fixed delays that grow from 2 ms in round 0 to 20.7 ms in round 11. The file
    // is not reset between rounds, because either save is a valid start.
    for (int round = 0; round < 12; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Writes the two saves in turn until it is killed.
            for (int i = 0;; ++i) {
                // Skips the file's header, as save_buffer holds only the record. Even turns write
                // a and odd turns b.
                std::memcpy(save_buffer, (i % 2 ? t.b : t.a).data() + 4, SAVE_BATTLE_SIZE);
                // The header takes its scenario from this global; without this line the first byte
                // would not match the save being written.
                scenario_number = (i % 2 ? t.b : t.a)[0];
                save_record_type = 1;
                SAVE_FileWrite(3);
            }
        }
        ::usleep(static_cast<useconds_t>(2000 + 1700 * round));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // The child's loop has no exit, so ending in any other way than by the signal means that
        // something broke in it.
        ASSERT_TRUE(WIFSIGNALED(status));
        const Bytes now = file_bytes("kvsave03.dat");
        EXPECT_TRUE(now == t.a || now == t.b) << "round " << round << ": " << now.size();
    }
}

TEST_F(SaveRecords, AFullDiskFailsTheSaveAndKeepsTheOldOne) {
    const TwoSaves t = two_saves();
    // File size limits of the child: the temporary file cannot grow past them.
    for (rlim_t limit : {rlim_t{0}, rlim_t{4096}, rlim_t{13104}}) {
        write_bytes("kvsave03.dat", t.a);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // Past the limit the system sends SIGXFSZ, which would end the child. Ignored, it lets the
        // write call fail instead, and SAVE_FileWrite has an error to handle.
        if (child == 0) {
            ::signal(SIGXFSZ, SIG_IGN);
            // Set in the child only: the hard limit is lowered too, and an ordinary process cannot
            // raise that again.
            const rlimit rl{limit, limit};
            ::setrlimit(RLIMIT_FSIZE, &rl);
            std::memcpy(save_buffer, t.b.data() + 4, SAVE_BATTLE_SIZE);
            save_record_type = 1;
            ::_exit(SAVE_FileWrite(3) == -1 ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // The child exits with 0 when the write reported its failure, so 0 is the good result
        // here.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "limit " << limit;
        EXPECT_EQ(file_bytes("kvsave03.dat"), t.a) << "limit " << limit;
        EXPECT_FALSE(fs::exists("kvsave03.dat.tmp"));
    }
}

}  // namespace
