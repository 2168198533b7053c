#pragma once
// A spell's effect on every hit-marked unit: damage, drains, statuses, support, heals, the cannon
// band and the self-destruct; the trial mode scores without changing a unit.
#include <cstdint>

struct UnitRecord;

// Mode 0 a trial that only scores, 1 a unit's cast that also writes the result list, 2 a
// scripted cast.
int MAG_Exec(uint8_t caster, uint8_t spell, uint8_t mode);
// Clears Sleep and Confuse and both of their counters.
void MAG_SleepClear(uint8_t unit);
// Nearness of the other sides' units (only spell casters with MP when casters_only is set).
uint8_t MAG_ThreatCount(uint8_t unit, uint8_t casters_only);

// The result list: entries {unit, member, signed amount} from the start of unit_move_plans,
// ended by 255. The amount is the HP (or MP) lost, negative for a gain; status spells give 0 for
// success and -1 for failure.
constexpr int SPELL_RESULT_MAX = (52 * 9 + 2);
uint8_t* spell_result_list();

// A status flag's 4-bit turn counter (two to a byte, the first of a byte in the low nibble).
int status_counter(const UnitRecord& unit, uint32_t flag);
void status_counter_set(UnitRecord& unit, uint32_t flag, int n);
// The status a status or support spell sets, 0 for other spells.
uint32_t spell_status_flag(int spell);
