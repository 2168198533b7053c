/*
 * Runs the dialogue windows as a state machine: each TALK_Main call draws the faces of the sides
 * standing open, then does one step of opening, paging or closing. TALK_WindowSet turns a record
 * into box geometry, speaker and face before a window opens; TALK_PageDisp then consumes
 * message_text page by page through TALK_PageCut. A different speaker in an occupied window is
 * handled by closing it and letting talk_pending open it again from the record, so the caller must
 * keep passing the same record until 2 comes back.
 */
#include "ui/conversation.h"

#include <cstring>

#include "core/core.h"
#include "core/draw_lists.h"
#include "core/input_state.h"
#include "media/glyphs.h"
#include "media/picture_banks.h"
#include "media/sound_control.h"
#include "media/sound_manager.h"
#include "media/window_layer.h"
#include "platform/clock.h"
#include "platform/table_rows.h"
#include "ui/faces.h"
#include "ui/menu_cursor.h"
#include "ui/options.h"
#include "ui/result_reports.h"
#include "ui/text_tables.h"
#include "ui/text_windows.h"
#include "ui/window_boxes.h"
#include "ui/window_prims.h"

namespace {
const WindowItem talk_no_items[1] = {{0, 0, 0, 0, nullptr}};
constexpr int ARROW_FIRST_PICTURE = UI_SLOT_CURSOR + 5;

struct FacePlace {
    int x, y;
};
constexpr FacePlace talk_face_places[2] = {{24, 32}, {232, 136}};
}  // namespace

// TALK_WindowSet rewrites kind, x and w for each speaker; y and the height of 12 keep these
// values, so the two windows stay on rows 2 and 15.
WindowBox talk_boxes[2] = {{3, 12, 2, 27, 12, talk_no_items, 0, 128},
                           {4, 1, 15, 27, 12, talk_no_items, 0, 128}};
uint16_t talk_state = TALK_ST_CLOSED;
// Latches a show request from the call that accepts it until its page starts, so it survives the
// closing and opening in between even if later calls no longer ask for it.
uint16_t talk_pending = 0;
uint8_t talk_last_window = 0;
uint16_t talk_speaker[2] = {TALK_SPEAKER_NARRATION, TALK_SPEAKER_NARRATION};
uint16_t talk_face[2] = {1, 1};
uint16_t talk_expression[2];
uint8_t talk_variant[2];
uint8_t talk_face_mode = 0;
uint32_t talk_page_state[2];
int32_t talk_reveal[2];
uint32_t talk_deadline = 0;
uint32_t talk_page_number = 0;
uint32_t talk_empty = 0;
uint32_t talk_mark_counter = 0;
const int32_t talk_reveal_scale[12] = {5, 10, 15, 20, 40, 70, 90, 100, 100, 100, 100, 100};

namespace {

// The signed difference keeps the test right when the 32-bit clock wraps: deadline 0xFFFFFFF0 and
// clock 0x10 give 32, which is past.
bool clock_past(uint32_t deadline) { return static_cast<int32_t>(plat::clock_ms() - deadline) > 0; }

// Compares with what TALK_WindowSet stored. Narration and the wide kinds store a fixed face
// instead of the record's, so such a step matches only if its record carries that same number.
bool same_speaker(const TalkRecord& r, int w) {
    return r.speaker == talk_speaker[w] && r.face == talk_face[w];
}

// Which windows stand open in a state (bit 0 upper, bit 1 lower), and which shows a page.
struct StateShape {
    // A window still opening or closing has its bit clear, so its face waits until the box stands:
    // state 10 opens the upper window beside the lower one and has the value 2, the lower bit
    // alone.
    uint8_t open;
    int8_t page;  // -1 none
};
constexpr StateShape state_shapes[TALK_STATE_COUNT] = {
    {0, -1}, {1, -1}, {2, -1}, {3, -1}, {1, 0},  {2, 1},  {3, 0},  {3, 1},
    {0, -1}, {0, -1}, {2, -1}, {1, -1}, {0, -1}, {0, -1}, {2, -1}, {1, -1},
};

void draw_open_sides() {
    const StateShape& s = plat::row_or_first(state_shapes, talk_state);
    for (int w = 0; w < 2; ++w) {
        if (!(s.open & (1 << w))) continue;
        FACE_Disp(talk_face[w], static_cast<uint8_t>(talk_expression[w]), talk_variant[w],
                  talk_face_places[w].x, talk_face_places[w].y, w);
        if (s.page != w) MES_ScrollStep(w, 1);
    }
}

// For a speaker who already holds the window: the box stays open, so the new expression and
// variant are taken over directly and the latch is released at once.
void start_message(const TalkRecord& r, int w) {
    talk_pending = 0;
    MES_Put(w, MES_CODE_PAGE);
    talk_expression[w] = r.expression;
    talk_variant[w] = r.variant;
}

void both_silent() {
    face_slots[0].talk_mode = FACE_SILENT;
    face_slots[1].talk_mode = FACE_SILENT;
}

// A new speaker in a window: the layer is cleared and the boxes drawn again in their stacking
// order (the one to stay below), so the closing of the replaced one restores exactly the rest.
void replace_window(int w, bool other_open) {
    WIN_LayerClear();
    if (other_open) WIN_Draw(&talk_boxes[1 - w], 0);
    WIN_Draw(&talk_boxes[w], 0);
}

// For "either", a speaker already on screen keeps his window; a new one gets the window that did
// not show the last page, so talk_last_window 0 gives 1. The choice is written back so that later
// calls with this record, after the old window has closed, pick the same side.
int chosen_window(TalkRecord& r) {
    if (r.window == 2) {
        if (same_speaker(r, 0))
            r.window = 0;
        else if (same_speaker(r, 1))
            r.window = 1;
        else
            r.window = talk_last_window == 1 ? 0 : 1;
    }
    return r.window == 1 ? 1 : 0;
}

bool show_asked(uint8_t request) { return request == TALK_SHOW || talk_pending; }

// Length in bytes of the first page: up to the end, a '#', or the fifth newline, which is itself
// left out. A byte with the high bit set takes its follower along, so a two-byte character is
// never split; one standing right before the terminator counts alone, so the scan cannot step over
// the end. Stopping below TALK_PAGE_SIZE leaves room for the page's own terminator.
size_t cut_length(const char* text) {
    size_t i = 0;
    int lines = 0;
    while (text[i] && text[i] != '#') {
        if (text[i] == '\n' && ++lines == TALK_PAGE_LINES) break;
        const bool pair = (static_cast<unsigned char>(text[i]) & 0x80) && text[i + 1];
        if (i + (pair ? 2 : 1) >= TALK_PAGE_SIZE) break;
        i += pair ? 2 : 1;
    }
    return i;
}

size_t skip_blanks(const char* text, size_t i) {
    while (text[i] == '\n' || text[i] == '\r' || text[i] == ' ') ++i;
    return i;
}

}  // namespace

void TALK_Reset() {
    talk_state = TALK_ST_CLOSED;
    talk_pending = 0;
    for (int w = 0; w < 2; ++w) {
        talk_speaker[w] = TALK_SPEAKER_NARRATION;
        talk_face[w] = 1;
        talk_expression[w] = 0;
        talk_variant[w] = 0;
        talk_page_state[w] = 0;
    }
    // TALK_WindowSet keeps wide text on once it is set, so without this a new conversation would
    // start with wide windows.
    talk_wide_text = 0;
    talk_no_frame = 0;
    WIN_LayerClear();
    // A frameless speaker leaves kind 0 behind.
    talk_boxes[0].kind = 3;
    talk_boxes[1].kind = 4;
}

// Prepares a window before it opens. The speaker code picks one of three layouts: wide (x 3, w
// 35), narration without a portrait (x 6, w 27), or a portrait window. talk_wide_text set to 1
// overrides the code, so after one wide step later records are laid out wide as well.
void TALK_WindowSet(TalkRecord* record, int window) {
    if (!record) return;
    const int w = window == 1 ? 1 : 0;
    TalkRecord& r = *record;
    WindowBox& box = talk_boxes[w];
    r.window = static_cast<uint8_t>(w);
    talk_variant[w] = r.variant;
    box.kind = w == 0 ? 3 : 4;
    text_color_index = 7;
    // The result display ends with the first step of another speaker; otherwise FACE_Disp would go
    // on showing the result's hero.
    if (talk_face_mode == 2 && r.speaker != TALK_SPEAKER_RESULT) talk_face_mode = 0;
    const uint16_t sp = r.speaker;
    if (sp == TALK_SPEAKER_WIDE_NO_FRAME || sp == TALK_SPEAKER_RESULT || sp == TALK_SPEAKER_WIDE ||
        sp == TALK_SPEAKER_WIDE_BOX || talk_wide_text == 1) {
        box.x = 3;
        box.w = 35;
        talk_face[w] = FACE_HOST;
        if (talk_wide_text == 1 || sp == TALK_SPEAKER_WIDE) {
            talk_speaker[w] = TALK_SPEAKER_WIDE;
            talk_wide_text = 1;
            talk_no_frame = 0;
        } else {
            talk_speaker[w] = sp;
            if (sp == TALK_SPEAKER_WIDE_NO_FRAME) {
                box.kind = 0;
                talk_no_frame = 1;
                talk_wide_text = 0;
            } else if (sp == TALK_SPEAKER_RESULT) {
                // The layer is emptied before the hero window is drawn, since clearing afterwards
                // would wipe it.
                WIN_LayerClear();
                RESULT_HeroWinDisp();
                talk_face[w] = r.face;
                talk_face_mode = 2;
                box.kind = 0;
                talk_no_frame = 1;
                talk_wide_text = 0;
            } else {
                talk_face_mode = 1;
                talk_wide_text = 0;
            }
        }
    } else if (sp == TALK_SPEAKER_NARRATION) {
        box.x = 6;
        box.w = 27;
        talk_speaker[w] = TALK_SPEAKER_NARRATION;
        talk_face[w] = FACE_NONE;
        talk_expression[w] = 0;
        talk_variant[w] = 0;
        talk_no_frame = 0;
    } else {
        talk_wide_text = 0;
        talk_no_frame = 0;
        talk_face[w] = r.face;
        talk_speaker[w] = sp;
        talk_expression[w] = r.expression;
        talk_variant[w] = r.variant;
        // Leaves room for the portrait: the upper face stands at the left, the lower one at the
        // right, as in talk_face_places.
        box.x = static_cast<int8_t>(w == 0 ? 12 : 1);
        box.w = 27;
    }
    // The text origin is copied from the box, so x must be final by now.
    mes_origin[w] = {box.x, box.y};
    MES_WindowReset(w);
    mes_scroll_speed = 2;
}

void TALK_Mark(int window, int x, int y) {
    const int w = window == 1 ? 1 : 0;
    // Runs 0..14 and is divided by 3 below, so each of the five arrow pictures stays for three
    // calls.
    if (++talk_mark_counter >= 15) talk_mark_counter = 0;
    // Two steps a call: from 0 the index goes 2, 4, 6, 8, 10 and is then held at 11, so the page
    // is drawn at scale 15, 40, 90 and then 100.
    talk_reveal[w] += 2;
    if (talk_reveal[w] < 0 || talk_reveal[w] > TALK_REVEAL_DONE) talk_reveal[w] = TALK_REVEAL_DONE;
    glyph_scale = talk_reveal_scale[talk_reveal[w]];
    draw_list_add(&ui_pictures[ARROW_FIRST_PICTURE + talk_mark_counter / 3], x, y, 0, 0);
}

// Lays out the first page and takes it off the front of message_text. "Hi#Bye" shows "Hi", leaves
// "Bye" and returns 0; the next call shows "Bye" and returns 1. On the last page message_text is
// left as it is.
int TALK_PageCut(int, int x, int y) {
    static char page[TALK_PAGE_SIZE];
    const size_t n = cut_length(message_text);
    std::memcpy(page, message_text, n);
    page[n] = 0;
    size_t rest = skip_blanks(message_text, n);
    glyph_put_string(x, y, page);
    if (message_text[rest] == 0) return 1;
    if (message_text[rest] == '#') rest = skip_blanks(message_text, rest + 1);
    // The ranges overlap, hence memmove; the extra byte carries the terminator.
    std::memmove(message_text, message_text + rest, std::strlen(message_text + rest) + 1);
    return 0;
}

// Steps of one message: 0 sets up, 1 clears the box and lays out a page, 2 waits with more pages
// to come, 3 waits on the last page, 4 cleans up. It returns 0 until step 4, which also sets the
// step back to 0 for the next message.
int TALK_PageDisp(int window) {
    const int w = window == 1 ? 1 : 0;
    uint32_t& p = talk_page_state[w];
    const WindowBox& box = talk_boxes[w];
    switch (p) {
    case 0:
        p = 1;
        talk_reveal[w] = 0;
        talk_page_number = 0;
        talk_empty = 0;
        return 0;
    case 1: {
        if (box.kind == 0)
            WIN_ClearRect(box.x, box.y, box.w, box.h);
        else
            WIN_FillPut(box.x, box.y, box.w, box.h);
        glyph_clear();
        const int ox = box.x * WIN_CELL + 16, oy = box.y * WIN_CELL + 16;
        if (message_text[0] == 0) {
            // An empty message leaves its window standing empty: taking a save off here would
            // make the window's own close restore the save below it.
            talk_empty = 1;
            p = 3;
            talk_deadline = plat::clock_ms() + TALK_MS_EMPTY;
            return 0;
        }
        p = TALK_PageCut(w, ox, oy) ? 3 : 2;
        talk_reveal[w] = 0;
        glyph_scale = 5;
        // A message of one page with 40 bytes stays 40 * 250 + 5000 = 15000 ms.
        talk_deadline = plat::clock_ms() +
                        TALK_MS_PER_BYTE * static_cast<uint32_t>(std::strlen(message_text)) +
                        TALK_MS_BASE;
        // The first page has number 0 and starts no variant here.
        if (talk_page_number > 0) play_voice_variant(static_cast<int>(talk_page_number));
        return 0;
    }
    case 2:
    case 3:
        // A voice waiting to start replaces whatever plays in the slot. If the page's time is
        // already up while the slot reports a status, the deadline moves on by two seconds so the
        // page does not vanish under the voice.
        if (voice_pending && option_voice) {
            smgr_stop(TALK_VOICE_SLOT);
            smgr_play(TALK_VOICE_SLOT);
            voice_pending = 0;
            if (clock_past(talk_deadline) && smgr_status(TALK_VOICE_SLOT))
                talk_deadline += TALK_MS_VOICE_GRACE;
        }
        if (!talk_empty)
            TALK_Mark(w, (box.x + box.w - 3) * WIN_CELL, (box.y + box.h - 3) * WIN_CELL);
        // The button counts only once the page has fully unfolded; a click or the time-out works
        // at any moment.
        if (((pad_pressed & PAD_ALT) && talk_reveal[w] == TALK_REVEAL_DONE) ||
            clock_past(talk_deadline) || mouse_event == MOUSE_LEFT) {
            // A click or time-out can come in the middle of the stretch, so the scale is set to
            // full before the page is drawn into the window layer, where it remains once the
            // glyphs are cleared.
            glyph_scale = 100;
            glyph_draw_into(&window_layer);
            if (p == 2) {
                p = 1;
                ++talk_page_number;
            } else {
                p = 4;
            }
            smgr_stop(TALK_VOICE_SLOT);
            if (!talk_empty) se_play(SOUND_MOVE, 0);
        } else if (pad_held & PAD_CTRL) {
            // Holding the key finishes the stretch and silences the voice but does not turn the
            // page.
            talk_reveal[w] = TALK_REVEAL_DONE;
            smgr_stop(TALK_VOICE_SLOT);
        }
        return 0;
    case 4:
        glyph_clear();
        p = 0;
        return 1;
    default: p = 0; return 0;
    }
}

uint16_t TALK_Main(TalkRecord* record, uint8_t request) {
    if (!record) return 0;
    TalkRecord& r = *record;
    // Uses the state left by the previous call, so a window that finishes opening now gets its
    // face on the next call.
    draw_open_sides();
    switch (talk_state) {
    case TALK_ST_CLOSED:
        if (show_asked(request)) {
            talk_pending = 1;
            const int w = r.window == 1 ? 1 : 0;
            TALK_WindowSet(&r, w);
            talk_state = w == 1 ? TALK_ST_OPEN_LOWER : TALK_ST_OPEN_UPPER;
            return 0;
        }
        // Makes the upper window the one chosen_window would give a new speaker.
        talk_last_window = 1;
        return 1;
    case TALK_ST_UPPER_OPEN:
    case TALK_ST_LOWER_OPEN: {
        const int open = talk_state == TALK_ST_UPPER_OPEN ? 0 : 1;
        if (show_asked(request)) {
            talk_pending = 1;
            // Without this, "either" would count as the other window below and open a second box
            // for the same speaker.
            if (r.window == 2 && same_speaker(r, open)) r.window = static_cast<uint8_t>(open);
            const int w =
                open == 0 ? (r.window == 1 || r.window == 2 ? 1 : 0) : (r.window == 1 ? 1 : 0);
            if (w == open) {
                if (same_speaker(r, open)) {
                    start_message(r, open);
                    talk_state = open == 0 ? TALK_ST_PAGE_UPPER : TALK_ST_PAGE_LOWER;
                } else {
                    // Reached when the record names the open window but brings another speaker.
                    // For the upper window the states run 1, 12, 0, 8, 4, 1: closed, then opened
                    // again by the latched request.
                    replace_window(open, false);
                    talk_state = open == 0 ? TALK_ST_CLOSE_UPPER : TALK_ST_CLOSE_LOWER;
                }
            } else {
                TALK_WindowSet(&r, w);
                talk_state = w == 1 ? TALK_ST_OPEN_LOWER_BESIDE : TALK_ST_OPEN_UPPER_BESIDE;
            }
        } else if (request == TALK_CLOSE_BOTH ||
                   request == (open == 0 ? TALK_CLOSE_UPPER : TALK_CLOSE_LOWER)) {
            talk_state = open == 0 ? TALK_ST_CLOSE_UPPER : TALK_ST_CLOSE_LOWER;
        }
        return 0;
    }
    case TALK_ST_BOTH_OPEN:
        if (show_asked(request)) {
            talk_pending = 1;
            const int w = chosen_window(r);
            if (same_speaker(r, w)) {
                start_message(r, w);
                talk_state = w == 0 ? TALK_ST_PAGE_UPPER_OF_BOTH : TALK_ST_PAGE_LOWER_OF_BOTH;
            } else {
                // For the upper window the states run 3, 14, 2, 10, 6, 3; the lower one stays open
                // throughout.
                replace_window(w, true);
                talk_state = w == 0 ? TALK_ST_CLOSE_UPPER_BESIDE : TALK_ST_CLOSE_LOWER_BESIDE;
            }
        } else if (request == TALK_CLOSE_BOTH) {
            // One window closes at a time. The close request is not latched, so it must still be
            // given when the state becomes single-open, or the second window stays.
            talk_state = r.window == 1 ? TALK_ST_CLOSE_LOWER_BESIDE : TALK_ST_CLOSE_UPPER_BESIDE;
        } else if (request == TALK_CLOSE_UPPER) {
            talk_pending = 0;
            talk_state = TALK_ST_CLOSE_UPPER_BESIDE;
        } else if (request == TALK_CLOSE_LOWER) {
            talk_pending = 0;
            talk_state = TALK_ST_CLOSE_LOWER_BESIDE;
        }
        return 0;
    case TALK_ST_PAGE_UPPER:
    case TALK_ST_PAGE_LOWER:
    case TALK_ST_PAGE_UPPER_OF_BOTH:
    case TALK_ST_PAGE_LOWER_OF_BOTH: {
        const int w =
            talk_state == TALK_ST_PAGE_UPPER || talk_state == TALK_ST_PAGE_UPPER_OF_BOTH ? 0 : 1;
        if (TALK_PageDisp(w) != 1) return 0;
        static constexpr uint16_t after[4] = {TALK_ST_UPPER_OPEN, TALK_ST_LOWER_OPEN,
                                              TALK_ST_BOTH_OPEN, TALK_ST_BOTH_OPEN};
        // The four page states are consecutive from TALK_ST_PAGE_UPPER, so the difference indexes
        // the table.
        talk_state = after[talk_state - TALK_ST_PAGE_UPPER];
        talk_last_window = static_cast<uint8_t>(w);
        face_slots[1 - w].talk_mode = FACE_SILENT;
        return 2;
    }
    case TALK_ST_OPEN_UPPER:
    case TALK_ST_OPEN_LOWER:
    case TALK_ST_OPEN_UPPER_BESIDE:
    case TALK_ST_OPEN_LOWER_BESIDE: {
        const int w =
            talk_state == TALK_ST_OPEN_UPPER || talk_state == TALK_ST_OPEN_UPPER_BESIDE ? 0 : 1;
        if (!WIN_Open(&talk_boxes[w], window_anim_default)) return 0;
        // From here the page state carries the request; a latch left set would show the message
        // again after its last page.
        talk_pending = 0;
        both_silent();
        MES_Put(w, MES_CODE_PAGE);
        // Each opening state is followed by the page state of the same windows.
        talk_state = static_cast<uint16_t>(talk_state - (TALK_ST_OPEN_UPPER - TALK_ST_PAGE_UPPER));
        return 0;
    }
    case TALK_ST_CLOSE_UPPER:
    case TALK_ST_CLOSE_LOWER: {
        const int w = talk_state == TALK_ST_CLOSE_UPPER ? 0 : 1;
        if (!WIN_Close(&talk_boxes[w], window_anim_default)) return 0;
        MES_WindowReset(w);
        talk_state = TALK_ST_CLOSED;
        return 0;
    }
    case TALK_ST_CLOSE_UPPER_BESIDE:
    case TALK_ST_CLOSE_LOWER_BESIDE: {
        const int w = talk_state == TALK_ST_CLOSE_UPPER_BESIDE ? 0 : 1;
        if (!WIN_Close(&talk_boxes[w], window_anim_default)) return 0;
        MES_WindowReset(w);
        talk_state = w == 0 ? TALK_ST_LOWER_OPEN : TALK_ST_UPPER_OPEN;
        // Reports only a close that was asked for by window. During a replacement or a close of
        // both the result is 0, and the caller goes on calling.
        return (w == 0 && request == TALK_CLOSE_UPPER) || (w == 1 && request == TALK_CLOSE_LOWER)
                   ? 2
                   : 0;
    }
    default: talk_state = TALK_ST_CLOSED; return 0;
    }
}
