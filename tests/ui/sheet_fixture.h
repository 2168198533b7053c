#pragma once
// Units, names and face data for the tests of the windows that show a unit's figures, and
// readers of what those windows drew: the code strings cell by cell (the test font cells carry
// 0x300 + code in their middle), the frames by their corner tiles, and glyph texts against the
// same text drawn alone.
#include <cstring>
#include <string>
#include <vector>

#include "core/scenario_flow.h"
#include "face_fixture.h"
#include "map/class_tables.h"
#include "map/unit_records.h"
#include "media/picture16.h"
#include "media/window_layer.h"
#include "ui/hero_setup.h"
#include "ui/text_tables.h"
#include "ui/window_prims.h"

namespace uitest {

class SheetFixture : public FaceFixture {
protected:
    void SetUp() override {
        FaceFixture::SetUp();
        // The rule tables are read on first use; read now, so that a test's rows stay.
        ASSERT_TRUE(rule_tables_load());
        std::memset(unit_table, 0, sizeof unit_table);
        battle_in_progress = 0;
        hero_name_entered = 0;
        hero_story_name_on = 0;
        names({{&character_names[32], "Bo"},
               {&character_names[30], "Aldo"},
               {&character_names[31], "Cyra"},
               {&class_names[9], "Knight"},
               {&class_names[10], "Lancer"},
               {&troop_type_names[3], "Pikes"}});
    }
    void TearDown() override {
        for (TextString* t : assigned) text_string_clear(*t);
        assigned.clear();
        std::memset(unit_table, 0, sizeof unit_table);
        battle_in_progress = 0;
        FaceFixture::TearDown();
    }
    struct Name {
        TextString* entry;
        const char* text;
    };
    void names(std::initializer_list<Name> list) {
        for (const Name& n : list) {
            text_string_assign(*n.entry, n.text);
            assigned.push_back(n.entry);
        }
    }
    // Characters 30 "Aldo", 31 "Cyra" and 32 "Bo" are computer characters.
    // A computer commander with figures that PARAM_Get passes through unchanged.
    static UnitRecord& commander(uint8_t i, uint16_t character) {
        UnitRecord& u = unit_table[i];
        std::memset(&u, 0, sizeof u);
        u.index = i;
        u.side = 4;
        u.character_id = character;
        u.class_code = 9;
        u.level = 7;
        u.max_hp = 60;
        u.hp[0] = 45;
        u.max_mp = 12;
        u.mp = 5;
        u.base_at = 33;
        u.base_df = 21;
        u.strike_base = 3;
        u.movement = 6;
        u.mp_base = 9;
        u.experience = 1234;
        u.next_level_exp = 2000;
        u.formation = 2;
        u.troop_class = 3;
        u.soldier_count = 4;
        u.command_at = 17;
        u.command_df = 14;
        u.rest_recovery = 8;
        for (uint8_t& e : u.equipment) e = 255;
        return u;
    }

    // The code string drawn from screen cell (x, y), n cells long; a cell without a code reads
    // as a blank.
    static std::string codes_at(int x, int y, int n) {
        std::string s;
        for (int i = 0; i < n; ++i) {
            const uint16_t v = layer((x + i) * 16 + 8, y * 16 + 8);
            s += v > 0x300 && v < 0x400 ? char(v - 0x300) : ' ';
        }
        return s;
    }
    // Whether a frame of w x h cells stands at cell (x, y): its four corner tiles.
    static bool frame_at(int x, int y, int w, int h) {
        return layer(x * 16 + 1, y * 16 + 1) == 0x101 &&
               layer((x + w - 1) * 16 + 14, y * 16 + 1) == 0x103 &&
               layer(x * 16 + 1, (y + h - 1) * 16 + 14) == 0x107 &&
               layer((x + w - 1) * 16 + 14, (y + h - 1) * 16 + 14) == 0x109;
    }
    // Whether the cells hold the frame's inner tile only: nothing is drawn on them.
    static bool cells_plain(int x, int y, int w, int h) {
        return layer_values(x * 16, y * 16, w * 16, h * 16) == std::set<uint16_t>{0x105};
    }
    // The pixels of the text drawn alone at cell (x, y) in the colour, all found in the layer:
    // their count, or -1 when one differs.
    static int text_match(int x, int y, const char* text, uint8_t colour) {
        const std::vector<uint16_t> actual = layer_copy();
        pic_clear(&window_layer);
        WIN_TextPut(int8_t(x), int8_t(y), text, colour);
        const std::vector<uint16_t> alone = layer_copy();
        std::memcpy(window_layer.pixels.get(), actual.data(), actual.size() * sizeof(uint16_t));
        int n = 0;
        for (std::size_t i = 0; i < alone.size(); ++i) {
            if (alone[i] == 0) continue;
            if (alone[i] != actual[i]) return -1;
            ++n;
        }
        return n;
    }
    std::vector<TextString*> assigned;
};

}  // namespace uitest
