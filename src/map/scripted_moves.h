#pragma once
// Units moved and animated by scenario events outside the battle rules, and free marker sprites.
#include <cstdint>

struct ActionSlot;

constexpr int FREE_OBJECT_BASE = 52;

struct EvtMoveWork {
    uint8_t unit;
    uint8_t speed;  // speed code: the script's speed s plus s / 2
    uint8_t step;
    uint8_t vanish;
    uint8_t keep_facing;
    uint8_t unused;
    int16_t target_x;  // console pixels
    int16_t target_y;
    int32_t pos_x;  // 16.16 console pixels
    int32_t pos_y;
};

struct EvtAnimWork {
    uint8_t subject;  // unit 0..51, or 52 + n for free sprite object n
    uint8_t speed;
    uint8_t unused[2];
    int16_t target_x;
    int16_t target_y;
    int32_t pos_x;
    int32_t pos_y;
    uint8_t frame_base;
    uint8_t colour_bank;
    uint8_t width;
    uint8_t height;
    uint8_t frame_count;
    uint8_t frame;
    uint8_t frame_timer;
};

// One frame's step of a 16.16 position toward a whole-pixel target at a speed code; the
// direction bits moved (1 +x, 2 -x, 4 +y, 8 -y).
int evt_step_toward(int32_t* x, int32_t* y, int tx, int ty, int speed);

void UNIT_EvtUnitMovSet(uint8_t unit, int x, int y, uint8_t speed, uint8_t vanish,
                        uint8_t keep_facing);
void UNIT_EvtUnitMovAct(ActionSlot* slot);
void UNIT_EvtUnitAnmSet(uint8_t unit, uint8_t frame_base, uint8_t colour_bank, uint8_t width,
                        uint8_t height, uint8_t frame_count);
ActionSlot* UNIT_EvtObjAnmSet(uint8_t n, uint8_t frame_base, uint8_t colour_bank, uint8_t width,
                              uint8_t height, uint8_t frame_count, int x, int y);
void UNIT_EvtUnitAnmAct(ActionSlot* slot);
