// The equipment screen: the commander choice, dressing slot by slot from the item store, taking
// items off, items another hero wears, the class-change entry and using an item.
#include "ui/prep_equipment.h"

#include <gtest/gtest.h>

#include "combat/item_store.h"
#include "combat/item_table.h"
#include "map/unit_params.h"
#include "prep_fixture.h"
#include "ui/message_window.h"
#include "ui/preparation.h"
#include "ui/result_reports.h"

namespace {

using uitest::PrepFixture;

constexpr uint16_t CONFIRM = PAD_ALT;
constexpr uint16_t CANCEL = PAD_CTRL;
constexpr uint8_t SWORD = 2;

class Equipment : public PrepFixture {
protected:
    void SetUp() override {
        PrepFixture::SetUp();
        hero(0, 0);
        hero(2, 1);
        equip_state = EquipState{};
        prep_list_page = 0;
        PREP_EquipReset();
        for (int id = 1; id < ITEM_COUNT && !armour; ++id)
            if (ITEM_Category(static_cast<uint8_t>(id)) == ITEM_CAT_ARMOUR &&
                ITEM_CanEquip(0, static_cast<uint8_t>(id)))
                armour = static_cast<uint8_t>(id);
        ASSERT_EQ(ITEM_CanEquip(0, SWORD), 1);
        ASSERT_NE(armour, 0);
    }
    static int16_t step(uint16_t pressed = 0) {
        return frame([] { return PREP_EquipMain(); }, pressed);
    }
    // Frames until the screen waits at the step.
    static bool reach(uint8_t s, int limit = 20) {
        for (int i = 0; i < limit && equip_state.step != s; ++i) step();
        return equip_state.step == s;
    }
    // From the commander choice: the highlighted commander (down presses) in the mode.
    static void open_lists(int downs, int mode) {
        ASSERT_TRUE(reach(EQUIP_CHOOSE_INPUT));
        for (int i = 0; i < downs; ++i) step(PAD_DOWN);
        step(CONFIRM);
        ASSERT_TRUE(reach(EQUIP_MODE_INPUT));
        if (mode == EQUIP_MODE_USE) step(PAD_DOWN);
        step(CONFIRM);
        ASSERT_TRUE(reach(EQUIP_LIST_INPUT));
        ASSERT_EQ(equip_state.mode, mode);
    }
    // Moves the list cursor onto the store entry (or the "none" row for -1).
    static void point_at(int entry) {
        for (int i = 0; i < 10; ++i) {
            const int p = equip_state.page * 8 + equip_state.row;
            if ((entry < 0 && p == 0) || (p > 0 && equip_state.list[p] == entry)) return;
            step(PAD_DOWN);
            reach(EQUIP_LIST_INPUT);
        }
        FAIL() << "entry " << entry << " not listed";
    }
    static int32_t value_at(int x, int y) {
        const WindowItem* v = item_at(equip_value_box.items, x, y);
        return v ? *static_cast<const int32_t*>(v->data) : -999;
    }
    uint8_t armour = 0;
};

// Equipping a stored weapon moves it into the unit's and the hero record's slot and gives the
// store entry to the hero; confirming the worn item changes nothing and goes on.
TEST_F(Equipment, EquipFromStorageAndConfirmTheWornItem) {
    item_store[5] = {SWORD, ITEM_NO_OWNER};
    item_store[9] = {armour, ITEM_NO_OWNER};
    open_lists(0, EQUIP_MODE_EQUIP);
    EXPECT_EQ(equip_state.slot, 0);
    EXPECT_EQ(equip_state.count, 2) << "the none row and the sword";
    point_at(5);
    step(CONFIRM);
    EXPECT_EQ(unit_table[0].equipment[0], SWORD);
    EXPECT_EQ(hero_table[0].equipment[0], SWORD);
    EXPECT_EQ(item_store[5].owner, 0);
    EXPECT_EQ(equip_state.slot, 1) << "the armour slot next";
    ASSERT_TRUE(reach(EQUIP_LIST_INPUT));
    point_at(9);
    step(CONFIRM);
    EXPECT_EQ(unit_table[0].equipment[1], armour);
    EXPECT_EQ(item_store[9].owner, 0);
    // Back in the weapon slot the worn sword stands highlighted; confirming it keeps it.
    ASSERT_TRUE(reach(EQUIP_LIST_INPUT));
    step(CANCEL);
    ASSERT_TRUE(reach(EQUIP_LIST_INPUT));
    step(CANCEL);
    ASSERT_TRUE(reach(EQUIP_LIST_INPUT));
    ASSERT_EQ(equip_state.slot, 0);
    EXPECT_EQ(equip_state.row, 1);
    step(CONFIRM);
    EXPECT_EQ(unit_table[0].equipment[0], SWORD);
    EXPECT_EQ(item_store[5].owner, 0);
    EXPECT_EQ(equip_state.slot, 1);
}

// Confirming in every slot walks all five and returns to the commander choice; cancelling in
// the armour slot goes back to the weapon slot, in the weapon slot to the choice.
TEST_F(Equipment, SlotsWalkForwardAndCancelWalksBack) {
    open_lists(0, EQUIP_MODE_EQUIP);
    std::vector<int> slots;
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(reach(EQUIP_LIST_INPUT));
        slots.push_back(equip_state.slot);
        step(CONFIRM);  // the none row
    }
    EXPECT_EQ(slots, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(equip_state.step, EQUIP_LIST_END);
    EXPECT_TRUE(reach(EQUIP_CHOOSE_INPUT));
    EXPECT_EQ(equip_state.slot, 0);

    open_lists(0, EQUIP_MODE_EQUIP);
    step(CONFIRM);
    ASSERT_TRUE(reach(EQUIP_LIST_INPUT));
    ASSERT_EQ(equip_state.slot, 1);
    step(CANCEL);
    ASSERT_TRUE(reach(EQUIP_LIST_INPUT));
    EXPECT_EQ(equip_state.slot, 0);
    step(CANCEL);
    EXPECT_TRUE(reach(EQUIP_CHOOSE_INPUT));
    // Cancel in the choice leaves the screen.
    EXPECT_EQ(step(CANCEL), 1);
}

// Taking a weapon off through "없음" empties both slots and stores the weapon; the attack shown
// with the candidate is the attack without a weapon.
TEST_F(Equipment, TakingOffThroughNoneStoresTheItem) {
    unit_table[0].equipment[0] = SWORD;
    hero_table[0].equipment[0] = SWORD;
    item_store[3] = {SWORD, 0};
    open_lists(0, EQUIP_MODE_EQUIP);
    EXPECT_EQ(equip_state.row, 1) << "the worn sword first";
    point_at(-1);
    EXPECT_EQ(value_at(12, 1), ITEM_UnitStatTotal(0, 255, 255, 0)) << "the attack now";
    EXPECT_EQ(value_at(17, 1), ITEM_UnitStatTotal(0, 0, 0, 0)) << "the attack without";
    EXPECT_LT(value_at(17, 1), value_at(12, 1));
    EXPECT_EQ(value_at(12, 2), ITEM_UnitStatTotal(0, 255, 255, 1));
    step(CONFIRM);
    EXPECT_EQ(unit_table[0].equipment[0], 0);
    EXPECT_EQ(hero_table[0].equipment[0], 0);
    EXPECT_EQ(item_store[3].owner, ITEM_NO_OWNER);
    EXPECT_EQ(item_store[3].item_id, SWORD);
}

// An item another hero wears is listed in grey and refused.
TEST_F(Equipment, AnItemWornByAnotherHeroIsRefused) {
    unit_table[2].equipment[0] = SWORD;
    hero_table[1].equipment[0] = SWORD;
    item_store[4] = {SWORD, 1};
    open_lists(0, EQUIP_MODE_EQUIP);
    point_at(4);
    const WindowItem* row = item_at(equip_list_box.items, 3, 11);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->attribute, 12);
    step(CONFIRM);
    EXPECT_EQ(unit_table[0].equipment[0], 0);
    EXPECT_EQ(item_store[4].owner, 1);
    EXPECT_EQ(unit_table[2].equipment[0], SWORD);
    EXPECT_EQ(equip_state.slot, 0) << "nothing moves on";
}

// After a class change the screen opens in equip mode for the selected commander at once.
TEST_F(Equipment, AfterAClassChangeItOpensInEquipModeForTheCommander) {
    selected_commander = 2;
    equip_after_class_change = 1;
    equip_state.mode = EQUIP_MODE_USE;
    ASSERT_TRUE(reach(EQUIP_LIST_INPUT));
    EXPECT_EQ(equip_after_class_change, 0);
    EXPECT_EQ(equip_state.mode, EQUIP_MODE_EQUIP);
    EXPECT_EQ(selected_commander, 2);
    EXPECT_EQ(prep_list_page, 0);
    EXPECT_EQ(equip_state.commander_row, 1) << "the commander's place in the list";
}

// The shoulder buttons step to another commander only while the weapon slot is listed.
TEST_F(Equipment, ShoulderButtonsSwitchCommandersOnlyInTheWeaponSlot) {
    open_lists(0, EQUIP_MODE_EQUIP);
    EXPECT_EQ(selected_commander, 0);
    step(button_assign[BUTTON_R]);
    ASSERT_TRUE(reach(EQUIP_LIST_INPUT));
    EXPECT_EQ(selected_commander, 2);
    step(button_assign[BUTTON_L]);
    ASSERT_TRUE(reach(EQUIP_LIST_INPUT));
    EXPECT_EQ(selected_commander, 0);
    step(CONFIRM);
    ASSERT_TRUE(reach(EQUIP_LIST_INPUT));
    ASSERT_EQ(equip_state.slot, 1);
    step(button_assign[BUTTON_R]);
    EXPECT_EQ(selected_commander, 0);
}

// Using an item: the message, the report, and the store entry emptied.
TEST_F(Equipment, UsingAnItemAppliesItReportsAndEmptiesTheEntry) {
    constexpr uint8_t COMMAND_TONIC = 141;
    ASSERT_EQ(ITEM_UseCheck(0, COMMAND_TONIC), 1);
    item_store[7] = {COMMAND_TONIC, ITEM_NO_OWNER};
    const uint8_t before = hero_table[0].command_at;
    open_lists(0, EQUIP_MODE_USE);
    point_at(7);
    step(CONFIRM);
    ASSERT_EQ(equip_state.step, EQUIP_USE_MESSAGE);
    for (int i = 0; i < 30 && !(msg_window_state == MSG_WIN_WAITING && msg_wait_count >= 5); ++i)
        step();
    EXPECT_TRUE(message_shows((std::string(item_names[COMMAND_TONIC]) + "-" +
                               "\xbb\xe7\xbf\xeb\xc7\xd5\xb4\xcf\xb4\xd9\xa3\xae")
                                  .c_str()));
    step(CONFIRM);
    ASSERT_TRUE(reach(EQUIP_USE_REPORT, 40));
    EXPECT_GT(hero_table[0].command_at, before);
    for (int i = 0; i < 400 && equip_state.step == EQUIP_USE_REPORT; ++i)
        step(i % 10 == 9 ? CONFIRM : 0);
    EXPECT_EQ(item_store[7].item_id, ITEM_STORE_EMPTY);
    EXPECT_EQ(equip_state.mode, EQUIP_MODE_USE);
    EXPECT_TRUE(reach(EQUIP_LIST_INPUT));
    EXPECT_EQ(equip_state.count, 1) << "only the none row left";
}

}  // namespace
