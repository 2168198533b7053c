#pragma once
// Result reports: a list of result entries (code, value and for some codes a third word) turned
// into one cp949 text, a line per entry, and shown in the lower conversation window; and the
// commander result window of a scenario's epilogue.
#include <cstddef>
#include <cstdint>
#include <span>

struct WindowBox;

constexpr std::size_t REPORT_TEXT_SIZE = 1024;
constexpr int REPORT_ENTRY_LIMIT = 255;
constexpr int RESULT_PHRASE_COUNT = 31;

// One (code, value) pair of a result report list; a code of 0, above 21 or 0xFFFF ends the list.
struct ResultEntry {
    uint16_t code;
    uint16_t value;
};
static_assert(sizeof(ResultEntry) == 4);

extern uint8_t report_step;  // 0 build, 1 start, 2 showing
extern char report_text[REPORT_TEXT_SIZE];
// The hero whose commander result window is shown.
extern uint8_t result_hero;
extern const char* const result_phrases[RESULT_PHRASE_COUNT];
extern WindowBox result_hero_box;

// Builds the report text of the list into out (at most size - 1 bytes, whole lines only) and
// plays the entries' sounds; the number of entries read.
int report_build(std::span<const uint16_t> list, char* out, std::size_t size);
// 0 running, 1 done: builds and shows the report of the list.
int TALK_ResultReport(std::span<const uint16_t> list);
void RESULT_Reset();
void RESULT_HeroWinDisp();
// Redraws the commander result window when the unit differs from the one shown last.
void RESULT_HeroWinUnit(uint8_t unit);
