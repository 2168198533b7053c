#pragma once
// Two units on fixed class and troop rows, ready for AT_SetupSides and AT_Resolve; the rule
// tables and the unit table are restored after each test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <memory>

#include "combat/battle_sides.h"
#include "combat/fight_context.h"
#include "core/emu_memory.h"
#include "map/action_selection.h"
#include "map/class_tables.h"
#include "map/unit_records.h"
#include "rule_table_snapshot.h"

namespace fight_fixture {

// Class codes of the fixture rows.
constexpr uint16_t FOOT = 1;    // ground commander, attack type 0
constexpr uint16_t FLYER = 2;   // airborne commander, attack type 3
constexpr uint16_t LANCER = 3;  // ground commander, attack type 3
constexpr uint16_t MONSTER = 0x8001;
constexpr uint16_t TROOP_HP1 = 1;  // one HP a figure
constexpr uint16_t TROOP_HP5 = 2;
constexpr uint16_t TROOP_HP10 = 3;

class FightTest : public ::testing::Test {
protected:
    void SetUp() override {
        tables_.save();
        set_class(FOOT, 0, 0, 0);
        set_class(FLYER, 1, 3, 1);
        set_class(LANCER, 0, 3, 0);
        set_troop(TROOP_HP1, 1, 7);
        set_troop(TROOP_HP5, 5, 7);
        set_troop(TROOP_HP10, 10, 7);
        MonsterClassRecord& m = monster_class_table[1];
        m = MonsterClassRecord{};
        m.category = 13;
        m.combat_kind = 3;
        m.draw_layer = 1;
        m.exp_value = 10;
        std::memset(terrain_bonus_row, 0, sizeof terrain_bonus_row);
        terrain_bonus_row[0] = 0;
        for (UnitRecord& u : unit_table) {
            u = UnitRecord{};
            u.flags = UNIT_F_EMPTY;
        }
        battle_terrain = 0;
        attack_is_ranged = 0;
        striking_side = 0;
        battle_pair[0] = 0;
        battle_pair[1] = 0;
        battle_pair[2] = 1;
        battle_pair[3] = 0;
        ASSERT_EQ(AT_AllocTables(), 0);
        rand16_seed(12345);
    }

    void TearDown() override {
        AT_FreeTables();
        tables_.restore();
        for (UnitRecord& u : unit_table) {
            u = UnitRecord{};
            u.flags = UNIT_F_EMPTY;
        }
    }

    static void set_class(uint16_t code, uint8_t category, uint8_t attack_type, uint8_t airborne) {
        ClassRecord& c = class_table[code];
        c = ClassRecord{};
        c.category = category;
        c.combat_kind = attack_type;
        c.draw_layer = airborne;
        c.exp_value = 20;
    }

    static void set_troop(uint16_t code, uint8_t hp_per_figure, uint8_t attack_type) {
        TroopClassRecord& t = troop_class_table[code];
        t = TroopClassRecord{};
        t.combat_kind = attack_type;
        t.figure_hp = hp_per_figure;
        t.exp_value = 3;
    }

    // A unit with a commander of hp / max HP and, with a troop class, the soldiers' HP given.
    static UnitRecord& make_unit(int index, uint16_t class_code, uint8_t hp, uint8_t max_hp,
                                 uint16_t troop = NO_TROOP,
                                 std::initializer_list<int> soldiers = {}) {
        UnitRecord& u = unit_table[index];
        u = UnitRecord{};
        u.index = static_cast<uint8_t>(index);
        u.character_id = static_cast<uint16_t>(100 + index);
        u.class_code = class_code;
        u.level = 10;
        u.at = 30;
        u.df = 20;
        u.command_at = 25;
        u.command_df = 15;
        u.strike_base = 20;
        u.max_hp = max_hp;
        u.hp[0] = hp;
        u.troop_class = troop;
        // hp[0] is the commander's; a unit has room for std::size(u.hp) - 1 soldiers.
        const std::size_t count = std::min(soldiers.size(), std::size(u.hp) - 1);
        EXPECT_EQ(count, soldiers.size()) << "more soldiers than a unit holds";
        const int* h = soldiers.begin();
        for (std::size_t k = 1; k <= count; ++k, ++h) {
            if (*h >= 0) {
                u.alive_mask |= member_bit_table[k];
                u.hp[k] = static_cast<uint8_t>(*h);
            }
        }
        u.soldier_count = troop == NO_TROOP ? 0 : static_cast<uint8_t>(count);
        return u;
    }

    static BattleFigure& fig(int i) { return battle_figure_table()[i]; }
    static BattleGroup& group(int side, int g) { return battle_group_table(side)[g]; }

private:
    testsupport::RuleTableSnapshot tables_;
};

}  // namespace fight_fixture
