#pragma once
// The window fixture with a party for the preparation screens: player commanders of class row 5
// (category 0) in chosen unit records, an empty item store, and the tables restored afterwards.
#include <cstring>
#include <string>
#include <vector>

#include "combat/item_store.h"
#include "combat/item_table.h"
#include "core/core.h"
#include "core/input_state.h"
#include "globals_snapshot.h"
#include "map/class_tables.h"
#include "map/stage_setup.h"
#include "map/unit_records.h"
#include "rule_table_snapshot.h"
#include "ui/message_window.h"
#include "ui/prep_commanders.h"
#include "ui/preparation.h"
#include "ui/window_boxes.h"
#include "window_fixture.h"

namespace uitest {

class PrepFixture : public WindowFixture {
protected:
    static constexpr uint16_t HERO_CLASS = 5;
    static constexpr uint16_t TROOP = 4;

    void SetUp() override {
        WindowFixture::SetUp();
        tables_.save();
        saved_.keep(hero_table);
        saved_.keep(money);
        saved_.keep(deploy_square_count);
        saved_.keep(scenario_number);
        class_table[HERO_CLASS] = ClassRecord{};
        class_table[HERO_CLASS].category = 0;
        class_table[HERO_CLASS].hp_percent = 100;
        class_table[HERO_CLASS].mp_percent = 100;
        clear_units();
        for (HeroRecord& h : hero_table) h = HeroRecord{};
        std::memset(item_store, 255, sizeof item_store);
        mouse_event = MOUSE_NONE;
        mouse_moved = 0;
        deploy_square_count = 4;
        PREP_Init();
    }
    void TearDown() override {
        clear_units();
        std::memset(item_store, 255, sizeof item_store);
        saved_.restore();
        tables_.restore();
        WindowFixture::TearDown();
    }
    static void clear_units() {
        for (UnitRecord& u : unit_table) {
            u = UnitRecord{};
            u.flags = UNIT_F_EMPTY;
        }
    }
    // A player hero in the unit record, deployed unless said otherwise.
    static UnitRecord& hero(int unit, uint16_t character, bool deployed = true) {
        UnitRecord& u = unit_table[unit];
        u = UnitRecord{};
        u.index = static_cast<uint8_t>(unit);
        u.side = 1;
        u.character_id = character;
        u.class_code = HERO_CLASS;
        u.level = 10;
        u.troop_class = NO_TROOP;
        u.flags = deployed ? 0u : uint32_t{UNIT_F_NOT_DEPLOYED};
        if (character < HERO_MAX) {
            hero_table[character].class_code = HERO_CLASS;
            hero_table[character].troop_limit = 5;
            hero_table[character].hp_base = 40;
            hero_table[character].mp_base = 20;
        }
        return u;
    }
    // One frame of a screen with the pad word pressed on it.
    template <typename F>
    static auto frame(F step, uint16_t pressed = 0) {
        press(pressed);
        auto r = step();
        release();
        return r;
    }
    // The texts of an item list, in order.
    static std::vector<std::string> texts(const WindowItem* items) {
        std::vector<std::string> t;
        for (int i = 0; items && items[i].kind != 0; ++i)
            if (items[i].kind == 1) t.emplace_back(static_cast<const char*>(items[i].data));
        return t;
    }
    // The text item at the cell, or null.
    static const WindowItem* item_at(const WindowItem* items, int x, int y) {
        for (int i = 0; items && items[i].kind != 0; ++i)
            if (items[i].dx == x && items[i].dy == y) return &items[i];
        return nullptr;
    }

    // Whether the layer holds the box as drawing it alone on a clear layer draws it.
    // Only the first `rows` cell rows are compared when given.
    static bool layer_has_box(const WindowBox& box, int rows = 0) {
        const std::vector<uint16_t> now = layer_copy();
        std::fill(window_layer.pixels.get(), window_layer.pixels.get() + 640 * 480, 0);
        const int depth = window_save_depth();
        WIN_Draw(&box, 1);
        bool same = true;
        const int bottom = (box.y + (rows ? rows : box.h)) * 16;
        for (int y = box.y * 16; y < bottom && y < 448; ++y)
            for (int x = box.x * 16; x < (box.x + box.w) * 16 && x < 640; ++x)
                same = same && now[static_cast<std::size_t>(y * 640 + x)] == layer(x, y);
        while (window_save_depth() > depth) WIN_RectRestore();
        std::copy(now.begin(), now.end(), window_layer.pixels.get());
        return same;
    }
    // Whether the one-line message window at row 14 shows the text.
    static bool message_shows(const char* text) {
        WindowBox box;
        WindowItem items[2];
        msg_box_build(&box, items, text, static_cast<int>(std::strlen(text)), 14);
        return layer_has_box(box);
    }

private:
    testsupport::GlobalsSnapshot saved_;
    testsupport::RuleTableSnapshot tables_;
};

}  // namespace uitest
