#pragma once
// The window fixture with a player hero in unit 0 (class row 5 of category 0, hero 0), an empty
// item store and every page of the map menus at its first step; helpers that drive a step
// function with scripted pad input and read what a window holds and draws.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "combat/item_store.h"
#include "core/core.h"
#include "core/main_loop.h"
#include "globals_snapshot.h"
#include "map/class_tables.h"
#include "map/unit_records.h"
#include "media/window_layer.h"
#include "rule_table_snapshot.h"
#include "ui/message_window.h"
#include "ui/status_sheet.h"
#include "ui/unit_command_menu.h"
#include "ui/window_boxes.h"
#include "ui/window_prims.h"
#include "ui/yes_no.h"
#include "window_fixture.h"

namespace uitest {

constexpr uint16_t HERO_CLASS = 5;
constexpr uint16_t CONFIRM = PAD_ALT;  // the default confirm button
constexpr uint16_t CANCEL = PAD_CTRL;  // the default cancel button

// One text item of a window: cell, attribute and the text.
struct TextLine {
    int dx, dy, attribute;
    std::string text;
    bool operator==(const TextLine&) const = default;
};
inline void PrintTo(const TextLine& t, std::ostream* os) {
    *os << "{" << t.dx << "," << t.dy << "," << t.attribute << ",\"" << t.text << "\"}";
}

class MapMenuFixture : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        tables_.save();
        saved_.keep(unit_table);
        saved_.keep(hero_table);
        saved_.keep(item_store);
        class_table[HERO_CLASS] = ClassRecord{};
        class_table[HERO_CLASS].category = 0;
        class_table[HERO_CLASS].movement = 6;
        class_table[HERO_CLASS].hp_percent = 100;
        class_table[HERO_CLASS].mp_percent = 100;
        for (UnitRecord& u : unit_table) {
            u = UnitRecord{};
            u.flags = UNIT_F_EMPTY;
        }
        for (HeroRecord& h : hero_table) h = HeroRecord{};
        std::memset(item_store, 255, sizeof item_store);
        UnitRecord& u = unit_table[0];
        u.index = 0;
        u.side = 1;
        u.level = 10;
        u.character_id = 0;
        u.class_code = HERO_CLASS;
        u.troop_class = NO_TROOP;
        u.movement = 6;
        u.hp[0] = u.max_hp = 40;
        u.mp = u.max_mp = 20;
        u.leader_size = 2;
        u.intent_args[0] = u.intent_args[1] = 255;
        hero_table[0].class_code = HERO_CLASS;
        hero_table[0].troop_limit = 5;
        hero_table[0].hp_base = 40;
        hero_table[0].mp_base = 20;
        message_window_auto_close = 0;
        CMD_Init();
        PARAM_SheetWinReq();
    }
    void TearDown() override {
        CMD_Init();
        saved_.restore();
        tables_.restore();
        WindowFixture::TearDown();
    }

    static UnitRecord& unit() { return unit_table[0]; }

    // Released frames until the screen waits for input (it draws the hand pointer or a message
    // window is ready to close): 0; 1 when the step finished first; -1 past the limit.
    template <typename F>
    static int settle(F step, int limit = 300) {
        for (int n = 0; n < limit; ++n) {
            release();
            mouse_cursor_request = 0;
            draw_list_discard();
            if (step()) return 1;
            if (mouse_cursor_request) return 0;
            if (msg_window_state == MSG_WIN_WAITING && msg_wait_count >= 4) return 0;
        }
        return -1;
    }
    // Waits for the screen to ask, then one frame with the buttons pressed; the step's result of
    // that frame (-1 when it finished or stalled before asking).
    template <typename F>
    static int key(F step, uint16_t pressed) {
        if (settle(step) != 0) return -1;
        press(pressed);
        const int r = step();
        release();
        return r;
    }
    // Presses each button in turn, each when the screen asks; then released frames until the
    // step finishes: the number of those frames, or -1 when it finished early or never did.
    template <typename F>
    static int script(F step, std::initializer_list<uint16_t> keys) {
        for (uint16_t k : keys)
            if (key(step, k) != 0) return -1;
        for (int n = 1; n <= 300; ++n) {
            release();
            if (step()) return n;
            if (msg_window_state == MSG_WIN_WAITING && msg_wait_count >= 4) return -1;
            if (yesno_step == YESNO_CHOOSING) return -1;
        }
        return -1;
    }

    // The button pressed on every other frame until the step finishes: the frames taken, or -1.
    template <typename F>
    static int mash(F step, uint16_t pressed, int limit = 600) {
        for (int n = 1; n <= limit; ++n) {
            if (n % 2)
                press(pressed);
            else
                release();
            const int r = step();
            release();
            if (r) return n;
        }
        return -1;
    }

    // The text items of a window in order.
    static std::vector<TextLine> texts(const WindowBox& box) {
        std::vector<TextLine> v;
        for (const WindowItem* it = box.items; it && it->kind; ++it)
            if (it->kind == 1)
                v.push_back({it->dx, it->dy, it->attribute,
                             it->data ? static_cast<const char*>(it->data) : ""});
        return v;
    }
    // Whether the layer inside the box shows exactly its frame and items drawn alone.
    static bool shows(const WindowBox& box) {
        const std::vector<uint16_t> now = layer_copy();
        WIN_ClearRect(box.x, box.y, box.w, box.h);
        WIN_FramePut(box.x, box.y, box.w, box.h);
        WIN_ItemsDraw(&box);
        bool same = true;
        for (int y = box.y * 16; y < (box.y + box.h) * 16 && y < 480; ++y)
            for (int x = box.x * 16; x < (box.x + box.w) * 16 && x < 640; ++x)
                if (layer(x, y) != now[y * 640 + x]) same = false;
        std::copy(now.begin(), now.end(), window_layer.pixels.get());
        return same;
    }
    // Whether some glyph pixels lie in the cells of a text item of the box.
    static bool glyphs_at(const WindowBox& box, int dx, int dy, int cells) {
        return layer_values((box.x + dx) * 16, (box.y + dy) * 16, cells * 16, 16).size() > 1;
    }

private:
    testsupport::GlobalsSnapshot saved_;
    testsupport::RuleTableSnapshot tables_;
};

}  // namespace uitest
