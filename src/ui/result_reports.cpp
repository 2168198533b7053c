/*
 * Turns a list of 16-bit result codes into lines of text and shows them in a talk window over
 * several frames, and draws a window with a hero's figures. The list is decoded once into a shared
 * text buffer, and later calls show that buffer and wait for the window to close. A step counter
 * carries the report from one call to the next, so the caller repeats the call until it returns 1.
 * The hero window is separate: its rows point at shared values that are refilled from the hero
 * table before each draw.
 */
#include "ui/result_reports.h"

#include <cstdio>
#include <cstring>

#include "combat/item_table.h"
#include "map/unit_records.h"
#include "media/sound_control.h"
#include "platform/table_rows.h"
#include "ui/conversation.h"
#include "ui/message_window.h"
#include "ui/talk_choices.h"
#include "ui/text_tables.h"
#include "ui/text_windows.h"
#include "ui/unit_attributes.h"
#include "ui/window_boxes.h"

// Step of TALK_ResultReport between calls: 0 builds the text, 1 opens the window, 2 waits for it
// to close.
uint8_t report_step = 0;
char report_text[REPORT_TEXT_SIZE];
uint8_t result_hero = 0;

// The position of an entry is its meaning, so the empty strings must stay to keep the later
// indices right. Entries 7 and 24 are format strings that take one int; the others are passed as
// plain text.
const char* const result_phrases[RESULT_PHRASE_COUNT] = {
    ", \xb7\xb9\xba\xa7\xc0\xcc \xbf\xc3\xb6\xfa\xb4\xd9.",         // 0 ", 레벨이 올랐다."
    "\xbf\xc3\xb6\xf3\xb0\xac\xb4\xd9.",                            // 1 "올라갔다."
    "\xc0\xc7 \xb8\xb6\xb9\xfd\xc0\xbb \xb9\xe8\xbf\xfc\xb4\xd9!",  // 2 "의 마법을 배웠다!"
    "\xc0\xc7 \xbd\xba\xc5\xb3\xc0\xbb \xb9\xe8\xbf\xfc\xb4\xd9!",  // 3 "의 스킬을 배웠다!"
    "\xb7\xce \xc5\xac\xb7\xa1\xbd\xba\xbe\xf7 \xc7\xdf\xb4\xd9!",  // 4 "로 클래스업 했다!"
    ",\xb0\xed\xbf\xeb\xc7\xcf\xb0\xd4 \xb5\xc7\xbe\xfa\xb4\xd9!",  // 5 ",고용하게 되었다!"
    (", \xc5\xac\xb7\xa1\xbd\xba \xc3\xbc\xc0\xce\xc1\xf6\xb0\xa1\n\xb0\xa1\xb4\xc9 "
     "\xc7\xcf\xb0\xd4 \xb5\xc7\xbe\xfa\xb4\xd9!"),  // 6 ", 클래스 체인지가\n가능 하게 되었다!"
    ", \xb7\xb9\xba\xa7\xc0\xcc %d \xb3\xbb\xb7\xc1\xb0\xac\xb4\xd9.",  // 7 ", 레벨이 %d 내려갔다."
    ", \xbb\xe7\xbf\xeb\xc7\xdf\xb4\xd9!",                              // 8 ", 사용했다!"
    ",\xbc\xd5\xbf\xa1 \xb3\xd6\xbe\xfa\xb4\xd9!",                      // 9 ",손에 넣었다!"
    ", \xc0\xe5\xba\xf1\xc7\xdf\xb4\xd9!",                              // 10 ", 장비했다!"
    "", "", "", "", "", "", "AT", "DF", "HP", "MP",
    "\xc3\xbc\xb7\xc2",                               // 21 "체력"
    "\xc1\xf6\xb7\xc2",                               // 22 "지력"
    "\xbc\xf6\xc1\xa4\xc4\xa1",                       // 23 "수정치"
    "MP\xb8\xa6 %d\xc8\xb8\xba\xb9\xc7\xdf\xb4\xd9",  // 24 "MP를 %d회복했다"
    ",\xbc\xd2\xc8\xaf\xc7\xd2 \xbc\xf6 \xc0\xd6\xb0\xd4 \xb5\xc7\xbe\xfa\xb4\xd9!",  // 25 ",소환할
                                                                                      // 수 있게
                                                                                      // 되었다!"
    "", "", "", "",
    "\xb0\xed\xbf\xeb\xbf\xeb\xba\xb4\xbc\xf6",  // 30 "고용용병수"
};

namespace {

// Indices into result_phrases; a value here and the place of its phrase must change together.
enum : int {
    PH_LEVEL_UP = 0,
    PH_RISE = 1,
    PH_SPELL = 2,
    PH_SKILL = 3,
    PH_CLASS_UP = 4,
    PH_HIREABLE = 5,
    PH_CHANGE = 6,
    PH_LEVEL_DOWN = 7,
    PH_USED = 8,
    PH_OBTAINED = 9,
    PH_EQUIPPED = 10,
    PH_LABEL_FIRST = 17,
    PH_CORRECTION = 23,
    PH_MP = 24,
    PH_SUMMON = 25,
    PH_SOLDIERS = 30,
};

// Kept outside the function because the same record is handed to TALK_Main in several calls.
TalkRecord report_record;

const char* item_name(uint16_t id) { return id < ITEM_COUNT ? item_names[id] : ""; }
const char* spell_name(uint16_t id) { return id < SPELL_NAME_COUNT ? spell_names[id] : ""; }
// Only the low 13 bits select the name, so 0x2005 gives the same class name as 5.
const char* class_name(uint16_t code) { return table_text(class_names, code & 0x1FFF); }

// The line of one entry; false for a code that ends the list.
bool entry_line(uint16_t code, uint16_t v, uint16_t w, char* line, std::size_t size) {
    // Values are stored unsigned but printed signed: 0xFFFE comes out as -2.
    const auto s = static_cast<int16_t>(v);
    switch (code) {
    case 1:
        se_play(527, 0);
        std::snprintf(line, size, "%s%s", PARAM_NameGet(v), result_phrases[PH_LEVEL_UP]);
        return true;
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
        // Codes 2 to 7 map to phrases 17 to 22 in order; code 4, for example, gives 17 + 4 - 2 =
        // 19, "HP".
        std::snprintf(line, size, "%s,%d%s", result_phrases[PH_LABEL_FIRST + code - 2], s,
                      result_phrases[PH_RISE]);
        return true;
    case 20:
        std::snprintf(line, size, "%s,%d%s", result_phrases[PH_SOLDIERS], s,
                      result_phrases[PH_RISE]);
        return true;
    case 8:
    case 9:
        // Codes 8 and 9 reuse the first two labels, AT and DF, and put the correction word after
        // them.
        std::snprintf(line, size, "%s%s,%d%s", result_phrases[PH_LABEL_FIRST + code - 8],
                      result_phrases[PH_CORRECTION], s, result_phrases[PH_RISE]);
        return true;
    case 10:
        std::snprintf(line, size, "%s%s", spell_name(v), result_phrases[PH_SPELL]);
        return true;
    case 11:
        std::snprintf(line, size, "%s%s", v < SKILL_NAME_COUNT ? skill_names[v] : "",
                      result_phrases[PH_SKILL]);
        return true;
    case 12:
        se_play(513, 0);
        std::snprintf(line, size, "%s%s", class_name(v), result_phrases[PH_CLASS_UP]);
        return true;
    case 13:
        std::snprintf(line, size, "%s%s", table_text(troop_type_names, v),
                      result_phrases[PH_HIREABLE]);
        return true;
    case 14:
        std::snprintf(line, size, "%s%s", class_name(v), result_phrases[PH_CHANGE]);
        return true;
    case 15:
        std::snprintf(line, size, "%s%s", item_name(v), result_phrases[PH_OBTAINED]);
        return true;
    case 16:
        se_play(516, 0);
        std::snprintf(line, size, "%s,%s%s", PARAM_NameGet(v), item_name(w),
                      result_phrases[PH_EQUIPPED]);
        return true;
    case 17:
        std::snprintf(line, size, "%s%s", spell_name(v), result_phrases[PH_SUMMON]);
        return true;
    case 18: {
        se_play(538, 0);
        char phrase[64];
        // The phrase holds its own %d, so it is expanded first and then joined to the name.
        std::snprintf(phrase, sizeof phrase, result_phrases[PH_LEVEL_DOWN], int{w});
        std::snprintf(line, size, "%s%s", PARAM_NameGet(v), phrase);
        return true;
    }
    case 19:
        // Bit 0x4000 in the first value replaces the unit name with a fixed system text; the item
        // is in the second value.
        std::snprintf(line, size, "%s%s%s", (v & 0x4000) ? system_texts[67] : PARAM_NameGet(v),
                      item_name(w), result_phrases[PH_USED]);
        return true;
    case 21: std::snprintf(line, size, result_phrases[PH_MP], int{s}); return true;
    default: return false;
    }
}

}  // namespace

// Decodes entries until a code of 0 or above 21, an entry cut short by the end of the list, or the
// entry limit. The list {1, 5, 16, 5, 12, 0} gives two entries, of two and three words, and
// returns 2. Sounds play while the lines are composed, so building the same list again repeats
// them.
int report_build(std::span<const uint16_t> list, char* out, std::size_t size) {
    // Without this, size - 1 below would wrap round and out[0] would be written past an empty
    // buffer.
    if (size == 0) return 0;
    out[0] = 0;
    std::size_t used = 0;
    std::size_t i = 0;
    int entries = 0;
    bool full = false;
    while (entries < REPORT_ENTRY_LIMIT && i < list.size()) {
        const uint16_t code = list[i];
        if (code == 0 || code > 21) break;
        // These codes carry two values after the code, the others one.
        const bool three = code == 16 || code == 18 || code == 19;
        if (i + (three ? 3 : 2) > list.size()) break;
        const uint16_t v = list[i + 1];
        const uint16_t w = three ? list[i + 2] : 0;
        i += three ? 3 : 2;
        ++entries;
        char line[256];
        // One byte is held back so that the newline appended next fits even after a truncated
        // line.
        if (!entry_line(code, v, w, line, sizeof line - 1)) break;
        std::strcat(line, "\n");
        const std::size_t n = std::strlen(line);
        // A line that would pass the end of the text is left out with all that follow.
        if (full || used + n > size - 1) {
            // The loop goes on after this, so entries left out still play their sounds and count
            // in the return value.
            full = true;
            continue;
        }
        // Copies the terminator too, so out is a complete string after each line; the next line
        // overwrites it.
        std::memcpy(out + used, line, n + 1);
        used += n;
    }
    return entries;
}

// Takes at least three calls and returns 1 only on the one that sees the window close. The list is
// read in step 0 alone.
int TALK_ResultReport(std::span<const uint16_t> list) {
    talk_wide_text = 1;
    int done = 0;
    switch (report_step) {
    case 0:
        report_record = TalkRecord{};
        report_record.window = 1;
        report_record.speaker = TALK_SPEAKER_WIDE;
        report_record.expression = 255;
        report_build(list, report_text, sizeof report_text);
        report_step = 1;
        break;
    case 1:
        std::snprintf(message_text, MESSAGE_TEXT_SIZE, "%s", report_text);
        TALK_Main(&report_record, TALK_SHOW);
        report_step = 2;
        break;
    default:
        if (TALK_Main(&report_record, TALK_CLOSE_BOTH) == 1) {
            // Back to the first step, so the next call starts a new report.
            report_step = 0;
            done = 1;
        }
        break;
    }
    // The wide text setting holds only for the length of this call, so other talk windows are not
    // left with it.
    talk_wide_text = 0;
    return done;
}

void RESULT_Reset() {
    report_step = 0;
    talk_choice_cursor = 0;
    talk_choice_step = TALK_CHOICE_COPY;
}

namespace {

WindowItem result_hero_items[17];
// Starts at -1, which no uint8_t equals, so the first unit is always drawn.
int32_t result_shown_unit = -1;

void result_hero_fill() {
    const HeroRecord& h = plat::row_or_first(hero_table, result_hero);
    sheet_values[0] = h.level;
    sheet_values[1] = h.base_at;
    sheet_values[2] = h.base_df;
    sheet_values[3] = h.command_at;
    sheet_values[4] = h.command_df;
    sheet_values[5] = h.kills;
    sheet_values[6] = h.times_down;
    // Built anew each time because the class name pointer depends on the hero; the number rows
    // point into sheet_values, filled just above.
    const WindowItem items[17] = {
        {1, 1, 1, 7, system_texts[235]},
        {5, 10, 1, 7, &sheet_values[0]},
        {1, 1, 3, 7, class_name(h.class_code)},
        {1, 1, 5, 7, result_phrases[PH_LABEL_FIRST]},
        {4, 5, 5, 7, &sheet_values[1]},
        {1, 10, 5, 7, result_phrases[PH_LABEL_FIRST + 1]},
        {4, 14, 5, 7, &sheet_values[2]},
        {1, 1, 7, 7, system_texts[193]},
        {4, 5, 7, 7, &sheet_values[3]},
        {1, 10, 7, 7, system_texts[194]},
        {4, 14, 7, 7, &sheet_values[4]},
        {1, 2, 9, 7, system_texts[236]},
        {5, 9, 9, 7, &sheet_values[5]},
        {1, 2, 11, 7, system_texts[237]},
        {5, 9, 11, 7, &sheet_values[6]},
        {0, 0, 0, 0, nullptr},
        {0, 0, 0, 0, nullptr},
    };
    std::copy(std::begin(items), std::end(items), result_hero_items);
}

}  // namespace

// Its rows are all zero until result_hero_fill has run, so draw it through RESULT_HeroWinDisp.
WindowBox result_hero_box = {1, 20, 1, 19, 14, result_hero_items, 0, 128};

void RESULT_HeroWinDisp() {
    result_hero_fill();
    WIN_Draw(&result_hero_box, 1);
}

// The unit only decides whether to redraw; the figures come from result_hero, which must be set
// before the call. Repeated calls with the same unit do nothing.
void RESULT_HeroWinUnit(uint8_t unit) {
    if (result_shown_unit == unit) return;
    result_shown_unit = unit;
    WIN_RectRestore();
    RESULT_HeroWinDisp();
}
