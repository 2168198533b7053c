/*
 * Runs a commander's command menu as a step machine that is polled once a frame until it returns
 * 1. CMD_UnitMenu opens the window, lets cmd_choose move the cursor, and on a choice changes to
 * the step of a notice, a question or a page; cancelled pages lead back to the choice, and a given
 * order leads to the closing step. Orders go straight into the unit's intent, stance, formation
 * and flags, while out is written only on the last frame. Steps, cursors and window items are
 * shared variables, so one unit's menu must be finished, or CMD_Init called, before another unit's
 * begins.
 */
#include "ui/unit_command_menu.h"

#include <algorithm>

#include "combat/item_store.h"
#include "core/core.h"
#include "core/input_state.h"
#include "map/class_tables.h"
#include "map/unit_records.h"
#include "media/sound_control.h"
#include "ui/command_pages.h"
#include "ui/menu_cursor.h"
#include "ui/message_window.h"
#include "ui/options.h"
#include "ui/status_sheet.h"
#include "ui/text_tables.h"
#include "ui/unit_attributes.h"
#include "ui/unit_panel.h"
#include "ui/window_boxes.h"
#include "ui/yes_no.h"

namespace {

constexpr WindowAnim menu_anim = {0, 6};
constexpr int NOTICE_ROW = 14;
constexpr uint8_t ATTR_CHOSEN = 5;
constexpr uint8_t ATTR_PLAIN = 7;
constexpr uint8_t ATTR_GREY = 12;
constexpr uint32_t SUMMON_BITS = 0x00FFFFFC;  // bank 2 bits 2..23
constexpr uint32_t SKILL_BITS = 0x7Fu << 11;  // abilities 11..17

// Plan intents the menu reads and writes.
enum : uint8_t {
    INTENT_NONE = 0,
    INTENT_MOVE = 1,
    INTENT_MAGIC = 2,
    INTENT_REST = 3,
    INTENT_ITEM = 4,
    INTENT_SKILL = 5,
    INTENT_SUMMON = 6,
};

// System texts of the menu's notices.
enum : int {
    TEXT_NO_SPELL = 53,
    TEXT_RESTING = 56,
    TEXT_CONFUSED = 75,
    TEXT_ASLEEP = 76,
    TEXT_MUTE = 79,
    TEXT_REST_STOPPED = 93,
    TEXT_NO_SKILL = 94,
    TEXT_MOVE_CANCELLED = 149,
    TEXT_BERSERK = 239,
};

const char text_move[] = "\xc0\xcc\xb5\xbf";       // "이동"
const char text_magic[] = "\xb8\xb6\xb9\xfd";      // "마법"
const char text_rest[] = "\xc4\xa1\xb7\xe1";       // "치료"
const char text_item[] = "\xb5\xb5\xb1\xb8";       // "도구"
const char text_formation[] = "\xc1\xf8\xc7\xfc";  // "진형"
const char text_summon[] = "\xbc\xd2\xc8\xaf";     // "소환"
const char text_orders[] = "\xc1\xf6\xb7\xc9";     // "지령"
const char text_skill[] = "\xbd\xba\xc5\xb3";      // "스킬"
// Indexed by entry number, like cmd_cells and plan_of in entry_attribute. The three must be
// reordered together.
const char* const entry_texts[CMD_ENTRY_COUNT] = {text_move,   text_magic,     text_rest,
                                                  text_item,   text_formation, text_summon,
                                                  text_orders, text_skill};
const char text_mode_1[] = "\xc0\xcc\xb5\xbf\xb8\xf0\xb5\xe5\xb8\xa6";  // "이동모드를"
// "선택해 주십시오．"
const char text_mode_2[] = "\xbc\xb1\xc5\xc3\xc7\xd8 \xc1\xd6\xbd\xca\xbd\xc3\xbf\xc0\xa3\xae";
const char text_commander[] = "\xc1\xf6\xc8\xd6\xb0\xfc";  // "지휘관"
const char text_troops[] = "\xbf\xeb\xba\xb4";             // "용병"
// "진형을 선택해주십시오"
const char text_formation_prompt[] =
    "\xc1\xf8\xc7\xfc\xc0\xbb \xbc\xb1\xc5\xc3\xc7\xd8\xc1\xd6\xbd\xca\xbd\xc3\xbf\xc0";
// "방어를 취소할까요?"
const char text_defence_ask[] =
    "\xb9\xe6\xbe\xee\xb8\xa6 \xc3\xeb\xbc\xd2\xc7\xd2\xb1\xee\xbf\xe4?";
// "소환을 기억하고 있지 않습니다."
const char text_no_summon[] =
    "\xbc\xd2\xc8\xaf\xc0\xbb \xb1\xe2\xbe\xef\xc7\xcf\xb0\xed \xc0\xd6\xc1\xf6 "
    "\xbe\xca\xbd\xc0\xb4\xcf\xb4\xd9.";
// Length of text_no_summon in bytes without the closing zero, where a Hangul syllable takes two: 6
// + 1 + 8 + 1 + 4 + 1 + 9. It has to follow any change to the text.
constexpr int TEXT_NO_SUMMON_LENGTH = 30;

const uint8_t codes_at[] = {'A', 'T', 0};
const uint8_t codes_df[] = {'D', 'F', 0};
const uint8_t codes_mv[] = {'M', 'V', 0};

// ---- The command window ----

WindowItem cmd_items[CMD_ENTRY_COUNT + 1];
// Places of the hand. The entry texts start two cells further right, at the columns in entry_x,
// and on the same rows.
constexpr MenuCell cmd_cells[CMD_ENTRY_COUNT] = {{1, 1}, {10, 1}, {1, 3}, {10, 3},
                                                 {1, 5}, {10, 5}, {1, 7}, {10, 7}};
constexpr int8_t entry_x[2] = {3, 12};

// The outcome is held here while the closing animation runs and is handed out when the window is
// gone.
int cmd_result = CMD_OUT_NONE;
int cmd_notice = 0;
// Taken when the entry is confirmed, because the notice lasts several frames and must keep its
// wording and effect until it has been read.
uint8_t cmd_rest_was_planned = 0;
// Scratch list shared by the item test in entry_attribute, which overwrites it, and by the pages
// that are handed it. Its contents do not last across a rebuild of the entries.
uint8_t cmd_list[CMD_LIST_SIZE];

}  // namespace

WindowBox cmd_menu_box = {1, 3, 3, 19, 10, cmd_items, 0, 0};
uint8_t cmd_menu_step = CMD_STEP_START;

namespace {

const MenuLayout cmd_layout = {&cmd_menu_box, 2, 4, cmd_cells};

// The planned order is tested first, so its entry is highlighted even when it would otherwise be
// grey. Grey is only a colour: the entry can still be confirmed, and cmd_confirm makes its own
// checks.
uint8_t entry_attribute(UnitRecord* u, int entry) {
    // 255 marks the two entries that set something other than a plan, so no intent can highlight
    // them.
    static constexpr uint8_t plan_of[CMD_ENTRY_COUNT] = {
        INTENT_MOVE, INTENT_MAGIC, INTENT_REST, INTENT_ITEM, 255, INTENT_SUMMON, 255, INTENT_SKILL};
    if (plan_of[entry] != 255 && u->intent == plan_of[entry]) return ATTR_CHOSEN;
    switch (entry) {
    case CMD_ENTRY_MOVE: return u->movement == 0 ? ATTR_GREY : ATTR_PLAIN;
    case CMD_ENTRY_MAGIC: return (u->spells[0] | u->spells[1]) == 0 ? ATTR_GREY : ATTR_PLAIN;
    case CMD_ENTRY_ITEM:
        return ITEM_ListMake(6, unit_index_of(u), cmd_list) == 0 ? ATTR_GREY : ATTR_PLAIN;
    case CMD_ENTRY_SUMMON: return (u->spells[1] & SUMMON_BITS) == 0 ? ATTR_GREY : ATTR_PLAIN;
    case CMD_ENTRY_SKILL: return (u->abilities & SKILL_BITS) == 0 ? ATTR_GREY : ATTR_PLAIN;
    default: return ATTR_PLAIN;
    }
}

void cmd_items_set(UnitRecord* u) {
    // Entry numbers run across, then down: entry 5 lands at column 12, row 5, beside its hand cell
    // {10, 5}.
    for (int e = 0; e < CMD_ENTRY_COUNT; ++e)
        cmd_items[e] = {1, entry_x[e % 2], static_cast<int8_t>(1 + 2 * (e / 2)),
                        entry_attribute(u, e), entry_texts[e]};
    cmd_items[CMD_ENTRY_COUNT] = {0, 0, 0, 0, nullptr};
}

// The panel again and the command window drawn over it. The menu owns the window layer while it
// is up: both come down and go up again in this order, so the command window's save stays on top
// for its closing.
void cmd_redraw(UnitRecord* u) {
    WIN_LayerClear();
    PANEL_UnitInfoSet(u, 0);
    // Built anew because a page or a stopped rest may have changed the plan, and with it the
    // colours.
    cmd_items_set(u);
    WIN_Draw(&cmd_menu_box, 1);
}

// Only starts the closing; CMD_UnitMenu reports the result after the window and the panel are
// down.
void cmd_finish(int result) {
    cmd_result = result;
    cmd_menu_step = CMD_STEP_CLOSE;
}

void cmd_notice_then_menu(int text) {
    cmd_notice = text;
    cmd_menu_step = CMD_STEP_NOTICE;
}

// The low two bits of the second word are still ordinary magic. Bits 2 to 23 are left out because
// they are summons with an entry of their own, so a unit that knows only summons gets the no-spell
// notice.
bool knows_magic(const UnitRecord& u) { return u.spells[0] != 0 || (u.spells[1] & 3u) != 0; }

// Only picks the next step; the unit itself is changed by the steps that follow, so a cancelled
// page or question leaves its orders as they were before the confirm.
void cmd_confirm(UnitRecord* u) {
    se_play(SOUND_DECIDE, 0);
    switch (menu_index) {
    case CMD_ENTRY_MOVE:
        // Code 15 is movement with the stance percentage in it. When that comes to 0 the unit is
        // asked whether to give up its stance before it may move.
        if (PARAM_Get(unit_index_of(u), 15) != 0)
            cmd_finish(CMD_OUT_MOVE);
        else
            cmd_menu_step = CMD_STEP_DEFENCE;
        return;
    case CMD_ENTRY_MAGIC:
        if (!knows_magic(*u))
            cmd_notice_then_menu(TEXT_NO_SPELL);
        else if (u->flags & UNIT_F_MUTE)
            cmd_notice_then_menu(TEXT_MUTE);
        else
            cmd_menu_step = CMD_STEP_MAGIC;
        return;
    case CMD_ENTRY_REST:
        cmd_rest_was_planned = u->intent == INTENT_REST;
        cmd_menu_step = CMD_STEP_REST_NOTICE;
        return;
    case CMD_ENTRY_ITEM: cmd_menu_step = CMD_STEP_ITEM; return;
    case CMD_ENTRY_FORMATION: cmd_menu_step = CMD_STEP_FORMATION; return;
    case CMD_ENTRY_SUMMON:
        // This refusal has its own step because its text is a string in this file and not one of
        // the numbered system texts that cmd_notice selects.
        if ((u->spells[1] & SUMMON_BITS) == 0)
            cmd_menu_step = CMD_STEP_SUMMON_NOTICE;
        else if (u->flags & UNIT_F_MUTE)
            cmd_notice_then_menu(TEXT_MUTE);
        else
            cmd_menu_step = CMD_STEP_SUMMON;
        return;
    case CMD_ENTRY_MOVE_MODE: cmd_menu_step = CMD_STEP_MOVE_MODE; return;
    default:
        if ((u->abilities & SKILL_BITS) == 0)
            cmd_notice_then_menu(TEXT_NO_SKILL);
        else
            cmd_menu_step = CMD_STEP_SKILL;
        return;
    }
}

void cmd_choose(UnitRecord* u) {
    PANEL_FaceDisp(u);
    const int before = menu_index;
    // The remainder keeps the index inside cmd_items and cmd_cells whatever the shared menu_index
    // held before.
    menu_index = static_cast<uint8_t>(MENU_CursorRepeat(&cmd_layout, menu_index) % CMD_ENTRY_COUNT);
    // Buttons count only on a frame in which the cursor stayed put. A direction and confirm
    // pressed together therefore move the hand and do not order an entry the player has not yet
    // seen it point to.
    if (menu_index == before) {
        if (button_pressed(BUTTON_CONFIRM)) {
            cmd_confirm(u);
            return;
        }
        if (button_pressed(BUTTON_CANCEL)) {
            se_play(SOUND_CANCEL, 0);
            cmd_finish(CMD_OUT_NONE);
            return;
        }
        if (pad_pressed & PAD_ENTER) {
            cmd_menu_step = CMD_STEP_SHEET;
            return;
        }
    }
    MENU_HandPutCell(cmd_menu_box, cmd_cells[menu_index % CMD_ENTRY_COUNT]);
}

// The refusal of a unit that cannot take orders, or 0.
int refusal_of(const UnitRecord& u) {
    // A unit with several of these states is told only the first in this order.
    if (u.flags & UNIT_F_CONFUSE) return TEXT_CONFUSED;
    if (u.turn_effects[3] != 0) return TEXT_BERSERK;
    if (u.flags & UNIT_F_SLEEP) return TEXT_ASLEEP;
    return 0;
}

// ---- The move-mode page ----

enum : uint8_t { MODE_PROMPT, MODE_MENU, MODE_CHOOSE, MODE_NOTICE, MODE_CLOSE_MENU, MODE_CLOSE };

// Page state lives outside the function because each call handles a single frame. The closing step
// puts it back to MODE_PROMPT, ready for the next opening.
uint8_t mode_step = MODE_PROMPT;
int mode_cursor = 0;
WindowItem mode_prompt_items[3];
WindowBox mode_prompt_box = {1, 2, 2, 22, 6, mode_prompt_items, 0, 0};
WindowItem mode_menu_items[4];
WindowBox mode_menu_box = {1, 4, 8, 9, 8, mode_menu_items, 0, 0};
constexpr MenuCell mode_cells[3] = {{1, 1}, {1, 3}, {1, 5}};
const MenuLayout mode_layout = {&mode_menu_box, 1, 3, mode_cells};
// Five items for the commander, seven for the troops and the closing entry make 13.
WindowItem preview_items[13];
WindowBox preview_box = {1, 12, 15, 26, 4, preview_items, 0, 0};
// The window items point at these numbers, so they must outlast preview_draw.
int32_t preview_values[5];

int percent_of(int value, uint8_t stance, int column) {
    return value * stance_percent_table[std::min<int>(stance, 2)][column] / 100;
}

// Shows the figures the unit would have in the given stance, before it is taken. It starts from
// codes 29 to 33, which leave the stance out, and applies the candidate's percentages itself: an
// attack of 45 at 80 percent would show 36. The draw is undone by one WIN_RectRestore, so the two
// must stay paired.
void preview_draw(UnitRecord* u, uint8_t stance) {
    const uint8_t idx = unit_index_of(u);
    const bool troops = u->troop_class != NO_TROOP && unit_has_soldiers(*u);
    int n = 0;
    preview_values[0] = percent_of(static_cast<int>(PARAM_Get(idx, 29)), stance, 0);
    preview_values[1] = percent_of(static_cast<int>(PARAM_Get(idx, 30)), stance, 1);
    preview_values[2] = percent_of(static_cast<int>(PARAM_Get(idx, 31)), stance, 2);
    preview_values[3] = percent_of(static_cast<int>(PARAM_Get(idx, 32)), stance, 0);
    preview_values[4] = percent_of(static_cast<int>(PARAM_Get(idx, 33)), stance, 1);
    preview_items[n++] = {1, 1, 1, ATTR_PLAIN, text_commander};
    preview_items[n++] = {2, 7, 1, ATTR_PLAIN, codes_at};
    preview_items[n++] = {4, 9, 1, 0, &preview_values[0]};
    preview_items[n++] = {2, 7, 2, ATTR_PLAIN, codes_df};
    preview_items[n++] = {4, 9, 2, 0, &preview_values[1]};
    if (troops) {
        preview_items[n++] = {1, 12, 1, ATTR_PLAIN, text_troops};
        preview_items[n++] = {2, 16, 1, ATTR_PLAIN, codes_at};
        preview_items[n++] = {4, 18, 1, 0, &preview_values[3]};
        preview_items[n++] = {2, 16, 2, ATTR_PLAIN, codes_df};
        preview_items[n++] = {4, 18, 2, 0, &preview_values[4]};
        preview_items[n++] = {2, 21, 1, ATTR_PLAIN, codes_mv};
        preview_items[n++] = {4, 23, 1, 0, &preview_values[2]};
    } else {
        preview_items[n++] = {2, 12, 1, ATTR_PLAIN, codes_mv};
        preview_items[n++] = {4, 14, 1, 0, &preview_values[2]};
    }
    preview_items[n] = {0, 0, 0, 0, nullptr};
    // Without troops the movement figure moves left into their place and the window shrinks to
    // fit.
    preview_box.w = troops ? 26 : 17;
    WIN_Draw(&preview_box, 1);
}

// ---- The formation page ----

enum : uint8_t { FORM_PROMPT, FORM_MENU, FORM_CHOOSE, FORM_CLOSE_MENU, FORM_CLOSE };

uint8_t form_step = FORM_PROMPT;
int form_cursor = 0;
WindowItem form_prompt_items[2];
WindowBox form_prompt_box = {1, 1, 2, 26, 4, form_prompt_items, 0, 0};
WindowItem form_menu_items[6];
WindowBox form_menu_box = {1, 4, 6, 7, 12, form_menu_items, 0, 0};
constexpr MenuCell form_cells[5] = {{1, 1}, {1, 3}, {1, 5}, {1, 7}, {1, 9}};
const MenuLayout form_layout = {&form_menu_box, 1, 5, form_cells};
constexpr int FORMATION_COUNT = 5;
constexpr uint16_t hidden_sequence[7] = {0x2657, 0x8152, 0x1979, 0x5171, 0x6572, 0x3274, 0x4345};
uint8_t hidden_step = 0;
uint16_t hidden_previous = 0;

// One frame of the hidden sequence; true on a frame that advances it. The masks hold the confirm
// and cancel bits, so such a frame is not also taken as a choice.
bool hidden_sequence_step(UnitRecord* u) {
    // Frames without a new press are skipped, so pauses between the steps do no harm.
    if (pad_pressed == 0) return false;
    const uint16_t mask = hidden_sequence[hidden_step];
    bool advanced = false;
    if ((pad_pressed & mask) == mask) {
        // A step counts only if the press before it was exactly the previous mask. After 0x2657
        // alone, 0x8152 goes on to step 2; after 0x2657 with a further button, or with another
        // press in between, it starts the sequence over.
        if (hidden_step > 0 && hidden_previous != hidden_sequence[hidden_step - 1]) {
            hidden_step = 0;
        } else {
            ++hidden_step;
            advanced = true;
        }
    }
    // Stored for each press, matching or not, since this is how the next match notices a stray
    // one.
    hidden_previous = pad_pressed;
    if (hidden_step < 7) return advanced;
    // Must go back to 0 before the next frame, as 7 lies past the last mask.
    hidden_step = 0;
    se_play(528, 0);
    // Restores soldiers up to the unit's count in members 1 to 8: a count of 5 sets hp[1] to hp[5]
    // to 10 and marks them alive, the fallen among them included. Higher members stay as they are.
    const int soldiers = std::min<int>(u->soldier_count, 8);
    for (int m = 1; m <= soldiers; ++m) {
        u->hp[m] = 10;
        u->alive_mask |= member_bit_table[m];
    }
    u->movement = 100;
    u->hp[0] = u->max_hp;
    u->mp = u->max_mp;
    // The experience word stops at its top instead of wrapping to nearly nothing.
    if (pad_pressed & PAD_ENTER)
        u->experience = static_cast<uint16_t>(std::min<int>(u->experience + 1000, 0xFFFF));
    return true;
}

// ---- The defence question ----

uint8_t defence_step = YESNO_BOX_OPENING;
uint8_t defence_answer = 0;
const WindowItem defence_items[] = {{1, 1, 1, ATTR_PLAIN, text_defence_ask}, {0, 0, 0, 0, nullptr}};
WindowBox defence_box = {1, 1, 2, 28, 4, defence_items, 0, 0};

}  // namespace

// Choice of stance with a live preview. Returns 0 while running and 1 once both windows are
// closed, or at once for a null unit. The stance is written only on confirm, and the windows close
// in reverse of the order they opened.
int CMD_MoveModeMenu(UnitRecord* unit) {
    if (!unit) return 1;
    switch (mode_step) {
    case MODE_PROMPT:
        mode_prompt_items[0] = {1, 2, 1, ATTR_PLAIN, text_mode_1};
        mode_prompt_items[1] = {1, 2, 3, ATTR_PLAIN, text_mode_2};
        mode_prompt_items[2] = {0, 0, 0, 0, nullptr};
        if (WIN_Open(&mode_prompt_box, menu_anim)) mode_step = MODE_MENU;
        return 0;
    case MODE_MENU:
        for (int i = 0; i < 3; ++i)
            mode_menu_items[i] = {1, 3, static_cast<int8_t>(1 + 2 * i),
                                  unit->stance == i ? ATTR_CHOSEN : ATTR_PLAIN,
                                  system_texts[8 + i]};
        mode_menu_items[3] = {0, 0, 0, 0, nullptr};
        if (!WIN_Open(&mode_menu_box, menu_anim)) return 0;
        // A stance past the table starts the cursor on the last row, so the preview and the hand
        // get a valid index.
        mode_cursor = std::min<int>(unit->stance, 2);
        MENU_CursorSet(&mode_layout);
        preview_draw(unit, static_cast<uint8_t>(mode_cursor));
        mode_step = MODE_CHOOSE;
        return 0;
    case MODE_CHOOSE: {
        const int before = mode_cursor;
        mode_cursor = MENU_CursorRepeat(&mode_layout, mode_cursor) % 3;
        if (mode_cursor != before) {
            // The old preview has to be taken off before the new one is drawn, as its width and
            // figures may differ.
            WIN_RectRestore();
            preview_draw(unit, static_cast<uint8_t>(mode_cursor));
        } else if (button_pressed(BUTTON_CONFIRM)) {
            se_play(SOUND_DECIDE, 0);
            // Kept before the stance is overwritten, to compare the movement percentages of the
            // two.
            const uint8_t old = std::min<uint8_t>(unit->stance, 2);
            unit->stance = static_cast<uint8_t>(mode_cursor);
            WIN_RectRestore();
            // A planned move was made with the old stance's movement. If the percentage differs
            // the plan is dropped and the player told; a stance with the same percentage, or the
            // same stance chosen again, keeps it.
            if (unit->intent == INTENT_MOVE &&
                stance_percent_table[old][2] != stance_percent_table[mode_cursor][2]) {
                unit->intent = INTENT_NONE;
                mode_step = MODE_NOTICE;
            } else {
                mode_step = MODE_CLOSE_MENU;
            }
            return 0;
        } else if (button_pressed(BUTTON_CANCEL)) {
            se_play(SOUND_DECIDE, 0);
            WIN_RectRestore();
            mode_step = MODE_CLOSE_MENU;
            return 0;
        }
        MENU_HandPutCell(mode_menu_box, mode_cells[mode_cursor]);
        return 0;
    }
    case MODE_NOTICE:
        if (MSG_ShowTextId(TEXT_MOVE_CANCELLED, NOTICE_ROW)) {
            // The unit counts as free to act again only when the notice has been read; its plan
            // was already dropped at the confirm.
            unit->flags &= ~UNIT_F_ACTED;
            mode_step = MODE_CLOSE_MENU;
        }
        return 0;
    case MODE_CLOSE_MENU:
        if (WIN_Close(&mode_menu_box, menu_anim)) mode_step = MODE_CLOSE;
        return 0;
    case MODE_CLOSE:
        if (!WIN_Close(&mode_prompt_box, menu_anim)) return 0;
        mode_step = MODE_PROMPT;
        return 1;
    default: mode_step = MODE_PROMPT; return 0;
    }
}

// Choice of formation, built like the stance page but without a preview or any effect on the plan.
// The formation is written on confirm alone, and the return value is 1 when both windows are
// closed.
int CMD_FormationMenu(UnitRecord* unit) {
    if (!unit) return 1;
    switch (form_step) {
    case FORM_PROMPT:
        form_prompt_items[0] = {1, 2, 1, ATTR_PLAIN, text_formation_prompt};
        form_prompt_items[1] = {0, 0, 0, 0, nullptr};
        if (WIN_Open(&form_prompt_box, menu_anim)) form_step = FORM_MENU;
        return 0;
    case FORM_MENU:
        for (int i = 0; i < FORMATION_COUNT; ++i)
            form_menu_items[i] = {1, 3, static_cast<int8_t>(1 + 2 * i),
                                  unit->formation == i ? ATTR_CHOSEN : ATTR_PLAIN,
                                  system_texts[97 + i]};
        form_menu_items[FORMATION_COUNT] = {0, 0, 0, 0, nullptr};
        if (!WIN_Open(&form_menu_box, menu_anim)) return 0;
        form_cursor = std::min<int>(unit->formation, FORMATION_COUNT - 1);
        // A half-entered sequence does not carry over from an earlier visit to the page.
        hidden_step = 0;
        hidden_previous = 0;
        MENU_CursorSet(&form_layout);
        form_step = FORM_CHOOSE;
        return 0;
    case FORM_CHOOSE: {
        // Runs before the cursor and the buttons, so a press that belongs to the sequence neither
        // moves the hand nor closes the page.
        if (hidden_sequence_step(unit)) return 0;
        const int before = form_cursor;
        form_cursor = MENU_CursorRepeat(&form_layout, form_cursor) % FORMATION_COUNT;
        if (form_cursor == before) {
            if (button_pressed(BUTTON_CONFIRM)) {
                se_play(SOUND_DECIDE, 0);
                unit->formation = static_cast<uint8_t>(form_cursor);
                form_step = FORM_CLOSE_MENU;
                return 0;
            }
            if (button_pressed(BUTTON_CANCEL)) {
                se_play(SOUND_CANCEL, 0);
                form_step = FORM_CLOSE_MENU;
                return 0;
            }
        }
        MENU_HandPutCell(form_menu_box, form_cells[form_cursor]);
        return 0;
    }
    case FORM_CLOSE_MENU:
        if (WIN_Close(&form_menu_box, menu_anim)) form_step = FORM_CLOSE;
        return 0;
    case FORM_CLOSE:
        if (!WIN_Close(&form_prompt_box, menu_anim)) return 0;
        form_step = FORM_PROMPT;
        return 1;
    default: form_step = FORM_PROMPT; return 0;
    }
}

// Leaves out untouched until the question is finished, then writes 1 for yes and 0 for any other
// answer. A null out is allowed.
int CMD_DefenceCancelAsk(int* out) {
    if (!YESNO_BoxAsk(&defence_box, menu_anim, 0, defence_step, defence_answer)) return 0;
    if (out) *out = defence_answer == 1 ? 1 : 0;
    return 1;
}

// One frame of the menu for the unit; the caller must keep passing the same one until 1 comes
// back. The result in out is set on that last frame alone, and a null unit ends at once with
// CMD_OUT_NONE.
int CMD_UnitMenu(UnitRecord* unit, int* out) {
    if (!unit) {
        if (out) *out = CMD_OUT_NONE;
        return 1;
    }
    switch (cmd_menu_step) {
    case CMD_STEP_START:
        WIN_LayerClear();
        cmd_items_set(unit);
        cmd_result = CMD_OUT_NONE;
        cmd_notice = refusal_of(*unit);
        if (cmd_notice != 0) {
            // The refusal needs the panel drawn here, since the normal way gets it from
            // cmd_redraw, which this path never reaches.
            PANEL_UnitInfoSet(unit, 0);
            cmd_menu_step = CMD_STEP_REFUSE;
        } else {
            cmd_menu_step = CMD_STEP_OPEN;
        }
        return 0;
    case CMD_STEP_REFUSE:
        PANEL_FaceDisp(unit);
        if (!MSG_ShowTextId(cmd_notice, NOTICE_ROW)) return 0;
        // Only the panel has to come down, as the command window was never opened.
        PANEL_Close();
        cmd_menu_step = CMD_STEP_START;
        if (out) *out = CMD_OUT_NONE;
        return 1;
    case CMD_STEP_OPEN:
        if (!WIN_Open(&cmd_menu_box, menu_anim)) return 0;
        // The opening animation leaves the window up without the panel beneath it, so both are
        // drawn again in the order their saves need.
        cmd_redraw(unit);
        MENU_CursorSet(&cmd_layout);
        menu_index = 0;
        menu_key_repeat = 0;
        cmd_menu_step = CMD_STEP_CHOOSE;
        return 0;
    case CMD_STEP_CHOOSE: cmd_choose(unit); return 0;
    case CMD_STEP_SHEET:
        PANEL_FaceDisp(unit);
        if (PARAM_SheetWinMain(unit_index_of(unit))) cmd_menu_step = CMD_STEP_CHOOSE;
        return 0;
    case CMD_STEP_NOTICE:
        PANEL_FaceDisp(unit);
        if (MSG_ShowTextId(cmd_notice, NOTICE_ROW)) cmd_menu_step = CMD_STEP_CHOOSE;
        return 0;
    case CMD_STEP_SUMMON_NOTICE:
        PANEL_FaceDisp(unit);
        if (MSG_WinMain(text_no_summon, TEXT_NO_SUMMON_LENGTH, NOTICE_ROW))
            cmd_menu_step = CMD_STEP_CHOOSE;
        return 0;
    case CMD_STEP_DEFENCE: {
        int yes = 0;
        if (!CMD_DefenceCancelAsk(&yes)) return 0;
        if (yes == 1) {
            // Stance 0 goes in before the move is reported, so the movement asked for next is
            // already free of the old stance.
            unit->stance = 0;
            cmd_finish(CMD_OUT_MOVE);
        } else {
            cmd_menu_step = CMD_STEP_CHOOSE;
        }
        return 0;
    }
    case CMD_STEP_MAGIC: {
        int answer = 0;
        if (!CMD_MagicMenu(unit, cmd_list, MAGIC_KIND_SPELL, &answer)) return 0;
        // Three ways out: a spell still to be aimed, a return to the menu, or an order finished by
        // the page.
        if (answer == MAGIC_SHOW_RANGE)
            cmd_finish(CMD_OUT_AIM_SPELL);
        else if (answer == PAGE_CANCELLED)
            cmd_menu_step = CMD_STEP_CHOOSE;
        else
            cmd_finish(CMD_OUT_SPELL);
        return 0;
    }
    case CMD_STEP_REST_NOTICE:
        PANEL_FaceDisp(unit);
        if (!MSG_ShowTextId(cmd_rest_was_planned ? TEXT_REST_STOPPED : TEXT_RESTING, NOTICE_ROW))
            return 0;
        // Rest works as a switch. Choosing it while planned clears the plan and the acted flag and
        // stays in the menu, redrawn so that the entry loses its highlight; otherwise the order is
        // set and the menu closes.
        if (cmd_rest_was_planned) {
            unit->intent = INTENT_NONE;
            unit->flags &= ~UNIT_F_ACTED;
            cmd_redraw(unit);
            cmd_menu_step = CMD_STEP_CHOOSE;
        } else {
            unit->intent = INTENT_REST;
            unit->flags |= UNIT_F_ACTED;
            cmd_finish(CMD_OUT_REST);
        }
        return 0;
    case CMD_STEP_ITEM: {
        uint16_t chosen = 0;
        if (!CMD_ItemMenu(unit, cmd_list, ITEM_PAGE_ORDERS, &chosen)) return 0;
        // The page's chosen value is not used. What decides is the intent found in the unit when
        // the page ends, and the summon step below goes by the same rule.
        if (unit->intent == INTENT_ITEM)
            cmd_finish(CMD_OUT_ITEM);
        else
            cmd_menu_step = CMD_STEP_CHOOSE;
        return 0;
    }
    case CMD_STEP_FORMATION:
        if (!CMD_FormationMenu(unit)) return 0;
        // The page's windows lay over the menu, so panel and command window are put up afresh
        // before the choice goes on.
        cmd_redraw(unit);
        cmd_menu_step = CMD_STEP_CHOOSE;
        return 0;
    case CMD_STEP_SUMMON: {
        int answer = 0;
        if (!CMD_MagicMenu(unit, cmd_list, MAGIC_KIND_SUMMON, &answer)) return 0;
        if (unit->intent == INTENT_SUMMON)
            cmd_finish(CMD_OUT_SUMMON);
        else
            cmd_menu_step = CMD_STEP_CHOOSE;
        return 0;
    }
    case CMD_STEP_MOVE_MODE:
        if (!CMD_MoveModeMenu(unit)) return 0;
        // Also refreshes the highlight of the move entry, whose plan a new stance may have
        // cancelled.
        cmd_redraw(unit);
        cmd_menu_step = CMD_STEP_CHOOSE;
        return 0;
    case CMD_STEP_SKILL: {
        int answer = 0;
        if (!CMD_SkillMenu(unit, cmd_list, &answer)) return 0;
        if (answer == PAGE_CANCELLED)
            cmd_menu_step = CMD_STEP_CHOOSE;
        else
            cmd_finish(CMD_OUT_SKILL);
        return 0;
    }
    case CMD_STEP_CLOSE:
        // The panel stays until the command window has closed over it. The step then returns to
        // the start, so the next call begins a new menu.
        if (!WIN_Close(&cmd_menu_box, menu_anim)) return 0;
        MENU_PointerHitClear();
        PANEL_Close();
        cmd_menu_step = CMD_STEP_START;
        if (out) *out = cmd_result;
        return 1;
    default: cmd_menu_step = CMD_STEP_START; return 0;
    }
}

// Puts the menu, its pages and the defence question back to their first steps without running
// their closing steps, and forgets a started hidden sequence. No unit is touched, so orders
// already given stay.
void CMD_Init() {
    cmd_menu_step = CMD_STEP_START;
    cmd_result = CMD_OUT_NONE;
    mode_step = MODE_PROMPT;
    form_step = FORM_PROMPT;
    defence_step = YESNO_BOX_OPENING;
    hidden_step = 0;
    hidden_previous = 0;
    CMD_PagesReset();
    menu_index = 0;
    menu_key_repeat = 0;
}
