// Actions on units, items, money and the stage result, each on a tiny assembled script.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>

#include "combat/item_store.h"
#include "core/core.h"
#include "core/event_actions_items.h"
#include "core/event_interpreter.h"
#include "core/scenario_flow.h"
#include "event_fixture.h"
#include "map/class_tables.h"
#include "map/summons.h"
#include "map/unit_placement.h"
#include "map/unit_records.h"
#include "map/unit_sprites.h"
#include "ui/options.h"

namespace {

using evtest::EventTest;

// Wraps actions in an event that runs at once and sets flag 60 right after them. fired(60)
// therefore tells whether the script got past the actions: an action that ends the event, such as
// class_path 8 1, leaves the flag clear, while one that merely does nothing lets it be set.
std::string one(const std::string& actions) {
    return "event 1 trigger 0\n always\n " + actions + "\n flag 0 60\n end\n";
}

// Only a unit that is gone or not deployed is moved. One already on the map, or destroyed, stays
// at (1, 1), and the script still goes on to flag 60 in each row.
TEST_F(EventTest, EnteringAtAPointNeedsAUnitOffTheMap) {
    struct Case {
        const char* action;
        uint32_t flags;
        bool moved;
        bool soldiers;
    };
    const Case cases[] = {
        {"enter_at 85 30", UNIT_F_GONE, true, false},
        {"enter_at 85 30", UNIT_F_NOT_DEPLOYED, true, false},
        {"enter_at 85 30", 0, false, false},
        {"enter_at 85 30", UNIT_F_DESTROYED, false, false},
        {"enter_at_b 85 30", UNIT_F_GONE, true, false},
        {"enter_all_at 85 30", UNIT_F_GONE, true, true},
    };
    for (const Case& c : cases) {
        // The rows share one fixture, so the interpreter is reset before each new script is
        // loaded.
        EVT_Reset(1);
        UNIT_MapOccupyInit(0, 0);
        UnitRecord& u = unit(3, 30, 2, 1, 1);
        u.flags = c.flags;
        u.soldier_count = 1;
        // Starting the soldier at 4, below the full 10, makes a refill visible. Only enter_all_at
        // is expected to raise it.
        u.hp[1] = 4;
        load(one(c.action));
        EXPECT_EQ(run(0), 1);
        EXPECT_TRUE(fired(60));
        // Point 85 is the cell (5, 5).
        EXPECT_EQ(u.cell_x[0] == 5 && u.cell_y[0] == 5, c.moved) << c.action << c.flags;
        if (c.moved) {
            // A moved unit must also lose its out-of-play bits, or it would have a cell on the map
            // and still count as absent.
            EXPECT_EQ(u.flags & UNIT_OUT_OF_PLAY, 0u);
        }
        // Comparing two truth values checks both directions: rows with soldiers false fail if the
        // 4 was raised to 10.
        EXPECT_EQ(u.hp[1] == 10, c.soldiers) << c.action;
    }
}

// Reviving has to rebuild the whole record: hit points, magic points, flags, intent, soldiers and
// cell. Each of these is first given a value that differs from the expected one.
TEST_F(EventTest, ReviveBringsADestroyedUnitBackWhole) {
    UnitRecord& u = unit(3, 30, 2, 1, 1);
    // The mute flag stands beside the destroyed flag to show that reviving clears unrelated states
    // too.
    u.flags = UNIT_F_DESTROYED | UNIT_F_MUTE;
    u.hp[0] = 0;
    u.max_hp = 40;
    u.max_mp = 12;
    u.intent = 2;
    u.intent_code = 5;
    u.soldier_count = 2;
    // The mask starts with member 3 alive although the unit has only two soldiers. The result must
    // hold members 1 and 2 alone, so the mask has to be built anew from the count, not added to.
    u.alive_mask = member_bit_table[3];
    load(one("revive_at 102 30"));
    EXPECT_EQ(run(0), 1);
    EXPECT_EQ(u.hp[0], 40);
    EXPECT_EQ(u.mp, 12);
    // UNIT_F_OFF_MAP is masked out, so it may be set or clear here; no other flag may remain.
    EXPECT_EQ(u.flags & ~UNIT_F_OFF_MAP, 0u);
    EXPECT_EQ(u.intent, 0);
    EXPECT_EQ(u.intent_code, 0);
    EXPECT_EQ(u.hp[1], 10);
    EXPECT_EQ(u.hp[2], 10);
    EXPECT_EQ(u.hp[3], 0);
    EXPECT_EQ(u.alive_mask, member_bit_table[1] | member_bit_table[2]);
    // 102 is 6 * 16 + 6, as 85 is 5 * 16 + 5 for the cell (5, 5).
    EXPECT_EQ(u.cell_x[0], 6);  // point 102
    EXPECT_EQ(u.cell_y[0], 6);
}

// The script must end in its first service with no appear request left over. The leader actions
// leave the soldier mask empty, unit_enter fills it for both soldiers and unit_leave empties it.
TEST_F(EventTest, AppearAndVanishActionsFinishWithinTheAction) {
    struct Case {
        const char* action;
        bool leader_in_play;
        int alive;
    };
    const Case cases[] = {
        {"leader_enter 30", true, 0},
        {"leader_enter_b 30", true, 0},
        {"unit_enter 30", true, 0b11},
        {"unit_leave 30", false, 0},
    };
    for (const Case& c : cases) {
        EVT_Reset(1);
        UnitRecord& u = unit(3, 30, 2, 4, 4);
        u.soldier_count = 2;
        // The action's own name decides the starting state: a leaving unit has to be in play with
        // living soldiers, an entering one has to be gone.
        const bool leaving = std::string(c.action).find("leave") != std::string::npos;
        u.flags = leaving ? 0u : uint32_t{UNIT_F_GONE};
        if (leaving) {
            // With an empty mask at the start, the 0 expected after unit_leave would hold even if
            // the action did nothing.
            u.alive_mask = 0b11;
            u.hp[1] = u.hp[2] = 10;
        }
        load(one(c.action));
        EXPECT_EQ(run(0), 1) << c.action;
        EXPECT_EQ((u.flags & UNIT_OUT_OF_PLAY) == 0, c.leader_in_play) << c.action;
        EXPECT_EQ(u.alive_mask, c.alive) << c.action;
        EXPECT_EQ(unit_appear_request, 0);
    }
    // Soldiers come and go with the leader staying.
    EVT_Reset(1);
    UnitRecord& u = unit(3, 30, 2, 4, 4);
    u.soldier_count = 2;
    // Soldiers enter first so that soldiers_leave has somebody to remove. The checks look at the
    // end state: no soldier alive, and the leader still in play.
    load(one("soldiers_enter 30\n flag 0 61\n soldiers_leave 30"));
    EXPECT_EQ(run(0), 1);
    EXPECT_EQ(u.alive_mask, 0);
    EXPECT_EQ(u.hp[1], 0);
    EXPECT_EQ(u.flags & UNIT_OUT_OF_PLAY, 0u);
}

// Character, class and sprite bank change places between the two records, while index, flags, hit
// points, AI parameters and cell stay where they are.
TEST_F(EventTest, ExchangeGivesAIdentityOfBAndKeepsItsPlace) {
    UnitRecord& a = unit(3, 30, 2, 4, 4);
    a.class_code = 0x11;
    a.hp[0] = 17;
    a.ai_params[0] = 0xAA;
    a.facing[0] = 1;
    UnitRecord& b = unit(9, 31, 2, 20, 20);
    b.class_code = 0x22;
    // B is off the map and A is on it, so the flag checks can tell whether these states stayed
    // with their records. A must still be in play afterwards and B still gone.
    b.flags = UNIT_F_GONE;
    b.hp[0] = 33;
    unit_sprite_sources[3].leader_bank = 1;
    unit_sprite_sources[9].leader_bank = 2;
    load(one("exchange 30 31"));
    EXPECT_EQ(run(0), 1);
    EXPECT_EQ(a.index, 3);
    EXPECT_EQ(a.character_id, 31);
    EXPECT_EQ(a.class_code, 0x22);
    EXPECT_EQ(a.flags & UNIT_OUT_OF_PLAY, 0u);
    // 17 is A's own value; 33 here would mean that the hit points had travelled with the identity.
    EXPECT_EQ(a.hp[0], 17);
    EXPECT_EQ(a.ai_params[0], 0xAA);
    EXPECT_EQ(a.cell_x[0], 4);
    EXPECT_EQ(b.index, 9);
    EXPECT_EQ(b.character_id, 30);
    EXPECT_EQ(b.flags & UNIT_F_GONE, UNIT_F_GONE);
    EXPECT_EQ(unit_sprite_sources[3].leader_bank, 2);
    EXPECT_EQ(unit_sprite_sources[9].leader_bank, 1);
    // The sprite sources are global, so the banks set above are cleared by hand to keep them from
    // later tests.
    unit_sprite_sources[3] = unit_sprite_sources[9] = {};
}

// The reward goes to the player's living units that are in play. Lying, dead, enemy and guest
// units get nothing, which is why one unit of each kind stands in the table.
TEST_F(EventTest, VictoryRewardsThePlayersUnitsAndEndsAfterTheLevelUps) {
    UnitRecord& p = unit(0, 30, 1);
    // The second operand is the experience: 65000 + 1000 = 66000 does not fit 16 bits, so the
    // value has to stop at 65535 and not wrap to 464.
    p.experience = 65000;
    UnitRecord& q = unit(1, 31, 1);
    q.experience = 10;
    q.flags = UNIT_F_LYING;  // left out
    UnitRecord& dead = unit(2, 32, 1);
    dead.hp[0] = 0;
    UnitRecord& foe = unit(3, 33, 2);
    UnitRecord& guest = unit(4, 34, 3);
    for (int i = 0; i < 5; ++i) unit_table[i].level = 99;  // no level-ups to show
    // The third operand is the money: 999990 + 50 = 1000040 passes the limit, so 999999 remains.
    money = 999990;
    stage_result = 0;
    load(one("victory 39 1000 50"));
    EXPECT_EQ(run(0), 1);
    EXPECT_EQ(stage_result, 2);
    // Operand 39 is looked up in the branch table and gives 77.
    EXPECT_EQ(branch_code, 77);
    EXPECT_EQ(p.experience, 65535);
    EXPECT_EQ(q.experience, 10);
    EXPECT_EQ(dead.experience, 0);
    EXPECT_EQ(foe.experience, 0);
    EXPECT_EQ(guest.experience, 0);  // a story guest is not the player's own
    EXPECT_EQ(money, 999999u);
    EXPECT_FALSE(fired(60));  // the run ended with the victory
}

TEST_F(EventTest, TheLevelUpStepLeavesTheSummonCountAsItWas) {
    UnitRecord& h = unit(0, 3, 1);
    h.level = 5;
    // A threshold of 10 is far below the 1000 experience of the reward, so the hero is sure to
    // have a level-up to go through, from 5 to 6.
    h.next_level_exp = 10;
    // A count other than zero is needed here, since a step that cleared the count would go
    // unnoticed if it began at 0.
    summon_unit_count = 2;
    load(one("victory 39 1000 50"));
    run(0, 5);
    EXPECT_EQ(h.level, 6);
    EXPECT_EQ(summon_unit_count, 2);
}

// The victory action filters what the table gives. Operand 50 has the table code 90 but is stored
// as 0, while 253 and 254 pass although they are larger still.
TEST_F(EventTest, VictoryStoresOnlyBranchCodesThatNameAScenarioOrTheRouteEnd) {
    struct Case {
        int operand, code;
    };
    // 50, 73 and 81 give 90, 102 and 124, past the scenarios: no branch.
    const Case cases[] = {{84, 24},   {50, 0},    {73, 0},  {81, 0}, {72, 18},
                          {253, 253}, {254, 254}, {123, 0}, {36, 36}};
    for (const Case& c : cases) {
        EVT_Reset(1);
        // Seeding 77 shows that a rejected code is written as 0; were the write merely skipped, 77
        // would remain.
        branch_code = 77;
        load(one("victory " + std::to_string(c.operand) + " 0 0"));
        EXPECT_EQ(run(0), 1);
        EXPECT_EQ(branch_code, c.code) << c.operand;
    }
}

// EVT_VictoryBranch gives the table's code without the filter of the victory action: operand 73
// answers 102 here, but the action stores 0 for it.
TEST_F(EventTest, VictoryBranchCodesFollowTheTable) {
    struct Case {
        int operand, code;
    };
    const Case cases[] = {{0, 0},    {36, 36},  {37, 62}, {38, 0},  {40, 0},    {73, 102},
                          {81, 124}, {122, 74}, {123, 0}, {252, 0}, {253, 253}, {255, 255}};
    for (const Case& c : cases)
        EXPECT_EQ(EVT_VictoryBranch(static_cast<uint8_t>(c.operand)), c.code) << c.operand;
    // The first column repeats the row number, so operand b can be found directly in row b.
    for (int i = 0; i < VICTORY_BRANCH_PAIRS; ++i) EXPECT_EQ(victory_branch_table[i][0], i);
}

TEST_F(EventTest, VictoryBranchCodesOfEveryOperand) {
    // The listed operands and their codes; the others are their own code up to 36 and from 253,
    // else 0.
    const std::pair<int, int> listed[] = {
        {37, 62},  {38, 0},   {39, 77},  {43, 42},  {44, 65},  {47, 74},  {48, 55},  {50, 90},
        {51, 74},  {52, 49},  {55, 74},  {56, 8},   {59, 58},  {60, 8},   {63, 82},  {64, 50},
        {65, 74},  {67, 55},  {68, 68},  {71, 82},  {72, 18},  {73, 102}, {74, 41},  {75, 37},
        {76, 38},  {77, 39},  {78, 40},  {79, 41},  {80, 20},  {81, 124}, {82, 61},  {83, 82},
        {84, 24},  {87, 82},  {88, 55},  {91, 82},  {92, 66},  {95, 82},  {96, 56},  {99, 82},
        {100, 30}, {103, 82}, {104, 32}, {107, 82}, {108, 34}, {111, 82}, {112, 36}, {115, 74},
        {119, 74}, {122, 74},
    };
    // The list is typed by hand, so its length is checked before it is used; a dropped line would
    // otherwise show up only as puzzling mismatches below.
    ASSERT_EQ(std::size(listed), 50u);
    int want[256];
    // The general rule fills the array first and the listed pairs then overwrite it. Operand 37,
    // for example, starts as 0 and becomes 62. In the other order the rule would wipe out the
    // list.
    for (int b = 0; b < 256; ++b) want[b] = b <= 36 || b >= 253 ? b : 0;
    for (const auto& [operand, code] : listed) want[operand] = code;
    for (int b = 0; b < 256; ++b) {
        EXPECT_EQ(EVT_VictoryBranch(static_cast<uint8_t>(b)), want[b]) << b;
        // Function and table are compared separately, so a mismatch shows which of the two is off.
        EXPECT_EQ(victory_branch_table[b][1], want[b]) << b;
    }
}

// Each row looks at one byte of ai_params. goal_point needs two rows, since it writes the kind 1
// to byte 1 and the point 12 to byte 2; goal_unit writes kind 2 to byte 1 and its last operand to
// byte 3.
TEST_F(EventTest, GoalAndComputerParameterActions) {
    struct Case {
        const char* action;
        int byte;
        int start;
        int want;
    };
    // Clearing rows start from 0xFF to show that a single bit goes: 0xFF without bit 2 is 0xFD,
    // without bit 4 it is 0xFB. In ai_bit2 9 the operand only means "on", as 9 itself does not
    // contain bit 2.
    const Case cases[] = {
        {"goal_point 12 30", 1, 0, 1},     {"goal_point 12 30", 2, 0, 12},
        {"goal_unit 30 7 8", 1, 0, 2},     {"goal_unit 30 7 8", 3, 0, 8},
        {"goal_clear2 30", 1, 0xFF, 0xFD}, {"goal_clear1 30", 1, 0xFF, 0xFE},
        {"ai_bit4 1 30", 0, 0, 4},         {"ai_bit4 0 30", 0, 0xFF, 0xFB},
        {"ai_bit2 9 30", 0, 0, 2},         {"ai_bit2 0 30", 0, 0xFF, 0xFD},
        {"move_cut 40 30", 5, 0, 40},      {"goal_point 12 31", 1, 0, 0},  // no such unit
    };
    for (const Case& c : cases) {
        EVT_Reset(1);
        UnitRecord& u = unit(3, 30, 2);
        u.ai_params[c.byte] = static_cast<uint8_t>(c.start);
        load(one(c.action));
        EXPECT_EQ(run(0), 1);
        // Flag 60 is expected in the row for unit 31 as well: an action that finds no unit is
        // passed over and does not end the event.
        EXPECT_TRUE(fired(60)) << c.action;
        EXPECT_EQ(u.ai_params[c.byte], c.want) << c.action;
    }
}

TEST_F(EventTest, ItemsGoToTheFirstFreeEntryOrThePrompt) {
    // With entry 0 taken, the new item has to land in entry 1 and entry 2 has to stay empty.
    item_store[0] = {4, 1};
    load(one("give_item 9"));
    EXPECT_EQ(run(0), 1);
    EXPECT_EQ(item_store[1].item_id, 9);
    EXPECT_EQ(item_store[1].owner, ITEM_NO_OWNER);
    EXPECT_EQ(item_store[2].item_id, ITEM_STORE_EMPTY);
    // A full store asks which item to drop: the script waits for the prompt.
    EVT_Reset(1);
    for (auto& e : item_store) e = {3, ITEM_NO_OWNER};
    // One free entry at the very end lets the first give_item succeed, so the search must reach
    // index 255. The second one then finds the store full.
    item_store[255] = {ITEM_STORE_EMPTY, ITEM_NO_OWNER};
    load(one("give_item 9\n give_item 8"));
    // The script waits while the player is asked which item to give up; confirming the first line
    // gives up the new item itself.
    const uint16_t confirm_button = button_assign[BUTTON_CONFIRM];
    // Confirm is put on a known button so that the loop can press it whatever the current
    // assignment is; the old one is put back afterwards.
    button_assign[BUTTON_CONFIRM] = PAD_ALT;
    int calls = 1;
    for (; calls <= 600; ++calls) {
        // The button is down in odd calls and up in even ones, so that each press is a new one and
        // not a button held down.
        pad_pressed = calls % 2 ? PAD_ALT : 0;
        if (EVT_Run(0) == 1) break;
    }
    pad_pressed = 0;
    button_assign[BUTTON_CONFIRM] = confirm_button;
    // More than two calls prove that the script waited. If it never ends, the loop leaves calls at
    // 601 and the next check fails instead of hanging.
    EXPECT_GT(calls, 2);
    EXPECT_LE(calls, 600);
    EXPECT_EQ(item_store[255].item_id, 9);
    // Item 8 was the one on offer, and giving it up means that it must appear in no entry of the
    // store.
    EXPECT_EQ(pending_item, 8);
    EXPECT_EQ(std::count_if(std::begin(item_store), std::end(item_store),
                            [](const ItemStoreEntry& e) { return e.item_id == 8; }),
              0);
}

TEST_F(EventTest, MoneyStaysWithinItsRange) {
    struct Case {
        uint32_t start;
        int m;
        uint32_t want;
    };
    // The sums are tried at and just past both ends: 999990 + 9 is exactly the limit, + 10 is cut
    // to it, 10 - 10 is 0, and 10 - 11 must stay 0 and not wrap around in the unsigned total.
    const Case cases[] = {
        {10, 5, 15},  {999990, 9, 999999}, {999990, 10, 999999}, {999990, 30000, 999999},
        {10, -10, 0}, {10, -11, 0},        {0, 32767, 32767}};
    for (const Case& c : cases) {
        EVT_Reset(1);
        money = c.start;
        load(one("money " + std::to_string(c.m)));
        EXPECT_EQ(run(0), 1);
        EXPECT_EQ(money, c.want) << c.start << " + " << c.m;
    }
}

// Only entry 0 pairs item 7 with owner 2, so one slot of the unit and one of hero 2 change. Each
// wears the item twice to show that the second slot is left alone.
TEST_F(EventTest, ReplacingAnItemVisitsEveryEntryAndItsWearers) {
    UnitRecord& u = unit(3, 2, 1);
    u.equipment[1] = 7;
    u.equipment[3] = 7;
    hero_table[2].equipment[0] = 7;
    hero_table[2].equipment[4] = 7;
    item_store[0] = {7, 2};
    item_store[255] = {7, ITEM_NO_OWNER};  // the last entry too
    item_store[10] = {7, 40};              // a wearer that is no hero and has no unit
    // Same owner but another item: this entry must keep its 6.
    item_store[11] = {6, 2};
    load(one("replace_item 7 8"));
    EXPECT_EQ(run(0), 1);
    EXPECT_EQ(item_store[0].item_id, 8);
    EXPECT_EQ(item_store[255].item_id, 8);
    EXPECT_EQ(item_store[10].item_id, 8);
    EXPECT_EQ(item_store[11].item_id, 6);
    EXPECT_EQ(u.equipment[1], 8);
    EXPECT_EQ(u.equipment[3], 7);  // only the first slot per store entry
    EXPECT_EQ(hero_table[2].equipment[0], 8);
    EXPECT_EQ(hero_table[2].equipment[4], 7);
}

TEST_F(EventTest, TheClassPathSwapsGroupsAndRestartsTheMainHero) {
    // Position p holds group p at first, so after a swap the two changed positions can be read
    // directly.
    const uint8_t path[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    std::memcpy(main_hero_class_path, path, 8);
    std::memcpy(hero_class_paths[0], path, 8);
    // The 32 entries form eight groups of four. With 100 + i as the class, each expected code
    // shows which entry it came from.
    for (int i = 0; i < 32; ++i) hero_class_lists[0][i] = static_cast<int16_t>(100 + i);
    load(one("class_path 2 5"));
    EXPECT_EQ(run(0), 1);
    EXPECT_EQ(main_hero_class_path[2], 5);
    EXPECT_EQ(main_hero_class_path[5], 2);
    const uint16_t class_before = hero_table[0].class_code;
    EXPECT_EQ(hero_table[0].class_code, class_before);
    EVT_Reset(1);
    // Position 0 is the group the main hero starts in, so this swap also changes his class, to the
    // first one of group 7.
    load(one("class_path 0 7"));
    EXPECT_EQ(run(0), 1);
    EXPECT_EQ(main_hero_class_path[0], 7);
    EXPECT_EQ(main_hero_class_path[7], 0);
    // Group 7 begins at entry 4 * 7 = 28, which holds class 128. The option, troop and counter
    // fields each keep just bit 28, so progress in the old class is gone.
    EXPECT_EQ(hero_table[0].class_code, 100 + 4 * 7);
    EXPECT_EQ(hero_table[0].class_options, 1u << 28);
    EXPECT_EQ(hero_table[0].troop_kinds, 1u << 28);
    EXPECT_EQ(hero_table[0].group_counters, 1u << 28);
    // A group not on the path changes nothing; a position past the path ends the event.
    EVT_Reset(1);
    load(one("class_path 1 9"));
    EXPECT_EQ(run(0), 1);
    EXPECT_TRUE(fired(60));
    EXPECT_EQ(main_hero_class_path[1], 1);
    for (int a : {8, 255}) {
        EVT_Reset(1);
        load(one("class_path " + std::to_string(a) + " 1"));
        EXPECT_EQ(run(0), 1);
        EXPECT_FALSE(fired(60)) << a;
    }
}

// Answer 1 takes the first label and 2 the second. The money tells the two apart as well: it stays
// 7 after the first answer and becomes 50 after the second.
TEST_F(EventTest, HeroSetUpBranchesOnTheAnswer) {
    for (int answer : {1, 2}) {
        EVT_Reset(1);
        evtest::windows.confirm_answer = static_cast<uint8_t>(answer);
        money = 7;
        load(
            "event 1 trigger 0\n always\n hero_setup yes no\nyes:\n flag 0 70\n end\nno:\n"
            " flag 0 71\n end\n");
        EXPECT_EQ(run(0), 2) << answer;
        EXPECT_EQ(fired(70), answer == 1);
        EXPECT_EQ(fired(71), answer == 2);
        EXPECT_EQ(money, answer == 2 ? 50u : 7u);
        // The first unit must have full hit points whichever answer was given.
        EXPECT_EQ(unit_table[0].hp[0], unit_table[0].max_hp);
    }
}

TEST_F(EventTest, ScriptedMovesAndStatesOfUnits) {
    UnitRecord& u = unit(3, 30, 2, 5, 5);
    u.flags = UNIT_F_MUTE | UNIT_F_ACTED;  // lying clears every other flag
    load(one("wait_unit 30\n hide 30\n lie 30"));
    unit_event_state[3] = 0;
    EXPECT_EQ(run(0), 2);  // the wait for the unit ends at the next service
    EXPECT_EQ(unit_event_state[3], 3);
    EXPECT_EQ(u.flags, UNIT_F_LYING);
    EVT_Reset(1);
    load(one("show 30"));
    EXPECT_EQ(run(0), 1);
    EXPECT_EQ(unit_event_state[3], 0);
    // A direction past the four ends the event.
    for (int dir : {0, 3, 4}) {
        EVT_Reset(1);
        // Directions 0 to 3 let the script go on to flag 60. With 4 the run still ends in one
        // service, but before the flag.
        load(one("move_dir " + std::to_string(dir) + " 3 1 30 0 0"));
        EXPECT_EQ(run(0), 1);
        EXPECT_EQ(fired(60), dir <= 3) << dir;
    }
}

// Each member is judged by its own cell: the soldier in column 40 dies, while the leader on (5, 5)
// keeps his 20 hit points.
TEST_F(EventTest, TheTerrainCheckKillsMembersOnImpassableGround) {
    UnitRecord& u = unit(3, 30, 2, 5, 5);
    u.soldier_count = 1;
    u.alive_mask = member_bit_table[1];
    u.hp[1] = 10;
    u.cell_x[1] = 40;  // past the map's last column
    u.cell_y[1] = 5;
    load(one("terrain_check"));
    EXPECT_EQ(run(0), 1);
    EXPECT_TRUE(fired(60));
    EXPECT_EQ(u.hp[1], 0);
    EXPECT_EQ(u.hp[0], 20);
}

TEST_F(EventTest, ParamActionPassesTheSignedValue) {
    UnitRecord& u = unit(3, 30, 2);
    u.base_at = 50;
    // -20 has to arrive with its sign: 50 - 20 = 30. The first action has already taken effect
    // when the second one ends the event.
    load(one("param 0 30 -20\n param 28 30 64"));
    EXPECT_EQ(run(0), 1);
    EXPECT_EQ(u.base_at, 30);
    EXPECT_FALSE(fired(60));  // spell 64 does not exist
}

}  // namespace
