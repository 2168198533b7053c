/*
 * Plays the hero setup screens one frame per call: an item roulette, the paged confirmation that
 * begins with it, the figures sheet and the name entry. Input goes in through the pad words, the
 * typed character or the mouse event, and results are read from the shared setup state, the item
 * store, the hero's name record and the window layer. Runs repeated inside one test call
 * ENTRY_Init, and mostly the window and question resets too, because steps and saved windows
 * outlive a run. The saved window depth is checked to see that a finished screen has closed what
 * it opened.
 */
#include "ui/hero_setup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "combat/item_store.h"
#include "combat/item_table.h"
#include "core/core.h"
#include "core/data_prepare.h"
#include "core/input_state.h"
#include "map/unit_records.h"
#include "media/window_layer.h"
#include "ui/message_window.h"
#include "ui/options.h"
#include "ui/text_tables.h"
#include "ui/unit_attributes.h"
#include "ui/window_boxes.h"
#include "ui/yes_no.h"
#include "window_fixture.h"

namespace {

using uitest::WindowFixture;

// These two move the text cursor inside the name, whereas PAD_LEFT and PAD_RIGHT move the hand
// over the letter grid.
constexpr uint16_t PAD_L = 0x0008;
constexpr uint16_t PAD_R = 0x0080;
constexpr char DEFAULT_NAME[] = "\xC4\xAB\xB7\xBB";  // two letters
constexpr char GA[] = "\xB0\xA1";                    // grid cell 0
constexpr char NA[] = "\xB3\xAA";                    // grid cell 1

class HeroSetup : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        ENTRY_Init();
        // The record is zeroed before the copy, which brings four letter bytes and a terminator,
        // so no bytes of an earlier, longer name remain behind it.
        std::memset(hero_name, 0, sizeof hero_name);
        std::memcpy(hero_name, DEFAULT_NAME, sizeof DEFAULT_NAME);
        hero_name_entered = 0;
        for (ItemStoreEntry& e : item_store) e = {ITEM_STORE_EMPTY, ITEM_NO_OWNER};
        last_char = 0;
        mouse_event = MOUSE_NONE;
    }

    // One frame of the name step with the pad words and a typed character.
    static int name_frame(uint16_t pressed = 0, uint8_t typed = 0, uint16_t held = 0) {
        // Both words go in together, so a frame can hold a key without a fresh press, as the
        // repeat test needs. Without keys the pad is released, or the previous frame's input would
        // count again.
        if (pressed || held)
            press(pressed, held);
        else
            release();
        last_char = typed;
        const int r = ENTRY_NameInput();
        release();
        return r;
    }
    // Opens the entry and deletes the default name.
    static void open_empty() {
        // The first frame opens the entry and loads the stored name; deleting earlier would find
        // nothing. A failed ASSERT_EQ leaves this helper but not the calling test.
        ASSERT_EQ(name_frame(), 0);
        while (name_edit.count) name_frame(PAD_CTRL);
    }
    static void type(const std::string& s) {
        for (char c : s) name_frame(0, static_cast<uint8_t>(c));
    }
    // Moves the hand to the end cell, confirms and answers the question (0 yes, 1 no).
    static int end_and_answer(int choice) {
        // Start jumps the hand to the end cell and the confirm key then opens the question. The
        // idle frames let it finish opening, since an answer given before that would be lost to
        // the wait. The cursor begins on yes, so a single step down selects no.
        name_frame(PAD_ENTER);
        EXPECT_EQ(name_edit.cell, NAME_CELL_END);
        name_frame(PAD_ALT);
        for (int n = 0; n < 20 && yesno_step == YESNO_OPENING; ++n) name_frame();
        if (choice == 1) name_frame(PAD_DOWN);
        int r = 0;
        // The key is pressed on the first pass alone; the others wait for the result. A yes ends
        // with 1, while a no leaves NAME_ASK with the result still 0.
        for (int n = 0; n < 40 && r == 0; ++n) {
            r = name_frame(n == 0 ? PAD_ALT : 0);
            if (hero_setup_state.name_step != NAME_ASK) break;  // back to the grid
        }
        return r;
    }
    // The text drawn alone at the cell: every pixel it sets stands so on the layer.
    static bool layer_shows(int cx, int cy, const char* text, int cells, uint8_t colour = 5) {
        // The text is drawn by itself on a cleared layer and serves as the pattern for the saved
        // copy. Only pixels the text sets are compared, so other drawing around it does not
        // matter.
        const std::vector<uint16_t> now = layer_copy();
        const WindowItem items[] = {{1, 0, 0, colour, text}, {0, 0, 0, 0, nullptr}};
        const WindowBox box = {6,
                               static_cast<int8_t>(cx),
                               static_cast<int8_t>(cy),
                               static_cast<int8_t>(cells),
                               2,
                               items,
                               0,
                               0};
        std::fill(window_layer.pixels.get(), window_layer.pixels.get() + 640 * 480, 0);
        WIN_Draw(&box, 1);
        int set = 0;
        bool same = true;
        // Cells are 16 pixels, and one more cell than the box is scanned each way, cut off at the
        // layer's edge. A box at (17, 13) of 16 cells covers x 272 to 543 and y 208 to 255.
        for (int y = cy * 16; y < cy * 16 + 48 && y < 480; ++y)
            for (int x = cx * 16; x < (cx + cells + 1) * 16 && x < 640; ++x) {
                const uint16_t r = layer(x, y);
                if (r == 0) continue;
                ++set;
                same = same && now[static_cast<std::size_t>(y * 640 + x)] == r;
            }
        // The saved pixels go back so that the check leaves the layer as it was for the frames
        // that follow.
        std::copy(now.begin(), now.end(), window_layer.pixels.get());
        // At least one pixel must have been set, or a text that draws nothing would pass as shown.
        return same && set > 0;
    }
};

// ---- Roulette ----

// Runs the roulette with C pressed on spin frame press_at (1-based): the spin frames until done.
int roulette_run(int press_at, int second_press = 0) {
    int spin = 0;
    for (int n = 0; n < 5000; ++n) {
        // The step is read before the call, so spin counts the frames that begin in ROULETTE_SPIN,
        // the slowing down after the press included. The default second_press of 0 matches none of
        // them, as spin is at least 1 there.
        const bool spinning = hero_setup_state.roulette_step == ROULETTE_SPIN;
        if (spinning) ++spin;
        WindowFixture::release();
        if (spinning && (spin == press_at || spin == second_press)) WindowFixture::press(PAD_ALT);
        if (ENTRY_Roulette() == 1) return spin;
    }
    return -1;
}

TEST_F(HeroSetup, RouletteFirstShowsEntryOneAndEveryFrameTheNext) {
    while (hero_setup_state.roulette_step == ROULETTE_OPEN) ENTRY_Roulette();
    for (int f = 1; f <= 40; ++f) {
        release();
        ENTRY_Roulette();
        // The position starts at 0 and moves before it is shown, so frame 1 gives entry 1, frame
        // 32 wraps to entry 0 and frame 40 ends on entry 8.
        ASSERT_EQ(hero_setup_state.position, f % ROULETTE_ITEM_COUNT);
        ASSERT_STREQ(static_cast<const char*>(entry_roulette_box.items[0].data),
                     item_names[roulette_items[f % ROULETTE_ITEM_COUNT]]);
    }
    EXPECT_TRUE(layer_shows(17, 13, item_names[roulette_items[40 % 32]], 16, 7));
}

TEST_F(HeroSetup, RouletteStopsFivePlacesOnAndEveryItemIsReached) {
    std::set<int> reached;
    for (int p = 1; p <= 64; ++p) {
        ENTRY_Init();
        WIN_SystemReset();
        // Without emptying the store, the item of the second pass would go to entry 1 and the
        // checks on the first two entries would fail.
        for (ItemStoreEntry& e : item_store) e.item_id = ITEM_STORE_EMPTY;
        const int frames = roulette_run(p);
        // The press frame's move and four more, the last 16 frames before the end.
        const int final_position = (p + 4) % ROULETTE_ITEM_COUNT;
        // A press on frame 1 ends on place 5 after 1 + 62 = 63 frames, and one on frame 28 wraps
        // to (28 + 4) % 32 = 0. The 64 press frames therefore reach each of the 32 places twice.
        ASSERT_EQ(hero_setup_state.position, final_position) << p;
        EXPECT_EQ(frames, p + 2 + 4 + 8 + 16 + 32) << p;
        EXPECT_EQ(item_store[0].item_id, roulette_items[final_position]) << p;
        EXPECT_EQ(item_store[1].item_id, ITEM_STORE_EMPTY);
        EXPECT_EQ(window_save_depth(), 0);
        reached.insert(final_position);
    }
    EXPECT_EQ(reached.size(), 32u);
}

TEST_F(HeroSetup, RouletteSecondPressAndClickAndFullStore) {
    // A second press during the stop does not shorten it.
    roulette_run(3, 6);
    EXPECT_EQ(hero_setup_state.position, 7);
    // A mouse click stops it as C does.
    ENTRY_Init();
    int spin = 0;
    while (ENTRY_Roulette() != 1) {
        mouse_event = MOUSE_NONE;
        // The count is taken after a call, so a click set at 10 is seen by the tenth spin frame,
        // and 10 + 4 gives place 14 as a key press would.
        if (hero_setup_state.roulette_step == ROULETTE_SPIN && ++spin == 10)
            mouse_event = MOUSE_LEFT;
    }
    EXPECT_EQ(hero_setup_state.position, 14);
    // The item goes to the first free entry; a full store loses it.
    item_store[0].item_id = 7;
    item_store[1].item_id = ITEM_STORE_EMPTY;
    item_store[2].item_id = ITEM_STORE_EMPTY;
    ENTRY_Init();
    roulette_run(1);
    EXPECT_EQ(item_store[0].item_id, 7);
    EXPECT_EQ(item_store[1].item_id, roulette_items[5]);
    EXPECT_EQ(item_store[2].item_id, ITEM_STORE_EMPTY);
    for (ItemStoreEntry& e : item_store) e.item_id = 9;
    ENTRY_Init();
    roulette_run(1);
    for (const ItemStoreEntry& e : item_store) ASSERT_EQ(e.item_id, 9);
}

// ---- Confirmation ----

// Runs the confirmation to the question by the given paging keys after the roulette; then
// answers (0 yes, 1 no, 2 cancel then yes). The out byte, or 99 when it never ended.
int confirm_run(const std::vector<uint16_t>& pages, int choice, std::vector<int>* pages_seen) {
    // 77 is none of the expected answers, so an out byte that was not written shows up in the
    // comparison.
    uint8_t out = 77;
    for (int n = 0; n < 5000 && hero_setup_state.confirm_step == CONFIRM_ROULETTE; ++n) {
        WindowFixture::release();
        // The key goes down on each spinning frame, but the first press settles the stop and later
        // ones do not shorten it.
        if (hero_setup_state.roulette_step == ROULETTE_SPIN) WindowFixture::press(PAD_ALT);
        ENTRY_ConfirmMain(&out);
    }
    std::size_t key = 0;
    for (int n = 0; n < 5000; ++n) {
        WindowFixture::release();
        // Taken before the call, so the page recorded is the one on which this frame's key acts.
        // Frames after the last key are recorded as well, until the question comes up.
        const uint8_t step = hero_setup_state.confirm_step;
        if (step == CONFIRM_PAGE && pages_seen) pages_seen->push_back(hero_setup_state.page);
        if (step == CONFIRM_PAGE && key < pages.size()) WindowFixture::press(pages[key++]);
        if (step == CONFIRM_ANSWER && yesno_step == YESNO_CHOOSING) {
            // Cancel returns to paging, where the next key in the list has to bring the question
            // up again. The choice is then changed to yes so that the second question ends the
            // run.
            if (choice == 2) {
                WindowFixture::press(PAD_CTRL);
                choice = 0;
            } else {
                // Answering no takes two frames: one moves the cursor off yes, the next finds it
                // on 1 and confirms.
                if (choice == 1 && yesno_cursor == 0)
                    WindowFixture::press(PAD_DOWN);
                else
                    WindowFixture::press(PAD_ALT);
            }
        }
        if (ENTRY_ConfirmMain(&out) == 1) return out;
    }
    return 99;
}

TEST_F(HeroSetup, ConfirmPagingAndAnswers) {
    struct Case {
        std::vector<uint16_t> keys;
        int choice;
        int out;
        int last_page;
    };
    const uint16_t R = PAD_RIGHT, L = PAD_LEFT, C = PAD_ALT, X = PAD_CTRL;
    // In the sixth case the first two keys do nothing on page 0, R and L go to page 1 and back,
    // five R reach page 5 and the last one asks.
    const Case cases[] = {
        {{PAD_ENTER}, 0, 1, 0},                     // Start on page 0 asks at once
        {{PAD_ENTER}, 1, 2, 0},                     // no
        {{R, R, PAD_ENTER}, 0, 1, 2},               // Start on a later page
        {{R, R, R, R, R, R}, 0, 1, 5},              // right from page 5 asks
        {{C, C, C, C, C, C}, 1, 2, 5},              // confirm pages on as right does
        {{L, X, R, L, R, R, R, R, R, R}, 0, 1, 5},  // nothing before page 0
        {{PAD_ENTER, PAD_ENTER}, 2, 1, 0},          // cancelling the question goes back to paging
    };
    for (const Case& k : cases) {
        ENTRY_Init();
        WIN_SystemReset();
        YESNO_Reset();
        std::vector<int> seen;
        EXPECT_EQ(confirm_run(k.keys, k.choice, &seen), k.out);
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back(), k.last_page);
        for (int p : seen) EXPECT_TRUE(p >= 0 && p <= 5);
        EXPECT_EQ(window_save_depth(), 0);
        // A finished run leaves the confirmation at its roulette step, so calling it again starts
        // over with a new spin.
        EXPECT_EQ(hero_setup_state.confirm_step, CONFIRM_ROULETTE);
    }
}

TEST_F(HeroSetup, TheQuestionIsAskedInTheMessageWindow) {
    EXPECT_STREQ(system_texts[43], "\xB8\xB8\xC1\xB7\xC7\xCF\xBD\xCA\xB4\xCF\xB1\xEE\xA3\xBF");
    uint8_t out = 0;
    for (int n = 0; n < 5000 && hero_setup_state.confirm_step != CONFIRM_PAGE; ++n) {
        release();
        if (hero_setup_state.roulette_step == ROULETTE_SPIN) press(PAD_ALT);
        ENTRY_ConfirmMain(&out);
    }
    // Measured with the page already open, so the increase by one below belongs to the question's
    // window alone.
    const int depth = window_save_depth();
    press(PAD_ENTER);
    ENTRY_ConfirmMain(&out);
    release();
    ENTRY_ConfirmMain(&out);  // the question drawn at once
    EXPECT_EQ(hero_setup_state.confirm_step, CONFIRM_ANSWER);
    EXPECT_EQ(window_save_depth(), depth + 1);
    WindowBox box;
    WindowItem items[2];
    // The expected place comes from the message window's own layout of a 14-cell text, so the
    // check does not repeat its coordinates.
    msg_box_build(&box, items, system_texts[43], 14, 14);
    EXPECT_TRUE(layer_shows(box.x + items[0].dx, box.y + items[0].dy, system_texts[43], 14, 7));
}

TEST_F(HeroSetup, EveryRunAddsOneRouletteItem) {
    for (int run = 1; run <= 3; ++run) {
        // A no also keeps the item already won: the runs answered no, no and yes leave 1, 2 and 3
        // filled entries. Nothing is reset between them, since the growing store is what is
        // checked.
        EXPECT_EQ(confirm_run({PAD_ENTER}, run < 3 ? 1 : 0, nullptr), run < 3 ? 2 : 1);
        int held = 0;
        for (const ItemStoreEntry& e : item_store) held += e.item_id != ITEM_STORE_EMPTY;
        EXPECT_EQ(held, run);
    }
}

TEST_F(HeroSetup, SheetShowsTheHeroFigures) {
    unit_table[0].level = 3;
    unit_table[0].max_hp = 41;
    unit_table[0].experience = 1234;
    hero_table[0].base_at = 25;
    hero_table[0].troop_limit = -2;
    // Shown as a signed byte: 0xFD is 253, and 253 - 256 = -3.
    hero_table[0].rest_recovery = 0xFD;
    money = 50;
    item_store[0].item_id = 2;
    WindowItem items[ENTRY_SHEET_ITEM_COUNT];
    ENTRY_SheetSet(items);
    int n = 0;
    while (items[n].kind != 0) ++n;
    // The count excludes the closing item of kind 0, so it must stay below the array size for that
    // item to fit.
    ASSERT_LT(n, ENTRY_SHEET_ITEM_COUNT);
    // Finds a number by its place on the sheet and reads it through the item's pointer as 32 bits.
    // Kind 1 items are skipped because their pointer leads to text, and -9999 marks a place
    // without a number.
    const auto value_at = [&](int x, int y) {
        for (int i = 0; i < n; ++i)
            if (items[i].dx == x && items[i].dy == y && items[i].kind != 1)
                return *static_cast<const int32_t*>(items[i].data);
        return -9999;
    };
    const auto text_at = [&](int x, int y) -> std::string {
        for (int i = 0; i < n; ++i)
            if (items[i].dx == x && items[i].dy == y && items[i].kind == 1)
                return static_cast<const char*>(items[i].data);
        return "?";
    };
    EXPECT_EQ(value_at(19, 5), 3);
    EXPECT_EQ(value_at(24, 5), 41);
    EXPECT_EQ(value_at(20, 6), 1234);
    EXPECT_EQ(value_at(21, 7), 25);
    EXPECT_EQ(value_at(34, 5), -2);
    EXPECT_EQ(value_at(33, 13), -3);
    // The sheet shows the money times ten: 50 becomes 500.
    EXPECT_EQ(value_at(27, 22), 500);
    EXPECT_EQ(value_at(10, 21), 10);
    EXPECT_EQ(value_at(15, 21), 30);
    EXPECT_EQ(value_at(20, 21), 50);
    EXPECT_EQ(text_at(16, 1), DEFAULT_NAME);
    EXPECT_EQ(text_at(1, 13), item_names[2]);
    EXPECT_EQ(text_at(1, 15), "?");  // empty store entries are hidden
    EXPECT_EQ(text_at(17, 5), "LV");
}

// ---- Name entry ----

TEST_F(HeroSetup, NameOpensWithTheDefaultNameShown) {
    EXPECT_EQ(name_frame(), 0);
    // Count and cursor go by letters, not bytes: the default name takes four bytes but counts as
    // 2, and the cursor stands behind its last letter.
    EXPECT_EQ(name_edit.count, 2);
    EXPECT_EQ(name_edit.cursor, 2);
    EXPECT_STREQ(name_edit.text, DEFAULT_NAME);
    EXPECT_TRUE(layer_shows(name_window_box.x + 18, name_window_box.y + 1, DEFAULT_NAME, 4));
    EXPECT_STREQ(system_texts[154], "\xB4\xE7\xBD\xC5\xC0\xC7 \xC0\xCC\xB8\xA7\xC0\xBA\xA3\xBF");
    EXPECT_TRUE(
        layer_shows(name_window_box.x + 2, name_window_box.y + 1, system_texts[154], 15, 7));
    EXPECT_EQ(window_save_depth(), 2);
}

TEST_F(HeroSetup, NameBytesStopAtTheBuffer) {
    struct Case {
        std::string typed;  // Latin letters typed, then grid letters
        int grid_letters;   // letters chosen on the grid cell 0
        std::string stored;
    };
    const std::string ga8 = std::string(GA) + GA + GA + GA + GA + GA + GA + GA;
    // The limit is eight letters, whatever their width: eight Latin letters fill 8 bytes and eight
    // grid letters 16. In the mixed case seven Latin letters leave room for one grid letter, so
    // the second is dropped and 9 bytes are stored.
    const Case cases[] = {
        {"ABCDEFGH", 0, "ABCDEFGH"},                  // exactly eight Latin letters
        {"ABCDEFGHI", 0, "ABCDEFGH"},                 // one past
        {"", 8, ga8},                                 // eight two-byte letters: 16 bytes
        {"", 9, ga8},                                 // one past
        {"ABCDEFG", 2, std::string("ABCDEFG") + GA},  // mixed at the limit
        {"AB  ", 0, "AB"},                            // trailing blanks stripped
        {" A", 0, " A"},                              // a leading blank is kept
    };
    for (const Case& k : cases) {
        ENTRY_Init();
        WIN_SystemReset();
        YESNO_Reset();
        std::memset(hero_name, 0, sizeof hero_name);
        std::memcpy(hero_name, DEFAULT_NAME, sizeof DEFAULT_NAME);
        open_empty();
        type(k.typed);
        // The hand starts on cell 0 and typing does not move it, so each confirm puts the same
        // letter.
        for (int i = 0; i < k.grid_letters; ++i) name_frame(PAD_ALT);
        ASSERT_EQ(end_and_answer(0), 1) << k.typed;
        EXPECT_EQ(std::string(hero_name), k.stored) << k.typed;
        // The rest of the record has to be zero as well; for "AB" that is from byte 2 on, where
        // the old name had its second letter.
        for (std::size_t i = k.stored.size(); i < sizeof hero_name; ++i)
            EXPECT_EQ(hero_name[i], 0) << k.typed << " byte " << i;
        EXPECT_EQ(hero_name_entered, 1);
        EXPECT_EQ(window_save_depth(), 0);
    }
}

TEST_F(HeroSetup, NameFromAFullRecordWithoutTerminator) {
    std::memset(hero_name, 0xB0, sizeof hero_name);
    name_frame();
    // The 16 bytes taken over read as eight two-byte letters, which fills the name, so putting one
    // more letter returns 0.
    EXPECT_EQ(name_edit.count, NAME_LETTER_LIMIT);
    EXPECT_EQ(std::strlen(name_edit.text), 16u);
    EXPECT_EQ(ENTRY_NameLetterPut("A"), 0);
}

TEST_F(HeroSetup, NameEditingKeys) {
    open_empty();
    name_frame(PAD_ALT);  // 가
    name_frame(PAD_RIGHT);
    name_frame(PAD_ALT);  // 나
    type("x");
    EXPECT_EQ(std::string(name_edit.text), std::string(GA) + NA + "x");
    EXPECT_TRUE(layer_shows(name_window_box.x + 18, name_window_box.y + 1, name_edit.text, 5));
    // The cursor goes from 3 to 1, in front of the second letter. The typed y replaces that letter
    // and moves the cursor to 2, so the delete that follows removes the y and steps back to 1.
    name_frame(PAD_L);
    name_frame(PAD_L);
    EXPECT_EQ(name_edit.cursor, 1);
    type("y");  // written over the letter at the cursor
    EXPECT_EQ(std::string(name_edit.text), std::string(GA) + "yx");
    name_frame(PAD_CTRL);  // deletes the letter before the cursor
    EXPECT_EQ(std::string(name_edit.text), std::string(GA) + "x");
    EXPECT_EQ(name_edit.cursor, 1);
    name_frame(PAD_R);
    name_frame(PAD_R);  // no further than the end
    EXPECT_EQ(name_edit.cursor, 2);
    name_frame(0, 0x08);  // backspace typed
    EXPECT_EQ(std::string(name_edit.text), GA);
    ASSERT_EQ(end_and_answer(1), 0);  // no: back to the grid, the record unchanged
    EXPECT_EQ(hero_setup_state.name_step, NAME_GRID);
    EXPECT_STREQ(hero_name, DEFAULT_NAME);
    EXPECT_EQ(window_save_depth(), 2);
}

TEST_F(HeroSetup, GridCursorCellsStopAtTheNamesEnds) {
    open_empty();
    type("ab");
    // Setting the cell directly spares walking the hand there; the confirm key then acts as that
    // cell's command instead of putting a letter.
    name_edit.cell = NAME_CELL_RIGHT;
    name_frame(PAD_ALT);  // already at the end
    EXPECT_EQ(name_edit.cursor, 2);
    name_edit.cell = NAME_CELL_LEFT;
    for (int i = 0; i < 3; ++i) name_frame(PAD_ALT);
    EXPECT_EQ(name_edit.cursor, 0);
    // Typed at cursor 0 the c replaces the a, and the cursor moves to 1. Two steps right stop at
    // 2, the end, where the d is added instead of replacing a letter.
    type("c");
    EXPECT_STREQ(name_edit.text, "cb");
    name_edit.cell = NAME_CELL_RIGHT;
    name_frame(PAD_ALT);
    name_frame(PAD_ALT);
    EXPECT_EQ(name_edit.cursor, 2);
    type("d");
    EXPECT_STREQ(name_edit.text, "cbd");
    EXPECT_EQ(name_edit.count, 3);
}

TEST_F(HeroSetup, GridMovesWrapAndRepeat) {
    name_frame();
    struct Case {
        uint8_t from;
        uint16_t key;
        uint8_t to;
    };
    // Grid rows have 15 cells, so 16 goes down to 31 and a move left from 0 wraps to 14. The three
    // command cells form one more row below the letters, entered from the top row by going up and
    // wrapping among themselves sideways.
    const Case cases[] = {
        {0, PAD_LEFT, 14},
        {14, PAD_RIGHT, 0},
        {0, PAD_UP, NAME_CELL_LEFT},
        {12, PAD_UP, NAME_CELL_END},
        {NAME_CELL_LEFT, PAD_LEFT, NAME_CELL_END},
        {NAME_CELL_END, PAD_RIGHT, NAME_CELL_LEFT},
        {NAME_CELL_RIGHT, PAD_DOWN, 5},
        {NAME_CELL_LEFT, PAD_UP, 90},
        {90, PAD_DOWN, NAME_CELL_LEFT},
        {16, PAD_DOWN, 31},
    };
    for (const Case& k : cases) {
        name_edit.cell = k.from;
        name_frame(k.key);
        EXPECT_EQ(name_edit.cell, k.to) << int(k.from) << " " << k.key;
    }
    // Held: a move on the press, again on the 23rd held frame, then every 5.
    name_edit.cell = 0;
    // This frame carries the press and makes the first move. The loop after it only holds the key,
    // so its frame numbers count from the press.
    name_frame(PAD_RIGHT);
    std::vector<int> moves;
    for (int f = 1; f <= 35; ++f) {
        const uint8_t before = name_edit.cell;
        name_frame(0, 0, PAD_RIGHT);
        if (name_edit.cell != before) moves.push_back(f);
    }
    EXPECT_EQ(moves, (std::vector<int>{23, 28, 33}));
}

TEST_F(HeroSetup, BlankNameIsRefused) {
    open_empty();
    type("  ");
    name_frame(PAD_ENTER);
    name_frame(PAD_ALT);
    EXPECT_EQ(hero_setup_state.name_step, NAME_REFUSED);
    int frames = 0;
    while (hero_setup_state.name_step == NAME_REFUSED && frames < 1000) {
        // The key is pressed just when the message waits for it; the other frames let the text
        // run. The frame limit keeps the loop from hanging if the refusal does not end.
        name_frame(msg_window_state == MSG_WIN_WAITING ? PAD_ALT : 0);
        ++frames;
    }
    EXPECT_EQ(hero_setup_state.name_step, NAME_GRID);
    EXPECT_STREQ(hero_name, DEFAULT_NAME);
    EXPECT_EQ(window_save_depth(), 2);
}

TEST_F(HeroSetup, TheDefaultNameKeptLeavesTheFlag) {
    name_frame();
    ASSERT_EQ(end_and_answer(0), 1);
    EXPECT_STREQ(hero_name, DEFAULT_NAME);
    // Confirming the name unchanged is accepted but does not count as entering one, so the flag
    // stays 0 where a newly typed name sets it to 1.
    EXPECT_EQ(hero_name_entered, 0);
    EXPECT_EQ(ENTRY_NameInput(), 1);  // stays done
}

}  // namespace
