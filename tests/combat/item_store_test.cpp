/*
 * Checks the hero equipment rules and the shared item store through the ITEM_ functions: who may
 * wear or use an item, which entries a list shows and in what order, how the store is sorted, and
 * how worn items change a unit. The fixture empties the units, heroes and store before each test
 * and places one hero in unit 0; a test then writes just the fields its rule depends on and calls
 * the function by unit number. Worn items appear in up to three places, the unit's slots, the
 * hero's slots and the owner byte of a store entry, so tests fill those their function reads.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "combat/item_store.h"
#include "combat/item_table.h"
#include "core/core.h"
#include "globals_snapshot.h"
#include "map/class_tables.h"
#include "map/unit_records.h"
#include "map/unit_values.h"
#include "rule_table_snapshot.h"
#include "test_support.h"

namespace {

using testsupport::PrintTo;

// Row 5 also serves as tier 2 in the class-change tests, whose class lists hold the codes 3, 4, 5
// and 6 for tiers 0 to 3.
constexpr uint16_t HERO_CLASS = 5;
constexpr uint16_t TROOP = 4;

// Hero 0 leads unit 0 (class row 5, category 0); the rule tables, heroes, units and the store
// are restored after each test.
class ItemStoreTest : public ::testing::Test {
protected:
    // The snapshots are taken before the first write; taken later, they would hold the test's own
    // rows and the restore would bring those back.
    void SetUp() override {
        tables_.save();
        saved_.keep(hero_table);
        saved_.keep(money);
        class_table[HERO_CLASS] = ClassRecord{};
        class_table[HERO_CLASS].category = 0;
        class_table[HERO_CLASS].hp_percent = 100;
        class_table[HERO_CLASS].mp_percent = 100;
        // The refund for dismissed soldiers is checked against this price.
        troop_class_table[TROOP].hire_cost = 30;
        for (UnitRecord& u : unit_table) {
            u = UnitRecord{};
            u.flags = UNIT_F_EMPTY;
        }
        for (HeroRecord& h : hero_table) h = HeroRecord{};
        // Filling with 255 gives each entry the item id 255, an empty entry, and the owner 255,
        // worn by nobody. Zero would not do as the owner, since 0 is hero 0.
        std::memset(item_store, 255, sizeof item_store);
        // Comes after both clearing loops, which would otherwise wipe the unit and hero rows it
        // fills.
        hero(0, 0);
    }
    // The unit table and the store are not kept in saved_, so they are emptied here by hand
    // instead of being copied back.
    void TearDown() override {
        saved_.restore();
        tables_.restore();
        for (UnitRecord& u : unit_table) {
            u = UnitRecord{};
            u.flags = UNIT_F_EMPTY;
        }
        std::memset(item_store, 255, sizeof item_store);
    }

    // Rewrites the whole unit record, so a test sets flags, level or equipment after this call. In
    // the hero row only four fields are written: abilities, class_options and equipment keep what
    // an earlier step put there. A character of HERO_MAX or more gets a unit without a hero row,
    // as the table has no place for it.
    static UnitRecord& hero(int unit, uint16_t character) {
        UnitRecord& u = unit_table[unit];
        u = UnitRecord{};
        u.index = static_cast<uint8_t>(unit);
        u.character_id = character;
        u.class_code = HERO_CLASS;
        u.level = 10;
        u.troop_class = TROOP;
        if (character < HERO_MAX) {
            hero_table[character].class_code = HERO_CLASS;
            hero_table[character].troop_limit = 5;
            hero_table[character].hp_base = 40;
            hero_table[character].mp_base = 20;
        }
        return u;
    }

    // Returns positions in the store, not item ids. The buffer holds exactly one full store, and
    // the count is 16 bits wide because a full list has 256 entries, one more than a byte can
    // count.
    static std::vector<int> list(int mode, uint8_t unit) {
        uint8_t buf[ITEM_STORE_SIZE];
        const uint16_t n = ITEM_ListMake(mode, unit, buf);
        return std::vector<int>(buf, buf + n);
    }

private:
    testsupport::GlobalsSnapshot saved_;
    testsupport::RuleTableSnapshot tables_;
};

// The category goes into the shared class row, the abilities into the hero row and the flags into
// the unit record; abilities are ignored for a character without a hero row.
struct EquipCase {
    const char* name;
    uint8_t category;
    uint32_t abilities;
    uint16_t character;
    uint32_t flags;
    uint8_t item;
    int expected;
};

class CanEquip : public ItemStoreTest, public ::testing::WithParamInterface<EquipCase> {};

// Uses unit 1, and sets the flags after hero(), which clears them.
TEST_P(CanEquip, FollowsTypeAbilityAndOwnerRules) {
    const EquipCase& c = GetParam();
    class_table[HERO_CLASS].category = c.category;
    UnitRecord& u = hero(1, c.character);
    u.flags = c.flags;
    if (c.character < HERO_MAX) hero_table[c.character].abilities = c.abilities;
    EXPECT_EQ(ITEM_CanEquip(1, c.item), c.expected);
}

// Neighbouring cases differ in one input where possible. Katana 57 is refused to category 0 until
// ability bit 0x01 is set, while bow 49 stays refused with all six low bits set and needs category
// 5. Item 11 goes to characters 0, 6 and 13, item 13 to 0 and 16. Items 85, 87, 89, 100 and 106
// need UNIT_F_EQUIP_HERO; item 129 is refused with it. Item 0, an empty slot, passes even for a
// non-hero.
INSTANTIATE_TEST_SUITE_P(
    Rules, CanEquip,
    ::testing::Values(EquipCase{"NoItemAlways", 5, 0, 40, 0, 0, 1},
                      EquipCase{"NonHero", 0, 0, 40, 0, 2, 0},
                      EquipCase{"SwordByClass", 0, 0, 1, 0, 2, 1},
                      EquipCase{"KatanaWithoutRight", 0, 0, 1, 0, 57, 0},
                      EquipCase{"KatanaByAbility", 0, 0x01, 1, 0, 57, 1},
                      EquipCase{"BowHasNoAbility", 0, 0x3F, 1, 0, 49, 0},
                      EquipCase{"BowByClass", 5, 0, 1, 0, 49, 1},
                      EquipCase{"Item11ForCharacter6", 0, 0, 6, 0, 11, 1},
                      EquipCase{"Item12NotForCharacter1", 0, 0, 1, 0, 12, 0},
                      EquipCase{"Item13NotForCharacter6", 0, 0, 6, 0, 13, 0},
                      EquipCase{"Item13ForCharacter16", 0, 0, 16, 0, 13, 1},
                      EquipCase{"Item85NeedsTheFlag", 0, 0, 1, 0, 85, 0},
                      EquipCase{"Item85WithTheFlag", 0, 0, 1, UNIT_F_EQUIP_HERO, 85, 1},
                      // Every character and item the owner rules name.
                      EquipCase{"Item11ForCharacter0", 0, 0, 0, 0, 11, 1},
                      EquipCase{"Item11ForCharacter13", 0, 0, 13, 0, 11, 1},
                      EquipCase{"Item12ForCharacter13", 0, 0, 13, 0, 12, 1},
                      EquipCase{"Item11NotForCharacter12", 0, 0, 12, 0, 11, 0},
                      EquipCase{"Item13ForCharacter0", 0, 0, 0, 0, 13, 1},
                      EquipCase{"Item13NotForCharacter13", 0, 0, 13, 0, 13, 0},
                      EquipCase{"Item87NeedsTheFlag", 0, 0x3F, 1, 0, 87, 0},
                      EquipCase{"Item87WithTheFlag", 0, 0x3F, 1, UNIT_F_EQUIP_HERO, 87, 1},
                      EquipCase{"Item89NeedsTheFlag", 0, 0x3F, 1, 0, 89, 0},
                      EquipCase{"Item89WithTheFlag", 0, 0x3F, 1, UNIT_F_EQUIP_HERO, 89, 1},
                      EquipCase{"Item100NeedsTheFlag", 0, 0x3F, 1, 0, 100, 0},
                      EquipCase{"Item100WithTheFlag", 0, 0x3F, 1, UNIT_F_EQUIP_HERO, 100, 1},
                      EquipCase{"Item106NeedsTheFlag", 0, 0x3F, 1, 0, 106, 0},
                      EquipCase{"Item106WithTheFlag", 0, 0x3F, 1, UNIT_F_EQUIP_HERO, 106, 1},
                      EquipCase{"Item129NotWithTheFlag", 0, 0, 1, UNIT_F_EQUIP_HERO, 129, 0},
                      EquipCase{"Item129WithoutTheFlag", 0, 0, 1, 0, 129, 1},
                      EquipCase{"CategoryPastMasks", 40, 0, 1, 0, 2, 0},
                      EquipCase{"IdPastTable", 0, 0x3F, 1, 0, 200, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ItemStoreTest, UseChecksOfTheSimpleItems) {
    UnitRecord& u = unit_table[0];
    HeroRecord& h = hero_table[0];
    u.level = 1;
    EXPECT_EQ(ITEM_UseCheck(0, 138), 0);
    u.level = 2;
    EXPECT_EQ(ITEM_UseCheck(0, 138), 1);
    u.level = 99;
    EXPECT_EQ(ITEM_UseCheck(0, 139), 0);
    EXPECT_EQ(ITEM_UseCheck(0, 137), 0);
    // The two calls answer different questions: item 137 is of a usable kind, yet the check for
    // this unit at this moment refuses it.
    EXPECT_EQ(ITEM_IsUsable(0, 137), 1);
    h.troop_limit = 8;
    EXPECT_EQ(ITEM_UseCheck(0, 140), 0);
    h.troop_limit = 7;
    EXPECT_EQ(ITEM_UseCheck(0, 140), 1);
    h.command_at = 99;
    EXPECT_EQ(ITEM_UseCheck(0, 141), 0);
    h.base_df = 98;
    EXPECT_EQ(ITEM_UseCheck(0, 146), 1);
    // Each stat item at 98 and at its cap of 99, the others kept low.
    struct StatCase {
        uint8_t item;
        // A pointer to member lets one loop body set a different field for each item.
        uint8_t HeroRecord::*field;
    };
    for (const StatCase& c :
         {StatCase{141, &HeroRecord::command_at}, StatCase{142, &HeroRecord::command_df},
          StatCase{143, &HeroRecord::mp_base}, StatCase{144, &HeroRecord::base_at},
          StatCase{145, &HeroRecord::hp_base}, StatCase{146, &HeroRecord::base_df}}) {
        SCOPED_TRACE(int(c.item));
        // Resets the 99 left by the previous round. With the other five at 10, a check that read
        // the wrong field would still answer 1 at the cap and fail the test.
        h.command_at = h.command_df = h.mp_base = h.base_at = h.hp_base = h.base_df = 10;
        h.*c.field = 98;
        EXPECT_EQ(ITEM_UseCheck(0, c.item), 1);
        h.*c.field = 99;
        EXPECT_EQ(ITEM_UseCheck(0, c.item), 0);
    }
    EXPECT_EQ(ITEM_UseCheck(0, 2), 0);  // not a usable item
    EXPECT_EQ(ITEM_IsUsable(0, 5), 1);  // a weapon that casts
    EXPECT_EQ(ITEM_IsUsable(0, 2), 0);
    UnitRecord& other = hero(3, 30);
    other.level = 5;
    // Item 138 depends on the unit's level, so character 30 may use it at level 5; item 140, open
    // to hero 0 while the troop limit is below 8, is refused here.
    EXPECT_EQ(ITEM_UseCheck(3, 138), 1);
    EXPECT_EQ(ITEM_UseCheck(3, 140), 0);
}

// Item 147 changes into class group 0: usable when group 0 is on the class path, the unit is its
// tier 2 and a tier 3 exists.
TEST_F(ItemStoreTest, ClassChangeItemNeedsPathAndTier) {
    std::memset(hero_class_paths[0], 255, 8);
    hero_class_paths[0][2] = 0;
    // Each path entry owns four list places, one a tier, so entry 2 starts at 2 * 4 = 8. Places 8
    // to 11 get classes 3 to 6, which makes class 5 tier 2.
    for (int t = 0; t < 4; ++t) hero_class_lists[0][8 + t] = static_cast<int16_t>(3 + t);
    class_table[4].category = 0;
    unit_table[0].class_code = 5;  // tier 2 of entry 2
    EXPECT_EQ(ITEM_ClassUpCheck(0, 0), 1);
    EXPECT_EQ(ITEM_UseCheck(0, 147), 1);
    // Place 11 is tier 3 of entry 2; -1 there means no such tier, so there is nothing to change
    // into.
    hero_class_lists[0][11] = -1;
    EXPECT_EQ(ITEM_UseCheck(0, 147), 0);
    hero_class_lists[0][11] = 6;
    EXPECT_EQ(ITEM_UseCheck(0, 148), 0);  // group 13 is not on the path
    unit_table[0].class_code = 4;
    EXPECT_EQ(ITEM_UseCheck(0, 147), 0);
    EXPECT_EQ(ITEM_UseCheck(0, 164), 1);  // tier 1 of the entry of its own group
    unit_table[0].class_code = 5;
    EXPECT_EQ(ITEM_UseCheck(0, 164), 0);
}

TEST_F(ItemStoreTest, RunesOpenOnlyUnopenedPathEntries) {
    std::memset(hero_class_paths[0], 255, 8);
    hero_class_paths[0][3] = 0;  // item 165: rune group 0
    EXPECT_EQ(ITEM_UseCheck(0, 165), 1);
    // The opened bit of a path entry is four times its number: entry 3 gives bit 12.
    hero_table[0].class_options = 1u << 12;
    EXPECT_EQ(ITEM_UseCheck(0, 165), 0);
    hero_table[0].class_options = 0;
    EXPECT_EQ(ITEM_UseCheck(0, 166), 0);  // group 13 not on the path
    // Unit 1 gets the same character, whose path still holds group 0 with nothing opened, so only
    // the unit number can cause the refusal.
    hero(1, 0);
    EXPECT_EQ(ITEM_UseCheck(1, 165), 0);  // only the first unit record
    std::memset(hero_class_paths[12], 255, 8);
    hero_class_paths[12][0] = 24;  // item 175: rune group 24
    hero(2, 12);
    EXPECT_EQ(ITEM_UseCheck(2, 175), 1);
    EXPECT_EQ(ITEM_UseCheck(0, 175), 0);
}

// Every rune: 165 to 172 for the first unit record only, 173 to 175 for character 12 only, each
// usable while its group's path entry is unopened.
TEST_F(ItemStoreTest, EveryRuneOpensItsOwnGroup) {
    hero(2, 12);
    for (int item = 165; item <= 175; ++item) {
        SCOPED_TRACE(item);
        const int code =
            static_cast<uint8_t>(item_record(static_cast<uint8_t>(item)).stats[0].code);
        // Stops the test before a code outside the rune range is used to index rune_class_groups.
        ASSERT_GE(code, ISTAT_RUNE_FIRST);
        ASSERT_LE(code, ISTAT_RUNE_LAST);
        const uint8_t group = rune_class_groups[code - ISTAT_RUNE_FIRST];
        const bool first_hero = item <= 172;
        const int h = first_hero ? 0 : 12;
        const uint8_t unit = first_hero ? 0 : 2;
        // Leaves the item's own group as the sole path entry; clearing class_options below undoes
        // the bit set at the end of the previous round.
        std::memset(hero_class_paths[h], 255, 8);
        hero_class_paths[h][5] = group;
        hero_table[h].class_options = 0;
        EXPECT_EQ(ITEM_UseCheck(unit, static_cast<uint8_t>(item)), 1);
        EXPECT_EQ(ITEM_UseCheck(first_hero ? 2 : 0, static_cast<uint8_t>(item)),
                  0);  // the other hero
        // Entry 5 is marked opened by bit 5 * 4 = 20.
        hero_table[h].class_options = 1u << 20;
        EXPECT_EQ(ITEM_UseCheck(unit, static_cast<uint8_t>(item)), 0);
    }
}

// Every class-change item 147 to 163 is usable by a tier-2 hero of its group with a tier 3.
TEST_F(ItemStoreTest, EveryClassChangeItemNamesItsGroup) {
    for (int item = 147; item <= 163; ++item) {
        SCOPED_TRACE(item);
        int group = -1;
        // The class code may stand in any of the item's stats, so they are searched until one
        // falls in the range.
        for (const ItemStat& st : item_record(static_cast<uint8_t>(item)).stats) {
            const uint8_t code = static_cast<uint8_t>(st.code);
            if (code >= ISTAT_CLASS_ITEM_FIRST && code <= ISTAT_CLASS_ITEM_LAST) {
                group = class_item_groups[code - ISTAT_CLASS_ITEM_FIRST];
                break;
            }
        }
        // A group of -1 would be stored in the path as 255, the value of an unused entry.
        ASSERT_GE(group, 0);
        std::memset(hero_class_paths[0], 255, 8);
        hero_class_paths[0][1] = static_cast<uint8_t>(group);
        for (int t = 0; t < 4; ++t) hero_class_lists[0][4 + t] = static_cast<int16_t>(3 + t);
        unit_table[0].class_code = 5;
        EXPECT_EQ(ITEM_UseCheck(0, static_cast<uint8_t>(item)), 1);
        unit_table[0].class_code = 4;
        EXPECT_EQ(ITEM_UseCheck(0, static_cast<uint8_t>(item)), 0);
    }
}

TEST_F(ItemStoreTest, EquipmentListPutsWornFirstThenStoredThenOthers) {
    unit_table[0].equipment[0] = 2;
    // The owner byte is a character id, not a unit number: entry 1 below belongs to character 3,
    // who leads unit 1.
    hero(1, 3);
    item_store[0] = {3, 255};   // stored sword
    item_store[1] = {2, 3};     // worn by another hero
    item_store[2] = {2, 0};     // worn by this hero
    item_store[3] = {2, 255};   // stored copy
    item_store[4] = {57, 255};  // katana: class may not
    item_store[5] = {68, 255};  // armour
    item_store[6] = {137, 255};
    item_store[7] = {139, 255};
    item_store[8] = {138, 255};
    // Entry 2 is worn here, 0 and 3 are free, and 1 is worn by hero 3 and so comes last. The
    // katana is left out because this class may not wear it.
    EXPECT_EQ(list(0, 0), (std::vector<int>{2, 0, 3, 1}));
    // Mode 6 ignores the class rule, so the katana appears, but it leaves out what another hero
    // wears. Mode 8 below also drops this hero's own worn entry.
    EXPECT_EQ(list(6, 0), (std::vector<int>{2, 0, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(list(8, 0), (std::vector<int>{0, 3, 4, 5, 6, 7, 8}));
    unit_table[0].level = 1;
    // Item 138 is refused at level 1 yet still listed, behind item 139.
    EXPECT_EQ(list(5, 0), (std::vector<int>{7, 6, 8}));
    EXPECT_TRUE(list(7, 0).empty());
    EXPECT_TRUE(list(9, 0).empty());
}

// The list reaches the store's last entry, holds all 256 of a full store, and never more: a
// damaged hero wearing one sword in two slots matches every entry twice in mode 6.
TEST_F(ItemStoreTest, ListsReachTheLastEntryAndStopAtAFullStore) {
    std::vector<int> all(ITEM_STORE_SIZE);
    for (int i = 0; i < ITEM_STORE_SIZE; ++i) all[static_cast<size_t>(i)] = i;

    item_store[ITEM_STORE_SIZE - 1] = {2, 255};
    EXPECT_EQ(list(8, 0), (std::vector<int>{ITEM_STORE_SIZE - 1}));
    EXPECT_EQ(list(0, 0), (std::vector<int>{ITEM_STORE_SIZE - 1}));

    for (ItemStoreEntry& e : item_store) e = {2, 255};
    EXPECT_EQ(list(8, 0), all);
    EXPECT_EQ(list(0, 0), all);

    // Slot 0 alone matches 256 entries, the full buffer of list(); matches for slot 1 would be
    // written past its end if the list did not stop.
    unit_table[0].equipment[0] = 2;
    unit_table[0].equipment[1] = 2;
    for (ItemStoreEntry& e : item_store) e = {2, 0};
    EXPECT_EQ(list(6, 0), all);
}

// Mode 4 is the accessory slot: only accessories are offered, the worn one first.
TEST_F(ItemStoreTest, AccessoryListIsTheLastSlotsList) {
    uint8_t accessory = 0;
    // Takes the first accessory hero 0 may wear, so the test depends on no fixed id. Id 0 means no
    // item, hence the start at 1 and the use of 0 as "not found".
    for (int id = 1; id < ITEM_COUNT && !accessory; ++id)
        if (ITEM_Category(static_cast<uint8_t>(id)) == 4 &&
            ITEM_CanEquip(0, static_cast<uint8_t>(id)))
            accessory = static_cast<uint8_t>(id);
    ASSERT_NE(accessory, 0);
    unit_table[0].equipment[4] = accessory;
    item_store[0] = {2, 255};          // a stored sword
    item_store[1] = {accessory, 255};  // a stored accessory
    item_store[2] = {accessory, 0};    // the worn one
    EXPECT_EQ(list(4, 0), (std::vector<int>{2, 1}));
}

// The store's last entry takes part in the sort like any other.
TEST_F(ItemStoreTest, SortTakesTheLastEntryIn) {
    // Both entries lie behind 254 empty ones and in the wrong order, so the sort must move them to
    // the front and swap them.
    item_store[ITEM_STORE_SIZE - 1] = {7, 4};
    item_store[ITEM_STORE_SIZE - 2] = {9, 255};
    ITEM_StoreSort();
    EXPECT_EQ(item_store[0].item_id, 7);
    EXPECT_EQ(item_store[0].owner, 4);
    EXPECT_EQ(item_store[1].item_id, 9);
    EXPECT_EQ(item_store[2].item_id, 255);
    EXPECT_EQ(item_store[ITEM_STORE_SIZE - 1].item_id, 255);
}

TEST_F(ItemStoreTest, SortOrdersByIdWithEmptyEntriesLast) {
    item_store[0] = {5, 3};
    item_store[1] = {2, 255};
    item_store[2] = {255, 255};
    item_store[3] = {2, 1};
    ITEM_StoreSort();
    EXPECT_EQ(item_store[0].item_id, 2);
    EXPECT_EQ(item_store[1].item_id, 2);
    EXPECT_EQ(item_store[2].item_id, 5);
    EXPECT_EQ(item_store[2].owner, 3);
    EXPECT_EQ(item_store[3].item_id, 255);
    // The two entries of item 2 may come out in either order; the sum shows that both owners, 255
    // and 1, survived.
    EXPECT_EQ(item_store[0].owner + item_store[1].owner, 255 + 1);
}

TEST_F(ItemStoreTest, UnequipInvalidTakesOffOnlyWhatTheClassForbids) {
    UnitRecord& u = unit_table[0];
    u.equipment[0] = 57;  // katana without the right
    u.equipment[1] = 79;
    // The same items are entered in the unit, the hero and the store, since taking one off must
    // clear all three. Entry 2, another hero's katana, must keep its owner.
    hero_table[0].equipment[0] = 57;
    hero_table[0].equipment[1] = 79;
    item_store[0] = {57, 0};
    item_store[1] = {79, 0};
    item_store[2] = {57, 4};
    ITEM_UnequipInvalid(0);
    EXPECT_EQ(u.equipment[0], 0);
    EXPECT_EQ(hero_table[0].equipment[0], 0);
    EXPECT_EQ(item_store[0].owner, 255);
    EXPECT_EQ(item_store[2].owner, 4);
    EXPECT_EQ(u.equipment[1], 79);
    EXPECT_EQ(item_store[1].owner, 0);
}

TEST_F(ItemStoreTest, TroopLimitItemRaisesTheLimitAndItsLossDismisses) {
    UnitRecord& u = unit_table[0];
    u.soldier_count = 8;
    u.equipment[4] = 122;  // stat code 29
    ITEM_UnitRecalc(0);
    EXPECT_EQ(u.soldier_count, 8);
    // Read after the first recalculation, so only the loss of the item counts: the limit falls
    // back to 5, 8 - 5 = 3 soldiers go, and 3 * 30 = 90 is paid back.
    const uint32_t before = money;
    u.equipment[4] = 0;
    ITEM_UnitRecalc(0);
    EXPECT_EQ(u.soldier_count, 5);
    EXPECT_EQ(money, before + 3 * 30);
}

TEST_F(ItemStoreTest, RecalcMovesHpAndMpWithTheirMaxima) {
    UnitRecord& u = unit_table[0];
    // hero() sets hp_base in the hero row only; the unit's own copy is still 0 here.
    u.hp_base = 40;
    ITEM_UnitRecalc(0);
    const int max_hp = u.max_hp;
    ASSERT_GT(max_hp, 10);
    u.hp[0] = static_cast<uint8_t>(max_hp - 3);
    u.equipment[4] = 131;  // maximum HP +30
    ITEM_UnitRecalc(0);
    EXPECT_EQ(u.max_hp, UNIT_MaxHpGet(&u));
    // The hit points rise by as much as the maximum, so the 3 missing points stay missing.
    EXPECT_EQ(u.hp[0], u.max_hp - 3);
    u.hp[0] = 2;
    u.equipment[4] = 0;
    ITEM_UnitRecalc(0);
    EXPECT_EQ(u.max_hp, max_hp);
    // With a drop of 30, 2 - 30 = -28 would read as 228 in a byte.
    EXPECT_EQ(u.hp[0], 0);  // lowered with the maximum, not wrapped
}

TEST_F(ItemStoreTest, SummonSpellsFollowTheEquipment) {
    UnitRecord& u = unit_table[0];
    // Word 1 holds spells 32 to 63, so spell n is bit n - 32. A unit that knows nothing but
    // summons keeps them without any equipment.
    u.spells[1] = 1u << (46 - 32) | 1u << (54 - 32);  // only summons 46..54
    ITEM_SummonSpellSet(0);
    EXPECT_EQ(u.spells[1], 1u << (46 - 32) | 1u << (54 - 32));
    // With other spells present (40 and 32), the summons are rebuilt from the equipment: 47 has no
    // item behind it and goes, while item 88 brings 52.
    u.spells[1] = 1u << (40 - 32) | 1u << (47 - 32) | 1u;
    u.equipment[1] = 88;
    ITEM_SummonSpellSet(0);
    EXPECT_EQ(u.spells[1], 1u << (40 - 32) | 1u << (52 - 32) | 1u);
    u.equipment[0] = 46;
    u.equipment[2] = 97;
    u.equipment[4] = 115;
    ITEM_SummonSpellSet(0);
    EXPECT_EQ(u.spells[1],
              1u << (40 - 32) | 1u << (52 - 32) | 1u << (53 - 32) | 1u << (48 - 32) | 1u);
}

TEST_F(ItemStoreTest, StatTotalReplacesTheCandidateSlot) {
    UnitRecord& u = unit_table[0];
    u.base_at = 20;
    u.base_df = 10;
    u.equipment[0] = 2;   // attack +4
    u.equipment[1] = 72;  // attack +10, defence +10
    // After the unit come the candidate item, its slot and the stat, 0 for attack and 1 for
    // defence. Slot 5 lies past the last slot, so nothing is replaced: 20 + 4 + 10 = 34.
    EXPECT_EQ(ITEM_UnitStatTotal(0, 0, 5, 0), 34);
    // Item 3 takes the place of item 2 in slot 0 and adds 5 instead of 4: 20 + 5 + 10 = 35.
    EXPECT_EQ(ITEM_UnitStatTotal(0, 3, 0, 0), 35);
    // Item 0 in slot 1 empties it, which takes away the 10 of item 72 and leaves the base defence.
    EXPECT_EQ(ITEM_UnitStatTotal(0, 0, 1, 1), 10);
    EXPECT_EQ(ITEM_UnitStatTotal(0, 0, 5, 1), 20);
}

}  // namespace
