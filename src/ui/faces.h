#pragma once
// Face portraits: two slots, each showing one face picture "bfp%03d.pcx" of "face\\face.qk",
// chosen through the scenario's face table and the face-number texts. A screen calls FACE_Disp
// in every frame in which a face is to be seen; the main loop then draws the slot's picture over
// the window layer. The console face file (at work memory 0x96000) gives each face's header.
#include <cstdint>

struct Picture16;

constexpr int FACE_SLOT_COUNT = 2;
constexpr int FACE_PICTURE_COUNT = 5;
constexpr int FACE_INDEX_COUNT = 256;
constexpr uint16_t FACE_NONE = 0xFFFF;
constexpr uint16_t FACE_HOST = 0xFF00;
constexpr uint16_t FACE_SUMMON_CODE = 0x4000;
constexpr uint8_t FACE_NEUTRAL = 6;
constexpr uint8_t FACE_TALKING = 1;
constexpr uint8_t FACE_SILENT = 2;
// Bytes of a face header the module reads.
constexpr uint32_t FACE_HEADER_SIZE = 36;

// A face the main loop draws with colour key while pending, then clears pending.
struct FaceRequest {
    int32_t x;  // PC pixels
    int32_t y;
    int32_t pending;
};
extern FaceRequest face_requests[FACE_SLOT_COUNT];
// The face pictures; elements 0 and 1 are drawn for face_requests.
extern Picture16 face_pictures[FACE_PICTURE_COUNT];

struct FaceSlot {
    uint16_t last_face;  // FACE_NONE when none is loaded
    uint8_t expression;  // 0..5, or 6 neutral
    uint8_t overlay;
    uint8_t neutral;
    uint8_t talk_mode;  // 1 talking, 2 silent
    uint8_t armed;
    uint16_t delay;
    uint32_t data_offset;  // of the face header in the work memory; 0 none
    uint8_t blink;
    uint8_t mouth;
    uint8_t mouth_rect[4];  // width, height, x, y
};
extern FaceSlot face_slots[FACE_SLOT_COUNT];

struct FaceSlide {
    uint16_t state;  // 0 idle, 1 sliding
    int16_t x;       // console cells of 8 pixels
};
extern FaceSlide face_slides[FACE_SLOT_COUNT];
// Work-memory offsets of each face's header; the file start for faces without their own.
extern uint32_t face_data_offsets[FACE_INDEX_COUNT];

void FACE_Init();
void FACE_OffsetTableSet();
// The index of the first face-table entry with the character code, or -1; face 255 and variant 0
// when there is none.
int FACE_Lookup(uint16_t code, uint16_t* face, uint8_t* variant);
void FACE_Put(uint16_t code, uint8_t expression, int x, int y, int slot);
void FACE_Disp(uint16_t face, uint8_t expression, uint8_t variant, int x, int y, int slot);
// 1 when arrived.
int FACE_SlideA(int mode, uint16_t code);
int FACE_SlideB(int mode, uint16_t code);
// The picture number of a face of the current face set; -1 when the entry is missing or no number.
int face_picture_number(uint16_t face);
