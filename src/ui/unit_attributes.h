#pragma once
// A unit's figures as the screens show them, by attribute code, the display names of characters
// and summons, the class-change choices, the experience gauge, the status-code list and the name
// tables the status screens share.
#include <cstdint>

constexpr int PARAM_CODE_COUNT = 40;

// The attribute numbered code (0..39) of the unit; 0 for any other code or unit index.
unsigned int PARAM_Get(uint8_t unit, int code);
// The cp949 display name of a character or a summon (bit 0x4000); never null.
const char* PARAM_NameGet(uint16_t character_id);
// The n-th (1-based) class the hero unit may change to, or 0xffff.
uint16_t PARAM_ClassChoiceGet(uint8_t unit, int n);
// Draws "EXP " and an eight-cell gauge of value out of max at the screen cell.
void PARAM_ExpGaugeDisp(int8_t x, int8_t y, int max, int value);
// Eight status codes and 0xffff into out; true when any status is set.
bool PARAM_StatusCodeSet(uint8_t unit, uint16_t out[9]);
// Advances the highlight pulse.
void PARAM_ColorPulse();
// Hooks where the page markers belong; nothing to draw on this platform.
void PARAM_MarkReset();
void PARAM_MarkEnable(int on);
void PARAM_MarkPut(int x, int y, int side);

// The code string of the gauge last drawn.
extern uint8_t exp_gauge_codes[16];
// The pulse's grey level and step, and the two console colour words it writes.
extern int pulse_level;
extern int pulse_step;
extern uint16_t pulse_colors[2];

constexpr int SUMMON_NAME_COUNT = 22;
constexpr int CATEGORY_NAME_COUNT = 30;
constexpr int SKILL_NAME_COUNT = 18;
constexpr int SUMMON_SPELL_NAME_COUNT = 42;
constexpr int SHEET_VALUE_COUNT = 64;

// cp949 names: summoned monsters by monster class code & 0x1fff, unit categories, abilities by
// bit, and the summon spells 34..54 (entries 0..20) with the abilities (entries 24..41).
extern const char* const summon_names[SUMMON_NAME_COUNT];
extern const char* const category_names[CATEGORY_NAME_COUNT];
extern const char* const skill_names[SKILL_NAME_COUNT];
extern const char* const summon_spell_names[SUMMON_SPELL_NAME_COUNT];
// The figures a status screen shows, written when it is filled.
extern int32_t sheet_values[SHEET_VALUE_COUNT];
