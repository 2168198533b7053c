#pragma once
// Conversation windows: an upper and a lower speaker window, each with the speaker's face beside
// it, in which message_text is shown page by page. TALK_Main is called once a frame with one
// conversation step and a request; TALK_PageDisp cuts the text into pages of at most five lines,
// reveals each page with a short horizontal stretch, starts the page's voice and advances on the
// confirm button, a left click or a time-out of the platform clock.
#include <cstddef>
#include <cstdint>

struct WindowBox;

// One conversation step handed to the conversation windows.
struct TalkRecord {
    uint8_t mode;           // number of choices of a question; not used by the windows
    uint8_t hook;           // passed to a hook that does nothing
    uint8_t window;         // 0 upper, 1 lower, 2 either; the window chosen is written back
    uint8_t variant;        // face colour variant
    uint16_t speaker;       // character code, or TALK_SPEAKER_* for a window without a portrait
    uint8_t face;           // face number
    uint8_t expression;     // face expression
    const uint8_t* text;    // the step's console text (big-endian 16-bit codes)
    std::size_t text_size;  // bytes available behind text
};
static_assert(offsetof(TalkRecord, speaker) == 4);
static_assert(offsetof(TalkRecord, face) == 6);
static_assert(offsetof(TalkRecord, expression) == 7);

constexpr uint16_t TALK_SPEAKER_NARRATION = 0xFFFF;
constexpr uint16_t TALK_SPEAKER_WIDE = 0xFFFE;
constexpr uint16_t TALK_SPEAKER_WIDE_NO_FRAME = 0xFFFD;
constexpr uint16_t TALK_SPEAKER_WIDE_BOX = 0xFFFC;
constexpr uint16_t TALK_SPEAKER_RESULT = 0xFF80;

enum : uint8_t {
    TALK_KEEP = 0,
    TALK_SHOW = 1,
    TALK_CLOSE_BOTH = 2,
    TALK_CLOSE_UPPER = 3,
    TALK_CLOSE_LOWER = 4
};

constexpr std::size_t TALK_PAGE_SIZE = 5000;
constexpr int TALK_PAGE_LINES = 5;
constexpr uint32_t TALK_MS_PER_BYTE = 250;
constexpr uint32_t TALK_MS_BASE = 5000;
constexpr uint32_t TALK_MS_EMPTY = 20000;
constexpr uint32_t TALK_MS_VOICE_GRACE = 2000;
constexpr int TALK_REVEAL_DONE = 11;
constexpr int TALK_VOICE_SLOT = 10;

extern WindowBox talk_boxes[2];
// States of talk_state: which windows stand open, and what one of them is doing. "Beside" means
// while the other window stays open.
enum : uint16_t {
    TALK_ST_CLOSED = 0,
    TALK_ST_UPPER_OPEN = 1,
    TALK_ST_LOWER_OPEN = 2,
    TALK_ST_BOTH_OPEN = 3,
    TALK_ST_PAGE_UPPER = 4,  // pages shown in the upper window, the lower closed
    TALK_ST_PAGE_LOWER = 5,
    TALK_ST_PAGE_UPPER_OF_BOTH = 6,  // pages shown in the upper window, the lower open
    TALK_ST_PAGE_LOWER_OF_BOTH = 7,
    TALK_ST_OPEN_UPPER = 8,  // the upper window opens
    TALK_ST_OPEN_LOWER = 9,
    TALK_ST_OPEN_UPPER_BESIDE = 10,
    TALK_ST_OPEN_LOWER_BESIDE = 11,
    TALK_ST_CLOSE_UPPER = 12,  // the upper window closes
    TALK_ST_CLOSE_LOWER = 13,
    TALK_ST_CLOSE_UPPER_BESIDE = 14,
    TALK_ST_CLOSE_LOWER_BESIDE = 15,
    TALK_STATE_COUNT = 16,
};

extern uint16_t talk_state;
extern uint16_t talk_pending;
extern uint8_t talk_last_window;
extern uint16_t talk_speaker[2];
extern uint16_t talk_face[2];
extern uint16_t talk_expression[2];
extern uint8_t talk_variant[2];
// 2 while the commander result is shown; shared with the main loop and the faces.
extern uint8_t talk_face_mode;
extern uint32_t talk_page_state[2];
extern int32_t talk_reveal[2];
extern uint32_t talk_deadline;
extern uint32_t talk_page_number;
extern uint32_t talk_empty;
extern uint32_t talk_mark_counter;
extern const int32_t talk_reveal_scale[12];

// 0 while running, 2 when a message has been shown to its end or a requested close of one window
// has finished, 1 when no window is open and nothing is asked.
uint16_t TALK_Main(TalkRecord* record, uint8_t request);
void TALK_Reset();
void TALK_WindowSet(TalkRecord* record, int window);
// 1 on the call after the last page was acknowledged.
int TALK_PageDisp(int window);
// 1 when the page laid out is the last one.
int TALK_PageCut(int window, int x, int y);
void TALK_Mark(int window, int x, int y);
