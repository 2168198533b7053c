/*
 * Drives the preparation shop frame by frame with simulated pad presses and checks its menu,
 * buying, selling, stock and hidden button sequence. A frame sets the pad and calls SHOP_Main
 * once, which moves shop_state.step along; the tests then read that state, the window boxes, the
 * drawn cells, and the item store and money that the shop changes. Screen tests fill the store,
 * stock and money first and open the shop afterwards. Tests that loop over cases call SHOP_Init
 * and WIN_SystemReset before each one, so that no case starts from the step or the windows of the
 * one before. The price and stock rules are also called directly, without the screen.
 */
#include "ui/prep_shop.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "combat/item_store.h"
#include "combat/item_table.h"
#include "core/core.h"
#include "core/data_prepare.h"
#include "map/unit_records.h"
#include "prep_screens_fixture.h"
#include "ui/menu_cursor.h"
#include "ui/message_window.h"
#include "ui/text_tables.h"
#include "ui/window_boxes.h"
#include "ui/yes_no.h"

namespace {

using uitest::PAD_CANCEL;
using uitest::PAD_CONFIRM;
using uitest::PrepScreenFixture;

// Written as escaped bytes so that the source file's encoding does not matter. Two bytes make one
// Korean character, so a label of two characters is four bytes long.
const std::string BUY = "\xb1\xb8\xc0\xd4";     // "구입"
const std::string SELL = "\xb8\xc5\xb0\xa2";    // "매각"
const std::string NOBODY = "\xbe\xf8\xc0\xbd";  // "없음"
// The item kind the shop gives to rows and page marks that are not to be seen; a text that shows
// has kind 1.
constexpr uint8_t HIDDEN = 3;

// Item ids of the table the tests use: their prices are the table's own.
constexpr uint8_t ITEM_1530 = 1;      // armour, price 1530
constexpr uint8_t ITEM_USABLE = 175;  // the table's last id

// Wraps SHOP_Main so that frame, idle_until and answer can take it as their step. It returns 1 on
// the frame that leaves the shop and 0 while the shop stays open.
int shop() { return SHOP_Main(); }

// Replaces the whole stock rather than adding to it. An id is bit id % 32 of word id / 32, so 40
// sets bit 8 of word 1. The index is not checked, so an id must lie inside the bit words.
void stock(std::initializer_list<int> ids) {
    for (uint32_t& w : shop_stock_bits) w = 0;
    for (int id : ids) shop_stock_bits[id / 32] |= 1u << (id % 32);
}

// Seven right-aligned digits and a "p", hence the eight cells the callers read: 15300 becomes two
// blanks, "15300" and "p".
std::string money_text(int value) {
    char t[16];
    std::snprintf(t, sizeof t, "%7dp", value);
    return t;
}

// A test starts with an empty store, nothing in stock, no money and unit 0 as the one commander.
// The open helpers assert the step they reach, but a failed ASSERT leaves only the helper, not the
// test that called it.
class Shop : public PrepScreenFixture {
protected:
    // The base part has to come first: it saves the globals and empties the tables, and only then
    // is the shop initialised.
    void SetUp() override {
        PrepScreenFixture::SetUp();
        SHOP_Init();
    }
    // Opens the shop on its menu.
    void open() {
        // The first call after SHOP_Init, without input, is enough to bring up the menu.
        frame(shop);
        ASSERT_EQ(shop_state.step, SHOP_MENU);
    }
    // Opens the buy list from the menu.
    void open_buy() {
        // Buying is the first menu row, so confirm alone chooses it. Something must be in stock,
        // or the shop falls back to the menu and the assertion below fails.
        open();
        frame(shop, PAD_CONFIRM);
        ASSERT_EQ(shop_state.step, SHOP_BUY_INPUT);
    }
    // Selling is the second menu row, hence the step down. The store must hold at least one item,
    // since an empty one is refused.
    void open_sell() {
        open();
        frame(shop, PAD_DOWN);
        frame(shop, PAD_CONFIRM);
        ASSERT_EQ(shop_state.step, SHOP_SELL_INPUT);
    }
    // Adds each comparison as 0 or 1; an empty store gives 256.
    static int free_entries() {
        int n = 0;
        for (const ItemStoreEntry& e : item_store) n += e.item_id == ITEM_STORE_EMPTY;
        return n;
    }
    // Overwrites entries from 0 upwards as stored items that nobody wears. At most 256 fit, and
    // entries past the count keep what they held.
    static void fill_store(int entries, uint8_t item) {
        for (int i = 0; i < entries; ++i) item_store[i] = {item, ITEM_NO_OWNER};
    }
    // The item ids of the buy list's rows as drawn, and whether the page marks show.
    static std::vector<std::string> buy_rows() {
        // Reads the box's items, not the pixels. Row r is item 1 + r because item 0 is not a row,
        // and rows of another kind than text are skipped, so the result holds the current page
        // only.
        std::vector<std::string> rows;
        for (int r = 0; r < SHOP_BUY_ROWS; ++r) {
            const WindowItem& it = shop_buy_list_box.items[1 + r];
            if (it.kind == 1) rows.emplace_back(static_cast<const char*>(it.data));
        }
        return rows;
    }
};

// ---- Prices ----

TEST(ShopPrices, ASaleGivesThreeQuartersWithTheFractionDropped) {
    struct Case {
        uint16_t price;
        uint32_t paid;
    };
    // 1530 * 3 / 4 is 1147.5 and pays 1147; 3 pays 2 because 9 / 4 is 2.25. For 65535 the product
    // 196605 no longer fits 16 bits, so the multiplication has to be done in a wider type to give
    // 49151.
    for (const Case& c :
         {Case{0, 0}, Case{1, 0}, Case{3, 2}, Case{4, 3}, Case{1530, 1147}, Case{65535, 49151}})
        EXPECT_EQ(shop_sale_price(c.price), c.paid) << c.price;
}

TEST(ShopPrices, NeverSoldAreExactlyTheFiveIds) {
    // The counter is an int because a uint8_t would wrap before reaching 256 and the loop would
    // not end.
    for (int id = 0; id < 256; ++id) {
        const bool never = id == 11 || id == 12 || id == 13 || id == 47 || id == 48;
        EXPECT_EQ(shop_item_unsellable(static_cast<uint8_t>(id)), never) << id;
    }
}

// ---- Menu ----

TEST_F(Shop, MenuGreysBuyingWithAFullStoreAndSellingWithAnEmptyOne) {
    struct Case {
        const char* name;
        int owned;
        uint8_t buy_colour, sell_colour;
    };
    // The counts sit on both sides of the two limits: 0 and 1 for selling, 255 and 256 for buying.
    // Colour 12 is the greyed row, 7 the normal one.
    for (const Case& c : {Case{"empty", 0, 7, 12}, Case{"one", 1, 7, 7}, Case{"255", 255, 7, 7},
                          Case{"full", 256, 12, 7}}) {
        SCOPED_TRACE(c.name);
        // The entries of the case before are still there, and fill_store does not clear what lies
        // past its count.
        for (ItemStoreEntry& e : item_store) e = {ITEM_STORE_EMPTY, ITEM_NO_OWNER};
        fill_store(c.owned, 2);
        SHOP_Init();
        WIN_SystemReset();
        open();
        const WindowItem* it = shop_menu_box.items;
        EXPECT_EQ(static_cast<const char*>(it[0].data), BUY);
        EXPECT_EQ(static_cast<const char*>(it[1].data), SELL);
        EXPECT_EQ(it[0].attribute, c.buy_colour);
        EXPECT_EQ(it[1].attribute, c.sell_colour);
        EXPECT_EQ(shop_state.store_empty, c.owned == 0);
        EXPECT_EQ(SHOP_StoreFullCheck(), c.owned == 256);
        // The attribute alone does not prove what was drawn, so the label's pixels are compared as
        // well, in the expected colour.
        EXPECT_TRUE(
            layer_shows(shop_menu_box.x + 3, shop_menu_box.y + 1, BUY.c_str(), 4, c.buy_colour));
    }
}

TEST_F(Shop, SellingFromAnEmptyStoreIsRefusedAndTheMenuStays) {
    stock({2});
    open();
    frame(shop, PAD_DOWN);
    frame(shop, PAD_CONFIRM);
    // The refusal leaves both the step and the cursor alone, so the hand stays on the selling row.
    EXPECT_EQ(shop_state.step, SHOP_MENU);
    EXPECT_EQ(shop_state.menu_cursor, 1);
}

TEST_F(Shop, CancelLeavesWithTheStoreSorted) {
    // Out of order and with gaps between them. Leaving the shop must close the gaps and sort by
    // item id, and the owner of item 2 must move with it from entry 5 to entry 1.
    item_store[0] = {40, ITEM_NO_OWNER};
    item_store[5] = {2, 0};
    item_store[9] = {1, ITEM_NO_OWNER};
    open();
    EXPECT_EQ(frame(shop, PAD_CANCEL), 1);
    EXPECT_EQ(item_store[0].item_id, 1);
    EXPECT_EQ(item_store[1].item_id, 2);
    EXPECT_EQ(item_store[1].owner, 0);
    EXPECT_EQ(item_store[2].item_id, 40);
    EXPECT_EQ(item_store[3].item_id, ITEM_STORE_EMPTY);
    // Leaving also has to take the shop's windows off the layer.
    EXPECT_TRUE(layer_blank());
    // The next call opens the shop again.
    EXPECT_EQ(frame(shop), 0);
    EXPECT_EQ(shop_state.step, SHOP_MENU);
}

// ---- Stock ----

TEST_F(Shop, StockListsItemsOfTheTableInIdOrder) {
    name(character_names[0], "A");
    struct Case {
        const char* name;
        std::vector<int> bits;
        std::vector<int> listed;
    };
    // The listed order must come from the ids, not from the order in which bits were set. Ids 174
    // and 176 share word 5 as bits 14 and 16, so the end of the table falls inside a word and
    // skipping whole words would not be enough.
    const std::vector<Case> cases = {
        {"ascending", {40, 2, 1}, {1, 2, 40}},
        {"last id of the table", {175}, {175}},
        {"one past the table", {176}, {}},
        {"past the table with one inside", {255, 200, 176, 174}, {174}},
        {"item 0 names nothing", {0, 3}, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set by hand because stock() takes an initializer_list, and a vector does not convert to
        // one.
        for (uint32_t& w : shop_stock_bits) w = 0;
        for (int id : c.bits) shop_stock_bits[id / 32] |= 1u << (id % 32);
        SHOP_Init();
        WIN_SystemReset();
        open();
        frame(shop, PAD_CONFIRM);
        if (c.listed.empty()) {
            // Nothing to sell: the menu comes back.
            EXPECT_EQ(shop_state.step, SHOP_MENU);
            continue;
        }
        ASSERT_EQ(shop_state.step, SHOP_BUY_INPUT);
        ASSERT_EQ(shop_state.buy_count, c.listed.size());
        std::vector<std::string> want;
        for (int id : c.listed) want.emplace_back(item_names[id]);
        EXPECT_EQ(buy_rows(), want);
        for (std::size_t i = 0; i < c.listed.size(); ++i) EXPECT_EQ(shop_list[i], c.listed[i]);
    }
}

TEST_F(Shop, BuyListPagesHoldEightAndShowTheirMarks) {
    std::vector<int> ids;
    for (int id = 1; id <= 9; ++id) ids.push_back(id);
    for (uint32_t& w : shop_stock_bits) w = 0;
    // Nine items at eight to a page make two pages, the second with a single row.
    for (int id : ids) shop_stock_bits[0] |= 1u << id;
    open_buy();
    EXPECT_EQ(shop_state.buy_pages, 2);
    EXPECT_EQ(buy_rows().size(), 8u);
    // The pointer is read again after the page changes, so the checks below rely on the shop
    // rewriting this same array. The two page marks follow directly after the eight rows.
    const WindowItem* it = shop_buy_list_box.items;
    EXPECT_EQ(it[1 + SHOP_BUY_ROWS].kind, HIDDEN);  // "<"
    EXPECT_EQ(it[2 + SHOP_BUY_ROWS].kind, 1);       // ">"
    frame(shop, PAD_DOWN);
    frame(shop, PAD_DOWN);
    EXPECT_EQ(shop_state.buy_row, 2);
    frame(shop, PAD_RIGHT);
    EXPECT_EQ(shop_state.buy_page, 1);
    EXPECT_EQ(buy_rows(), std::vector<std::string>{item_names[9]});
    EXPECT_EQ(shop_state.buy_row, 0);  // kept inside the one row shown
    EXPECT_EQ(it[1 + SHOP_BUY_ROWS].kind, 1);
    EXPECT_EQ(it[2 + SHOP_BUY_ROWS].kind, HIDDEN);
    frame(shop, PAD_RIGHT);  // no page after the last
    EXPECT_EQ(shop_state.buy_page, 1);
    frame(shop, PAD_LEFT);
    EXPECT_EQ(shop_state.buy_page, 0);
}

// The hand beside the chosen row: the menu at (2, 5), both lists at (1, 1), the sell rows from
// cell (1, 3), the buy rows from cell (1, 4), two cells apart.
TEST_F(Shop, TheHandStandsBesideTheChosenRowOfTheMenuAndEachList) {
    auto hand_at = [](int x, int y) {
        compose();  // what earlier frames drew is gone
        // Every probe starts from the same count, however many frames ran before it.
        menu_hand_counter = 0;
        frame(shop);
        // Composed again so that the pixels read below contain the hand just drawn. They are read
        // through WindowFixture::frame by its full name, because the helper that runs one frame
        // has the same name and hides it.
        compose();
        // The hand's top-left pixel at the cell's, none above it or left of it.
        return WindowFixture::frame(x * 16, y * 16) == 0x201 &&
               WindowFixture::frame(x * 16, y * 16 - 1) != 0x201 &&
               WindowFixture::frame(x * 16 - 1, y * 16) != 0x201;
    };
    fill_store(3, ITEM_1530);
    stock({1, 2, 3, 4});
    open();
    frame(shop, PAD_DOWN);
    // The hand's cell is the box's corner plus the row's offset: the second menu row is at x 2 + 1
    // and y 5 + 1 + 2. Likewise the third buy row, checked last, is at y 1 + 4 + 2 * 2 = 9.
    EXPECT_TRUE(hand_at(3, 8));
    frame(shop, PAD_CONFIRM);
    ASSERT_EQ(shop_state.step, SHOP_SELL_INPUT);
    frame(shop, PAD_DOWN);
    EXPECT_TRUE(hand_at(2, 6));
    frame(shop, PAD_CANCEL);
    ASSERT_TRUE(idle_until(shop, [] { return shop_state.step == SHOP_MENU; }));
    // The menu kept its cursor on selling while the list was open, so it has to go up before
    // confirm means buying.
    frame(shop, PAD_UP);
    EXPECT_TRUE(hand_at(3, 6));
    frame(shop, PAD_CONFIRM);
    ASSERT_EQ(shop_state.step, SHOP_BUY_INPUT);
    frame(shop, PAD_DOWN);
    frame(shop, PAD_DOWN);
    EXPECT_TRUE(hand_at(2, 9));
}

// ---- Buying ----

TEST_F(Shop, BuyingAtTheMoneyAvailableAndOneShort) {
    const uint16_t price = item_record(ITEM_1530).price;
    ASSERT_EQ(price, 1530);
    struct Case {
        const char* name;
        uint32_t money;
        bool bought;
    };
    for (const Case& c : {Case{"exactly the price", price, true},
                          Case{"one short", price - 1u, false}, Case{"more", price + 7u, true}}) {
        SCOPED_TRACE(c.name);
        for (ItemStoreEntry& e : item_store) e = {ITEM_STORE_EMPTY, ITEM_NO_OWNER};
        // One entry is taken beforehand, so a purchase has to find the first free entry, 1,
        // instead of simply writing to entry 0.
        item_store[0] = {2, ITEM_NO_OWNER};
        money = c.money;
        stock({ITEM_1530});
        SHOP_Init();
        WIN_SystemReset();
        YESNO_Reset();
        open_buy();
        // The price and the money, both shown times ten.
        EXPECT_EQ(codes_at(10, 23, 8), money_text(price * 10));
        EXPECT_EQ(codes_at(10, 25, 8), money_text(static_cast<int>(c.money * 10)));
        frame(shop, PAD_CONFIRM);
        if (!c.bought) {
            EXPECT_EQ(shop_state.step, SHOP_BUY_INPUT);
            EXPECT_EQ(money, c.money);
            EXPECT_EQ(free_entries(), 255);
            continue;
        }
        // Confirming only opens the question; money and store change once it is answered with yes.
        ASSERT_EQ(shop_state.step, SHOP_BUY_CONFIRM_OPEN);
        answer(shop, true);
        EXPECT_EQ(shop_state.step, SHOP_BUY_INPUT);
        EXPECT_EQ(money, c.money - price);
        // The first free entry, in storage.
        EXPECT_EQ(item_store[1].item_id, ITEM_1530);
        EXPECT_EQ(item_store[1].owner, ITEM_NO_OWNER);
        EXPECT_EQ(free_entries(), 254);
        // The window must show the new amount without being reopened. With 1537 to start with, 7
        // is left and reads as 70.
        EXPECT_EQ(codes_at(10, 25, 8), money_text(static_cast<int>((c.money - price) * 10)));
    }
}

TEST_F(Shop, AnsweringNoLeavesMoneyAndStoreAndTheListOnItsPage) {
    for (uint32_t& w : shop_stock_bits) w = 0;
    for (int id = 1; id <= 10; ++id) shop_stock_bits[0] |= 1u << id;
    money = 100000;
    open_buy();
    frame(shop, PAD_RIGHT);
    frame(shop, PAD_DOWN);
    ASSERT_EQ(shop_state.buy_page, 1);
    ASSERT_EQ(shop_state.buy_row, 1);
    // While buying, chosen is an item id: page 1, row 1 is index 1 * 8 + 1 = 9 of the list, which
    // starts at id 1. While selling it is an entry of the store instead.
    EXPECT_EQ(shop_state.chosen, 10);
    frame(shop, PAD_CONFIRM);
    answer(shop, false);
    EXPECT_EQ(money, 100000u);
    EXPECT_EQ(free_entries(), 256);
    EXPECT_EQ(shop_state.buy_page, 1);
    EXPECT_EQ(shop_state.buy_row, 1);
}

TEST_F(Shop, AFullStoreRefusesEveryPurchaseWithTheMessage) {
    fill_store(256, 2);
    money = 100000;
    stock({40});
    open();
    EXPECT_EQ(shop_menu_box.items[0].attribute, 12);
    frame(shop, PAD_CONFIRM);
    ASSERT_EQ(shop_state.step, SHOP_BUY_INPUT);  // the list still opens
    frame(shop, PAD_CONFIRM);
    // The full store is noticed on confirm, before any question is asked, although the money would
    // be enough.
    EXPECT_EQ(shop_state.step, SHOP_BUY_FULL);
    frame(shop);
    EXPECT_TRUE(idle_until(shop, [] { return msg_window_state == MSG_WIN_WAITING; }));
    EXPECT_EQ(std::string(system_texts[65]),
              "\xbe\xc6\xc0\xcc\xc5\xdb \xb0\xa1\xb5\xe6\xc7\xd5\xb4\xcf\xb4\xd9");  // "아이템
                                                                                     // 가득합니다"
    for (int n = 0; n < 6; ++n) frame(shop);
    frame(shop, PAD_CONFIRM);
    EXPECT_TRUE(idle_until(shop, [] { return shop_state.step == SHOP_BUY_INPUT; }));
    EXPECT_EQ(money, 100000u);
    EXPECT_EQ(free_entries(), 0);
}

TEST_F(Shop, TheLastFreeEntryIsTakenAndThenTheStoreIsFull) {
    // Leaves entry 255 as the only free one, so the search has to reach the very end of the store.
    fill_store(255, 2);
    money = 1000;
    stock({ITEM_USABLE});
    open_buy();
    frame(shop, PAD_CONFIRM);
    answer(shop, true);
    EXPECT_EQ(item_store[255].item_id, ITEM_USABLE);
    EXPECT_EQ(money, 1000u - item_record(ITEM_USABLE).price);
    EXPECT_EQ(SHOP_StoreFullCheck(), 1);
    // The list is still open on the same item, so the second confirm meets the store that the
    // first purchase filled.
    frame(shop, PAD_CONFIRM);
    EXPECT_EQ(shop_state.step, SHOP_BUY_FULL);
}

TEST_F(Shop, TheCategoryWindowNamesTheItemsSlot) {
    const char* const texts[6] = {"\xb9\xab\xb1\xe2", "\xb0\xa9\xbf\xca", "\xb9\xe6\xc6\xd0",
                                  "\xc5\xf5\xb1\xb8", "\xb1\xe2\xc5\xb8", "\xa3\xad\xa3\xad"};
    // The first item of each category: weapon, armour, shield, helmet, other, usable ("－－").
    for (int c = 0; c < 6; ++c) {
        // Starts at 1 because id 0 names no item. The bound is tested first, so only ids of the
        // table are looked up, and a category without any item ends at ITEM_COUNT and fails the
        // assertion below.
        int item = 1;
        while (item < ITEM_COUNT && ITEM_Category(static_cast<uint8_t>(item)) != c) ++item;
        ASSERT_LT(item, ITEM_COUNT) << c;
        stock({item});
        SHOP_Init();
        WIN_SystemReset();
        open_buy();
        EXPECT_STREQ(static_cast<const char*>(shop_category_box.items[0].data), texts[c]) << c;
    }
}

TEST_F(Shop, StatChangesOfTheCommanderForTheItem) {
    UnitRecord& u = unit_table[0];
    u.class_code = 0;
    u.base_at = 20;
    u.base_df = 10;
    hero_table[0].abilities = 0xffffffff;  // may wear every type
    stock({2});
    open_buy();
    // The expected change is the unit's total with item 2 in its category minus the total with 255
    // for both item and category. The last argument picks the value: 0 for AT, 1 for DF.
    const int at =
        ITEM_UnitStatTotal(0, 2, ITEM_Category(2), 0) - ITEM_UnitStatTotal(0, 255, 255, 0);
    const int df =
        ITEM_UnitStatTotal(0, 2, ITEM_Category(2), 1) - ITEM_UnitStatTotal(0, 255, 255, 1);
    ASSERT_EQ(ITEM_CanEquip(0, 2), 1);
    // A change of zero would leave no sign to check.
    ASSERT_NE(at, 0);
    char want_at[8], want_df[8];
    // Padded on the left to the three cells of the field, so 5 reads " +5" and 12 reads "+12". A
    // DF change of zero is shown without a sign.
    std::snprintf(want_at, sizeof want_at, "%3s",
                  (at > 0 ? "+" + std::to_string(at) : std::to_string(at)).c_str());
    std::snprintf(want_df, sizeof want_df, "%3s",
                  (df > 0    ? "+" + std::to_string(df)
                   : df == 0 ? std::string(" 0")
                             : std::to_string(df))
                      .c_str());
    // Commander 0's place: "AT" at (24, 3), its change at (26, 3); "DF" and its change below.
    EXPECT_EQ(codes_at(26, 3, 3), want_at);
    EXPECT_EQ(codes_at(26, 4, 3), want_df);
}

TEST_F(Shop, NineteenCommandersFillTheFramesSixteenPlacesAndNoMore) {
    for (int i = 0; i < HERO_MAX; ++i) {
        UnitRecord& u = commander(i, i);
        u.base_at = 20;
        hero_table[i].abilities = 0xffffffff;
    }
    // The three past the frame's room could not wear the item: drawn anywhere, they would blank
    // the numbers of the place they took.
    for (int i = SHOP_COMMANDER_SLOTS; i < HERO_MAX; ++i) unit_table[i].character_id = 30;
    unit_table[HERO_MAX] = unit_table[0];
    unit_table[HERO_MAX].side = 2;  // another army's unit is no player commander
    stock({2});
    open_buy();
    const int at =
        ITEM_UnitStatTotal(0, 2, ITEM_Category(2), 0) - ITEM_UnitStatTotal(0, 255, 255, 0);
    const std::string shown = (at > 0 ? "+" : "") + std::to_string(at);
    // Pads to three cells by hand. The text must not be longer than that, because the unsigned
    // subtraction would wrap to a huge length.
    const std::string want = std::string(3 - shown.size(), ' ') + shown;
    for (int i = 0; i < SHOP_COMMANDER_SLOTS; ++i) {
        // Two columns of eight places, three cells apart in height: place 0 is at (26, 3), place 7
        // at (26, 24), place 8 at (35, 3).
        const int x = i < 8 ? 26 : 35, y = 3 + 3 * (i % 8);
        EXPECT_EQ(codes_at(x, y, 3), want) << i;
    }
    // A seventeenth place would continue the second column at y 3 + 3 * 8 = 27, so these cells
    // must stay blank.
    for (int y = 27; y < 30; ++y) EXPECT_EQ(codes_at(33, y, 6), "      ") << y;
}

TEST(ShopStock, OnlyItemsOfTheTableAreOnSale) {
    // With every bit set, only the range check of the function itself can keep id 0 and the ids
    // past the table out.
    for (uint32_t& w : shop_stock_bits) w = 0xffffffff;
    for (int id = 0; id < 256; ++id)
        EXPECT_EQ(shop_item_stocked(static_cast<uint8_t>(id)), id >= 1 && id < ITEM_COUNT) << id;
    for (uint32_t& w : shop_stock_bits) w = 0;
    EXPECT_FALSE(shop_item_stocked(ITEM_COUNT - 1));
    shop_stock_bits[(ITEM_COUNT - 1) / 32] = 1u << ((ITEM_COUNT - 1) % 32);
    EXPECT_TRUE(shop_item_stocked(ITEM_COUNT - 1));
    // This test runs without the fixture, so nothing puts the stock back; clearing it keeps the
    // bits from reaching later tests.
    for (uint32_t& w : shop_stock_bits) w = 0;
}

// ---- Selling ----

TEST_F(Shop, SellListShowsStoredItemsBeforeEquippedOnesWithTheirHolder) {
    name(character_names[0], "\xb0\xa1");  // hero 0's name
    // One entry of each kind: worn by hero 0, stored and sellable, stored but never sold.
    item_store[0] = {ITEM_1530, 0};
    item_store[3] = {2, ITEM_NO_OWNER};
    item_store[7] = {11, ITEM_NO_OWNER};
    open_sell();
    ASSERT_EQ(shop_state.owned_count, 3);
    // For selling, shop_list holds store entries and not item ids: the stored ones 3 and 7 in
    // entry order, then the worn one, 0.
    EXPECT_EQ(shop_list[0], 3);
    EXPECT_EQ(shop_list[1], 7);
    EXPECT_EQ(shop_list[2], 0);
    const WindowItem* it = shop_sell_list_box.items;
    struct Row {
        uint8_t item;
        uint8_t colour;
    };
    // Both kinds of refusal share the grey colour 12: the item that is never sold and the one
    // somebody wears.
    const Row rows[3] = {{2, 7}, {11, 12}, {ITEM_1530, 12}};
    for (int r = 0; r < 3; ++r) {
        EXPECT_STREQ(static_cast<const char*>(it[1 + r].data), item_names[rows[r].item]);
        EXPECT_EQ(it[1 + r].attribute, rows[r].colour);
    }
    EXPECT_EQ(it[4].kind, HIDDEN);
    // The price 122 gives 91 after the fraction is dropped, shown as 910.
    EXPECT_EQ(codes_at(29, 6, 8), money_text(static_cast<int>(shop_sale_price(122) * 10)));
    EXPECT_STREQ(static_cast<const char*>(shop_holder_box.items[1].data), NOBODY.c_str());
    frame(shop, PAD_DOWN);
    frame(shop, PAD_DOWN);
    EXPECT_STREQ(static_cast<const char*>(shop_holder_box.items[1].data), "\xb0\xa1");
    EXPECT_EQ(codes_at(29, 6, 8), money_text(1147 * 10));
}

TEST_F(Shop, SellingPaysAndEmptiesTheEntryRefusedOnesStay) {
    struct Case {
        const char* name;
        ItemStoreEntry entry;
        bool yes;
        bool sold;
    };
    for (const Case& c : {Case{"stored, yes", {ITEM_1530, ITEM_NO_OWNER}, true, true},
                          Case{"stored, no", {ITEM_1530, ITEM_NO_OWNER}, false, false},
                          Case{"equipped", {ITEM_1530, 0}, true, false},
                          Case{"never sold", {47, ITEM_NO_OWNER}, true, false}}) {
        SCOPED_TRACE(c.name);
        for (ItemStoreEntry& e : item_store) e = {ITEM_STORE_EMPTY, ITEM_NO_OWNER};
        item_store[4] = c.entry;
        item_store[9] = {2, ITEM_NO_OWNER};  // a second row keeps the list open after a sale
        money = 10;
        SHOP_Init();
        WIN_SystemReset();
        YESNO_Reset();
        open_sell();
        if (c.entry.owner != ITEM_NO_OWNER || c.entry.item_id == 47) {
            // Stored ones stand first: the refused entry is on row 1.
            frame(shop, PAD_DOWN);
            // An unowned item in entry 4 is listed before the one in entry 9, so it stands on row
            // 0 and the cursor goes back up. The worn item is listed after the stored one and
            // stays chosen on row 1.
            if (c.entry.owner == ITEM_NO_OWNER) frame(shop, PAD_UP);
        }
        ASSERT_EQ(shop_state.chosen, 4);
        frame(shop, PAD_CONFIRM);
        // Refused items never reach the question, so their yes in the table is not used.
        if (c.entry.owner != ITEM_NO_OWNER || c.entry.item_id == 47) {
            EXPECT_EQ(shop_state.step, SHOP_SELL_INPUT);
        } else {
            ASSERT_EQ(shop_state.step, SHOP_SELL_CONFIRM_OPEN);
            answer(shop, c.yes);
            EXPECT_EQ(shop_state.step, SHOP_SELL_INPUT);
        }
        EXPECT_EQ(money, c.sold ? 10u + 1147u : 10u);
        EXPECT_EQ(item_store[4].item_id, c.sold ? ITEM_STORE_EMPTY : c.entry.item_id);
        EXPECT_EQ(item_store[4].owner, c.sold ? ITEM_NO_OWNER : c.entry.owner);
        EXPECT_EQ(shop_state.owned_count, c.sold ? 1 : 2);
    }
}

TEST_F(Shop, SellingTheOnlyRowOfTheLastPageShowsThePageBefore) {
    // Ten rows make a page, so the eleventh item stands alone on the second one.
    fill_store(11, 2);
    open_sell();
    ASSERT_EQ(shop_state.sell_pages, 2);
    frame(shop, PAD_RIGHT);
    ASSERT_EQ(shop_state.sell_page, 1);
    ASSERT_EQ(shop_state.chosen, 10);
    frame(shop, PAD_CONFIRM);
    answer(shop, true);
    EXPECT_EQ(shop_state.sell_pages, 1);
    EXPECT_EQ(shop_state.sell_page, 0);
    // The page now shown is full: its tenth row is visible.
    EXPECT_EQ(shop_sell_list_box.items[1 + 9].kind, 1);
}

TEST_F(Shop, SellingTheLastItemReturnsToTheMenu) {
    item_store[0] = {2, ITEM_NO_OWNER};
    open_sell();
    frame(shop, PAD_CONFIRM);
    answer(shop, true);
    EXPECT_EQ(shop_state.step, SHOP_MENU);
    // The empty flag has to be refreshed by the sale itself, since the shop was not reopened.
    EXPECT_EQ(shop_state.store_empty, 1);
}

// ---- The hidden sequence ----

TEST_F(Shop, TheHiddenSequenceOpensTheWholeStockAndStartAddsMoney) {
    struct Case {
        const char* name;
        std::vector<uint16_t> presses;
        bool opened;
        uint32_t money;
    };
    // Taken from the shop's own table, so the test follows if the sequence changes.
    const uint16_t* m = shop_secret_sequence;
    const std::vector<Case> cases = {
        // The last chord holds Start; a press sharing any other of its bits completes too.
        {"exact masks", {m[0], m[1], m[2], m[3], m[4]}, true, 5120},
        {"last press without Start", {m[0], m[1], m[2], m[3], uint16_t(m[4] & ~0x0800)}, true, 0},
        {"a stray word between", {m[0], m[1], 0x0001, m[2], m[3], m[4]}, false, 0},
        {"four of five", {m[0], m[1], m[2], m[3]}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stock({2});
        money = 0;
        SHOP_Init();
        WIN_SystemReset();
        open();
        for (uint16_t p : c.presses) frame(shop, p);
        // The opened word lacks bits 0, 11, 12 and 13: id 0 is no item and the other three are
        // never sold. The stock set above holds only item 2, so a sequence that fails cannot match
        // it by chance.
        EXPECT_EQ(shop_stock_bits[0] == 0xFFFFC7FE, c.opened);
        EXPECT_EQ(money, c.money);
        if (c.opened) {
            // Word 5 starts at id 160, so its lower 16 bits reach exactly to 175, the last id of
            // the table.
            EXPECT_EQ(shop_stock_bits[5], 0x0000FFFFu);
            EXPECT_EQ(shop_stock_bits[6], 0u);
            EXPECT_EQ(shop_stock_bits[7], 0u);
        }
    }
}

TEST_F(Shop, DebugGiftAddsMoneyAndFourItems) {
    money = 1;
    SHOP_DebugGift();
    EXPECT_EQ(money, 5001u);
    // Pairs of store entry and item id. The gift lands in these entries although the store is
    // empty and entry 0 is free.
    const std::pair<int, uint8_t> want[] = {{3, 1}, {8, 14}, {13, 19}, {53, 141}};
    for (auto [entry, item] : want) {
        EXPECT_EQ(item_store[entry].item_id, item);
        EXPECT_EQ(item_store[entry].owner, ITEM_NO_OWNER);
    }
    EXPECT_EQ(free_entries(), 252);
}

}  // namespace
