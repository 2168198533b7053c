#pragma once
// A battle scene ready for a fight: the scene object, an empty field, the cosine table, the
// projection and a draw target with empty picture slots, and an input block of two sides whose
// counts the test chooses.
#include <gtest/gtest.h>

#include <initializer_list>

#include "battle_scene/battle_field.h"
#include "battle_scene/behaviour.h"
#include "battle_scene/camera.h"
#include "battle_scene/particles.h"
#include "battle_scene/scene_records.h"
#include "combat/battle_scene_input.h"
#include "core/emu_memory.h"
#include "scene_fixture.h"

namespace scenetest {

class FightScene : public SceneTarget {
protected:
    void SetUp() override {
        SceneTarget::SetUp();
        battle_grid_alloc();
        cos_table_build();
        battle_projection_init();
        camera_target = {0, 10, 0};
        camera_offset = {0, 10, 50};
        camera_focus = camera_prev_focus = -1;
        battle_camera_update();
        // A fresh scene object, as at program start.
        battle_scene_destroy();
        s = battle_scene_create();
        rand16_seed(77);
        battle_input_block = BattleSceneInput{};
    }
    void TearDown() override {
        battle_scene_destroy();
        battle_grid_free();
        SceneTarget::TearDown();
    }
    // One side's counts: soldiers before and after (up to eight), leader before and after.
    static void side(BattleSceneSide& d, std::initializer_list<int> before,
                     std::initializer_list<int> after, int leader_before, int leader_after,
                     int category = 0) {
        d = BattleSceneSide{};
        d.character_id = 5;
        d.leader_hp_before = static_cast<uint32_t>(leader_before);
        d.leader_hp_after = static_cast<uint32_t>(leader_after);
        d.category = static_cast<uint32_t>(category);
        int k = 0;
        for (int v : before) d.soldier_hp_before[k++] = static_cast<uint32_t>(v);
        k = 0;
        for (int v : after) d.soldier_hp_after[k++] = static_cast<uint32_t>(v);
        d.troop_class = before.size() ? 3 : 0;
    }
    void setup(int level_a = 10, int level_b = 10) {
        battle_input_block.level_a = static_cast<uint32_t>(level_a);
        battle_input_block.level_b = static_cast<uint32_t>(level_b);
        battle_setup(*s, 0);
    }
    SoldierRecord& rec(int k) { return s->soldiers[k]; }
    BattleScene* s = nullptr;
};

}  // namespace scenetest
