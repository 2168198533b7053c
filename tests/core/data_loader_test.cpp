/*
 * Loads small generated game files through the request queue and checks where their bytes land and
 * what the globals hold afterwards. A test writes its files, sets the globals that choose an
 * entry, calls DLOAD_Request and drives DLOAD_main until it returns 1. A call prepares what the
 * call before it read and then reads the next request, so a result is complete one call after its
 * read. To test a refusal, the target memory is often marked first and must keep its marks. Memory
 * and globals are shared by the tests, so the fixture sets them up and clears them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/core.h"
#include "core/data_loader.h"
#include "core/data_prepare.h"
#include "core/emu_memory.h"
#include "core/event_interpreter.h"
#include "core/map_overlay.h"
#include "core/scenario_flow.h"
#include "datakit/console_data_writer.h"
#include "datakit/pcx_writer.h"
#include "datakit/qk_writer.h"
#include "datakit/tdt_writer.h"
#include "load_state.h"
#include "map/summons.h"
#include "map/unit_records.h"
#include "map/unit_sprites.h"
#include "media/glyphs.h"
#include "media/picture16.h"
#include "media/sound_control.h"
#include "media/sprite_caches.h"
#include "platform/window.h"
#include "test_support.h"
#include "ui/info_window.h"
#include "ui/text_tables.h"

using datakit::Bytes;
namespace fs = std::filesystem;

namespace {

// Byte i is seed + 7 * i, cut to 8 bits: seed 1 gives 1, 8, 15. Two different seeds differ at each
// index, so data from the wrong file or at the wrong place shows up in a compare. The run repeats
// after 256 bytes.
Bytes pattern(std::size_t n, uint8_t seed) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(seed + i * 7);
    return b;
}

// Title picture data of n bytes: one image, then the pattern.
Bytes picture_data(std::size_t n, uint8_t seed) {
    datakit::MapEntryDesc image;
    // Seeds 10 and 20 give widths 6 and 8. Seeds eight apart share a width and differ in the
    // padding alone.
    image.width = static_cast<uint16_t>(4 + seed % 8);  // different seeds, different images
    image.height = 4;
    Bytes b = datakit::picture_data_file({image});
    const Bytes tail = pattern(n, seed);
    // n is a least size: a file that is already longer is returned whole, and a shorter one is
    // padded to exactly n bytes. The padding goes behind the image, so the offsets inside the
    // image stay right.
    if (b.size() < n) b.insert(b.end(), tail.begin(), tail.begin() + (n - b.size()));
    return b;
}

// A pointer table file of n bytes loaded at load_offset: every pointer to its first byte, then
// the pattern.
Bytes pointer_data(std::size_t n, uint8_t seed, uint32_t load_offset, std::size_t pointers) {
    // The two empty lists leave each pointer aimed at the file's first byte and add no data behind
    // the table. Such pointers pass the loader's check, while a plain pattern read as addresses
    // need not.
    Bytes b = datakit::console_pointer_file(load_offset, pointers, {}, {});
    const Bytes tail = pattern(n, seed);
    if (b.size() < n) b.insert(b.end(), tail.begin(), tail.begin() + (n - b.size()));
    return b;
}

void write_game_file(const std::string& rel, const Bytes& data) {
    // The folders are made first because opening a file for writing does not make them.
    // ASSERT_TRUE below returns from this helper only: the test is marked as failed but runs on,
    // so later checks may fail as well.
    fs::create_directories(fs::path(rel).parent_path());
    ASSERT_TRUE(datakit::write_file(rel, data));
}

bool memory_equals(const uint8_t* p, const Bytes& b) {
    // Compares b.size() bytes and no more, so p must have that many readable bytes, and whatever
    // follows them goes unchecked.
    return std::memcmp(p, b.data(), b.size()) == 0;
}

// Calls DLOAD_main until it returns 1; the number of calls, or -1 past a limit.
int run_queue(int limit = 100) {
    // The call that returns 1 is counted too. One file takes 2 calls, a read and then the
    // preparing; 24 requests take 25 calls, and an empty queue takes 1. The limit turns a queue
    // that never ends into a failed check instead of a hang.
    for (int calls = 1; calls <= limit; ++calls)
        if (DLOAD_main() == 1) return calls;
    return -1;
}

// Gives a test its console memory, a reset loader, a work folder and a log capture. The two
// members are built before SetUp and destroyed after TearDown, so they are there for the whole
// test and its cleanup.
class DataLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(alloc_console_memory(), 0);
        // Comes after the allocation because the reset state has places inside that memory: tests
        // below count on pc_data at 0x8000 and on the sprite pool at 0x70000.
        testsupport::reset_load_state();
    }
    void TearDown() override {
        DLOAD_Reset(0);
        // These views and sprite_pool point into the console memory that is freed below. Left set,
        // they would dangle into the next test. One test even aims pc_data at a local array of its
        // own.
        event_table = message_table = cond_text_ids = scenario_face_table = {};
        pc_data = map_header = map_info = map_cells = terrain_map = point_table = {};
        sprite_pool = nullptr;
        free_console_memory();
    }

    // The scenario archive with the given entry at index n (earlier entries small fillers).
    void write_scenario_archive(int n, const Bytes& entry) {
        std::vector<Bytes> entries;
        // The fillers make the index matter: for n = 41, entries 0 to 40 hold 100 bytes of pattern
        // each, and a load that picked one of them would not match the wanted entry.
        for (int i = 0; i < n; ++i) entries.push_back(pattern(100, uint8_t(i)));
        entries.push_back(entry);
        write_game_file("orgdata/scen/D00.DAT", datakit::console_archive(entries));
    }

    void add_hero(int u, uint16_t id, uint16_t class_code, uint16_t troop = NO_TROOP) {
        // The id is what makes the unit a hero, not the flags: tests below give units with ids 19
        // and 30 the same flags, and the hero load passes them over. Fields not set here,
        // soldier_count among them, keep what they held.
        unit_table[u].flags = 0;
        unit_table[u].character_id = id;
        unit_table[u].class_code = class_code;
        unit_table[u].troop_class = troop;
    }

    testsupport::TempWorkDir dir;
    testsupport::LogCapture log;
};

// ---- Frame-by-frame behaviour of the queue ----

// The size checks of the fixed-layout kinds, exactly at their least size and one byte short.
TEST_F(DataLoaderTest, DataCheckTakesTheLeastSizeAndRefusesOneByteLess) {
    auto unit_sprites = [](uint32_t records, std::size_t size) {
        Bytes b(size, 0);
        // The record count sits at byte 4, so a file shorter than 8 bytes cannot hold it and stays
        // all zero. With 3 records of 8 bytes the least size is 8 + 24 = 32.
        if (size >= 8) datakit::put_be32(b, 4, records);
        return b;
    };
    // Least sizes: a sprite table has a 4-byte word and then 8 bytes for each record, and the
    // system font has 4 bytes for each pointer and 2 for each glyph word.
    const std::size_t table = 4 + SPRITE_TABLE_RECORDS * 8;
    const std::size_t fnt = 4u * SYSTEM_DATA_POINTERS + 2u * FNT_SYS_GLYPH_WORDS;
    const Bytes syswin = datakit::syswin_file({}, {});  // every pointer to the file's first byte
    const Bytes anime = datakit::anime_file({}, {});
    auto shorter = [](Bytes b) {
        // b is a copy, so syswin and anime keep their full size for the cases that must pass.
        b.pop_back();
        return b;
    };
    struct Case {
        const char* name;
        int32_t kind;
        Bytes data;
        bool ok;
    } cases[] = {
        {"summons, whole table", LOAD_SUMMONS, Bytes(table), true},
        {"summons, one short", LOAD_SUMMONS, Bytes(table - 1), false},
        {"hero troops, whole table", LOAD_HERO_TROOPS, Bytes(table), true},
        {"hero troops, one short", LOAD_HERO_TROOPS, Bytes(table - 1), false},
        {"unit sprites, records fill it", LOAD_UNIT_SPRITES, unit_sprites(3, 8 + 24), true},
        {"unit sprites, one short", LOAD_UNIT_SPRITES, unit_sprites(3, 8 + 23), false},
        {"hero sprites, records fill it", LOAD_HERO_SPRITES, unit_sprites(2, 8 + 16), true},
        {"hero sprites, shorter than its count", LOAD_HERO_SPRITES, Bytes(7), false},
        {"system window, whole table", LOAD_SYSWIN, syswin, true},
        {"system window, one short", LOAD_SYSWIN, shorter(syswin), false},
        {"animation, whole table", LOAD_ANIME, anime, true},
        {"animation, one short", LOAD_ANIME, shorter(anime), false},
        {"system font, whole", LOAD_FNT_SYS, Bytes(fnt), true},
        {"system font, one short", LOAD_FNT_SYS, Bytes(fnt - 1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DLOAD_DataCheck(c.kind, c.data), c.ok);
    }
}

// The words of SYSWIN.BIN and ANIME.BIN must be console pointers into the work memory (past
// their own file too) or 0: from its first byte to its last, not one byte before or after.
TEST_F(DataLoaderTest, DataCheckRefusesAPointerTableThatPointsOutsideTheWorkMemory) {
    struct Case {
        const char* name;
        int32_t kind;
        uint32_t load_offset;
        std::size_t pointers;
    } kinds[] = {{"system window", LOAD_SYSWIN, SYSWIN_OFFSET, SYSWIN_POINTERS},
                 {"animation", LOAD_ANIME, ANIME_OFFSET, ANIME_POINTERS}};
    const Bytes body(16, 0);
    for (const Case& k : kinds) {
        // The writer stores the work memory's base + load offset + target.
        auto target_of = [&](uint64_t address) {
            // Undoes the writer's sum modulo 2^32. For address 0 the subtraction goes below zero
            // and wraps to a large target, which the 32-bit addition wraps back to 0. The 64-bit
            // parameter lets the address one past the memory's end be formed without overflow.
            return static_cast<uint32_t>(address - EMU_WORK_RAM_BASE - k.load_offset);
        };
        const struct {
            const char* what;
            std::size_t slot;
            uint32_t target;
            bool ok;
        } rows[] = {
            {"first pointer at the file's first byte", 0, 0, true},
            {"last pointer past the file", k.pointers - 1, 0x1000, true},
            {"a pointer 0", 1, target_of(0), true},
            {"at the work memory's first byte", 2, target_of(EMU_WORK_RAM_BASE), true},
            {"at its last byte", 2, target_of(uint64_t(EMU_WORK_RAM_BASE) + EMU_WORK_RAM_SIZE - 1),
             true},
            {"one past its end", 2, target_of(uint64_t(EMU_WORK_RAM_BASE) + EMU_WORK_RAM_SIZE),
             false},
            {"last pointer one past its end", k.pointers - 1,
             target_of(uint64_t(EMU_WORK_RAM_BASE) + EMU_WORK_RAM_SIZE), false},
            {"one before its start", 0, target_of(EMU_WORK_RAM_BASE - 1), false},
            {"pointer 1", 0, target_of(1), false},
        };
        for (const auto& r : rows) {
            SCOPED_TRACE(std::string(k.name) + ": " + r.what);
            // The other pointers stay at target 0, the file's first byte, which is valid. The
            // verdict therefore hangs on the one slot under test.
            std::vector<uint32_t> targets(k.pointers, 0);
            targets[r.slot] = r.target;
            const Bytes file =
                datakit::console_pointer_file(k.load_offset, k.pointers, targets, body);
            EXPECT_EQ(DLOAD_DataCheck(k.kind, file), r.ok);
        }
    }
}

// The title and ending picture data: entries up to the first image, each naming an image inside
// the file with the layout of a map header.
TEST_F(DataLoaderTest, DataCheckRefusesPictureDataWhoseImagesDoNotFit) {
    datakit::MapEntryDesc image;
    image.width = 4;
    image.height = 4;
    const Bytes one = datakit::picture_data_file({image});
    const Bytes two = datakit::picture_data_file({image, image});
    auto with_offset = [](Bytes b, std::size_t entry, uint32_t offset) {
        // An entry is 16 bytes long with the image offset in its last word, so entry 1 has it at
        // byte 28.
        datakit::put_be32(b, 16 * entry + 12, offset);
        return b;
    };
    // Offset 15 lies inside entry 0 itself, and an offset equal to the file size leaves no byte
    // for the image. Offset 16 makes the second image start on the second entry, ahead of the
    // first image, although the entries run up to there.
    const struct {
        const char* name;
        Bytes data;
        bool ok;
    } cases[] = {
        {"one image", one, true},
        {"two images", two, true},
        {"shorter than one entry", Bytes(one.begin(), one.begin() + 15), false},
        {"image cut short", Bytes(one.begin(), one.end() - 1), false},
        {"first image inside its entry", with_offset(one, 0, 15), false},
        {"first image at the end of the file", with_offset(one, 0, uint32_t(one.size())), false},
        {"second image past the end", with_offset(two, 1, uint32_t(two.size())), false},
        {"second image before the first", with_offset(two, 1, 16), false},
        {"noise", Bytes(one.size(), 0xA5), false},
    };
    for (const auto& c : {LOAD_TITLE, LOAD_ENDING})
        for (const auto& row : cases) {
            SCOPED_TRACE(row.name);
            EXPECT_EQ(DLOAD_DataCheck(c, row.data), row.ok);
        }
}

// An archive entry is found by its header words (start sector, size) up to the last entry the
// header holds, and only when it ends at or before the end of the file.
TEST_F(DataLoaderTest, LocateEntryTakesTheLastHeaderEntryAndAnEntryEndingAtTheFileEnd) {
    // The sizes lie around the file's end. An entry at sector 1 starts at byte 2048; with 100
    // bytes behind it, size 100 ends exactly at the end and is taken, while 101 is refused. A
    // refused lookup gives 0.
    struct Case {
        int entry;
        uint32_t size;
        std::size_t file_length;
        int32_t want;
    } cases[] = {
        {0, 100, 2048 + 100, 100},
        {254, 100, 2048 + 100, 100},
        {254, 101, 2048 + 100, 0},
        {254, 1, 2048 + 1, 1},
        {0, 2, 2048 + 1, 0},
        {255, 100, 2048 + 100, 0},  // past the last entry the header holds
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.entry << " size " << c.size);
        Bytes file(c.file_length, 0x11);
        // Zeroed header words mean size 0, so the entry written below is the one with data. For
        // entry 255 the two words fall at bytes 2044 and 2048: the size already lies outside the
        // header and must not be taken for one.
        std::fill(file.begin(), file.begin() + ARCHIVE_HEADER_SIZE, 0);
        datakit::put_be32(file, 4 + 8 * c.entry, 1);
        datakit::put_be32(file, 8 + 8 * c.entry, c.size);
        write_game_file("orgdata/scen/D00.DAT", file);
        LoadRequest r{};
        // The request names the file with backslashes, while the test wrote it with slashes; both
        // must reach the same file.
        std::snprintf(r.path, sizeof r.path, "orgdata\\scen\\D00.DAT");
        uint8_t header[ARCHIVE_HEADER_SIZE];
        EXPECT_EQ(DLOAD_LocateEntry(&r, header, c.entry), c.want);
        // The offset is looked at only after a hit, where sector 1 means one sector size from the
        // start of the file.
        if (c.want) {
            EXPECT_EQ(r.offset, ARCHIVE_SECTOR_SIZE);
        }
    }
}

TEST_F(DataLoaderTest, EmptyQueueIsDoneAtOnce) { EXPECT_EQ(DLOAD_main(), 1); }

TEST_F(DataLoaderTest, EachRequestTakesOneCallAndTheLastOnePreparesOnly) {
    write_game_file("orgdata/OPS.DAT", pattern(300, 1));
    // The same kind three times keeps other differences out of the count: N requests need N + 1
    // calls, because reading the next file and preparing the last one share a call.
    DLOAD_Request(LOAD_OPS);
    DLOAD_Request(LOAD_OPS);
    DLOAD_Request(LOAD_OPS);
    EXPECT_EQ(DLOAD_main(), 0);  // reads the first
    EXPECT_TRUE(memory_equals(emu_work_ram + OPS_OFFSET, pattern(300, 1)));
    EXPECT_EQ(DLOAD_main(), 0);
    EXPECT_EQ(DLOAD_main(), 0);
    EXPECT_EQ(DLOAD_main(), 1);  // prepares the last
    EXPECT_EQ(load_seq_last, -1);
    EXPECT_EQ(load_seq_next, 0);
}

TEST_F(DataLoaderTest, RequestsAreLoadedInRequestOrderWhateverEntryHoldsThem) {
    const Bytes title = picture_data(64, 10);
    const Bytes ending = picture_data(64, 20);
    write_game_file("orgdata/TITLE.DG2", title);
    write_game_file("orgdata/ENDING.DG2", ending);
    DLOAD_Request(LOAD_OPS);  // missing: skipped
    DLOAD_Request(LOAD_TITLE);
    // OPS has sequence 0 and the title 1. The missing file still uses up a call.
    EXPECT_EQ(DLOAD_main(), 0);
    EXPECT_EQ(DLOAD_main(), 0);  // entry 0 freed, the title read
    // The next request takes the freed entry 0 but comes after the title.
    DLOAD_Request(LOAD_ENDING);
    EXPECT_EQ(load_queue[0].kind, LOAD_ENDING);
    EXPECT_EQ(load_queue[0].sequence, 2);
    // The ending shares the title's place in memory, so the title being intact here shows that
    // queueing alone reads nothing.
    EXPECT_TRUE(memory_equals(emu_work_ram, title));
    EXPECT_EQ(DLOAD_main(), 0);
    EXPECT_TRUE(memory_equals(emu_work_ram, ending));
    EXPECT_EQ(DLOAD_main(), 1);
}

TEST_F(DataLoaderTest, KindsWithoutFilesQueueNothing) {
    for (int kind : {LOAD_MUSIC_DRIVER, LOAD_MUSIC_DATA, LOAD_SOUND_SAMPLES, LOAD_SOUND_BANK,
                     LOAD_UNUSED, LOAD_NOTHING})
        DLOAD_Request(kind);
    // No sequence number was given out, so these kinds took no queue entry.
    EXPECT_EQ(load_seq_last, -1);
    EXPECT_EQ(DLOAD_main(), 1);
}

TEST_F(DataLoaderTest, MusicKindActsAtOnceEvenWithAFullQueue) {
    // The music kind copies music_request to bgm_number inside DLOAD_Request. It needs no queue
    // entry, so it must still work with 24 requests waiting, when a request for a file would be
    // dropped.
    music_request = 7;
    DLOAD_Request(LOAD_MUSIC);
    EXPECT_EQ(bgm_number, 7);
    EXPECT_EQ(load_seq_last, -1);
    for (int i = 0; i < LOAD_QUEUE_SIZE; ++i) DLOAD_Request(LOAD_OPS);
    music_request = 9;
    DLOAD_Request(LOAD_MUSIC);
    EXPECT_EQ(bgm_number, 9);
}

TEST_F(DataLoaderTest, TwentyFifthRequestIsDroppedAndTheQueueStaysIntact) {
    for (int i = 0; i < LOAD_QUEUE_SIZE; ++i) DLOAD_Request(LOAD_OPS);
    EXPECT_EQ(load_seq_last, 23);
    DLOAD_Request(LOAD_TITLE);
    // The request for one unit's data fills the same queue and must follow the same limit. A
    // dropped request that overwrote an entry would show below as another kind.
    DLOAD_RequestUnitData(LOAD_UNIT_SPRITES, 0);
    EXPECT_EQ(load_seq_last, 23);
    for (const auto& r : load_queue) EXPECT_EQ(r.kind, LOAD_OPS);
    EXPECT_EQ(run_queue(), 25);
    // The sequence restarts at 0 once the queue ran empty.
    DLOAD_Request(LOAD_OPS);
    EXPECT_EQ(load_seq_last, 0);
}

TEST_F(DataLoaderTest, ScenarioKindsAreNotQueuedForMissingParts) {
    // Neither the part table nor map number 255 names anything to load here, so the four requests
    // must end before they reach the queue.
    scenario_number = 41;  // only a talk part
    scenario_part = 1;
    DLOAD_Request(LOAD_SCENARIO);
    DLOAD_Request(LOAD_FACES);
    map_number = 255;
    DLOAD_Request(LOAD_MAP);
    DLOAD_Request(LOAD_MAP_SPRITES);
    EXPECT_EQ(load_seq_last, -1);
    EXPECT_EQ(DLOAD_main(), 1);
    // The missing message shows that the requests were turned away at once, not queued and refused
    // later.
    EXPECT_FALSE(log.contains("That file not opened, ignore data.\n"));
}

TEST_F(DataLoaderTest, ScenarioPartTableGivesTheEntries) {
    scenario_number = 1;
    scenario_part = 2;
    EXPECT_EQ(current_scenario_part().script_entry, 42);
    EXPECT_EQ(current_scenario_part().map, 43);
    scenario_number = 83;
    scenario_part = 1;
    EXPECT_EQ(current_scenario_part().map, 79);
    EXPECT_EQ(current_scenario_part().face_entry, 0);
    scenario_number = 200;
    EXPECT_EQ(current_scenario_part().script_entry, 255);
    // Every row's three parts, the last row and the first number past the table.
    struct Case {
        // The wanted values are script entry, map and face entry, with 255 for one that does not
        // exist. Scenario 84 has no part 2, SCENARIO_COUNT is the first number past the table, and
        // part 3 is past the three parts of a row. Numbers out of range must give 255, not read
        // beyond the table.
        uint8_t scenario, part;
        ScenarioPart want;
    } cases[] = {
        {35, 0, {109, 52, 109}}, {35, 1, {35, 35, 35}},    {35, 2, {110, 36, 110}},
        {84, 1, {0, 80, 0}},     {84, 2, {255, 255, 255}}, {SCENARIO_COUNT, 0, {255, 255, 255}},
        {1, 3, {255, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.scenario) << "/" << int(c.part));
        scenario_number = c.scenario;
        scenario_part = c.part;
        const ScenarioPart got = current_scenario_part();
        EXPECT_EQ(got.script_entry, c.want.script_entry);
        EXPECT_EQ(got.map, c.want.map);
        EXPECT_EQ(got.face_entry, c.want.face_entry);
    }
}

TEST_F(DataLoaderTest, ProgramBanksSetTheirFlagsWithoutTheDummyFile) {
    // Play mode 1 with resume kind 0 is a new game, in which the heroes go back to their initial
    // table. Level 77 is a mark that must be gone afterwards.
    play_mode = 1;
    resume_kind = 0;
    hero_table[0].level = 77;
    DLOAD_Request(LOAD_BANK0_HALF1);
    ASSERT_EQ(run_queue(), 2);
    // The flag says which half is in the bank, 1 or 2, with 0 for none. It is set when the request
    // is prepared, even though no file was there to read.
    EXPECT_EQ(loaded_banks[0], 1);
    DLOAD_Request(LOAD_BANK0_HALF2);
    DLOAD_Request(LOAD_BANK1_HALF1);
    DLOAD_Request(LOAD_BANK2_HALF2);
    ASSERT_EQ(run_queue(), 4);
    EXPECT_EQ(loaded_banks[0], 2);
    EXPECT_EQ(loaded_banks[1], 1);
    EXPECT_EQ(loaded_banks[2], 2);
    EXPECT_EQ(hero_table[0].level, hero_table_initial[0].level);  // a new game's heroes
    loaded_banks[4] = 1;
    DLOAD_Request(LOAD_BANK_RESET);
    // No DLOAD_main call stands between the request and these checks: the flags are cleared inside
    // DLOAD_Request.
    EXPECT_EQ(loaded_banks[0], 0);
    EXPECT_EQ(loaded_banks[1], 0);
    EXPECT_EQ(loaded_banks[4], 0);
}

TEST_F(DataLoaderTest, LastBankKindKeepsTheFirstHalfOfBankZero) {
    struct Case {
        uint8_t bank0;
        uint8_t want;
    } cases[] = {{1, 1}, {2, 0}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.bank0));
        loaded_banks[0] = c.bank0;
        loaded_banks[1] = loaded_banks[2] = 2;
        loaded_banks[3] = 1;
        loaded_banks[4] = 1;
        DLOAD_Request(LOAD_BANK_RESET);
        EXPECT_EQ(loaded_banks[0], c.want);
        EXPECT_EQ(loaded_banks[1], 0);
        EXPECT_EQ(loaded_banks[2], 0);
        // Bank 3 is left out of the reset, while banks 1, 2 and 4 are cleared. Code that empties
        // the whole array would fail here.
        EXPECT_EQ(loaded_banks[3], 1);
        EXPECT_EQ(loaded_banks[4], 0);
        // Besides clearing the flags at once, the request takes a queue entry, hence the 2 calls.
        ASSERT_EQ(run_queue(), 2);
        EXPECT_EQ(loaded_banks[0], c.want);  // kind 27 sets no flag when prepared
    }
}

// ---- Whole-file kinds ----

struct WholeFileCase {
    int kind;
    const char* file;
    uint32_t dest;  // offset in the work memory; see below for the pointer kinds
    std::size_t size;
};

TEST_F(DataLoaderTest, WholeFileKindsGoToTheirPlace) {
    // File names may differ in case from other tests, such as Ending.dg2 here and ENDING.DG2
    // above, and both must be found. CLEAR.DAT goes to where pc_data points, 0x8000 after the
    // reset, and PLOT.DAT lands at 0x70000, the start of the sprite pool.
    const WholeFileCase cases[] = {
        {LOAD_FONT, "orgdata/FONT.BIN", FONT_OFFSET, 4096},
        {LOAD_TITLE, "orgdata/TITLE.DG2", TITLE_OFFSET, 900},
        {LOAD_ENDING, "orgdata/Ending.dg2", TITLE_OFFSET, 901},
        {LOAD_OPS, "orgdata/OPS.DAT", OPS_OFFSET, 333},
        {LOAD_SYSWIN, "orgdata/battle/SYSWIN.BIN", SYSWIN_OFFSET, 500},
        {LOAD_ANIME, "orgdata/battle/ANIME.BIN", ANIME_OFFSET, 600},
        {LOAD_PC_CMP, "orgdata/pc_dat/PC_DATA.CMP", 0x8000, 700},
        {LOAD_CLEAR, "orgdata/CLEAR.DAT", 0x8000, 64},
        {LOAD_PLOT, "orgdata/PLOT.DAT", 0x70000, 128},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Bytes data = pattern(c.size, static_cast<uint8_t>(c.kind));
        // The kinds whose data is checked get data that passes, of the same size and pattern.
        if (c.kind == LOAD_TITLE || c.kind == LOAD_ENDING)
            data = picture_data(c.size, static_cast<uint8_t>(c.kind));
        else if (c.kind == LOAD_SYSWIN || c.kind == LOAD_ANIME)
            data = pointer_data(c.size, static_cast<uint8_t>(c.kind), c.dest,
                                c.kind == LOAD_SYSWIN ? SYSWIN_POINTERS : ANIME_POINTERS);
        write_game_file(c.file, data);
        DLOAD_Request(c.kind);
        EXPECT_EQ(run_queue(), 2);
        // Some kinds share a place, such as title and ending at TITLE_OFFSET, so each load is
        // compared before the next one overwrites it.
        EXPECT_TRUE(memory_equals(emu_work_ram + c.dest, data));
    }
    EXPECT_EQ(loaded_banks[4], 1);
}

TEST_F(DataLoaderTest, TitlePictureDataListsItsImages) {
    datakit::MapEntryDesc a, b;
    a.width = 40;
    b.width = 64;
    b.terrain = false;
    write_game_file("orgdata/TITLE.DG2", datakit::picture_data_file({a, b}));
    DLOAD_Request(LOAD_TITLE);
    ASSERT_EQ(run_queue(), 2);
    const auto w = work_span(0, 0x10000);
    for (int i = 0; i < 2; ++i) {
        // Follows the offsets from one to the next: the entry's last word finds the image in the
        // file, the image's first word finds its information record within the image, and the
        // width is at byte 4 of that record. The title sits at memory offset 0, so file offsets
        // serve as memory offsets.
        const uint32_t image = peek_be32(w, 16 * i + 12);
        const uint32_t info = image + peek_be32(w, image);
        EXPECT_EQ(peek_be16(w, info + 4), i == 0 ? 40 : 64);
    }
}

TEST_F(DataLoaderTest, SystemPointerTablesAreTranslatedWhenReadAndStayConsoleAddresses) {
    const Bytes syswin = datakit::syswin_file({0x100, 0x7F}, pattern(200, 3));
    write_game_file("orgdata/battle/syswin.bin", syswin);
    const Bytes anime = datakit::anime_file({0x200}, pattern(100, 4));
    write_game_file("orgdata/battle/ANIME.BIN", anime);
    for (int round = 0; round < 2; ++round) {  // loading twice is harmless
        DLOAD_Request(LOAD_SYSWIN);
        DLOAD_Request(LOAD_ANIME);
        ASSERT_EQ(run_queue(), 3);
        // The tables stay in memory as the file has them, as big-endian console addresses. A load
        // that wrote translated values over them would fail this compare. syswin_pointer and
        // anime_pointer translate when they are asked.
        EXPECT_TRUE(memory_equals(emu_work_ram + SYSWIN_OFFSET, syswin));
        EXPECT_EQ(syswin_pointer(0).data(), emu_work_ram + SYSWIN_OFFSET + 0x100);
        // The view runs to the end of the work memory, not of the file, because a pointer may lead
        // past its own file.
        EXPECT_EQ(syswin_pointer(0).size(), EMU_WORK_RAM_SIZE - SYSWIN_OFFSET - 0x100);
        EXPECT_EQ(syswin_pointer(1).data(), emu_work_ram + SYSWIN_OFFSET + 0x7F);
        EXPECT_EQ(anime_pointer(0).data(), emu_work_ram + ANIME_OFFSET + 0x200);
    }
    EXPECT_EQ(syswin_pointer(30).data(), nullptr);
    EXPECT_TRUE(syswin_pointer(-1).empty());
    // A pointer outside the work memory translates to nothing.
    emu_work_ram[SYSWIN_OFFSET] = 0x10;
    EXPECT_EQ(syswin_pointer(0).data(), nullptr);
}

// Every one of the 30 system window pointers is read, the last one too; index 30 is past the
// table even when the bytes behind it hold a good pointer.
TEST_F(DataLoaderTest, EverySystemWindowPointerUpToTheLast) {
    std::vector<uint32_t> offsets;
    // Steps of 3 give each pointer a target of its own, so a mixed-up index shows. The targets run
    // from 0x80 to 0x80 + 87 = 0xD7, past the 120-byte table and inside the 200 bytes of data
    // behind it.
    for (uint32_t i = 0; i < SYSWIN_POINTERS; ++i) offsets.push_back(0x80 + 3 * i);
    write_game_file("orgdata/battle/syswin.bin", datakit::syswin_file(offsets, pattern(200, 3)));
    DLOAD_Request(LOAD_SYSWIN);
    ASSERT_EQ(run_queue(), 2);
    for (int i = 0; i < SYSWIN_POINTERS; ++i)
        EXPECT_EQ(syswin_pointer(i).data(), emu_work_ram + SYSWIN_OFFSET + 0x80 + 3 * i) << i;
    // Puts a copy of the good pointer 0 at byte 120, the place of index 30. The empty result must
    // then come from the index check, not from bad bytes.
    std::memcpy(emu_work_ram + SYSWIN_OFFSET + 4 * SYSWIN_POINTERS, emu_work_ram + SYSWIN_OFFSET,
                4);
    EXPECT_TRUE(syswin_pointer(SYSWIN_POINTERS).empty());
    EXPECT_TRUE(syswin_pointer(SYSWIN_POINTERS + 1).empty());
}

TEST_F(DataLoaderTest, SystemFontIsSwappedOnlyAfterARead) {
    std::vector<uint16_t> glyphs(datakit::FNT_SYS_GLYPH_WORDS);
    for (std::size_t i = 0; i < glyphs.size(); ++i) glyphs[i] = static_cast<uint16_t>(0x1200 + i);
    write_game_file("orgdata/FNT_SYS.BIN", datakit::fnt_sys_file({0x40, 0x80}, glyphs));
    // Reads glyph word w in the host's byte order from behind the 124-byte pointer table. Copying
    // the two bytes avoids an access through a pointer of the wrong type.
    const auto native = [](std::size_t w) {
        uint16_t v;
        std::memcpy(&v, emu_work_ram + FNT_SYS_OFFSET + 124 + 2 * w, 2);
        return v;
    };
    // The second round reads the big-endian words afresh and swaps them again. A swap without a
    // new read would turn 0x1200 into 0x0012, which the checks after the missing file and the
    // short file would catch as well.
    for (int round = 0; round < 2; ++round) {
        DLOAD_Request(LOAD_FNT_SYS);
        ASSERT_EQ(run_queue(), 2);
        EXPECT_EQ(native(0), 0x1200);
        EXPECT_EQ(native(datakit::FNT_SYS_GLYPH_WORDS - 1),
                  static_cast<uint16_t>(0x1200 + datakit::FNT_SYS_GLYPH_WORDS - 1));
    }
    EXPECT_EQ(system_data_pointers[0].data(), emu_work_ram + FNT_SYS_OFFSET + 0x40);
    EXPECT_EQ(system_data_pointers[0].size(), EMU_WORK_RAM_SIZE - FNT_SYS_OFFSET - 0x40);
    EXPECT_EQ(system_data_pointers[1].data(), emu_work_ram + FNT_SYS_OFFSET + 0x80);
    EXPECT_STRNE(hero_name, "");

    // A re-queued load of the file, now missing, changes nothing.
    fs::remove("orgdata/FNT_SYS.BIN");
    // A good load fills hero_name, so the X would be overwritten if a failed load were prepared
    // like a good one.
    hero_name[0] = 'X';
    DLOAD_Request(LOAD_FNT_SYS);
    ASSERT_EQ(run_queue(), 2);
    EXPECT_EQ(native(0), 0x1200);
    EXPECT_EQ(hero_name[0], 'X');
    EXPECT_TRUE(log.contains("That file not opened, ignore data.\n"));

    // So does a file shorter than its glyph table.
    write_game_file("orgdata/FNT_SYS.BIN", pattern(124 + 100, 1));
    DLOAD_Request(LOAD_FNT_SYS);
    ASSERT_EQ(run_queue(), 2);
    EXPECT_EQ(native(0), 0x1200);
    EXPECT_EQ(system_data_pointers[0].data(), emu_work_ram + FNT_SYS_OFFSET + 0x40);
}

// ---- Scenario entry ----

datakit::ScenarioEntryDesc sample_scenario() {
    // A small valid entry with something in each part that the tests look at. Tests below expect
    // some of it by value, such as music 5 and the three faces, so a change here needs a change
    // there.
    datakit::ScenarioEntryDesc s;
    s.music = 5;
    s.deployment.heroes = {{0, 255}, {1, 3}};
    s.units.resize(2);
    s.faces = {{0x10, 1, 2}, {0x11, 3, 4}, {0x12, 5, 6}};
    // Word i is four bytes of i + 1, so word 7 is 0x08080808, and a shifted table is noticed.
    for (int i = 0; i < 8; ++i) s.shop_stock[i] = 0x01010101u * (i + 1);
    s.events.events = {{0x00, 0x01, 0x00, 0xFF}};
    s.events.triggers[0] = {0};
    s.events.cond_text_ids = {7, 8};
    // The upper half is there to be cut off: message_base takes the low 16 bits, 0x0005.
    s.events.message_base = 0x12340005;
    s.messages = {{0x41, 0x42}, {0x43}};
    return s;
}

TEST_F(DataLoaderTest, ScenarioEntryIsFoundAndPrepared) {
    scenario_number = 1;  // talk part: D entry 41
    // The writer fills l with the offset of each part, so the expected pointers below come from
    // the entry itself and not from numbers worked out by hand.
    datakit::ScenarioEntryLayout l;
    const Bytes entry = datakit::scenario_entry(sample_scenario(), &l);
    write_scenario_archive(41, entry);
    DLOAD_Request(LOAD_SCENARIO);
    // The part table turns scenario 1 into entry 41 at the time of the request, and the queue
    // entry keeps that number.
    ASSERT_EQ(load_queue[0].index, 41);
    ASSERT_EQ(run_queue(), 2);

    uint8_t* base = emu_work_ram + SCENARIO_ENTRY_OFFSET;
    EXPECT_TRUE(memory_equals(base, entry));
    // The tables are views into the loaded entry, not copies, so they last only as long as these
    // bytes do. Event table and condition texts run to the end of the entry, while the message
    // table stops where the sprite pool begins.
    EXPECT_EQ(event_table.data(), base + l.event_table);
    EXPECT_EQ(event_table.size(), entry.size() - l.event_table);
    EXPECT_EQ(message_base, 0x0005);
    EXPECT_EQ(message_table.data(), base + l.message_table);
    EXPECT_EQ(message_table.size(), l.end - l.message_table);  // up to the pool
    EXPECT_EQ(cond_text_ids.data(), base + l.cond_text_ids);
    EXPECT_EQ(cond_text_ids.size(), entry.size() - l.cond_text_ids);
    EXPECT_EQ(scenario_face_table.data(), base + l.faces);
    // A face record takes 4 bytes, so 3 faces give 12.
    EXPECT_EQ(scenario_face_table.size(), 4u * 3);
    EXPECT_EQ(scenario_face_count, 3);
    EXPECT_EQ(sprite_pool, base + l.end);
    EXPECT_EQ(shop_stock_bits[7], 0x08080808u);
    // Byte 64 of the scenario block takes the entry's music number and byte 65 is set to 255. The
    // same music number must arrive in bgm_number below.
    EXPECT_EQ(scenario_block[64], 5);
    EXPECT_EQ(scenario_block[65], 255);
    EXPECT_EQ(bgm_number, 5);
}

std::string description(int n) {
    char out[100];
    info_description(n, out, sizeof out);
    return out;
}

TEST_F(DataLoaderTest, TheProgramOverlayGivesTheInformationWindowItsDescriptions) {
    write_game_file("orgdata/PROG_E.DUM",
                    datakit::program_overlay_file({"\xb0\xa1 first", "second one", "", "last"}));
    write_scenario_archive(41, datakit::scenario_entry(sample_scenario(), nullptr));
    scenario_number = 1;
    DLOAD_Request(LOAD_BANK1_HALF1);
    DLOAD_Request(LOAD_SCENARIO);
    ASSERT_EQ(run_queue(), 3);
    // The overlay begins with two 4-byte pointers, so the offset table behind them starts at byte
    // 8.
    EXPECT_EQ(info_text_offsets, emu_work_ram + PROGRAM_OVERLAY_OFFSET + 8);
    EXPECT_EQ(description(0), "\xb0\xa1 first");
    EXPECT_EQ(description(1), "second one");
    EXPECT_EQ(description(2), "");
    EXPECT_EQ(description(3), "last");
    // The scenario load takes them again from the overlay read before.
    info_text_offsets = info_text_base = nullptr;
    DLOAD_Request(LOAD_SCENARIO);
    ASSERT_EQ(run_queue(), 2);
    EXPECT_EQ(description(3), "last");
}

TEST_F(DataLoaderTest, AnOverlayWithoutGoodPointersLeavesTheDescriptionsEmpty) {
    struct Case {
        const char* name;
        Bytes file;
    };
    Bytes outside = datakit::program_overlay_file({"text"});
    // This is the top byte of a big-endian address, so a change here moves the address far away.
    outside[0] = 0x10;  // the table pointer past the work memory
    Bytes short_file = datakit::program_overlay_file({"text"});
    short_file.resize(7);  // the second pointer cut
    const Case cases[] = {
        {"the demo's zero bytes", Bytes(16, 0)},
        {"a table outside the work memory", outside},
        {"a cut pointer table", short_file},
        {"more than the overlay's place", Bytes(PROGRAM_OVERLAY_SIZE + 1, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A good overlay is loaded first in each case. The empty text at the end then shows that
        // the refused file took the old descriptions away, not that none were ever there.
        write_game_file("orgdata/PROG_E.DUM", datakit::program_overlay_file({"old"}));
        DLOAD_Request(LOAD_BANK1_HALF1);
        ASSERT_EQ(run_queue(), 2);
        ASSERT_EQ(description(0), "old");
        write_game_file("orgdata/PROG_E.DUM", c.file);
        DLOAD_Request(LOAD_BANK1_HALF1);
        ASSERT_EQ(run_queue(), 2);
        EXPECT_EQ(description(0), "");
    }
    fs::remove("orgdata/PROG_E.DUM");
    DLOAD_Request(LOAD_BANK1_HALF1);
    ASSERT_EQ(run_queue(), 2);
    // Without a file the pointers themselves are null, so a text lookup has to allow for that.
    EXPECT_EQ(info_text_offsets, nullptr);
    EXPECT_EQ(info_text_base, nullptr);
}

TEST_F(DataLoaderTest, ScenarioTextsOfTheEntryNumberAreLoadedWithIt) {
    // Scenario 1's talk part takes D entry 41: the texts are those of number 41, not 1.
    scenario_number = 1;
    write_scenario_archive(41, datakit::scenario_entry(sample_scenario()));
    Bytes texts;
    ASSERT_TRUE(datakit::tdt_messages({"entry text", "second"}, texts));
    write_game_file("tdt/sibr/sibr041.tdt", texts);
    write_game_file("tdt/tlnk/tlnk041.tdt", datakit::tdt_links({{0x0123, 0x0002, 2}}));
    // These files are a trap: they are valid, so a load that used scenario number 1 instead of
    // entry number 41 would succeed and give the wrong words.
    Bytes wrong;
    ASSERT_TRUE(datakit::tdt_messages({"scenario number text"}, wrong));
    write_game_file("tdt/sibr/sibr001.tdt", wrong);
    write_game_file("tdt/tlnk/tlnk001.tdt", datakit::tdt_links({{0x0999, 0, 1}}));
    DLOAD_Request(LOAD_SCENARIO);
    ASSERT_EQ(run_queue(), 2);
    ASSERT_NE(message_texts[0].text(), nullptr);
    EXPECT_STREQ(message_texts[0].text(), "entry text");
    EXPECT_EQ(text_links[0].message_id, 0x0123);
    // Goes from message id to link to text, so it works only when link table and texts belong
    // together.
    EXPECT_STREQ(text_link_text(find_text_link(0x0123)), "second");
}

TEST_F(DataLoaderTest, ScenarioMusicRules) {
    // Tries both sides of the rule: 27 and 200 are taken as they are, while 28 and 100 become 0.
    // During a battle the entry's music 9 is ignored, the current 4 stays, and byte 65 keeps its
    // 3.
    struct Case {
        uint8_t music;
        uint8_t battle;
        uint8_t current;
        uint8_t want;
    } cases[] = {
        {27, 0, 0, 27}, {28, 0, 0, 0}, {100, 0, 0, 0}, {200, 0, 0, 200}, {9, 1, 4, 4},
    };
    scenario_number = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.music));
        auto s = sample_scenario();
        s.music = c.music;
        write_scenario_archive(41, datakit::scenario_entry(s));
        battle_in_progress = c.battle;
        scenario_block[64] = c.current;
        scenario_block[65] = 3;
        DLOAD_Request(LOAD_SCENARIO);
        ASSERT_EQ(run_queue(), 2);
        EXPECT_EQ(scenario_block[64], c.want);
        EXPECT_EQ(bgm_number, c.want);  // applied through the music kind either way
        EXPECT_EQ(scenario_block[65], c.battle ? 3 : 255);
    }
}

TEST_F(DataLoaderTest, MissingScenarioArchiveLeavesNoTraceOfThePreviousScenario) {
    scenario_number = 1;
    write_scenario_archive(41, datakit::scenario_entry(sample_scenario()));
    DLOAD_Request(LOAD_SCENARIO);
    ASSERT_EQ(run_queue(), 2);
    ASSERT_FALSE(event_table.empty());
    // Kept for the last check: the failed load empties the rest of the scenario but must not
    // change the music.
    const uint8_t music = bgm_number;

    fs::remove("orgdata/scen/D00.DAT");
    scenario_number = 2;
    DLOAD_Request(LOAD_SCENARIO);
    ASSERT_EQ(run_queue(), 2);
    EXPECT_TRUE(log.contains("Original data file was not opened. \"orgdata\\scen\\D00.DAT\"\n"));
    EXPECT_TRUE(log.contains("That file not opened, ignore data.\n"));
    // The header reads as an empty stage, and the scenario has no events, faces or shop.
    const Bytes zeros(SCENARIO_HEADER_SIZE, 0);
    EXPECT_TRUE(memory_equals(emu_work_ram + SCENARIO_ENTRY_OFFSET, zeros));
    EXPECT_TRUE(event_table.empty());
    EXPECT_TRUE(message_table.empty());
    EXPECT_TRUE(cond_text_ids.empty());
    EXPECT_TRUE(scenario_face_table.empty());
    EXPECT_EQ(scenario_face_count, 0);
    EXPECT_EQ(shop_stock_bits[0], 0u);
    // The pool starts behind the messages of a loaded scenario entry, so without an entry it has
    // no place.
    EXPECT_EQ(sprite_pool, nullptr);
    EXPECT_EQ(bgm_number, music);
}

// Corruptions of a scenario archive or entry; each must be refused with the entry area intact.
struct BadScenarioCase {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing. They get the offsets
    // of the undamaged entry through l.
    void (*corrupt)(Bytes& archive, const datakit::ScenarioEntryLayout& l);
};

constexpr std::size_t ENTRY_AT = 2048;       // the only entry's place in the archive
constexpr std::size_t HEADER_WORD_SIZE = 8;  // header word 2: the size of entry 0

TEST_F(DataLoaderTest, BadScenarioDataIsRefused) {
    // Each row damages an otherwise valid archive in its own way. Offsets such as 0xFFFFFF00 are
    // so large that adding a table's position can wrap past 32 bits to a small number, and a
    // bounds check on the wrapped sum would let them through.
    const BadScenarioCase cases[] = {
        {"archive shorter than its header", [](Bytes& a, const auto&) { a.resize(2000); }},
        {"start sector past the end", [](Bytes& a, const auto&) { datakit::put_be32(a, 4, 90); }},
        {"size past the end",
         [](Bytes& a, const auto&) { datakit::put_be32(a, HEADER_WORD_SIZE, 0x100000); }},
        {"empty entry", [](Bytes& a, const auto&) { datakit::put_be32(a, HEADER_WORD_SIZE, 0); }},
        {"entry shorter than its header",
         [](Bytes& a, const auto&) { datakit::put_be32(a, HEADER_WORD_SIZE, 0x3C); }},
        {"event table outside",
         [](Bytes& a, const auto&) { datakit::put_be32(a, ENTRY_AT + 0, 0x7FFFFFF0); }},
        {"music byte outside",
         [](Bytes& a, const auto& l) { datakit::put_be32(a, ENTRY_AT + 4, l.end); }},
        {"unit records outside",
         [](Bytes& a, const auto&) { datakit::put_be32(a, ENTRY_AT + 0x18, 100); }},
        {"face table one byte past the entry",
         [](Bytes& a, const auto& l) {
             // Sets the low byte of the big-endian face count, so there is one face. Its 4-byte
             // record starts 3 bytes before the end, which puts its last byte at l.end, the first
             // one outside.
             a[ENTRY_AT + 0x3F] = 1;
             datakit::put_be32(a, ENTRY_AT + 0x14, l.end - 3);
         }},
        {"face table outside",
         [](Bytes& a, const auto&) { datakit::put_be32(a, ENTRY_AT + 0x3C, 0xFF); }},
        {"deployment list runs out",
         [](Bytes& a, const auto& l) {
             // Two bytes are left at the list's new place, and the first of them asks for 200
             // items.
             datakit::put_be32(a, ENTRY_AT + 8, l.end - 2);
             a[ENTRY_AT + l.end - 2] = 200;
         }},
        {"deployment list without its story point",
         [](Bytes& a, const auto& l) {
             // Four zero bytes make a list with nothing in it, yet the story point that must
             // follow no longer fits.
             datakit::put_be32(a, ENTRY_AT + 8, l.end - 4);
             for (int i = 1; i <= 4; ++i) a[ENTRY_AT + l.end - i] = 0;
         }},
        {"deployment hero pairs run out",
         [](Bytes& a, const auto& l) {
             datakit::put_be32(a, ENTRY_AT + 8, l.end - 6);
             // The six bytes are cleared first and the count is set to 1 afterwards, since the
             // count is itself one of the six. What is left has no room for the pair and the rest
             // of the list.
             for (int i = 1; i <= 6; ++i) a[ENTRY_AT + l.end - i] = 0;
             a[ENTRY_AT + l.end - 6] = 1;
         }},
        {"trigger list outside",
         [](Bytes& a, const auto& l) {
             datakit::put_be32(a, ENTRY_AT + l.event_table + 8, 0xFFFFFF00u);
         }},
        {"last trigger list outside",
         [](Bytes& a, const auto& l) {
             // The words at 8 to 44 hold ten trigger lists. The row above damages the first and
             // this one the last, which catches a loop that stops one early.
             datakit::put_be32(a, ENTRY_AT + l.event_table + 44, 0xFFFFFF00u);
         }},
        {"message table outside",
         [](Bytes& a, const auto& l) {
             datakit::put_be32(a, ENTRY_AT + l.event_table + 0x40, l.end);
         }},
        {"message table shorter than its first word",
         [](Bytes& a, const auto& l) { datakit::put_be32(a, ENTRY_AT + l.message_table, 3); }},
        {"sprite pool past the entry",
         [](Bytes& a, const auto& l) {
             // The message table's first word is the distance to the sprite pool. l.end -
             // l.message_table puts the pool exactly at the end, which is still allowed, and 4
             // more puts it outside. The 3 in the row above is less than the word's own 4 bytes.
             datakit::put_be32(a, ENTRY_AT + l.message_table, l.end - l.message_table + 4);
         }},
    };
    scenario_number = 0;  // D entry 0: the archive's header words 1 and 2, the entry at 2048
    datakit::ScenarioEntryLayout l;
    const Bytes entry = datakit::scenario_entry(sample_scenario(), &l);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh archive for each row, so that the damage of one does not carry over to the next.
        Bytes archive = datakit::console_archive({entry});
        c.corrupt(archive, l);
        write_game_file("orgdata/scen/D00.DAT", archive);

        // The pattern runs 64 bytes past the entry, so a copy that went on too far would show as
        // well.
        Bytes before = pattern(entry.size() + 64, 99);
        std::memcpy(emu_work_ram + SCENARIO_ENTRY_OFFSET, before.data(), before.size());
        // Each row ends with the same message, so one left from the row before would satisfy the
        // check below.
        log.texts.clear();
        DLOAD_Request(LOAD_SCENARIO);
        ASSERT_EQ(run_queue(), 2);
        // The header is left out of the compare because a refused scenario load zeroes it to read
        // as an empty stage. The bytes behind it must not change.
        EXPECT_TRUE(memory_equals(emu_work_ram + SCENARIO_ENTRY_OFFSET + SCENARIO_HEADER_SIZE,
                                  Bytes(before.begin() + SCENARIO_HEADER_SIZE, before.end())));
        EXPECT_TRUE(event_table.empty());
        EXPECT_TRUE(log.contains("That file not opened, ignore data.\n"));
    }
}

TEST_F(DataLoaderTest, EntryLargerThanTheRoomAtItsPlaceIsRefused) {
    // An entry that fills its place exactly is taken.
    write_game_file("orgdata/FONT.BIN", Bytes(EMU_WORK_RAM_SIZE - FONT_OFFSET, 0xCD));
    DLOAD_Request(LOAD_FONT);
    ASSERT_EQ(run_queue(), 2);
    EXPECT_EQ(emu_work_ram[FONT_OFFSET], 0xCD);
    EXPECT_EQ(emu_work_ram[EMU_WORK_RAM_SIZE - 1], 0xCD);
    // Wipes the good load, so the 0 found later shows that not even the first byte of the larger
    // file was copied.
    std::memset(emu_work_ram + FONT_OFFSET, 0, EMU_WORK_RAM_SIZE - FONT_OFFSET);
    const Bytes big(EMU_WORK_RAM_SIZE - FONT_OFFSET + 1, 0xAB);
    write_game_file("orgdata/FONT.BIN", big);
    // A mark in the last byte, where a load cut down to fit would have written 0xAB.
    emu_work_ram[EMU_WORK_RAM_SIZE - 1] = 0x11;
    DLOAD_Request(LOAD_FONT);
    ASSERT_EQ(run_queue(), 2);
    EXPECT_EQ(emu_work_ram[FONT_OFFSET], 0);
    EXPECT_EQ(emu_work_ram[EMU_WORK_RAM_SIZE - 1], 0x11);
    // The same with no place at all (pc_data outside the work memory).
    write_game_file("orgdata/CLEAR.DAT", pattern(16, 1));
    uint8_t outside[16] = {};
    // The file's 16 bytes would fit this array exactly, so its size is no reason for a refusal;
    // the place is. The array is local, and TearDown clears the view of it.
    pc_data = {outside, sizeof outside};
    DLOAD_Request(LOAD_CLEAR);
    ASSERT_EQ(run_queue(), 2);
    EXPECT_EQ(outside[0], 0);
}

// ---- Faces, map sprites and map entries ----

TEST_F(DataLoaderTest, FaceAndMapSpriteEntriesGoToTheirPlaces) {
    scenario_number = 2;  // part 0: F entry 43
    std::vector<Bytes> faces(44, pattern(10, 0));
    faces[43] = pattern(3000, 43);
    write_game_file("orgdata/scen/F00.DAT", datakit::console_archive(faces));
    map_number = 2;
    std::vector<Bytes> sprites(3, pattern(10, 0));
    sprites[2] = pattern(5000, 2);
    write_game_file("orgdata/scen/S00.SP", datakit::console_archive(sprites));
    DLOAD_Request(LOAD_FACES);
    DLOAD_Request(LOAD_MAP_SPRITES);
    ASSERT_EQ(run_queue(), 3);
    // The number kept here is that of the face entry, 43, and not scenario_number, which is 2.
    EXPECT_EQ(voice_scenario_number, 43);
    EXPECT_TRUE(memory_equals(emu_work_ram + FACE_DATA_OFFSET, faces[43]));
    // Looks in the video memory: unlike the faces, the map sprites do not go to the work memory.
    EXPECT_TRUE(memory_equals(emu_video_ram + MAP_SPRITES_VIDEO_OFFSET, sprites[2]));
}

datakit::MapEntryDesc sample_map(bool point_offset, bool terrain) {
    datakit::MapEntryDesc m;
    m.header[0x1E] = point_offset ? 1 : 0;
    // put_be32 works on a Bytes, so the header is copied out, given its word at 0x08 and copied
    // back. Byte 0x1E is set before that, so the copy carries it.
    datakit::Bytes h(m.header.begin(), m.header.end());
    datakit::put_be32(h, 0x08, 0x400);
    std::copy(h.begin(), h.end(), m.header.begin());
    m.width = 12;
    m.height = 10;
    m.terrain = terrain;
    // 120 bytes are the 12 by 10 cells of the map. A change of width or height needs a new length
    // here and new numbers in the tests that check them.
    m.terrain_bytes = pattern(120, 5);
    m.cells = pattern(40, 6);
    m.points[16] = {7, 9};
    m.pc_data = pattern(32, 8);
    return m;
}

TEST_F(DataLoaderTest, MapEntryIsFoundAndPrepared) {
    // The two flags change how the entry is laid out, and l gives the matching offsets in each
    // round. The four mixes must end in the same globals, apart from the terrain.
    for (bool point_offset : {false, true}) {
        for (bool terrain : {false, true}) {
            SCOPED_TRACE(point_offset * 2 + terrain);
            map_number = 3;
            datakit::MapEntryLayout l;
            const Bytes entry = datakit::map_entry(sample_map(point_offset, terrain), &l);
            std::vector<Bytes> maps(4, pattern(10, 0));
            maps[3] = entry;
            write_game_file("orgdata/scen/S00.MAP", datakit::console_archive(maps));
            // Zeroed so that the value of the round before cannot pass for this one.
            map_sprite_offset = 0;
            DLOAD_Request(LOAD_MAP);
            ASSERT_EQ(run_queue(), 2);
            EXPECT_TRUE(memory_equals(emu_work_ram, entry));
            EXPECT_EQ(map_header.data(), emu_work_ram);
            EXPECT_EQ(map_header.size(), MAP_HEADER_SIZE);
            EXPECT_EQ(map_info.data(), emu_work_ram + l.info);
            EXPECT_EQ(map_info.size(), MAP_INFO_SIZE);
            EXPECT_EQ(map_cells.data(), emu_work_ram + l.cells);
            EXPECT_EQ(map_cells.size(), entry.size() - l.cells);
            // A map without terrain gives a null view of size 0, so no terrain is left over from
            // the map before.
            EXPECT_EQ(terrain_map.data(), terrain ? emu_work_ram + l.terrain : nullptr);
            EXPECT_EQ(terrain_map.size(), terrain ? 12u * 10 : 0u);
            EXPECT_EQ(map_width, 12);
            EXPECT_EQ(map_height, 10);
            EXPECT_EQ(point_table.data(), emu_work_ram + l.points);
            EXPECT_EQ(point_table.size(), POINT_TABLE_SIZE);
            // A point takes 2 bytes, so point 16 begins at byte 32, here with its 7.
            EXPECT_EQ(point_table[32], 7);
            // The place for sprite data starts 512 bytes after the point table does and takes the
            // rest of the work memory.
            EXPECT_EQ(pc_data.data(), point_table.data() + 512);
            EXPECT_EQ(pc_data.data() + pc_data.size(), emu_work_ram + EMU_WORK_RAM_SIZE);
            // The header's word 0x400 is added to 0x68000.
            EXPECT_EQ(map_sprite_offset, 0x68400);
            EXPECT_EQ(map_picture_loaded, 1);
            EXPECT_EQ(pending_frame_skip, 10);
        }
    }
}

// A loose 8-bit picture of the given size.
Bytes small_pcx(int w, int h) {
    Bytes pal(768, 0);
    // Byte 3 is the red part of palette entry 1, the index that each pixel has.
    pal[3] = 255;
    return datakit::pcx8(w, h, Bytes(std::size_t(w) * h, 1), pal);
}

TEST_F(DataLoaderTest, MapLoadBringsItsFullPictureAndOverlaySet) {
    struct Case {
        uint8_t map;
        int width, height;  // of "map\\sma%02d.pct"
        int32_t overlay;    // overlay_map afterwards
    } cases[] = {{3, 7, 5, -1}, {5, 9, 6, 5}};
    // The two pictures differ in size, and an overlay file is written for map 5 alone, so sizes
    // and set number tell which files were used.
    std::vector<Bytes> maps(6, pattern(10, 0));
    for (const auto& c : cases) maps[c.map] = datakit::map_entry(sample_map(false, false));
    write_game_file("orgdata/scen/S00.MAP", datakit::console_archive(maps));
    write_game_file("map/sma03.pct", small_pcx(7, 5));
    write_game_file("map/sma05.pct", small_pcx(9, 6));
    fs::create_directories("mao");
    ASSERT_TRUE(datakit::write_qk(
        "mao/stg05.qk", {{"spr06.pcx", small_pcx(3, 2)}, {"spr08.pcx", small_pcx(4, 2)}}));
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.map));
        map_number = c.map;
        // 7 matches neither case, so the load itself must write the -1 or the 5.
        overlay_map = 7;
        if (screen_picture) pic_init(screen_picture);
        pic_init(&overlay_pictures[0]);
        DLOAD_Request(LOAD_MAP);
        ASSERT_EQ(run_queue(), 2);
        ASSERT_NE(screen_picture, nullptr);
        EXPECT_EQ(screen_picture->width, c.width);
        EXPECT_EQ(screen_picture->height, c.height);
        EXPECT_FALSE(screen_picture->empty());
        EXPECT_EQ(overlay_map, c.overlay);
        // 3 is the width of spr06.pcx, the first picture in the overlay file. Map 3 has no such
        // file and must leave the picture without a width.
        EXPECT_EQ(overlay_pictures[0].width, c.overlay == 5 ? 3 : 0);
    }
    // The overlay pictures are globals that outlast the fixture, so their contents are given up
    // here.
    for (auto& p : overlay_pictures) pic_release(&p);
}

TEST_F(DataLoaderTest, RefusedMapEntryStillLoadsTheMapSpriteCache) {
    fs::create_directories("mapsp");
    // The picture's name joins the map number 003 and the hexadecimal key 1a2b, which is the
    // number searched for below.
    ASSERT_TRUE(datakit::write_qk("mapsp/s003.qk", {{"s0031a2b.pcx", small_pcx(2, 2)}}));
    // Emptied first so that the count of 1 comes from this load, and once more at the end for the
    // tests that follow.
    map_sprite_cache_reset();
    map_number = 3;
    map_info = point_table = {};
    DLOAD_Request(LOAD_MAP);  // no S00.MAP
    ASSERT_EQ(run_queue(), 2);
    EXPECT_TRUE(log.contains("That file not opened, ignore data.\n"));
    EXPECT_TRUE(map_info.empty());
    EXPECT_TRUE(point_table.empty());
    EXPECT_EQ(map_sprite_cache.count, 1);
    EXPECT_NE(map_sprite_cache_find(0x1a2b), nullptr);
    map_sprite_cache_reset();
}

TEST_F(DataLoaderTest, BadMapEntriesAreRefused) {
    // Width 2000 with height 10 asks for 20000 terrain bytes, which the entry does not hold.
    // Sprite offset 0x198000 added to 0x68000 gives 0x200000, which must be refused as outside the
    // video memory. The other rows shorten the entry or aim one of its offsets past the end.
    struct Case {
        const char* name;
        void (*corrupt)(Bytes& e, const datakit::MapEntryLayout& l);
    } cases[] = {
        {"shorter than its header", [](Bytes& e, const auto&) { e.resize(0x50); }},
        {"information record outside",
         [](Bytes& e, const auto&) { datakit::put_be32(e, 0, static_cast<uint32_t>(e.size())); }},
        {"terrain outside",
         [](Bytes& e, const auto& l) { datakit::put_be16(e, l.info + 4, 2000); }},
        {"point table outside",
         [](Bytes& e, const auto& l) { datakit::put_be32(e, l.cells, 0x10000); }},
        {"cut inside the point table", [](Bytes& e, const auto& l) { e.resize(l.points + 100); }},
        {"sprite data outside the video memory",
         [](Bytes& e, const auto&) { datakit::put_be32(e, 8, 0x198000); }},
    };
    map_number = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        datakit::MapEntryLayout l;
        Bytes entry = datakit::map_entry(sample_map(true, true), &l);
        c.corrupt(entry, l);
        write_game_file("orgdata/scen/S00.MAP", datakit::console_archive({pattern(10, 0), entry}));
        // Marks 600 bytes more than the entry has. A refused map must leave the memory whole, from
        // its first byte on, unlike a refused scenario, whose header is zeroed.
        const Bytes before = pattern(entry.size() + 600, 77);
        std::memcpy(emu_work_ram, before.data(), before.size());
        map_info = point_table = {};
        DLOAD_Request(LOAD_MAP);
        ASSERT_EQ(run_queue(), 2);
        EXPECT_TRUE(memory_equals(emu_work_ram, before));
        EXPECT_TRUE(map_info.empty());
        EXPECT_TRUE(point_table.empty());
    }
}

// ---- Sprite sources ----

TEST_F(DataLoaderTest, HeroSpritesAreReadOncePerHeroInUnitOrder) {
    // Units 1, 3 and 6 hold characters 4, 0 and 2. Unit order and archive order differ, so the
    // place of the blocks in the pool shows which one was followed.
    add_hero(1, 4, 0x2010);  // bit 13 is ignored by the key
    add_hero(3, 0, 0x0011);
    unit_table[4].flags = 0;  // a computer unit
    // Id 30 is not a hero's, so this unit is passed over and its leader stays null.
    unit_table[4].character_id = 30;
    add_hero(6, 2, 0x0012);
    // PC_DATA.DAT entries by character id: 0, 2 and 4.
    std::vector<Bytes> entries(5, datakit::sprite_source_entry({}));
    entries[0] = datakit::sprite_source_entry({{0x0011, 3, pattern(10, 0)}});
    // A record with another key comes first, so the match must be made by class code and not by
    // position.
    entries[2] = datakit::sprite_source_entry({{0x0099, 1, {}}, {0x0012, 5, pattern(6, 2)}});
    entries[4] = datakit::sprite_source_entry({{0x0010, 7, pattern(2, 4)}});
    write_game_file("orgdata/pc_dat/PC_DATA.DAT", datakit::console_archive(entries));
    // Taken before the load, which moves sprite_pool on with each block it adds.
    uint8_t* pool = sprite_pool;
    DLOAD_Request(LOAD_HERO_SPRITES);
    // The queue entry holds the unit to be served. It starts at the first hero, unit 1, and not at
    // unit 0.
    EXPECT_EQ(load_queue[0].index, 1);
    EXPECT_EQ(run_queue(), 4);  // one call more for each further hero

    const Bytes b4 = datakit::sprite_block(pattern(2, 4));
    const Bytes b0 = datakit::sprite_block(pattern(10, 0));
    const Bytes b2 = datakit::sprite_block(pattern(6, 2));
    EXPECT_EQ(unit_sprite_sources[1].leader, pool);
    EXPECT_EQ(unit_sprite_sources[1].leader_bank, 7);  // not multiplied
    // The blocks follow one another without gaps: unit 3's begins where unit 1's ends, and unit
    // 6's comes after both.
    EXPECT_EQ(unit_sprite_sources[3].leader, pool + b4.size());
    EXPECT_EQ(unit_sprite_sources[6].leader, pool + b4.size() + b0.size());
    EXPECT_EQ(unit_sprite_sources[6].leader_bank, 5);
    EXPECT_EQ(unit_sprite_sources[4].leader, nullptr);
    EXPECT_TRUE(memory_equals(pool, b4));
    EXPECT_TRUE(memory_equals(pool + b4.size() + b0.size(), b2));
    EXPECT_EQ(sprite_pool, pool + b4.size() + b0.size() + b2.size());
}

TEST_F(DataLoaderTest, HeroSpritesOfNeighbouringUnitsAreBothRead) {
    // The two heroes stand side by side, so a search that went on two units after a hit would miss
    // the second one.
    add_hero(0, 0, 0x0011);
    add_hero(1, 2, 0x0012);
    std::vector<Bytes> entries(3, datakit::sprite_source_entry({}));
    entries[0] = datakit::sprite_source_entry({{0x0011, 3, pattern(10, 0)}});
    entries[2] = datakit::sprite_source_entry({{0x0012, 5, pattern(6, 2)}});
    write_game_file("orgdata/pc_dat/PC_DATA.DAT", datakit::console_archive(entries));
    uint8_t* pool = sprite_pool;
    DLOAD_Request(LOAD_HERO_SPRITES);
    EXPECT_EQ(run_queue(), 3);
    const Bytes b0 = datakit::sprite_block(pattern(10, 0));
    EXPECT_EQ(unit_sprite_sources[0].leader, pool);
    EXPECT_EQ(unit_sprite_sources[1].leader, pool + b0.size());
    EXPECT_EQ(unit_sprite_sources[1].leader_bank, 5);
}

TEST_F(DataLoaderTest, HeroSpritesNeedAHeroOnTheField) {
    unit_table[0].flags = 0;
    // Id 19 is not a hero's. The request looks for a first hero before it takes a queue entry, so
    // none is taken.
    unit_table[0].character_id = 19;
    DLOAD_Request(LOAD_HERO_SPRITES);
    EXPECT_EQ(load_seq_last, -1);
}

TEST_F(DataLoaderTest, OneUnitsSpritesAndBadEntries) {
    unit_table[2].flags = 0;
    unit_table[2].character_id = 20;
    unit_table[2].class_code = 0x0033;
    unit_table[5].flags = 0;
    unit_table[5].character_id = 300;  // past the archive header
    std::vector<Bytes> entries(21, datakit::sprite_source_entry({}));
    entries[20] = datakit::sprite_source_entry({{0x0033, 2, pattern(8, 1)}});
    // A record whose block lies outside its entry.
    Bytes bad = datakit::sprite_source_entry({{0x0034, 2, pattern(8, 1)}});
    datakit::put_be32(bad, 12, 0x7000);
    entries[19] = bad;
    write_game_file("orgdata/pc_dat/PC_DATA.DAT", datakit::console_archive(entries));
    DLOAD_RequestUnitData(LOAD_UNIT_SPRITES, 2);
    DLOAD_RequestUnitData(LOAD_UNIT_SPRITES, 5);
    ASSERT_EQ(run_queue(), 3);
    EXPECT_EQ(unit_sprite_sources[2].leader, emu_work_ram + 0x70000);
    // Character 300 would need an entry past those the archive header holds. Unit 5 gets no
    // source, and the request for unit 2 before it is not disturbed.
    EXPECT_EQ(unit_sprite_sources[5].leader, nullptr);

    unit_table[2].character_id = 19;
    unit_table[2].class_code = 0x0034;
    log.texts.clear();
    DLOAD_RequestUnitData(LOAD_UNIT_SPRITES, 2);
    ASSERT_EQ(run_queue(), 2);
    EXPECT_TRUE(log.contains("DLOAD_main ld_pcsp spsrc not found.\n"));
    // This is the pointer of the first load: a source that is not found leaves the old one in
    // place instead of clearing it.
    EXPECT_EQ(unit_sprite_sources[2].leader, emu_work_ram + 0x70000);
}

TEST_F(DataLoaderTest, TroopAndSummonSpritesFromTheTables) {
    add_hero(0, 1, 0x0001, 0x6021);  // troop key 0x0021 once bits 13 and 14 are cleared
    add_hero(1, 2, 0x0001);          // no troop
    add_hero(2, 3, 0x0001, 0x0022);  // no record
    write_game_file("orgdata/pc_dat/PC_YOHE.DAT",
                    datakit::sprite_source_table_file({{0x0021, 3, pattern(4, 1)}}));
    log.texts.clear();
    DLOAD_Request(LOAD_HERO_TROOPS);
    ASSERT_EQ(run_queue(), 2);
    EXPECT_NE(unit_sprite_sources[0].soldier, nullptr);
    EXPECT_EQ(unit_sprite_sources[0].soldier_bank, 3);  // the table's bank byte, as for commanders
    EXPECT_EQ(unit_sprite_sources[1].soldier, nullptr);
    // The message belongs to unit 2, whose key 0x0022 is not in the table. Unit 1 has no troop and
    // simply gets no source.
    EXPECT_TRUE(log.contains("DLOAD_main ld_ysp spsrc not found.\n"));

    // Summoned units: commander always, soldiers only when the unit has some.
    unit_table[10].flags = 0;
    unit_table[10].character_id = 0x4001;
    unit_table[10].class_code = 0xA005;  // key 0x8005
    unit_table[10].troop_class = 0x0040;
    // The copy differs from unit 10 in its soldiers alone, so the soldier source checked below
    // hangs on that count.
    unit_table[11] = unit_table[10];
    unit_table[11].soldier_count = 2;
    summon_units[0] = 10;
    summon_units[1] = 11;
    summon_unit_count = 2;
    write_game_file("orgdata/pc_dat/PCSUMMON.DAT",
                    datakit::sprite_source_table_file(
                        {{0x8005, 1, pattern(4, 2)}, {0x0040, 2, pattern(4, 3)}}));
    DLOAD_Request(LOAD_SUMMONS);
    ASSERT_EQ(run_queue(), 2);
    EXPECT_NE(unit_sprite_sources[10].leader, nullptr);
    EXPECT_EQ(unit_sprite_sources[10].leader_bank, 1);
    EXPECT_EQ(unit_sprite_sources[10].soldier, nullptr);
    EXPECT_NE(unit_sprite_sources[11].soldier, nullptr);
    EXPECT_EQ(unit_sprite_sources[11].soldier_bank, 2);

    // A table file shorter than its 256 records is refused.
    write_game_file("orgdata/pc_dat/PC_YOHE.DAT", pattern(1000, 1));
    // Takes the bytes that are there now instead of marking them first: the short file must leave
    // these 1000 bytes as they are.
    const Bytes before(emu_work_ram + 0x8000, emu_work_ram + 0x8000 + 1000);
    DLOAD_Request(LOAD_HERO_TROOPS);
    ASSERT_EQ(run_queue(), 2);
    EXPECT_TRUE(memory_equals(emu_work_ram + 0x8000, before));
}

TEST_F(DataLoaderTest, SummonKeysKeepBitFourteenAndSoldiersNeedSoldiers) {
    struct Case {
        uint8_t unit;
        uint16_t troop;
        uint8_t soldiers;
        bool soldier_sprites;
    } cases[] = {
        {10, 0x4040, 2, true},   // key 0x4040: found only when bit 14 is kept
        {11, 0x6040, 1, true},   // bit 13 is dropped
        {12, 0x4040, 0, false},  // a troop class without soldiers
    };
    summon_unit_count = 0;
    for (const auto& c : cases) {
        UnitRecord& u = unit_table[c.unit];
        u.flags = 0;
        u.character_id = 0x4001;
        // 0x6005 without bit 13, which is 0x2000, gives 0x4005. Hero troops lose bit 14 as well,
        // so one key rule for both kinds would miss these records.
        u.class_code = 0x6005;  // key 0x4005
        u.troop_class = c.troop;
        u.soldier_count = c.soldiers;
        // The count grows with the list, so a new case needs no other change here.
        summon_units[summon_unit_count++] = c.unit;
    }
    write_game_file("orgdata/pc_dat/PCSUMMON.DAT",
                    datakit::sprite_source_table_file(
                        {{0x4005, 1, pattern(4, 2)}, {0x4040, 2, pattern(4, 3)}}));
    log.texts.clear();
    DLOAD_Request(LOAD_SUMMONS);
    ASSERT_EQ(run_queue(), 2);
    // Each key that should be looked up has a record in the file, so a bit masked wrongly would
    // show here as a message.
    EXPECT_FALSE(log.contains("DLOAD_main ld_ssp spsrc not found.\n"));
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.unit));
        const UnitSpriteSource& src = unit_sprite_sources[c.unit];
        EXPECT_NE(src.leader, nullptr);
        EXPECT_EQ(src.leader_bank, 1);
        EXPECT_EQ(src.soldier != nullptr, c.soldier_sprites);
        // Unit 12 has no soldiers, so its bank stays 0 although its troop class has a record with
        // bank 2.
        EXPECT_EQ(src.soldier_bank, c.soldier_sprites ? 2 : 0);
    }
}

// Every sprite source of a refused file is reported missing, and each unit keeps its sources.
TEST_F(DataLoaderTest, RefusedSpriteFilesReportTheirSourcesMissing) {
    struct Case {
        const char* name;
        int kind;
        const char* text;
        int times;
    } cases[] = {
        {"hero troops", LOAD_HERO_TROOPS, "DLOAD_main ld_ysp spsrc not found.\n", 1},
        {"summons", LOAD_SUMMONS, "DLOAD_main ld_ssp spsrc not found.\n", 1},
        {"heroes on the field", LOAD_HERO_SPRITES, "DLOAD_main ld_pcsp spsrc not found.\n", 2},
        {"one unit", LOAD_UNIT_SPRITES, "DLOAD_main ld_pcsp spsrc not found.\n", 1},
    };
    // The expected counts follow from these units. The two heroes give 2 messages for the field
    // kind, but unit 4 has no troop, so hero troops give 1. The summoned unit is counted for its
    // commander alone.
    add_hero(0, 1, 0x0001, 0x0021);
    add_hero(4, 2, 0x0002);
    unit_table[10].flags = 0;
    unit_table[10].character_id = 0x4001;
    unit_table[10].class_code = 0x8005;
    summon_units[0] = 10;
    summon_unit_count = 1;
    // No sprite file is written in this test, so each load is refused. The address is only a mark
    // that can be recognised afterwards.
    uint8_t* const kept = emu_work_ram + 0x7F000;
    for (int u : {0, 4, 10}) unit_sprite_sources[u] = {kept, 1, kept, 2};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.texts.clear();
        if (c.kind == LOAD_UNIT_SPRITES)
            DLOAD_RequestUnitData(c.kind, 0);
        else
            DLOAD_Request(c.kind);
        // A minimum and not an exact number, because the field kind may take a further call for
        // its second hero.
        ASSERT_GE(run_queue(), 2);
        EXPECT_EQ(std::count(log.texts.begin(), log.texts.end(), c.text), c.times);
        for (int u : {0, 4, 10}) {
            EXPECT_EQ(unit_sprite_sources[u].leader, kept);
            EXPECT_EQ(unit_sprite_sources[u].soldier, kept);
        }
    }
}

TEST_F(DataLoaderTest, OneUnitsSpritesPackThePoolEvenWhenRefused) {
    // The pool starts behind the message table: 0x70000.
    message_table = work_span(0x6F000, 0x1000);
    datakit::Bytes word(4);
    // The table's first word is its own length, and the pool begins right behind it: 0x6F000 +
    // 0x1000 = 0x70000.
    datakit::put_be32(word, 0, 0x1000);
    std::memcpy(message_table.data(), word.data(), 4);
    // Unit 3, a hero with a troop but no soldiers yet: both its sources lie behind a gap.
    add_hero(3, 1, 0x0001, 0x0021);
    const Bytes leader = datakit::sprite_block(pattern(14, 1));  // 16 bytes
    const Bytes soldier = datakit::sprite_block(pattern(6, 2));  // 8 bytes
    std::memcpy(emu_work_ram + 0x70100, leader.data(), leader.size());
    std::memcpy(emu_work_ram + 0x70200, soldier.data(), soldier.size());
    // The blocks lie at 0x70100 and 0x70200 with unused bytes before and between them. Packing
    // moves them down to 0x70000 and 0x70010 and sets both pointers to match, so the free part of
    // the pool begins at 0x70018.
    unit_sprite_sources[3] = {emu_work_ram + 0x70100, 0, emu_work_ram + 0x70200, 0};
    // Unit 2, whose sprites are asked for, has its leader source left out.
    add_hero(2, 5, 0x0001);
    // This pointer is not moved down with the others, and since the load finds no file it still
    // reads 0x70300 at the end.
    unit_sprite_sources[2].leader = emu_work_ram + 0x70300;
    DLOAD_RequestUnitData(LOAD_UNIT_SPRITES, 2);  // no PC_DATA.DAT
    ASSERT_EQ(run_queue(), 2);
    EXPECT_EQ(unit_sprite_sources[3].leader, emu_work_ram + 0x70000);
    EXPECT_EQ(unit_sprite_sources[3].soldier, emu_work_ram + 0x70000 + leader.size());
    EXPECT_TRUE(memory_equals(emu_work_ram + 0x70000, leader));
    EXPECT_TRUE(memory_equals(emu_work_ram + 0x70000 + leader.size(), soldier));
    EXPECT_EQ(sprite_pool, emu_work_ram + 0x70000 + leader.size() + soldier.size());
    EXPECT_EQ(unit_sprite_sources[2].leader, emu_work_ram + 0x70300);
    EXPECT_TRUE(log.contains("DLOAD_main ld_pcsp spsrc not found.\n"));
}

// A sprite request for a unit index past the unit table names no archive entry: nothing is read
// (entry 0 of the archive stays out of the sprite data place) and no source changes.
TEST_F(DataLoaderTest, SpriteRequestForAUnitPastTheTableReadsNothing) {
    // Both entries hold a good record, so a request that fell back to entry 0 would read real data
    // and change the marked bytes.
    std::vector<Bytes> entries(2, datakit::sprite_source_entry({{0x0033, 2, pattern(8, 1)}}));
    write_game_file("orgdata/pc_dat/PC_DATA.DAT", datakit::console_archive(entries));
    // UNIT_MAX is the first index past the table and 255 the largest a byte can hold. The braces
    // make the compiler reject a constant that does not fit into 8 bits.
    for (uint8_t unit : {uint8_t{UNIT_MAX}, uint8_t{UNIT_MAX + 1}, uint8_t{255}}) {
        SCOPED_TRACE(int(unit));
        const Bytes before = pattern(entries[0].size() + 16, 55);
        // pc_data is where an archive entry would be read to, so a stray read shows here.
        std::memcpy(pc_data.data(), before.data(), before.size());
        log.texts.clear();
        DLOAD_RequestUnitData(LOAD_UNIT_SPRITES, unit);
        ASSERT_EQ(run_queue(), 2);
        EXPECT_TRUE(memory_equals(pc_data.data(), before));
        EXPECT_TRUE(log.contains("That file not opened, ignore data.\n"));
        for (const UnitSpriteSource& s : unit_sprite_sources) EXPECT_EQ(s.leader, nullptr);
    }
}

}  // namespace
