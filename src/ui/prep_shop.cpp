/*
 * Runs the shop as a step machine: SHOP_Main calls shop_step until a step ends the frame, and
 * input functions choose the following step. Both lists follow one path: a build step fills
 * shop_list and counts pages, a details function turns the chosen row into window items, a draw
 * step puts the windows up, and an input step waits for the player. A confirmed question then
 * changes money and item_store, and the list is built again from the store. Selling and buying
 * share shop_list, shop_state.chosen, the shown amounts and the confirm texts, so the details must
 * be prepared afresh before anything is drawn or confirmed.
 */
#include "ui/prep_shop.h"

#include <algorithm>

#include "combat/item_store.h"
#include "combat/item_table.h"
#include "core/core.h"
#include "core/data_prepare.h"
#include "core/input_state.h"
#include "map/unit_records.h"
#include "media/sound_control.h"
#include "ui/menu_cursor.h"
#include "ui/message_window.h"
#include "ui/options.h"
#include "ui/prep_commanders.h"
#include "ui/preparation.h"
#include "ui/text_tables.h"
#include "ui/unit_attributes.h"
#include "ui/window_boxes.h"
#include "ui/window_prims.h"
#include "ui/yes_no.h"

ShopState shop_state;
// Holds store indexes while selling but item ids while buying. Each build step refills it before
// its details function reads it, so entries from one list must not be carried into the other.
uint8_t shop_list[256];
const uint16_t shop_secret_sequence[SHOP_SECRET_LENGTH] = {7994, 1456, 3111, 3689, 2259};

namespace {

// A window item of this kind is skipped by the drawing: the row is hidden.
constexpr uint8_t ITEM_HIDDEN = 3;
constexpr uint8_t COLOR_NORMAL = 7;
constexpr uint8_t COLOR_TITLE = 6;
constexpr uint8_t COLOR_NAME = 5;
constexpr uint8_t COLOR_GREY = 12;
// Row 14 is also where SHOP_UserSpriteDraw would put places 4 and 12 (2 + 3 * 4 = 14), the two
// that mode 3 leaves out while the store-full message shows.
constexpr int MESSAGE_ROW = 14;
constexpr int TEXT_STORE_FULL = 65;
constexpr int YESNO_LAYOUT_SHOP = 5;
constexpr uint16_t PAD_START = PAD_ENTER;
// Every item 1..175 but 11, 12 and 13.
constexpr uint32_t SECRET_STOCK[8] = {0xFFFFC7FE, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF,
                                      0xFFFFFFFF, 0x0000FFFF, 0,          0};
constexpr uint32_t SECRET_MONEY = 5120;

const char* const text_shop = "\xb0\xa1\xb0\xd4";                                 // "가게"
const char* const text_buy = "\xb1\xb8\xc0\xd4";                                  // "구입"
const char* const text_sell = "\xb8\xc5\xb0\xa2";                                 // "매각"
const char* const text_sell_title = "\xbe\xc6\xc0\xcc\xc5\xdb \xb8\xc5\xb0\xa2";  // "아이템 매각"
const char* const text_owned = "\xbc\xd2\xc1\xf6 \xbe\xc6\xc0\xcc\xc5\xdb";  // "소지 아이템"
const char* const text_price = "\xb0\xa1\xb0\xdd";                           // "가격"
const char* const text_money = "\xbc\xd2\xc1\xf6\xb1\xdd";                   // "소지금"
const char* const text_holder = "\xc0\xe5\xba\xf1\xc0\xda";                  // "장비자"
const char* const text_nobody = "\xbe\xf8\xc0\xbd";                          // "없음"
const char* const text_buy_title = "\xbe\xc6\xc0\xcc\xc5\xdb \xb1\xb8\xc0\xd4";  // "아이템 구입"
const char* const text_sells_for =
    "\xc0\xbb \xb8\xc5\xb0\xa2\xc7\xd5\xb4\xcf\xb4\xd9\xa3\xae";  // "을 매각합니다．"
const char* const text_buy_ask = "\xc0\xbb \xb1\xb8\xc0\xd4\xc7\xd8\xb5\xb5";  // "을 구입해도"
const char* const category_texts[6] = {
    "\xb9\xab\xb1\xe2",  // "무기"
    "\xb0\xa9\xbf\xca",  // "갑옷"
    "\xb9\xe6\xc6\xd0",  // "방패"
    "\xc5\xf5\xb1\xb8",  // "투구"
    "\xb1\xe2\xc5\xb8",  // "기타"
    "\xa3\xad\xa3\xad",  // "－－"
};
const char* const text_prev = "<";
const char* const text_next = ">";
const char* const text_at = "AT";
const char* const text_df = "DF";

WindowItem title_items[2] = {{1, 1, 1, COLOR_NORMAL, text_shop}, {0, 0, 0, 0, nullptr}};
WindowItem menu_items[3];
WindowItem sell_title_items[2] = {{1, 3, 1, COLOR_TITLE, text_sell_title}, {0, 0, 0, 0, nullptr}};
// Room for the title, the rows, the two page marks and the end entry, in that order. The marks and
// END are placed by index after the rows, so a new entry needs a larger array and shifted indexes.
WindowItem sell_list_items[1 + SHOP_SELL_ROWS + 2 + 1];
WindowItem sell_price_items[5];
WindowItem holder_items[3];
WindowItem buy_list_items[1 + SHOP_BUY_ROWS + 2 + 1];
WindowItem buy_price_items[5];
WindowItem category_items[2];
WindowItem confirm_items[4];

// The price windows hold the addresses of these two amounts, not their values, so they must
// outlive the details functions that fill them. Both are in displayed units, ten times the stored
// ones.
int32_t shown_price = 0;
int32_t shown_money = 0;

constexpr WindowItem END = {0, 0, 0, 0, nullptr};

WindowBox title_box = {1, 2, 2, 10, 4, title_items, 0, 0};
WindowBox sell_title_box = {1, 20, 1, 18, 4, sell_title_items, 0, 0};
WindowBox commanders_box = {1, 20, 1, 19, 26, nullptr, 0, 0};

constexpr MenuCell menu_cells[2] = {{1, 1}, {1, 3}};
// Row r of the list is written at height 3 + 2r and column 3; these cells repeat the heights at
// column 1, left of the names. Move the texts in sell_details and these must move too. The buy
// cells do the same with 4 + 2r.
constexpr MenuCell sell_cells[SHOP_SELL_ROWS] = {{1, 3},  {1, 5},  {1, 7},  {1, 9},  {1, 11},
                                                 {1, 13}, {1, 15}, {1, 17}, {1, 19}, {1, 21}};
constexpr MenuCell buy_cells[SHOP_BUY_ROWS] = {{1, 4},  {1, 6},  {1, 8},  {1, 10},
                                               {1, 12}, {1, 14}, {1, 16}, {1, 18}};
MenuLayout menu_layout = {&shop_menu_box, 1, 2, menu_cells};
// The row count is only a starting value here: sell_details lowers it to the rows filled on the
// present page, so the cursor cannot move onto a hidden row. buy_details does the same for the buy
// layout.
MenuLayout sell_layout = {&shop_sell_list_box, 1, SHOP_SELL_ROWS, sell_cells};
MenuLayout buy_layout = {&shop_buy_list_box, 1, SHOP_BUY_ROWS, buy_cells};

bool confirm_pressed() { return button_pressed(BUTTON_CONFIRM); }
bool cancel_pressed() { return button_pressed(BUTTON_CANCEL); }
bool previous_pressed() { return button_pressed(BUTTON_L) || (pad_pressed & PAD_LEFT); }
bool next_pressed() { return button_pressed(BUTTON_R) || (pad_pressed & PAD_RIGHT); }
bool move_pressed() { return (pad_pressed & (PAD_UP | PAD_DOWN)) || mouse_moved; }

// An id past the table or an entry without a name gives an empty text, so a window item never gets
// a null text from here.
const char* item_name(uint8_t item) {
    return item < ITEM_COUNT && item_names[item] ? item_names[item] : "";
}

// The player commanders in unit-table order from unit 0, at most the frame's sixteen places.
int commanders(uint8_t out[SHOP_COMMANDER_SLOTS]) {
    // The full list is fetched into a buffer of its own size first, as it may be longer than the
    // sixteen places the caller provides; only then is it cut.
    uint8_t all[PREP_LIST_MAX];
    const int n = std::min(prep_commander_list(all), SHOP_COMMANDER_SLOTS);
    std::copy(all, all + n, out);
    return n;
}

// Places 0 to 7 fill the left column downwards and 8 to 15 the right, three rows apart. Place 10
// with top 2 lands in the right column at 2 + 3 * (10 - 8) = 8.
int8_t place_x(int i, int left, int right) { return static_cast<int8_t>(i < 8 ? left : right); }
int8_t place_y(int i, int top) { return static_cast<int8_t>(top + 3 * (i < 8 ? i : i - 8)); }

// Tells which places a window on top would cover. In mode 2, used with the confirm box, places 2,
// 3 and 4 stand at column 21 and rows 8, 11 and 14, inside the box's columns 6 to 27 and rows 8 to
// 15.
bool mode_leaves_out(int mode, int i) {
    switch (mode) {
    case 1: return i % 8 > 4;
    case 2: return i == 2 || i == 3 || i == 4 || i == 6 || i == 7 || i == 14 || i == 15;
    case 3: return i == 4 || i == 12;
    default: return false;
    }
}

bool store_has_item() {
    return std::any_of(std::begin(item_store), std::end(item_store),
                       [](const ItemStoreEntry& e) { return e.item_id != ITEM_STORE_EMPTY; });
}

// Fills two entries, whichever page is shown. A direction without a page is hidden rather than
// left out, so the marks keep their indexes and the end entry after them stays in place.
void page_marks(WindowItem* marks, int page, int pages, int8_t x, int8_t y) {
    marks[0] = {uint8_t(page > 0 ? 1 : ITEM_HIDDEN), x, y, COLOR_NORMAL, text_prev};
    marks[1] = {uint8_t(page + 1 < pages ? 1 : ITEM_HIDDEN), int8_t(x + 1), y, COLOR_NORMAL,
                text_next};
}

// ---- Menu ----

void menu_texts() {
    // Both choices start grey and are brightened when possible. The grey of buying is only a hint:
    // the list can still be opened with a full store, and buy_input refuses the purchase. An empty
    // store does block selling, through store_empty.
    menu_items[0] = {1, 3, 1, COLOR_GREY, text_buy};
    menu_items[1] = {1, 3, 3, COLOR_GREY, text_sell};
    menu_items[2] = END;
    if (store_has_item()) {
        menu_items[1].attribute = COLOR_NORMAL;
        shop_state.store_empty = 0;
    } else {
        shop_state.store_empty = 1;
    }
    if (!SHOP_StoreFullCheck()) menu_items[0].attribute = COLOR_NORMAL;
}

// The hidden pad sequence; true when the press completed it or was one of its whole chords, which
// take the frame: most of them hold the confirm or cancel bit, which the menu would act on.
bool secret_step(uint16_t pressed) {
    ShopState& s = shop_state;
    // Frames without a press must leave last_pad alone, or the pause between two chords would
    // break the sequence.
    if (pressed == 0) return false;
    if (s.secret_step >= SHOP_SECRET_LENGTH) s.secret_step = 0;
    bool advanced = false;
    if (pressed & shop_secret_sequence[s.secret_step]) {
        // One shared bit is enough to pass a step, but the press before must have been exactly the
        // previous chord. A step passed with a partial chord therefore falls back to 0 at the next
        // matching press, and that press is not tried as a new first chord.
        if (s.secret_step > 0 && s.last_pad != shop_secret_sequence[s.secret_step - 1]) {
            s.secret_step = 0;
        } else {
            // Only an exact chord takes the frame. A partial match also counts the step up but
            // returns false, so the menu still acts on the press.
            advanced = pressed == shop_secret_sequence[s.secret_step];
            ++s.secret_step;
        }
    }
    if (s.secret_step < SHOP_SECRET_LENGTH) {
        // Recorded for presses that match nothing too, so a stray press between two chords makes
        // the next comparison fail.
        s.last_pad = pressed;
        return advanced;
    }
    // Replaces the whole stock rather than adding to it; the buy list shows it at its next build,
    // as buy_list_make reads these bits each time.
    std::copy(std::begin(SECRET_STOCK), std::end(SECRET_STOCK), shop_stock_bits);
    s.secret_step = 0;
    se_play(528, 0);
    if (pressed & PAD_START) money += SECRET_MONEY;
    return true;
}

void menu_input() {
    ShopState& s = shop_state;
    // Must come before the confirm and cancel checks, since a chord of the sequence can contain
    // their bits and would otherwise open a list or leave the shop.
    if (secret_step(pad_pressed)) return;
    if (move_pressed())
        s.menu_cursor = static_cast<uint8_t>(MENU_CursorMove(&menu_layout, s.menu_cursor) & 1);
    if (confirm_pressed()) {
        if (s.menu_cursor == 0) {
            se_play(SOUND_DECIDE, 0);
            s.buy_page = 0;
            s.step = SHOP_BUY_BUILD;
            return;
        }
        if (s.store_empty) {
            se_play(SOUND_REFUSED, 0);
        } else {
            se_play(SOUND_DECIDE, 0);
            s.sell_page = 0;
            s.step = SHOP_SELL_BUILD;
            return;
        }
    } else if (cancel_pressed()) {
        se_play(SOUND_CANCEL, 0);
        s.step = SHOP_LEAVE;
        return;
    }
    MENU_HandPutRow(menu_layout, s.menu_cursor);
}

// ---- Selling ----

bool sell_entry_refused(uint8_t store_index) {
    // An item with an owner has to be taken off before it can be sold. The same test greys the row
    // in sell_details and refuses it in sell_input, so the colour and the behaviour agree.
    const ItemStoreEntry& e = item_store[store_index];
    return e.owner != ITEM_NO_OWNER || shop_item_unsellable(e.item_id);
}

// The owned entries, those in storage first, each part in store order; their number.
int sell_list_make() {
    int n = 0;
    // The first pass takes entries without an owner, the second the others. With entries 1 and 4
    // in storage and 0 and 2 owned, the list becomes 1, 4, 0, 2.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < ITEM_STORE_SIZE; ++i) {
            const ItemStoreEntry& e = item_store[i];
            if (e.item_id == ITEM_STORE_EMPTY) continue;
            if ((e.owner == ITEM_NO_OWNER) == (pass == 0)) shop_list[n++] = static_cast<uint8_t>(i);
        }
    return n;
}

void sell_details() {
    ShopState& s = shop_state;
    // Needs a list that is not empty and a page within range, both ensured by SHOP_SELL_BUILD.
    // With ten rows a page and 23 entries, page 2 starts at 20 and shows 3 rows; a cursor left on
    // row 7 is pulled back to row 2.
    const int first = s.sell_page * SHOP_SELL_ROWS;
    const int shown = std::min(SHOP_SELL_ROWS, s.owned_count - first);
    sell_list_items[0] = {1, 1, 1, COLOR_TITLE, text_owned};
    for (int r = 0; r < SHOP_SELL_ROWS; ++r) {
        WindowItem& it = sell_list_items[1 + r];
        if (r >= shown) {
            it = {ITEM_HIDDEN, 3, int8_t(3 + 2 * r), COLOR_NORMAL, ""};
            continue;
        }
        const uint8_t index = shop_list[first + r];
        it = {1, 3, int8_t(3 + 2 * r),
              uint8_t(sell_entry_refused(index) ? COLOR_GREY : COLOR_NORMAL),
              item_name(item_store[index].item_id)};
    }
    page_marks(&sell_list_items[1 + SHOP_SELL_ROWS], s.sell_page, s.sell_pages, 16, 1);
    sell_list_items[1 + SHOP_SELL_ROWS + 2] = END;
    sell_layout.rows = static_cast<int8_t>(std::max(shown, 1));
    if (s.sell_row >= shown) s.sell_row = static_cast<uint8_t>(std::max(shown - 1, 0));

    // While selling, chosen is an index into item_store, not an item id; the confirm step uses it
    // to pay for and empty that entry.
    s.chosen = shop_list[first + s.sell_row];
    const ItemStoreEntry& e = item_store[s.chosen];
    // Money and prices are stored in tens and multiplied only for display: a stored price of 50
    // sells for 37 and shows as 370. The calculation itself must stay in stored units.
    shown_price = static_cast<int32_t>(shop_sale_price(item_record(e.item_id).price) * 10);
    shown_money = static_cast<int32_t>(money * 10);
    sell_price_items[0] = {1, 2, 1, COLOR_NORMAL, text_price};
    sell_price_items[1] = {9, 9, 1, COLOR_NORMAL, &shown_price};
    sell_price_items[2] = {1, 2, 3, COLOR_NORMAL, text_money};
    sell_price_items[3] = {9, 9, 3, COLOR_NORMAL, &shown_money};
    sell_price_items[4] = END;
    holder_items[0] = {1, 1, 1, COLOR_NORMAL, text_holder};
    holder_items[1] = {1, 1, 3, COLOR_NAME,
                       e.owner == ITEM_NO_OWNER ? text_nobody : PARAM_NameGet(e.owner)};
    holder_items[2] = END;
}

void sell_draw() {
    WIN_Draw(&sell_title_box, 1);
    WIN_Draw(&shop_sell_list_box, 1);
    WIN_Draw(&shop_sell_price_box, 1);
    WIN_Draw(&shop_holder_box, 1);
}

void confirm_texts(uint8_t item, const char* line) {
    confirm_items[0] = {1, 1, 1, COLOR_TITLE, item_name(item)};
    confirm_items[1] = {1, 1, 3, COLOR_NORMAL, line};
    confirm_items[2] = {1, 1, 5, COLOR_NORMAL, system_texts[43]};
    confirm_items[3] = END;
}

// Turns the list page; true when it turned.
bool page_turn(uint8_t& page, int pages) {
    // Previous is tested first, so with both directions pressed it wins, except on the first page.
    // The row is kept as it is, and the details function pulls it back if the new page is shorter.
    if (previous_pressed() && page > 0) {
        se_play(SOUND_MOVE, 0);
        --page;
        return true;
    }
    if (next_pressed() && page + 1 < pages) {
        se_play(SOUND_MOVE, 0);
        ++page;
        return true;
    }
    return false;
}

void sell_input() {
    ShopState& s = shop_state;
    // One action is taken a frame, in the order confirm, page, move, cancel. Branches that change
    // the step return before the hand is placed, since the list is about to be drawn again.
    if (confirm_pressed()) {
        if (sell_entry_refused(s.chosen)) {
            se_play(SOUND_REFUSED, 0);
        } else {
            se_play(SOUND_DECIDE, 0);
            confirm_texts(item_store[s.chosen].item_id, text_sells_for);
            YESNO_Reset();
            s.step = SHOP_SELL_CONFIRM_OPEN;
            return;
        }
    } else if (page_turn(s.sell_page, s.sell_pages)) {
        s.step = SHOP_SELL_BUILD;
        return;
    } else if (move_pressed()) {
        s.sell_row = static_cast<uint8_t>(MENU_CursorMove(&sell_layout, s.sell_row));
        // A move goes back to the details because price, holder and the refusal test depend on the
        // chosen row; the list itself need not be built again.
        s.step = SHOP_SELL_DETAILS;
        return;
    } else if (cancel_pressed()) {
        se_play(SOUND_CANCEL, 0);
        s.step = SHOP_SELL_BACK;
        return;
    }
    MENU_HandPutRow(sell_layout, s.sell_row);
}

// ---- Buying ----

int buy_list_make() {
    int n = 0;
    // Walks the ids in order, so the list is sorted by item id, and shop_item_stocked drops those
    // not on sale.
    for (int id = 0; id < ITEM_COUNT; ++id)
        if (shop_item_stocked(static_cast<uint8_t>(id))) shop_list[n++] = static_cast<uint8_t>(id);
    return n;
}

void buy_details() {
    ShopState& s = shop_state;
    const int first = s.buy_page * SHOP_BUY_ROWS;
    const int shown = std::min(SHOP_BUY_ROWS, s.buy_count - first);
    buy_list_items[0] = {1, 1, 1, COLOR_TITLE, text_buy_title};
    for (int r = 0; r < SHOP_BUY_ROWS; ++r) {
        WindowItem& it = buy_list_items[1 + r];
        it = {uint8_t(r < shown ? 1 : ITEM_HIDDEN), 3, int8_t(4 + 2 * r), COLOR_NORMAL,
              r < shown ? item_name(shop_list[first + r]) : ""};
    }
    page_marks(&buy_list_items[1 + SHOP_BUY_ROWS], s.buy_page, s.buy_pages, 10, 3);
    buy_list_items[1 + SHOP_BUY_ROWS + 2] = END;
    buy_layout.rows = static_cast<int8_t>(std::max(shown, 1));
    if (s.buy_row >= shown) s.buy_row = static_cast<uint8_t>(std::max(shown - 1, 0));

    // While buying, chosen is the item id itself, not a store index as in selling.
    s.chosen = shop_list[first + s.buy_row];
    shown_price = static_cast<int32_t>(item_record(s.chosen).price * 10);
    shown_money = static_cast<int32_t>(money * 10);
    buy_price_items[0] = {1, 2, 1, COLOR_NORMAL, text_price};
    buy_price_items[1] = {9, 9, 1, COLOR_NORMAL, &shown_price};
    buy_price_items[2] = {1, 2, 3, COLOR_NORMAL, text_money};
    buy_price_items[3] = {9, 9, 3, COLOR_NORMAL, &shown_money};
    buy_price_items[4] = END;
    const uint8_t c = ITEM_Category(s.chosen);
    // A category above ITEM_CAT_USABLE gives an empty text instead of an index into
    // category_texts.
    category_items[0] = {1, 1, 1, COLOR_NORMAL, c <= ITEM_CAT_USABLE ? category_texts[c] : ""};
    category_items[1] = END;
    // The question is prepared for the row under the cursor each time, so buy_input only has to
    // open the box. Selling writes the same items when the player confirms.
    confirm_texts(s.chosen, text_buy_ask);
}

void buy_draw() {
    // The frame goes first, because the sprites and the AT and DF figures are placed inside it, at
    // columns 21 to 36 of its 20 to 38.
    WIN_Draw(&commanders_box, 0);
    SHOP_UserSpriteDraw(shop_state.chosen, 0);
    SHOP_StatDiffDraw(shop_state.chosen);
    WIN_Draw(&shop_buy_list_box, 1);
    WIN_Draw(&shop_buy_price_box, 1);
    WIN_Draw(&shop_category_box, 1);
}

int first_free_entry() {
    for (int i = 0; i < ITEM_STORE_SIZE; ++i)
        if (item_store[i].item_id == ITEM_STORE_EMPTY) return i;
    return -1;
}

void buy_input() {
    ShopState& s = shop_state;
    // The sprites are drawn again on each waiting frame, here and in the full and confirm steps,
    // while the windows are drawn once in buy_draw.
    SHOP_UserSpriteDraw(s.chosen, 0);
    if (confirm_pressed()) {
        // A full store is tested before the money, so a player lacking both gets the message; too
        // little money only gives the refusal sound and stays in the list.
        if (SHOP_StoreFullCheck()) {
            se_play(SOUND_REFUSED, 0);
            s.step = SHOP_BUY_FULL;
            return;
        }
        if (money < item_record(s.chosen).price) {
            se_play(SOUND_REFUSED, 0);
        } else {
            se_play(SOUND_DECIDE, 0);
            YESNO_Reset();
            s.step = SHOP_BUY_CONFIRM_OPEN;
            return;
        }
    } else if (page_turn(s.buy_page, s.buy_pages)) {
        s.step = SHOP_BUY_BUILD;
        return;
    } else if (move_pressed()) {
        s.buy_row = static_cast<uint8_t>(MENU_CursorMove(&buy_layout, s.buy_row));
        s.step = SHOP_BUY_BUILD;
        return;
    } else if (cancel_pressed()) {
        se_play(SOUND_CANCEL, 0);
        s.step = SHOP_BUY_BACK;
        return;
    }
    MENU_HandPutRow(buy_layout, s.buy_row);
}

// The yes/no question of a sale or a purchase, its yes sounding 514; true when answered.
bool shop_ask(uint8_t& answer) { return YESNO_WinYesSound(YESNO_LAYOUT_SHOP, 514, &answer) != 0; }

// The list windows come down and the list is built and drawn again.
void list_rebuild(uint8_t step) {
    WIN_LayerClear();
    shop_state.step = step;
}

// One step; true when the same frame goes on with the next step.
bool shop_step(int& result) {
    ShopState& s = shop_state;
    switch (s.step) {
    case SHOP_SETUP:
        WIN_LayerClear();
        s.menu_cursor = 0;
        s.secret_step = 0;
        s.step = SHOP_TEXTS;
        return true;
    case SHOP_TEXTS:
        menu_texts();
        s.step = SHOP_DRAW;
        return true;
    case SHOP_DRAW:
        WIN_Draw(&title_box, 1);
        WIN_Draw(&shop_menu_box, 1);
        MENU_CursorSet(&menu_layout);
        s.step = SHOP_MENU;
        return false;
    // A changed step continues in the same frame, so the next screen is built without waiting. The
    // other input steps return in the same way.
    case SHOP_MENU: menu_input(); return s.step != SHOP_MENU;
    case SHOP_LEAVE:
        WIN_LayerClear();
        ITEM_StoreSort();
        // The next call of SHOP_Main then starts from the beginning, after the store has been
        // sorted on the way out.
        s.step = SHOP_SETUP;
        result = 1;
        return false;

    case SHOP_SELL_BUILD:
        s.owned_count = static_cast<uint16_t>(sell_list_make());
        // Selling the last entry ends here: the menu texts are made again, and selling turns grey.
        if (s.owned_count == 0) {
            list_rebuild(SHOP_TEXTS);
            return true;
        }
        // Rounds up, so a partly filled page counts: with ten rows, 21 entries give (21 + 9) / 10
        // = 3 pages.
        s.sell_pages = static_cast<uint8_t>((s.owned_count + SHOP_SELL_ROWS - 1) / SHOP_SELL_ROWS);
        // A sale that emptied the last page shows the page before it.
        if (s.sell_page >= s.sell_pages) s.sell_page = static_cast<uint8_t>(s.sell_pages - 1);
        s.step = SHOP_SELL_DETAILS;
        return true;
    case SHOP_SELL_DETAILS:
        sell_details();
        WIN_LayerClear();
        s.step = SHOP_SELL_DRAW;
        return true;
    case SHOP_SELL_DRAW:
        sell_draw();
        MENU_CursorSet(&sell_layout);
        s.step = SHOP_SELL_INPUT;
        return false;
    case SHOP_SELL_INPUT: sell_input(); return s.step != SHOP_SELL_INPUT;
    case SHOP_SELL_BACK: list_rebuild(SHOP_TEXTS); return true;
    case SHOP_SELL_CONFIRM_OPEN:
        // Called again each frame until it reports that the box is open; only then is the question
        // asked.
        if (WIN_Open(&shop_confirm_box, window_anim_default)) s.step = SHOP_SELL_CONFIRM_ASK;
        return false;
    case SHOP_SELL_CONFIRM_ASK: {
        uint8_t answer = 0;
        if (!shop_ask(answer)) return false;
        if (answer == 1) {
            // The price has to be read before the next line empties the entry. It comes from the
            // same function as the shown price, so the player is paid what the window said.
            money += shop_sale_price(item_record(item_store[s.chosen].item_id).price);
            item_store[s.chosen] = {ITEM_STORE_EMPTY, ITEM_NO_OWNER};
        }
        // Runs for a refusal too, as the confirm box has to come down either way.
        list_rebuild(SHOP_SELL_BUILD);
        return true;
    }

    case SHOP_BUY_BUILD:
        s.buy_count = static_cast<uint16_t>(buy_list_make());
        if (s.buy_count == 0) {
            list_rebuild(SHOP_TEXTS);
            return true;
        }
        s.buy_pages = static_cast<uint8_t>((s.buy_count + SHOP_BUY_ROWS - 1) / SHOP_BUY_ROWS);
        if (s.buy_page >= s.buy_pages) s.buy_page = static_cast<uint8_t>(s.buy_pages - 1);
        buy_details();
        WIN_LayerClear();
        s.step = SHOP_BUY_DRAW;
        return true;
    case SHOP_BUY_DRAW:
        buy_draw();
        MENU_CursorSet(&buy_layout);
        s.step = SHOP_BUY_INPUT;
        return false;
    case SHOP_BUY_INPUT: buy_input(); return s.step != SHOP_BUY_INPUT;
    case SHOP_BUY_BACK: list_rebuild(SHOP_TEXTS); return true;
    case SHOP_BUY_FULL:
    case SHOP_BUY_FULL_AFTER:
        SHOP_UserSpriteDraw(s.chosen, 3);
        if (MSG_ShowTextId(TEXT_STORE_FULL, MESSAGE_ROW)) {
            // After the message, the plain full step returns to the list still on the screen. The
            // step reached from the confirm box builds the list again, because that question was
            // drawn over it.
            if (s.step == SHOP_BUY_FULL_AFTER) {
                list_rebuild(SHOP_BUY_BUILD);
                return true;
            }
            s.step = SHOP_BUY_INPUT;
        }
        return false;
    case SHOP_BUY_CONFIRM_OPEN:
        SHOP_UserSpriteDraw(s.chosen, 2);
        if (WIN_Open(&shop_confirm_box, window_anim_default)) s.step = SHOP_BUY_CONFIRM_ASK;
        return false;
    case SHOP_BUY_CONFIRM_ASK: {
        SHOP_UserSpriteDraw(s.chosen, 2);
        uint8_t answer = 0;
        if (!shop_ask(answer)) return false;
        if (answer == 1) {
            // buy_input has already turned away a full store, so an entry is normally found; the
            // place is looked up only now, when the item is really stored.
            const int entry = first_free_entry();
            const uint16_t price = item_record(s.chosen).price;
            if (entry < 0) {
                se_play(SOUND_REFUSED, 0);
                WIN_RectRestore();
                s.step = SHOP_BUY_FULL_AFTER;
                return false;
            }
            // The money is checked again: nothing may have left less than the price.
            if (money >= price) {
                money -= price;
                // The new item has no owner, so it goes to storage and appears in the first part
                // of the sell list.
                item_store[entry] = {s.chosen, ITEM_NO_OWNER};
            }
        }
        list_rebuild(SHOP_BUY_BUILD);
        return true;
    }
    // A step outside the known ones starts the shop over on the next frame.
    default: s.step = SHOP_SETUP; return false;
    }
}

}  // namespace

// These boxes are visible outside this source, so they stand after the unnamed namespace, though
// the layouts above already take the addresses of three of them.
WindowBox shop_menu_box = {1, 2, 5, 10, 6, menu_items, 0, 0};
WindowBox shop_sell_list_box = {1, 1, 1, 20, 24, sell_list_items, 0, 0};
WindowBox shop_sell_price_box = {1, 20, 4, 18, 6, sell_price_items, 0, 0};
WindowBox shop_holder_box = {1, 20, 9, 18, 6, holder_items, 0, 0};
WindowBox shop_buy_list_box = {1, 1, 1, 20, 24, buy_list_items, 0, 0};
WindowBox shop_buy_price_box = {1, 1, 21, 19, 6, buy_price_items, 0, 0};
WindowBox shop_category_box = {1, 14, 1, 6, 4, category_items, 0, 0};
WindowBox shop_confirm_box = {1, 6, 8, 22, 8, confirm_items, 0, 0};

// Three quarters of the price, rounded down: 50 gives 150 >> 2 = 37. A price of 1 gives 0.
uint32_t shop_sale_price(uint16_t price) { return (uint32_t{price} * 3) >> 2; }

bool shop_item_unsellable(uint8_t item) {
    // Items 11, 12 and 13 are also the ones SECRET_STOCK leaves out.
    return item == 11 || item == 12 || item == 13 || item == 47 || item == 48;
}

bool shop_item_stocked(uint8_t item) {
    // Bits past the item table (and item 0, which names no item) stand for nothing to sell.
    if (item == 0 || item >= ITEM_COUNT) return false;
    // One bit for each item, 32 to a word: item 47 is bit 15 of word 1.
    return (shop_stock_bits[item / 32] >> (item % 32)) & 1u;
}

void SHOP_Init() {
    shop_state = {};
    menu_key_repeat = 0;
}

int SHOP_Main() {
    int result = 0;
    // Steps run on within the frame until one returns false. A confirmed sale, for instance,
    // passes the question, build, details and draw in one call. The limit of 16 keeps a ring of
    // steps that all return true from hanging the frame.
    for (int guard = 0; guard < 16 && shop_step(result); ++guard) {}
    return result;
}

int SHOP_StoreFullCheck() {
    return std::all_of(std::begin(item_store), std::end(item_store),
                       [](const ItemStoreEntry& e) { return e.item_id != ITEM_STORE_EMPTY; })
               ? 1
               : 0;
}

void SHOP_UserSpriteDraw(uint8_t item, int mode) {
    uint8_t list[SHOP_COMMANDER_SLOTS];
    const int n = commanders(list);
    const bool usable = ITEM_Category(item) == ITEM_CAT_USABLE;
    for (int i = 0; i < n; ++i) {
        // A skipped commander keeps its place, so the others do not move when a window opens over
        // the list.
        if (mode_leaves_out(mode, i)) continue;
        const int can = usable ? ITEM_IsUsable(list[i], item) : ITEM_CanEquip(list[i], item);
        PREP_UnitSpriteDraw(list[i], 0, place_x(i, 21, 30), place_y(i, 2), can == 1 ? 1 : 0);
    }
}

void SHOP_StatDiffDraw(uint8_t item) {
    uint8_t list[SHOP_COMMANDER_SLOTS];
    const int n = commanders(list);
    const uint8_t category = ITEM_Category(item);
    for (int i = 0; i < n; ++i) {
        const uint8_t u = list[i];
        const bool can = ITEM_CanEquip(u, item) == 1;
        // The change is the total with the item tried in its category, less the total with 255
        // passed for both. A unit that cannot equip the item still gets the AT and DF labels, but
        // its figures are hidden.
        const int32_t at =
            ITEM_UnitStatTotal(u, item, category, 0) - ITEM_UnitStatTotal(u, 255, 255, 0);
        const int32_t df =
            ITEM_UnitStatTotal(u, item, category, 1) - ITEM_UnitStatTotal(u, 255, 255, 1);
        const WindowItem items[5] = {{1, 0, 0, COLOR_NORMAL, text_at},
                                     {1, 0, 1, COLOR_NORMAL, text_df},
                                     {uint8_t(can ? 13 : ITEM_HIDDEN), 2, 0, COLOR_NORMAL, &at},
                                     {uint8_t(can ? 13 : ITEM_HIDDEN), 2, 1, COLOR_NORMAL, &df},
                                     END};
        const WindowBox box = {
            WINDOW_KIND_UNSAVED, place_x(i, 24, 33), place_y(i, 3), 4, 2, items, 0, 0};
        // The place is cleared first, so a figure from the item shown before cannot remain beside
        // a shorter one or where the figures are now hidden.
        WIN_ClearRect(box.x, box.y, box.w, box.h);
        WIN_Draw(&box, 1);
    }
}

void SHOP_DebugGift() {
    // Shows as 50000 more, since money is displayed times ten. The four items below go to fixed
    // entries without an owner, replacing whatever those entries held.
    money += 5000;
    item_store[3] = {1, ITEM_NO_OWNER};
    item_store[8] = {14, ITEM_NO_OWNER};
    item_store[13] = {19, ITEM_NO_OWNER};
    item_store[53] = {141, ITEM_NO_OWNER};
}
