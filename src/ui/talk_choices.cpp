/*
 * Runs one conversation step with an optional choice as a step machine, one step a call.
 * TALK_Select copies the caller's record, lets TALK_Main show the text, then branches on the
 * record's mode: no choice, a yes/no question, or a list of two to five answers. For a list, the
 * speaker's window is cleared, the answers are drawn in one go and the hand is moved over them.
 * The branches meet in the close step, which hands back the chosen index; cancelling a list
 * instead starts the step over.
 */
#include "ui/talk_choices.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/core.h"
#include "core/data_prepare.h"
#include "core/emu_memory.h"
#include "core/input_state.h"
#include "core/main_loop.h"
#include "media/glyphs.h"
#include "media/sound_control.h"
#include "media/window_layer.h"
#include "platform/byte_reader.h"
#include "ui/conversation.h"
#include "ui/faces.h"
#include "ui/menu_cursor.h"
#include "ui/options.h"
#include "ui/text_tables.h"
#include "ui/text_windows.h"
#include "ui/window_boxes.h"
#include "ui/window_prims.h"
#include "ui/yes_no.h"

uint8_t talk_choice_step = TALK_CHOICE_COPY;
uint8_t talk_choice_cursor = 0;
uint8_t talk_choice_chosen = TALK_NO_CHOICE;
uint8_t talk_choice_yesno_offset = 1;
char talk_answer_text[TALK_ANSWER_TEXT_SIZE];

namespace {

constexpr int ANSWER_CODE_LIMIT = 256;

// Cursor rows (window cells) and line starts of 2..5 answers.
constexpr int8_t choice_rows[4][TALK_CHOICE_MAX] = {
    {2, 6, 0, 0, 0}, {0, 4, 8, 0, 0}, {0, 2, 4, 6, 0}, {0, 2, 4, 6, 8}};
constexpr int8_t choice_gaps[4][TALK_CHOICE_MAX + 1] = {
    {1, 3, 0, 0, 0, 0}, {0, 2, 4, 0, 0, 0}, {0, 1, 2, 3, 0, 0}, {0, 1, 2, 3, 4, 0}};

TalkRecord choice_record;
// Serves as the origin for the answer cells and the hand; it has no items and is not opened as a
// window here.
WindowBox choice_box = {0, 0, 0, 30, 20, nullptr, 0, 0};
MenuCell choice_cells[TALK_CHOICE_MAX];
MenuLayout choice_layout = {&choice_box, 1, 2, choice_cells};
char kept_message[MESSAGE_TEXT_SIZE];

int side() { return choice_record.window == 1 ? 1 : 0; }

void set_faces(uint8_t mode) {
    face_slots[0].talk_mode = mode;
    face_slots[1].talk_mode = mode;
}

// Text that no longer fits is cut off, and the buffer stays terminated. The buffer must hold a
// terminated string beforehand, which build_answers sees to by emptying it first.
void append(const char* s) {
    const std::size_t used = std::strlen(talk_answer_text);
    std::snprintf(talk_answer_text + used, sizeof talk_answer_text - used, "%s", s);
}

void clear_speaker_window() {
    const WindowBox& b = talk_boxes[side()];
    if (b.kind == 0)
        WIN_ClearRect(b.x, b.y, b.w, b.h);
    else
        WIN_FillPut(b.x, b.y, b.w, b.h);
    MES_WindowReset(side());
}

// Lays the answers' linked texts out into talk_answer_text. The console text is read only inside
// the bytes the record says it has, and every answer at most 256 codes long.
void build_answers(int n) {
    talk_answer_text[0] = 0;
    const uint8_t* text = choice_record.text;
    std::size_t size = text ? choice_record.text_size : 0;
    const uint8_t* answer = TXT_Skip(text, size);
    if (answer == text) return;  // no terminator ends the question
    plat::ByteReader r(std::span<const uint8_t>(text, size),
                       static_cast<std::size_t>(answer - text));
    for (int k = 0; k < n && r.ok() && !r.at_end(); ++k) {
        // Links are looked up by the answer's distance from the start of message_table. Only the
        // low 16 bits are kept, so the distance wraps at 65536.
        const uint16_t offset =
            static_cast<uint16_t>(reinterpret_cast<uintptr_t>(answer) -
                                  reinterpret_cast<uintptr_t>(message_table.data()));
        const int row = find_text_link(be16(offset));
        if (row >= 0) {
            append(text_link_text(row));
            for (int g = 0; g < talk_choice_gap(n, k); ++g) append("\n");
        }
        // Walks to the end of this answer so that the next round starts on the following one. A
        // unit-name code is followed by a two-byte argument, which is skipped so that its value
        // cannot be taken for an end code.
        for (int c = 0; c < ANSWER_CODE_LIMIT; ++c) {
            const uint16_t code = r.be16();
            if (!r.ok() || code == TEXT_CODE_END || code == TEXT_CODE_BREAK) break;
            if (code == TEXT_CODE_UNIT_NAME) r.skip(2);
        }
        answer = text + r.pos();
    }
}

}  // namespace

// Gives the number of line breaks to write after an answer. For three answers the starts 0, 2, 4
// give 2, 2 and then 0, because the entry after the last start is 0 and the negative difference is
// cut to 0.
int talk_choice_gap(int choices, int answer) {
    if (choices < 2 || choices > TALK_CHOICE_MAX || answer < 0 || answer >= choices) return 0;
    const int8_t* g = choice_gaps[choices - 2];
    const int gap = g[answer + 1] - g[answer];
    return gap > 0 ? gap : 0;
}

int TALK_Select(TalkRecord* record, uint8_t* out) {
    set_faces(FACE_SILENT);
    switch (talk_choice_step) {
    case TALK_CHOICE_COPY:
        // Without a record the machine stays in this step. Later steps use the copy, so the
        // argument matters only here.
        if (!record) return 0;
        choice_record = *record;
        choice_record.window = record->window == 1 ? 1 : 0;
        talk_choice_step = TALK_CHOICE_TALK;
        return 0;
    case TALK_CHOICE_TALK:
        set_faces(FACE_TALKING);
        if (TALK_Main(&choice_record, TALK_SHOW) == 2) talk_choice_step = TALK_CHOICE_SETTLE;
        return 0;
    case TALK_CHOICE_SETTLE:
        TALK_Main(&choice_record, TALK_KEEP);
        talk_choice_step = TALK_CHOICE_DECIDE;
        return 0;
    case TALK_CHOICE_DECIDE: {
        TALK_Main(&choice_record, TALK_KEEP);
        const int n = choice_record.mode;
        // A mode of 0 or above 5 is a step without choices and ends with TALK_NO_CHOICE. The list
        // branch below can therefore index the tables with n - 2, from 0 to 3.
        if (n == 0 || n > TALK_CHOICE_MAX) {
            talk_choice_chosen = TALK_NO_CHOICE;
            talk_choice_step = TALK_CHOICE_CLOSE;
        } else if (n == 1) {
            const uint16_t sp = choice_record.speaker;
            // The offset is added to the side when YESNO_Win is called: these three speaker values
            // give 1 or 2, other speakers 3 or 4.
            talk_choice_yesno_offset = sp == 0xFFFF || sp == 0xFFFE || sp == 0xFFFD ? 1 : 3;
            YESNO_Reset();
            talk_choice_step = TALK_CHOICE_YESNO;
        } else {
            for (int i = 0; i < TALK_CHOICE_MAX; ++i)
                choice_cells[i] = {0, i < n ? choice_rows[n - 2][i] : int8_t{0}};
            choice_layout.rows = static_cast<int8_t>(n);
            choice_box.x =
                talk_wide_text ? 3 : (choice_record.speaker == 0xFFFF ? 6 : (side() == 0 ? 12 : 1));
            choice_box.y = side() == 0 ? 2 : 15;
            talk_choice_cursor = 0;
            talk_choice_chosen = 0;
            talk_choice_step = TALK_CHOICE_BUILD;
        }
        return 0;
    }
    case TALK_CHOICE_YESNO: {
        TALK_Main(&choice_record, TALK_KEEP);
        uint8_t answer = 0;
        // Answer 0 means still undecided. Answers 1 and 2 become 0 for yes and 1 for no.
        if (YESNO_Win(side() + talk_choice_yesno_offset, &answer) && answer != 0) {
            talk_choice_chosen = static_cast<uint8_t>(answer - 1);
            talk_choice_step = TALK_CHOICE_CLOSE;
        }
        return 0;
    }
    case TALK_CHOICE_BUILD: {
        // The message text is kept over the redraw and put back at the end, as the later steps go
        // on calling TALK_Main with the same record.
        std::memcpy(kept_message, message_text, sizeof kept_message);
        clear_speaker_window();
        build_answers(choice_record.mode);
        const WindowBox& b = talk_boxes[side()];
        text_color_index = 7;
        glyph_clear();
        // Two answers start lower because their first cursor row is 2, while longer lists start at
        // row 0.
        glyph_put_string(b.x * WIN_CELL + 64, b.y * WIN_CELL + (choice_record.mode == 2 ? 32 : 0),
                         talk_answer_text);
        glyph_draw_into(&window_layer);
        glyph_clear();
        MENU_CursorSet(&choice_layout);
        std::memcpy(message_text, kept_message, sizeof kept_message);
        talk_choice_step = TALK_CHOICE_CHOOSE;
        return 0;
    }
    case TALK_CHOICE_CHOOSE:
        mouse_cursor_request = 1;
        TALK_Main(&choice_record, TALK_KEEP);
        // Movement goes first: on a frame with both a move and a confirm or cancel press, only the
        // move counts.
        if ((pad_pressed & (PAD_UP | PAD_DOWN)) || mouse_moved) {
            talk_choice_cursor =
                static_cast<uint8_t>(MENU_CursorMove(&choice_layout, talk_choice_cursor));
        } else if (button_pressed(BUTTON_CONFIRM)) {
            se_play(SOUND_DECIDE, 0);
            talk_choice_chosen = talk_choice_cursor;
            MES_WindowReset(side());
            MENU_PointerHitClear();
            talk_choice_step = TALK_CHOICE_CLOSE;
            return 0;
        } else if (button_pressed(BUTTON_CANCEL)) {
            se_play(SOUND_CANCEL, 0);
            MES_WindowReset(side());
            MENU_PointerHitClear();
            // Cancelling does not finish the choice: the call returns 0 and out stays untouched,
            // so the next call copies the record and shows the question again.
            talk_choice_step = TALK_CHOICE_COPY;
            return 0;
        }
        {
            const MenuCell& c = choice_cells[talk_choice_cursor % TALK_CHOICE_MAX];
            // Positions are packed with x in the low byte and y in the high byte: a box at (12, 2)
            // is 0x020C, and a cell at (0, 4) is 0x0400.
            MENU_HandPutAt(
                static_cast<uint16_t>(static_cast<uint8_t>(choice_box.x) |
                                      static_cast<uint8_t>(choice_box.y) << 8),
                static_cast<uint16_t>(static_cast<uint8_t>(c.x) | static_cast<uint8_t>(c.y) << 8));
        }
        MES_ScrollStep(side(), 0);
        return 0;
    case TALK_CHOICE_CLOSE:
        // Repeats until TALK_Main reports 1. The step is rewound before returning, so the next
        // call begins a new conversation step.
        if (TALK_Main(&choice_record, TALK_CLOSE_BOTH) != 1) return 0;
        talk_choice_step = TALK_CHOICE_COPY;
        if (out) *out = talk_choice_chosen;
        return 1;
    default: talk_choice_step = TALK_CHOICE_COPY; return 0;
    }
}
