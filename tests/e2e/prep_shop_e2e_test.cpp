// The preparation of the demo campaign's first battle: the shop, the class change and the troop
// hiring run on the stage the real frame loop has set up, one screen frame at a time with the pad
// words as the main loop leaves them; then the deployment, the sortie and the first turn start
// with what they changed.
#include <functional>

#include "combat/item_store.h"
#include "combat/item_table.h"
#include "core/core.h"
#include "core/data_loader.h"
#include "core/data_prepare.h"
#include "core/deployment.h"
#include "core/event_interpreter.h"
#include "core/input_state.h"
#include "core/scenario_flow.h"
#include "core/turn_steps.h"
#include "game_harness.h"
#include "map/class_tables.h"
#include "map/map_cursor.h"
#include "map/stage_setup.h"
#include "map/unit_records.h"
#include "media/window_layer.h"
#include "platform/window.h"
#include "ui/hero_setup.h"
#include "ui/prep_class_change.h"
#include "ui/prep_hiring.h"
#include "ui/prep_shop.h"
#include "ui/preparation.h"
#include "ui/window_boxes.h"
#include "ui/yes_no.h"

namespace e2e {
namespace {

constexpr uint16_t CONFIRM = PAD_ALT;
constexpr uint16_t CANCEL = PAD_CTRL;

class PrepShop : public TitleGame {
protected:
    void SetUp() override {
        TitleGame::SetUp();
        post(plat::MSG_MOUSEMOVE, 0, position(320, 240));
        step();
        scenario_number = 1;
        scenario_part = 0;
        stage_result = 0;
        resume_kind = 0;
        play_mode = 1;
        flow_step = 0;
        DLOAD_Request(LOAD_BANK0_HALF2);
        top_state = TOP_SCENARIO_DATA_WAIT;
        // The name grid: Start moves the hand to the end cell, C asks, C answers yes.
        ASSERT_TRUE(run_until(
            [] { return event_phase == EVP_NAME_ENTRY && hero_setup_state.name_step == NAME_GRID; },
            3000));
        step(2);
        press(VK_CODE_RETURN);
        press(VK_CODE_MENU);
        ASSERT_TRUE(run_until([] { return hero_setup_state.name_step == NAME_ASK; }, 20));
        step(6);
        press(VK_CODE_MENU);
        ASSERT_TRUE(run_until([] { return hero_setup_state.name_step == NAME_DONE; }, 60));
    }
    void press(uint32_t vk) {
        key_down(vk);
        step();
        key_up(vk);
        step();
    }
    // Frames until the predicate holds, confirming every 12th frame (messages, questions).
    bool talk_until(const std::function<bool()>& done, int limit = 2000) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            if (i % 12 == 11)
                press(VK_CODE_MENU);
            else
                step();
        }
        return done();
    }
    // One frame of a preparation screen with the pad word newly pressed.
    static int screen(const std::function<int()>& s, uint16_t pressed = 0) {
        pad_pressed = pad_held = pressed;
        mouse_moved = 0;
        mouse_event = MOUSE_NONE;
        const int r = s();
        pad_pressed = pad_held = 0;
        return r;
    }
    static bool screen_until(const std::function<int()>& s, const std::function<bool()>& done,
                             int limit = 200) {
        for (int n = 0; n < limit && !done(); ++n) screen(s);
        return done();
    }
    static void yes(const std::function<int()>& s) {
        ASSERT_TRUE(screen_until(s, [] { return yesno_step == YESNO_CHOOSING; }));
        screen(s, CONFIRM);
        ASSERT_TRUE(screen_until(s, [] { return yesno_step == YESNO_OPENING; }));
    }
    // The sortie from the preparation: Start and yes in its menu, or at once where the stage
    // hands it back by itself.
    bool sortie() {
        for (int n = 0; n < 400 && flow_step == FLOW_PREPARATION; ++n) {
            if (yesno_step == YESNO_CHOOSING)
                press(VK_CODE_MENU);
            else if (n % 30 == 29)
                press(VK_CODE_RETURN);
            else
                step();
        }
        return flow_step != FLOW_PREPARATION;
    }
    static int stored(uint8_t item) {
        int n = 0;
        for (const ItemStoreEntry& e : item_store) n += e.item_id == item;
        return n;
    }
};

TEST_F(PrepShop, BuyChangeClassHireSellAndSortie) {
    // The talk part up to the battle's preparation.
    ASSERT_TRUE(talk_until([] { return flow_step == FLOW_PREPARATION; }, 3000));
    ASSERT_EQ(scenario_part, 1);
    // The stage's stock as the scenario data gives it.
    for (int id : {2, 3, 40, 100, 122, 175})
        EXPECT_TRUE(shop_item_stocked(static_cast<uint8_t>(id))) << id;
    EXPECT_FALSE(shop_item_stocked(1));
    // The prepared state of a party that has fought before: a purse, and the hero's archer
    // group (class 121, first of group 3) unlocked with its first troop (14, entry 12).
    money = 1000;
    hero_table[0].class_options |= 1u << 12;
    hero_table[0].troop_kinds |= 1u << 12;
    selected_commander = 0;
    const int item2_before = stored(2), item40_before = stored(40);

    // The shop: buy items 2 and 40 (rows 0 and 2 of the list).
    SHOP_Init();
    screen(SHOP_Main);
    ASSERT_EQ(shop_state.step, SHOP_MENU);
    EXPECT_GE(window_save_depth(), 2);  // the title and the menu windows
    screen(SHOP_Main, CONFIRM);
    ASSERT_EQ(shop_state.step, SHOP_BUY_INPUT);
    ASSERT_EQ(shop_state.buy_count, 6);
    EXPECT_STREQ(static_cast<const char*>(shop_buy_list_box.items[1].data), item_names[2]);
    screen(SHOP_Main, CONFIRM);
    yes(SHOP_Main);
    screen(SHOP_Main, PAD_DOWN);
    screen(SHOP_Main, PAD_DOWN);
    ASSERT_EQ(shop_state.chosen, 40);
    screen(SHOP_Main, CONFIRM);
    yes(SHOP_Main);
    EXPECT_EQ(money, 1000u - 122u - 40u);
    EXPECT_EQ(stored(2), item2_before + 1);
    EXPECT_EQ(stored(40), item40_before + 1);
    screen(SHOP_Main, CANCEL);
    EXPECT_EQ(screen(SHOP_Main, CANCEL), 1);

    // The class change to the hero's first choice.
    CCHG_Init();
    screen(CCHG_Main);
    ASSERT_EQ(cchg_state.candidate_count, 2);
    ASSERT_EQ(cchg_state.candidates[1], 121);
    screen(CCHG_Main, PAD_DOWN);
    screen(CCHG_Main, CONFIRM);
    yes(CCHG_Main);
    ASSERT_TRUE(screen_until(CCHG_Main, [] { return cchg_state.notice_step == 1; }));
    screen(CCHG_Main, CONFIRM);
    ASSERT_TRUE(screen_until(CCHG_Main, [] { return cchg_state.step == CCHG_LEAVE; }));
    EXPECT_EQ(screen(CCHG_Main), 1);
    EXPECT_EQ(unit_table[0].class_code, 121);
    EXPECT_EQ(hero_table[0].class_code, 121);
    EXPECT_EQ(unit_table[0].soldier_count, 0);
    EXPECT_EQ(unit_table[0].troop_class, 14);  // the one unlocked troop the archers lead
    EXPECT_EQ(equip_after_class_change, 1);
    equip_after_class_change = 0;
    const uint32_t after_change = money;

    // Hiring: two soldiers of a type the new class leads.
    MERC_Init();
    auto hire = [] { return MERC_Main(0); };
    ASSERT_TRUE(screen_until(hire, [] { return merc_state.step == MERC_MENU; }));
    screen(hire, PAD_DOWN);
    screen(hire, CONFIRM);
    screen(hire);
    ASSERT_EQ(merc_state.step, MERC_TYPE_INPUT);
    const UnitRecord& hero = unit_table[0];
    int row = -1;
    for (int i = 0; i < merc_state.type_count && row < 0; ++i)
        if (MERC_TroopCheck(hero.character_id, hero.class_code, merc_type_list[i]) ==
            TROOP_LEADABLE)
            row = i;
    ASSERT_GE(row, 0) << "the new class leads one of the hero's troops";
    ASSERT_LT(row, MERC_TYPE_ROWS);
    for (int i = 0; i < row; ++i) screen(hire, PAD_DOWN);
    const uint16_t troop = static_cast<uint16_t>(merc_type_list[row]);
    screen(hire, CONFIRM);
    screen(hire);
    ASSERT_EQ(merc_state.step, MERC_COUNT_INPUT);
    screen(hire, CONFIRM);
    screen(hire, CONFIRM);
    screen(hire, PAD_DOWN);
    screen(hire, PAD_DOWN);
    screen(hire, CONFIRM);  // "결정"
    const uint32_t price = troop_row(troop).hire_cost;
    EXPECT_EQ(hero.troop_class, troop);
    EXPECT_EQ(hero.soldier_count, 2);
    EXPECT_EQ(money, after_change - 2 * price);
    ASSERT_TRUE(screen_until(hire, [] { return merc_state.step == MERC_MENU; }));
    screen(hire, CANCEL);
    EXPECT_EQ(screen(hire), 1);

    // The shop again: sell one of the items 2.
    SHOP_Init();
    screen(SHOP_Main);
    screen(SHOP_Main, PAD_DOWN);
    screen(SHOP_Main, CONFIRM);
    ASSERT_EQ(shop_state.step, SHOP_SELL_INPUT);
    int sell_row = -1;
    for (int i = 0; i < shop_state.owned_count && sell_row < 0; ++i)
        if (item_store[shop_list[i]].item_id == 2 &&
            item_store[shop_list[i]].owner == ITEM_NO_OWNER)
            sell_row = i;
    ASSERT_GE(sell_row, 0);
    ASSERT_LT(sell_row, SHOP_SELL_ROWS);
    for (int i = 0; i < sell_row; ++i) screen(SHOP_Main, PAD_DOWN);
    const uint32_t before_sale = money;
    screen(SHOP_Main, CONFIRM);
    yes(SHOP_Main);
    EXPECT_EQ(money, before_sale + 91u);  // 122 x 3 / 4
    EXPECT_EQ(stored(2), item2_before);
    screen(SHOP_Main, CANCEL);
    EXPECT_EQ(screen(SHOP_Main, CANCEL), 1);
    const uint32_t purse = money;

    // Each hero placed on its square as the deployment choice hands it over, then the sortie.
    for (uint8_t h = 0; h < 3; ++h) {
        selected_commander = h;
        DEPLOY_Reset();
        flow_step = FLOW_DEPLOYMENT;
        cursor_enabled = 1;
        cursor_input_on = 1;
        ASSERT_TRUE(run_until([] { return deploy_state == DEPLOY_CHOOSE; }, 100)) << int{h};
        key_down(VK_CODE_MENU);
        ASSERT_TRUE(run_until([] { return flow_step != FLOW_DEPLOYMENT; }, 5)) << int{h};
        key_up(VK_CODE_MENU);
        if (h < 2) flow_step = FLOW_PREPARATION;
    }
    ASSERT_TRUE(sortie());
    ASSERT_TRUE(talk_until([] { return flow_step == FLOW_ORDERS_RESUME; }));

    // The battle starts with the changed records.
    EXPECT_EQ(top_state, TOP_SCENARIO);
    EXPECT_EQ(unit_table[0].class_code, 121);
    EXPECT_EQ(hero_table[0].class_code, 121);
    EXPECT_EQ(unit_table[0].troop_class, troop);
    EXPECT_EQ(unit_table[0].soldier_count, 2);
    EXPECT_EQ(unit_table[0].alive_mask & (member_bit_table[1] | member_bit_table[2]),
              member_bit_table[1] | member_bit_table[2]);
    EXPECT_EQ(money, purse);
    EXPECT_EQ(stored(40), item40_before + 1);
    EXPECT_EQ(stored(2), item2_before);
}

}  // namespace
}  // namespace e2e
