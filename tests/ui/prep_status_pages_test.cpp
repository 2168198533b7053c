// The commander status pages: paging with confirm and cancel, stepping to another commander,
// and what each page lists for a unit.
#include "ui/prep_status_pages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/data_prepare.h"
#include "prep_fixture.h"
#include "ui/options.h"
#include "ui/preparation.h"
#include "ui/text_tables.h"
#include "ui/unit_attributes.h"

namespace {

using uitest::PrepFixture;

constexpr uint16_t CONFIRM = PAD_ALT;
constexpr uint16_t CANCEL = PAD_CTRL;
constexpr char NONE[] = "\xbe\xf8\xc0\xbd";  // "없음"

class StatusPages : public PrepFixture {
protected:
    void SetUp() override {
        PrepFixture::SetUp();
        hero(0, 0);
        hero(4, 1);
        PREP_StatusReset();
    }
    static int step(uint16_t pressed = 0) {
        return frame([] { return PREP_StatusMain(); }, pressed);
    }
    static void to_wait() {
        for (int i = 0; i < 5 && status_page_state.step != STATUS_WAIT; ++i) step();
        ASSERT_EQ(status_page_state.step, STATUS_WAIT);
    }
    // The texts of the page's slots: every text item below the name row.
    static std::vector<std::string> slots() {
        std::vector<std::string> t;
        for (const WindowItem* it = prep_status_box.items; it->kind != 0; ++it)
            if (it->dy >= 3 && it->kind == 1) t.emplace_back(static_cast<const char*>(it->data));
        return t;
    }
    static std::string text_at(int x, int y) {
        const WindowItem* it = item_at(prep_status_box.items, x, y);
        return it && it->kind == 1 ? static_cast<const char*>(it->data) : "";
    }
};

// Confirm goes forward a page and closes on the last; cancel goes back and closes on the first.
TEST_F(StatusPages, ConfirmAndCancelPageAndCloseAtTheEnds) {
    struct Case {
        std::vector<uint16_t> presses;
        std::vector<int> pages;  // the page after each press; -1 closed
    } cases[] = {
        {{CONFIRM, CONFIRM, CONFIRM, CONFIRM, CONFIRM, CONFIRM}, {1, 2, 3, 4, 5, -1}},
        {{CANCEL}, {-1}},
        {{CONFIRM, CONFIRM, CANCEL, CANCEL, CANCEL}, {1, 2, 1, 0, -1}},
    };
    for (const Case& c : cases) {
        PREP_StatusReset();
        WIN_SystemReset();
        std::vector<int> pages;
        for (uint16_t p : c.presses) {
            to_wait();
            step(p);
            int closed = 0;
            for (int i = 0; i < 3 && !closed && status_page_state.step != STATUS_WAIT; ++i)
                closed = step();
            pages.push_back(closed ? -1 : status_page_state.page);
        }
        EXPECT_EQ(pages, c.pages);
        EXPECT_EQ(window_save_depth(), 0) << "the page's window is removed";
    }
}

// Stepping to another commander keeps the page; with one commander the selection stays.
TEST_F(StatusPages, ShoulderButtonsChangeTheCommanderAndKeepThePage) {
    to_wait();
    step(CONFIRM);
    to_wait();
    ASSERT_EQ(status_page_state.page, 1);
    step(button_assign[BUTTON_R]);
    to_wait();
    EXPECT_EQ(selected_commander, 4);
    EXPECT_EQ(status_page_state.page, 1);
    step(button_assign[BUTTON_A]);
    to_wait();
    EXPECT_EQ(selected_commander, 0) << "wraps";
    step(button_assign[BUTTON_L]);
    to_wait();
    EXPECT_EQ(selected_commander, 4);
    EXPECT_EQ(window_save_depth(), 1);
    clear_units();
    hero(4, 1);
    step(button_assign[BUTTON_L]);
    to_wait();
    EXPECT_EQ(selected_commander, 4) << "the only commander";
}

// The spell page shows the known spells of ids 0..32 in three columns; id 33 never; a unit
// knowing none shows "없음".
TEST_F(StatusPages, SpellPageListsKnownSpellsInTheirCells) {
    UnitRecord& u = unit_table[0];
    PREP_StatusPageSet(2, 0, 0);
    EXPECT_EQ(slots(), (std::vector<std::string>{NONE}));
    EXPECT_EQ(text_at(2, 3), NONE);
    EXPECT_EQ(text_at(2, 1), hero_name) << "the hero's own name";
    EXPECT_EQ(text_at(33, 1), system_texts[1]);

    u.spells[0] = 1u | (1u << 10) | (1u << 11) | (1u << 21) | (1u << 22) | (1u << 31);
    u.spells[1] = 1u | 2u;  // id 32 and the hidden id 33
    PREP_StatusPageSet(2, 0, 0);
    struct Cell {
        int id, x, y;
    } cells[] = {{0, 2, 3},   {10, 2, 23},  {11, 15, 3}, {21, 15, 23},
                 {22, 28, 3}, {31, 28, 21}, {32, 28, 23}};
    for (const Cell& c : cells) {
        EXPECT_EQ(text_at(c.x, c.y), status_spell_texts[c.id]) << c.id;
        const WindowItem* it = item_at(prep_status_box.items, c.x, c.y);
        ASSERT_NE(it, nullptr) << c.id;
        EXPECT_EQ(it->attribute, 1) << c.id;
    }
    EXPECT_EQ(slots().size(), 7u) << "id 33 is never shown";
    EXPECT_EQ(text_at(29, 3), "");
}

// Summons 34..54 are bits 2..22 of the second bank; abilities bits 0..17; both in two columns.
TEST_F(StatusPages, SummonAndSkillPagesAtTheirFirstAndLastBits) {
    UnitRecord& u = unit_table[0];
    u.spells[1] = (1u << 2) | (1u << 12) | (1u << 13) | (1u << 22) | (1u << 23) | 1u;
    PREP_StatusPageSet(3, 0, 0);
    EXPECT_EQ(text_at(2, 3), summon_spell_names[0]);
    EXPECT_EQ(text_at(2, 23), summon_spell_names[10]);
    EXPECT_EQ(text_at(20, 3), summon_spell_names[11]);
    EXPECT_EQ(text_at(20, 21), summon_spell_names[20]);
    EXPECT_EQ(slots().size(), 4u) << "bit 23 and the spell bit are not summons";
    EXPECT_EQ(text_at(33, 1), system_texts[5]);

    u.abilities = 1u | (1u << 10) | (1u << 11) | (1u << 17) | (1u << 18);
    PREP_StatusPageSet(4, 0, 0);
    EXPECT_EQ(text_at(2, 3), skill_names[0]);
    EXPECT_EQ(text_at(2, 23), skill_names[10]);
    EXPECT_EQ(text_at(20, 3), skill_names[11]);
    EXPECT_EQ(text_at(20, 15), skill_names[17]);
    EXPECT_EQ(slots().size(), 4u) << "bit 18 is past the abilities";
    EXPECT_EQ(text_at(31, 1), system_texts[4]);

    u.abilities = 0;
    PREP_StatusPageSet(4, 0, 0);
    EXPECT_EQ(slots(), (std::vector<std::string>{NONE}));
}

// The resistance page shows the soldiers' column only for a unit with soldiers.
TEST_F(StatusPages, ResistancePageShowsTheSoldierColumnOnlyWithSoldiers) {
    UnitRecord& u = unit_table[0];
    for (int soldiers : {0, 3}) {
        u.troop_class = soldiers ? 4 : NO_TROOP;
        u.soldier_count = static_cast<uint8_t>(soldiers);
        u.alive_mask = soldiers ? 0x0E : 0;
        PREP_StatusPageSet(5, 0, 0);
        EXPECT_EQ(text_at(29, 1), system_texts[169]);
        EXPECT_EQ(text_at(5, 3), system_texts[169]);
        EXPECT_EQ(text_at(14, 3), soldiers ? system_texts[170] : "") << soldiers;
        for (int e = 0; e < 7; ++e) {
            const int y = 5 + 2 * e;
            EXPECT_EQ(text_at(2, y), system_texts[162 + e]);
            const WindowItem* lead = item_at(prep_status_box.items, 5, y);
            ASSERT_NE(lead, nullptr);
            EXPECT_EQ(lead->kind, 5) << "a 4-wide number";
            EXPECT_EQ(*static_cast<const int32_t*>(lead->data),
                      static_cast<int32_t>(PARAM_Get(0, 2 + e)));
            const WindowItem* troop = item_at(prep_status_box.items, 18, y);
            EXPECT_EQ(troop != nullptr, soldiers > 0) << soldiers << " element " << e;
            if (troop) {
                EXPECT_EQ(*static_cast<const int32_t*>(troop->data),
                          static_cast<int32_t>(PARAM_Get(0, 22 + e)));
            }
        }
    }
}

// A page number past the last changes no list and sends the pages back to page 0.
TEST_F(StatusPages, APagePastTheLastResetsThePage) {
    status_page_state.page = 3;
    PREP_StatusPageSet(2, 0, 0);
    const WindowItem* before = prep_status_box.items;
    const std::vector<std::string> shown = slots();
    PREP_StatusPageSet(6, 0, 0);
    EXPECT_EQ(status_page_state.page, 0);
    EXPECT_EQ(prep_status_box.items, before);
    EXPECT_EQ(slots(), shown);
    status_page_state.page = 3;
    PREP_StatusPageSet(5, 0, 0);
    EXPECT_EQ(status_page_state.page, 3) << "page 5 is a page";
}

}  // namespace
