/*
 * Runs the load screen, the save screen and the scenario select as state machines that advance one
 * step a call; the caller keeps calling until the return value is 1. Windows and message lines are
 * drawn over one another and taken off newest first, so each WIN_RectRestore has to match one
 * earlier draw. Records pass through save_buffer by way of the save_records functions. The slot
 * list, the cursor and the pause counter are shared by both menus, so only one of them may run at
 * a time.
 */
#include "ui/save_screens.h"

#include <cstdio>
#include <cstring>

#include "core/core.h"
#include "core/input_state.h"
#include "media/sound_control.h"
#include "platform/files.h"
#include "ui/menu_cursor.h"
#include "ui/message_window.h"
#include "ui/options.h"
#include "ui/save_records.h"
#include "ui/window_boxes.h"
#include "ui/yes_no.h"

uint8_t save_check_done = 0;
// While this is 0 the save menu ends at once with result 0; SAVE_StartCheck sets it to 2.
uint8_t save_storage_state = 0;
uint8_t save_slot_selected = 0;
// Set when an interlude record has been restored; nothing here clears it.
uint8_t interlude_loaded = 0;
// The highest number the scenario select steps to. Building the slot list sets it from the file
// headers, and the hidden sequence raises it to SELECT_HIGHEST.
int8_t scenario_select_max = 0;
uint8_t scenario_select_unlocked = 0;
uint8_t selected_scenario = 0;
namespace {
WindowItem title_items[2];
// Two items a slot, the label at 2 * n and the number at 2 * n + 1, then a zero item that ends the
// list.
WindowItem slot_items[2 * SAVE_SLOT_COUNT + 1];
WindowItem notice_items[5];
}  // namespace
WindowBox save_title_box = {1, 14, 2, 12, 4, title_items, 0, 0};
WindowBox save_slot_box = {1, 1, 6, 38, 15, slot_items, 0, 0};
WindowBox save_notice_box = {1, 3, 6, 34, 10, notice_items, 0, 0};
const uint16_t load_secret_sequence[LOAD_SEQUENCE_LENGTH] = {0x6873, 0x5067, 0x0544, 0x4921,
                                                             0x4862};

namespace {

const char* const text_load = "\xa3\xcc\xa3\xcf\xa3\xc1\xa3\xc4";  // "ＬＯＡＤ"
const char* const text_save = "\xa3\xd3\xa3\xc1\xa3\xd6\xa3\xc5";  // "ＳＡＶＥ"
// "다음 시나리오로"
const char* const label_next = "\xb4\xd9\xc0\xbd\x20\xbd\xc3\xb3\xaa\xb8\xae\xbf\xc0\xb7\xce";
// "데이터가 없습니다."
const char* const label_empty =
    "\xb5\xa5\xc0\xcc\xc5\xcd\xb0\xa1\x20\xbe\xf8\xbd\xc0\xb4\xcf\xb4\xd9\x2e";
// "ＳＣＥＮＡＲＩＯ"
const char* const label_interlude =
    "\xa3\xd3\xa3\xc3\xa3\xc5\xa3\xce\xa3\xc1\xa3\xd2\xa3\xc9\xa3\xcf";
// "ＳＣＥＮＡＲＩＯ게임중"
const char* const label_battle =
    "\xa3\xd3\xa3\xc3\xa3\xc5\xa3\xce\xa3\xc1\xa3\xd2\xa3\xc9\xa3\xcf\xb0\xd4\xc0\xd3\xc1\xdf";
// "면의 작전준비로 부터"
const char* const label_preparation =
    "\xb8\xe9\xc0\xc7\x20\xc0\xdb\xc0\xfc\xc1\xd8\xba\xf1\xb7\xce\x20\xba\xce\xc5\xcd";
// "기록을 읽고 있는 중입니다."
const char* const line_loading =
    "\xb1\xe2\xb7\xcf\xc0\xbb\x20\xc0\xd0\xb0\xed\x20\xc0\xd6\xb4\xc2"
    "\x20\xc1\xdf\xc0\xd4\xb4\xcf\xb4\xd9\x2e";
// "기록을 바르게 읽어 들일수가", "없습니다."
const char* const unreadable_1 =
    "\xb1\xe2\xb7\xcf\xc0\xbb\x20\xb9\xd9\xb8\xa3\xb0\xd4\x20\xc0\xd0"
    "\xbe\xee\x20\xb5\xe9\xc0\xcf\xbc\xf6\xb0\xa1";
const char* const text_none = "\xbe\xf8\xbd\xc0\xb4\xcf\xb4\xd9\x2e";
// "기록이 파괴되어 있습니다.", "게임을 재개할 수 없습니다.", "다른 기록을 선택해 주십시오."
const char* const broken_1 =
    "\xb1\xe2\xb7\xcf\xc0\xcc\x20\xc6\xc4\xb1\xab\xb5\xc7\xbe\xee\x20\xc0"
    "\xd6\xbd\xc0\xb4\xcf\xb4\xd9\x2e";
const char* const broken_2 =
    "\xb0\xd4\xc0\xd3\xc0\xbb\x20\xc0\xe7\xb0\xb3\xc7\xd2\x20\xbc\xf6\x20"
    "\xbe\xf8\xbd\xc0\xb4\xcf\xb4\xd9\x2e";
const char* const broken_3 =
    "\xb4\xd9\xb8\xa5\x20\xb1\xe2\xb7\xcf\xc0\xbb\x20\xbc\xb1\xc5\xc3\xc7"
    "\xd8\x20\xc1\xd6\xbd\xca\xbd\xc3\xbf\xc0\x2e";
// "이대로 다음 스테이지로 진행할까요？"
const char* const ask_next =
    "\xc0\xcc\xb4\xeb\xb7\xce\x20\xb4\xd9\xc0\xbd\x20\xbd\xba\xc5\xd7\xc0"
    "\xcc\xc1\xf6\xb7\xce\x20\xc1\xf8\xc7\xe0\xc7\xd2\xb1\xee\xbf\xe4\xa3"
    "\xbf";
// "이 기록에 덮어쓸까요？"
const char* const ask_overwrite =
    "\xc0\xcc\x20\xb1\xe2\xb7\xcf\xbf\xa1\x20\xb5\xa4\xbe\xee\xbe\xb5\xb1\xee\xbf\xe4\xa3\xbf";
// "현재 기록을 보존하고 있습니다."
const char* const line_saving =
    "\xc7\xf6\xc0\xe7\x20\xb1\xe2\xb7\xcf\xc0\xbb\x20\xba\xb8\xc1\xb8"
    "\xc7\xcf\xb0\xed\x20\xc0\xd6\xbd\xc0\xb4\xcf\xb4\xd9\x2e";
// "기록을 보존 했습니다."
const char* const line_saved =
    "\xb1\xe2\xb7\xcf\xc0\xbb\x20\xba\xb8\xc1\xb8\x20\xc7\xdf\xbd\xc0\xb4\xcf\xb4\xd9\x2e";
// "기록을 정확히 보존할 수가", "다시 한 번 해 주십시오."
const char* const failed_1 =
    "\xb1\xe2\xb7\xcf\xc0\xbb\x20\xc1\xa4\xc8\xae\xc8\xf7\x20\xba\xb8\xc1"
    "\xb8\xc7\xd2\x20\xbc\xf6\xb0\xa1";
const char* const failed_3 =
    "\xb4\xd9\xbd\xc3\x20\xc7\xd1\x20\xb9\xf8\x20\xc7\xd8\x20\xc1\xd6\xbd\xca\xbd\xc3\xbf\xc0\x2e";
const char* const prefix_high = "\xc3\xca";  // "초"

constexpr uint8_t ITEM_TEXT = 1;
constexpr uint8_t ITEM_HIDDEN = 16;
// An item of this kind points at an int32_t, not at text.
constexpr uint8_t ITEM_NUMBER = 17;
constexpr uint8_t TEXT_COLOUR = 7;
constexpr int YESNO_LAYOUT = 5;
// The one number above 40 that the select offers; it steps over 41 to 43.
constexpr int SELECT_HIGHEST = 44;

constexpr uint16_t SE_SECRET = 528;

constexpr WindowAnim slot_anim = {1, 5};
// The second values are the hand's rows and must agree with the text rows 2 + 3 * n of
// slot_lines_build.
constexpr MenuCell slot_cells[SAVE_SLOT_COUNT] = {{1, 2}, {1, 5}, {1, 8}, {1, 11}};
const MenuLayout slot_layout = {&save_slot_box, 1, SAVE_SLOT_COUNT, slot_cells};

// What each slot line shows; a line is rebuilt each time the list opens.
const char* slot_labels[SAVE_SLOT_COUNT] = {label_empty, label_empty, label_empty, label_empty};
// The number items keep pointers to these, so they must outlive the call that builds the lines.
int32_t slot_numbers[SAVE_SLOT_COUNT];
// 0 when the lines are still to be built, 1 while the window is opening.
uint8_t slot_open_step = 0;

int8_t cursor = 0;
// Frames the loading or saving line has stood.
uint32_t pause_frames = 0;

// The usual path is clear, title, open, list, read, loaded, close. A failed read goes through the
// notice back to the list; the select is entered from the list and leads either to the read or
// back again.
enum : uint8_t {
    LOAD_CLEAR,
    LOAD_TITLE,
    LOAD_OPEN,
    LOAD_LIST,
    LOAD_READ,
    LOAD_NOTICE_WAIT,
    LOAD_LOADED,
    LOAD_SELECT,
    LOAD_CLOSE,
};
uint8_t load_step = LOAD_CLEAR;
// What the load menu hands back: 0 nothing loaded, 1 an interlude record, 2 a mid-battle record.
uint8_t load_result = 0;
// Index of the mask expected next; secret_last beside it holds the latest nonzero press, whether
// or not it belonged to the sequence.
uint8_t secret_step = 0;
uint16_t secret_last = 0;
// Set while the slot being read was chosen through the scenario select.
uint8_t select_marked = 0;

// After a write, both the success line and the failure notice lead to SAVE_AFTER, which either
// ends the menu or opens the list again.
enum : uint8_t {
    SAVE_START,
    SAVE_OPEN,
    SAVE_LIST,
    SAVE_ASK_NEXT,
    SAVE_ASK_OVERWRITE,
    SAVE_WRITE,
    SAVE_SHOWN,
    SAVE_NOTICE_WAIT,
    SAVE_AFTER,
    SAVE_CLOSE,
};
uint8_t save_step = SAVE_START;
uint8_t save_result = 0;
// Once a save has succeeded in this visit, the line that goes on to the next scenario no longer
// asks for confirmation. Only SAVE_START clears it, so it outlives the list being reopened.
uint8_t saved_this_visit = 0;

enum : uint8_t { SELECT_FIRST, SELECT_CHOOSE };
uint8_t select_step = SELECT_FIRST;
uint8_t select_shown = 1;
// SAVE_ScenarioSelect returns 1 for confirm and cancel alike; this tells them apart.
uint8_t select_chosen = 0;
char select_text[40];

uint8_t start_check_calls = 0;

void title_draw(const char* text) {
    title_items[0] = {ITEM_TEXT, 2, 1, TEXT_COLOUR, text};
    title_items[1] = {0, 0, 0, 0, nullptr};
    WIN_Draw(&save_title_box, 1);
}

// The notice window with up to four lines; a null line is not drawn.
void notice_draw(const char* l1, const char* l2, const char* l3, const char* l4) {
    const char* lines[4] = {l1, l2, l3, l4};
    for (int i = 0; i < 4; ++i)
        notice_items[i] = {lines[i] ? ITEM_TEXT : ITEM_HIDDEN, 2, static_cast<int8_t>(1 + 2 * i),
                           TEXT_COLOUR, lines[i]};
    notice_items[4] = {0, 0, 0, 0, nullptr};
    WIN_Draw(&save_notice_box, 1);
}

// Counts its own calls and turns true on call SAVE_PAUSE_FRAMES + 1, so pause_frames must be set
// to 0 when the line is put up.
bool pause_over() { return ++pause_frames > SAVE_PAUSE_FRAMES; }

void hand_at_cursor() { MENU_HandPutCell(save_slot_box, slot_cells[cursor]); }

bool move_pressed() { return (pad_pressed & (PAD_UP | PAD_DOWN)) || mouse_moved; }

// The header of a slot's file: false when there is no file; type 255 for a file too short to
// hold a header.
bool header_read(int slot, uint8_t header[SAVE_HEADER_SIZE]) {
    std::FILE* f = plat::open_file(save_file_names[slot], "rb");
    if (!f) return false;
    // Type 255 matches no known type, so the slot line shows such a file as damaged.
    if (std::fread(header, 1, SAVE_HEADER_SIZE, f) != SAVE_HEADER_SIZE) header[1] = 255;
    std::fclose(f);
    return true;
}

// Only the headers are read, so a file with a good header and a broken record still gets its
// normal label, and the fault shows when it is loaded. With slot0_is_file 0 the first line is the
// entry that goes on to the next scenario, and slot 0's file is not looked at.
void slot_lines_build(int slot0_is_file) {
    scenario_select_max = 0;
    for (int n = 0; n < SAVE_SLOT_COUNT; ++n) {
        const int8_t y = static_cast<int8_t>(2 + 3 * n);
        bool number = false;
        uint8_t header[SAVE_HEADER_SIZE] = {};
        if (n == 0 && !slot0_is_file) {
            slot_labels[n] = label_next;
        } else if (!header_read(n, header)) {
            slot_labels[n] = label_empty;
        } else {
            number = true;
            switch (header[1]) {
            case SAVE_TYPE_INTERLUDE: slot_labels[n] = label_interlude; break;
            case SAVE_TYPE_BATTLE: slot_labels[n] = label_battle; break;
            case SAVE_TYPE_PREPARATION: slot_labels[n] = label_preparation; break;
            default:
                // A file of no known type is shown as damaged rather than as what the line
                // showed before.
                slot_labels[n] = broken_1;
                number = false;
                break;
            }
            if (number) {
                slot_numbers[n] = header[0];
                // Compared as a signed byte: a header number of 200 counts as -56 and cannot raise
                // the maximum.
                if (static_cast<int8_t>(header[0]) > scenario_select_max)
                    scenario_select_max = static_cast<int8_t>(header[0]);
            }
        }
        slot_items[2 * n] = {ITEM_TEXT, 6, y, TEXT_COLOUR, slot_labels[n]};
        slot_items[2 * n + 1] = {number ? ITEM_NUMBER : ITEM_HIDDEN, 3, y, TEXT_COLOUR,
                                 &slot_numbers[n]};
    }
    slot_items[2 * SAVE_SLOT_COUNT] = {0, 0, 0, 0, nullptr};
}

// ---- LOAD ----

// One frame of the hidden sequence: true when the press belonged to it (a press holding the
// whole of the next mask, which advances the sequence or starts it over), which is then not taken
// as a move, confirm or cancel as well: the masks hold the direction and cancel bits.
bool secret_step_frame() {
    // Frames without a press leave the sequence where it stands, so there is no time limit between
    // presses.
    if (pad_pressed == 0) return false;
    const uint16_t mask = load_secret_sequence[secret_step];
    // Further buttons may be down as well; only the bits of the mask are required here.
    const bool taken = (pad_pressed & mask) == mask;
    if (taken) {
        // The press before this one must have been exactly the previous mask. A stray press is
        // therefore noticed only when the next right one arrives: at step 2, if the last press was
        // not mask 1, the count falls back to 0.
        if (secret_step > 0 && secret_last != load_secret_sequence[secret_step - 1])
            secret_step = 0;
        else
            ++secret_step;
    }
    secret_last = pad_pressed;
    if (secret_step < LOAD_SEQUENCE_LENGTH) return taken;
    se_play(SE_SECRET, 0);
    secret_step = 0;
    save_slot_selected = static_cast<uint8_t>(cursor);
    scenario_select_unlocked = 0;
    // On the first line the finished sequence only plays its sound; the select opens for the other
    // three slots.
    if (cursor == 0) return true;
    scenario_select_max = SELECT_HIGHEST;
    scenario_select_unlocked = 1;
    select_step = SELECT_FIRST;
    load_step = LOAD_SELECT;
    return true;
}

void load_list() {
    // The sequence gets the press first, since its masks contain bits that would otherwise move
    // the hand or close the list.
    if (secret_step_frame()) return;
    if (move_pressed()) {
        cursor = static_cast<int8_t>(MENU_CursorMove(&slot_layout, cursor));
    } else if (button_pressed(BUTTON_CONFIRM)) {
        if (SAVE_FileExists(cursor) != 0) {
            se_play(SOUND_REFUSED, 0);
        } else {
            se_play(SOUND_DECIDE, 0);
            save_slot_selected = static_cast<uint8_t>(cursor);
            // The file is not read in this frame: the line goes up now, and load_read waits out
            // the pause before it starts.
            MSG_ShowNoWait(line_loading);
            pause_frames = 0;
            load_step = LOAD_READ;
            return;
        }
    } else if (button_pressed(BUTTON_CANCEL)) {
        se_play(SOUND_CANCEL, 0);
        load_step = LOAD_CLOSE;
        return;
    }
    hand_at_cursor();
}

void load_broken() {
    notice_draw(broken_1, broken_2, broken_3, nullptr);
    load_step = LOAD_NOTICE_WAIT;
}

// Reads the chosen slot once the pause is over, then restores the record by its type. The globals
// change only if the unpack accepts the record; otherwise a notice leads back to the list.
void load_read() {
    if (!pause_over()) return;
    const int read = SAVE_FileRead(save_slot_selected);
    WIN_RectRestore();  // the loading line
    if (read == SAVE_READ_FAILED) {
        load_result = 0;
        notice_draw(nullptr, unreadable_1, text_none, nullptr);
        load_step = LOAD_NOTICE_WAIT;
        return;
    }
    if (read != 0) {
        load_broken();
        return;
    }
    // With a scenario chosen by number only the party and campaign state are wanted. A mid-battle
    // record begins with a complete interlude part, so it can be restored as an interlude record.
    if (select_marked) save_record_type = 0;
    if (save_record_type != 0) {
        if (SAVE_UnpackBattle() != 0) {
            load_broken();
            return;
        }
        load_result = 2;
    } else {
        if (SAVE_Unpack() != 0) {
            load_broken();
            return;
        }
        load_result = 1;
        interlude_loaded = 1;
        if (select_marked) {
            select_marked = 0;
            // This has to follow SAVE_Unpack, which overwrites scenario_number with the saved one.
            scenario_number = selected_scenario;
        }
    }
    load_step = LOAD_LOADED;
}

// Either button dismisses the notice. The step is passed by reference so that both menus can share
// this wait.
void notice_wait(uint8_t& step, uint8_t next) {
    if (!button_pressed(BUTTON_CONFIRM) && !button_pressed(BUTTON_CANCEL)) return;
    se_play(SOUND_DECIDE, 0);
    WIN_RectRestore();
    step = next;
}

}  // namespace

// Returns 0 when the file is there and -1 when it is not, so the result must not be used as a
// truth value. SAVE_SLOT_COUNT as the slot asks whether any of the files exists. An empty file
// counts as existing.
int SAVE_FileExists(int slot) {
    if (slot == SAVE_SLOT_COUNT) {
        for (int n = 0; n < SAVE_SLOT_COUNT; ++n)
            if (SAVE_FileExists(n) == 0) return 0;
        return -1;
    }
    if (slot < 0 || slot > SAVE_SLOT_COUNT) return -1;
    return plat::file_length(save_file_names[slot]) >= 0 ? 0 : -1;
}

int SAVE_SlotListOpen(int slot0_is_file) {
    // The lines are built on the first call only, so the headers are read once per opening and not
    // on each frame of the animation.
    if (slot_open_step == 0) {
        slot_lines_build(slot0_is_file);
        slot_open_step = 1;
    }
    if (!WIN_Open(&save_slot_box, slot_anim)) return 0;
    // Back to 0, so the next opening reads the files again and shows a save made in between.
    slot_open_step = 0;
    return 1;
}

int SAVE_SlotListClose() { return WIN_Close(&save_slot_box, slot_anim); }

int SAVE_ScenarioSelect() {
    auto offered = [](int n) { return (n >= 1 && n <= 40) || n == SELECT_HIGHEST; };
    auto show = [] {
        // Closes the gap left by 41 to 43: number 44 is shown as 41. Above 77 the count starts
        // again behind the prefix, so 81 becomes 78 and is shown as the prefix and 1.
        int shown = select_shown > 40 ? select_shown - 3 : select_shown;
        const bool high = shown > 77;
        if (high) shown -= 77;
        std::snprintf(select_text, sizeof select_text, "%s%s%d", label_interlude,
                      high ? prefix_high : "", shown);
        MSG_ShowNoWait(select_text);
    };
    if (select_step == SELECT_FIRST) {
        // Starts from the current scenario, with 0 shown as 1. This first number is not tested
        // against the offered ones.
        select_shown = scenario_number == 0 ? 1 : scenario_number;
        select_chosen = 0;
        show();
        select_step = SELECT_CHOOSE;
        return 0;
    }
    const int max = scenario_select_max < 1 ? 1 : scenario_select_max;
    const bool next = button_pressed(BUTTON_R) || (pad_pressed & (PAD_RIGHT | PAD_UP));
    const bool previous = button_pressed(BUTTON_L) || (pad_pressed & (PAD_LEFT | PAD_DOWN));
    if (next || previous) {
        se_play(SOUND_MOVE, 0);
        int n = select_shown;
        // At most one pass around the numbers, so a set with none offered cannot loop.
        for (int tries = 0; tries <= max; ++tries) {
            if (next)
                n = n >= max ? 1 : n + 1;
            else
                n = n <= 1 ? max : n - 1;
            // With a maximum of 44, stepping up from 40 passes 41, 42 and 43, stops at 44, and the
            // next step wraps to 1.
            if (offered(n)) break;
        }
        select_shown = static_cast<uint8_t>(n);
        WIN_RectRestore();
        show();
        // The press is used up here, so nothing that runs later in the frame acts on it again.
        pad_pressed = 0;
        return 0;
    }
    if (button_pressed(BUTTON_CONFIRM)) {
        se_play(SOUND_DECIDE, 0);
        select_chosen = 1;
        scenario_select_max = 1;
        selected_scenario = select_shown;
    } else if (button_pressed(BUTTON_CANCEL)) {
        se_play(SOUND_CANCEL, 0);
    } else {
        return 0;
    }
    // Takes off the number's line on confirm and cancel alike, and sets the step back so the next
    // call starts afresh.
    WIN_RectRestore();
    select_step = SELECT_FIRST;
    return 1;
}

// Returns 0 while running and 1 once the windows are closed; *out is written only on that last
// call.
int SAVE_LoadMenu(int* out) {
    switch (load_step) {
    case LOAD_CLEAR:
        WIN_LayerClear();
        load_step = LOAD_TITLE;
        return 0;
    case LOAD_TITLE:
        title_draw(text_load);
        load_step = LOAD_OPEN;
        return 0;
    case LOAD_OPEN:
        // The argument 1 makes the first line a slot like the others, so all four files can be
        // loaded.
        if (!SAVE_SlotListOpen(1)) return 0;
        MENU_CursorSet(&slot_layout);
        cursor = 0;
        load_result = 0;
        secret_step = 0;
        secret_last = 0;
        select_marked = 0;
        select_step = SELECT_FIRST;
        load_step = LOAD_LIST;
        return 0;
    case LOAD_LIST: load_list(); return 0;
    case LOAD_READ: load_read(); return 0;
    case LOAD_NOTICE_WAIT: notice_wait(load_step, LOAD_LIST); return 0;
    case LOAD_LOADED: load_step = LOAD_CLOSE; return 0;
    case LOAD_SELECT:
        if (!SAVE_ScenarioSelect()) return 0;
        if (!select_chosen) {
            load_step = LOAD_LIST;
            return 0;
        }
        select_marked = 1;
        MSG_ShowNoWait(line_loading);
        pause_frames = 0;
        load_step = LOAD_READ;
        return 0;
    case LOAD_CLOSE:
        if (!SAVE_SlotListClose()) return 0;
        MENU_PointerHitClear();
        WIN_RectRestore();  // the title window
        *out = load_result;
        load_result = 0;
        // The step returns to the start, so the same function can open the menu again.
        load_step = LOAD_CLEAR;
        return 1;
    default: load_step = LOAD_CLEAR; return 0;
    }
}

namespace {

// The kind given when the menu started. The write and what follows it use this copy while the list
// uses the argument, so a caller must pass the same kind on every call.
int save_kind = 0;

// One frame of the slot list; true when the player cancelled.
bool save_list(int kind) {
    if (move_pressed()) {
        cursor = static_cast<int8_t>(MENU_CursorMove(&slot_layout, cursor));
    } else if (button_pressed(BUTTON_CONFIRM)) {
        se_play(SOUND_DECIDE, 0);
        // Between scenarios the first line is not a slot: it leaves the menu, at once if something
        // was saved in this visit and otherwise after a question.
        if (cursor == 0 && kind == 0) {
            if (saved_this_visit) {
                save_step = SAVE_CLOSE;
            } else {
                MSG_ShowNoWait(ask_next);
                save_step = SAVE_ASK_NEXT;
            }
            return false;
        }
        save_slot_selected = static_cast<uint8_t>(cursor);
        // A slot that holds a save is overwritten only when the player says so.
        if (SAVE_FileExists(cursor) == 0) {
            MSG_ShowNoWait(ask_overwrite);
            save_step = SAVE_ASK_OVERWRITE;
            return false;
        }
        MSG_ShowNoWait(line_saving);
        pause_frames = 0;
        save_step = SAVE_WRITE;
        return false;
    } else if (kind == 1 && button_pressed(BUTTON_CANCEL)) {
        // Reached only for kind 1. Between scenarios cancel is not taken, and the first line is
        // the way out.
        se_play(SOUND_CANCEL, 0);
        return true;
    }
    hand_at_cursor();
    return false;
}

// The notice of a save that could not be written stays until a key: a failure is never passed
// over unseen.
void save_write(int kind) {
    // The globals are packed after the pause, so the record holds the state of this frame and not
    // that of the confirm press.
    if (!pause_over()) return;
    // A battle's record is cleared and packed whole; the interlude's fills the cleared buffer.
    if (kind == 1) {
        SAVE_PackBattle();
    } else {
        SAVE_BufferClear();
        SAVE_Pack();
    }
    const int written = SAVE_FileWrite(save_slot_selected);
    WIN_RectRestore();  // the saving line
    if (written == 0) {
        saved_this_visit = 1;
        save_result = 1;
        MSG_ShowNoWait(line_saved);
        pause_frames = 0;
        save_step = SAVE_SHOWN;
    } else {
        save_result = 0;
        notice_draw(failed_1, text_none, failed_3, nullptr);
        save_step = SAVE_NOTICE_WAIT;
    }
}

}  // namespace

// Kind 0 saves between scenarios and kind 1 during a battle. Returns 0 while running and 1 when
// the menu has ended.
int SAVE_SaveMenu(int kind, int* out) {
    switch (save_step) {
    case SAVE_START:
        saved_this_visit = 0;
        WIN_LayerClear();
        if (save_storage_state == 0) {
            *out = 0;
            return 1;
        }
        save_kind = kind;
        title_draw(text_save);
        // SAVE_FileImage picks the header type and the record length by this, so it must agree
        // with what save_write packs. It is set again on each visit because a load changes it too.
        save_record_type = kind;
        save_step = SAVE_OPEN;
        return 0;
    case SAVE_OPEN:
        if (!SAVE_SlotListOpen(kind == 1)) return 0;
        MENU_CursorSet(&slot_layout);
        cursor = 0;
        save_result = 0;
        save_step = SAVE_LIST;
        return 0;
    case SAVE_LIST:
        if (save_list(kind)) {
            WIN_RectRestore();  // the slot window
            WIN_RectRestore();  // the title window
            MENU_PointerHitClear();
            save_step = SAVE_START;
            return 1;
        }
        return 0;
    case SAVE_ASK_NEXT: {
        uint8_t answer = 0;
        if (!YESNO_Win(YESNO_LAYOUT, &answer)) return 0;
        WIN_RectRestore();  // the question's line
        // Only answer 1 goes on; any other answer returns to the list with its window still open.
        save_step = answer == 1 ? SAVE_CLOSE : SAVE_LIST;
        return 0;
    }
    case SAVE_ASK_OVERWRITE: {
        uint8_t answer = 0;
        if (!YESNO_Win(YESNO_LAYOUT, &answer)) return 0;
        WIN_RectRestore();
        if (answer != 1) {
            save_step = SAVE_LIST;
            return 0;
        }
        MSG_ShowNoWait(line_saving);
        pause_frames = 0;
        save_step = SAVE_WRITE;
        return 0;
    }
    case SAVE_WRITE: save_write(save_kind); return 0;
    case SAVE_SHOWN:
        // The counter was set to 0 when the success line went up, so that line stands as long as
        // the saving line did.
        if (!pause_over()) return 0;
        WIN_RectRestore();  // the success line
        save_step = SAVE_AFTER;
        [[fallthrough]];
    case SAVE_AFTER:
        // A battle save ends the menu after one attempt, including a failed one, which arrives
        // here through the notice with save_result 0.
        if (save_kind == 1) {
            WIN_LayerClear();
            MENU_PointerHitClear();
            *out = save_result;
            save_step = SAVE_START;
            return 1;
        }
        // Between scenarios the list is built again, to save in another slot or go on.
        WIN_RectRestore();  // the slot window
        save_step = SAVE_OPEN;
        return 0;
    case SAVE_NOTICE_WAIT: notice_wait(save_step, SAVE_AFTER); return 0;
    case SAVE_CLOSE:
        if (!SAVE_SlotListClose()) return 0;
        MENU_PointerHitClear();
        WIN_RectRestore();  // the title window
        *out = save_result;
        save_step = SAVE_START;
        return 1;
    default: save_step = SAVE_START; return 0;
    }
}

// Puts the steps back to their beginnings for a menu that was left midway. It draws nothing and
// closes no window. The cursor and the hidden sequence need no reset here, since opening a list
// sets them.
void SAVE_MenuStateReset() {
    load_step = LOAD_CLEAR;
    save_step = SAVE_START;
    select_step = SELECT_FIRST;
    slot_open_step = 0;
    select_marked = 0;
    load_result = 0;
    save_result = 0;
}

// Takes three calls: the first marks the check as done and clears the layer, the second only
// waits, and the third enables saving and returns 1. The defaults are set on each of the three.
int SAVE_StartCheck() {
    SYS_SaveDefaultSet();
    switch (start_check_calls++) {
    case 0:
        save_check_done = 1;
        WIN_LayerClear();
        return 0;
    case 1: return 0;
    default:
        WIN_LayerClear();
        save_storage_state = 2;
        // Back to 0, so a later check goes through the same three calls.
        start_check_calls = 0;
        return 1;
    }
}
