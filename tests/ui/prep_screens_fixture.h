#pragma once
// The window fixture with the rule tables, the unit and hero tables, the item store, the shop
// stock and the money kept and put back around each test, and unit 0 a player hero commander.
// Helpers read what the screens drew: code strings by their font cells, texts by their glyphs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/item_store.h"
#include "core/core.h"
#include "core/data_prepare.h"
#include "globals_snapshot.h"
#include "map/class_tables.h"
#include "map/unit_records.h"
#include "media/window_layer.h"
#include "rule_table_snapshot.h"
#include "ui/preparation.h"
#include "ui/text_tables.h"
#include "ui/window_boxes.h"
#include "ui/yes_no.h"
#include "window_fixture.h"

namespace uitest {

constexpr uint16_t PAD_CONFIRM = 0x0200;  // the default confirm button
constexpr uint16_t PAD_CANCEL = 0x0100;   // the default cancel button

class PrepScreenFixture : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        tables_.save();
        saved_.keep(unit_table);
        saved_.keep(hero_table);
        saved_.keep(item_store);
        saved_.keep(shop_stock_bits);
        saved_.keep(money);
        saved_.keep(selected_commander);
        saved_.keep(equip_after_class_change);
        for (UnitRecord& u : unit_table) {
            u = UnitRecord{};
            u.flags = UNIT_F_EMPTY;
        }
        for (ItemStoreEntry& e : item_store) e = {ITEM_STORE_EMPTY, ITEM_NO_OWNER};
        for (uint32_t& w : shop_stock_bits) w = 0;
        money = 0;
        selected_commander = 0;
        equip_after_class_change = 0;
        mouse_event = MOUSE_NONE;
        mouse_moved = 0;
        commander(0, 0);
    }
    void TearDown() override {
        for (auto* table : named_) text_string_clear(*table);
        named_.clear();
        saved_.restore();
        tables_.restore();
        WindowFixture::TearDown();
    }

    // Unit index led by hero `hero`, of the player's side, present and not yet placed.
    static UnitRecord& commander(int index, int hero) {
        UnitRecord& u = unit_table[index];
        u = UnitRecord{};
        u.index = static_cast<uint8_t>(index);
        u.side = 1;
        u.level = 7;
        u.character_id = static_cast<uint16_t>(hero);
        u.troop_class = NO_TROOP;
        // Not yet placed: the class change then leaves the map alone.
        u.flags = UNIT_F_NOT_DEPLOYED;
        for (uint8_t& e : u.equipment) e = 0;
        return u;
    }
    // Gives a text table entry a name for the test.
    void name(TextString& entry, const char* text) {
        text_string_assign(entry, text);
        named_.push_back(&entry);
    }

    // The code string drawn from cell (cx, cy) on, n cells: each cell's font code, a blank for an
    // empty cell.
    static std::string codes_at(int cx, int cy, int n) {
        std::string s;
        for (int i = 0; i < n; ++i) {
            const uint16_t v = layer((cx + i) * 16 + 8, cy * 16 + 8);
            s += (v > 0x300 && v < 0x400) ? static_cast<char>(v - 0x300) : ' ';
        }
        return s;
    }
    // The text drawn alone at the cell: every pixel it sets stands so on the layer.
    static bool layer_shows(int cx, int cy, const char* text, int cells, uint8_t colour) {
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
        for (int y = cy * 16; y < cy * 16 + 48 && y < 480; ++y)
            for (int x = cx * 16; x < (cx + cells + 1) * 16 && x < 640; ++x) {
                const uint16_t r = layer(x, y);
                if (r == 0) continue;
                ++set;
                same = same && now[static_cast<std::size_t>(y * 640 + x)] == r;
            }
        std::copy(now.begin(), now.end(), window_layer.pixels.get());
        return same && set > 0;
    }
    // One frame of the screen with the pad word pressed on it.
    template <typename F>
    static int frame(F step, uint16_t pressed = 0) {
        if (pressed)
            press(pressed);
        else
            release();
        const int r = step();
        release();
        return r;
    }
    // Frames without input until the predicate holds; false past the limit.
    template <typename F, typename P>
    static bool idle_until(F step, P done, int limit = 100) {
        for (int n = 0; n < limit; ++n) {
            if (done()) return true;
            frame(step);
        }
        return done();
    }
    // Answers the yes/no window that is opening or open: yes or no.
    template <typename F>
    static void answer(F step, bool yes) {
        ASSERT_TRUE(idle_until(step, [] { return yesno_step == YESNO_CHOOSING; }));
        if (!yes) frame(step, PAD_DOWN);
        frame(step, PAD_CONFIRM);
        ASSERT_TRUE(idle_until(step, [] { return yesno_step == YESNO_OPENING; }));
    }

private:
    testsupport::RuleTableSnapshot tables_;
    testsupport::GlobalsSnapshot saved_;
    std::vector<TextString*> named_;
};

}  // namespace uitest
