/*
 * Checks how the result list of a spell becomes numbers on the screen. A test writes (unit,
 * member, amount) entries, sets cast_spell, starts the display action and then calls it by hand
 * once per frame, reading the draw list back as font cells and screen positions. The list, the
 * action slots, the draw list and cast_spell are shared globals, so cast_spell and the list are
 * filled before the start, and the draw list is emptied around each frame.
 */
#include <gtest/gtest.h>
#include <map>

#include "combat/spell_exec.h"
#include "combat/spell_results.h"
#include "core/action_table.h"
#include "core/core.h"
#include "core/draw_lists.h"
#include "map/action_selection.h"
#include "media/picture_banks.h"
#include "spell_fixture.h"

namespace {

using namespace spelltest;

class SpellResultsTest : public SpellTest {
protected:
    // The base SetUp comes first because it saves plane_positions; the scroll set to zero here is
    // then undone after the test. Unit 1 has its leader at (20, 20) and its one soldier at (22,
    // 20).
    void SetUp() override {
        SpellTest::SetUp();
        ACT_AllClear();
        draw_list_discard();
        plane_positions[0] = {0, 0};
        caster_or_target(1, 20, 20, 2, FOOT_TROOP, {10});
    }
    void TearDown() override {
        draw_list_discard();
        ACT_AllClear();
        SpellTest::TearDown();
    }

    // The amount is stored as a signed byte, so -1 becomes 255. That does not end the list, since
    // the end mark 255 counts only in the unit byte of an entry.
    static void set_list(std::initializer_list<std::array<int, 3>> entries) {
        uint8_t* p = spell_result_list();
        int k = 0;
        for (const auto& e : entries) {
            p[3 * k] = static_cast<uint8_t>(e[0]);
            p[3 * k + 1] = static_cast<uint8_t>(e[1]);
            p[3 * k + 2] = static_cast<uint8_t>(static_cast<int8_t>(e[2]));
            ++k;
        }
        p[3 * k] = 255;
    }

    struct Drawn {
        int cell;
        int x, y;
        bool operator==(const Drawn&) const = default;
    };
    friend void PrintTo(const Drawn& d, std::ostream* os) {
        *os << d.cell << "@" << d.x << "," << d.y;
    }

    // One frame of the action; what it drew as font cells at screen pixels.
    static std::vector<Drawn> frame(ActionSlot* slot) {
        // Emptied first so that only this frame's pictures are read back. A cell is the picture's
        // distance from font16_cells.
        draw_list_discard();
        MAG_ResultDispAct(slot);
        std::vector<Drawn> out;
        for (int i = 0; i < draw_list_count; ++i)
            out.push_back({static_cast<int>(draw_list[i].picture - font16_cells), draw_list[i].x,
                           draw_list[i].y});
        draw_list_discard();
        return out;
    }
};

TEST_F(SpellResultsTest, EmptyListStartsNothing) {
    set_list({});
    EXPECT_EQ(MAG_ResultDispStart(), nullptr);
    // A search that finds no action gives the dummy slot, not null.
    EXPECT_EQ(ACT_Search(MAG_ResultDispAct), &action_dummy_slot);
}

// A damage of 7 on the leader at (20, 20), size 2: X = 168, Y = 164 console pixels, rising 8
// pixels over frames 0-8 and back by 16, shown to frame 50; the action ends at frame 53.
TEST_F(SpellResultsTest, OneDamageRisesSettlesAndEnds) {
    cast_spell = 0;
    set_list({{1, 0, 7}});
    ActionSlot* slot = MAG_ResultDispStart();
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(ACT_Search(MAG_ResultDispAct), slot);
    // Y by frame r: 164 - r up to frame 8, then 164 - (16 - r) up to frame 16, so frame 12 gives
    // 164 - 4 = 160. Frames missing here are only checked for the action being active.
    const std::map<int, int> rise = {{0, 164},  {1, 163},  {8, 156},  {9, 157},
                                     {12, 160}, {16, 164}, {17, 164}, {50, 164}};
    for (int f = 0; f < 53; ++f) {
        ASSERT_TRUE(slot->active) << f;
        const std::vector<Drawn> d = frame(slot);
        if (auto it = rise.find(f); it != rise.end()) {
            EXPECT_EQ(d, (std::vector<Drawn>{{144 + 7, 2 * 168, 2 * it->second}})) << "frame " << f;
        }
        // Frames 51 and 52 draw nothing although the action is still active.
        if (f > 50) {
            EXPECT_TRUE(d.empty()) << "frame " << f;
        }
    }
    EXPECT_FALSE(slot->active);
}

TEST_F(SpellResultsTest, DigitsAndSetsByAmountAndSpell) {
    // Damage digits start at cell 144 and heal digits at 160. The last digit stands at X and the
    // ones before it 16 screen pixels further left each: 12 is cell 146 at 336 and cell 145 at
    // 320. Spells 15 to 25 show a word, where 0 means success.
    struct Case {
        const char* name;
        uint8_t spell;
        int amount;
        std::vector<Drawn> want;
    } cases[] = {
        {"damage 0 shows one digit", 0, 0, {{144, 336, 328}}},
        {"damage 12 from the last digit leftwards", 0, 12, {{146, 336, 328}, {145, 320, 328}}},
        {"a heal of 12 in the heal digits", 26, -12, {{162, 336, 328}, {161, 320, 328}}},
        {"a gain after a damage spell in the heal digits", 0, -3, {{163, 336, 328}}},
        {"a heal spell's loss in the heal digits", 29, 5, {{165, 336, 328}}},
        {"a successful status reads OK", 22, 0, {{'K', 336, 328}, {'O', 320, 328}}},
        {"a failed sleep reads X", 15, -1, {{' ', 336, 328}, {'X', 320, 328}}},
        {"25 is still a status spell", 25, 0, {{'K', 336, 328}, {'O', 320, 328}}},
        {"26 is not", 26, 0, {{160, 336, 328}}},
        {"31 is a heal", 31, 5, {{165, 336, 328}}},
        {"32 is not", 32, 5, {{149, 336, 328}}},
        {"14 is not", 14, 0, {{144, 336, 328}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ACT_AllClear();
        cast_spell = c.spell;
        set_list({{1, 0, c.amount}});
        ActionSlot* slot = MAG_ResultDispStart();
        EXPECT_EQ(frame(slot), c.want);
    }
}

TEST_F(SpellResultsTest, EntriesAppearThreeFramesApartOverTheirMembers) {
    cast_spell = 0;
    // Soldier 1 of unit 1 stands at (22, 20) with size 1: X = 176 + 4, Y = 160 + 8 - 12.
    set_list({{1, 0, 1}, {1, 1, 2}, {1, 0, 3}});
    ActionSlot* slot = MAG_ResultDispStart();
    std::vector<size_t> counts;
    for (int f = 0; f < 8; ++f) counts.push_back(frame(slot).size());
    // Entry k starts at frame 3 * k but, after the first, is drawn only from the next frame on:
    // entry 1 from frame 4, entry 2 from frame 7.
    EXPECT_EQ(counts, (std::vector<size_t>{1, 1, 1, 1, 2, 2, 2, 3}));
    ACT_AllClear();
    slot = MAG_ResultDispStart();
    for (int f = 0; f < 4; ++f) frame(slot);
    const std::vector<Drawn> d = frame(slot);  // frame 4: entry 1 at r = 1
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[1], (Drawn{146, 2 * 180, 2 * (156 - 1)}));
    int f = 5;
    while (slot->active && f < 200) {
        frame(slot);
        ++f;
    }
    // Three frames per entry plus 50: 59 here, 53 for a single entry.
    EXPECT_EQ(f, 3 * 3 + 50);
}

TEST_F(SpellResultsTest, TheScrollMovesTheNumbers) {
    cast_spell = 0;
    // Positions are 16.16 fixed point: a scroll of 8 and 16 pixels turns (168, 164) into (160,
    // 148).
    plane_positions[0] = {8 << 16, 16 << 16};
    set_list({{1, 0, 4}});
    ActionSlot* slot = MAG_ResultDispStart();
    EXPECT_EQ(frame(slot), (std::vector<Drawn>{{148, 2 * 160, 2 * 148}}));
}

TEST_F(SpellResultsTest, EntriesOfUnknownUnitsOrMembersDrawNothing) {
    cast_spell = 0;
    set_list({{52, 0, 4}, {1, 9, 4}, {1, 0, 4}});
    ActionSlot* slot = MAG_ResultDispStart();
    // Bad entries keep their place in the timing, so the valid third one first shows at frame 7,
    // the eighth call.
    for (int f = 0; f < 7; ++f) frame(slot);
    EXPECT_EQ(frame(slot).size(), 1u);
}

}  // namespace
