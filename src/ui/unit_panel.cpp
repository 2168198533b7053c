/*
 * Fills a fixed table of window items with one unit's figures, draws it as a single window, and
 * shows the unit's face a little later. Numbers are copied into sheet_values and the items point
 * at those copies, so the drawing code never reads the unit record itself. PANEL_UnitInfoSet
 * records which unit is up and starts the face delay. PANEL_FaceDisp then counts that delay down
 * once per call, and PANEL_Close resets both.
 */
#include "ui/unit_panel.h"

#include "map/unit_records.h"
#include "ui/faces.h"
#include "ui/status_sheet.h"
#include "ui/text_tables.h"
#include "ui/unit_attributes.h"

namespace {

// Where the panel's figures live in sheet_values.
enum : int {
    // The panel's slots run from 40 to 52, so V_END is 53; the assertion below stops the build if
    // a new slot would pass the end of sheet_values.
    V_LEVEL = 40,
    V_HP,
    V_MAX_HP,
    V_MP,
    V_MAX_MP,
    V_AT,
    V_STRIKES,
    V_DF,
    V_MV,
    V_TROOP_HP,
    V_TROOP_MAX_HP,
    V_TROOP_AT,
    V_TROOP_DF,
    V_END,
};
static_assert(V_END <= SHEET_VALUE_COUNT);

constexpr uint8_t TEXT = 1, CODES = 2, NUM2 = 4;
constexpr int8_t PANEL_ROW = 20, PANEL_TOP_ROW = 1;
constexpr int FACE_X = 224, FACE_Y = 24;
constexpr uint8_t FACE_DELAY_FRAMES = 2;

// The status line fills the row right of its cell.
char panel_status_text[18];

// The kind each item is shown with; the troop items are hidden by WINDOW_ITEM_HIDDEN.
uint8_t shown_kind[PANEL_ITEM_END];

// Stores the number first and then points the item at its slot, because a number item holds only a
// pointer that is read at drawing time.
void set_value(int index, int v, int32_t value) {
    sheet_values[v] = value;
    panel_items[index].data = &sheet_values[v];
}

// Hiding overwrites the item's kind, so showing it again needs the copy in shown_kind.
void set_shown(int index, bool on) {
    panel_items[index].kind = on ? shown_kind[index] : WINDOW_ITEM_HIDDEN;
}

}  // namespace

// The order must match PanelItemIndex: the level number is entry 3 and the last troop figure entry
// 30. The unused entries after it have kind 0, which ends the list when it is drawn.
WindowItem panel_items[PANEL_ITEM_COUNT] = {
    {TEXT, 1, 1, 5, ""},
    {TEXT, 22, 1, 7, ""},
    {CODES, 1, 3, 1, "LV"},
    {NUM2, 3, 3, 1, &sheet_values[V_LEVEL]},
    {CODES, 6, 3, 1, "HP"},
    {NUM2, 8, 3, 1, &sheet_values[V_HP]},
    {CODES, 10, 3, 1, "/"},
    {NUM2, 11, 3, 1, &sheet_values[V_MAX_HP]},
    {CODES, 14, 3, 1, "MP"},
    {NUM2, 16, 3, 1, &sheet_values[V_MP]},
    {CODES, 18, 3, 1, "/"},
    {NUM2, 19, 3, 1, &sheet_values[V_MAX_MP]},
    {CODES, 1, 4, 1, "AT"},
    {NUM2, 3, 4, 1, &sheet_values[V_AT]},
    {NUM2, 6, 4, 1, &sheet_values[V_STRIKES]},
    {CODES, 8, 4, 1, "X"},
    {CODES, 10, 4, 1, "DF"},
    {NUM2, 12, 4, 1, &sheet_values[V_DF]},
    {CODES, 15, 4, 1, "MV"},
    {NUM2, 17, 4, 1, &sheet_values[V_MV]},
    {TEXT, 21, 4, 6, panel_status_text},
    {TEXT, 1, 5, 7, ""},
    {TEXT, 18, 5, 5, ""},
    {CODES, 20, 6, 1, "HP"},
    {NUM2, 22, 6, 1, &sheet_values[V_TROOP_HP]},
    {CODES, 24, 6, 1, "/"},
    {NUM2, 25, 6, 1, &sheet_values[V_TROOP_MAX_HP]},
    {CODES, 28, 6, 1, "AT"},
    {NUM2, 30, 6, 1, &sheet_values[V_TROOP_AT]},
    {CODES, 33, 6, 1, "DF"},
    {NUM2, 35, 6, 1, &sheet_values[V_TROOP_DF]},
};
WindowBox panel_box = {1, 1, PANEL_ROW, 39, 8, panel_items, 0, 0};
// Unit indices are held in 8 bits, so 0xFFFF can't match one and the first unit shown counts as
// new.
uint16_t panel_shown_unit = 0xFFFF;
uint8_t panel_face_delay = 0;

namespace {
// Runs during static initialisation and must stay below panel_items, so that the kinds are copied
// after the table is filled and before set_shown can hide an entry.
[[maybe_unused]] const bool kinds_kept = [] {
    for (int i = 0; i < PANEL_ITEM_END; ++i) shown_kind[i] = panel_items[i].kind;
    return true;
}();
}  // namespace

void PANEL_UnitInfoSet(UnitRecord* unit, int mode) {
    // The index is derived from the pointer, so a unit outside unit_table, null included, leaves
    // the panel as it was.
    if (unit < unit_table || unit >= unit_table + UNIT_MAX) return;
    const UnitRecord& u = *unit;
    const auto index = static_cast<uint8_t>(unit - unit_table);
    panel_box.y = mode > 9 ? PANEL_TOP_ROW : PANEL_ROW;
    // Both marks are needed to count as a summon. The low 13 bits of the class code then pick the
    // name, so 0x8003 gives row 3, and the class line is looked up from the character id instead.
    const bool summon = (u.class_code & 0x8000) != 0 && (u.character_id & SUMMON_ID_BIT) != 0;
    if (summon) {
        const unsigned row = u.class_code & 0x1fffu;
        panel_items[PANEL_NAME].data = row < SUMMON_NAME_COUNT ? summon_names[row] : "";
        panel_items[PANEL_CLASS].data = PARAM_NameGet(u.character_id & 0x1fff);
    } else {
        panel_items[PANEL_NAME].data = table_text(character_names, u.character_id);
        panel_items[PANEL_CLASS].data = table_text(class_names, u.class_code & 0x1fffu);
    }
    // Formations 0 to 4 use system texts 97 to 101; a higher value leaves the line blank.
    panel_items[PANEL_FORMATION].data = u.formation < 5 ? system_texts[97 + u.formation] : "";
    static const int troop_items[] = {PANEL_TROOP_HP_LABEL, PANEL_TROOP_HP,       PANEL_TROOP_SLASH,
                                      PANEL_TROOP_MAX_HP,   PANEL_TROOP_AT_LABEL, PANEL_TROOP_AT,
                                      PANEL_TROOP_DF_LABEL, PANEL_TROOP_DF};
    // A troop class without soldiers counts as no troop: its labels and figures are hidden, its
    // name is blanked and its slots are zeroed.
    const bool troop = u.troop_class != NO_TROOP && u.soldier_count != 0;
    for (int i : troop_items) set_shown(i, troop);
    if (troop) {
        panel_items[PANEL_TROOP].data = table_text(troop_type_names, u.troop_class);
        set_value(PANEL_TROOP_HP, V_TROOP_HP, static_cast<int32_t>(PARAM_Get(index, 36)));
        // Ten points for each soldier, so 8 soldiers give a maximum of 80.
        set_value(PANEL_TROOP_MAX_HP, V_TROOP_MAX_HP, u.soldier_count * 10);
        set_value(PANEL_TROOP_AT, V_TROOP_AT, static_cast<int32_t>(PARAM_Get(index, 17)));
        set_value(PANEL_TROOP_DF, V_TROOP_DF, static_cast<int32_t>(PARAM_Get(index, 18)));
    } else {
        panel_items[PANEL_TROOP].data = "";
        for (int v : {V_TROOP_HP, V_TROOP_MAX_HP, V_TROOP_AT, V_TROOP_DF}) sheet_values[v] = 0;
    }
    struct Figure {
        int index, value, code;
    };
    // Each row ties an item and its slot to the code PARAM_Get is asked for; the level is not
    // among them, as it comes straight from the record.
    static const Figure figures[] = {
        {PANEL_HP, V_HP, 34},         {PANEL_MAX_HP, V_MAX_HP, 1}, {PANEL_MP, V_MP, 35},
        {PANEL_MAX_MP, V_MAX_MP, 21}, {PANEL_AT, V_AT, 13},        {PANEL_STRIKES, V_STRIKES, 0},
        {PANEL_DF, V_DF, 14},         {PANEL_MV, V_MV, 15},
    };
    set_value(PANEL_LEVEL, V_LEVEL, u.level);
    for (const Figure& f : figures)
        set_value(f.index, f.value, static_cast<int32_t>(PARAM_Get(index, f.code)));
    // The item already points at the buffer, so only the text changes, and the result decides
    // whether the line is shown.
    set_shown(PANEL_STATUS, status_line_text(index, panel_status_text, sizeof panel_status_text));
    WIN_Draw(&panel_box, 1);
    // The gauge row follows the window: 23 at the bottom, 4 at the top. Summons get none.
    if (!summon)
        PARAM_ExpGaugeDisp(23, static_cast<int8_t>(panel_box.y + 3), u.next_level_exp,
                           u.experience);
    // Redrawing the same unit cancels any remaining delay, while a different unit restarts it.
    // With 2 frames, two calls of PANEL_FaceDisp only count down and the third puts the face.
    if (panel_shown_unit == index) {
        panel_face_delay = 0;
    } else {
        panel_face_delay = FACE_DELAY_FRAMES;
        panel_shown_unit = index;
    }
}

void PANEL_FaceDisp(UnitRecord* unit) {
    face_slots[0].talk_mode = FACE_SILENT;
    if (panel_face_delay != 0) {
        --panel_face_delay;
        return;
    }
    if (unit < unit_table || unit >= unit_table + UNIT_MAX) return;
    FACE_Put(unit->character_id, 0, FACE_X, FACE_Y, 0);
}

// Clears the whole window layer, not just the panel, and forgets the unit so that showing it again
// waits for the face anew.
void PANEL_Close() {
    WIN_LayerClear();
    panel_face_delay = 0;
    panel_shown_unit = 0xFFFF;
}
