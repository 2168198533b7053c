#pragma once
// Combat, magic and items.
#include <cstddef>
#include <cstdint>

#include "combat/battle_sides.h"
#include "combat/fight.h"
#include "combat/item_store.h"
#include "combat/item_table.h"
#include "combat/map_services.h"
#include "core/core.h"

// Resolves and shows the fight of battle_pair: the 3D battle scene inside this call, or the
// result-panel action AT_OFF_Act.
void AT_OFF_Start();
void AT_OFF_Act(ActionSlot* slot);

// ---- Spells ----

// Marks the unit's casting range in range_grid (spell 58 also collects its targets).
void MAG_RangeMark(uint8_t unit, uint8_t spell);
// Clears every unit's hit marks, marks the area around the target cell and the units it hits.
void MAG_AreaMark(uint8_t caster, uint8_t spell, uint8_t target_x, uint8_t target_y);
// 0 when the spell may not be aimed at the cell, 1 or 2 when it may; reads only.
uint8_t MAG_TargetCheck(uint8_t caster, uint8_t spell, uint8_t map_x, uint8_t map_y);
// The MP the unit would have left after paying the spell; negative when they do not suffice.
// With deduct set the result (at least 0) is stored in the unit's mp.
int MAG_MpCheck(uint8_t unit, uint8_t spell, uint8_t deduct);
// Mode 0 a trial cast that only scores, 1 a unit's cast on the marked targets, 2 a scripted cast.
void MAG_Exec(uint8_t caster, uint8_t spell, uint8_t mode);
// Counts down every unit's timed statuses; once at each turn start.
void MAG_StatusTick();
// Starts MAG_ResultDispAct unless the result list is empty. The list holds entries of three bytes
// (unit, member, signed change) ended by a byte 255.
void MAG_ResultDispStart();
void MAG_ResultDispAct(ActionSlot* slot);

// ---- Computer spell choice ----

// Healing choice for a weak unit (need 1 leader weak, 2 soldiers weak); always leaves an intent.
void MAG_ThinkSelect(uint8_t unit, uint8_t need);
// 1 when it gave the unit a spell intent, 0 when it left the intent alone.
int MAG_ThinkSelectRoll(uint8_t unit, uint8_t force);
// Score of the best target of the spell; above 0 the target cell was written to the out bytes.
int MAG_ThinkTargetEval(uint8_t unit, uint8_t spell, uint8_t* target_x, uint8_t* target_y,
                        uint8_t need);

// ---- Map magic effect ----

// Starts the map effect of cast_spell by the first unit of battle_pair at its target cell.
// Event spell casts: the actions 75..79 with their five operand bytes, and one step of the cast
// sequence in event phases 6..15.
void EVT_SpellCastAction(uint8_t opcode, const uint8_t operands[5]);  // placeholder: combat
void EVT_SpellCastStep();  // placeholder: combat
void EFF_MagicStart();
// Runs the effect one frame; bit 15 is set once it has ended.
uint16_t EFF_MagicMain();
// go non-zero lets a two-part effect go on to its arrival; 1 while it waits for that hand-over.
uint8_t EFF_MagicSummonGo(uint8_t go);

// ---- Spell records ----

constexpr int SPELL_COUNT = 59;

#pragma pack(push, 1)
struct SpellRecord {
    uint8_t range;           // cells around the caster's footprint; 255 not marked by range
    uint8_t area;            // 128 whole unit, 129 single member, below 128 a diamond, 255 none
    uint8_t targets;         // 0x80..0x83 the target rule, 0xFF none
    uint8_t mp_cost;
    uint8_t learning_level;  // 255 never learnt by level
    uint8_t initiative;      // added to the action-order score
    uint8_t element;         // 0 fire .. 6 dark, 7 none
    uint8_t heal;            // 1 for the heal spells 26..31
    char name[13];           // code page 949, zero-padded
};

#pragma pack(pop)

static_assert(sizeof(SpellRecord) == 21);
static_assert(offsetof(SpellRecord, area) == 1);
static_assert(offsetof(SpellRecord, mp_cost) == 3);
static_assert(offsetof(SpellRecord, learning_level) == 4);
static_assert(offsetof(SpellRecord, initiative) == 5);
static_assert(offsetof(SpellRecord, heal) == 7);
static_assert(offsetof(SpellRecord, name) == 8);

extern const SpellRecord spell_table[SPELL_COUNT];

