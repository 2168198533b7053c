/*
 * Checks the cosine table, the angle constants, the random starting cells of a soldier record and
 * the single BattleScene object. deg_cos reads a table that cos_table_build must fill first, so
 * both cosine tests begin with that call. The random tests seed the generator, note its raw
 * numbers, then seed it again so that the code under test draws the same ones.
 */
#include "battle_scene/scene_records.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "battle_scene/model_packs.h"
#include "core/emu_memory.h"

namespace {

TEST(DegCos, TableAndSymmetry) {
    cos_table_build();
    struct {
        int32_t a;
        float expect;
    } rows[] = {{0, 1.0f},
                {60, 0.5f},
                {90, 0.0f},
                {180, -1.0f},
                {359, std::cos(359 * 3.141592f / 180)},
                {360, 1.0f},
                {-30, std::cos(30 * 3.141592f / 180)},
                {450, 0.0f},
                {-450, 0.0f},
                {720, 1.0f}};
    for (auto r : rows) EXPECT_NEAR(deg_cos(r.a), r.expect, 2e-6) << r.a;
    // Exact equality holds because both angles lead to the same table entry, not to two separate
    // calculations.
    EXPECT_EQ(deg_cos(-30), deg_cos(30));
    EXPECT_EQ(deg_cos(450), deg_cos(90));
    // INT32_MIN % 360 is -128, so both sides read entry 128. The angle has to be reduced before
    // its sign is dropped, since INT32_MIN has no positive counterpart.
    EXPECT_EQ(deg_cos(INT32_MIN), deg_cos(INT32_MIN % 360));
    // The table uses 3.141592: entry 180 is cos(3.141592), a hair above -1.
    EXPECT_EQ(cos_table[180], static_cast<float>(std::cos(3.141592)));
}

// cos(a + 90) equals -sin(a), so 30 gives -0.5 and -90 gives 1.
TEST(DegCos90, IsMinusTheSine) {
    cos_table_build();
    struct {
        int32_t a;
        float expect;
    } rows[] = {{0, 0.0f}, {90, -1.0f}, {-90, 1.0f}, {30, -0.5f}, {270, 1.0f}};
    for (auto r : rows) EXPECT_NEAR(deg_cos90(r.a), r.expect, 2e-6) << r.a;
    // The largest angle does not overflow: INT32_MAX + 90 is 2147483737, 217 mod 360.
    EXPECT_EQ(deg_cos90(INT32_MAX), deg_cos(217));
}

TEST(DirectionAngles, CodesOneToEight) {
    // Code k from 1 to 8 stands for (k - 1) * 45 degrees in radians, so code 3 is 1.5708. Entry 0
    // also holds 0, which lets the codes index the table directly.
    const float expect[9] = {0, 0, 0.7854f, 1.5708f, 2.3562f, 3.1416f, 3.9270f, 4.7124f, 5.4978f};
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(direction_angles[k], expect[k], 1e-4) << k;
    EXPECT_EQ(battle_constants.size(), 13u);
    EXPECT_EQ(battle_constants[0], 10);
    EXPECT_EQ(battle_constants[9], 100);
    EXPECT_EQ(battle_constants[12], 250);
}

TEST(SoldierRecord, ConstructorDrawsCellsInOrder) {
    rand16_seed(12345);
    // The order of draws is part of the contract: row, column, target row, target column. Swapping
    // two of them would change each seeded battle.
    const int32_t r1 = rand16(), r2 = rand16(), r3 = rand16(), r4 = rand16();
    rand16_seed(12345);
    SoldierRecord s;
    // The remainder plus 1 keeps rows within 1 to 14, and columns likewise within 1 to 16.
    EXPECT_EQ(s.row, r1 % 14 + 1);
    EXPECT_EQ(s.prev_row, s.row);
    EXPECT_EQ(s.probe_row, s.row);
    EXPECT_EQ(s.col, r2 % 16 + 1);
    EXPECT_EQ(s.prev_col, s.col);
    EXPECT_EQ(s.probe_col, s.col);
    EXPECT_EQ(s.target_row, r3 % 14 + 1);
    EXPECT_EQ(s.home_row, s.target_row);
    EXPECT_EQ(s.target_col, r4 % 16 + 1);
    EXPECT_EQ(s.home_col, s.target_col);
    EXPECT_EQ(s.facing, 1);
    EXPECT_EQ(s.turn_memory, 1);
    EXPECT_EQ(s.prev_facing, 1);
    EXPECT_EQ(s.target_dir, 0);
    EXPECT_EQ(s.turn_sense, 0);
    EXPECT_EQ(s.step_length, 5);
    EXPECT_EQ(s.figures, 0);
    EXPECT_EQ(s.target, 0);
    EXPECT_EQ(s.shots, 0);
    EXPECT_EQ(s.engaged, 0);
    EXPECT_EQ(s.pos.x, 0);
    EXPECT_EQ(s.fig_state[9], 0);
}

TEST(SoldierRecord, CellsStayInsideTheField) {
    rand16_seed(7);
    for (int i = 0; i < 500; ++i) {
        SoldierRecord s;
        EXPECT_GE(s.row, 1);
        EXPECT_LE(s.row, 14);
        EXPECT_GE(s.col, 1);
        EXPECT_LE(s.col, 16);
        EXPECT_GE(s.home_row, 1);
        EXPECT_LE(s.home_row, 14);
        EXPECT_GE(s.home_col, 1);
        EXPECT_LE(s.home_col, 16);
    }
}

TEST(RandBelow, ModuloAndGuard) {
    rand16_seed(99);
    const int32_t r = rand16();
    rand16_seed(99);
    EXPECT_EQ(rand_below(400), r % 400);
    // A limit of zero or less returns 0 instead of dividing by it.
    EXPECT_EQ(rand_below(0), 0);
    EXPECT_EQ(rand_below(-5), 0);
}

TEST(BattleScene, CreatedOnceWithAnEmptyPack) {
    BattleScene* a = battle_scene_create();
    BattleScene* b = battle_scene_create();
    EXPECT_EQ(a, b);
    EXPECT_EQ(battle_scene, a);
    ASSERT_TRUE(a->model_pack);
    EXPECT_EQ(a->model_pack->mesh_count, 0);
    EXPECT_EQ(a->terrain, -1);
    EXPECT_EQ(a->volley_a_record, -1);
    // Destroying also clears the global pointer, so a later create makes a new scene instead of
    // returning a dangling one.
    battle_scene_destroy();
    EXPECT_EQ(battle_scene, nullptr);
}

}  // namespace
