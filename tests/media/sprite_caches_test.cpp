/*
 * Exercises two global caches of decoded sprites: one is filled in bulk from a map's archive, the
 * other takes in single frames as they are asked for. Tests write small archives at the relative
 * paths the caches read, call the load or get function, then look at both the returned pointers
 * and the cache's own fields. Pictures are told apart by width, so the widths are picked to show
 * which member was decoded. The caches outlive a test, so the fixture resets them before and after
 * each one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "datakit/pcx_writer.h"
#include "datakit/qk_writer.h"
#include "media/picture16.h"
#include "media/sprite_caches.h"
#include "test_support.h"

using datakit::Bytes;
namespace fs = std::filesystem;

namespace {

// A 24-bit picture of the given width (1 row) whose first pixel is white.
Bytes picture(int width) {
    // Three bytes a pixel: width 2 gives FF FF FF 40 40 40. The width must be at least 1, since
    // the next line writes three bytes without a check.
    Bytes rgb(3 * width, 0x40);
    rgb[0] = rgb[1] = rgb[2] = 0xFF;
    return datakit::pcx24(width, 1, rgb);
}

class SpriteCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        map_sprite_cache_reset();
        effect_sprite_cache_reset();
        // Tests expect exact values of next and exact slot addresses, which hold only when filling
        // starts at slot 0.
        effect_sprite_cache.next = 0;
    }
    void TearDown() override {
        map_sprite_cache_reset();
        effect_sprite_cache_reset();
        effect_sprite_cache.next = 0;
    }
    // The path needs a folder part for create_directories. A failed ASSERT leaves only this
    // helper, so the calling test still runs on.
    void write_archive(const std::string& rel, const std::vector<datakit::QkMember>& members) {
        fs::create_directories(fs::path(rel).parent_path());
        ASSERT_TRUE(datakit::write_qk(rel, members));
    }
    // As a member it is built before SetUp and destroyed after TearDown, so it spans the whole
    // test.
    testsupport::TempWorkDir dir;
};

TEST(SpriteIdTest, HexDigitsAtPositionsFourToSeven) {
    // Up to four characters from index 4 are read as hex digits in either case. A character that
    // is no hex digit, or is missing, counts as 0 in its own place: "abcd12" gives 0x1200 and
    // "abcdZz9a" gives 0x009A. The last case uses the direct neighbours of the letter ranges: g,
    // G, ` and @.
    struct Case {
        const char* name;
        uint16_t id;
    } cases[] = {
        {"spr_0a1F.pcx", 0x0A1F}, {"abcd00g1.pcx", 0x0001}, {"xxxxFFFF", 0xFFFF},
        {"ab", 0x0000},           {"abcd12", 0x1200},       {"abcdZz9a", 0x009A},
        {"abcdafaf", 0xAFAF},     {"abcdFAFA", 0xFAFA},     {"abcdgG`@", 0x0000},
    };
    for (const auto& c : cases) EXPECT_EQ(map_sprite_id_of_name(c.name), c.id) << c.name;
}

TEST_F(SpriteCacheTest, MapCacheHoldsTheLoadedMembersInDirectoryOrder) {
    write_archive("mapsp/s007.qk", {
                                       {"aaaa0010.pcx", picture(2)},
                                       {"bad_0011.pcx", Bytes{1, 2, 3}},  // takes no entry
                                       {"bbbb0012.pcx", picture(3)},
                                       {"zzzz0010.pcx", picture(4)},  // same id as the first
                                   });
    // Map 7 is looked up as s007.qk, the number padded to three digits.
    map_sprite_cache_load(7);
    // Four members less the damaged one. The second 0x0010 still takes an entry, although a find
    // by id stops at the first.
    EXPECT_EQ(map_sprite_cache.count, 3);
    ASSERT_NE(map_sprite_cache_find(0x0010), nullptr);
    EXPECT_EQ(map_sprite_cache_find(0x0010)->width, 2);  // the one loaded first
    EXPECT_EQ(map_sprite_cache_find(0x0012)->width, 3);
    EXPECT_EQ(map_sprite_cache_find(0x0011), nullptr);

    // A map without an archive empties the cache.
    map_sprite_cache_load(8);
    // The checks cover the picture slots as well as the count, so the old map's pixels may not
    // linger behind a count of 0.
    EXPECT_EQ(map_sprite_cache.count, 0);
    EXPECT_EQ(map_sprite_cache_find(0x0010), nullptr);
    EXPECT_TRUE(map_sprite_cache.pictures[0].empty());
}

TEST_F(SpriteCacheTest, MapCacheStopsAtItsSize) {
    std::vector<datakit::QkMember> members;
    for (int i = 0; i < MAP_SPRITE_CACHE_SIZE + 5; ++i) {
        char name[16];
        // Four characters before the number put the hex digits at positions 4 to 7, so member i
        // gets id i.
        std::snprintf(name, sizeof(name), "m___%04x.pcx", i);
        members.push_back({name, picture(1), datakit::QkBlockKind::STORED});
    }
    write_archive("mapsp/s001.qk", members);
    map_sprite_cache_load(1);
    EXPECT_EQ(map_sprite_cache.count, MAP_SPRITE_CACHE_SIZE);
    EXPECT_NE(map_sprite_cache_find(MAP_SPRITE_CACHE_SIZE - 1), nullptr);
    // Members beyond the last slot are dropped; they do not replace earlier ones.
    EXPECT_EQ(map_sprite_cache_find(MAP_SPRITE_CACHE_SIZE), nullptr);
}

TEST_F(SpriteCacheTest, EffectFramesLoadOnceAndTheLastEntryIsReused) {
    std::vector<datakit::QkMember> members;
    for (int n = 0; n < EFFECT_SPRITE_CACHE_SIZE + 2; ++n) {
        char name[16];
        std::snprintf(name, sizeof(name), "%03d.pcx", n);
        // The width runs through 1 to 7, so neighbouring frames differ: frame 5 is 6 wide, frame 6
        // is 7 and frame 7 is 1.
        members.push_back({name, picture(1 + n % 7), datakit::QkBlockKind::STORED});
    }
    write_archive("mgsp/mgsp.qk", members);

    Picture16* first = effect_sprite_cache_get(5);
    ASSERT_FALSE(first->empty());
    EXPECT_EQ(first->width, 1 + 5 % 7);
    EXPECT_EQ(effect_sprite_cache_get(5), first);
    // The second request for frame 5 was answered from its entry, so only one slot is in use.
    EXPECT_EQ(effect_sprite_cache.next, 1);

    // These SIZE - 2 new numbers and frame 5 fill SIZE - 1 slots. The last 96 numbers lie past the
    // archive's end, yet they take entries too.
    for (int n = 100; n < 100 + EFFECT_SPRITE_CACHE_SIZE - 2; ++n) effect_sprite_cache_get(n);
    EXPECT_EQ(effect_sprite_cache.next, EFFECT_SPRITE_CACHE_SIZE - 1);  // all but one slot held
    Picture16* a = effect_sprite_cache_get(6);
    Picture16* b = effect_sprite_cache_get(7);
    // Frame 7 displaced frame 6 in the last slot, so the pointer got for frame 6 now shows frame
    // 7. Once the cache is full, a pointer to the last entry holds only until another frame is
    // loaded.
    EXPECT_EQ(a, b);
    EXPECT_EQ(b->width, 1 + 7 % 7);
    EXPECT_EQ(effect_sprite_cache.ids[EFFECT_SPRITE_CACHE_SIZE - 1], 7);
    EXPECT_EQ(effect_sprite_cache_get(6)->width, 1 + 6 % 7);  // loaded again
    EXPECT_EQ(effect_sprite_cache.ids[EFFECT_SPRITE_CACHE_SIZE - 1], 6);

    // A reset fills from the first slot again: two frames loaded after it keep their own slots.
    effect_sprite_cache_reset();
    Picture16* c = effect_sprite_cache_get(8);
    Picture16* d = effect_sprite_cache_get(9);
    EXPECT_EQ(c, &effect_sprite_cache.pictures[0]);
    EXPECT_NE(c, d);
    // Read after frame 9 was loaded: width 2 shows that frame 8 was not overwritten.
    EXPECT_EQ(c->width, 1 + 8 % 7);
}

// A frame that fails to load into the reused last entry leaves it empty, never showing the frame
// that was there before; every effect sprite number 0..335 has an entry of its own.
TEST_F(SpriteCacheTest, ReusedEntryOfAMissingFrameIsEmpty) {
    EXPECT_GE(EFFECT_SPRITE_CACHE_SIZE, 336);
    std::vector<datakit::QkMember> members;
    for (int n = 0; n < EFFECT_SPRITE_CACHE_SIZE; ++n) {
        char name[16];
        std::snprintf(name, sizeof(name), "%03d.pcx", n);
        members.push_back({name, picture(2), datakit::QkBlockKind::STORED});
    }
    write_archive("mgsp/mgsp.qk", members);
    for (int n = 0; n < EFFECT_SPRITE_CACHE_SIZE; ++n) effect_sprite_cache_get(n);
    // The slot must hold a picture first, or finding it empty afterwards would prove nothing.
    ASSERT_FALSE(effect_sprite_cache.pictures[EFFECT_SPRITE_CACHE_SIZE - 1].empty());
    Picture16* missing = effect_sprite_cache_get(900);  // not in the archive
    EXPECT_EQ(missing, &effect_sprite_cache.pictures[EFFECT_SPRITE_CACHE_SIZE - 1]);
    EXPECT_TRUE(missing->empty());
}

TEST_F(SpriteCacheTest, MissingEffectFrameKeepsItsEntryEmpty) {
    Picture16* p = effect_sprite_cache_get(42);
    EXPECT_TRUE(p->empty());
    // A failed load keeps its slot under its number, so asking again gives the same pointer and
    // uses no second slot.
    EXPECT_EQ(effect_sprite_cache_get(42), p);
    EXPECT_EQ(effect_sprite_cache.next, 1);
}

}  // namespace
