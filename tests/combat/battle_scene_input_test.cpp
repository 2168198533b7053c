/*
 * Checks the block of 32-bit words through which a fight is handed to the battle scene.
 * AT_SceneSetup writes the background, the units and their hit points before the fight, and
 * AT_SceneTroops adds the hit points after it, so the two must run in that order around the
 * change. Both find their units through battle_pair.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "combat/battle_scene_input.h"
#include "core/core.h"
#include "core/data_prepare.h"
#include "map/action_selection.h"
#include "map/class_tables.h"
#include "map/unit_records.h"
#include "spell_fixture.h"

namespace {

using namespace spelltest;

class BattleSceneInputTest : public SpellTest {
protected:
    void SetUp() override {
        SpellTest::SetUp();
        // A fill that is not zero tells words written as 0 from words never written, which read
        // back as 0xABABABAB.
        std::memset(&battle_input_block, 0xAB, sizeof battle_input_block);
        troop_class_table[FOOT_TROOP].category = 9;
        battle_pair[0] = 3;
        battle_pair[2] = 7;
    }
    static uint32_t word(int i) {
        return reinterpret_cast<const uint32_t*>(&battle_input_block)[i];
    }
};

// The attacker with three soldiers against a commander alone, as the scene reads them word by word.
TEST_F(BattleSceneInputTest, FilledBlockWordByWord) {
    UnitRecord& a = caster_or_target(3, 10, 10, 1, FOOT_TROOP, {10, 7, -1});
    a.category = 4;
    a.level = 12;
    a.character_id = 5;
    UnitRecord& d = caster_or_target(7, 12, 10, 2);
    d.category = 13;
    d.level = 30;
    d.character_id = SUMMON_ID_BIT | 5;
    d.hp[0] = 33;
    maptest::set_terrain(10, 10, 2);
    scenario_number = 3;
    AT_SceneSetup();
    // These changes stand in for the fight between the two calls. hp[0] is the leader, so hp[2] is
    // the second soldier, whose 7 becomes 0 in the after list.
    a.hp[0] = 11;
    a.hp[2] = 0;
    d.hp[0] = 4;
    AT_SceneTroops();
    // For a commander alone the troop class is written as 0 but the word after it keeps the fill,
    // as does the last word of the block.
    const uint32_t want[58] = {
        2,  // background
        5,
        20,
        11,
        4,
        FOOT_TROOP,
        9,
        10,
        7,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,  // side A before
        10,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,  // side A after
        SUMMON_ID_BIT | 5,
        33,
        4,
        13,
        0,
        0xABABABAB,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,  // side B before
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,  // side B after
        3,
        7,
        12,
        30,
        0xABABABAB,
    };
    for (int i = 0; i < 58; ++i) EXPECT_EQ(word(i), want[i]) << "word " << i;
}

// The scenario can override the terrain: terrain 3 gives 3 in scenario 1, 15 in scenario 10 and 18
// in scenario 20. Scenario 28 changes terrain 0 to 32 but leaves terrain 2 alone.
TEST_F(BattleSceneInputTest, BackgroundByTerrainAndScenario) {
    struct Case {
        uint8_t terrain;
        uint8_t scenario;
        uint32_t want;
    } cases[] = {
        {4, 2, 1},   {5, 2, 1},    {6, 2, 6},  {21, 2, 18}, {7, 2, 20},  {11, 2, 20},  {12, 2, 12},
        {13, 2, 12}, {24, 2, 0},   {27, 2, 0}, {28, 2, 28}, {23, 2, 23}, {0, 1, 30},   {24, 1, 30},
        {3, 1, 3},   {14, 12, 31}, {0, 12, 1}, {15, 12, 1}, {3, 10, 15}, {14, 20, 14}, {3, 20, 18},
        {0, 27, 32}, {0, 28, 32},  {2, 28, 2}, {0, 29, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AT_SceneBackground(c.terrain, c.scenario), c.want)
            << int(c.terrain) << " in " << int(c.scenario);
}

TEST_F(BattleSceneInputTest, NoTerrainMapOrUnknownUnitsAreSafe) {
    caster_or_target(3, 10, 10, 1);
    caster_or_target(7, 12, 10, 2);
    terrain_map = {};
    scenario_number = 2;
    AT_SceneSetup();
    EXPECT_EQ(battle_input_block.background, 0u);
    battle_pair[0] = 52;
    // Cleared so that an attacker of 0 afterwards proves that unit 52 was not written into the
    // block.
    std::memset(&battle_input_block, 0, sizeof battle_input_block);
    AT_SceneSetup();
    AT_SceneTroops();
    EXPECT_EQ(battle_input_block.attacker, 0u);
}

}  // namespace
