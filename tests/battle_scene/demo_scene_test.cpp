// The demo data's battle scene directory loads whole: pictures, both fields and both model packs.
#include <gtest/gtest.h>

#include <filesystem>

#include "battle_scene/battle_field.h"
#include "battle_scene/model_packs.h"
#include "battle_scene/rasterizer.h"
#include "battle_scene_data.h"
#include "platform/data_report.h"
#include "scene_fixture.h"
#include "test_support.h"

namespace {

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

TEST_F(DemoScene, EveryFileLoadsWithoutAReport) {
    testsupport::LogCapture log;
    plat::reset_reports();
    load_sprite_list();
    for (int s = 0; s <= 17; ++s) EXPECT_FALSE(sprite_slots[s].empty()) << s;
    EXPECT_TRUE(sprite_slots[18].empty());
    for (int t = 0; t < 2; ++t) {
        load_terrain_pictures(t);
        EXPECT_FALSE(sprite_slots[SKY_SLOT].empty());
        for (int j = 0; j < 4; ++j)
            EXPECT_TRUE(texture_size_ok(sprite_slots[GROUND_SLOT + j])) << t << " " << j;
        EXPECT_TRUE(texture_size_ok(sprite_slots[OBJECT_TEXTURE_SLOT]));
        EXPECT_EQ(tile_count, 3);
        char name[16];
        std::snprintf(name, sizeof name, "MAP%02d.dat", t);
        battle_grid_load(btsrc_path(name));
        EXPECT_EQ(battle_grid_get(3, 8) & CELL_OBJECT_MASK, 0x10);
        std::snprintf(name, sizeof name, "BBG%02d.k", t);
        ModelPack pack;
        ASSERT_EQ(model_pack_read(&pack, btsrc_path(name)), 0);
        EXPECT_EQ(pack.mesh_count, 2);
    }
    EXPECT_TRUE(log.texts.empty()) << log.texts[0];
    battle_grid_free();
}

}  // namespace
