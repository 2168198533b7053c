/*
 * Checks which pictures a map's overlay set loads, and in what order, where and how deep they are
 * queued for drawing. Each test writes small picture archives into a temporary working directory,
 * lets MAP_OverlayLoad fill overlay_pictures and set overlay_map, and reads what MAP_OverlayDraw
 * then put into depth_list. Load and draw share their state through globals, so the load has to
 * come first, and the fixture clears the list, the offsets, the header and the pictures
 * beforehand.
 */
#include "core/map_overlay.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/core.h"
#include "core/data_prepare.h"
#include "core/draw_lists.h"
#include "core/emu_memory.h"
#include "datakit/pcx_writer.h"
#include "datakit/qk_writer.h"
#include "media/picture16.h"
#include "test_support.h"

namespace {

// An archive of "sprNN.pcx" members, member n being (n + 1) x 2 pixels of palette index 1.
void write_set(const char* host_path, std::initializer_list<int> numbers) {
    std::vector<datakit::QkMember> members;
    for (int n : numbers) {
        char name[16];
        std::snprintf(name, sizeof name, "spr%02d.pcx", n);
        datakit::Bytes pal(768, 0);
        // The palette has three bytes per colour, so byte 3 is the first component of index 1, the
        // index that fills every member.
        pal[3] = 255;
        members.push_back({name, datakit::pcx8(n + 1, 2, datakit::Bytes((n + 1) * 2, 1), pal)});
    }
    std::filesystem::create_directories("mao");
    ASSERT_TRUE(datakit::write_qk(host_path, members));
}

class Overlay : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(alloc_console_memory(), 0);
        depth_list_discard();
        background_offset[0] = background_offset[1] = 0;
        map_header = {};
        for (auto& p : overlay_pictures) pic_release(&p);
    }
    void TearDown() override {
        depth_list_discard();
        // The header is a view into the console memory, so it is emptied before that memory is
        // released.
        map_header = {};
        free_console_memory();
    }
    testsupport::TempWorkDir dir;
};

}  // namespace

TEST_F(Overlay, SharedSetOfMaps2And65IsDrawnAtItsPlaces) {
    write_set("mao/STG02.QK", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    MAP_OverlayLoad(65);
    EXPECT_EQ(overlay_map, 65);
    EXPECT_TRUE(overlay_pictures[3].empty());  // slot 3 is not part of the set
    EXPECT_EQ(overlay_pictures[10].width, 11);
    background_offset[0] = -100;
    background_offset[1] = -50;
    MAP_OverlayDraw();
    // Eleven members are in the archive, but member 3 is not loaded, which leaves ten entries and
    // puts slot 10 at list index 9.
    ASSERT_EQ(depth_list_count, 10);
    EXPECT_EQ(depth_list[0].picture, &overlay_pictures[0]);
    EXPECT_EQ(depth_list[0].x, 287 - 100);
    EXPECT_EQ(depth_list[0].y, 689 - 50);
    EXPECT_EQ(depth_list[9].picture, &overlay_pictures[10]);
    EXPECT_EQ(depth_list[9].x, 816 - 100);
    EXPECT_EQ(depth_list[9].priority, 0);  // no map entry loaded
}

TEST_F(Overlay, DepthFollowsTheMapEntryOrTheMapObjects) {
    write_set("mao/stg07.qk", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13});
    write_set("mao/stg05.qk", {6, 8});
    map_header = work_span(0, MAP_HEADER_SIZE);
    // A depth is a whole number shifted up by 16 bits. Map 7 gives 4990 - 400 * byte: 3 gives
    // 3790. For 255 the result is -97010, of which only the low 16 bits survive the shift; the
    // unsigned cast makes that wrap well defined. Map 5 gives the smallest object depth less one,
    // so 40 becomes 39 and 0 becomes -1.
    struct Case {
        int32_t map;
        uint8_t byte22;
        int32_t min_depth;
        int count;
        int32_t depth;
    } cases[] = {
        {7, 0, 0, 13, 4990 * 65536},
        {7, 3, 0, 13, (4990 - 1200) * 65536},
        {7, 255, 0, 13, static_cast<int32_t>(static_cast<uint32_t>(4990 - 400 * 255) << 16)},
        {5, 0, 40, 2, 39 * 65536},
        {5, 0, 0, 2, -65536},
    };
    for (const auto& c : cases) {
        depth_list_discard();
        map_header[0x22] = c.byte22;
        map_object_min_depth = c.min_depth;
        MAP_OverlayLoad(c.map);
        MAP_OverlayDraw();
        ASSERT_EQ(depth_list_count, c.count) << c.map;
        EXPECT_EQ(depth_list[0].priority, c.depth) << c.map << "/" << int(c.byte22);
    }

    // The entry byte is read from a header just long enough to hold it, not from a shorter one.
    write_set("mao/stg72.qk", {1});
    write_set("mao/stg54.qk", {1, 2});
    struct Short {
        size_t size;
        int32_t depth;
    };
    for (const Short& c : {Short{0x23, (4990 - 1200) * 65536}, Short{0x22, 0}}) {
        map_header = work_span(0, c.size);
        // The first pass leaves a 3 at this place in the work memory, so a read past the end of
        // the shorter header would show up as 3790 instead of 0.
        if (c.size > 0x22) map_header[0x22] = 3;
        depth_list_discard();
        MAP_OverlayLoad(7);
        MAP_OverlayDraw();
        ASSERT_EQ(depth_list_count, 13);
        EXPECT_EQ(depth_list[0].priority, c.depth) << c.size;
    }
    // Maps 54 and 72 draw at depth 0 whatever the header says.
    map_header = work_span(0, MAP_HEADER_SIZE);
    map_header[0x22] = 3;
    for (int32_t map : {54, 72}) {
        depth_list_discard();
        MAP_OverlayLoad(map);
        MAP_OverlayDraw();
        ASSERT_GT(depth_list_count, 0) << map;
        EXPECT_EQ(depth_list[0].priority, 0) << map;
    }
}

TEST_F(Overlay, AMapWithoutASetDrawsNothingButKeepsTheOldPictures) {
    write_set("mao/stg05.qk", {6, 8});
    MAP_OverlayLoad(5);
    MAP_OverlayLoad(3);
    EXPECT_EQ(overlay_map, -1);
    // Member 8 is 8 + 1 = 9 pixels wide, so slot 2 still holds the picture map 5 loaded.
    EXPECT_EQ(overlay_pictures[2].width, 9);
    MAP_OverlayDraw();
    EXPECT_EQ(depth_list_count, 0);
    // A set whose archive is missing still becomes the loaded set, with empty pictures drawing
    // nothing.
    MAP_OverlayLoad(72);
    EXPECT_EQ(overlay_map, 72);
}
