#include "battle_scene/battle_field.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/core.h"
#include "datakit/battle_scene_writer.h"
#include "datakit/pcx_writer.h"
#include "datakit/qk_writer.h"
#include "media/draw_target.h"
#include "media/picture16.h"
#include "media/pixel_format.h"
#include "media/sound_manager.h"
#include "platform/data_report.h"
#include "scene_fixture.h"
#include "test_support.h"

using datakit::Bytes;
using datakit::QkMember;
using scenetest::BACKGROUND;

namespace {

// A picture member whose width tells which one was loaded (height 2, pixels in a ramp).
QkMember tagged(const std::string& name, int width) {
    Bytes rgb;
    for (int i = 0; i < width * 2; ++i)
        rgb.insert(rgb.end(), {static_cast<uint8_t>(i * 8 + 8), 0x40, 0x80});
    return {name, datakit::pcx24(width, 2, rgb)};
}

class SceneFiles : public scenetest::SceneTarget {
protected:
    void SetUp() override {
        SceneTarget::SetUp();
        std::filesystem::create_directory("BTSRC");
        scenario_number = 0;
        battle_grid_free();
    }
    void TearDown() override {
        battle_grid_free();
        scenario_number = 0;
        SceneTarget::TearDown();
    }
    void archive(const std::vector<QkMember>& members) {
        ASSERT_TRUE(datakit::write_qk("BTSRC/battle.qk", members));
    }
    void file(const std::string& name, const Bytes& b) {
        ASSERT_TRUE(datakit::write_file("BTSRC/" + name, b));
    }
    int width(int slot) { return sprite_slots[slot].empty() ? 0 : sprite_slots[slot].width; }
    testsupport::TempWorkDir dir;
};

TEST(BtsrcPath, JoinsTheDirectoryAndTheName) {
    EXPECT_EQ(btsrc_path("battle.qk"), "BTSRC\\battle.qk");
    EXPECT_EQ(btsrc_path(""), "BTSRC\\");
    // Each call gives a value of its own: an earlier result is not overwritten.
    const std::string a = btsrc_path("a"), b = btsrc_path("b");
    EXPECT_EQ(a, "BTSRC\\a");
    EXPECT_EQ(b, "BTSRC\\b");
}

// A scene file is read whole up to its limit and refused, named on standard error, one byte past
// it; the head read takes what there is up to the limit. The limit is a ceiling, not a buffer:
// one far beyond memory reads a small file.
TEST_F(SceneFiles, FileReadsUpToTheLimitAndRefusesOneBytePast) {
    constexpr std::size_t kLimit = 100;
    constexpr std::size_t kHuge = std::size_t{1} << 42;
    const struct {
        std::size_t size, limit;
        bool whole;
    } cases[] = {{0, kLimit, true},
                 {1, kLimit, true},
                 {kLimit - 1, kLimit, true},
                 {kLimit, kLimit, true},
                 {kLimit + 1, kLimit, false},
                 {5000, kLimit, false},
                 {5000, 4999, false},
                 {5000, 5000, true},
                 {368, kHuge, true},
                 {0, 0, true},
                 {1, 0, false}};
    for (const auto& c : cases) {
        Bytes b(c.size);
        for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i * 7 + 1);
        file("data.k", b);
        plat::reset_reports();
        testing::internal::CaptureStderr();
        const auto whole = scene_file_read(btsrc_path("data.k"), c.limit);
        const std::string err = testing::internal::GetCapturedStderr();
        const std::string msg = std::to_string(c.size) + " / " + std::to_string(c.limit);
        if (c.whole) {
            ASSERT_TRUE(whole.has_value()) << msg;
            EXPECT_EQ(*whole, b) << msg;
            EXPECT_EQ(err, "") << msg;
        } else {
            EXPECT_FALSE(whole.has_value()) << msg;
            EXPECT_EQ(err, plat::data_file_line("BTSRC/data.k", "file too large") + "\n") << msg;
        }
        const auto head = scene_file_read_head(btsrc_path("data.k"), c.limit);
        ASSERT_TRUE(head.has_value()) << msg;
        EXPECT_EQ(*head, Bytes(b.begin(), b.begin() + std::min(c.size, c.limit))) << msg;
    }
    EXPECT_FALSE(scene_file_read(btsrc_path("missing.k"), kLimit).has_value());
    EXPECT_FALSE(scene_file_read_head(btsrc_path("missing.k"), kLimit).has_value());
}

// A file whose length the system does not tell (it says 0) is still read whole, up to the limit.
TEST_F(SceneFiles, FileOfUntoldLengthIsReadWhole) {
    std::filesystem::create_symlink("/proc/self/cmdline", "BTSRC/told.k");
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const Bytes want((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(want.size(), 2u);
    const auto whole = scene_file_read(btsrc_path("told.k"), 1 << 20);
    ASSERT_TRUE(whole.has_value());
    EXPECT_EQ(*whole, want);
    const auto head = scene_file_read_head(btsrc_path("told.k"), want.size() - 1);
    ASSERT_TRUE(head.has_value());
    EXPECT_EQ(*head, Bytes(want.begin(), want.end() - 1));
    EXPECT_FALSE(scene_file_read(btsrc_path("told.k"), want.size() - 1).has_value());
}

TEST_F(SceneFiles, SpriteListCommentPlainMirroredEnd) {
    archive({tagged("one.pcx", 3), tagged("two.pcx", 4), tagged("three.pcx", 5)});
    file("sprite.dat",
         datakit::sprite_list({"; pictures", "one.pcx", "-two.pcx", "!", "three.pcx"}));
    load_sprite_list();
    EXPECT_EQ(width(0), 3);
    EXPECT_EQ(width(1), 4);
    EXPECT_EQ(width(2), 0);
    // Slot 1 holds the second picture mirrored: its first pixel is the member's last of row 0.
    Picture16 plain;
    pic_load_pack(&plain, "two.pcx", "BTSRC\\battle.qk");
    ASSERT_FALSE(plain.empty());
    for (int x = 0; x < 4; ++x) EXPECT_EQ(sprite_slots[1].pixels[x], plain.pixels[3 - x]) << x;
    for (int s = 2; s < SPRITE_SLOTS; ++s) EXPECT_TRUE(sprite_slots[s].empty()) << s;
}

TEST(SpriteListParse, LinesAndNames) {
    const std::string long_name(100, 'a');
    const Bytes text = datakit::sprite_list(
        {"/ comment", "name.pcx  more words", "x\ty", long_name, "\xb0\xa1.pcx", "-m.pcx", "!"});
    const auto e = sprite_list_parse(text);
    // The long line is read as 79 characters (78 of the name) and then the rest of it.
    ASSERT_EQ(e.size(), 6u);
    EXPECT_EQ(e[0].name, "name.pcx");
    EXPECT_EQ(e[1].name, "x");
    EXPECT_EQ(e[2].name, std::string(78, 'a'));
    EXPECT_EQ(e[3].name, std::string(21, 'a'));
    EXPECT_EQ(e[4].name, "");
    EXPECT_FALSE(e[4].mirrored);
    EXPECT_EQ(e[5].name, "m.pcx");
    EXPECT_TRUE(e[5].mirrored);
}

TEST(SpriteListParse, WithoutEndMarkFillsEverySlot) {
    const auto e = sprite_list_parse(datakit::sprite_list({"a.pcx", "b.pcx"}));
    ASSERT_EQ(e.size(), 125u);
    EXPECT_EQ(e[1].name, "b.pcx");
    EXPECT_EQ(e[2].name, "");
    EXPECT_EQ(e[124].name, "");
    // A line of exactly 79 characters and its line feed take two reads.
    const auto f = sprite_list_parse(datakit::sprite_list({std::string(79, 'c'), "d", "!"}));
    ASSERT_EQ(f.size(), 3u);
    EXPECT_EQ(f[0].name, std::string(78, 'c'));
    EXPECT_EQ(f[1].name, "");
    EXPECT_EQ(f[2].name, "d");
    const auto g = sprite_list_parse(datakit::sprite_list({std::string(78, 'c'), "d", "!"}));
    ASSERT_EQ(g.size(), 2u);
    EXPECT_EQ(g[1].name, "d");
}

// A sprite list is text: a control byte other than TAB, CR and LF refuses it, naming the byte.
TEST(SpriteListRefusal, TakesTextAndNamesTheFirstByteThatIsNot) {
    const struct {
        std::string text;
        const char* refusal;
    } cases[] = {
        {"", ""},
        {"a.pcx\r\n\t~ \xb0\xa1\xff\n!", ""},
        {"a\x1f", "not a sprite list (byte 1 is 31)"},
        {std::string("\0", 1), "not a sprite list (byte 0 is 0)"},
        {"ab\x7f", "not a sprite list (byte 2 is 127)"},
        {"\x0b\x01", "not a sprite list (byte 0 is 11)"},
    };
    for (const auto& c : cases) {
        const auto* p = reinterpret_cast<const uint8_t*>(c.text.data());
        EXPECT_EQ(sprite_list_refusal({p, c.text.size()}), c.refusal) << c.text;
    }
}

TEST(PicMirrorRows, ReversesEachRow) {
    Picture16 p;
    pic_create(&p, 3, 2);
    const uint16_t px[] = {1, 2, 3, 4, 5, 6};
    std::copy(px, px + 6, p.pixels.get());
    pic_mirror_rows(&p);
    const uint16_t expect[] = {3, 2, 1, 6, 5, 4};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(p.pixels[i], expect[i]);
    Picture16 empty;
    pic_mirror_rows(&empty);
    pic_mirror_rows(nullptr);
    EXPECT_TRUE(empty.empty());
}

TEST_F(SceneFiles, FieldFileColumnMajorAndShort) {
    Bytes b(100);
    for (int i = 0; i < 100; ++i) b[i] = static_cast<uint8_t>(i + 1);
    file("MAP05.dat", b);
    battle_grid_alloc();
    battle_grid_mark(15, 17, 0x7F);
    battle_grid_load(btsrc_path("MAP05.dat"));
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 18; ++c) {
            const int index = c * 16 + r;
            EXPECT_EQ(battle_grid_get(r, c), index < 100 ? index + 1 : 0) << r << "," << c;
        }
    // Column 6 holds rows 0-3.
    EXPECT_EQ(battle_grid_get(3, 6), 100);
    EXPECT_EQ(battle_grid_get(4, 6), 0);
}

TEST_F(SceneFiles, FieldFileMissingKeepsTheGridAndLongOnlyFirst288) {
    battle_grid_alloc();
    battle_grid_mark(2, 3, 0x55);
    battle_grid_load(btsrc_path("MAP77.dat"));
    EXPECT_EQ(battle_grid_get(2, 3), 0x55);
    Bytes b(400, 0xEE);
    b[287] = 0x12;
    file("MAP06.dat", b);
    battle_grid_load(btsrc_path("MAP06.dat"));
    EXPECT_EQ(battle_grid_get(15, 17), 0x12);
    EXPECT_EQ(battle_grid_get(0, 0), 0xEE);
}

TEST_F(SceneFiles, GridBoundsAndMarks) {
    EXPECT_EQ(battle_grid_get(0, 0), 0);  // not allocated
    battle_grid_mark(0, 0, 1);
    battle_grid_alloc();
    battle_grid_parse(datakit::field_file({}));
    struct {
        int r, c;
        bool inside;
    } rows[] = {{0, 0, true},   {15, 17, true}, {16, 0, false}, {0, 18, false},
                {-1, 0, false}, {0, -1, false}, {15, 0, true},  {0, 17, true}};
    for (auto r : rows) {
        battle_grid_mark(r.r, r.c, 0x30F);
        EXPECT_EQ(battle_grid_get(r.r, r.c), r.inside ? 0x30F : 0) << r.r << "," << r.c;
    }
    battle_grid_clear_marks();
    EXPECT_EQ(battle_grid_get(15, 17), 0x0F);
    EXPECT_EQ(battle_grid_get(0, 0), 0x0F);
}

// Terrain pictures tagged by width: sky j = 100 + j, base texture 60, object textures 60 + k,
// ground tiles 30 + j; terrain 0's are 200 + those.
std::vector<QkMember> terrain_members(int t, int tiles, int grounds, bool sky = true) {
    std::vector<QkMember> m;
    char name[32];
    const int base = t == 0 ? 200 : 0;
    if (sky) {
        std::snprintf(name, sizeof name, "back%02d.pcx", t);
        m.push_back(tagged(name, base + 100 + t));
    }
    std::snprintf(name, sizeof name, "tile%02d.pcx", t);
    m.push_back(tagged(name, base + 60));
    for (int k = 1; k <= tiles; ++k) {
        std::snprintf(name, sizeof name, "tile%02d%02d.pcx", t, k);
        m.push_back(tagged(name, base + 60 + k));
    }
    for (int j = 0; j < grounds; ++j) {
        std::snprintf(name, sizeof name, "gr%02d%02d.pcx", t, j);
        m.push_back(tagged(name, base + 30 + j));
    }
    return m;
}

std::vector<QkMember> join(std::vector<QkMember> a, const std::vector<QkMember>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(SceneFiles, TerrainPicturesAndTileCount) {
    auto m = join(terrain_members(3, 4, 2), terrain_members(0, 1, 1));
    m.push_back(tagged("back31.pcx", 131));
    archive(join(m, terrain_members(17, 13, 15, false)));
    load_terrain_pictures(3);
    EXPECT_EQ(width(SKY_SLOT), 103);
    EXPECT_EQ(width(80), 60);
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(width(80 + k), 60 + k);
    EXPECT_EQ(width(85), 0);
    EXPECT_EQ(tile_count, 5);
    EXPECT_EQ(width(50), 30);
    EXPECT_EQ(width(51), 31);
    EXPECT_EQ(width(52), 0);
    // Terrain 17: sky 31 with its own textures, all 13 object textures and 15 ground tiles.
    load_terrain_pictures(17);
    EXPECT_EQ(width(SKY_SLOT), 131);
    EXPECT_EQ(width(93), 73);
    EXPECT_EQ(tile_count, 14);
    EXPECT_EQ(width(64), 44);
    EXPECT_EQ(width(50), 30);
}

TEST_F(SceneFiles, GroundTilesAndObjectTexturesStopAtTheFirstGap) {
    auto m = terrain_members(4, 1, 2);
    m.push_back(tagged("gr0403.pcx", 33));    // after the missing gr0402
    m.push_back(tagged("tile0403.pcx", 63));  // after the missing tile0402
    archive(m);
    testsupport::LogCapture log;
    plat::reset_reports();
    load_terrain_pictures(4);
    // The test pictures are too small to texture: the player is told, naming the member.
    EXPECT_TRUE(
        log.contains(
            "korvane: BTSRC/battle.qk: gr0400.pcx: texture smaller than 256 x 256, not drawn") ||
        std::any_of(log.texts.begin(), log.texts.end(), [](const std::string& t) {
            return t.find("gr0400.pcx") != std::string::npos &&
                   t.find("smaller than 256 x 256") != std::string::npos;
        }));
    EXPECT_EQ(width(51), 31);
    EXPECT_EQ(width(52), 0);
    EXPECT_EQ(width(53), 0);
    EXPECT_EQ(width(81), 61);
    EXPECT_EQ(width(83), 0);
    EXPECT_EQ(tile_count, 2);
}

TEST_F(SceneFiles, SkyNumberRules) {
    auto m = join(terrain_members(0, 0, 1), terrain_members(5, 0, 1));
    m.push_back(tagged("back31.pcx", 131));
    m.push_back(tagged("back32.pcx", 132));
    archive(m);
    struct {
        int scenario, terrain, sky;
    } rows[] = {{12, 5, 131}, {12, 0, 131}, {27, 0, 132}, {28, 0, 132},
                {27, 5, 105}, {26, 0, 300}, {11, 5, 105}};
    for (auto r : rows) {
        scenario_number = static_cast<uint8_t>(r.scenario);
        load_terrain_pictures(r.terrain);
        EXPECT_EQ(width(SKY_SLOT), r.sky) << "scenario " << r.scenario << " terrain " << r.terrain;
    }
}

TEST_F(SceneFiles, TerrainWithoutSkyOrGroundFallsBackToTerrainZero) {
    archive(join(join(terrain_members(0, 2, 3), terrain_members(8, 2, 2)),
                 join(terrain_members(9, 1, 0), terrain_members(6, 1, 1, false))));
    // A full terrain first, so the slots hold pictures when the next ones are loaded.
    load_terrain_pictures(8);
    EXPECT_EQ(width(SKY_SLOT), 108);
    EXPECT_EQ(width(50), 30);
    // Terrain 9 has no ground tiles: terrain 0's pictures, although slot 50 was not empty, and
    // one line for the player; the end of a run of numbered pictures is no fault and says nothing.
    testsupport::LogCapture log;
    plat::reset_reports();
    // (The small test pictures are also reported as too small to texture; those lines are left
    // out here.)
    auto lines = [&log] {
        std::vector<std::string> out;
        for (const auto& t : log.texts)
            if (t.find("smaller than 256") == std::string::npos) out.push_back(t);
        return out;
    };
    load_terrain_pictures(8);
    EXPECT_TRUE(lines().empty());
    load_terrain_pictures(9);
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_NE(lines()[0].find("BTSRC/battle.qk"), std::string::npos);
    EXPECT_NE(lines()[0].find("terrain 9"), std::string::npos);
    EXPECT_EQ(width(SKY_SLOT), 300);
    EXPECT_EQ(width(50), 230);
    EXPECT_EQ(width(52), 232);
    EXPECT_EQ(width(81), 261);
    EXPECT_EQ(tile_count, 3);
    // Terrain 6 has no sky.
    load_terrain_pictures(8);
    load_terrain_pictures(6);
    EXPECT_EQ(width(SKY_SLOT), 300);
    EXPECT_EQ(width(50), 230);
    // A terrain with everything keeps its own.
    load_terrain_pictures(8);
    EXPECT_EQ(width(50), 30);
    // Nothing is left of terrain 0, which has more ground tiles: the tile this terrain lacks is
    // empty, and the ground draws tile 0 in its place.
    EXPECT_EQ(width(51), 31);
    EXPECT_EQ(width(52), 0);
}

TEST_F(SceneFiles, MissingDirectoryLoadsNothingAndCrashesNothing) {
    std::filesystem::remove_all("BTSRC");
    load_sprite_list();
    load_terrain_pictures(3);
    load_terrain_pictures(-1);
    load_terrain_pictures(1000);
    battle_grid_load(btsrc_path("MAP00.dat"));
    for (int s = 0; s < SPRITE_SLOTS; ++s) EXPECT_TRUE(sprite_slots[s].empty());
    EXPECT_EQ(battle_grid_get(0, 0), 0);
    EXPECT_EQ(tile_count, 1);
}

TEST_F(SceneFiles, SlotsNotAllocatedLoadNothing) {
    archive(join(terrain_members(0, 1, 1), {tagged("a.pcx", 9)}));
    file("sprite.dat", datakit::sprite_list({"a.pcx"}));
    sprite_slots_free();
    load_sprite_list();
    load_terrain_pictures(0);
    EXPECT_TRUE(sprite_slots.empty());
    EXPECT_EQ(sprite_slot(0), nullptr);
}

TEST_F(SceneFiles, SpriteSlotBounds) {
    EXPECT_NE(sprite_slot(0), nullptr);
    EXPECT_NE(sprite_slot(127), nullptr);
    EXPECT_EQ(sprite_slot(128), nullptr);
    EXPECT_EQ(sprite_slot(-1), nullptr);
}

// ---- Scaled blits ----

class ScaledBlit : public scenetest::SceneTarget {
protected:
    void SetUp() override {
        SceneTarget::SetUp();
        pic_create(&pic, 2, 2);
        pic.pixels[0] = 0x0001;
        pic.pixels[1] = 0;
        pic.pixels[2] = 0x0800;
        pic.pixels[3] = 0x0021;
        set_clip_rect(10, 20, 110, 120);
    }
    Picture16 pic;
};

TEST_F(ScaledBlit, KeyedNeedsTheRectangleInsideTheClip) {
    struct {
        int x1, y1, x2, y2;
        bool drawn;
    } rows[] = {
        {10, 20, 109, 119, true},   // touching the clip's last column and row
        {10, 20, 110, 119, false},  // one column past
        {10, 20, 109, 120, false},  // one row past
        {9, 20, 50, 50, false},    {10, 19, 50, 50, false}, {50, 50, 50, 60, false},  // x2 = x1
        {50, 50, 60, 50, false},   {50, 50, 51, 51, true},
    };
    for (auto r : rows) {
        std::fill(screen.begin(), screen.end(), BACKGROUND);
        pic_key_scaled(&pic, r.x1, r.y1, r.x2, r.y2);
        EXPECT_EQ(at(r.x1 < 10 ? 10 : r.x1, r.y1 < 20 ? 20 : r.y1) != BACKGROUND, r.drawn)
            << r.x1 << "," << r.y1 << "-" << r.x2 << "," << r.y2;
        if (!r.drawn) {
            EXPECT_EQ(std::count(screen.begin(), screen.end(), BACKGROUND), 640 * 480);
        }
    }
    // Nothing is written outside the clip rectangle at the widest allowed rectangle.
    std::fill(screen.begin(), screen.end(), BACKGROUND);
    pic_key_scaled(&pic, 10, 20, 109, 119);
    for (int x = 0; x < 640; ++x) EXPECT_EQ(at(x, 120), BACKGROUND);
    for (int y = 0; y < 480; ++y) EXPECT_EQ(at(110, y), BACKGROUND);
    EXPECT_EQ(at(109, 119), 0x0021);
}

TEST_F(ScaledBlit, KeyedStretchesByNearestPixelAndSkipsZero) {
    // 2 x 2 to 4 x 4: each source pixel covers a 2 x 2 block; the zero pixel leaves its block.
    pic_key_scaled(&pic, 20, 30, 23, 33);
    const uint16_t expect[4][4] = {{1, 1, BACKGROUND, BACKGROUND},
                                   {1, 1, BACKGROUND, BACKGROUND},
                                   {0x0800, 0x0800, 0x0021, 0x0021},
                                   {0x0800, 0x0800, 0x0021, 0x0021}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(at(20 + x, 30 + y), expect[y][x]) << x << "," << y;
    EXPECT_EQ(at(24, 30), BACKGROUND);
    EXPECT_EQ(at(20, 34), BACKGROUND);
}

TEST_F(ScaledBlit, AdditiveIsCutToTheClipAndSaturates) {
    std::fill(screen.begin(), screen.end(), 0);
    screen[20 * 640 + 10] = 0xF800 | 0x001F;  // red and blue full
    pic.pixels[0] = 0x0801;                   // red 1, blue 1
    // Half outside on the left and top: the whole picture is squeezed into the part inside.
    pic_add_scaled(&pic, 0, 0, 13, 23);
    EXPECT_EQ(at(10, 20), 0xF800 | 0x001F);  // saturated
    EXPECT_EQ(at(11, 20), 0x0801);
    EXPECT_EQ(at(13, 23), 0x0021);
    EXPECT_EQ(at(14, 23), 0);
    EXPECT_EQ(at(9, 20), 0);
    // Touching the far edges: cut to the last column and row inside.
    std::fill(screen.begin(), screen.end(), 0);
    pic_add_scaled(&pic, 100, 110, 200, 300);
    EXPECT_NE(at(109, 119), 0);
    EXPECT_EQ(at(110, 119), 0);
    EXPECT_EQ(at(109, 120), 0);
    // Wholly outside or empty: nothing.
    std::fill(screen.begin(), screen.end(), 0);
    pic_add_scaled(&pic, 110, 20, 130, 40);
    pic_add_scaled(&pic, 0, 0, 9, 40);
    pic_add_scaled(&pic, 50, 50, 50, 60);
    pic_add_scaled(&pic, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
    EXPECT_NE(at(10, 20), 0);  // the last one covers the clip
    screen[20 * 640 + 10] = 0;
    EXPECT_EQ(std::count(screen.begin() + 121 * 640, screen.end(), 0), 640 * (480 - 121));
}

TEST_F(ScaledBlit, AdditiveChannelsIn555) {
    set_pixel_format(0x7C00, 0x03E0, 0x1F);
    std::fill(screen.begin(), screen.end(), static_cast<uint16_t>(20 << 10 | 20 << 5 | 20));
    pic.pixels[0] = pic.pixels[1] = pic.pixels[2] = pic.pixels[3] =
        static_cast<uint16_t>(15 << 10 | 5 << 5 | 11);
    pic_add_scaled(&pic, 50, 50, 51, 51);
    EXPECT_EQ(at(50, 50), static_cast<uint16_t>(31 << 10 | 25 << 5 | 31));
}

}  // namespace
