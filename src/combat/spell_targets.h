#pragma once
// Casting ranges and areas on range_grid, and the hit marks of the units an area reaches.
#include <cstdint>

struct UnitRecord;

// Bits of a unit's computer-play byte (ai_params[0]).
enum : uint8_t {
    AI_PROTECTED = 0x02,  // never strikes, is spared by units with AI_RESPECTS_PROTECTED
    AI_RESPECTS_PROTECTED = 0x04,
    AI_NO_MP_COST = 0x08,
};

// True when unit a spares unit d: a respects the protected and d is protected.
bool unit_spares(const UnitRecord& a, const UnitRecord& d);

// One-turn skill flags in turn_effects.
enum : int {
    TURN_HIDE = 2,     // allies may be chosen as spell targets while planning
    TURN_BERSERK = 3,  // targets like a Confused unit
    TURN_CHAIN = 5,    // spell costs x 1.2
};

// Range + half the spell level + the items' range bonus.
int8_t MAG_RangeGet(uint8_t unit, uint8_t spell);
// 0 for areas of 128 and above; else area + half the spell level + the items' area bonus - 1.
int8_t MAG_AreaGet(uint8_t unit, uint8_t spell);
// Marks the unit's casting range in range_grid (spell 58 also collects its targets).
void MAG_RangeMark(uint8_t unit, uint8_t spell);
// Clears every unit's hit marks, marks the area around the target cell and the units it hits.
void MAG_AreaMark(uint8_t caster, uint8_t spell, uint8_t x, uint8_t y);
// Sets the hit marks of the units inside the marked cells.
void MAG_TargetCollect(uint8_t caster, uint8_t spell);
// Marks the member's footprint cells.
void MAG_MemberMark(uint8_t unit, uint8_t member);
// The member's footprint cells that are marked; with water only those on water or riverside,
// and none for an airborne member.
uint8_t MAG_CellCount(uint8_t unit, uint8_t member, uint8_t water);
// 2 when the spell may be aimed at the cell, 0 when not.
uint8_t MAG_TargetCheck(uint8_t caster, uint8_t spell, uint8_t x, uint8_t y);

// True when the member flies: the commander's class (or monster class), or the troop class.
bool member_airborne(const UnitRecord& unit, int member);
// True while the unit picks its targets without regard to sides (Confused or berserk).
bool caster_unruly(const UnitRecord& unit);
