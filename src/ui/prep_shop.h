#pragma once
// The shop of the preparation: buying items of the stage's stock into the party's item store and
// selling owned items back, for the party's money.
#include <cstdint>

struct WindowBox;

// Steps of shop_state.step.
enum : uint8_t {
    SHOP_SETUP = 0,
    SHOP_TEXTS = 1,
    SHOP_DRAW = 2,
    SHOP_MENU = 3,
    SHOP_LEAVE = 4,
    SHOP_SELL_BUILD = 5,
    SHOP_SELL_DETAILS = 6,
    SHOP_SELL_DRAW = 7,
    SHOP_SELL_INPUT = 8,
    SHOP_SELL_BACK = 9,
    SHOP_SELL_CONFIRM_OPEN = 10,
    SHOP_SELL_CONFIRM_ASK = 11,
    SHOP_BUY_BUILD = 13,
    SHOP_BUY_DRAW = 14,
    SHOP_BUY_INPUT = 15,
    SHOP_BUY_BACK = 16,
    SHOP_BUY_FULL = 18,
    SHOP_BUY_CONFIRM_OPEN = 19,
    SHOP_BUY_CONFIRM_ASK = 20,
    SHOP_BUY_FULL_AFTER = 21,
};

constexpr int SHOP_SELL_ROWS = 10;
constexpr int SHOP_BUY_ROWS = 8;
// The commanders frame holds two columns of eight.
constexpr int SHOP_COMMANDER_SLOTS = 16;
constexpr int SHOP_SECRET_LENGTH = 5;

struct ShopState {
    uint8_t step;
    uint8_t menu_cursor;
    uint8_t sell_page, sell_row, sell_pages;
    uint16_t owned_count;  // 0..256
    uint8_t buy_page, buy_row, buy_pages;
    uint16_t buy_count;
    uint8_t chosen;  // store index (selling) or item id (buying)
    uint8_t store_empty;
    uint8_t secret_step;
    uint16_t last_pad;
};
extern ShopState shop_state;
// Store indices of the sell list or item ids of the buy list.
extern uint8_t shop_list[256];
extern const uint16_t shop_secret_sequence[SHOP_SECRET_LENGTH];

extern WindowBox shop_menu_box;
extern WindowBox shop_sell_list_box;
extern WindowBox shop_sell_price_box;
extern WindowBox shop_holder_box;
extern WindowBox shop_buy_list_box;
extern WindowBox shop_buy_price_box;
extern WindowBox shop_category_box;
extern WindowBox shop_confirm_box;

// What a sale pays for an item of the price: three quarters of it, the fraction dropped.
uint32_t shop_sale_price(uint16_t price);
// Ids 11, 12, 13, 47 and 48 are never bought back.
bool shop_item_unsellable(uint8_t item);
// Whether the stock offers the item: its bit is set and it is an item of the table.
bool shop_item_stocked(uint8_t item);

void SHOP_Init();
// One frame of the shop: 1 once the player has left it (the store is then sorted), else 0.
int SHOP_Main();
// 1 when every store entry holds an item.
int SHOP_StoreFullCheck();
// Every player commander's leader in the commanders frame, opaque when it can equip (or use)
// the item; mode 2 and 3 leave out the places a confirmation or a message covers, mode 1 those
// of the right half of each column.
void SHOP_UserSpriteDraw(uint8_t item, int mode);
// Every player commander's attack and defence change were it to take the item.
void SHOP_StatDiffDraw(uint8_t item);
// Money and four items for trying the shop out; nothing calls it.
void SHOP_DebugGift();
