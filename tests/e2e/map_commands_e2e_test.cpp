// Spells and items on the demo battle map through the real frame loop: a player commander casts
// an attack spell that defeats a commander carrying an item (the item is reported and reaches
// the party's store, and the ford's script answers the first spell with a cast of its own), a
// support spell, a summon, and uses an item; the announcements and reports are checked by the
// glyphs they draw and the pixels presented.
//
// The command menu, the item page and the choice of the next action are not this module's: each
// run starts in the state they leave. A spell chosen in the command menu and resolved in the
// operations leaves the acting unit in battle_pair, the spell in cast_spell, ai_decision 2 and
// the flow at step 61 once the cursor has reached the unit; an item chosen on the item page
// leaves ai_decision 4, the item's spell in cast_spell and step 61 (the page uses the item up
// itself). Each run ends when the flow hands back to the choice of the next action (step 42).
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "combat/item_store.h"
#include "combat/item_table.h"
#include "combat/spell_costs.h"
#include "combat/spell_exec.h"
#include "combat/spell_results.h"
#include "combat/spell_table.h"
#include "core/action_table.h"
#include "core/color_fade.h"
#include "core/core.h"
#include "core/data_loader.h"
#include "core/data_prepare.h"
#include "core/emu_memory.h"
#include "core/event_interpreter.h"
#include "core/input_state.h"
#include "core/map_command_steps.h"
#include "core/scenario_flow.h"
#include "core/turn_steps.h"
#include "demo_spell_events.h"
#include "game_harness.h"
#include "map/action_selection.h"
#include "map/map_cursor.h"
#include "map/map_objects.h"
#include "map/map_view.h"
#include "map/move_phase.h"
#include "map/move_range.h"
#include "map/unit_placement.h"
#include "map/unit_records.h"
#include "map/unit_sprites.h"
#include "media/glyphs.h"
#include "platform/window.h"
#include "ui/interface_resets.h"
#include "ui/message_window.h"
#include "ui/result_reports.h"
#include "ui/window_boxes.h"

namespace e2e {
namespace {

constexpr int HERO = 0;
constexpr int BEATEN = 1;     // a computer commander with an item and 1 HP left
constexpr int COMMANDER = 2;  // the ford's commander of the script
constexpr uint8_t ATTACK_SPELL = 4;
constexpr uint8_t SUPPORT_SPELL = 22;
constexpr uint8_t SUMMON_SPELL = 34;
constexpr uint8_t HEAL_SPELL = 26;
constexpr uint16_t DROPPED_ITEM = 33;

const std::string CAST_DONE = ", \xc1\xd6\xb9\xae\xc0\xbb \xb3\xa1\xb3\xc2\xb4\xd9!";
const std::string EFFECT_OF = "\xc0\xc7\xc8\xbf\xb0\xfa";

class MapCommands : public TitleGame {
protected:
    void SetUp() override {
        TitleGame::SetUp();
        post(plat::MSG_MOUSEMOVE, 0, position(320, 240));
        step();
        clear_title();
        // The ford battle of the first scenario: its script, its map and map sprites.
        scenario_number = 1;
        scenario_part = 1;
        play_mode = 1;
        stage_result = 0;
        map_number = scenario_part_of(1, 1).map;
        EVT_Reset(1);
        DLOAD_Request(LOAD_SCENARIO);
        DLOAD_Request(LOAD_MAP_SPRITES);
        DLOAD_Request(LOAD_MAP);
        for (int i = 0; i < 100 && DLOAD_main() != 1; ++i) {}
        ASSERT_FALSE(event_table.empty());
        ASSERT_GT(map_width, 40);
        for (ItemStoreEntry& e : item_store) e = {ITEM_STORE_EMPTY, ITEM_NO_OWNER};
        UNIT_TableClear();
        UNIT_MapOccupyInit(0, 0);
        hero_ = place(HERO, 0, 1, 20, 19);
        hero_->mp = hero_->max_mp = 99;
        for (uint8_t s : {ATTACK_SPELL, SUPPORT_SPELL, SUMMON_SPELL, HEAL_SPELL})
            learn(*hero_, s, 3);
        beaten_ = place(BEATEN, 23, 4, 26, 19);
        beaten_->hp[0] = 1;
        beaten_->carried_item = DROPPED_ITEM;
        commander_ = place(COMMANDER, demo::FORD_COMMANDER, 2, 46, 19);
        commander_->mp = commander_->max_mp = 40;
        learn(*commander_, demo::FORD_COMMANDER_SPELL, 2);
        UNIT_MapOccupyInit(2, 0);
        MAP_PlaneSetup();
        MAP_ScrollCenter(20, 19);
        CUR_MoveStart();
        UNIT_AnimCountReset();
        UNIT_ActStart();
        WIN_SystemReset();
        SYS_WindowScreenSet();
        set_picture_mode(0, 0, 1);
        top_state = TOP_SCENARIO;
        operations_phase = 1;
        cursor_enabled = 1;
    }
    void TearDown() override {
        ACT_AllClear();
        EVT_Reset(1);
        operations_phase = 0;
        picture_mode = 0;
        Game::TearDown();
    }

    static UnitRecord* place(int i, uint16_t id, uint8_t side, int x, int y) {
        UnitRecord& u = unit_table[i];
        std::memset(&u, 0, sizeof u);
        u.index = static_cast<uint8_t>(i);
        u.character_id = id;
        u.side = side;
        u.level = 10;
        u.class_code = 1;
        u.next_level_exp = 0xFFFF;  // no level-up during the test
        u.cell_x[0] = static_cast<uint8_t>(x);
        u.cell_y[0] = static_cast<uint8_t>(y);
        u.leader_size = 1;
        u.soldier_size = 1;
        u.hp[0] = 30;
        u.max_hp = 30;
        u.troop_class = NO_TROOP;
        u.defeater = -1;
        u.magic_bonus = 10;
        for (uint8_t& r : u.leader_resist) r = 0;
        return &u;
    }
    static void learn(UnitRecord& u, uint8_t spell, int level) {
        uint8_t& b = u.spell_levels[spell >> 1];
        b = static_cast<uint8_t>((spell & 1) ? (b & 0x0F) | (level << 4) : (b & 0xF0) | level);
    }

    // The state the command menu and the action choice leave for a spell of the unit.
    static void cast_by(int unit, uint8_t spell, uint8_t decision = 2) {
        battle_pair[0] = static_cast<uint8_t>(unit);
        cast_spell = spell;
        ai_decision = decision;
        flow_step = FLOW_SPELL_ANNOUNCE;
    }
    // Frames until the predicate holds, with what each frame shows noted.
    bool until(const std::function<bool()>& done, int limit = 3000) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            step();
            note();
        }
        return done();
    }
    bool until_step(uint8_t s, int limit = 3000) {
        return until([s] { return flow_step == s; }, limit);
    }
    void note() {
        steps_ += "," + std::to_string(flow_step);
        numbers_ |= ACT_Search(&MAG_ResultDispAct) != &action_dummy_slot;
        if (flow_step == FLOW_DROP_REPORT && glyph_list.count > 0) report_glyphs_ = true;
    }
    // The announcement: its text, its glyphs (one per character but the blanks) on the frame
    // inside its box, then confirm closes it.
    void announcement(const std::string& text) {
        const int length = static_cast<int>(text.size());
        const int box_x = std::max(0, 18 - length / 2) * 16;
        const int box_w = (length + 4) * 16;
        const int before = white_pixels(box_x, box_w);
        ASSERT_TRUE(until([] { return msg_window_state == 2 && msg_wait_count >= 4; }, 200));
        EXPECT_EQ(std::string(msg_text_buffer), text);
        step();
        EXPECT_EQ(before, 0);
        EXPECT_GT(white_pixels(box_x, box_w), 40) << "the announcement's glyphs in its box";
        EXPECT_EQ(white_pixels(0, box_x) + white_pixels(box_x + box_w, 640 - box_x - box_w), 0);
        press(VK_CODE_MENU);
    }
    // White pixels (the glyphs' colour) of the presented frame in the message rows 14..17.
    static int white_pixels(int x0, int w) {
        int n = 0;
        for (int y = 14 * 16; y < 18 * 16; ++y)
            for (int x = std::max(0, x0); x < std::min(640, x0 + w); ++x)
                n += presented_pixel(x, y) == 0xFFFF;
        return n;
    }
    // Holds the arrow keys until the cursor stands on the cell.
    void cursor_to(int x, int y) {
        uint32_t held = 0;
        for (int i = 0; i < 600; ++i) {
            const int cx = view_x + cursor_x, cy = view_y + cursor_y;
            uint32_t want = cx < x ? uint32_t{VK_CODE_RIGHT} : cx > x ? uint32_t{VK_CODE_LEFT} : 0;
            if (want == 0)
                want = cy < y ? uint32_t{VK_CODE_DOWN} : cy > y ? uint32_t{VK_CODE_UP} : 0;
            if (want != held) {
                if (held) key_up(held);
                if (want) key_down(want);
                held = want;
            }
            if (want == 0) break;
            step();
        }
        ASSERT_EQ(view_x + cursor_x, x);
        ASSERT_EQ(view_y + cursor_y, y);
        step();
    }
    // Aims the announced spell at the cell and confirms the cell and then the area.
    void aim_at(int x, int y) {
        ASSERT_TRUE(until_step(FLOW_SPELL_AIM, 50));
        cursor_to(x, y);
        press(VK_CODE_MENU);
        ASSERT_EQ(flow_step, FLOW_SPELL_AREA_CONFIRM);
        press(VK_CODE_MENU);
    }

    UnitRecord* hero_;
    UnitRecord* beaten_;
    UnitRecord* commander_;
    std::string steps_;
    bool numbers_ = false;
    bool report_glyphs_ = false;
};

TEST_F(MapCommands, AnAttackSpellDefeatsACommanderWhoseItemReachesTheParty) {
    const int commander_mp = commander_->mp;
    cast_by(HERO, ATTACK_SPELL);
    step();
    announcement(std::string(spell_names[ATTACK_SPELL]) + CAST_DONE);
    aim_at(26, 19);
    EXPECT_EQ(hero_->waypoints[0][0], 26);
    EXPECT_EQ(hero_->waypoints[0][1], 19);
    // The report of the item: confirm it once its page stands.
    ASSERT_TRUE(until_step(FLOW_DROP_REPORT));
    EXPECT_EQ(beaten_->hp[0], 0);
    EXPECT_EQ(beaten_->defeater, 0);
    EXPECT_EQ(beaten_->carried_item, 0);
    EXPECT_EQ(pending_item, DROPPED_ITEM);
    EXPECT_EQ(hero_->mp, 99 - MAG_SpellCost(HERO, ATTACK_SPELL));
    EXPECT_NE(hero_->flags & UNIT_F_ACTED, 0u);
    EXPECT_TRUE(numbers_) << "the damage rose over the target";
    ASSERT_TRUE(until([] { return report_step == 2; }, 100));
    EXPECT_NE(std::string(report_text).find(item_names[DROPPED_ITEM]), std::string::npos);
    // The report's page waits for confirm.
    for (int i = 0; i < 60 && flow_step == FLOW_DROP_REPORT; ++i) {
        press(VK_CODE_MENU);
        note();
    }
    ASSERT_TRUE(until_step(42));
    EXPECT_TRUE(report_glyphs_);
    EXPECT_EQ(item_store[0].item_id, DROPPED_ITEM);
    EXPECT_EQ(item_store[0].owner, ITEM_NO_OWNER);
    EXPECT_EQ(item_store[1].item_id, ITEM_STORE_EMPTY);
    // The steps the flow went through, each once in this order.
    for (const char* s : {",69,", ",70,", ",71,", ",72,", ",73,", ",74,", ",77,", ",52,", ",53,",
                          ",54,", ",58,", ",55,", ",56,"})
        EXPECT_NE(steps_.find(s), std::string::npos) << s << " in " << steps_;
    // The ford's script answered the first spell: its commander cast on himself by an event.
    EXPECT_TRUE(evt_flag_get(event_flags, EVENT_FLAG_COUNT, demo::FORD_SPELL_EVENT));
    EXPECT_EQ(commander_->mp, commander_mp - MAG_SpellCost(COMMANDER, demo::FORD_COMMANDER_SPELL));
    EXPECT_NE(commander_->flags & spell_status_flag(demo::FORD_COMMANDER_SPELL), 0u);
    EXPECT_EQ(beaten_->flags & UNIT_F_DESTROYED, UNIT_F_DESTROYED);
}

TEST_F(MapCommands, ASupportSpellOnTheCastersOwnUnit) {
    cast_by(HERO, SUPPORT_SPELL);
    step();
    announcement(std::string(spell_names[SUPPORT_SPELL]) + CAST_DONE);
    aim_at(20, 19);
    ASSERT_TRUE(until_step(42));
    EXPECT_NE(hero_->flags & spell_status_flag(SUPPORT_SPELL), 0u);
    EXPECT_EQ(hero_->mp, 99 - MAG_SpellCost(HERO, SUPPORT_SPELL));
    EXPECT_NE(hero_->flags & UNIT_F_ACTED, 0u);
    EXPECT_EQ(map_view_mode, 0);
}

TEST_F(MapCommands, ASummonComesOnTheMapBesideItsSummoner) {
    cast_by(HERO, SUMMON_SPELL);
    step();
    announcement(std::string(spell_names[SUMMON_SPELL]) + CAST_DONE);
    ASSERT_TRUE(until_step(FLOW_SUMMON_CONFIRM, 50));
    press(VK_CODE_MENU);
    ASSERT_TRUE(until_step(42));
    const uint8_t s = hero_->intent_args[0];
    ASSERT_LT(s, UNIT_MAX);
    const UnitRecord& u = unit_table[s];
    EXPECT_EQ(u.character_id, SUMMON_ID_BIT | 0);
    EXPECT_EQ(u.side, 1);
    EXPECT_EQ(u.flags & UNIT_OUT_OF_PLAY, 0u);
    EXPECT_EQ(UNIT_PosSearch(u.cell_x[0], u.cell_y[0]), s);
    EXPECT_LE(std::abs(u.cell_x[0] - 20) + std::abs(u.cell_y[0] - 19), 4);
    EXPECT_EQ(hero_->mp, 99 - MAG_SpellCost(HERO, SUMMON_SPELL));
    EXPECT_NE(steps_.find(",72,"), std::string::npos);
}

TEST_F(MapCommands, AnItemCastsItsSpellWithoutMp) {
    int item = -1;
    for (int i = 1; i < ITEM_COUNT && item < 0; ++i)
        if (item_table[i].spell == HEAL_SPELL) item = i;
    ASSERT_GT(item, 0);
    hero_->hp[0] = 10;
    cast_by(HERO, item_table[item].spell, 4);
    step();
    announcement(std::string(spell_names[HEAL_SPELL]) + EFFECT_OF);
    aim_at(20, 19);
    ASSERT_TRUE(until_step(42));
    EXPECT_GT(hero_->hp[0], 10);
    EXPECT_EQ(hero_->mp, 99);
    EXPECT_NE(hero_->flags & UNIT_F_ACTED, 0u);
    EXPECT_TRUE(numbers_);
}

}  // namespace
}  // namespace e2e
