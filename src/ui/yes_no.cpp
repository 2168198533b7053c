/*
 * Runs a yes/no question as a state machine advanced by one call per frame: open, choose, close.
 * Step, cursor, answer and box are shared variables, so only one question can run at a time.
 * YESNO_BoxAsk wraps that machine in a second one, with its step held by the caller, for a
 * question that has its own window.
 */
#include "ui/yes_no.h"

#include "core/core.h"
#include "core/input_state.h"
#include "media/sound_control.h"
#include "platform/table_rows.h"
#include "ui/menu_cursor.h"
#include "ui/options.h"
#include "ui/text_tables.h"
#include "ui/window_boxes.h"

uint16_t yesno_step = YESNO_OPENING;
int8_t yesno_cursor = 0;
uint8_t yesno_answer = 0;
uint16_t yesno_yes_sound = SOUND_DECIDE;

namespace {

struct YesNoPlace {
    int8_t x, y;
    bool cancel_allowed;
};
constexpr YesNoPlace yesno_places[YESNO_LAYOUT_COUNT] = {
    {6, 7, true},    {23, 8, false}, {23, 21, false}, {29, 8, false},
    {18, 21, false}, {23, 21, true}, {30, 21, true},
};
constexpr WindowAnim yesno_anim = {0, 4};
// The second values, 1 and 3, match the dy of the two texts, so the hand stands on their rows.
constexpr MenuCell yesno_cells[2] = {{1, 1}, {1, 3}};

WindowItem yesno_items[3];
WindowBox yesno_box = {1, 6, 7, 10, 6, yesno_items, 0, 128};
const MenuLayout yesno_layout = {&yesno_box, 1, 2, yesno_cells};

const YesNoPlace& place_of(int layout) { return plat::row_or_first(yesno_places, layout); }

}  // namespace

int YESNO_Win(int layout, uint8_t* out) {
    const YesNoPlace& place = place_of(layout);
    switch (yesno_step) {
    case YESNO_OPENING:
        // The position is set only while opening, but cancel_allowed is looked up on each call, so
        // the caller must keep passing the same layout.
        yesno_box.x = place.x;
        yesno_box.y = place.y;
        yesno_items[0] = {1, 3, 1, 7, system_texts[44]};
        yesno_items[1] = {1, 3, 3, 7, system_texts[45]};
        yesno_items[2] = {0, 0, 0, 0, nullptr};
        if (WIN_Open(&yesno_box, yesno_anim)) {
            MENU_CursorSet(&yesno_layout);
            yesno_step = YESNO_CHOOSING;
            yesno_cursor = 0;
            yesno_answer = 0;
        }
        return 0;
    case YESNO_CHOOSING:
        // Movement goes first: a confirm arriving on a frame with mouse movement is not looked at
        // in that frame.
        if ((pad_pressed & (PAD_UP | PAD_DOWN)) || mouse_moved) {
            yesno_cursor = static_cast<int8_t>(MENU_CursorMove(&yesno_layout, yesno_cursor));
        } else if (button_pressed(BUTTON_CONFIRM)) {
            se_play(yesno_cursor == 0 ? yesno_yes_sound : SOUND_CANCEL, 0);
            // Cursor 0 becomes answer 1 and cursor 1 becomes 2, which leaves 0 free for cancel.
            yesno_answer = static_cast<uint8_t>(yesno_cursor + 1);
            yesno_step = YESNO_CLOSING;
        } else if (button_pressed(BUTTON_CANCEL) && place.cancel_allowed) {
            se_play(SOUND_CANCEL, 0);
            yesno_answer = 0;
            yesno_step = YESNO_CLOSING;
        }
        MENU_HandPutCell(yesno_box, yesno_cells[yesno_cursor & 1]);
        return 0;
    case YESNO_CLOSING:
        if (WIN_Close(&yesno_box, yesno_anim)) {
            yesno_step = YESNO_OPENING;
            MENU_PointerHitClear();
            // The caller's answer is written only here, once the window is gone; until then out is
            // untouched.
            if (out) *out = yesno_answer;
            return 1;
        }
        return 0;
    default: return 1;
    }
}

// The sound lasts for one call, so a screen must use this function on every frame, including the
// one that confirms.
int YESNO_WinYesSound(int layout, uint16_t yes_sound, uint8_t* out) {
    yesno_yes_sound = yes_sound;
    const int done = YESNO_Win(layout, out);
    yesno_yes_sound = SOUND_DECIDE;
    return done;
}

void YESNO_Reset() {
    yesno_step = YESNO_OPENING;
    yesno_cursor = 0;
    yesno_yes_sound = SOUND_DECIDE;
}

int YESNO_BoxAsk(const WindowBox* box, const WindowAnim& anim, int layout, uint8_t& step,
                 uint8_t& answer) {
    switch (step) {
    case YESNO_BOX_OPENING:
        if (WIN_Open(box, anim)) {
            // Clears any step left by an abandoned question, so the inner window starts from its
            // opening.
            YESNO_Reset();
            answer = 0;
            step = YESNO_BOX_ASKING;
        }
        return 0;
    case YESNO_BOX_ASKING:
        // The inner window must be gone before the box starts closing, since saves come off in
        // reverse order.
        if (YESNO_Win(layout, &answer)) step = YESNO_BOX_CLOSING;
        return 0;
    case YESNO_BOX_CLOSING:
        if (!WIN_Close(box, anim)) return 0;
        step = YESNO_BOX_OPENING;
        return 1;
    default: step = YESNO_BOX_OPENING; return 0;
    }
}
