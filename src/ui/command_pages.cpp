/*
 * Runs the spell, summon, skill and item list pages of a unit as step machines: a call does one
 * frame's work and returns 0 until the page has closed, then 1 with the result. A page opens its
 * prompt, draws a six-line list, reads the pad, shows notices or questions, and closes the list
 * before the prompt. Choices go into the unit's plan or change the item store and equipment. State
 * lives in file-level objects, so a page must be called until it returns 1, or be put back with
 * CMD_PagesReset, before it starts again. The skill page drives a second magic page for chained
 * casting, and the two item prompts at the end drive the item page.
 */
#include "ui/command_pages.h"

#include <algorithm>
#include <cstring>

#include "combat/item_store.h"
#include "combat/item_table.h"
#include "combat/spell_table.h"
#include "core/core.h"
#include "core/input_state.h"
#include "map/class_tables.h"
#include "map/item_use.h"
#include "map/unit_params.h"
#include "map/unit_records.h"
#include "media/sound_control.h"
#include "ui/menu_cursor.h"
#include "ui/message_window.h"
#include "ui/options.h"
#include "ui/result_reports.h"
#include "ui/text_tables.h"
#include "ui/unit_attributes.h"
#include "ui/window_boxes.h"
#include "ui/yes_no.h"

namespace {

constexpr WindowAnim page_anim = {0, 6};
constexpr int NOTICE_ROW = 14;
// Line colours of the lists: ATTR_CHOSEN marks what the unit already plans, ATTR_OWN an item this
// unit owns, and ATTR_GREY an entry it cannot use now.
constexpr uint8_t ATTR_CHOSEN = 5;
constexpr uint8_t ATTR_OWN = 6;
constexpr uint8_t ATTR_PLAIN = 7;
constexpr uint8_t ATTR_GREY = 12;
constexpr uint8_t ISTAT_MP_SAVING = 14;
// Skills are bits 11 to 17 of the unit's abilities, and the code passes the bit number around as
// the skill's id.
constexpr uint8_t SKILL_FIRST = 11;
constexpr uint8_t SKILL_LAST = 17;
constexpr uint8_t SKILL_DRAW = 12;
constexpr uint8_t SKILL_FOCUS = 11;
constexpr uint8_t SKILL_BERSERK = 14;
constexpr uint8_t SKILL_CHAIN = 17;
// Skill names share the table of summon names: bit 11 is found at 24 + 11 = 35 and bit 17 at 41.
constexpr int SKILL_NAME_BASE = 24;
constexpr uint8_t WEAPON_TYPE_DRAWN = 2;
// Lies outside the range of a byte, so it cannot be mistaken for a store index, which is held in a
// uint8_t.
constexpr uint16_t NO_ITEM_CHOSEN = 0xFFFF;

// Menu intents a page writes into the unit's plan.
enum : uint8_t {
    INTENT_MAGIC = 2,
    INTENT_ITEM = 4,
    INTENT_SKILL = 5,
    INTENT_SUMMON = 6,
};

const uint8_t codes_prev[] = {'<', 0};
const uint8_t codes_next[] = {'>', 0};
const uint8_t codes_mp[] = {'M', 'P', 0};
const uint8_t codes_slash[] = {'/', 0};

// "마법을 선택해 주십시오"
const char text_spell_prompt[] =
    "\xb8\xb6\xb9\xfd\xc0\xbb \xbc\xb1\xc5\xc3\xc7\xd8 \xc1\xd6\xbd\xca\xbd\xc3\xbf\xc0";
// "소환수를 선택하십시오"
const char text_summon_prompt[] =
    "\xbc\xd2\xc8\xaf\xbc\xf6\xb8\xa6 \xbc\xb1\xc5\xc3\xc7\xcf\xbd\xca\xbd\xc3\xbf\xc0";
// "범위를 확인합니까？"
const char text_range_ask[] =
    "\xb9\xfc\xc0\xa7\xb8\xa6 \xc8\xae\xc0\xce\xc7\xd5\xb4\xcf\xb1\xee\xa3\xbf";
// "스킬을 선택해 주십시오．"
const char text_skill_prompt[] =
    "\xbd\xba\xc5\xb3\xc0\xbb \xbc\xb1\xc5\xc3\xc7\xd8 \xc1\xd6\xbd\xca\xbd\xc3\xbf\xc0\xa3\xae";
// "몇 턴동안 조작불능이 됩니다"
const char text_berserk_1[] =
    "\xb8\xee \xc5\xcf\xb5\xbf\xbe\xc8 \xc1\xb6\xc0\xdb\xba\xd2\xb4\xc9\xc0\xcc "
    "\xb5\xcb\xb4\xcf\xb4\xd9";
// "（ＡＴ＋２０％ＤＦ－４０％）"
const char text_berserk_2[] =
    "\xa3\xa8\xa3\xc1\xa3\xd4\xa3\xab\xa3\xb2\xa3\xb0\xa3\xa5\xa3\xc4\xa3\xc6\xa3\xad\xa3\xb4\xa3"
    "\xb0"
    "\xa3\xa5\xa3\xa9";
// "만족하십니까？"
const char text_berserk_3[] = "\xb8\xb8\xc1\xb7\xc7\xcf\xbd\xca\xb4\xcf\xb1\xee\xa3\xbf";
// "아이템을 선택해 주십시오", the same with "．", "아이템을 버려 주십시오．"
const char text_item_prompt[] =
    "\xbe\xc6\xc0\xcc\xc5\xdb\xc0\xbb \xbc\xb1\xc5\xc3\xc7\xd8 \xc1\xd6\xbd\xca\xbd\xc3\xbf\xc0";
const char text_item_use_prompt[] =
    "\xbe\xc6\xc0\xcc\xc5\xdb\xc0\xbb \xbc\xb1\xc5\xc3\xc7\xd8 "
    "\xc1\xd6\xbd\xca\xbd\xc3\xbf\xc0\xa3\xae";
const char text_item_discard_prompt[] =
    "\xbe\xc6\xc0\xcc\xc5\xdb\xc0\xbb \xb9\xf6\xb7\xc1 \xc1\xd6\xbd\xca\xbd\xc3\xbf\xc0\xa3\xae";
const char text_equip[] = "\xc0\xe5\xba\xf1";  // "장비"
const char text_use[] = "\xbb\xe7\xbf\xeb";    // "사용"
// "마법을 취소 하겠습니까？"
const char text_magic_cancel[] =
    "\xb8\xb6\xb9\xfd\xc0\xbb \xc3\xeb\xbc\xd2 \xc7\xcf\xb0\xda\xbd\xc0\xb4\xcf\xb1\xee\xa3\xbf";

// System texts of the pages' notices.
enum : int {
    TEXT_NO_SPELL = 53,
    TEXT_NO_MP = 55,
    TEXT_WAIT_FOR_USE = 58,
    TEXT_STORE_FULL = 65,
    TEXT_CANNOT_USE = 119,
    TEXT_ALREADY_WORN = 130,
    TEXT_ITEM_USABLE = 233,
    TEXT_CANCEL_USE = 234,
    TEXT_SUMMON_RECALLED = 241,
};

// The rows must agree with the 1 + 2 * i that ListPage::fill uses, or the hand points between the
// lines.
constexpr MenuCell page_cells[CMD_PAGE_LINES] = {{1, 1}, {1, 3}, {1, 5}, {1, 7}, {1, 9}, {1, 11}};

// A list window six lines to a page with its cursor.
struct ListPage {
    // Room for a full page: six lines, the two page marks and the closing empty item.
    WindowItem items[CMD_PAGE_LINES + 3];
    // The box points at this object's own items and the layout at its own box, so a copied
    // ListPage would still refer to the original's.
    WindowBox box = {1, 4, 6, 21, 14, items, 0, 0};
    MenuLayout layout = {&box, 1, CMD_PAGE_LINES, page_cells};
    int count = 0;
    int page = 0;
    int cursor = 0;

    int first() const { return page * CMD_PAGE_LINES; }
    // Lines on the current page: with 8 entries, page 0 has 6 and page 1 has 8 - 6 = 2. An empty
    // list gives 0.
    int lines() const { return std::clamp(count - first(), 0, CMD_PAGE_LINES); }
    bool has_prev() const { return page > 0; }
    // Exactly 6 entries fill one page and give no next page, since 0 + 6 < 6 is false.
    bool has_next() const { return first() + CMD_PAGE_LINES < count; }
    int entry() const { return first() + cursor; }
    void start() {
        page = 0;
        cursor = 0;
    }
    // Items of the lines present; text and attribute by entry index.
    template <typename Text, typename Attr>
    void fill(Text text, Attr attribute) {
        // The callbacks get the entry index, so the caller's list array and count must be ready
        // before this is called.
        int n = 0;
        for (int i = 0; i < lines(); ++i)
            items[n++] = {1, 3, static_cast<int8_t>(1 + 2 * i), attribute(first() + i),
                          text(first() + i)};
        if (has_prev()) items[n++] = {2, 20, 1, ATTR_PLAIN, codes_prev};
        if (has_next()) items[n++] = {2, 20, 2, ATTR_PLAIN, codes_next};
        items[n] = {0, 0, 0, 0, nullptr};
        // An empty list still gets one row, so the cursor layout never has zero rows.
        layout.rows = static_cast<int8_t>(std::max(lines(), 1));
        cursor = std::clamp(cursor, 0, std::max(lines() - 1, 0));
        // Draws over what is there; on a page turn the caller has to take the old window down
        // first.
        WIN_Draw(&box, 1);
        MENU_CursorSet(&layout);
    }
    // Up and Down with key repeat; true when the cursor moved.
    bool move() {
        const int before = cursor;
        cursor = MENU_CursorRepeat(&layout, cursor);
        cursor = std::clamp(cursor, 0, std::max(lines() - 1, 0));
        return cursor != before;
    }
    // A page key that has a page to turn to: the page changes (its windows are the caller's).
    bool turn() {
        // The cursor is left alone here; the fill that must follow brings it into the new page's
        // range.
        if ((pad_pressed & (button_assign[BUTTON_L] | PAD_LEFT)) && has_prev()) {
            se_play(SOUND_MOVE, 0);
            --page;
            return true;
        }
        if ((pad_pressed & (button_assign[BUTTON_R] | PAD_RIGHT)) && has_next()) {
            se_play(SOUND_MOVE, 0);
            ++page;
            return true;
        }
        return false;
    }
    void hand() const {
        MENU_HandPutCell(box, page_cells[std::clamp(cursor, 0, CMD_PAGE_LINES - 1)]);
    }
};

// The code's meaning depends on the intent: a spell id for magic and summons, an item id for
// items, an ability bit for skills. Spell arguments of a chain are stored separately in
// intent_args.
void plan(UnitRecord* u, uint8_t intent, uint8_t code) {
    u->flags |= UNIT_F_ACTED;
    u->intent = intent;
    u->intent_code = code;
}

// Ids 0 to 31 are bits of the first word and 32 to 63 of the second, so spell 40 is bit 8 of
// spells[1]. Higher ids are answered with false, because a shift past the word's width would be
// undefined.
bool knows_spell(const UnitRecord& u, uint8_t spell) {
    if (spell < 32) return (u.spells[0] >> spell) & 1u;
    if (spell < 64) return (u.spells[1] >> (spell - 32)) & 1u;
    return false;
}

// The range check keeps an id outside the table from indexing it; item_name does the same for
// items.
const char* spell_name(uint8_t spell) { return spell < SPELL_NAME_COUNT ? spell_names[spell] : ""; }

const char* item_name(uint8_t item) { return item < ITEM_COUNT ? item_names[item] : ""; }

// ---- The magic page ----

enum : uint8_t {
    MAGIC_OPEN,
    MAGIC_CHOOSE,
    MAGIC_NO_MP,
    MAGIC_RANGE_ASK,
    MAGIC_RECALL_NOTICE,
    // The close steps run in the reverse order of opening: first the list, then the prompt that
    // was opened before it.
    MAGIC_CLOSE_LIST,
    MAGIC_CLOSE_PROMPT,
};

// The boxes point into this object's item arrays, so a page is used in place and not copied. The
// step and answer must survive from frame to frame.
struct MagicPage {
    uint8_t step = MAGIC_OPEN;
    int answer = 0;
    ListPage list;
    WindowItem prompt_items[2];
    WindowBox prompt = {1, 2, 2, 24, 4, prompt_items, 0, 0};
    WindowItem mp_items[5];
    WindowBox mp_box = {1, 24, 16, 12, 3, mp_items, 0, 0};
    // Kept in the page and not in locals because the window items hold pointers to these two
    // numbers.
    int32_t mp_cost = 0;
    int32_t mp_left = 0;
    WindowItem range_items[2];
    WindowBox range_box = {1, 14, 17, 22, 4, range_items, 0, 0};
};

// The skill page runs a magic page of its own for chained casting, above its list.
MagicPage magic_pages[2];

// Gives 1 or 0, not a colour: whether the spell is already part of the unit's plan. The second
// chain page also marks the spell picked on the first one, while the first page looks at the first
// argument alone.
uint8_t magic_current_attribute(const UnitRecord& u, uint8_t spell, int kind) {
    switch (kind) {
    case MAGIC_KIND_SPELL: return u.intent == INTENT_MAGIC && u.intent_code == spell;
    case MAGIC_KIND_SUMMON: return u.intent == INTENT_SUMMON && u.intent_code == spell;
    case MAGIC_KIND_CHAIN_FIRST: return u.intent_args[0] == spell;
    default: return u.intent_args[0] == spell || u.intent_args[1] == spell;
    }
}

void magic_mp_draw(MagicPage& m, UnitRecord* u, const uint8_t* list, int kind) {
    // With an empty list there is no entry to read, so the list's end mark is passed as the spell.
    const uint8_t spell = m.list.count ? list[m.list.entry()] : CMD_LIST_END;
    m.mp_cost = CMD_MagicCost(u, spell, kind);
    // What is left after the first chained spell can fall below zero, and the window shows 0 then.
    m.mp_left = std::max(CMD_MagicMpAvailable(u, kind), 0);
    m.mp_items[0] = {2, 2, 1, ATTR_PLAIN, codes_mp};
    m.mp_items[1] = {4, 4, 1, 0, &m.mp_cost};
    m.mp_items[2] = {2, 7, 1, ATTR_PLAIN, codes_slash};
    m.mp_items[3] = {4, 9, 1, 0, &m.mp_left};
    m.mp_items[4] = {0, 0, 0, 0, nullptr};
    WIN_Draw(&m.mp_box, 1);
}

// Remakes the caller's list from the unit and draws the list window, then the MP window. That
// order matters: the MP window is the last one drawn, so a single WIN_RectRestore takes it down
// and leaves the list standing.
void magic_build(MagicPage& m, UnitRecord* u, uint8_t* list, int kind) {
    m.list.count =
        kind == MAGIC_KIND_SUMMON ? CMD_SummonListMake(u, list) : CMD_MagicListMake(u, list);
    m.list.fill([&](int e) { return spell_name(list[e]); },
                [&](int e) -> uint8_t {
                    const uint8_t spell = list[e];
                    if (magic_current_attribute(*u, spell, kind)) return ATTR_CHOSEN;
                    return CMD_MagicUsable(u, spell, kind) == 2 ? ATTR_PLAIN : ATTR_GREY;
                });
    magic_mp_draw(m, u, list, kind);
}

// A summon in play is recognised by its summoner's character id with SUMMON_ID_BIT set. The unit's
// own record is skipped, since a unit whose id already has that bit would otherwise find itself.
bool summon_in_play(const UnitRecord& u) {
    const uint16_t id = static_cast<uint16_t>(u.character_id | SUMMON_ID_BIT);
    for (const UnitRecord& other : unit_table)
        if (&other != &u && !(other.flags & UNIT_F_EMPTY) && other.character_id == id) return true;
    return false;
}

// Acts on the line under the cursor. Each accepted path takes down the MP window before the list
// closes; a refusal leaves the windows up, because the page returns to choosing after the notice.
void magic_confirm(MagicPage& m, UnitRecord* u, const uint8_t* list, int kind) {
    if (m.list.count == 0) return;
    const uint8_t spell = list[m.list.entry()];
    m.answer = m.list.cursor + 1;
    if (CMD_MagicUsable(u, spell, kind) != 2) {
        se_play(SOUND_REFUSED, 0);
        m.step = MAGIC_NO_MP;
        return;
    }
    se_play(SOUND_DECIDE, 0);
    switch (kind) {
    case MAGIC_KIND_SPELL:
        // The plan is stored before the range question, so the answer there decides whether the
        // range is shown and not whether the spell is cast.
        plan(u, INTENT_MAGIC, spell);
        if (spell_record(spell).range == SPELL_RANGE_NONE) {
            m.answer = 0;
            WIN_RectRestore();
            m.step = MAGIC_CLOSE_LIST;
        } else {
            m.range_items[0] = {1, 2, 1, ATTR_PLAIN, text_range_ask};
            m.range_items[1] = {0, 0, 0, 0, nullptr};
            WIN_Draw(&m.range_box, 1);
            YESNO_Reset();
            m.step = MAGIC_RANGE_ASK;
        }
        return;
    case MAGIC_KIND_SUMMON:
        plan(u, INTENT_SUMMON, spell);
        WIN_RectRestore();
        // A summon already in play adds a notice before closing; the plan is the same in both
        // cases.
        m.step = summon_in_play(*u) ? MAGIC_RECALL_NOTICE : MAGIC_CLOSE_LIST;
        return;
    case MAGIC_KIND_CHAIN_FIRST:
        // The chain kinds store just their argument. The skill page writes the plan itself once
        // both spells are picked, so leaving halfway does not plan the skill.
        u->intent_args[0] = spell;
        WIN_RectRestore();
        m.step = MAGIC_CLOSE_LIST;
        return;
    default:
        u->intent_args[1] = spell;
        WIN_RectRestore();
        m.step = MAGIC_CLOSE_LIST;
        return;
    }
}

// Handles one input a frame, with cursor movement ahead of page keys, cancel and confirm. The hand
// is drawn last, and not at all once the page has left the choosing step, so it does not appear
// over closing windows.
void magic_choose(MagicPage& m, UnitRecord* u, uint8_t* list, int kind) {
    if (m.list.move()) {
        // The cost depends on the line under the cursor, so the MP window alone is replaced.
        WIN_RectRestore();
        magic_mp_draw(m, u, list, kind);
    } else if (m.list.turn()) {
        // Two restores, for the MP window and for the list under it; magic_build draws both again.
        WIN_RectRestore();
        WIN_RectRestore();
        magic_build(m, u, list, kind);
    } else if (button_pressed(BUTTON_CANCEL)) {
        se_play(SOUND_CANCEL, 0);
        m.answer = PAGE_CANCELLED;
        WIN_RectRestore();
        m.step = MAGIC_CLOSE_LIST;
        return;
    } else if (button_pressed(BUTTON_CONFIRM)) {
        magic_confirm(m, u, list, kind);
        if (m.step != MAGIC_CHOOSE) return;
    }
    m.list.hand();
}

// One frame of a magic page. The result is written just on the frame that returns 1, and the step
// is already back at MAGIC_OPEN then, so the next call starts a new page.
int magic_step(MagicPage& m, UnitRecord* u, uint8_t* list, int kind, int* out) {
    switch (m.step) {
    case MAGIC_OPEN:
        m.prompt_items[0] = {1, 1, 1, ATTR_PLAIN,
                             kind == MAGIC_KIND_SUMMON ? text_summon_prompt : text_spell_prompt};
        m.prompt_items[1] = {0, 0, 0, 0, nullptr};
        if (!WIN_Open(&m.prompt, page_anim)) return 0;
        // Runs once, after the prompt has finished opening: the page starts at the top, whatever
        // an earlier run left behind.
        m.list.start();
        m.answer = 0;
        magic_build(m, u, list, kind);
        m.step = MAGIC_CHOOSE;
        return 0;
    case MAGIC_CHOOSE: magic_choose(m, u, list, kind); return 0;
    case MAGIC_NO_MP:
        // The list and MP windows are still up, so choosing goes on without drawing them again.
        if (MSG_ShowTextId(TEXT_NO_MP, NOTICE_ROW)) m.step = MAGIC_CHOOSE;
        return 0;
    case MAGIC_RANGE_ASK: {
        uint8_t yes = 0;
        if (!YESNO_Win(5, &yes)) return 0;
        // An answer other than 1 counts as no.
        m.answer = yes == 1 ? MAGIC_SHOW_RANGE : 0;
        // The first restore is for the question window and the second for the MP window under it;
        // the list itself goes with WIN_Close.
        WIN_RectRestore();
        WIN_RectRestore();
        m.step = MAGIC_CLOSE_LIST;
        return 0;
    }
    case MAGIC_RECALL_NOTICE:
        if (MSG_ShowTextId(TEXT_SUMMON_RECALLED, NOTICE_ROW)) m.step = MAGIC_CLOSE_LIST;
        return 0;
    case MAGIC_CLOSE_LIST:
        if (WIN_Close(&m.list.box, page_anim)) m.step = MAGIC_CLOSE_PROMPT;
        return 0;
    case MAGIC_CLOSE_PROMPT:
        if (!WIN_Close(&m.prompt, page_anim)) return 0;
        m.step = MAGIC_OPEN;
        if (out) *out = m.answer;
        return 1;
    default: m.step = MAGIC_OPEN; return 0;
    }
}

// ---- The skill page ----

enum : uint8_t {
    SKILL_OPEN,
    SKILL_CHOOSE,
    SKILL_NO_SPELL,
    SKILL_CHAIN_FIRST_PAGE,
    SKILL_CHAIN_SECOND_PAGE,
    SKILL_BERSERK_ASK,
    SKILL_CLOSE_LIST,
    SKILL_CLOSE_PROMPT,
};

struct SkillPage {
    uint8_t step = SKILL_OPEN;
    int answer = 0;
    ListPage list;
    WindowItem prompt_items[2];
    WindowBox prompt = {1, 1, 2, 28, 4, prompt_items, 0, 0};
    WindowItem warning_items[4];
    WindowBox warning = {1, 5, 14, 30, 8, warning_items, 0, 0};
    // Separate from the caller's list, which must keep the skills: after a cancelled chain the
    // page goes on choosing from it without rebuilding.
    uint8_t chain_list[CMD_LIST_SIZE];
};
SkillPage skill_page;

// Makes the skill list and draws its window. There is no MP window here, so a page turn needs one
// restore where the magic page needs two.
void skill_build(SkillPage& s, UnitRecord* u, uint8_t* list) {
    s.list.count = CMD_SkillListMake(u, list);
    s.list.fill(
        [&](int e) {
            const int name = SKILL_NAME_BASE + list[e];
            return name < SUMMON_SPELL_NAME_COUNT ? summon_spell_names[name] : "";
        },
        [&](int e) -> uint8_t {
            if (u->intent == INTENT_SKILL && u->intent_code == list[e]) return ATTR_CHOSEN;
            return CMD_SkillUsable(u, list[e]) ? ATTR_PLAIN : ATTR_GREY;
        });
}

// A skill that cannot be used is ignored without sound or notice. Chained casting and berserk lead
// to further steps before anything is planned; other skills are planned at once and the page
// closes.
void skill_confirm(SkillPage& s, UnitRecord* u, const uint8_t* list) {
    if (s.list.count == 0) return;
    const uint8_t bit = list[s.list.entry()];
    if (!CMD_SkillUsable(u, bit)) return;
    se_play(SOUND_DECIDE, 0);
    if (bit == SKILL_CHAIN) {
        if (u->intent_args[0] != SKILL_CHAIN) u->intent_args[0] = u->intent_args[1] = 255;
        // Just the count matters here, as the chain page makes the list again when it opens.
        // Summons are not in it, so a unit knowing nothing but summons gets the no-spell notice.
        if (CMD_MagicListMake(u, s.chain_list) == 0) {
            u->flags &= ~UNIT_F_ACTED;
            s.step = SKILL_NO_SPELL;
        } else {
            s.step = SKILL_CHAIN_FIRST_PAGE;
        }
        return;
    }
    if (bit == SKILL_BERSERK) {
        s.warning_items[0] = {1, 2, 1, ATTR_PLAIN, text_berserk_1};
        s.warning_items[1] = {1, 1, 3, ATTR_PLAIN, text_berserk_2};
        s.warning_items[2] = {1, 2, 5, ATTR_PLAIN, text_berserk_3};
        s.warning_items[3] = {0, 0, 0, 0, nullptr};
        // Drawn over the list; the berserk step takes it down with one restore after the answer.
        WIN_Draw(&s.warning, 1);
        YESNO_Reset();
        s.step = SKILL_BERSERK_ASK;
        return;
    }
    plan(u, INTENT_SKILL, bit);
    s.answer = 0;
    s.step = SKILL_CLOSE_LIST;
}

// Both halves of a chain run on this one page object, which works because the first has closed and
// returned to its opening step before the second starts.
int chain_page(UnitRecord* u, uint8_t* list, int kind, int* out) {
    return magic_step(magic_pages[1], u, list, kind, out);
}

// One frame of the skill page. During a chain, the prompt and list stay open while the steps pass
// control to the chain page, and its result decides where to go next.
int skill_step(SkillPage& s, UnitRecord* u, uint8_t* list, int* out) {
    switch (s.step) {
    case SKILL_OPEN:
        s.prompt_items[0] = {1, 2, 1, ATTR_PLAIN, text_skill_prompt};
        s.prompt_items[1] = {0, 0, 0, 0, nullptr};
        if (!WIN_Open(&s.prompt, page_anim)) return 0;
        s.list.start();
        s.answer = 0;
        skill_build(s, u, list);
        s.step = SKILL_CHOOSE;
        return 0;
    case SKILL_CHOOSE:
        // Nothing on screen but the hand depends on the cursor, so a move needs no redraw; the
        // empty branch still keeps the other keys from acting in the same frame.
        if (s.list.move()) {
        } else if (s.list.turn()) {
            WIN_RectRestore();
            skill_build(s, u, list);
        } else if (button_pressed(BUTTON_CANCEL)) {
            se_play(SOUND_CANCEL, 0);
            s.answer = PAGE_CANCELLED;
            s.step = SKILL_CLOSE_LIST;
            return 0;
        } else if (button_pressed(BUTTON_CONFIRM)) {
            skill_confirm(s, u, list);
            if (s.step != SKILL_CHOOSE) return 0;
        }
        s.list.hand();
        return 0;
    case SKILL_NO_SPELL:
        if (MSG_ShowTextId(TEXT_NO_SPELL, NOTICE_ROW)) s.step = SKILL_CHOOSE;
        return 0;
    case SKILL_CHAIN_FIRST_PAGE: {
        int a = 0;
        if (!chain_page(u, s.chain_list, MAGIC_KIND_CHAIN_FIRST, &a)) return 0;
        // Cancel leads one level back: from the first spell to the skill list, and from the second
        // spell to the first.
        s.step = a == PAGE_CANCELLED ? SKILL_CHOOSE : SKILL_CHAIN_SECOND_PAGE;
        return 0;
    }
    case SKILL_CHAIN_SECOND_PAGE: {
        int a = 0;
        if (!chain_page(u, s.chain_list, MAGIC_KIND_CHAIN_SECOND, &a)) return 0;
        if (a == PAGE_CANCELLED) {
            s.step = SKILL_CHAIN_FIRST_PAGE;
            return 0;
        }
        // By now both spell arguments are in place, so the plan never names the chain with its
        // second choice still open.
        plan(u, INTENT_SKILL, SKILL_CHAIN);
        s.answer = 0;
        s.step = SKILL_CLOSE_LIST;
        return 0;
    }
    case SKILL_BERSERK_ASK: {
        uint8_t yes = 0;
        if (!YESNO_Win(5, &yes)) return 0;
        WIN_RectRestore();
        // Either answer closes the page with result 0. Only yes writes the plan, so the difference
        // shows in the unit's record and not in the result.
        if (yes == 1) plan(u, INTENT_SKILL, SKILL_BERSERK);
        s.answer = 0;
        s.step = SKILL_CLOSE_LIST;
        return 0;
    }
    case SKILL_CLOSE_LIST:
        if (WIN_Close(&s.list.box, page_anim)) s.step = SKILL_CLOSE_PROMPT;
        return 0;
    case SKILL_CLOSE_PROMPT:
        if (!WIN_Close(&s.prompt, page_anim)) return 0;
        s.step = SKILL_OPEN;
        if (out) *out = s.answer;
        return 1;
    default: s.step = SKILL_OPEN; return 0;
    }
}

// ---- The item page ----

enum : uint8_t {
    ITEM_OPEN,
    ITEM_CHOOSE,
    ITEM_NOTICE,          // a refusal; back to the list
    ITEM_CANCEL_ASK_MSG,  // use mode: "cancel the item's use?"
    ITEM_CANCEL_ASK,
    ITEM_EQUIP_OR_USE,
    ITEM_CHOICE_NOTICE,  // a refusal inside the equip-or-use window
    ITEM_WAIT_NOTICE,    // orders mode: the item waits for its time
    ITEM_ACTION_NOTICE,  // what was done with the item
    ITEM_REPORT,
    ITEM_CLOSE_LIST,
    ITEM_CLOSE_PROMPT,
};

// What the action notice reports.
enum : uint8_t { ACTION_EQUIP = 0, ACTION_USE = 1, ACTION_DISCARD = 2 };

constexpr MenuCell choice_cells[2] = {{1, 1}, {1, 3}};

struct ItemPage {
    uint8_t step = ITEM_OPEN;
    // The result: the line counted from 1 in orders mode, the store index after a use,
    // NO_ITEM_CHOSEN after equipping or cancelling, and 0 from the discard page.
    uint16_t out = 0;
    int notice = 0;
    // The item there is no room for; CMD_ItemDiscardPrompt sets it before it runs the discard
    // page.
    uint8_t new_item = 0;
    uint8_t action = 0;
    uint8_t action_item = 0;
    // Set when the item is to be used up once its notice has been shown.
    bool consume = false;
    ListPage list;
    WindowItem prompt_items[2];
    WindowBox prompt = {1, 1, 2, 28, 4, prompt_items, 0, 0};
    WindowItem choice_items[3];
    WindowBox choice = {1, 4, 4, 9, 6, choice_items, 0, 0};
    MenuLayout choice_layout = {&choice, 1, 2, choice_cells};
    int choice_cursor = 0;
    bool can_equip = false;
    bool can_use = false;
};
ItemPage item_page;

// The store index of an entry of the page (the discard page's new item has none).
bool item_entry_is_new(const ItemPage& p, int kind, int entry) {
    return kind == ITEM_PAGE_DISCARD && entry == 0 && p.list.count > 0;
}

// Goes through the new-item test first, because entry 0 of the discard page has no store index
// behind it.
uint8_t item_entry_id(const ItemPage& p, const uint8_t* list, int kind, int entry) {
    if (item_entry_is_new(p, kind, entry)) return p.new_item;
    return item_store[list[entry]].item_id;
}

// Makes the list of store indices and draws it. Colours differ by page: the discard page greys
// nothing, while the others grey an item this unit does not own and can neither equip nor use.
void item_build(ItemPage& p, UnitRecord* u, uint8_t* list, int kind) {
    const uint8_t idx = unit_index_of(u);
    if (kind == ITEM_PAGE_DISCARD) {
        // Entry 0 stands for the new item and this value is never used as an index. The store's
        // items start at list + 1, so the entry number still matches the array position.
        list[0] = 0;
        p.list.count = 1 + ITEM_ListMake(8, idx, list + 1);
    } else {
        p.list.count = ITEM_ListMake(6, idx, list);
    }
    if (p.list.count == 0) {
        // The empty page: one line naming no item.
        p.list.count = 0;
        p.list.page = 0;
        p.list.cursor = 0;
        p.list.items[0] = {1, 3, 1, ATTR_PLAIN, item_names[0]};
        p.list.items[1] = {0, 0, 0, 0, nullptr};
        p.list.layout.rows = 1;
        WIN_Draw(&p.list.box, 1);
        MENU_CursorSet(&p.list.layout);
        return;
    }
    p.list.fill([&](int e) { return item_name(item_entry_id(p, list, kind, e)); },
                [&](int e) -> uint8_t {
                    if (item_entry_is_new(p, kind, e)) return ATTR_PLAIN;
                    const ItemStoreEntry& s = item_store[list[e]];
                    if (s.owner == u->character_id) return ATTR_OWN;
                    if (kind == ITEM_PAGE_DISCARD || ITEM_CanEquip(idx, s.item_id) ||
                        ITEM_IsUsable(idx, s.item_id))
                        return ATTR_PLAIN;
                    return ATTR_GREY;
                });
}

// Despite its name, back_to is the notice step to run next. That step decides the return:
// ITEM_NOTICE goes to the list, ITEM_CHOICE_NOTICE to the equip-or-use window.
void item_notice(ItemPage& p, int text, uint8_t back_to) {
    p.notice = text;
    p.step = back_to;
}

// Movement and maxima of a hero after a consumable has changed its record.
void hero_values_refresh(UnitRecord* u) {
    // Other units have no row of their own in hero_table, which is indexed by character id below.
    if (!unit_is_hero(*u)) return;
    const uint8_t idx = unit_index_of(u);
    int move = commander_values(u->class_code).movement;
    // The slower of commander and troop sets the pace, and bonuses come on top: commander 6 and
    // troop 4 with a bonus of 1 and the ability give 4 + 1 + 5 = 10.
    if (u->troop_class != NO_TROOP) move = std::min(move, int{troop_row(u->troop_class).movement});
    move += hero_table[u->character_id].move_bonus;
    if (u->abilities & UNIT_AB_MOVE5) move += 5;
    // Capped because the record keeps movement in a byte and a larger sum would wrap to a small
    // one.
    u->movement = static_cast<uint8_t>(std::min(move, 255));
    u->max_hp = static_cast<uint8_t>(PARAM_Get(idx, 1));
    u->max_mp = static_cast<uint8_t>(PARAM_Get(idx, 21));
}

// Puts the item on at once: the old item is released in the store, the unit's slot is changed and
// the new item is marked as owned. A refusal leaves everything as it was and returns to the choice
// window.
void item_equip(ItemPage& p, UnitRecord* u, uint8_t store_index) {
    const uint8_t idx = unit_index_of(u);
    ItemStoreEntry& chosen = item_store[store_index];
    const uint8_t item = chosen.item_id;
    const uint8_t slot = ITEM_Category(item);
    if (chosen.owner == u->character_id) {
        se_play(SOUND_REFUSED, 0);
        item_notice(p, TEXT_ALREADY_WORN, ITEM_CHOICE_NOTICE);
        return;
    }
    // Categories from 5 up have no equipment slot, so this test also guards the array index below.
    if (!ITEM_CanEquip(idx, item) || slot >= 5) {
        se_play(SOUND_REFUSED, 0);
        item_notice(p, TEXT_CANNOT_USE, ITEM_CHOICE_NOTICE);
        return;
    }
    // The old item is released before the new one gets its owner. In the other order, a second
    // copy of the worn item could be found by this search and lose its new owner again.
    const uint8_t worn = u->equipment[slot];
    for (ItemStoreEntry& e : item_store)
        if (e.owner == u->character_id && e.item_id == worn) {
            e.owner = ITEM_NO_OWNER;
            // Stops at the first match, so one copy is released even if the store holds several
            // with the same id and owner.
            break;
        }
    u->equipment[slot] = item;
    // Heroes keep a second copy of their equipment in hero_table, and the two must agree.
    if (unit_is_hero(*u)) hero_table[u->character_id].equipment[slot] = item;
    chosen.owner = static_cast<uint8_t>(u->character_id);
    // Equipping does not count as using an item, so the caller is told that none was chosen.
    p.out = NO_ITEM_CHOSEN;
    se_play(516, 0);
    WIN_RectRestore();
    p.action = ACTION_EQUIP;
    p.action_item = item;
    p.consume = false;
    p.step = ITEM_ACTION_NOTICE;
}

// Nothing is consumed yet: this records the store index and the item, and the notice step applies
// the effect after the message.
void item_use(ItemPage& p, UnitRecord* u, uint8_t store_index) {
    const uint8_t item = item_store[store_index].item_id;
    if (!ITEM_IsUsable(unit_index_of(u), item)) {
        se_play(SOUND_REFUSED, 0);
        item_notice(p, TEXT_CANNOT_USE, ITEM_CHOICE_NOTICE);
        return;
    }
    se_play(SOUND_DECIDE, 0);
    p.out = store_index;
    WIN_RectRestore();
    p.action = ACTION_USE;
    p.action_item = item;
    // An item of another category may pass the usable test, but it stays in the store and its
    // effect is not applied by this page.
    p.consume = ITEM_Category(item) == ITEM_CAT_USABLE;
    p.step = ITEM_ACTION_NOTICE;
}

void item_choice_step(ItemPage& p, UnitRecord* u, const uint8_t* list) {
    const int before = p.choice_cursor;
    // The mask keeps the cursor at 0 or 1, the two cells there are.
    p.choice_cursor = MENU_CursorRepeat(&p.choice_layout, p.choice_cursor) & 1;
    if (p.choice_cursor != before) {
    } else if (button_pressed(BUTTON_CANCEL)) {
        se_play(SOUND_CANCEL, 0);
        WIN_RectRestore();
        p.step = ITEM_CHOOSE;
        return;
    } else if (button_pressed(BUTTON_CONFIRM)) {
        const uint8_t store_index = list[p.list.entry()];
        if (p.choice_cursor == 0 && p.can_equip) {
            item_equip(p, u, store_index);
            return;
        }
        if (p.choice_cursor == 1 && p.can_use) {
            item_use(p, u, store_index);
            return;
        }
    }
    MENU_HandPutCell(p.choice, choice_cells[p.choice_cursor & 1]);
}

// Giving up entry 0 drops the new item and leaves the store unchanged. Giving up another entry
// puts the new item in its place, so the store's number of items stays the same.
void item_discard(ItemPage& p, const uint8_t* list, int entry) {
    if (entry == 0) {
        se_play(SOUND_DECIDE, 0);
        p.action_item = p.new_item;
    } else {
        ItemStoreEntry& e = item_store[list[entry]];
        const uint8_t id = e.item_id;
        // These five ids cannot be given up; the page stays on the list so another item can be
        // picked.
        if (id == 11 || id == 12 || id == 13 || id == 47 || id == 48) {
            se_play(SOUND_REFUSED, 0);
            return;
        }
        se_play(SOUND_DECIDE, 0);
        p.action_item = id;
        // The new item takes the place it was given up for, so it is not lost.
        e = {p.new_item, ITEM_NO_OWNER};
    }
    p.action = ACTION_DISCARD;
    p.consume = false;
    p.step = ITEM_ACTION_NOTICE;
}

void item_confirm(ItemPage& p, UnitRecord* u, uint8_t* list, int kind) {
    // The empty page's single line is no item, so confirming it just closes the page with result
    // 0.
    if (p.list.count == 0) {
        p.step = ITEM_CLOSE_LIST;
        return;
    }
    const int entry = p.list.entry();
    if (kind == ITEM_PAGE_DISCARD) {
        item_discard(p, list, entry);
        return;
    }
    const uint8_t item = item_store[list[entry]].item_id;
    if (kind == ITEM_PAGE_ORDERS) {
        se_play(SOUND_DECIDE, 0);
        // Orders mode plans the item by its id and leaves the store untouched; the notice tells
        // the player that it waits.
        plan(u, INTENT_ITEM, item);
        p.out = static_cast<uint16_t>(p.list.cursor + 1);
        p.step = ITEM_WAIT_NOTICE;
        return;
    }
    const uint8_t idx = unit_index_of(u);
    p.can_equip = ITEM_CanEquip(idx, item) != 0;
    p.can_use = ITEM_IsUsable(idx, item) != 0;
    if (!p.can_equip && !p.can_use) {
        se_play(SOUND_REFUSED, 0);
        item_notice(p, TEXT_CANNOT_USE, ITEM_NOTICE);
        return;
    }
    se_play(SOUND_DECIDE, 0);
    p.choice_items[0] = {1, 3, 1, p.can_equip ? ATTR_PLAIN : ATTR_GREY, text_equip};
    p.choice_items[1] = {1, 3, 3, p.can_use ? ATTR_PLAIN : ATTR_GREY, text_use};
    p.choice_items[2] = {0, 0, 0, 0, nullptr};
    // Starts on a line that can be confirmed: equip if possible, otherwise use. At least one is
    // possible at this point.
    p.choice_cursor = p.can_equip ? 0 : 1;
    WIN_Draw(&p.choice, 1);
    MENU_CursorSet(&p.choice_layout);
    p.step = ITEM_EQUIP_OR_USE;
}

// The list's choosing step. An empty list ignores movement and page keys but can still be left.
// The discard page ignores cancel, since one item has to be given up.
void item_choose(ItemPage& p, UnitRecord* u, uint8_t* list, int kind) {
    if (p.list.count > 0 && p.list.move()) {
    } else if (p.list.count > 0 && p.list.turn()) {
        WIN_RectRestore();
        item_build(p, u, list, kind);
    } else if (button_pressed(BUTTON_CANCEL) && kind != ITEM_PAGE_DISCARD) {
        se_play(SOUND_CANCEL, 0);
        // Set before the use page asks whether to cancel; answering no puts it back to 0.
        p.out = NO_ITEM_CHOSEN;
        if (kind == ITEM_PAGE_USE) {
            p.step = ITEM_CANCEL_ASK_MSG;
        } else {
            p.step = ITEM_CLOSE_LIST;
        }
        return;
    } else if (button_pressed(BUTTON_CONFIRM)) {
        item_confirm(p, u, list, kind);
        if (p.step != ITEM_CHOOSE) return;
    }
    p.list.hand();
}

// One frame of the item page for its three kinds. Orders mode ends in the wait notice, use mode
// goes through the choice window, and discard goes straight from the list to the action notice.
int item_step(ItemPage& p, UnitRecord* u, uint8_t* list, int kind, uint16_t* out) {
    switch (p.step) {
    case ITEM_OPEN:
        p.prompt_items[0] = {1, 2, 1, ATTR_PLAIN,
                             kind == ITEM_PAGE_USE       ? text_item_use_prompt
                             : kind == ITEM_PAGE_DISCARD ? text_item_discard_prompt
                                                         : text_item_prompt};
        p.prompt_items[1] = {0, 0, 0, 0, nullptr};
        if (!WIN_Open(&p.prompt, page_anim)) return 0;
        p.list.start();
        p.out = 0;
        item_build(p, u, list, kind);
        p.step = ITEM_CHOOSE;
        return 0;
    case ITEM_CHOOSE: item_choose(p, u, list, kind); return 0;
    case ITEM_NOTICE:
        if (MSG_ShowTextId(p.notice, NOTICE_ROW)) p.step = ITEM_CHOOSE;
        return 0;
    case ITEM_CHOICE_NOTICE:
        if (MSG_ShowTextId(p.notice, NOTICE_ROW)) p.step = ITEM_EQUIP_OR_USE;
        return 0;
    case ITEM_CANCEL_ASK_MSG:
        if (MSG_ShowTextId(TEXT_CANCEL_USE, NOTICE_ROW)) {
            YESNO_Reset();
            p.step = ITEM_CANCEL_ASK;
        }
        return 0;
    case ITEM_CANCEL_ASK: {
        uint8_t yes = 0;
        if (!YESNO_Win(5, &yes)) return 0;
        if (yes == 1) {
            p.step = ITEM_CLOSE_LIST;
        } else {
            p.out = 0;
            p.step = ITEM_CHOOSE;
        }
        return 0;
    }
    case ITEM_EQUIP_OR_USE: item_choice_step(p, u, list); return 0;
    case ITEM_WAIT_NOTICE:
        if (MSG_ShowTextId(TEXT_WAIT_FOR_USE, NOTICE_ROW)) p.step = ITEM_CLOSE_LIST;
        return 0;
    case ITEM_ACTION_NOTICE:
        if (!MSG_ItemAction(p.action_item, p.action)) return 0;
        // The effect is applied after the notice has closed, and the item leaves the store only if
        // UNIT_ItemUse reports success. Otherwise the page closes without a report.
        if (p.consume && UNIT_ItemUse(u, p.action_item)) {
            // The result holds the store index here, which came from a uint8_t, so the mask loses
            // nothing.
            ItemStoreEntry& e = item_store[p.out & 0xFF];
            e = {ITEM_STORE_EMPTY, ITEM_NO_OWNER};
            // Has to follow the item's effect, because it recomputes movement and maxima from the
            // changed record.
            hero_values_refresh(u);
            p.step = ITEM_REPORT;
        } else {
            p.step = ITEM_CLOSE_LIST;
        }
        return 0;
    case ITEM_REPORT:
        if (TALK_ResultReport(unit_message_list)) p.step = ITEM_CLOSE_LIST;
        return 0;
    case ITEM_CLOSE_LIST:
        if (WIN_Close(&p.list.box, page_anim)) p.step = ITEM_CLOSE_PROMPT;
        return 0;
    case ITEM_CLOSE_PROMPT:
        if (!WIN_Close(&p.prompt, page_anim)) return 0;
        p.step = ITEM_OPEN;
        if (out) *out = p.out;
        return 1;
    default: p.step = ITEM_OPEN; return 0;
    }
}

// ---- The prompts of the scenario flow ----

enum : uint8_t { PROMPT_MESSAGE, PROMPT_PAGE };

uint8_t use_prompt_step = PROMPT_MESSAGE;
uint8_t discard_prompt_step = PROMPT_MESSAGE;
// Shared by both prompts, as is item_page, so one of them must finish before the other starts.
uint8_t prompt_list[CMD_LIST_SIZE];

uint8_t magic_cancel_step = YESNO_BOX_OPENING;
uint8_t magic_cancel_answer = 0;
const WindowItem magic_cancel_items[] = {{1, 2, 1, ATTR_PLAIN, text_magic_cancel},
                                         {0, 0, 0, 0, nullptr}};
WindowBox magic_cancel_box = {1, 7, 12, 26, 4, magic_cancel_items, 0, 0};

}  // namespace

// Lists spells 0 to 33: the whole first word and the two lowest bits of the second, where the
// summons begin at bit 2. The array needs room for 34 ids and the end mark; a null unit gives an
// empty list.
int CMD_MagicListMake(const UnitRecord* unit, uint8_t* list) {
    int n = 0;
    if (unit) {
        for (int s = 0; s < 32; ++s)
            if ((unit->spells[0] >> s) & 1u) list[n++] = static_cast<uint8_t>(s);
        for (int b = 0; b < 2; ++b)
            if ((unit->spells[1] >> b) & 1u) list[n++] = static_cast<uint8_t>(32 + b);
    }
    list[n] = CMD_LIST_END;
    return n;
}

// Lists summons, ids 34 to 60, from bits 2 to 28 of the second spell word: up to 27 ids and the
// end mark.
int CMD_SummonListMake(const UnitRecord* unit, uint8_t* list) {
    int n = 0;
    if (unit)
        for (int b = 2; b <= 28; ++b)
            if ((unit->spells[1] >> b) & 1u) list[n++] = static_cast<uint8_t>(32 + b);
    list[n] = CMD_LIST_END;
    return n;
}

// Lists the ability bits themselves, in rising order, up to seven and the end mark.
int CMD_SkillListMake(const UnitRecord* unit, uint8_t* list) {
    int n = 0;
    if (unit)
        for (int b = SKILL_FIRST; b <= SKILL_LAST; ++b)
            if ((unit->abilities >> b) & 1u) list[n++] = static_cast<uint8_t>(b);
    list[n] = CMD_LIST_END;
    return n;
}

// A chained spell costs a fifth more and a saving item in slot 4 takes a quarter off, rounded in
// two steps. A cost of 7, chained, gives 8.4 + 0.8, cut to 9; with the item, 6.75 + 0.75 is cut to
// 7. Without either, the cost is unchanged.
uint8_t CMD_MagicCost(const UnitRecord* unit, uint8_t spell, int kind) {
    if (!unit || spell >= SPELL_COUNT) return 0;
    const double m =
        (kind == MAGIC_KIND_CHAIN_FIRST || kind == MAGIC_KIND_CHAIN_SECOND) ? 1.2 : 1.0;
    // A value of 255 is taken to mean that the item has no such effect.
    const double f = ITEM_StatGet(unit->equipment[4], ISTAT_MP_SAVING) != 255 ? 0.75 : 1.0;
    const int base = static_cast<int>(spell_record(spell).mp_cost * m + 0.8);
    return static_cast<uint8_t>(static_cast<int>(base * f + 0.75));
}

// For the second spell of a chain, the first one's cost is already taken off: with 20 MP and a
// first spell of cost 10, chained to 12, there are 8 left. intent_args[0] must hold the first
// choice by then.
int CMD_MagicMpAvailable(const UnitRecord* unit, int kind) {
    if (!unit) return 0;
    int mp = unit->mp;
    if (kind == MAGIC_KIND_CHAIN_SECOND)
        mp -= CMD_MagicCost(unit, unit->intent_args[0], MAGIC_KIND_CHAIN_FIRST);
    return mp;
}

// Gives 0 for a spell the unit does not know, 1 for too little MP and 2 when it can be cast; MP
// equal to the cost is enough. Test for 2, since 1 is also non-zero.
int CMD_MagicUsable(UnitRecord* unit, uint8_t spell, int kind) {
    if (!unit) return 0;
    // Comes before the spell bits are read, and is the reason the unit is not const.
    ITEM_SummonSpellSet(unit_index_of(unit));
    if (!knows_spell(*unit, spell)) return 0;
    return CMD_MagicMpAvailable(unit, kind) < CMD_MagicCost(unit, spell, kind) ? 1 : 2;
}

// The ability bit is needed in each case. Two skills have a further condition: one needs a weapon
// of the drawn type in slot 0, the other is refused while the first turn effect is 2.
int CMD_SkillUsable(const UnitRecord* unit, int bit) {
    if (!unit || bit < 0 || bit > 31 || !((unit->abilities >> bit) & 1u)) return 0;
    if (bit == SKILL_DRAW && ITEM_TypeGet(unit->equipment[0]) != WEAPON_TYPE_DRAWN) return 0;
    if (bit == SKILL_FOCUS && unit->turn_effects[0] == 2) return 0;
    return 1;
}

// Spell and summon pages share one page object, so they cannot run side by side. With a null unit
// or list it ends at once and leaves out unwritten, as the skill and item menus do.
int CMD_MagicMenu(UnitRecord* unit, uint8_t* list, int kind, int* out) {
    if (!unit || !list) return 1;
    return magic_step(magic_pages[0], unit, list, kind, out);
}

int CMD_SkillMenu(UnitRecord* unit, uint8_t* list, int* out) {
    if (!unit || !list) return 1;
    return skill_step(skill_page, unit, list, out);
}

int CMD_ItemMenu(UnitRecord* unit, uint8_t* list, int kind, uint16_t* out) {
    if (!unit || !list) return 1;
    return item_step(item_page, unit, list, kind, out);
}

// Shows the notice, then the item page in use mode. A missing unit ends at once with
// NO_ITEM_CHOSEN, so out is set on that path too.
int CMD_ItemUsePrompt(UnitRecord* unit, uint16_t* out) {
    if (!unit) {
        if (out) *out = NO_ITEM_CHOSEN;
        return 1;
    }
    if (use_prompt_step == PROMPT_MESSAGE) {
        if (MSG_ShowTextId(TEXT_ITEM_USABLE, NOTICE_ROW)) use_prompt_step = PROMPT_PAGE;
        return 0;
    }
    uint16_t chosen = NO_ITEM_CHOSEN;
    if (!CMD_ItemMenu(unit, prompt_list, ITEM_PAGE_USE, &chosen)) return 0;
    use_prompt_step = PROMPT_MESSAGE;
    if (out) *out = chosen;
    // Done however the page ended, since an item may have been equipped even when the result is
    // NO_ITEM_CHOSEN.
    ITEM_UnitRecalc(unit_index_of(unit));
    return 1;
}

// Shows the store-full notice, then the discard page. The outcome is in the store and not in a
// return value; with a null unit the store is left unchanged.
int CMD_ItemDiscardPrompt(UnitRecord* unit, uint8_t item_id) {
    if (!unit) return 1;
    if (discard_prompt_step == PROMPT_MESSAGE) {
        if (MSG_ShowTextId(TEXT_STORE_FULL, NOTICE_ROW)) discard_prompt_step = PROMPT_PAGE;
        return 0;
    }
    // Must be set before the page builds its list, where the new item is entry 0; repeating it
    // each frame does no harm.
    item_page.new_item = item_id;
    uint16_t unused = 0;
    if (!CMD_ItemMenu(unit, prompt_list, ITEM_PAGE_DISCARD, &unused)) return 0;
    discard_prompt_step = PROMPT_MESSAGE;
    return 1;
}

int CMD_MagicCancelConfirm(int* out) {
    if (!YESNO_BoxAsk(&magic_cancel_box, page_anim, 5, magic_cancel_step, magic_cancel_answer))
        return 0;
    // Yes gives 1 and any other answer 2, so out is never 0 once the question has ended.
    if (out) *out = magic_cancel_answer == 1 ? 1 : 2;
    return 1;
}

// Returns the live window of a page, not a copy, so its contents change as the page runs. Pages
// without a case of their own get the magic page that spells and summons share.
const WindowBox& cmd_list_window(int page) {
    switch (page) {
    case CMD_PAGE_CHAIN: return magic_pages[1].list.box;
    case CMD_PAGE_SKILL: return skill_page.list.box;
    case CMD_PAGE_ITEM: return item_page.list.box;
    default: return magic_pages[0].list.box;
    }
}

const WindowBox& cmd_mp_window(int page) {
    return magic_pages[page == CMD_PAGE_CHAIN ? 1 : 0].mp_box;
}

// Puts the steps back and nothing else: windows still on screen are not taken down here. Cursors,
// answers and results need no reset, because the opening steps set them again.
void CMD_PagesReset() {
    for (MagicPage& m : magic_pages) m.step = MAGIC_OPEN;
    skill_page.step = SKILL_OPEN;
    item_page.step = ITEM_OPEN;
    use_prompt_step = PROMPT_MESSAGE;
    discard_prompt_step = PROMPT_MESSAGE;
    magic_cancel_step = YESNO_BOX_OPENING;
}
