/*
 * Checks the memory blocks that stand in for the console's RAM and the helpers that reach into
 * them. Console addresses from 0x200000 to 0x3FFFFF translate to the work memory, and views,
 * copies, fills and file reads are held to block limits, with a refused request leaving its
 * destination unchanged. The blocks must be allocated before any of this, which the fixture does
 * for each test that needs them. Byte order, random numbers, the display switch and the colour
 * offset are tested without the blocks.
 */
#include "core/emu_memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "core/core.h"
#include "test_support.h"

// Each test gets newly allocated, zeroed blocks; several checks rely on this when they expect 0 in
// a place that a refused write must not have touched.
class EmuMemory : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(alloc_console_memory(), 0); }
    void TearDown() override { free_console_memory(); }
};

TEST_F(EmuMemory, BlocksAreAllocatedZeroed) {
    // Samples the block instead of reading each byte. The step is no multiple of 4096, so the
    // offset within a page shifts by 3 each time.
    for (uint32_t i = 0; i < EMU_WORK_RAM_SIZE; i += 4099) EXPECT_EQ(emu_work_ram[i], 0);
    EXPECT_EQ(emu_video_ram[EMU_VIDEO_RAM_SIZE - 1], 0);
    EXPECT_EQ(emu_cell_area[EMU_CELL_AREA_SIZE - 1], 0);
}

TEST(ByteOrder, SwapsBytes) {
    EXPECT_EQ(be16(0x1234), 0x3412);
    EXPECT_EQ(be32(0x12345678u), 0x78563412u);
    const uint8_t data[] = {0x12, 0x34, 0x56, 0x78, 0x9A};
    EXPECT_EQ(peek_be16(data, 0), 0x1234);
    // An odd offset is allowed: the value is put together from bytes 1 to 4, the last four of the
    // array.
    EXPECT_EQ(peek_be32(data, 1), 0x3456789Au);
    EXPECT_EQ(peek_be32(data, 2), 0u);  // would run past the end
    EXPECT_EQ(peek_be16(data, 4), 0);
    EXPECT_EQ(peek_u8(data, 5), 0);
    uint16_t v = 7;
    // At this offset adding the length wraps round to a small number, so a plain end check would
    // let it through. On refusal the output variable keeps its value.
    EXPECT_FALSE(read_be16(data, SIZE_MAX, &v));
    EXPECT_EQ(v, 7);
}

TEST_F(EmuMemory, CheckedSpansStopAtTheBlockEdges) {
    struct Case {
        uint64_t off, n;
        bool ok;
    } cases[] = {
        {0, EMU_WORK_RAM_SIZE, true},
        {EMU_WORK_RAM_SIZE - 4, 4, true},
        {EMU_WORK_RAM_SIZE - 4, 5, false},
        {EMU_WORK_RAM_SIZE, 0, true},
        {EMU_WORK_RAM_SIZE, 1, false},
        {EMU_WORK_RAM_SIZE + 1, 0, false},
        {1, UINT64_MAX, false},
        {UINT64_MAX, 2, false},
    };
    for (const auto& c : cases) {
        auto s = work_span(c.off, c.n);
        // An accepted span of length 0 looks the same as a refused one, so for that case the check
        // passes whatever comes back.
        EXPECT_EQ(!s.empty() || (c.ok && c.n == 0), c.ok) << c.off << "+" << c.n;
        if (c.ok && c.n) {
            EXPECT_EQ(s.data(), emu_work_ram + c.off);
        }
    }
    EXPECT_TRUE(video_span(EMU_VIDEO_RAM_SIZE - 1, 1).size() == 1);
    EXPECT_TRUE(emu_range_ok(emu_cell_area, EMU_CELL_AREA_SIZE));
    // Same length but one byte further on, so it ends one past the block.
    EXPECT_FALSE(emu_range_ok(emu_cell_area + 1, EMU_CELL_AREA_SIZE));
    int local = 0;
    EXPECT_FALSE(emu_range_ok(&local, sizeof local));
}

TEST_F(EmuMemory, ConsolePointersTranslateOnlyInsideWorkMemory) {
    EXPECT_EQ(console_ptr(0x200000), emu_work_ram);
    EXPECT_EQ(console_ptr(0x200000 + 0x1234), emu_work_ram + 0x1234);
    EXPECT_EQ(console_ptr(0x3FFFFF), emu_work_ram + 0x1FFFFF);
    EXPECT_EQ(console_ptr(0x400000), nullptr);
    EXPECT_EQ(console_ptr(0x1FFFFF), nullptr);
    EXPECT_EQ(console_ptr(0), nullptr);
    EXPECT_EQ(console_ptr(0xFFFFFFFF), nullptr);
    // Four bytes from 0x3FFFFC end at 0x3FFFFF, the last valid address; a fifth would lie outside.
    EXPECT_EQ(console_ptr(0x3FFFFC, 4), emu_work_ram + 0x1FFFFC);
    EXPECT_EQ(console_ptr(0x3FFFFC, 5), nullptr);
    // A pointer as stored in console data, high byte first: 0x00258000, which is 0x58000 into the
    // work memory. Reading it from offset 1 finds only three bytes and gives null.
    const uint8_t stored[] = {0x00, 0x25, 0x80, 0x00};
    EXPECT_EQ(console_ptr_at(stored, 0), emu_work_ram + 0x58000);
    EXPECT_EQ(console_ptr_at(stored, 1), nullptr);
    EXPECT_EQ(console_address_of(emu_work_ram + 0x58000), 0x258000u);
    // 0 is the answer for a place outside the work memory, even for one in another console block.
    EXPECT_EQ(console_address_of(emu_video_ram), 0u);
    EXPECT_EQ(console_address_of(emu_work_ram + EMU_WORK_RAM_SIZE - 1), 0x3FFFFFu);
    EXPECT_EQ(console_address_of(emu_work_ram + EMU_WORK_RAM_SIZE), 0u);  // one past the block
}

// Views from a place to the end of the work memory; none (not even a pointer) at or past its end.
TEST_F(EmuMemory, TailViewsRunToTheEndOfWorkMemory) {
    struct Case {
        uint64_t off;
        std::size_t size;
    };
    for (const Case& c : {Case{0, EMU_WORK_RAM_SIZE}, Case{EMU_WORK_RAM_SIZE - 1, 1},
                          Case{EMU_WORK_RAM_SIZE, 0}, Case{EMU_WORK_RAM_SIZE + 1, 0}}) {
        SCOPED_TRACE(c.off);
        const auto s = work_tail(c.off);
        EXPECT_EQ(s.size(), c.size);
        EXPECT_EQ(s.data(), c.size ? emu_work_ram + c.off : nullptr);
    }
    // Three stored pointers: at 0 the last byte, 0x3FFFFF; at 4 the address just past the end,
    // 0x400000; at 8 the start, 0x200000.
    const uint8_t stored[] = {0x00, 0x3F, 0xFF, 0xFF, 0x00, 0x40,
                              0x00, 0x00, 0x00, 0x20, 0x00, 0x00};
    EXPECT_EQ(console_span_at(stored, 0).data(), emu_work_ram + EMU_WORK_RAM_SIZE - 1);
    EXPECT_EQ(console_span_at(stored, 0).size(), 1u);
    EXPECT_TRUE(console_span_at(stored, 4).empty());
    EXPECT_EQ(console_span_at(stored, 8).size(), EMU_WORK_RAM_SIZE);
    EXPECT_TRUE(console_span_at(stored, 9).empty());  // the pointer runs past the data
}

TEST_F(EmuMemory, CopiesRefuseUnknownDestinationsAndNulls) {
    testsupport::LogCapture log;
    uint8_t src[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // The source comes first and the destination second, the reverse of memcpy.
    emu_mem_copy(src, emu_work_ram + 16, 8);
    EXPECT_EQ(std::memcmp(emu_work_ram + 16, src, 8), 0);
    EXPECT_TRUE(log.texts.empty());

    uint8_t host[8] = {};
    emu_mem_copy(src, host, 8);  // not a buffer the console memory knows
    EXPECT_EQ(host[0], 0);
    emu_mem_copy(nullptr, emu_work_ram, 8);
    emu_mem_copy(src, nullptr, 8);
    emu_mem_copy(src, emu_work_ram + EMU_WORK_RAM_SIZE - 4, 8);  // runs past the block
    // Four of the eight bytes would have fitted, but a copy that doesn't fit is refused as a
    // whole.
    EXPECT_EQ(emu_work_ram[EMU_WORK_RAM_SIZE - 4], 0);
    // One line for each refusal: the unknown buffer, the null source, the null destination and the
    // overrun.
    EXPECT_EQ(log.texts.size(), 4u);
    EXPECT_TRUE(log.contains("console heap was used."));

    // Registering makes a buffer outside the console blocks a valid destination. It has to be
    // taken out again before it goes out of scope, or a dead stack range would stay accepted.
    emu_register_buffer(host, sizeof host);
    emu_mem_copy(src, host, 8);
    EXPECT_EQ(host[7], 8);
    emu_unregister_buffer(host);
}

TEST_F(EmuMemory, DmaCopiesFillsOrRefusesByMode) {
    testsupport::LogCapture log;
    const uint8_t src[4] = {9, 8, 7, 6};
    struct Case {
        int mode;
        uint8_t expect0, expect3;
        const char* log;
    } cases[] = {
        {0, 9, 6, nullptr},
        {7, 9, 6, nullptr},
        {14, 9, 6, nullptr},
        {3, 9, 9, nullptr},
        {10, 9, 9, nullptr},
        {17, 9, 9, nullptr},
        {1, 0, 0, "Illegal DMA COPY.\n"},
        {99, 0, 0, "Illegal DMA COPY.\n"},
    };
    for (const auto& c : cases) {
        // Without clearing, the bytes of the case before could make a refused mode fail or a
        // broken one pass.
        std::memset(emu_video_ram, 0, 4);
        log.texts.clear();
        emu_dma(src, emu_video_ram, 4, c.mode);
        EXPECT_EQ(emu_video_ram[0], c.expect0) << c.mode;
        EXPECT_EQ(emu_video_ram[3], c.expect3) << c.mode;
        if (c.log)
            EXPECT_TRUE(log.contains(c.log)) << c.mode;
        else
            EXPECT_TRUE(log.texts.empty()) << c.mode;
    }
    uint8_t host[4] = {};
    emu_dma(src, host, 4, 0);
    EXPECT_EQ(host[0], 0);
    emu_dma(src, emu_video_ram + EMU_VIDEO_RAM_SIZE - 2, 4, 3);
    // The fill needs 4 bytes and only 2 are left, so not even those 2 are written.
    EXPECT_EQ(emu_video_ram[EMU_VIDEO_RAM_SIZE - 2], 0);
    // An empty fill at the very end of a block is no fault.
    log.texts.clear();
    emu_dma(src, emu_video_ram + EMU_VIDEO_RAM_SIZE, 0, 3);
    EXPECT_TRUE(log.texts.empty());
}

TEST_F(EmuMemory, FileReadSkipsMissingFilesAndRefusesOutsideDestinations) {
    testsupport::TempWorkDir dir;
    testsupport::LogCapture log;
    // The folder and file are created in one letter case and asked for in another, with a
    // backslash; the lookup must find them all the same.
    std::filesystem::create_directories("ORGDATA");
    {
        std::ofstream f("ORGDATA/Data.bin", std::ios::binary);
        // Each byte holds its own offset, so the value read tells where in the file it came from:
        // offset 10 and length 4 give 10 to 13.
        for (int i = 0; i < 64; ++i) f.put(static_cast<char>(i));
    }
    LoadRequest req{};
    std::snprintf(req.path, sizeof req.path, "orgdata\\DATA.BIN");
    req.offset = 10;
    EXPECT_EQ(gfs_read(&req, 1, emu_work_ram + 100, 4), 0);
    EXPECT_EQ(emu_work_ram[100], 10);
    EXPECT_EQ(emu_work_ram[103], 13);
    EXPECT_EQ(emu_work_ram[104], 0);
    EXPECT_TRUE(log.texts.empty());
    EXPECT_EQ(file_size("orgdata\\data.bin"), 64);
    EXPECT_EQ(file_size("orgdata\\none.bin"), 0);
    {
        std::ofstream one("ORGDATA/ONE.BIN", std::ios::binary);
        one.put('x');
    }
    EXPECT_EQ(file_size("orgdata\\one.bin"), 1);

    // The smallest offset is honoured too.
    req.offset = 1;
    gfs_read(&req, 1, emu_work_ram + 100, 2);
    EXPECT_EQ(emu_work_ram[100], 1);
    EXPECT_EQ(emu_work_ram[101], 2);

    // A short file leaves the rest of the destination as it was.
    std::memset(emu_work_ram + 200, 0xEE, 8);
    // Only bytes 60 to 63 are left in the 64-byte file; they fill 200 to 203, and 204 keeps its
    // 0xEE.
    req.offset = 60;
    gfs_read(&req, 1, emu_work_ram + 200, 8);
    EXPECT_EQ(emu_work_ram[203], 63);
    EXPECT_EQ(emu_work_ram[204], 0xEE);

    const struct {
        const char* path;
        uint8_t* dest;
        int32_t n;
    } refused[] = {
        {"orgdata\\missing.bin", emu_work_ram, 4},
        {"..\\orgdata\\DATA.BIN", emu_work_ram, 4},
        {"orgdata\\DATA.BIN", emu_work_ram + EMU_WORK_RAM_SIZE - 2, 4},
        {"orgdata\\DATA.BIN", emu_work_ram, -1},
    };
    for (const auto& r : refused) {
        log.texts.clear();
        LoadRequest q{};
        std::snprintf(q.path, sizeof q.path, "%s", r.path);
        std::memset(emu_work_ram, 0x55, 4);
        // The result is 0 for refused reads as well as for good ones, so only the log and the
        // untouched destination show the difference.
        EXPECT_EQ(gfs_read(&q, 1, r.dest, r.n), 0);
        EXPECT_EQ(emu_work_ram[0], 0x55) << r.path;
        // Covers the third case, whose destination starts 2 bytes before the end.
        EXPECT_EQ(emu_work_ram[EMU_WORK_RAM_SIZE - 1], 0) << r.path;
        EXPECT_TRUE(log.contains("That file not opened, ignore data.\n")) << r.path;
    }
}

TEST(Rand16, FollowsTheOriginalLibrarySequence) {
    rand16_seed(1);
    // The well-known sequence of the Microsoft C runtime for seed 1. The first step is 1 * 214013
    // + 2531011 = 2745024, and its bits 16 to 30 give 41.
    const int32_t expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
    for (int32_t e : expected) EXPECT_EQ(rand16(), e);
    rand16_seed(12345);
    for (int i = 0; i < 1000; ++i) {
        int32_t v = rand16();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 32767);
    }
}

TEST(DisplaySwitch, LastRequestOfAFrameWins) {
    // Gives a known starting state. Requests are only stored; display_enabled takes the last one
    // when display_switch_apply() runs and clears the pending mark.
    display_off();
    display_switch_request(1);
    display_switch_request(0);
    display_switch_apply();
    EXPECT_EQ(display_enabled, 0);
    EXPECT_EQ(display_switch_pending, 0);
    display_switch_request(0);
    // A nonzero request other than 1 still ends up as 1.
    display_switch_request(7);
    display_switch_apply();
    EXPECT_EQ(display_enabled, 1);
    display_switch_apply();  // nothing pending: no change
    EXPECT_EQ(display_enabled, 1);
}

TEST(ColourOffset, KeepsRedAsSignedSixteenBit) {
    emu_set_color_offset(-255, -255, -255);
    EXPECT_EQ(fade_level, -255);
    emu_set_color_offset(0x1FF00, 5, 9);  // taken as a 16-bit value
    // The low 16 bits are 0xFF00, that is 65280 - 65536 = -256 when read as signed. The other two
    // arguments don't show in fade_level.
    EXPECT_EQ(fade_level, -256);
    // Also leaves the global level at 0 for the tests that follow.
    emu_set_color_offset(0, 0, 0);
    EXPECT_EQ(fade_level, 0);
}
