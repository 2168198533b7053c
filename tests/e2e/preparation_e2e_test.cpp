// The preparation before the demo campaign's first battle through the real frame loop: each row
// of the table below works one screen of the menu (the shop, the equipment, the class change, the
// troop hiring), the unit records, the money and the item store show its change, and the battle
// starts with all of them.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "combat/item_store.h"
#include "combat/item_table.h"
#include "core/core.h"
#include "core/deployment.h"
#include "core/input_state.h"
#include "core/scenario_flow.h"
#include "core/turn_steps.h"
#include "demo_preparation.h"
#include "game_harness.h"
#include "map/class_tables.h"
#include "map/stage_setup.h"
#include "map/unit_records.h"
#include "platform/window.h"
#include "ui/prep_class_change.h"
#include "ui/prep_commanders.h"
#include "ui/prep_equipment.h"
#include "ui/prep_hiring.h"
#include "ui/prep_shop.h"
#include "ui/preparation.h"
#include "ui/window_boxes.h"
#include "ui/yes_no.h"

namespace e2e {
namespace {

// The party as the checks read it.
struct PartyState {
    // Unit and hero records are copied under the same index, so units[i] and heroes[i] come from
    // entry i of their two tables.
    UnitRecord units[3];
    HeroRecord heroes[3];
    // The whole store is kept, in entry order, so a later comparison notices a moved entry as well
    // as a changed count.
    ItemStoreEntry store[ITEM_STORE_SIZE];
    uint32_t money;
};

// Everything is copied by value, so the result stays as it was while later frames change the live
// tables. The test takes one copy before each table row and one more before the deployment.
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

// Gives the index of the first entry holding the item, whoever owns it, or -1 when there is none.
// With two equal swords in the store it finds the lower entry.
int store_entry_of(uint8_t item) {
    for (int i = 0; i < ITEM_STORE_SIZE; ++i)
        if (item_store[i].item_id == item) return i;
    return -1;
}

// Counts entries whether or not somebody wears them, so equipping an item leaves this number alone
// while buying and selling change it.
int stored(uint8_t item) {
    int n = 0;
    for (const ItemStoreEntry& e : item_store) n += e.item_id == item;
    return n;
}

// The owner is compared with a character id, not with a unit index; the checks pass
// unit_table[i].character_id for that reason.
int owned_by(uint8_t item, uint8_t owner) {
    int n = 0;
    for (const ItemStoreEntry& e : item_store) n += e.item_id == item && e.owner == owner;
    return n;
}

int stored_unowned(uint8_t item) { return owned_by(item, ITEM_NO_OWNER); }

// The helpers drive the menu with key presses and wait on the screens' own step variables. A
// helper returns false as soon as an expected step does not come, and the test stops there. They
// are public because the table's lambdas call them through a PreparationRun reference, which the
// class derived by TEST_F could not do with protected members.
class PreparationRun : public TitleGame {
public:
    void SetUp() override {
        TitleGame::SetUp();
        post(plat::MSG_MOUSEMOVE, 0, position(320, 240));
        step();
    }
    // Used both before a row is opened and after a screen is left, so a true result from a helper
    // that ends with it means the next one can start from the menu.
    bool menu_waits() {
        return run_until(
            [] {
                return flow_step == FLOW_PREPARATION && prep_state.menu_state == PREP_MENU_INPUT;
            },
            300);
    }
    // Opens the menu row's screen.
    bool open_row(int row) {
        // Rows used here: 0 hiring, 1 class change, 2 shop, 3 equipment, 5 deployment. Only Down
        // is pressed, so a row above the cursor is reached only if the cursor comes round to it
        // again, and the row must exist or the loop does not end. True means the confirm was sent;
        // the caller still waits for the screen's first input step.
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
        // The list shows pages of eight, so the index is page times 8 plus row: page 0, row 1 is
        // entry 1. The commander must be in the list for the loop to end.
        while (equip_state.commanders[prep_list_page * 8 + equip_state.commander_row] != unit)
            press(VK_CODE_DOWN);
        press(VK_CODE_MENU);
        if (!equip_waits(EQUIP_MODE_INPUT)) return false;
        press(VK_CODE_MENU);  // "장비"
        if (!equip_waits(EQUIP_LIST_INPUT) || equip_state.slot != 0) return false;
        // Row 0 is "없음"; the items follow.
        const int entry = store_entry_of(item);
        // The match is on the store index and not on the item id, which tells two equal swords
        // apart. Row 0 is excluded because it stands for no item.
        auto on_item = [entry] {
            return equip_state.row > 0 && equip_state.list[equip_state.row] == entry;
        };
        // At most ten steps down. The result of the wait may be ignored because on_item is tested
        // again after the loop.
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
        // This third cancel leaves the equipment screen itself.
        press(VK_CODE_CONTROL);
        return menu_waits();
    }
    // The yes/no question of a screen answered yes.
    bool yes() {
        // Waiting for YESNO_OPENING after the answer matters: it shows the question is over, so
        // the next call cannot take the old YESNO_CHOOSING for a new question.
        if (!run_until([] { return yesno_step == YESNO_CHOOSING; }, 100)) return false;
        press(VK_CODE_MENU);
        return run_until([] { return yesno_step == YESNO_OPENING; }, 100);
    }
    bool shop_waits(uint8_t s) {
        return run_until([s] { return shop_state.step == s; }, 100);
    }
    // The shop's buying list, the stock rows confirmed in turn and each purchase answered yes.
    bool buy(std::initializer_list<int> rows) {
        // The rows must be given in ascending order, since the cursor is only moved down. For {0,
        // 2} the first purchase needs no step and the second needs two. Giving the same row twice
        // would buy it twice.
        if (!open_row(2) || !shop_waits(SHOP_MENU)) return false;
        EXPECT_GE(window_save_depth(), 2);  // the title and the menu windows
        press(VK_CODE_MENU);
        if (!shop_waits(SHOP_BUY_INPUT)) return false;
        // Six entries match the six stocked ids the test checks. Box item 1 is the first stock
        // row, item 2, so box indexes run one ahead of list rows.
        EXPECT_EQ(shop_state.buy_count, 6);
        EXPECT_STREQ(static_cast<const char*>(shop_buy_list_box.items[1].data), item_names[2]);
        // Counts the steps already made. It is kept across purchases, which relies on the list
        // leaving its cursor in place after each one.
        int at = 0;
        for (int row : rows) {
            for (; at < row; ++at) press(VK_CODE_DOWN);
            // Confirms only when the row under the cursor and the item the shop has chosen agree.
            if (!shop_waits(SHOP_BUY_INPUT) || shop_list[shop_state.buy_row] != shop_state.chosen)
                return false;
            press(VK_CODE_MENU);
            if (!yes() || !shop_waits(SHOP_BUY_INPUT)) return false;
        }
        return leave_shop();
    }
    // The shop's selling list: the first unowned entry of the item sold.
    bool sell(uint8_t item) {
        if (!open_row(2) || !shop_waits(SHOP_MENU)) return false;
        press(VK_CODE_DOWN);
        press(VK_CODE_MENU);
        if (!shop_waits(SHOP_SELL_INPUT)) return false;
        // shop_list holds store indexes here, so the item and its owner are looked up through
        // item_store. Entries with an owner are passed over, which keeps a worn sword from being
        // sold in place of the spare one.
        int row = -1;
        for (int i = 0; i < shop_state.owned_count && row < 0; ++i)
            if (item_store[shop_list[i]].item_id == item &&
                item_store[shop_list[i]].owner == ITEM_NO_OWNER)
                row = i;
        // A row beyond the first SHOP_SELL_ROWS is refused rather than scrolled to.
        if (row < 0 || row >= SHOP_SELL_ROWS) return false;
        for (int i = 0; i < row; ++i) press(VK_CODE_DOWN);
        press(VK_CODE_MENU);
        if (!yes() || !shop_waits(SHOP_SELL_INPUT)) return false;
        return leave_shop();
    }
    // The first cancel goes from the buying or selling list to the shop's menu, the second from
    // there to the preparation menu.
    bool leave_shop() {
        press(VK_CODE_CONTROL);
        if (!shop_waits(SHOP_MENU)) return false;
        press(VK_CODE_CONTROL);
        return menu_waits();
    }
    // The class change to the second candidate; the equipment screen it opens left by cancel.
    bool change_class() {
        if (!open_row(1) || !run_until([] { return cchg_state.step == CCHG_INPUT; }, 100))
            return false;
        // The second candidate, class 121, is there because the test set its bit in class_options
        // beforehand; one Down reaches it.
        EXPECT_EQ(cchg_state.candidate_count, 2);
        EXPECT_EQ(cchg_state.candidates[1], 121);
        press(VK_CODE_DOWN);
        press(VK_CODE_MENU);
        if (!yes() || !run_until([] { return cchg_state.notice_step == 1; }, 100)) return false;
        press(VK_CODE_MENU);
        // The menu goes on to the new class's weapon slot of the same commander.
        if (!equip_waits(EQUIP_LIST_INPUT)) return false;
        EXPECT_EQ(equip_state.slot, 0);
        EXPECT_EQ(selected_commander, 0);
        // The class change raises this flag to ask for the equipment screen. Zero here means the
        // menu has taken the request.
        EXPECT_EQ(equip_after_class_change, 0);
        // The state is tested before each cancel, so none is sent once the menu is waiting again.
        // The eight extra frames give the screen time to react, and six cancels are the limit.
        for (int i = 0; i < 6 && !(prep_state.menu_state == PREP_MENU_INPUT &&
                                   prep_state.menu_sub == PREP_SUB_EQUIPMENT);
             ++i) {
            press(VK_CODE_CONTROL);
            step(8);
        }
        return menu_waits();
    }
    // Two soldiers of the first type the commander's class leads.
    bool hire_two(uint16_t* troop) {
        if (!open_row(0) || !run_until([] { return merc_state.step == MERC_MENU; }, 100))
            return false;
        press(VK_CODE_DOWN);
        press(VK_CODE_MENU);
        if (!run_until([] { return merc_state.step == MERC_TYPE_INPUT; }, 100)) return false;
        // A reference to the live record of the commander chosen last, which the equipment rows
        // before this one have set.
        const UnitRecord& hero = unit_table[selected_commander];
        int row = -1;
        for (int i = 0; i < merc_state.type_count && row < 0; ++i)
            if (MERC_TroopCheck(hero.character_id, hero.class_code, merc_type_list[i]) ==
                TROOP_LEADABLE)
                row = i;
        if (row < 0 || row >= MERC_TYPE_ROWS) return false;
        for (int i = 0; i < row; ++i) press(VK_CODE_DOWN);
        *troop = static_cast<uint16_t>(merc_type_list[row]);
        press(VK_CODE_MENU);
        if (!run_until([] { return merc_state.step == MERC_COUNT_INPUT; }, 100)) return false;
        // Each confirm on the first row adds one soldier, two in all; two steps down then reach
        // the row that closes the deal.
        press(VK_CODE_MENU);
        press(VK_CODE_MENU);
        press(VK_CODE_DOWN);
        press(VK_CODE_DOWN);
        press(VK_CODE_MENU);  // "결정"
        if (!run_until([] { return merc_state.step == MERC_MENU; }, 100)) return false;
        press(VK_CODE_CONTROL);
        return menu_waits();
    }
    // Both step numbers must match before a key is sent to the deployment list, and the list
    // passes through here again after each Down.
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
            // Only the first hero needs the menu row; after a placement the flow comes back to the
            // list by itself.
            if (hero == 0 && !open_row(5)) return false;
            if (!list_waits()) return false;
            while (prep_deploy_units[prep_list_page * 8 + prep_state.list_row] != hero) {
                press(VK_CODE_DOWN);
                if (!list_waits()) return false;
            }
            press(VK_CODE_MENU);
            if (!run_until([] { return flow_step == FLOW_DEPLOYMENT; }, 60)) return false;
            if (!run_until([] { return deploy_state == DEPLOY_CHOOSE; }, 150)) return false;
            // The confirm is held until the flow has returned to the preparation and released only
            // then.
            key_down(VK_CODE_MENU);
            if (!run_until([] { return flow_step == FLOW_PREPARATION; }, 5)) return false;
            key_up(VK_CODE_MENU);
        }
        if (!menu_waits()) return false;
        // Start raises the sortie question. The answer is awaited through the flow step instead of
        // yes(), because it takes the game out of the preparation.
        press(VK_CODE_RETURN);
        if (!run_until([] { return yesno_step == YESNO_CHOOSING; }, 60)) return false;
        press(VK_CODE_MENU);
        return run_until([] { return flow_step == FLOW_SORTIE; }, 60);
    }
};

// The rows build on each other and must stay in this order: the shop provides the spare sword, the
// last equipment row leaves commander 0 selected for the class change and the hiring, the new
// class decides which troops can be hired, and the sale needs a sword nobody wears.
TEST_F(PreparationRun, EachScreenChangesTheRecordsAndTheBattleStartsWithThem) {
    ASSERT_TRUE(new_game_to_preparation());
    // The talk part handed over the supplies, all in storage.
    for (uint8_t item : demo::DEMO_SUPPLIED_ITEMS) {
        const int e = store_entry_of(item);
        ASSERT_GE(e, 0) << int{item};
        EXPECT_EQ(item_store[e].owner, ITEM_NO_OWNER) << int{item};
    }

    // The prepared state of a party that has fought before: a purse, and the hero's archer
    // group (class 121, first of group 3) unlocked with its first troop (14, entry 12).
    money = 1000;
    hero_table[0].class_options |= 1u << 12;
    hero_table[0].troop_kinds |= 1u << 12;
    // The stage's stock as the scenario data gives it.
    for (int id : {2, 3, 40, 100, 122, 175})
        EXPECT_TRUE(shop_item_stocked(static_cast<uint8_t>(id))) << id;
    // An item outside the stock shows that the test above does not simply hold for every id.
    EXPECT_FALSE(shop_item_stocked(1));

    // One row a preparation screen: what it does through the menu, and what it changed.
    struct Row {
        const char* name;
        std::function<bool(PreparationRun&)> act;
        // Receives the party as it was just before the row, so it can prove what stayed the same
        // as well as what changed.
        std::function<void(const PartyState& before)> check;
    };
    const uint8_t better_sword = demo::DEMO_SUPPLIED_ITEMS[1];
    const uint8_t sword = demo::DEMO_SUPPLIED_ITEMS[0];
    // Counted before the first row runs; the later checks are all relative to these numbers.
    const int swords_supplied = stored(sword), item40_supplied = stored(40);
    // Filled in by the hiring row and read by its check and by the final ones. The lambdas hold it
    // by reference, so it has to outlive the table.
    uint16_t troop = NO_TROOP;
    const std::vector<Row> rows = {
        {"the shop sells a second sword and item 40",
         [](PreparationRun& t) {
             return t.buy({0, 2});
         },
         [&](const PartyState& before) {
             // Rows 0 and 2 cost 122 and 40, which takes the purse from 1000 to 838.
             EXPECT_EQ(money, before.money - 122u - 40u);
             EXPECT_EQ(stored(sword), swords_supplied + 1);
             EXPECT_EQ(stored_unowned(sword), swords_supplied + 1);
             EXPECT_EQ(stored(40), item40_supplied + 1);
             EXPECT_EQ(stored(better_sword), 1);
             for (int i = 0; i < 3; ++i) EXPECT_EQ(unit_table[i].equipment[0], 0) << i;
         }},
        {"the second hero takes a sword, the bought one's twin",
         [&](PreparationRun& t) { return t.equip_weapon(1, sword); },
         [&](const PartyState& before) {
             EXPECT_EQ(unit_table[1].equipment[0], sword);
             // Equipping has to show in three places: the unit record, the hero record found by
             // character id, and the owner of the store entry.
             EXPECT_EQ(hero_table[unit_table[1].character_id].equipment[0], sword);
             EXPECT_EQ(owned_by(sword, unit_table[1].character_id), 1);
             // One more than supplied after the purchase, less the one now worn.
             EXPECT_EQ(stored_unowned(sword), swords_supplied);
             EXPECT_EQ(unit_table[0].equipment[0], before.units[0].equipment[0]);
             EXPECT_EQ(selected_commander, 1);
             EXPECT_EQ(money, before.money);
         }},
        {"the hero takes the better sword",
         [&](PreparationRun& t) { return t.equip_weapon(0, better_sword); },
         [&](const PartyState& before) {
             EXPECT_EQ(unit_table[0].equipment[0], better_sword);
             EXPECT_EQ(hero_table[0].equipment[0], better_sword);
             EXPECT_EQ(owned_by(better_sword, unit_table[0].character_id), 1);
             EXPECT_EQ(unit_table[1].equipment[0], before.units[1].equipment[0]);
             EXPECT_EQ(money, before.money);
             // The class change and the hiring work on the commander chosen last.
             EXPECT_EQ(selected_commander, 0);
             EXPECT_GT(ITEM_UnitStatTotal(0, 255, 255, 0), 0);
         }},
        {"the hero becomes an archer", [](PreparationRun& t) { return t.change_class(); },
         [&](const PartyState& before) {
             EXPECT_EQ(unit_table[0].class_code, 121);
             EXPECT_EQ(hero_table[0].class_code, 121);
             // The change leaves no soldiers, so the two counted after the hiring are exactly the
             // two hired.
             EXPECT_EQ(unit_table[0].soldier_count, 0);
             EXPECT_EQ(unit_table[0].troop_class, 14);  // the one unlocked troop archers lead
             EXPECT_EQ(unit_table[1].class_code, before.units[1].class_code);
             EXPECT_EQ(money, before.money);
         }},
        {"the hero hires two soldiers", [&](PreparationRun& t) { return t.hire_two(&troop); },
         [&](const PartyState& before) {
             EXPECT_EQ(unit_table[0].troop_class, troop);
             EXPECT_EQ(unit_table[0].soldier_count, 2);
             EXPECT_EQ(money, before.money - 2 * troop_row(troop).hire_cost);
             EXPECT_EQ(unit_table[1].soldier_count, before.units[1].soldier_count);
         }},
        {"the shop buys back the spare sword", [&](PreparationRun& t) { return t.sell(sword); },
         [&](const PartyState& before) {
             // Integer arithmetic drops the half: 366 / 4 gives 91.
             EXPECT_EQ(money, before.money + 91u);  // 122 x 3 / 4
             EXPECT_EQ(stored(sword), swords_supplied);
             // Supplied plus one bought, less one worn and one sold.
             EXPECT_EQ(stored_unowned(sword), swords_supplied - 1);
             EXPECT_EQ(unit_table[1].equipment[0], sword);
             EXPECT_EQ(stored(40), item40_supplied + 1);
         }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Taken afresh for each row, so a check sees the change of its own row alone.
        const PartyState before = party_now();
        ASSERT_TRUE(r.act(*this));
        r.check(before);
    }
    const PartyState prepared = party_now();
    // Computed with the final equipment and class, to be compared with the same call once the
    // battle has begun.
    const int16_t hero_attack = ITEM_UnitStatTotal(0, 255, 255, 0);

    // Placing the three heroes and the sortie; the battle's first turn keeps what was prepared.
    ASSERT_TRUE(deploy_all_and_sortie());
    ASSERT_TRUE(talk_until([] { return flow_step == FLOW_ORDERS_RESUME; }));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 5; ++j) {
            EXPECT_EQ(unit_table[i].equipment[j], prepared.units[i].equipment[j]) << i << "/" << j;
            EXPECT_EQ(hero_table[i].equipment[j], prepared.heroes[i].equipment[j]) << i << "/" << j;
        }
    // Compared entry by entry, so the store must keep its order through the deployment and not
    // only its contents.
    for (int i = 0; i < ITEM_STORE_SIZE; ++i) {
        EXPECT_EQ(item_store[i].item_id, prepared.store[i].item_id) << i;
        EXPECT_EQ(item_store[i].owner, prepared.store[i].owner) << i;
    }
    EXPECT_EQ(money, prepared.money);
    EXPECT_EQ(ITEM_UnitStatTotal(0, 255, 255, 0), hero_attack);
    EXPECT_EQ(top_state, TOP_SCENARIO);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(unit_table[i].class_code, prepared.units[i].class_code) << i;
        EXPECT_EQ(hero_table[i].class_code, prepared.heroes[i].class_code) << i;
        EXPECT_EQ(unit_table[i].troop_class, prepared.units[i].troop_class) << i;
        EXPECT_EQ(unit_table[i].soldier_count, prepared.units[i].soldier_count) << i;
    }
    // Fixed values again, since the comparisons above only show that nothing changed after the
    // preparation.
    EXPECT_EQ(unit_table[0].class_code, 121);
    EXPECT_EQ(unit_table[0].troop_class, troop);
    EXPECT_EQ(unit_table[0].soldier_count, 2);
    // Only the bits of members 1 and 2, the two hired soldiers, are tested; the rest of the mask
    // is left open.
    EXPECT_EQ(unit_table[0].alive_mask & (member_bit_table[1] | member_bit_table[2]),
              member_bit_table[1] | member_bit_table[2]);
}

}  // namespace
}  // namespace e2e
