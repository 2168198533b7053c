/*
 * Shows one-line banners through small state machines that the caller polls until they return 1.
 * Each keeps its step and text in globals, so the text is built once and then passed to MSG_Show
 * on every call. The call in which the message finishes still returns 0; the next one returns 1
 * with the step back at 0.
 */
#include "ui/banners.h"

#include <cstdio>

#include "ui/message_window.h"

uint16_t info_scenario_step = 0;
uint16_t info_turn_step = 0;
uint32_t info_text_step = 0;
char info_scenario_text[32];
char info_turn_text[32];
char info_text_buffer[BANNER_TEXT_SIZE];

namespace {

const char* const scenario_format =
    "\xa3\xd3\xa3\xc3\xa3\xc5\xa3\xce\xa3\xc1\xa3\xd2\xa3\xc9\xa3\xcf\xa1\xa1%d";  // "ＳＣＥＮＡＲＩＯ　%d"
const char* const turn_format = "\xa3\xd4\xa3\xd5\xa3\xd2\xa3\xce %d";  // "ＴＵＲＮ %d"

// Copies at most size - 1 bytes, never the lead byte of a two-byte character without its second.
void copy_cut(char* out, std::size_t size, const char* text) {
    std::size_t n = 0;
    const auto* s = reinterpret_cast<const unsigned char*>(text ? text : "");
    while (s[n]) {
        // With size 100, 49 two-byte characters take 98 bytes; one more single byte fits, but
        // another pair would make 100 and ends the copy. A lead byte at the very end counts as one
        // byte.
        const std::size_t step = (s[n] & 0x80) && s[n + 1] ? 2 : 1;
        if (n + step > size - 1) break;
        n += step;
    }
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<char>(s[i]);
    out[n] = 0;
}

}  // namespace

int INFO_ScenarioDisp(uint8_t scenario) {
    if (info_scenario_step == 0) {
        std::snprintf(info_scenario_text, sizeof info_scenario_text, scenario_format, scenario);
        info_scenario_step = 1;
    }
    if (info_scenario_step == 1) {
        if (MSG_Show(info_scenario_text, BANNER_ROW)) info_scenario_step = 3;
        return 0;
    }
    info_scenario_step = 0;
    return 1;
}

int INFO_TurnDisp(int turn) {
    if (info_turn_step == 0) {
        std::snprintf(info_turn_text, sizeof info_turn_text, turn_format, turn);
        info_turn_step = 1;
    }
    if (info_turn_step == 1) {
        if (MSG_Show(info_turn_text, BANNER_ROW)) info_turn_step = 2;
        return 0;
    }
    if (info_turn_step == 2) info_turn_step = 0;
    return 1;
}

// The first call only copies, so the window first appears on the second.
int INFO_TextDisp(const char* text) {
    switch (info_text_step) {
    case 0:
        copy_cut(info_text_buffer, sizeof info_text_buffer, text);
        info_text_step = 1;
        return 0;
    case 1:
        if (MSG_Show(info_text_buffer, BANNER_ROW)) info_text_step = 2;
        return 0;
    default: info_text_step = 0; return 1;
    }
}

void INFO_Reset() {
    info_scenario_step = 0;
    info_turn_step = 0;
}
