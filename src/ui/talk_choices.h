#pragma once
// Talk choices: one conversation step of the event script shown, and when it carries choices a
// yes/no question or a list of two to five answers written into the speaker's window with the
// hand pointer beside them. The chosen index goes back to the event interpreter.
#include <cstdint>

struct TalkRecord;

enum : uint8_t {
    TALK_CHOICE_COPY = 0,
    TALK_CHOICE_TALK,
    TALK_CHOICE_SETTLE,
    TALK_CHOICE_DECIDE,
    TALK_CHOICE_YESNO,
    TALK_CHOICE_BUILD,
    TALK_CHOICE_CHOOSE,
    TALK_CHOICE_CLOSE,
};
constexpr uint8_t TALK_NO_CHOICE = 255;
constexpr int TALK_CHOICE_MAX = 5;
constexpr int TALK_ANSWER_TEXT_SIZE = 1024;
constexpr uint16_t TEXT_CODE_UNIT_NAME = 0xF600;

extern uint8_t talk_choice_step;
extern uint8_t talk_choice_cursor;
extern uint8_t talk_choice_chosen;
extern uint8_t talk_choice_yesno_offset;
extern char talk_answer_text[TALK_ANSWER_TEXT_SIZE];

// 0 running, 1 done with out: 0..n-1 for a list, 0 yes or 1 no, 255 for a step without choices.
int TALK_Select(TalkRecord* record, uint8_t* out);
// The line gaps after each answer so that each lands on its cursor row.
int talk_choice_gap(int choices, int answer);
