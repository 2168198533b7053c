// The demo campaign through the loader, the event interpreter's tables and the stage set-up: every
// entry the scenario part table names for it loads whole, its scripts walk to their ends, its
// maps keep their records inside their bounds and its battles stand on passable ground.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core/core.h"
#include "core/data_loader.h"
#include "core/data_prepare.h"
#include "core/emu_memory.h"
#include "core/event_actions_messages.h"
#include "core/event_conditions.h"
#include "core/event_interpreter.h"
#include "core/scenario_flow.h"
#include "datakit/event_assembler.h"
#include "demo_campaign.h"
#include "demo_data.h"
#include "globals_snapshot.h"
#include "map/class_tables.h"
#include "map/stage_setup.h"
#include "map/unit_params.h"
#include "map/unit_placement.h"
#include "map/unit_records.h"
#include "media/sound_control.h"
#include "platform/data_report.h"
#include "test_support.h"
#include "ui/conversation.h"
#include "ui/faces.h"
#include "ui/text_tables.h"

namespace {

using demo::CampaignPart;

const uint8_t* table_row(int scenario, int part) {
    return scenario_part_table + scenario * 9 + part * 3;
}

const CampaignPart& campaign_part(int scenario, int part) {
    for (const auto& s : demo::demo_campaign())
        if (s.number == scenario && s.parts[part]) return *s.parts[part];
    ADD_FAILURE() << "scenario " << scenario << " part " << part << " is not in the campaign";
    static const CampaignPart none;
    return none;
}

class DemoCampaign : public ::testing::Test {
protected:
    void SetUp() override {
        saved.keep(scenario_number);
        saved.keep(scenario_part);
        saved.keep(map_number);
        saved.keep(event_fired);
        saved.keep(event_actor);
        saved.keep(game_flags);
        ASSERT_TRUE(demo::write_demo_data("."));
        ASSERT_EQ(alloc_console_memory(), 0);
        ASSERT_TRUE(rule_tables_load());
        DLOAD_Reset(0);
        plat::reset_reports();
    }
    void TearDown() override {
        event_table = message_table = cond_text_ids = scenario_face_table = {};
        scenario_face_count = 0;
        map_entry = map_header = map_info = map_cells = terrain_map = point_table = {};
        map_width = map_height = 0;
        free_console_memory();
    }

    // Queues the given load kinds for a part and runs the queue; what the loader refused or
    // could not open is returned (standard error and the log's lines about unopened files).
    std::string load(int scenario, int part, std::initializer_list<int> kinds) {
        scenario_number = static_cast<uint8_t>(scenario);
        scenario_part = static_cast<uint8_t>(part);
        map_number = table_row(scenario, part)[1];
        testsupport::LogCapture log;
        testing::internal::CaptureStderr();
        for (int k : kinds) DLOAD_Request(k);
        int calls = 0;
        while (DLOAD_main() == 0 && calls < 100) ++calls;
        std::string problems = testing::internal::GetCapturedStderr();
        EXPECT_LT(calls, 100);
        for (const auto& t : log.texts)
            if (t.find("not opened") != std::string::npos) problems += t;
        return problems;
    }
    std::string load_part(int scenario, int part) {
        return load(scenario, part, {LOAD_SCENARIO, LOAD_FACES, LOAD_MAP});
    }

    testsupport::GlobalsSnapshot saved;
    testsupport::TempWorkDir dir;
};

// The parts of the campaign, with the table's entries the flow will load for them.
struct PartCase {
    int scenario, part;
    uint8_t script, map, faces;
    uint16_t width, height;
    std::size_t messages;
};
const PartCase part_cases[] = {
    {0, 0, 0, 0, 0, 60, 40, 2},       {1, 0, 41, 74, 41, 40, 28, 5},
    {1, 1, 1, 1, 1, 56, 40, 7},       {1, 2, 42, 43, 42, 40, 28, 3},
    {2, 0, 43, 74, 43, 40, 28, 3},    {2, 1, 2, 2, 2, 64, 44, 7},
    {2, 2, 44, 65, 44, 40, 28, 2},    {4, 0, 47, 74, 47, 40, 28, 2},
    {4, 1, 4, 4, 4, 48, 36, 7},       {4, 2, 48, 55, 48, 40, 28, 2},
    {41, 0, 121, 74, 121, 40, 28, 3}, {43, 0, 123, 55, 123, 40, 28, 2},
};

}  // namespace

TEST_F(DemoCampaign, EveryEntryThePartTableNamesLoadsWhole) {
    for (const PartCase& c : part_cases) {
        SCOPED_TRACE(testing::Message() << "scenario " << c.scenario << " part " << c.part);
        const uint8_t* row = table_row(c.scenario, c.part);
        ASSERT_EQ(row[0], c.script);
        ASSERT_EQ(row[1], c.map);
        ASSERT_EQ(row[2], c.faces);
        EXPECT_EQ(load_part(c.scenario, c.part), "");
        // The script entry in place is the one the campaign assembles for the part.
        datakit::Bytes want;
        datakit::ScenarioEntryLayout layout;
        std::string error;
        ASSERT_TRUE(demo::campaign_scenario_entry(campaign_part(c.scenario, c.part), &want, &layout,
                                                  &error))
            << error;
        const auto got = work_span(SCENARIO_ENTRY_OFFSET, want.size());
        ASSERT_EQ(got.size(), want.size());
        EXPECT_TRUE(std::equal(want.begin(), want.end(), got.begin()));
        ASSERT_FALSE(event_table.empty());
        EXPECT_EQ(event_table.data() - got.data(), std::ptrdiff_t(layout.event_table));
        EXPECT_EQ(message_table.data() - got.data(), std::ptrdiff_t(layout.message_table));
        EXPECT_EQ(scenario_face_count, 8);
        // The map of the part.
        EXPECT_EQ(map_width, c.width);
        EXPECT_EQ(map_height, c.height);
        EXPECT_EQ(point_table.size(), POINT_TABLE_SIZE);
        // The face file: every face of the table has a header of its own.
        for (int f = 0; f < 8; ++f)
            EXPECT_EQ(face_data_offsets[f], FACE_DATA_OFFSET + 32 + 36 * f) << f;
        // Every message has its PC text through the link table.
        EXPECT_EQ(campaign_part(c.scenario, c.part).texts.size(), c.messages);
        for (std::size_t m = 0; m < c.messages; ++m) {
            uint16_t link = 0;
            ASSERT_NE(EVT_MessageText(static_cast<uint16_t>(m), &link), nullptr) << m;
            const int r = find_text_link(link);
            ASSERT_GE(r, 0) << m;
            const std::string text = text_link_text(r);
            EXPECT_NE(text.find('\n'), std::string::npos) << m;  // a Korean and a Latin line
            const std::string pc = campaign_part(c.scenario, c.part).texts[m].pc;
            EXPECT_EQ(text.substr(text.find('\n') + 1), pc.substr(pc.find('\n') + 1)) << m;
            EXPECT_GE(static_cast<uint8_t>(text[0]), 0x80) << m;  // a Korean first line
        }
    }
}

namespace {

// What an event of the campaign's scripts is made of: its number, the triggers that list it,
// its condition and its actions in order.
struct EventCase {
    int scenario, part;
    uint16_t number;
    std::vector<int> triggers;
    uint8_t condition;
    std::vector<uint8_t> actions;
};

const std::vector<uint8_t> battle_start = {OP_VICTORY_TEXT, OP_DEFEAT_TEXT, OP_MESSAGE,
                                           OP_MESSAGE,      OP_CLOSE,       OP_END};
const std::vector<uint8_t> battle_won = {OP_MESSAGE, OP_CLOSE, OP_VICTORY, OP_END};
const std::vector<uint8_t> battle_lost = {OP_MESSAGE, OP_CLOSE, OP_DEFEAT, OP_END};

const EventCase event_cases[] = {
    {0,
     0,
     1,
     {0},
     COND_ALWAYS,
     {OP_MUSIC, OP_FADE, OP_MESSAGE, OP_MESSAGE, OP_CLOSE, OP_WAIT_FRAMES, OP_FADE, OP_WAIT_FRAMES,
      OP_END}},
    {1,
     0,
     1,
     {0},
     COND_ALWAYS,
     {OP_MUSIC, OP_FADE, OP_NAME_ENTRY, OP_ENTER_AT, OP_ENTER_AT, OP_MESSAGE, OP_MESSAGE,
      OP_MESSAGE, OP_MESSAGE, OP_WAIT_FRAMES, OP_ASK, OP_GAME_FLAG, OP_JUMP, OP_GAME_FLAG,
      OP_GIVE_ITEM, OP_GIVE_ITEM, OP_GIVE_ITEM, OP_CLOSE, OP_END}},
    {1,
     1,
     10,
     {0},
     COND_ALWAYS,
     {OP_UNIT_ENTER, OP_UNIT_ENTER, OP_UNIT_ENTER, OP_UNIT_ENTER, OP_UNIT_ENTER, OP_UNIT_ENTER,
      OP_UNIT_ENTER, OP_VICTORY_TEXT, OP_DEFEAT_TEXT, OP_MESSAGE, OP_MESSAGE, OP_CLOSE, OP_END}},
    {1, 1, 11, {8}, COND_TURN, {OP_MESSAGE, OP_CLOSE, OP_END}},
    {1, 1, 12, {4, 5}, COND_GONE, battle_won},
    {1, 1, 13, {4, 5}, COND_GONE, battle_lost},
    {1, 1, 14, {11}, COND_ALWAYS, {OP_CAST_AT_UNIT, OP_END}},
    {1,
     2,
     20,
     {0},
     COND_ALWAYS,
     {OP_MUSIC, OP_FADE, OP_ENTER_AT, OP_ENTER_AT, OP_MESSAGE, OP_MESSAGE, OP_MESSAGE, OP_CLOSE,
      OP_END}},
    {2,
     0,
     1,
     {0},
     COND_ALWAYS,
     {OP_MUSIC, OP_FADE, OP_ENTER_AT, OP_ENTER_AT, OP_MESSAGE, OP_MESSAGE, OP_MESSAGE, OP_CLOSE,
      OP_END}},
    {2, 1, 10, {0}, COND_ALWAYS, battle_start},
    {2, 1, 11, {8}, COND_TURN, {OP_GOAL_POINT, OP_MESSAGE, OP_CLOSE, OP_END}},
    {2, 1, 12, {4, 5}, COND_GONE, battle_won},
    {2, 1, 13, {4, 5}, COND_GONE, battle_lost},
    {2,
     2,
     20,
     {0},
     COND_ALWAYS,
     {OP_MUSIC, OP_FADE, OP_ENTER_AT, OP_ENTER_AT, OP_MESSAGE, OP_MESSAGE, OP_CLOSE, OP_END}},
    {4,
     0,
     1,
     {0},
     COND_ALWAYS,
     {OP_MUSIC, OP_FADE, OP_ENTER_AT, OP_ENTER_AT, OP_MESSAGE, OP_MESSAGE, OP_CLOSE, OP_END}},
    {4, 1, 10, {0}, COND_ALWAYS, battle_start},
    {4, 1, 11, {8}, COND_TURN, {OP_GOAL_POINT, OP_MESSAGE, OP_CLOSE, OP_END}},
    {4, 1, 12, {4, 5}, COND_GONE, battle_won},
    {4, 1, 13, {4, 5}, COND_GONE, battle_lost},
    {4,
     2,
     20,
     {0},
     COND_ALWAYS,
     {OP_MUSIC, OP_FADE, OP_ENTER_AT, OP_ENTER_AT, OP_MESSAGE, OP_MESSAGE, OP_CLOSE, OP_END}},
    {41,
     0,
     1,
     {0},
     COND_ALWAYS,
     {OP_MUSIC, OP_FADE, OP_ENTER_AT, OP_ENTER_AT, OP_MESSAGE, OP_MESSAGE, OP_MESSAGE, OP_CLOSE,
      OP_WAIT_FRAMES, OP_FADE, OP_WAIT_FRAMES, OP_END}},
    {43,
     0,
     1,
     {0},
     COND_ALWAYS,
     {OP_MUSIC, OP_FADE, OP_ENTER_AT, OP_ENTER_AT, OP_MESSAGE, OP_MESSAGE, OP_CLOSE, OP_FADE,
      OP_WAIT_FRAMES, OP_END}},
};

// The events of every trigger list of the loaded script, as offsets in the event data.
std::vector<std::vector<uint16_t>> trigger_lists() {
    std::vector<std::vector<uint16_t>> lists(EVENT_TRIGGERS);
    for (int t = 0; t < EVENT_TRIGGERS; ++t) {
        plat::ByteReader table(event_data(), 4 * std::size_t(t));
        plat::ByteReader list(event_data(), table.be32());
        EXPECT_TRUE(table.ok());
        for (uint16_t off = list.be16(); list.ok() && off != 0xFFFF; off = list.be16())
            lists[t].push_back(off);
        EXPECT_TRUE(list.ok()) << "trigger " << t << " has no end";
    }
    return lists;
}

}  // namespace

// Every event of every part is listed by exactly its triggers, and its condition and actions,
// taken by the interpreter's condition reader and length table, end where the next event
// begins; the message, jump and victory operands name what the part holds.
TEST_F(DemoCampaign, ScriptsWalkToTheExpectedOpcodes) {
    std::size_t walked = 0;
    for (const PartCase& c : part_cases) {
        SCOPED_TRACE(testing::Message() << "scenario " << c.scenario << " part " << c.part);
        ASSERT_EQ(load_part(c.scenario, c.part), "");
        const CampaignPart& part = campaign_part(c.scenario, c.part);
        datakit::Bytes entry;
        datakit::ScenarioEntryLayout layout;
        std::string error;
        ASSERT_TRUE(demo::campaign_scenario_entry(part, &entry, &layout, &error)) << error;
        datakit::EventDataDesc desc;
        ASSERT_TRUE(datakit::assemble_events(part.script, &desc, &error)) << error;
        ASSERT_EQ(desc.events.size(), layout.events.size());
        const auto lists = trigger_lists();
        std::size_t listed = 0;
        for (const auto& l : lists) listed += l.size();
        std::size_t expected_listed = 0;
        for (std::size_t i = 0; i < layout.events.size(); ++i) {
            const std::size_t start = layout.events[i] - layout.event_table;
            const std::size_t end = start + desc.events[i].size();
            plat::ByteReader r(event_data(), start);
            const uint16_t number = r.be16();
            SCOPED_TRACE(testing::Message() << "event " << number);
            const EventCase* want = nullptr;
            for (const EventCase& e : event_cases)
                if (e.scenario == c.scenario && e.part == c.part && e.number == number) want = &e;
            ASSERT_NE(want, nullptr);
            ++walked;
            for (int t = 0; t < EVENT_TRIGGERS; ++t) {
                const bool in = std::count(lists[t].begin(), lists[t].end(), start) == 1;
                const bool wanted =
                    std::count(want->triggers.begin(), want->triggers.end(), t) == 1;
                EXPECT_EQ(in, wanted) << "trigger " << t;
            }
            expected_listed += want->triggers.size();
            EXPECT_EQ(event_data()[r.pos()], want->condition);
            EVT_CondTest(r);
            ASSERT_TRUE(r.ok());
            std::vector<uint8_t> ops;
            std::size_t pos = r.pos();
            while (pos < end) {
                const auto at = event_data().subspan(pos);
                const std::size_t n = evt_action_length(at);
                ASSERT_GT(n, 0u);
                ASSERT_LE(pos + n, end) << "action " << int(at[0]) << " runs past its event";
                const uint8_t op = at[0];
                ops.push_back(op);
                if (op == OP_MESSAGE || op == OP_ASK) {
                    plat::ByteReader o(at, 4);
                    const uint16_t speaker = o.be16();
                    o.skip(2);
                    EXPECT_LT(o.be16(), part.texts.size());
                    EXPECT_TRUE(std::any_of(part.faces.begin(), part.faces.end(),
                                            [&](const auto& f) { return f.character == speaker; }))
                        << speaker;
                }
                // Jumps land inside their event (the ask's pair follows its ten bytes).
                std::vector<std::size_t> jumps;
                if (op == OP_ASK) jumps = {10, 12};
                if (op == OP_JUMP) jumps = {2};
                for (std::size_t j : jumps) {
                    plat::ByteReader o(at, j);
                    const int64_t target = int64_t(pos + j + 2) + static_cast<int16_t>(o.be16());
                    EXPECT_GT(target, int64_t(r.pos()));
                    EXPECT_LT(target, int64_t(end));
                }
                if (op == OP_VICTORY) {
                    // The next scenario: 1 -> 2 -> 4, then the route's end.
                    EXPECT_EQ(at[1], c.scenario == 1 ? 2 : (c.scenario == 2 ? 4 : 253));
                }
                pos += n;
            }
            EXPECT_EQ(pos, end);
            EXPECT_EQ(ops, want->actions);
        }
        EXPECT_EQ(listed, expected_listed);
    }
    EXPECT_EQ(walked, std::size(event_cases));
}

namespace {

struct MapCase {
    uint8_t number;
    uint16_t width, height;
};
// The maps of every part, and the interlude map between two scenarios.
const MapCase map_cases[] = {{1, 56, 40},  {2, 64, 44},  {4, 48, 36},  {43, 40, 28},
                             {55, 40, 28}, {65, 40, 28}, {74, 40, 28}, {80, 40, 28}};

bool inside(std::span<const uint8_t> part, std::span<const uint8_t> whole) {
    return part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size();
}

}  // namespace

TEST_F(DemoCampaign, MapsKeepTheirRecordsInsideTheirBounds) {
    for (const MapCase& c : map_cases) {
        SCOPED_TRACE(testing::Message() << "map " << int(c.number));
        map_number = c.number;
        testing::internal::CaptureStderr();
        DLOAD_Request(LOAD_MAP);
        DLOAD_Request(LOAD_MAP_SPRITES);
        int calls = 0;
        while (DLOAD_main() == 0 && calls < 100) ++calls;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        ASSERT_EQ(map_width, c.width);
        ASSERT_EQ(map_height, c.height);
        ASSERT_EQ(map_header.size(), MAP_HEADER_SIZE);
        EXPECT_TRUE(inside(map_info, map_entry));
        EXPECT_TRUE(inside(map_cells, map_entry));
        ASSERT_EQ(terrain_map.size(), std::size_t(c.width) * c.height);
        EXPECT_TRUE(inside(terrain_map, map_entry));
        ASSERT_EQ(point_table.size(), POINT_TABLE_SIZE);
        EXPECT_TRUE(inside(point_table, map_entry));
        const demo::CampaignMap* m = demo::campaign_map(c.number);
        ASSERT_NE(m, nullptr);
        const datakit::Bytes terrain = demo::campaign_terrain(*m);
        EXPECT_TRUE(std::equal(terrain.begin(), terrain.end(), terrain_map.begin()));
        for (uint8_t t : terrain_map) EXPECT_LT(t, TERRAIN_KINDS);
        for (int p = 0; p < 256; ++p) {
            EXPECT_LT(point_table[2 * p], c.width) << "point " << p;
            EXPECT_LT(point_table[2 * p + 1], c.height) << "point " << p;
        }
        // The first point and the last one in use lie where the map table puts them.
        EXPECT_EQ(point_table[0], m->points[0][0]);
        EXPECT_EQ(point_table[2 * (m->points.size() - 1) + 1], m->points.back()[1]);
    }
}

namespace {

struct BattleCase {
    int scenario;
    std::size_t squares, heroes, enemies;
};
const BattleCase battle_cases[] = {{1, 4, 3, 4}, {2, 5, 4, 6}};

bool passable(int x, int y, uint8_t move_type) {
    if (x < 0 || y < 0 || x >= map_width || y >= map_height) return false;
    const uint8_t t = terrain_map[std::size_t(y) * map_width + x];
    return move_cost_table[move_type][t] != MOVE_IMPASSABLE;
}

// The cells of a square of size n at (x, y).
std::vector<std::pair<int, int>> footprint(int x, int y, int n) {
    std::vector<std::pair<int, int>> cells;
    for (int dy = 0; dy < n; ++dy)
        for (int dx = 0; dx < n; ++dx) cells.emplace_back(x + dx, y + dy);
    return cells;
}

}  // namespace

// The battles' stage set-up: the deployment squares lie whole on the map, on ground every
// listed hero can enter, apart from each other and from the computer units, which stand on
// ground of their own kind with their goals set.
TEST_F(DemoCampaign, BattlesDeployOnPassableGround) {
    saved.keep(unit_table);
    saved.keep(deploy_squares);
    saved.keep(deploy_square_count);
    saved.keep(deploy_units);
    saved.keep(deploy_unit_count);
    saved.keep(hero_table);
    std::memset(game_flags, 0, sizeof game_flags);
    for (const BattleCase& c : battle_cases) {
        SCOPED_TRACE(testing::Message() << "scenario " << c.scenario);
        ASSERT_EQ(load_part(c.scenario, 1), "");
        UNIT_GameInit();
        UNIT_StageUnitSet(1);
        ASSERT_EQ(deploy_square_count, c.squares);
        ASSERT_EQ(deploy_unit_count, c.heroes);
        std::set<std::pair<int, int>> taken;
        for (int i = 0; i < deploy_square_count; ++i) {
            const DeploySquare& s = deploy_squares[i];
            EXPECT_EQ(s.unit, 255);
            for (const auto& [x, y] : footprint(s.x, s.y, 2)) {
                EXPECT_TRUE(taken.insert({x, y}).second) << "square " << i << " overlaps";
                for (int h = 0; h < deploy_unit_count; ++h) {
                    const UnitRecord& u = unit_table[deploy_units[h].unit];
                    EXPECT_EQ(deploy_units[h].fixed, 0);
                    EXPECT_TRUE(passable(x, y, category_move_type_of(u.category)))
                        << "square " << i << " at " << x << "," << y;
                }
            }
        }
        std::size_t enemies = 0;
        for (int i = 0; i < UNIT_MAX; ++i) {
            const UnitRecord& u = unit_table[i];
            if ((u.flags & UNIT_F_EMPTY) || u.side != 4) continue;
            ++enemies;
            ASSERT_GE(u.leader_size, 1);
            for (const auto& [x, y] : footprint(u.cell_x[0], u.cell_y[0], u.leader_size)) {
                EXPECT_TRUE(taken.insert({x, y}).second) << "unit " << i << " overlaps";
                EXPECT_TRUE(passable(x, y, category_move_type_of(u.category)))
                    << "unit " << i << " at " << x << "," << y;
            }
            EXPECT_GE(u.level, 1);
            // A unit holding its point stands on it; the others head for the main hero.
            if (u.ai_params[1] == 1) {
                int x = 0, y = 0;
                evt_point(u.ai_params[2], &x, &y);
                EXPECT_EQ(x, u.cell_x[0]);
                EXPECT_EQ(y, u.cell_y[0]);
            } else {
                EXPECT_EQ(u.ai_params[1], 2);
                EXPECT_EQ(u.ai_params[2] | u.ai_params[3], 0);
            }
        }
        EXPECT_EQ(enemies, c.enemies);
        int x = 0, y = 0;
        evt_point(demo::MARKER_POINT, &x, &y);
        EXPECT_TRUE(passable(x, y, 0));
    }
}

namespace {

// Every message is read at once and every question answered with its first choice.
uint16_t read_at_once(TalkRecord*, uint8_t mode) { return mode >= 2 ? 1 : 2; }
int first_answer(TalkRecord*, uint8_t* answer) {
    *answer = 0;
    return 1;
}

// Runs a trigger until it is done; the frames it took, or -1 past the limit.
int run_trigger(int trigger, int limit = 2000) {
    for (int frames = 1; frames <= limit; ++frames)
        if (EVT_Run(trigger) != 0) return frames;
    return -1;
}

}  // namespace

// The talk parts and epilogues tell their whole story in one run of trigger 0: every event of
// it fires and the heroes come onto their points.
TEST_F(DemoCampaign, StoriesRunToTheirEnd) {
    saved.keep(unit_table);
    saved.keep(hero_table);
    saved.keep(deploy_units);
    saved.keep(deploy_unit_count);
    saved.keep(event_window_ops);
    saved.keep(stage_result);
    saved.keep(music_request);
    event_window_ops.talk_main = read_at_once;
    event_window_ops.talk_select = first_answer;
    event_window_ops.name_input = [] { return 1; };
    for (const PartCase& c : part_cases) {
        if (c.part == 1) continue;
        SCOPED_TRACE(testing::Message() << "scenario " << c.scenario << " part " << c.part);
        ASSERT_EQ(load_part(c.scenario, c.part), "");
        // The stage of a talk part: its heroes staged, then all of them off the map.
        UNIT_GameInit();
        UNIT_StageUnitSet(0);
        for (UnitRecord& u : unit_table) {
            u.flags |= UNIT_F_NOT_DEPLOYED | UNIT_F_LEADER_ONLY;
            u.alive_mask = 0;
        }
        UNIT_MapOccupyInit(0, 0);
        EVT_Reset(1);
        stage_result = 0;
        EXPECT_GT(run_trigger(0), 0);
        // The script brings heroes 0 and 1 onto their points; the messenger tells the prologue
        // alone.
        for (uint16_t hero : {0, 1}) {
            if (c.scenario == 0) break;
            const int u = UNIT_IdSearch(hero);
            ASSERT_GE(u, 0) << hero;
            EXPECT_EQ(unit_table[u].flags & UNIT_F_NOT_DEPLOYED, 0u) << hero;
            int x = 0, y = 0;
            evt_point(static_cast<uint8_t>(20 + hero), &x, &y);
            EXPECT_EQ(unit_table[u].cell_x[0], x) << hero;
            EXPECT_EQ(unit_table[u].cell_y[0], y) << hero;
        }
        EXPECT_EQ(stage_result, 0);
        // The part's music is the one its script asks for.
        EXPECT_EQ(music_request, campaign_part(c.scenario, c.part).music);
        for (const EventCase& e : event_cases)
            if (e.scenario == c.scenario && e.part == c.part) {
                EXPECT_TRUE(evt_flag_get(event_flags, EVENT_FLAG_COUNT, e.number)) << e.number;
            }
    }
    EVT_Reset(1);
}

namespace {

struct OutcomeCase {
    int scenario;
    std::vector<uint16_t> fallen;  // characters whose units are destroyed
    uint8_t result;                // stage_result after trigger 5
    uint8_t branch;
};
const OutcomeCase outcome_cases[] = {
    {1, {20}, 2, 2},     {1, {0}, 1, 0},  {1, {23, 24, 25}, 0, 0},
    {2, {21, 22}, 2, 4}, {2, {21}, 0, 0}, {2, {0}, 1, 0},
    {4, {29}, 2, 253},   {4, {30}, 0, 0}, {4, {0}, 1, 0},
};

}  // namespace

// The battles: trigger 0 sets the victory and defeat texts and talks; trigger 5 declares the
// victory when the commanders have fallen (with the next scenario) and the defeat when the main
// hero has, and nothing while they stand.
TEST_F(DemoCampaign, BattlesAreWonAndLostByTheirCommanders) {
    saved.keep(event_window_ops);
    saved.keep(stage_result);
    saved.keep(branch_code);
    saved.keep(unit_table);
    saved.keep(hero_table);
    saved.keep(deploy_squares);
    saved.keep(deploy_square_count);
    saved.keep(deploy_units);
    saved.keep(deploy_unit_count);
    event_window_ops.talk_main = read_at_once;
    event_window_ops.talk_select = first_answer;
    std::memset(game_flags, 0, sizeof game_flags);
    for (const OutcomeCase& c : outcome_cases) {
        SCOPED_TRACE(testing::Message()
                     << "scenario " << c.scenario << " fallen " << c.fallen.front());
        ASSERT_EQ(load_part(c.scenario, 1), "");
        UNIT_GameInit();
        UNIT_StageUnitSet(1);
        EVT_Reset(1);
        EVT_CondTextReset();
        stage_result = 0;
        branch_code = 0;
        ASSERT_GT(run_trigger(0), 0);
        EXPECT_EQ(scenario_block[80], 0);
        EXPECT_EQ(scenario_block[81], 1);
        EXPECT_TRUE(evt_flag_get(event_flags, EVENT_FLAG_COUNT, 10));
        for (uint16_t id : c.fallen) {
            const int u = UNIT_IdSearch(id);
            ASSERT_GE(u, 0) << id;
            unit_table[u].flags |= UNIT_F_DESTROYED;
        }
        // The heroes lie aside in a won battle, so that no level-up report waits for the windows
        // and the cursor this test does not run.
        if (c.result == 2)
            for (int u = 0; u < deploy_unit_count; ++u)
                unit_table[deploy_units[u].unit].flags |= UNIT_F_LYING;
        ASSERT_GT(run_trigger(5, 5000), 0);
        EXPECT_EQ(stage_result, c.result);
        if (c.result == 2) {
            EXPECT_EQ(branch_code, c.branch);
        }
    }
    EVT_Reset(1);
}

namespace {

struct TerrainCase {
    uint8_t map;
    uint8_t x, y;
    uint8_t kind;
};
// The edges of the battle maps' features: the ford's river and its bridge on the road, the
// enemy camp; the sea, the pass through the ridge and the walled fort with its gate.
const TerrainCase terrain_cases[] = {
    {1, 27, 0, demo::T_GRASS},     {1, 28, 0, demo::T_RIVER},     {1, 30, 39, demo::T_RIVER},
    {1, 31, 0, demo::T_GRASS},     {1, 28, 17, demo::T_RIVER},    {1, 28, 18, demo::T_BRIDGE},
    {1, 30, 21, demo::T_BRIDGE},   {1, 30, 22, demo::T_RIVER},    {1, 0, 19, demo::T_ROAD},
    {1, 0, 21, demo::T_GRASS},     {1, 55, 20, demo::T_ROAD},     {1, 44, 16, demo::T_FORTRESS},
    {1, 51, 23, demo::T_FORTRESS}, {1, 52, 23, demo::T_GRASS},    {1, 44, 24, demo::T_GRASS},
    {2, 0, 3, demo::T_SEA},        {2, 63, 3, demo::T_SEA},       {2, 0, 4, demo::T_PLAIN},
    {2, 22, 18, demo::T_MOUNTAIN}, {2, 22, 19, demo::T_ROAD},     {2, 27, 21, demo::T_MOUNTAIN},
    {2, 28, 21, demo::T_PLAIN},    {2, 27, 22, demo::T_PLAIN},    {2, 43, 19, demo::T_ROAD},
    {2, 44, 18, demo::T_WALL},     {2, 44, 19, demo::T_ROAD},     {2, 44, 20, demo::T_ROAD},
    {2, 44, 21, demo::T_WALL},     {2, 57, 27, demo::T_WALL},     {2, 58, 27, demo::T_PLAIN},
    {2, 45, 13, demo::T_FORTRESS}, {2, 56, 26, demo::T_FORTRESS}, {2, 44, 28, demo::T_PLAIN},
    {4, 13, 0, demo::T_MOUNTAIN},  {4, 14, 0, demo::T_GRASS},     {4, 14, 6, demo::T_ROAD},
    {4, 15, 29, demo::T_ROAD},     {4, 16, 27, demo::T_GRASS},    {4, 41, 7, demo::T_ROAD},
    {4, 42, 7, demo::T_HILL},      {4, 47, 11, demo::T_HILL},     {4, 47, 12, demo::T_GRASS},
    {4, 23, 29, demo::T_ROAD},     {4, 24, 29, demo::T_MOUNTAIN}, {4, 29, 35, demo::T_MOUNTAIN},
    {4, 30, 35, demo::T_GRASS},    {4, 19, 20, demo::T_GRASS},    {4, 34, 18, demo::T_FOREST},
};

}  // namespace

TEST_F(DemoCampaign, BattleMapsHaveTheirFeaturesWhereTheyAreDrawn) {
    int loaded = -1;
    for (const TerrainCase& c : terrain_cases) {
        SCOPED_TRACE(testing::Message()
                     << "map " << int(c.map) << " at " << int(c.x) << "," << int(c.y));
        if (loaded != c.map) {
            map_number = c.map;
            DLOAD_Request(LOAD_MAP);
            int calls = 0;
            while (DLOAD_main() == 0 && calls < 100) ++calls;
            loaded = c.map;
        }
        ASSERT_LT(c.x, map_width);
        ASSERT_LT(c.y, map_height);
        EXPECT_EQ(terrain_map[std::size_t(c.y) * map_width + c.x], c.kind);
    }
}
