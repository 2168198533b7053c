#pragma once
// Troop hiring in the preparation: a commander's soldiers hired and dismissed for money, another
// troop type chosen among those the hero has unlocked, and a class change on the spot when the
// type needs another class. Also the rule of which troop types a hero may lead.
#include <cstdint>

struct WindowBox;

// Steps of merc_state.step.
enum : uint16_t {
    MERC_WAIT_0 = 0,
    MERC_WAIT_1 = 1,
    MERC_WAIT_2 = 2,
    MERC_BUILD = 3,
    MERC_MENU = 4,
    MERC_LEAVE = 5,
    MERC_COUNT_BUILD = 6,
    MERC_COUNT_INPUT = 7,
    MERC_COUNT_LEAVE = 8,
    MERC_TYPE_BUILD = 9,
    MERC_TYPE_INPUT = 10,
    MERC_OFFERS = 13,
    MERC_CLASS_CHANGE = 14,
    MERC_CLASS_CHANGED = 15,
    MERC_OFFER_SINGLE = 16,
    MERC_OFFER_CHOICE = 17,
};

// Results of MERC_TroopCheck.
enum : int16_t {
    TROOP_LOCKED = 0,
    TROOP_OTHER_CLASS = 1,
    TROOP_LEADABLE = 2,
};

constexpr int MERC_TYPE_LIST_SIZE = 32;
constexpr int MERC_TYPE_ROWS = 5;
constexpr int16_t MERC_TYPE_NONE = 0x7FFF;
// A hero has at most seven class-change choices besides the present class.
constexpr int MERC_OFFER_LIMIT = 7;
constexpr int UNIT_CATEGORY_COUNT = 30;
constexpr int SOLDIER_LIMIT = 8;
constexpr int TROOP_LIMIT_FLOOR = 4;
// Pointer rectangle of the face: a left click there counts as Right.
constexpr int MERC_FACE_LEFT = 61, MERC_FACE_RIGHT = 189, MERC_FACE_TOP = 61,
              MERC_FACE_BOTTOM = 222;

struct MercState {
    uint16_t step;
    uint8_t menu_cursor, count_cursor, type_cursor;
    uint8_t type_count, type_page, type_index;
    uint16_t offers[MERC_OFFER_LIMIT];
    uint8_t offer_count, offer_cursor;
    uint16_t chosen_class;
    int16_t chosen_type;
    int32_t money_display;  // money x 10 while the count screen runs
    int32_t soldier_price;  // x 10
    uint8_t shown_count, troop_limit;
    int32_t troop_at, troop_df;
};
extern MercState merc_state;
// The troop types MERC_TypeListMake found, MERC_TYPE_NONE past its end.
extern int16_t merc_type_list[MERC_TYPE_LIST_SIZE];

// Per commander category, the four troop categories it can lead (-1 none).
extern const int8_t category_troop_table[UNIT_CATEGORY_COUNT][4];

extern WindowBox merc_summary_box;
extern WindowBox merc_menu_box;
extern WindowBox merc_troop_box;
extern WindowBox merc_count_menu_box;
extern WindowBox merc_count_box;
extern WindowBox merc_type_frame_box;
extern WindowBox merc_offer_box;

void MERC_Init();
// One frame of the screen for the unit: 1 when the player leaves (out byte 0), else 0.
int MERC_Main(uint8_t unit);
// 0 when an argument is -1, the hero has not unlocked the troop code or it is no troop of the
// table; 2 when the class can lead it; 1 when it needs another class.
int16_t MERC_TroopCheck(int character_id, int class_code, int troop_code);
// Leadable types by falling attack, then the unlocked types the class cannot lead in code order;
// their number.
int MERC_TypeListMake(uint8_t unit);
void MERC_TypeListDraw(uint8_t unit, int page);
void MERC_TypePageSet(uint8_t unit, int page);
void MERC_TroopWinSet(uint8_t unit);
void MERC_CountWinSet(uint8_t unit);
void MERC_MenuTextSet();
void MERC_CountTextSet();
void MERC_KeyTextSet();
void MERC_SoldierDraw(uint8_t unit, int count);
// True when the unit's accessory raises the troop limit to eight.
bool MERC_TroopLimitItemCheck(uint8_t unit);
// The most soldiers the unit may lead: 4..8.
int merc_troop_limit(uint8_t unit);
void PREP_UnitSummarySet(uint8_t unit);
// "로 클래스 체인지 합니다．", after a class's name: the class change's offer and its confirmation.
extern const char* const merc_text_class_change;
