#pragma once
// The magic-effect engine: a pool of 50 effect objects moved by per-tick handlers and drawn by
// small animation scripts, the driver that plays the effect of the cast spell on the map, the
// target search over the marked area and the drawing of effect sprites.
#include <cstdint>
#include <initializer_list>

using EffectHandler = void (*)(int slot);

struct EffectObject {
    EffectHandler handler;  // null: no handler
    int32_t x, y;           // 16.16 map pixels
    int32_t scale_x, scale_y;
    int32_t target_x, target_y;
    int32_t velocity_x, velocity_y;
    int16_t angle;
    const int16_t* script;  // null: nothing drawn
    int16_t counter;
    uint8_t phase;
    uint8_t timer;
};

struct EffectSprite {
    uint16_t colour;  // 576 and above a large sprite, handed on less 64
    uint16_t source;
    int16_t width;
    int16_t height;
    int8_t flags;  // bits 0-3 anchor; 0x10 mode word 0x980; 0x20 control word 2
};

struct EffectKind {
    EffectHandler handler;  // null: the family is not built, the effect ends at once
    uint8_t centre_mode;    // 0 the member on the centre, 1 the centre cell, 2 the target unit
    // Frames a half of the effect may run before its objects are cleared (its family's longest
    // play with room to spare), so no effect can hold the game for ever.
    uint16_t frame_bound = 0;
};

struct EffectPoint {
    int32_t x;
    int32_t y;
};

constexpr int EFFECT_OBJECTS = 50;
constexpr int EFFECT_KINDS = 38;
constexpr int EFFECT_SPRITES = 336;
constexpr int EFFECT_KIND_OF_SPELL_SIZE = 64;
constexpr int32_t EFFECT_ONE = 0x10000;

// Modes of EFF_ObjSet besides an animation script.
enum : int {
    EFF_SET_SCRIPT = 0,
    EFF_SET_TARGET = 1,  // only the target becomes effect_point
    EFF_SET_COPY = 2,    // position, target and scales from object -unit
};

// Driver states.
enum : int8_t {
    EFF_STATE_START = 0,
    EFF_STATE_SPAWN = 2,
    EFF_STATE_RUN = 3,
    EFF_STATE_WAIT = 4,
    EFF_STATE_ARRIVAL = 5,
    EFF_STATE_ARRIVAL_SPAWN = 7,
    EFF_STATE_ARRIVAL_RUN = 8,
    EFF_STATE_DONE = -1,
};

extern EffectObject effect_objects[EFFECT_OBJECTS];
extern const int8_t effect_kind_of_spell[EFFECT_KIND_OF_SPELL_SIZE];
extern EffectKind effect_kind_table[EFFECT_KINDS];
// The handler that takes object 0 again for the arrival half of a summon, teleport or
// relocation; null while that family is not built.
extern EffectHandler effect_arrival_handler;
extern const EffectSprite (&effect_sprite_table)[EFFECT_SPRITES];
extern const uint8_t flash_field[EFFECT_KINDS];
extern const uint8_t flash_factor[EFFECT_KINDS];
extern const uint8_t flash_colour[EFFECT_KINDS];

extern int8_t effect_kind;
extern int8_t effect_state;
extern EffectPoint effect_centre;
extern EffectPoint effect_point;
extern uint8_t effect_found[2];  // unit, member
extern int32_t effect_radius;    // cells << 19
extern uint8_t effect_caster_side;
extern uint16_t effect_hit_marks[52];
extern EffectPoint effect_saved_scroll;
extern EffectPoint effect_scroll_target;
extern int8_t effect_shake_state;
extern int8_t effect_shake_amp;
struct EffectSpiral {
    int32_t x, y;  // the cell of the last step
    int32_t ring;
    int32_t step;
};
extern EffectSpiral effect_spiral;
extern int8_t effect_quadrant;
extern int8_t effect_count;

// ---- Driver ----
void EFF_MagicStart();
// One frame; -1 when the effect has ended, 4 while it waits for the hand-over, else the state.
int16_t EFF_MagicMain();
// go non-zero moves the driver to the arrival half; 1 while it waits in state 4, else 0.
uint8_t EFF_MagicSummonGo(uint8_t go);

// ---- Services of the kind handlers ----
// The handler argument that leaves the object's handler, phase and timer as they are.
void EFF_KeepHandler(int slot);
// The handler of a family that is not built: the object ends on its first tick.
void EFF_EndAtOnce(int slot);
void EFF_ObjSet(int slot, int unit, int member, EffectHandler handler, int mode,
                const int16_t* script = nullptr);
void EFF_ObjCopy(int source, int destination);
int EFF_FreeSlot();
int EFF_FreeCount();
int EFF_ObjArrived(int slot);
void EFF_ObjRandomPoint(int slot);
void EFF_MemberPos(int unit, int member);
int EFF_MemberAt();
int EFF_SpiralStep();
int EFF_SpiralHitCheck(int want);
int EFF_TargetNext(int want);
void EFF_RandomAreaPoint();
int EFF_MemberInRows(int unit, int member);
int EFF_MemberInView(int unit, int member);
int EFF_MemberAlive(int unit, int member);
int32_t EFF_TargetSize();
void EFF_ShakeSet(int amplitude);
int EFF_ScrollReached();
void EFF_Flash(int slot);
int16_t EFF_Approach16(int16_t value, int16_t goal, int16_t step);
int32_t EFF_Approach32(int32_t value, int32_t goal, int32_t step);
void EFF_SpriteDraw(EffectPoint position, int sprite, int16_t angle, EffectPoint scale,
                    int priority);
void EFF_SearchReset();
void EFF_GraphicsUnpack();
// Runs the object's animation script for one frame.
void EFF_ScriptRun(int slot);

// 1 when the cell is on the map and marked in the range grid.
int EFF_CellMarked(int x, int y);
// Whole degrees as a 16-bit angle (d x 65536 / 360, truncated).
constexpr int32_t EFF_Degrees(int32_t d) {
    return static_cast<int32_t>(static_cast<int64_t>(d) * 65536 / 360);
}
// A random whole number of degrees span x rand16 / 65536 (so below span / 2), as an angle.
int16_t EFF_RandomAngle(int32_t span);
// The top of the view in 16.16 map pixels.
int32_t EFF_ViewTop();
// The footprint size of a member in 16.16 pixels (0 for no unit).
int32_t EFF_MemberSize(int unit, int member);
// Frames the current half of the effect has run.
extern uint16_t effect_frames;

// An animation script built at compile time: words appended by op(), ended by end().
template <int N>
struct EffectScript {
    int16_t w[N]{};
    int n = 0;
    constexpr EffectScript& op(std::initializer_list<int> words) {
        for (int v : words) w[n++] = static_cast<int16_t>(v);
        return *this;
    }
    constexpr EffectScript& end() { return op({-1}); }
};

// Draws past the last attempt of EFF_RandomAreaPoint take the centre; calls of
// EFF_ScrollReached with the view standing still that count as arrived.
constexpr int EFF_RANDOM_POINT_TRIES = 64;
constexpr int EFF_SCROLL_STALL_CALLS = 24;
