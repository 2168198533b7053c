/*
 * Turns a unit's record and computed attributes into a list of window items and runs one such list
 * as a pop-up. A fixed layout table gives the items their kind and cell; both lists are built from
 * it at start-up, and a later fill changes only an item's kind and data. Figures are not stored in
 * the items, which point into the shared sheet_values block, so filling one list also changes the
 * numbers the other shows. The pop-up is a step machine called once a frame: fill, open, wait for
 * a button, close.
 */
#include "ui/status_sheet.h"

#include <array>
#include <cstring>

#include "combat/item_table.h"
#include "core/core.h"
#include "core/input_state.h"
#include "map/unit_records.h"
#include "ui/options.h"
#include "ui/text_tables.h"
#include "ui/unit_attributes.h"

uint8_t status_sheet_hero;
uint8_t sheet_win_step = SHEET_FILL;

namespace {

// Where the sheet's figures live in sheet_values.
enum : int {
    // The sheet takes slots 20 to 36 of sheet_values, which makes V_END 37. A figure added before
    // V_END moves it up, and the assertion below then checks that the block still has room.
    V_LEVEL = 20,
    V_HP,
    V_MAX_HP,
    V_MP,
    V_MAX_MP,
    V_AT,
    V_STRIKES,
    V_DF,
    V_MV,
    V_INT,
    V_EXP,
    V_NEXT_EXP,
    V_TROOP_HP,
    V_TROOP_MAX_HP,
    V_TROOP_AT,
    V_TROOP_DF,
    V_RECV,
    V_END,
};
static_assert(V_END <= SHEET_VALUE_COUNT);

// The gap at 3 is WINDOW_ITEM_HIDDEN, a kind that no layout row has and that an item gets only
// while a sheet is filled.
constexpr uint8_t TEXT = 1, CODES = 2, NUM2 = 4, NUM4 = 5;

// The sheet's layout: every item with the kind it is shown with and its cell in the window.
struct Layout {
    // Position in the item list: a SheetItemIndex, or a plain number for a fixed label, such as 2
    // for "LV" between SHEET_CLASS at 1 and SHEET_LEVEL at 3.
    int index;
    uint8_t kind;
    int8_t x, y;
    uint8_t colour;
    const void* data;  // the label's code string; figures and names are set when filled
};

// Rows are placed by their index, not by their order here. PARAM_SheetSet reads the kinds from
// this table again on each fill, which is how an item hidden for one unit comes back for the next.
const Layout sheet_layout[] = {
    {SHEET_NAME, TEXT, 1, 1, 5, nullptr},
    {SHEET_CLASS, TEXT, 21, 1, 7, nullptr},
    {2, CODES, 1, 3, 1, "LV"},
    {SHEET_LEVEL, NUM2, 3, 3, 1, &sheet_values[V_LEVEL]},
    {4, CODES, 6, 3, 1, "HP"},
    {SHEET_HP, NUM2, 8, 3, 1, &sheet_values[V_HP]},
    {6, CODES, 10, 3, 1, "/"},
    {SHEET_MAX_HP, NUM2, 11, 3, 1, &sheet_values[V_MAX_HP]},
    {8, CODES, 14, 3, 1, "MP"},
    {SHEET_MP, NUM2, 16, 3, 1, &sheet_values[V_MP]},
    {10, CODES, 18, 3, 1, "/"},
    {SHEET_MAX_MP, NUM2, 19, 3, 1, &sheet_values[V_MAX_MP]},
    {12, CODES, 1, 4, 1, "AT"},
    {SHEET_AT, NUM2, 3, 4, 1, &sheet_values[V_AT]},
    {SHEET_STRIKES, NUM2, 6, 4, 1, &sheet_values[V_STRIKES]},
    {15, CODES, 8, 4, 1, "X"},
    {16, CODES, 11, 4, 1, "DF"},
    {SHEET_DF, NUM2, 13, 4, 1, &sheet_values[V_DF]},
    {18, CODES, 16, 4, 1, "MV"},
    {SHEET_MV, NUM2, 18, 4, 1, &sheet_values[V_MV]},
    {20, CODES, 1, 5, 1, "INT"},
    {SHEET_INT, NUM2, 4, 5, 1, &sheet_values[V_INT]},
    {SHEET_EXP_LABEL, CODES, 9, 5, 1, "EXP"},
    {SHEET_EXP, NUM4, 12, 5, 1, &sheet_values[V_EXP]},
    {SHEET_EXP_SLASH, CODES, 16, 5, 1, "/"},
    {SHEET_NEXT_EXP, NUM4, 17, 5, 1, &sheet_values[V_NEXT_EXP]},
    {SHEET_CATEGORY, TEXT, 1, 7, 7, nullptr},
    {SHEET_FORMATION, TEXT, 7, 7, 5, nullptr},
    {SHEET_STANCE, TEXT, 11, 7, 7, nullptr},
    {SHEET_CHOICE_FIRST + 0, TEXT, 21, 4, 12, nullptr},
    {SHEET_CHOICE_FIRST + 1, TEXT, 21, 6, 12, nullptr},
    {SHEET_CHOICE_FIRST + 2, TEXT, 21, 8, 12, nullptr},
    {SHEET_CHOICE_FIRST + 3, TEXT, 21, 10, 12, nullptr},
    {SHEET_CHOICE_FIRST + 4, TEXT, 21, 12, 12, nullptr},
    {SHEET_CHOICE_FIRST + 5, TEXT, 21, 14, 12, nullptr},
    {SHEET_CHOICE_FIRST + 6, TEXT, 21, 16, 12, nullptr},
    {SHEET_EQUIPMENT_FIRST + 0, TEXT, 1, 10, 6, nullptr},
    {SHEET_EQUIPMENT_FIRST + 1, TEXT, 1, 12, 6, nullptr},
    {SHEET_EQUIPMENT_FIRST + 2, TEXT, 1, 14, 6, nullptr},
    {SHEET_EQUIPMENT_FIRST + 3, TEXT, 1, 16, 6, nullptr},
    {SHEET_EQUIPMENT_FIRST + 4, TEXT, 1, 18, 6, nullptr},
    {SHEET_TROOP, TEXT, 1, 21, 7, nullptr},
    {SHEET_STATUS, TEXT, 18, 22, 6, nullptr},
    {SHEET_TROOP_HP_LABEL, CODES, 1, 23, 1, "HP"},
    {SHEET_TROOP_HP, NUM2, 3, 23, 1, &sheet_values[V_TROOP_HP]},
    {SHEET_TROOP_SLASH, CODES, 5, 23, 1, "/"},
    {SHEET_TROOP_MAX_HP, NUM2, 6, 23, 1, &sheet_values[V_TROOP_MAX_HP]},
    {SHEET_TROOP_AT_LABEL, CODES, 9, 23, 1, "AT"},
    {SHEET_TROOP_AT, NUM2, 11, 23, 1, &sheet_values[V_TROOP_AT]},
    {SHEET_TROOP_DF_LABEL, CODES, 14, 23, 1, "DF"},
    {SHEET_TROOP_DF, NUM2, 16, 23, 1, &sheet_values[V_TROOP_DF]},
    {SHEET_RECV_LABEL, CODES, 1, 24, 1, "RECV"},
    {SHEET_RECV, NUM2, 5, 24, 1, &sheet_values[V_RECV]},
    {SHEET_SPARE_FIRST + 0, TEXT, 0, 0, 7, ""},
    {SHEET_SPARE_FIRST + 1, TEXT, 0, 0, 7, ""},
};
// Checks only the number of rows, 55. An index used twice would pass and leave some other position
// zeroed, and a zeroed item counts as an end entry.
static_assert(std::size(sheet_layout) == SHEET_ITEM_END);

// Positions from SHEET_ITEM_END on keep the zeros of the initialiser and so end the list.
std::array<WindowItem, STATUS_SHEET_ITEM_COUNT> sheet_list(int8_t name_x) {
    std::array<WindowItem, STATUS_SHEET_ITEM_COUNT> list{};
    for (const Layout& l : sheet_layout) list[l.index] = {l.kind, l.x, l.y, l.colour, l.data};
    list[SHEET_NAME].dx = name_x;
    return list;
}

// The status texts, by the codes of the status-code list.
struct StatusName {
    uint16_t code;
    const char* text;
};
// Codes 17 and 43 share one text, as do 32 and 45. The texts have two bytes a character, so most
// names take 4 bytes and the ones with an arrow take 6.
const StatusName status_names[] = {
    {208, "\xc6\xaf\xbc\xf6"},         // "특수"
    {210, "\xbc\xf6\xb8\xe9"},         // "수면"
    {211, "\xc4\xa7\xb9\xac"},         // "침묵"
    {212, "\xbc\xe8\xbe\xe0"},         // "쇠약"
    {213, "\xb3\xbb\xbc\xba"},         // "내성"
    {214, "\xc8\xa5\xb6\xf5"},         // "혼란"
    {17, "\xb0\xf8\xb0\xdd\xa1\xe8"},  // "공격↑"
    {43, "\xb0\xf8\xb0\xdd\xa1\xe8"},  // "공격↑"
    {218, "\xb0\xe1\xb0\xe8"},         // "결계"
    {32, "\xb9\xe6\xbe\xee\xa1\xe8"},  // "방어↑"
    {45, "\xb9\xe6\xbe\xee\xa1\xe8"},  // "방어↑"
    {216, "\xb0\xa1\xbc\xd3"},         // "가속"
};

const char* status_name(uint16_t code) {
    for (const StatusName& s : status_names)
        if (s.code == code) return s.text;
    // An unknown code gives an empty name, which status_line_text leaves out together with its
    // blank.
    return "";
}

// The text of an item the fill has shown; a missing text leaves the one shown before.
void set_text(WindowItem* items, int index, const char* text) {
    if (text) items[index].data = text;
}

// Only the kind changes; the data pointer stays, so the item can be shown again by restoring its
// kind.
void hide(WindowItem* items, int index) { items[index].kind = WINDOW_ITEM_HIDDEN; }

// The item keeps a pointer to the slot and not the number itself, so a later write to slot v shows
// in either list.
void set_value(WindowItem* items, int index, int v, int32_t value) {
    sheet_values[v] = value;
    items[index].data = &sheet_values[v];
}

// Both marks are needed: the top bit of the class code and the summon bit of the character id.
bool is_summon(const UnitRecord& u) {
    return (u.class_code & 0x8000) != 0 && (u.character_id & SUMMON_ID_BIT) != 0;
}

// The sheet's status line text; the line is as wide as the window leaves right of its cell.
char sheet_status_text[20];

}  // namespace

WindowItem status_sheet_items[STATUS_SHEET_ITEM_COUNT];
WindowItem status_page_sheet_items[STATUS_SHEET_ITEM_COUNT];
WindowBox status_sheet_box = {1, 1, 1, 38, 26, status_sheet_items, 0, 0};

namespace {
// Both lists start in their layout, so a list drawn before its first fill shows empty texts.
[[maybe_unused]] const bool lists_laid_out = [] {
    const auto pop_up = sheet_list(1);
    const auto page0 = sheet_list(2);
    std::copy(pop_up.begin(), pop_up.end(), status_sheet_items);
    std::copy(page0.begin(), page0.end(), status_page_sheet_items);
    // The layout has no text for names and the like. They start as "" because set_text ignores a
    // null text and would otherwise leave a null pointer in place.
    for (WindowItem* list : {status_sheet_items, status_page_sheet_items})
        for (int i = 0; i < SHEET_ITEM_END; ++i)
            if (list[i].kind == TEXT && !list[i].data) list[i].data = "";
    return true;
}();
}  // namespace

// Returns what PARAM_StatusCodeSet reported, not whether a name was written, so the result can be
// true with an empty line. With a null buffer or size 0 it returns false before the unit is looked
// at.
bool status_line_text(uint8_t unit, char* out, std::size_t size) {
    if (!out || size == 0) return false;
    out[0] = 0;
    // Not initialised here, so the loop relies on PARAM_StatusCodeSet to set the first eight
    // entries. Zero entries are skipped and need not stand at the end.
    uint16_t codes[9];
    const bool any = PARAM_StatusCodeSet(unit, codes);
    std::size_t used = 0;
    for (int i = 0; i < 8; ++i) {
        if (codes[i] == 0) continue;
        const char* name = status_name(codes[i]);
        const std::size_t n = std::strlen(name);
        const std::size_t gap = used ? 1 : 0;
        // The 1 is for the terminator. With a 20-byte buffer four 4-byte names just fit: after
        // three, used is 14, and 14 + 1 + 4 + 1 = 20. A name too long is passed over rather than
        // ending the loop, so a shorter one after it can still get in.
        if (n == 0 || used + gap + n + 1 > size) continue;
        if (gap) out[used++] = ' ';
        std::memcpy(out + used, name, n);
        used += n;
        out[used] = 0;
    }
    return any;
}

// Expects a list already laid out, since cells and colours are not written here. The kinds are
// restored first and unwanted items hidden afterwards; the other way round, the hiding would be
// undone.
void PARAM_SheetSet(uint8_t unit, WindowItem* items, int live) {
    if (!items) return;
    if (unit >= UNIT_MAX) {
        for (int i = 0; i < SHEET_ITEM_END; ++i) hide(items, i);
        return;
    }
    // Every item is shown again with the kind of its layout; what the unit lacks is hidden below.
    for (const Layout& l : sheet_layout) items[l.index].kind = l.kind;
    const UnitRecord& u = unit_table[unit];
    // Name, class and the experience and class-change lines, which a summoned monster lacks.
    if (is_summon(u)) {
        // The low 13 bits of the class code pick the summon's name. The class line then shows the
        // name found for the character id with its top three bits masked off.
        const unsigned row = u.class_code & 0x1fffu;
        set_text(items, SHEET_NAME, row < SUMMON_NAME_COUNT ? summon_names[row] : "");
        set_text(items, SHEET_CLASS, PARAM_NameGet(u.character_id & 0x1fff));
        for (int k = 0; k < 7; ++k) hide(items, SHEET_CHOICE_FIRST + k);
        for (int i : {SHEET_EXP_LABEL, SHEET_EXP, SHEET_EXP_SLASH, SHEET_NEXT_EXP}) hide(items, i);
    } else {
        set_text(items, SHEET_NAME, PARAM_NameGet(u.character_id));
        set_text(items, SHEET_CLASS, table_text(class_names, u.class_code & 0x1fffu));
        set_value(items, SHEET_EXP, V_EXP, u.experience);
        // From level 99 on there is no next level, and the figure is 0.
        set_value(items, SHEET_NEXT_EXP, V_NEXT_EXP, u.level >= 99 ? 0 : u.next_level_exp);
        // The first 0xffff ends the choices: later ones are not asked for and their items are
        // hidden. If the third request gives 0xffff, items 31 to 35 are hidden. Choices are
        // requested by number from 1, while k counts from 0.
        bool ended = false;
        for (int k = 0; k < 7; ++k) {
            const uint16_t c = ended ? 0xffff : PARAM_ClassChoiceGet(unit, k + 1);
            if (c == 0xffff) {
                ended = true;
                hide(items, SHEET_CHOICE_FIRST + k);
                continue;
            }
            set_text(items, SHEET_CHOICE_FIRST + k, table_text(class_names, c & 0x1fffu));
        }
    }
    // The figures of rows 3 to 5.
    struct Figure {
        int index, value, code;
    };
    // Each row ties an item to its slot in sheet_values and to the code PARAM_Get is asked for.
    // The level is not among them because it comes straight from the record.
    static const Figure figures[] = {
        {SHEET_HP, V_HP, 34},         {SHEET_MAX_HP, V_MAX_HP, 1}, {SHEET_MP, V_MP, 35},
        {SHEET_MAX_MP, V_MAX_MP, 21}, {SHEET_AT, V_AT, 13},        {SHEET_STRIKES, V_STRIKES, 0},
        {SHEET_DF, V_DF, 14},         {SHEET_MV, V_MV, 15},        {SHEET_INT, V_INT, 12},
    };
    set_value(items, SHEET_LEVEL, V_LEVEL, u.level);
    for (const Figure& f : figures)
        set_value(items, f.index, f.value, static_cast<int32_t>(PARAM_Get(unit, f.code)));
    set_text(items, SHEET_CATEGORY,
             u.category < CATEGORY_NAME_COUNT ? category_names[u.category] : "");
    // Formations 0 to 4 use system texts 97 to 101, and stances 0 to 2 use texts 8 to 10. A value
    // out of range gives "" and not null, since null would leave the previous unit's text
    // standing.
    set_text(items, SHEET_FORMATION, u.formation < 5 ? system_texts[97 + u.formation] : "");
    set_text(items, SHEET_STANCE, u.stance < 3 ? system_texts[8 + u.stance] : "");
    for (int j = 0; j < 5; ++j) {
        const uint8_t id = u.equipment[j];
        set_text(items, SHEET_EQUIPMENT_FIRST + j, id < ITEM_COUNT ? item_names[id] : "");
    }
    // The troop block.
    static const int troop_items[] = {
        SHEET_TROOP_HP_LABEL, SHEET_TROOP_HP, SHEET_TROOP_SLASH,    SHEET_TROOP_MAX_HP,
        SHEET_TROOP_AT_LABEL, SHEET_TROOP_AT, SHEET_TROOP_DF_LABEL, SHEET_TROOP_DF,
        SHEET_RECV_LABEL,     SHEET_RECV};
    // Both tests must hold: a troop class with no soldiers left counts as no troop.
    if (u.troop_class != NO_TROOP && u.soldier_count != 0) {
        set_text(items, SHEET_TROOP, table_text(troop_type_names, u.troop_class));
        // Ten HP a soldier: 6 soldiers give 60. With live 0 the sheet shows 60/60, with live 1 the
        // present HP over 60.
        const int32_t full = u.soldier_count * 10;
        set_value(items, SHEET_TROOP_HP, V_TROOP_HP,
                  live == 1 ? static_cast<int32_t>(PARAM_Get(unit, 36)) : full);
        set_value(items, SHEET_TROOP_MAX_HP, V_TROOP_MAX_HP, full);
        set_value(items, SHEET_TROOP_AT, V_TROOP_AT, static_cast<int32_t>(PARAM_Get(unit, 17)));
        set_value(items, SHEET_TROOP_DF, V_TROOP_DF, static_cast<int32_t>(PARAM_Get(unit, 18)));
        set_value(items, SHEET_RECV, V_RECV, static_cast<int32_t>(PARAM_Get(unit, 16)));
    } else {
        // The troop name is blanked, not hidden, as it is not in troop_items. The slots are zeroed
        // too, so the shared block keeps no figures of the last unit that had a troop.
        set_text(items, SHEET_TROOP, "");
        for (int i : troop_items) hide(items, i);
        for (int v : {V_TROOP_HP, V_TROOP_MAX_HP, V_TROOP_AT, V_TROOP_DF, V_RECV})
            sheet_values[v] = 0;
    }
    // The status line.
    if (status_line_text(unit, sheet_status_text, sizeof sheet_status_text))
        set_text(items, SHEET_STATUS, sheet_status_text);
    else
        hide(items, SHEET_STATUS);
}

// Only sets the step; nothing is filled or drawn until the next PARAM_SheetWinMain call.
void PARAM_SheetWinReq() { sheet_win_step = SHEET_FILL; }

// The unit is read in the fill step alone, so changes to it while the sheet is open do not show. A
// run takes at least four calls, one a step, and the last returns 1.
int PARAM_SheetWinMain(uint8_t unit) {
    switch (sheet_win_step) {
    case SHEET_FILL:
        PARAM_SheetSet(unit, status_sheet_items, 1);
        sheet_win_step = SHEET_OPEN;
        return 0;
    case SHEET_OPEN:
        if (WIN_Open(&status_sheet_box, window_anim_default) == 1) sheet_win_step = SHEET_WAIT;
        return 0;
    case SHEET_WAIT:
        if ((pad_pressed & (button_assign[BUTTON_CANCEL] | button_assign[BUTTON_CONFIRM])) != 0 ||
            mouse_event == MOUSE_LEFT)
            sheet_win_step = SHEET_CLOSE;
        return 0;
    // Takes SHEET_CLOSE and any value outside the enum. The step goes back to SHEET_FILL once the
    // window has closed, so the next run also starts properly without PARAM_SheetWinReq.
    default:
        if (WIN_Close(&status_sheet_box, window_anim_default) != 1) return 0;
        sheet_win_step = SHEET_FILL;
        return 1;
    }
}
