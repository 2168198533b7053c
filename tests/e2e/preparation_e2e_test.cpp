// The preparation before the demo campaign's first battle through the real frame loop: each row
// of the table below works one screen of the menu on the party's supplies, the unit records, the
// money and the item store show its change, and the battle starts with all of them.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "combat/item_store.h"
#include "combat/item_table.h"
#include "core/core.h"
#include "core/data_loader.h"
#include "core/deployment.h"
#include "core/input_state.h"
#include "core/scenario_flow.h"
#include "core/turn_steps.h"
#include "demo_preparation.h"
#include "game_harness.h"
#include "map/stage_setup.h"
#include "map/unit_records.h"
#include "platform/window.h"
#include "ui/hero_setup.h"
#include "ui/prep_commanders.h"
#include "ui/prep_equipment.h"
#include "ui/preparation.h"
#include "ui/yes_no.h"

namespace e2e {
namespace {

// The party as the checks read it.
struct PartyState {
    UnitRecord units[3];
    HeroRecord heroes[3];
    ItemStoreEntry store[ITEM_STORE_SIZE];
    uint32_t money;
};

PartyState party_now() {
    PartyState p{};
    for (int i = 0; i < 3; ++i) {
        p.units[i] = unit_table[i];
        p.heroes[i] = hero_table[i];
    }
    for (int i = 0; i < ITEM_STORE_SIZE; ++i) p.store[i] = item_store[i];
    p.money = money;
    return p;
}

int store_entry_of(uint8_t item) {
    for (int i = 0; i < ITEM_STORE_SIZE; ++i)
        if (item_store[i].item_id == item) return i;
    return -1;
}

class PreparationRun : public TitleGame {
public:
    void SetUp() override {
        TitleGame::SetUp();
        post(plat::MSG_MOUSEMOVE, 0, position(320, 240));
        step();
    }
    static void start_new_game() {
        scenario_number = 1;
        scenario_part = 0;
        stage_result = 0;
        resume_kind = 0;
        play_mode = 1;
        flow_step = 0;
        DLOAD_Request(LOAD_BANK0_HALF2);
        top_state = TOP_SCENARIO_DATA_WAIT;
    }
    void press(uint32_t vk) {
        key_down(vk);
        step();
        key_up(vk);
        step();
    }
    bool talk_until(const std::function<bool()>& done, int limit = 1500) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            if (i % 12 == 11)
                press(VK_CODE_MENU);
            else
                step();
        }
        return done();
    }
    bool menu_waits() {
        return run_until(
            [] {
                return flow_step == FLOW_PREPARATION && prep_state.menu_state == PREP_MENU_INPUT;
            },
            300);
    }
    // Opens the menu row's screen.
    bool open_row(int row) {
        if (!menu_waits()) return false;
        while (prep_state.menu_cursor != row) press(VK_CODE_DOWN);
        press(VK_CODE_MENU);
        return true;
    }
    bool equip_waits(uint8_t s) {
        return run_until([s] { return equip_state.step == s; }, 100);
    }
    // In the equipment screen: the commander's weapon slot dressed with the stored item, then
    // back to the menu.
    bool equip_weapon(uint8_t unit, uint8_t item) {
        if (!open_row(3) || !equip_waits(EQUIP_CHOOSE_INPUT)) return false;
        while (equip_state.commanders[prep_list_page * 8 + equip_state.commander_row] != unit)
            press(VK_CODE_DOWN);
        press(VK_CODE_MENU);
        if (!equip_waits(EQUIP_MODE_INPUT)) return false;
        press(VK_CODE_MENU);  // "장비"
        if (!equip_waits(EQUIP_LIST_INPUT) || equip_state.slot != 0) return false;
        // Row 0 is "없음"; the items follow.
        const int entry = store_entry_of(item);
        auto on_item = [entry] {
            return equip_state.row > 0 && equip_state.list[equip_state.row] == entry;
        };
        for (int i = 0; i < 10 && !on_item(); ++i) {
            press(VK_CODE_DOWN);
            equip_waits(EQUIP_LIST_INPUT);
        }
        if (!on_item()) return false;
        press(VK_CODE_MENU);
        // The armour slot comes next; cancel twice returns to the commander choice.
        if (!equip_waits(EQUIP_LIST_INPUT) || equip_state.slot != 1) return false;
        press(VK_CODE_CONTROL);
        if (!equip_waits(EQUIP_LIST_INPUT)) return false;
        press(VK_CODE_CONTROL);
        if (!equip_waits(EQUIP_CHOOSE_INPUT)) return false;
        press(VK_CODE_CONTROL);
        return menu_waits();
    }
    bool list_waits() {
        return run_until(
            [] {
                return flow_step == FLOW_PREPARATION && prep_state.menu_sub == PREP_SUB_DEPLOY &&
                       prep_state.deploy_step == 7 && prep_state.list_step == 4;
            },
            300);
    }
    bool deploy_all_and_sortie() {
        for (uint8_t hero = 0; hero < 3; ++hero) {
            if (hero == 0 && !open_row(5)) return false;
            if (!list_waits()) return false;
            while (prep_deploy_units[prep_list_page * 8 + prep_state.list_row] != hero) {
                press(VK_CODE_DOWN);
                if (!list_waits()) return false;
            }
            press(VK_CODE_MENU);
            if (!run_until([] { return flow_step == FLOW_DEPLOYMENT; }, 60)) return false;
            if (!run_until([] { return deploy_state == DEPLOY_CHOOSE; }, 150)) return false;
            key_down(VK_CODE_MENU);
            if (!run_until([] { return flow_step == FLOW_PREPARATION; }, 5)) return false;
            key_up(VK_CODE_MENU);
        }
        if (!menu_waits()) return false;
        press(VK_CODE_RETURN);
        if (!run_until([] { return yesno_step == YESNO_CHOOSING; }, 60)) return false;
        press(VK_CODE_MENU);
        return run_until([] { return flow_step == FLOW_SORTIE; }, 60);
    }
};

TEST_F(PreparationRun, EachScreenChangesTheRecordsAndTheBattleStartsWithThem) {
    start_new_game();
    ASSERT_TRUE(talk_until([] { return hero_setup_state.name_step == NAME_GRID; }));
    press(VK_CODE_RETURN);
    ASSERT_TRUE(talk_until([] { return flow_step == FLOW_PREPARATION; }));
    // The talk part handed over the supplies, all in storage.
    for (uint8_t item : demo::DEMO_SUPPLIED_ITEMS) {
        const int e = store_entry_of(item);
        ASSERT_GE(e, 0) << int{item};
        EXPECT_EQ(item_store[e].owner, ITEM_NO_OWNER) << int{item};
    }

    // One row a preparation screen: what it does through the menu, and what it changed. The
    // shop (buy and sell), the hiring and the class change add their rows here.
    struct Row {
        const char* name;
        std::function<bool(PreparationRun&)> act;
        std::function<void(const PartyState& before)> check;
    };
    const uint8_t better_sword = demo::DEMO_SUPPLIED_ITEMS[1];
    const uint8_t sword = demo::DEMO_SUPPLIED_ITEMS[0];
    const std::vector<Row> rows = {
        {"the hero takes the better sword",
         [&](PreparationRun& t) { return t.equip_weapon(0, better_sword); },
         [&](const PartyState& before) {
             EXPECT_EQ(unit_table[0].equipment[0], better_sword);
             EXPECT_EQ(hero_table[0].equipment[0], better_sword);
             EXPECT_EQ(item_store[store_entry_of(better_sword)].owner, unit_table[0].character_id);
             EXPECT_EQ(money, before.money);
             EXPECT_GT(ITEM_UnitStatTotal(0, 255, 255, 0), 0);
         }},
        {"the second hero takes the plain sword",
         [&](PreparationRun& t) { return t.equip_weapon(1, sword); },
         [&](const PartyState& before) {
             EXPECT_EQ(unit_table[1].equipment[0], sword);
             EXPECT_EQ(hero_table[unit_table[1].character_id].equipment[0], sword);
             EXPECT_EQ(item_store[store_entry_of(sword)].owner, unit_table[1].character_id);
             EXPECT_EQ(unit_table[0].equipment[0], before.units[0].equipment[0]);
         }},
    };
    for (const Row& r : rows) {
        const PartyState before = party_now();
        ASSERT_TRUE(r.act(*this)) << r.name;
        r.check(before);
    }
    const PartyState prepared = party_now();
    const int16_t hero_attack = ITEM_UnitStatTotal(0, 255, 255, 0);

    // Placing the three heroes and the sortie; the battle's first turn keeps what was prepared.
    ASSERT_TRUE(deploy_all_and_sortie());
    ASSERT_TRUE(talk_until([] { return flow_step == FLOW_ORDERS_RESUME; }));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 5; ++j) {
            EXPECT_EQ(unit_table[i].equipment[j], prepared.units[i].equipment[j]) << i << "/" << j;
            EXPECT_EQ(hero_table[i].equipment[j], prepared.heroes[i].equipment[j]) << i << "/" << j;
        }
    for (int i = 0; i < ITEM_STORE_SIZE; ++i) {
        EXPECT_EQ(item_store[i].item_id, prepared.store[i].item_id) << i;
        EXPECT_EQ(item_store[i].owner, prepared.store[i].owner) << i;
    }
    EXPECT_EQ(money, prepared.money);
    EXPECT_EQ(ITEM_UnitStatTotal(0, 255, 255, 0), hero_attack);
}

}  // namespace
}  // namespace e2e
