// The demo data's battle scene directory loads whole: pictures, both fields and both model packs.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "battle_scene/battle_field.h"
#include "battle_scene/battle_scene.h"
#include "battle_scene/camera.h"
#include "battle_scene/model_packs.h"
#include "battle_scene/rasterizer.h"
#include "battle_scene/scene_life.h"
#include "battle_scene/scene_records.h"
#include "battle_scene_data.h"
#include "combat/battle_scene_input.h"
#include "core/emu_memory.h"
#include "media/dd_context.h"
#include "platform/data_report.h"
#include "platform/display.h"
#include "scene_fixture.h"
#include "scene_preview.h"
#include "test_support.h"

namespace {

// Writes the demo files into a BTSRC directory below the test's temporary working directory. That
// member is constructed before SetUp runs, so the directory is in place when the relative paths
// are used, and it lasts until the test is over.
class DemoScene : public scenetest::SceneTarget {
protected:
    void SetUp() override {
        SceneTarget::SetUp();
        std::filesystem::create_directory("BTSRC");
        for (const auto& f : demo::battle_scene_files())
            ASSERT_TRUE(datakit::write_file("BTSRC/" + f.name, f.data));
    }
    testsupport::TempWorkDir dir;
};

// The log capture has to exist before the first load, because a file with a fault shows up as a
// logged text rather than as a failed call.
TEST_F(DemoScene, EveryFileLoadsWithoutAReport) {
    testsupport::LogCapture log;
    plat::reset_reports();
    load_sprite_list();
    for (int s = 0; s <= 17; ++s) EXPECT_FALSE(sprite_slots[s].empty()) << s;
    // The sprite list ends at slot 17; a filled slot 18 would mean that it had grown or that an
    // earlier load had been left behind.
    EXPECT_TRUE(sprite_slots[18].empty());
    for (int t = 0; t < 2; ++t) {
        load_terrain_pictures(t);
        EXPECT_FALSE(sprite_slots[SKY_SLOT].empty());
        for (int j = 0; j < 4; ++j)
            EXPECT_TRUE(texture_size_ok(sprite_slots[GROUND_SLOT + j])) << t << " " << j;
        EXPECT_TRUE(texture_size_ok(sprite_slots[OBJECT_TEXTURE_SLOT]));
        // The second terrain must also give 3, so loading replaces the tiles of the first one
        // instead of adding to them.
        EXPECT_EQ(tile_count, 3);
        char name[16];
        std::snprintf(name, sizeof name, "MAP%02d.dat", t);
        battle_grid_load(btsrc_path(name));
        EXPECT_EQ(battle_grid_get(3, 8) & CELL_OBJECT_MASK, 0x10);
        std::snprintf(name, sizeof name, "BBG%02d.k", t);
        ModelPack pack;
        // Zero means success. The test stops here on failure, since the mesh count of an unread
        // pack has no meaning.
        ASSERT_EQ(model_pack_read(&pack, btsrc_path(name)), 0);
        EXPECT_EQ(pack.mesh_count, 2);
    }
    // The first text is read just when the check fails, because the streamed part is not evaluated
    // on success; an empty list is therefore never indexed.
    EXPECT_TRUE(log.texts.empty()) << log.texts[0];
    battle_grid_free();
}

// The byte is mixed in before the multiplication, and the product wraps modulo 2^64. Changing
// either the order or the constants would invalidate the stored hashes below.
uint64_t fnv1a(const void* data, std::size_t bytes) {
    uint64_t h = 0xCBF29CE484222325u;
    const auto* p = static_cast<const uint8_t*>(data);
    for (std::size_t i = 0; i < bytes; ++i) h = (h ^ p[i]) * 0x100000001B3u;
    return h;
}

// FNV-1a over 64-bit words, for hashing every frame of a fight.
uint64_t word_hash(const uint16_t* pixels, std::size_t words) {
    // The length counts words of four pixels, so a remainder of fewer than four would be ignored.
    // The result differs from fnv1a over the same pixels and depends on byte order, so it is
    // compared just with hashes from the same run.
    uint64_t h = 0xCBF29CE484222325u;
    for (std::size_t i = 0; i < words; ++i) {
        uint64_t w;
        // Copying the bytes avoids reading 16-bit pixels through a 64-bit pointer, which would
        // break the aliasing and alignment rules.
        std::memcpy(&w, pixels + i * 4, sizeof w);
        h = (h ^ w) * 0x100000001B3u;
    }
    return h;
}

// Whole demo fights rendered frame by frame: the game area of chosen frames, and its widening to
// 32 bits as the present sends it, hashed. Any change to what a frame shows changes a hash.
TEST_F(DemoScene, DemoFightFramesKeepTheirPixels) {
    // Frame numbers must rise within a fight, because the loop below waits for one at a time and
    // never goes back.
    struct Fight {
        const char* name;
        uint32_t seed, category_a, category_b;
        int level_a, a_special_start, b_special_start;
        std::vector<std::pair<int, uint64_t>> frames;  // frame number, hash of its game area
        uint64_t present_hash;                         // of the last listed frame widened
    };
    const Fight fights[] = {
        {"two armies, smoke fan and swarm",
         5,
         0,
         20,
         15,
         6,
         2,
         {{1, 0x79C2D42EDBB1FF85u},
          {30, 0xBFD0D86FE0CA496Eu},
          {65, 0xF6C24703D7498996u},
          {97, 0x7C8A0420C9A1FAA3u},
          {98, 0x5F6F5CC90D0E46D5u},
          {99, 0xD75E2A530DBC2925u},
          {160, 0x50CAA7272BF0B1E2u},
          {220, 0x89BCDB8336F81B40u}},
         0x260B3A7538DD3DC6u},
        {"mounted against flying",
         1,
         13,
         17,
         20,
         0,
         0,
         {{20, 0xBF8258193F830820u},
          {60, 0xD3F0322E3BC3AF6Eu},
          {100, 0x3169E8BFB2DF234Du},
          {150, 0xE714E5BEC7FEA0F5u},
          {200, 0x8F6B1C5869DA8A35u}},
         0x877A5E43AA912611u},
    };
    alloc_screen_buffer();
    std::vector<uint32_t> wide(640 * 448);
    for (const Fight& f : fights) {
        SCOPED_TRACE(f.name);
        // The seed comes before startup, so random numbers drawn from there on are the same in
        // each run.
        rand16_seed(f.seed);
        battle_scene_startup();
        demo::scene_demo_sprites();
        demo::scene_demo_input(0, f.category_a, f.category_b);
        // The level replaces the one from the demo input, and has to be in place before the scene
        // begins and reads it.
        battle_input_block.level_a = static_cast<uint32_t>(f.level_a);
        battle_scene_begin();
        // The special attack starts are forced after the scene has begun, so that beginning it
        // cannot overwrite them.
        battle_scene->a_special_start = f.a_special_start;
        battle_scene->b_special_start = f.b_special_start;
        std::size_t next = 0;
        for (int frame = 1; next < f.frames.size(); ++frame) {
            // Stopping here also ends the loop: once a fight is over, a listed frame might never
            // be reached properly.
            ASSERT_EQ(battle_input_block.finished, 0u) << "the fight ended before frame " << frame;
            battle_camera_update();
            battle_scene_render();
            // Frames that are not listed are still rendered, because later frames depend on them.
            if (frame != f.frames[next].first) continue;
            EXPECT_EQ(fnv1a(screen_buffer, 640 * 448 * 2), f.frames[next].second)
                << "frame " << frame;
            ++next;
        }
        // The loop stops on the last listed frame, so the buffer still holds that picture. Hashing
        // the widened pixels catches a wrong colour conversion even when the 16-bit picture is
        // right.
        plat::convert_565_to_xrgb8888(screen_buffer, wide.data(), 640 * 448);
        EXPECT_EQ(fnv1a(wide.data(), wide.size() * 4), f.present_hash);
    }
    battle_scene_shutdown();
}

// A fight depends only on its input and the generator's seed at its begin: run fresh, then again
// after another fight left its records, targets and camera focus behind, it shows the same frames.
TEST_F(DemoScene, SeededFightRepeatsInTheSameScene) {
    struct Fight {
        uint32_t seed, category_a, category_b;
        int level_a;
    };
    static constexpr Fight fights[] = {{5, 0, 20, 15}, {1, 13, 17, 20}};
    // Plays one fight to its end and returns a hash for each frame. The seed is set directly
    // before the scene begins, so whatever earlier fights drew from the generator has no
    // influence. The limit of 2000 frames ends a fight that never finishes.
    const auto play = [](const Fight& f) {
        demo::scene_demo_sprites();
        demo::scene_demo_input(0, f.category_a, f.category_b);
        battle_input_block.level_a = static_cast<uint32_t>(f.level_a);
        rand16_seed(f.seed);
        battle_scene_begin();
        std::vector<uint64_t> hashes;
        while (battle_input_block.finished == 0 && hashes.size() < 2000) {
            battle_camera_update();
            battle_scene_render();
            hashes.push_back(word_hash(screen_buffer, 640 * 448 / 4));
        }
        return hashes;
    };
    alloc_screen_buffer();
    for (std::size_t k = 0; k < std::size(fights); ++k) {
        SCOPED_TRACE(k);
        // The scene is destroyed and started again, so the first run finds nothing left over. The
        // two later runs share that scene without a restart, which lets leftovers from the other
        // fight show up.
        battle_scene_shutdown();
        battle_scene_destroy();
        battle_scene_startup();
        const std::vector<uint64_t> fresh = play(fights[k]);
        // With two fights, 1 - k picks the other one; its hashes are not needed.
        play(fights[1 - k]);
        const std::vector<uint64_t> again = play(fights[k]);
        // The lengths must agree before the frames are compared by index. The comparison then
        // stops at the first frame that differs, numbered from 1.
        ASSERT_EQ(again.size(), fresh.size());
        for (std::size_t i = 0; i < fresh.size(); ++i)
            ASSERT_EQ(again[i], fresh[i]) << "frame " << i + 1;
    }
    battle_scene_shutdown();
}

}  // namespace
