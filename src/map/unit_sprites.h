#pragma once
// Unit sprites on the map: each unit's sprite sources and sprite modes, their animation, and the
// action that draws every unit with its highlight, figures, status icon and planned action.
#include <cstdint>

struct ActionSlot;
struct Picture16;
struct CharSpriteSet;

// Per unit: the leader's and the soldiers' sprite-source records in the work memory (null none)
// with their colour banks. (This layout is final: the data loader and the pool packing use it.)
// A bank is kept as the sprite table's bank byte; the console colour word takes it x 16.
struct UnitSpriteSource {
    uint8_t* leader;
    uint8_t leader_bank;
    uint8_t* soldier;
    uint8_t soldier_bank;
};

extern UnitSpriteSource unit_sprite_sources[52];

// The key a sprite table is searched by: a class code without bit 13 (which only chooses a colour
// bank), in the commander lists and the summoned creatures' table (whose troop classes keep bit
// 14); a hero troop class without bits 13 and 14 in the hero troop list. Every look-up of a unit's
// sprite source and every comparison of graphic ids uses these two.
constexpr uint16_t sprite_class_key(uint16_t class_code) {
    return static_cast<uint16_t>(class_code & 0xDFFF);
}
constexpr uint16_t sprite_troop_key(uint16_t troop_class) {
    return static_cast<uint16_t>(troop_class & 0x9FFF);
}

// Per unit and half (0 leader, 1 soldiers): the sprite mode (low nibble) and animation set x 16.
extern uint8_t unit_sprite_modes[52][2];
// Per unit a frame counter, and the leader's and the soldiers' animation frame (bit 7 backwards).
extern uint8_t unit_anim_counters[52];
extern uint8_t unit_anim_frames[52][2];
// Per unit 0 none, 1 scripted move, 2 scripted animation; UNIT_Act leaves the leader to the
// scripted action while it is set.
extern uint8_t unit_event_state[52];
// Special-act names, code page 949, by special-act code.
extern const char special_act_names[20][13];

// The animation layout of a sprite-source record.
struct SpriteLayout {
    uint8_t frames;  // frames of the chosen animation set, 1..3
    uint8_t ping_pong;
    int width;  // console pixels
    int height;
};

// The layout of a unit's half; false without a source record.
bool unit_sprite_layout(uint8_t unit, int half, SpriteLayout* out);
// One animation step of a frame byte for a frame count: forward, and back again with ping-pong.
uint8_t sprite_frame_step(uint8_t frame, uint8_t frames, bool ping_pong);
// The cell (animation set, direction group, frame) of a set, or null when the set has no such
// picture.
Picture16* sprite_cell(CharSpriteSet* set, int anim_set, int group, int frame);

// A hero's sprite source in the PC data block: the first entry of its commander list for the
// class, or of the hero troop list for the troop class; false when none matches or the record
// lies outside the block.
bool hero_class_source(uint16_t hero, uint16_t class_code, uint8_t** record, uint8_t* bank);
bool hero_troop_source(uint16_t troop_class, uint8_t** record, uint8_t* bank);

void UNIT_SpDataSet();
void UNIT_SummonSpDataSet();
void UNIT_SpColSet(uint8_t unit, uint8_t member);
void UNIT_SpModeSet(uint8_t unit, uint8_t member, uint8_t mode);
void UNIT_FacingSet(uint8_t unit, uint8_t member, int old_x, int old_y, int new_x, int new_y);
void UNIT_SpColRefresh();
void UNIT_AnimCountReset();
void UNIT_StatusIconDraw(uint8_t unit);
void UNIT_ActStart();
void UNIT_Act(ActionSlot* slot);
