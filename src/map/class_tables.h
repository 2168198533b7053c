#pragma once
// The read-only rule tables of the units: class, troop and monster rows and the rows they point
// into, category tables, move costs, terrain bonuses, stance and formation tables and the
// per-hero class paths. They are parsed once from the text tables compiled into the program.
#include <cstdint>
#include <string_view>
#include <vector>

#include "map/unit_records.h"

constexpr int CLASS_ROWS = 236;
constexpr int TROOP_ROWS = 168;
constexpr int MONSTER_ROWS = 21;
constexpr int RESIST_ROWS = 121;
constexpr int CLASS_SPELL_ROWS = 56;
constexpr int CLASS_ABILITY_ROWS = 22;
constexpr int CLASS_TROOP_ROWS = 138;
constexpr int NPC_BASE_ROWS = 20;
constexpr int MOVE_TYPES = 16;
constexpr int TERRAIN_KINDS = 28;
constexpr int TERRAIN_BONUS_ROWS = 16;
constexpr uint16_t MOVE_IMPASSABLE = 32767;

extern ClassRecord class_table[CLASS_ROWS];
extern TroopClassRecord troop_class_table[TROOP_ROWS];
extern MonsterClassRecord monster_class_table[MONSTER_ROWS];
extern uint8_t resistance_rows[RESIST_ROWS][7];
extern uint8_t class_spell_rows[CLASS_SPELL_ROWS][8];
extern uint8_t class_ability_rows[CLASS_ABILITY_ROWS][4];
extern uint8_t class_troop_rows[CLASS_TROOP_ROWS][2];
extern uint8_t category_stat_row[32];
extern int8_t npc_base_rows[NPC_BASE_ROWS][8];
extern uint8_t category_move_type[32];
extern uint16_t move_cost_table[MOVE_TYPES][TERRAIN_KINDS];
extern uint8_t terrain_bonus_row[32];
extern int8_t terrain_bonus_table[TERRAIN_BONUS_ROWS][TERRAIN_KINDS];
extern int8_t hero_min_growth[NPC_BASE_ROWS][8];
extern uint8_t hero_class_paths[HERO_MAX][8];
extern int16_t hero_class_lists[HERO_MAX][32];
extern int16_t hero_troop_lists[HERO_MAX][32];
extern int16_t hero_class_sprite_reload[HERO_MAX][32];
extern uint8_t hero_equipment_class[HERO_MAX];

extern const int32_t stance_percent_table[3][3];
extern const int8_t formation_offsets[5][8][2];

// The unit's spells become the ids of a class spell row (up to 8, ended by 255; ids of 64 or more
// are skipped), its abilities the bits of a class ability row (up to 4, ended by 255; 32 or more
// skipped).
void unit_spells_from_row(UnitRecord& u, uint8_t row);
void unit_abilities_from_row(UnitRecord& u, uint8_t row);
// Every integer of a rule table text in order ('#' starts a comment that runs to the end of the
// line; blanks, tabs and line ends separate). False when the text holds anything else or a
// number out of range.
bool rule_table_parse(std::string_view text, std::vector<int64_t>& out);
// Parses the text tables once; later calls do nothing. False when a table was missing or
// malformed (the tables it could not read stay zero).
bool rule_tables_load();

// Table rows by class code, with the flag bits masked off as the index rule says. A code whose
// row lies past its table gives row 0, so data can never index outside a table.
const ClassRecord& class_row(uint16_t class_code);
const MonsterClassRecord& monster_row(uint16_t class_code);
const TroopClassRecord& troop_row(uint16_t troop_class);
// Resistance, spell, ability and troop rows by row number (row 0 past the table).
const uint8_t* resist_row(uint8_t row);
const uint8_t* spell_row(uint8_t row);
const uint8_t* ability_row(uint8_t row);
const uint8_t* troop_kind_row(uint8_t row);
const int8_t* npc_base_row(uint8_t category);
uint8_t category_move_type_of(uint8_t category);
// Common columns of the commander row (class or monster) of a unit's class code.
struct CommanderValues {
    uint8_t category, movement, resist_row, size, combat_kind, strike_base, hp_percent, mp_percent,
        draw_layer, spell_row, ability_row;
    uint16_t gold_value, exp_value;
};
CommanderValues commander_values(uint16_t class_code);
