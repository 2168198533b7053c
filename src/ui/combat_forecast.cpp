/*
 * Runs the window sequence that previews an attack, one step for each call of FORECAST_Main, until
 * it returns 1. FORECAST_PairFind comes first and takes the units shown and the position in the
 * candidate list from battle_pair. The status windows then open, the player moves through the
 * targets if the attacker may choose, the faces slide in and out when there is a target, and the
 * windows close. The position selects the candidate whose names and figures are written into the
 * item tables behind the window boxes. Moving also rewrites battle_pair, so it holds the entry
 * last shown.
 */
#include "ui/combat_forecast.h"

#include <algorithm>

#include "combat/fight_context.h"
#include "core/core.h"
#include "core/input_state.h"
#include "core/scenario_flow.h"
#include "map/action_selection.h"
#include "map/unit_records.h"
#include "media/sound_control.h"
#include "ui/faces.h"
#include "ui/menu_cursor.h"
#include "ui/message_window.h"
#include "ui/options.h"
#include "ui/status_sheet.h"
#include "ui/text_tables.h"
#include "ui/unit_attributes.h"

ForecastState forecast_state;

namespace {

constexpr uint8_t TEXT = 1, CODES = 2, NUM2 = 4;
constexpr int8_t STATUS_HEIGHT = 14, NO_ATTACK_HEIGHT = 4;
constexpr int TERRAIN_KIND_COUNT = 28;
constexpr int TEXT_TERRAIN_FIRST = 199, TEXT_SELECT_TARGET = 227, TEXT_NO_ATTACK = 228;
constexpr int PROMPT_ROW = 14;
// The first number is the animation's style; step_choose's moves use the same two styles for the
// right terrain window through terrain_style.
constexpr WindowAnim LEFT_ANIM = {2, 8}, RIGHT_ANIM = {3, 8};
// The guest value contains the player bit, so a test for the player bit alone also accepts guests;
// attacker_kind therefore compares both bits.
constexpr uint8_t SIDE_PLAYER = 0x01, SIDE_GUEST = 0x03;

// Each side's figures in sheet_values: ten ints from 10 x side.
enum : int { V_LEVEL, V_HP, V_AT, V_STRIKES, V_DF, V_TROOP_HP, V_TROOP_AT, V_TROOP_DF, V_BONUS };
// The number items hold these addresses, so writing a figure changes what they point to without
// touching the items. The bonus of side 1 is sheet_values[18].
int32_t* value(int side, int v) { return &sheet_values[10 * side + v]; }

// The items of a status window, for the figures of the side.
struct Layout {
    uint8_t kind;
    int8_t x, y;
    uint8_t colour;
    const char* label;  // the code string of a label
    int value;          // the side's figure of a number, or -1
};
// The order must match the FORECAST_ item constants, because the same index picks an entry here
// and in forecast_status_items. A number names its figure, not an address, so one table serves
// both sides: the level item points to sheet_values[0] for side 0 and sheet_values[10] for side 1.
const Layout status_layout[FORECAST_ITEM_END] = {
    {TEXT, 1, 1, 5, nullptr, -1},         {TEXT, 1, 3, 7, nullptr, -1},
    {CODES, 1, 5, 1, "LV", -1},           {NUM2, 3, 5, 1, nullptr, V_LEVEL},
    {CODES, 6, 5, 1, "AT", -1},           {NUM2, 8, 5, 1, nullptr, V_AT},
    {NUM2, 11, 5, 1, nullptr, V_STRIKES}, {CODES, 13, 5, 1, "X", -1},
    {CODES, 1, 6, 1, "HP", -1},           {NUM2, 3, 6, 1, nullptr, V_HP},
    {CODES, 6, 6, 1, "DF", -1},           {NUM2, 8, 6, 1, nullptr, V_DF},
    {TEXT, 12, 6, 7, nullptr, -1},        {TEXT, 1, 8, 7, nullptr, -1},
    {CODES, 1, 10, 1, "HP", -1},          {NUM2, 3, 10, 1, nullptr, V_TROOP_HP},
    {CODES, 7, 10, 1, "AT", -1},          {NUM2, 9, 10, 1, nullptr, V_TROOP_AT},
    {CODES, 12, 10, 1, "DF", -1},         {NUM2, 14, 10, 1, nullptr, V_TROOP_DF},
    {TEXT, 1, 11, 6, nullptr, -1},
};
constexpr int TROOP_ITEMS[] = {
    FORECAST_TROOP,    FORECAST_TROOP_HP_LABEL, FORECAST_TROOP_HP, FORECAST_TROOP_AT_LABEL,
    FORECAST_TROOP_AT, FORECAST_TROOP_DF_LABEL, FORECAST_TROOP_DF};

// The status line of each side, as wide as the window leaves right of its cell.
char status_texts[2][17];

// Gives every item its place and data once; later calls change only kinds, texts and figures. Text
// items start with an empty string, so none holds null before its first fill. The entry of kind 0
// after the last item closes each list.
void lay_out(int side) {
    WindowItem* items = forecast_status_items[side];
    for (int i = 0; i < FORECAST_ITEM_END; ++i) {
        const Layout& l = status_layout[i];
        const void* data = l.label;
        if (l.value >= 0) data = value(side, l.value);
        if (l.kind == TEXT) data = "";
        items[i] = {l.kind, l.x, l.y, l.colour, data};
    }
    // The status item keeps this buffer for good, so FORECAST_SideSet only has to write new text
    // into it.
    items[FORECAST_STATUS].data = status_texts[side];
    items[FORECAST_ITEM_END] = {0, 0, 0, 0, nullptr};
    WindowItem* t = forecast_terrain_items[side];
    t[0] = {TEXT, 1, 1, 7, ""};
    t[1] = {CODES, 1, 3, 1, "+"};
    t[2] = {NUM2, 2, 3, 1, value(side, V_BONUS)};
    t[3] = {CODES, 4, 3, 1, "%"};
    t[4] = {0, 0, 0, 0, nullptr};
}

// Only the kind changes; position, colour and data stay, so an item can be hidden and shown again
// without being laid out anew.
void set_shown(int side, int index, bool on) {
    forecast_status_items[side][index].kind = on ? status_layout[index].kind : WINDOW_ITEM_HIDDEN;
}

void hide_status_items(int side) {
    for (int i = 0; i < FORECAST_ITEM_END; ++i) set_shown(side, i, false);
}

void set_terrain_shown(int side, bool on) {
    static constexpr uint8_t kinds[4] = {TEXT, CODES, NUM2, CODES};
    for (int i = 0; i < 4; ++i)
        forecast_terrain_items[side][i].kind = on ? kinds[i] : WINDOW_ITEM_HIDDEN;
}

// Keeps the count between 0 and UNIT_MAX whatever the global holds. Positions run from 0 to this
// count inclusive: with 3 candidates, 0 to 2 are targets and 3 is the no-attack entry.
int candidate_count() { return std::clamp<int>(attack_candidate_count, 0, UNIT_MAX); }

// The entry at the current position, or null at the no-attack entry.
const AttackCandidate* current_candidate() {
    const int p = forecast_state.position;
    return p >= 0 && p < candidate_count() ? &attack_candidates[p] : nullptr;
}

bool at_no_attack() { return current_candidate() == nullptr; }

// Every change of step goes through here so that phase starts at 0; steps use it as a counter or
// as the index of the window being opened.
void go(uint8_t step) {
    forecast_state.step = step;
    forecast_state.phase = 0;
}

bool pad_has(int button) { return (pad_pressed & button_assign[button]) != 0; }

uint16_t character_of(uint16_t unit) {
    return unit < UNIT_MAX ? unit_table[unit].character_id : FACE_NONE;
}

void draw_status_windows() {
    WIN_Draw(&forecast_status_boxes[0], 1);
    WIN_Draw(&forecast_status_boxes[1], 1);
}

void redraw_all() {
    WIN_LayerClear();
    draw_status_windows();
    WIN_Draw(&forecast_terrain_boxes[0], 1);
    WIN_Draw(&forecast_terrain_boxes[1], 1);
}

// The no-attack entry is shown: nothing is attacked.
void show_no_attack() {
    // This is what FORECAST_Main passes out, so confirming on this entry reports that there is no
    // target. Only the defender's half of battle_pair is set to 255; the attacker's half stays.
    forecast_state.has_target = 0;
    FORECAST_SideSet(0, 2);
    FORECAST_TerrainSet(0, 2);
    battle_pair[2] = battle_pair[3] = 255;
    effect_target_unit = 255;
}

// The position must already point at this candidate, because FORECAST_TerrainSet takes the terrain
// from the current position and ignores the unit it is given.
void show_candidate(const AttackCandidate& c) {
    ForecastState& s = forecast_state;
    s.has_target = 1;
    s.shown[1] = c.defender;
    FORECAST_SideSet(c.defender, 1);
    FORECAST_TerrainSet(0, 1);
    FORECAST_TerrainSet(0, 0);
    battle_terrain = c.defender_terrain;
    battle_pair[0] = c.attacker;
    battle_pair[1] = c.attacker_member;
    battle_pair[2] = c.defender;
    battle_pair[3] = c.defender_member;
    effect_source_unit = c.attacker;
    effect_target_unit = c.defender;
}

// The attacker's kind decides whether the player chooses: 0 chooses, 1 a computer's or a guest's
// attack, 2 a player's unit that cannot choose this turn.
int attacker_kind() {
    const uint16_t a = forecast_state.shown[0];
    if (a >= UNIT_MAX) return 1;
    const UnitRecord& u = unit_table[a];
    // Of the two low side bits, 01 is a player's unit, 11 a guest, and 00 or 10 a computer's.
    if ((u.side & SIDE_PLAYER) == 0 || (u.side & SIDE_GUEST) == SIDE_GUEST) return 1;
    if ((u.flags & (UNIT_F_SLEEP | UNIT_F_CONFUSE)) != 0 || u.turn_effects[3] != 0) return 2;
    return 0;
}

// Decides the rest of the sequence once the right window is open. Kind 0 goes on to the terrain
// windows and the choice; the other kinds skip both and go to the faces, or straight to closing
// when there is no target.
void step_open_right() {
    ForecastState& s = forecast_state;
    if (WIN_Open(&forecast_status_boxes[1], RIGHT_ANIM) != 1) return;
    s.countdown = 0;
    s.auto_close = 0;
    const int kind = attacker_kind();
    if (kind == 0) {
        go(FORECAST_OPEN_TERRAIN);
        return;
    }
    // A unit that does not choose and has nothing to attack only closes the windows.
    if (at_no_attack()) {
        go(FORECAST_CLOSE);
        return;
    }
    // Only kind 1 closes by itself. Kind 2 still waits for a button at the faces, since auto_close
    // stays 0.
    if (kind == 1) {
        s.countdown = FORECAST_AUTO_FRAMES;
        s.auto_close = 1;
    }
    go(FORECAST_FACE_START);
}

void step_choose() {
    ForecastState& s = forecast_state;
    PARAM_MarkPut(20, 14, 0);
    PARAM_MarkPut(38, 14, 1);
    PARAM_ColorPulse();
    int direction = 0;
    // Left is tested first and wins when both directions are pressed. The A button and the right
    // mouse button also step forward, so the mouse alone can reach every entry by wrapping round.
    if (pad_has(BUTTON_L) || (pad_pressed & PAD_LEFT) != 0)
        direction = -1;
    else if (pad_has(BUTTON_R) || pad_has(BUTTON_A) || (pad_pressed & PAD_RIGHT) != 0 ||
             mouse_event == MOUSE_RIGHT)
        direction = 1;
    if (direction != 0) {
        se_play(SOUND_MOVE);
        s.direction = static_cast<int8_t>(direction);
        redraw_all();
        go(FORECAST_STEP_MARKER);
        return;
    }
    if (pad_has(BUTTON_CONFIRM) || mouse_event == MOUSE_LEFT) {
        se_play(SOUND_DECIDE);
        // Only the status windows are drawn again, so the terrain windows are gone before the
        // faces; step_close closes just the remaining two.
        WIN_LayerClear();
        draw_status_windows();
        go(at_no_attack() ? FORECAST_CLOSE : FORECAST_FACE_START);
        return;
    }
    if (pad_has(BUTTON_CANCEL)) {
        WIN_Draw(&forecast_veil_box, 0);
        go(FORECAST_HOLD);
    }
}

void step_to_next() {
    ForecastState& s = forecast_state;
    const int count = candidate_count();
    // Wraps through the no-attack entry. With 3 candidates, a step right from 3 gives 4 and
    // becomes 0, and a step left from 0 gives -1 and becomes 3. With no candidates both ways lead
    // back to 0, which is then the no-attack entry.
    int p = s.position + s.direction;
    if (p > count) p = 0;
    if (p < 0) p = count;
    s.position = static_cast<int16_t>(p);
    if (const AttackCandidate* c = current_candidate())
        show_candidate(*c);
    else
        show_no_attack();
    s.direction = 0;
    go(FORECAST_REDRAW_RIGHT);
}

void step_redraw_right() {
    ForecastState& s = forecast_state;
    if (s.phase == 0) {
        // The other three windows at once, the right terrain window opening towards the step.
        WIN_LayerClear();
        draw_status_windows();
        WIN_Draw(&forecast_terrain_boxes[0], 1);
        s.phase = 1;
    }
    // Called again on each frame until it reports 1, while the redraw above happens only once.
    if (WIN_Open(&forecast_terrain_boxes[1], {s.terrain_style, 8}) != 1) return;
    s.marker_side = 0;
    go(FORECAST_CHOOSE);
}

// The first face has already slid in during FORECAST_FACE_START, and its slide is still called on
// every frame here. Phase 0 brings in the second face; phase 1 waits for a button or, for an
// automatic attack, the countdown. A button pressed during phase 0 is not looked at.
void step_faces() {
    ForecastState& s = forecast_state;
    const uint16_t a = character_of(s.shown[0]), d = character_of(s.shown[1]);
    FACE_SlideA(1, a);
    if (s.phase == 0) {
        if (FACE_SlideB(2, d) == 1) s.phase = 1;
        return;
    }
    FACE_SlideB(2, d);
    const bool button = pad_has(BUTTON_CONFIRM) || pad_has(BUTTON_CANCEL);
    if (button || (s.auto_close && s.countdown <= 1)) {
        se_play(SOUND_FORECAST_FACES_DONE);
        go(FORECAST_FACES_OUT);
    }
}

// Undoes the entrance in reverse order with the slide numbers swapped: the second face came in
// with 2 and leaves with 1, then the first came in with 1 and leaves with 2.
void step_faces_out() {
    ForecastState& s = forecast_state;
    const uint16_t a = character_of(s.shown[0]), d = character_of(s.shown[1]);
    if (s.phase == 0) {
        FACE_SlideA(1, a);
        if (FACE_SlideB(1, d) == 1) s.phase = 1;
        return;
    }
    if (FACE_SlideA(2, a) == 1) go(FORECAST_CLOSE);
}

// Closes the right window and then the left, each with the style the other opened with. The step
// goes back to FORECAST_START before 1 is returned, so a caller that kept calling would begin the
// forecast again.
int step_close() {
    ForecastState& s = forecast_state;
    if (s.phase == 0) {
        if (WIN_Close(&forecast_status_boxes[1], LEFT_ANIM) == 1) s.phase = 1;
        return 0;
    }
    if (WIN_Close(&forecast_status_boxes[0], RIGHT_ANIM) != 1) return 0;
    WIN_LayerClear();
    go(FORECAST_START);
    return 1;
}

}  // namespace

WindowItem forecast_status_items[2][FORECAST_STATUS_ITEM_COUNT];
WindowItem forecast_terrain_items[2][FORECAST_TERRAIN_ITEM_COUNT];
// The boxes point into the item tables, so a refill shows at the next draw. The height is not
// fixed: FORECAST_SideSet lowers it to 4 for the no-attack text and puts it back to 14 for a unit.
WindowBox forecast_status_boxes[2] = {
    {1, 1, 13, 18, STATUS_HEIGHT, forecast_status_items[0], 0, 0},
    {1, 21, 13, 18, STATUS_HEIGHT, forecast_status_items[1], 0, 0},
};
WindowBox forecast_terrain_boxes[2] = {
    {1, 1, 1, 6, 6, forecast_terrain_items[0], 0, 0},
    {1, 33, 1, 6, 6, forecast_terrain_items[1], 0, 0},
};
WindowBox forecast_veil_box = {5, 0, 0, 40, 28, nullptr, 0, 0};

namespace {
// Exists for its initialiser, which fills both sides' items during static initialisation, before
// main runs.
[[maybe_unused]] const bool laid_out = [] {
    lay_out(0);
    lay_out(1);
    return true;
}();
}  // namespace

// Sides 0 and 1 fill the left or right window for a unit. Side 2 turns the right window into the
// one-line no-attack notice and ignores the unit.
void FORECAST_SideSet(uint8_t unit, int side) {
    if (side == 2) {
        hide_status_items(1);
        set_shown(1, FORECAST_NAME, true);
        forecast_status_items[1][FORECAST_NAME].data = system_texts[TEXT_NO_ATTACK];
        forecast_status_boxes[1].h = NO_ATTACK_HEIGHT;
        return;
    }
    if (side != 0 && side != 1) return;
    WindowItem* items = forecast_status_items[side];
    forecast_status_boxes[side].h = STATUS_HEIGHT;
    if (unit >= UNIT_MAX) {
        hide_status_items(side);
        return;
    }
    // Everything is shown first, because the previous fill may have hidden items; the troop items
    // and status line are then hidden again where they do not apply.
    for (int i = 0; i < FORECAST_ITEM_END; ++i) set_shown(side, i, true);
    const UnitRecord& u = unit_table[unit];
    // Both marks are needed for a summon. The low 13 bits of its class code then pick the name, so
    // 0x8003 gives row 3, and the class line shows the name found from its character id instead of
    // a class name.
    if ((u.class_code & 0x8000) != 0 && (u.character_id & SUMMON_ID_BIT) != 0) {
        const unsigned row = u.class_code & 0x1fffu;
        items[FORECAST_NAME].data = row < SUMMON_NAME_COUNT ? summon_names[row] : "";
        items[FORECAST_CLASS].data = PARAM_NameGet(u.character_id & 0x1fff);
    } else {
        items[FORECAST_NAME].data = PARAM_NameGet(u.character_id);
        items[FORECAST_CLASS].data = table_text(class_names, u.class_code & 0x1fffu);
    }
    items[FORECAST_CATEGORY].data =
        u.category < CATEGORY_NAME_COUNT ? category_names[u.category] : "";
    items[FORECAST_TROOP].data = table_text(troop_type_names, u.troop_class);
    *value(side, V_LEVEL) = u.level;
    *value(side, V_HP) = u.hp[0];
    static constexpr struct {
        int v, code;
    } figures[] = {{V_AT, 13},       {V_STRIKES, 0},   {V_DF, 14},
                   {V_TROOP_HP, 36}, {V_TROOP_AT, 17}, {V_TROOP_DF, 18}};
    for (const auto& f : figures) *value(side, f.v) = static_cast<int32_t>(PARAM_Get(unit, f.code));
    // A unit without soldiers loses its troop figures and their labels together.
    for (int i : TROOP_ITEMS) set_shown(side, i, u.soldier_count != 0);
    set_shown(side, FORECAST_STATUS,
              status_line_text(unit, status_texts[side], sizeof status_texts[side]));
}

// Works from the current candidate, so the position must be set first. Side 2 hides only the right
// window's items, leaving the left as it was; sides 0 and 1 hide their own when the position is
// the no-attack entry.
void FORECAST_TerrainSet(uint8_t, int side) {
    if (side == 2) {
        set_terrain_shown(1, false);
        return;
    }
    if (side != 0 && side != 1) return;
    const AttackCandidate* c = current_candidate();
    set_terrain_shown(side, c != nullptr);
    if (!c) return;
    // Kinds 0 to 27 map to texts 199 to 226, directly below the target prompt at 227; a kind
    // beyond them gives an empty name instead of another text.
    const uint8_t kind = side == 0 ? c->attacker_terrain : c->defender_terrain;
    forecast_terrain_items[side][0].data =
        kind < TERRAIN_KIND_COUNT ? system_texts[TEXT_TERRAIN_FIRST + kind] : "";
    *value(side, V_BONUS) = side == 0 ? c->attacker_bonus : c->defender_bonus;
}

// The position starts at the count, meaning not found, and both loops stop at the first match. The
// second loop, which compares attackers, runs only when no defender matched. With no match at all
// the forecast opens on the no-attack entry.
void FORECAST_PairFind() {
    ForecastState& s = forecast_state;
    go(FORECAST_START);
    s.shown[0] = battle_pair[0];
    s.shown[1] = battle_pair[2];
    const int count = candidate_count();
    int p = count;
    for (int i = 0; i < count && p == count; ++i)
        if (attack_candidates[i].defender == battle_pair[2]) p = i;
    for (int i = 0; i < count && p == count; ++i)
        if (attack_candidates[i].attacker == battle_pair[2]) p = i;
    s.position = static_cast<int16_t>(p);
    s.direction = 0;
}

int FORECAST_Main(int* out) {
    ForecastState& s = forecast_state;
    // Drops by 2 a call and stops at 0 without wrapping: 3 goes to 1 and then 0. It starts before
    // the faces slide in, so their slides use up part of the automatic wait.
    s.countdown = static_cast<uint16_t>(s.countdown > 2 ? s.countdown - 2 : 0);
    int done = 0;
    switch (s.step) {
    case FORECAST_START:
        s.counter = 2;
        face_slots[0].talk_mode = face_slots[1].talk_mode = FACE_SILENT;
        s.has_target = 1;
        // The limit is applied before narrowing to 8 bits; without it a unit number of 256 would
        // turn into unit 0.
        FORECAST_SideSet(static_cast<uint8_t>(std::min<uint16_t>(s.shown[0], 255)), 0);
        FORECAST_TerrainSet(0, 0);
        // The planned defender is shown only when it is among the candidates; otherwise the
        // forecast opens on the no-attack entry, which is what a confirm then reports.
        if (at_no_attack()) {
            show_no_attack();
        } else {
            FORECAST_SideSet(static_cast<uint8_t>(std::min<uint16_t>(s.shown[1], 255)), 1);
            FORECAST_TerrainSet(0, 1);
        }
        FACE_Init();
        PARAM_MarkReset();
        go(FORECAST_OPEN_LEFT);
        break;
    case FORECAST_OPEN_LEFT:
        if (WIN_Open(&forecast_status_boxes[0], LEFT_ANIM) == 1) go(FORECAST_OPEN_RIGHT);
        break;
    case FORECAST_OPEN_RIGHT: step_open_right(); break;
    case FORECAST_OPEN_TERRAIN:
        // The phase doubles as the box index, so the left terrain window opens fully before the
        // right one starts.
        if (WIN_Open(&forecast_terrain_boxes[s.phase], s.phase == 0 ? LEFT_ANIM : RIGHT_ANIM) ==
            1) {
            if (s.phase == 0)
                s.phase = 1;
            else
                go(FORECAST_PROMPT);
        }
        break;
    case FORECAST_PROMPT:
        if (MSG_ShowTextId(TEXT_SELECT_TARGET, PROMPT_ROW) == 1) go(FORECAST_CHOOSE);
        break;
    case FORECAST_CHOOSE: step_choose(); break;
    case FORECAST_HOLD:
        // The windows are drawn again rather than restored from under the veil: a restore
        // leaves the veil's last pixel column, which no put reaches.
        if ((pad_held & button_assign[BUTTON_CANCEL]) == 0) {
            redraw_all();
            go(FORECAST_CHOOSE);
        }
        break;
    case FORECAST_STEP_MARKER:
        // Marks the side being moved towards, at column 20 or 20 + 18 = 38, the same places
        // step_choose uses, and picks the style with which the right terrain window will reopen.
        s.marker_side = s.direction == 1 ? 1 : 0;
        s.terrain_style = s.direction == 1 ? 2 : 3;
        PARAM_MarkPut(20 + 18 * s.marker_side, 14, s.marker_side);
        PARAM_ColorPulse();
        WIN_Update();
        // The marker is put on two calls before the position moves.
        if (++s.phase == 2) go(FORECAST_STEP);
        break;
    case FORECAST_STEP: step_to_next(); break;
    case FORECAST_REDRAW_RIGHT: step_redraw_right(); break;
    case FORECAST_FACE_START:
        // The counter set at the start makes the first call here do nothing but clear it, so the
        // slide begins one call later.
        if (s.counter != 0) {
            s.counter = 0;
            break;
        }
        if (FACE_SlideA(1, character_of(s.shown[0])) == 1) {
            s.counter = 2;
            go(FORECAST_FACES);
        }
        break;
    case FORECAST_FACES: step_faces(); break;
    case FORECAST_FACES_OUT: step_faces_out(); break;
    case FORECAST_CLOSE: done = step_close(); break;
    default: go(FORECAST_START); break;
    }
    // Written on every call, but it settles only when 1 is returned, since moving between entries
    // changes it.
    if (out) *out = s.has_target;
    return done;
}
