#pragma once
// The unit and hero records, the two tables that hold them, and the new-game reset.
// Both records are stored byte for byte in the save files: their layouts are exact.
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// One of the 52 units of the stage: a commander or monster with up to eight soldiers.
// Member 0 is the leader, members 1..8 the soldiers.
struct UnitRecord {
    uint8_t index;
    uint8_t category;
    uint8_t side;  // 1 player, 2/4/8 the other armies, 3 a story guest
    uint8_t level;
    uint16_t character_id;  // 0..18 a hero; bit 14 a summoned creature
    uint16_t class_code;    // bit 15 a monster class; bit 13 ignored by the tables
    uint16_t carried_item;
    uint8_t equipment[5];
    uint8_t spell_chance;
    uint16_t experience;
    uint16_t next_level_exp;
    uint8_t stance;
    uint8_t formation;
    uint8_t strike_base;
    uint8_t sure_hit;
    uint8_t max_hp;
    uint8_t leader_resist[7];
    uint8_t base_at;
    uint8_t base_df;
    uint8_t hp_base;
    uint8_t mp_base;
    uint8_t at;
    uint8_t df;
    uint8_t movement;
    uint8_t rest_recovery;
    uint8_t leader_sprite;
    uint8_t soldier_sprite;
    uint8_t leader_combat_kind;
    uint8_t soldier_combat_kind;
    uint32_t spells[2];
    uint32_t abilities;
    uint8_t magic_bonus;
    uint8_t soldier_count;
    uint8_t command_at;
    uint8_t command_df;
    uint16_t troop_class;  // 0xFFFF none
    uint8_t mp;
    uint8_t max_mp;
    uint8_t soldier_resist[7];
    uint8_t alive_mask;
    uint32_t flags;
    uint8_t status_counters[6];
    uint8_t leader_hit;
    uint8_t soldier_hit;
    uint8_t ai_params[8];
    uint8_t turn_effects[6];
    uint8_t hp[9];
    uint8_t cell_x[9];
    uint8_t cell_y[9];
    uint8_t facing[9];  // 0 +x, 1 -x, 2 +y, 3 -y
    uint8_t leader_size;
    uint8_t soldier_size;
    uint8_t spell_levels[32];  // a nibble per spell id, odd ids in the high nibble
    uint8_t intent;
    uint8_t intent_code;
    uint8_t intent_args[2];
    uint8_t waypoints[4][2];
    int16_t defeater;
    uint8_t move_dirs;
    uint8_t turn_scratch;
};

// The persistent record of one of the 19 named heroes.
struct HeroRecord {
    uint16_t class_code;
    uint16_t experience;
    uint8_t level;
    uint8_t equipment[5];
    int8_t troop_limit;
    uint8_t rest_recovery;
    uint8_t command_at;
    uint8_t command_df;
    uint8_t base_at;
    uint8_t base_df;
    uint8_t hp_base;
    uint8_t mp_base;
    uint8_t move_bonus;
    uint8_t sure_hit;
    uint8_t strike_bonus;
    uint8_t times_down;
    uint16_t kills;
    uint32_t resist_bonus;  // seven 4-bit bonuses, 4 percent a step
    uint32_t troop_kinds;
    uint32_t group_counters;
    uint32_t spells[2];
    uint32_t class_spells[2];
    uint8_t spell_levels[32];
    uint32_t abilities;
    uint32_t class_options;
};

// A commander class row of class_table.
struct ClassRecord {
    uint16_t row;
    uint8_t category;
    uint8_t movement;
    uint16_t gold_value;
    uint16_t exp_value;
    uint8_t resist_row;
    uint8_t size;
    uint8_t combat_kind;
    uint8_t strike_base;
    uint8_t troop_limit_step;
    uint8_t exp_base;
    uint8_t hp_percent;
    uint8_t mp_percent;
    uint8_t growth[6];  // command AT, command DF, AT, DF, HP base, MP base
    uint8_t unread_22[2];
    uint8_t draw_layer;
    uint8_t unread_25;
    uint8_t spell_row;
    uint8_t ability_row;
    uint8_t troop_row;
    uint8_t zero[3];
};

// A soldier troop row of troop_class_table.
struct TroopClassRecord {
    uint16_t row;
    uint8_t category;
    uint8_t movement;
    uint16_t unread_4;
    uint16_t exp_value;  // of one soldier's 10 HP
    uint8_t resist_row;
    uint8_t size;
    uint8_t combat_kind;
    uint8_t unread_11;
    uint8_t hire_cost;  // money units per soldier
    uint8_t zero_13;
    uint8_t command_at_bonus;
    uint8_t command_df_bonus;
    uint8_t rest_recovery;
    uint8_t figure_hp;
    uint8_t draw_layer;
    uint8_t zero_19;
};

// A monster row of monster_class_table (class codes with bit 15).
struct MonsterClassRecord {
    uint16_t row;
    uint8_t category;
    uint8_t movement;
    uint16_t gold_value;
    uint16_t exp_value;
    uint8_t resist_row;
    uint8_t size;
    uint8_t combat_kind;
    uint8_t strike_base;
    uint8_t hp_percent;
    uint8_t mp_percent;
    uint8_t growth[6];      // AT, DF, command AT, command DF, HP base, MP base
    uint16_t summon_troop;  // troop class of a summoned creature's soldiers
    uint8_t summon_soldiers;
    uint8_t draw_layer;
    uint8_t spell_row;
    uint8_t ability_row;
    uint8_t zero[2];
};

#pragma pack(pop)

static_assert(sizeof(UnitRecord) == 184);
static_assert(offsetof(UnitRecord, category) == 0x01);
static_assert(offsetof(UnitRecord, side) == 0x02);
static_assert(offsetof(UnitRecord, level) == 0x03);
static_assert(offsetof(UnitRecord, character_id) == 0x04);
static_assert(offsetof(UnitRecord, class_code) == 0x06);
static_assert(offsetof(UnitRecord, carried_item) == 0x08);
static_assert(offsetof(UnitRecord, spell_chance) == 0x0f);
static_assert(offsetof(UnitRecord, next_level_exp) == 0x12);
static_assert(offsetof(UnitRecord, stance) == 0x14);
static_assert(offsetof(UnitRecord, formation) == 0x15);
static_assert(offsetof(UnitRecord, strike_base) == 0x16);
static_assert(offsetof(UnitRecord, sure_hit) == 0x17);
static_assert(offsetof(UnitRecord, leader_resist) == 0x19);
static_assert(offsetof(UnitRecord, hp_base) == 0x22);
static_assert(offsetof(UnitRecord, mp_base) == 0x23);
static_assert(offsetof(UnitRecord, at) == 0x24);
static_assert(offsetof(UnitRecord, df) == 0x25);
static_assert(offsetof(UnitRecord, rest_recovery) == 0x27);
static_assert(offsetof(UnitRecord, command_at) == 0x3a);
static_assert(offsetof(UnitRecord, command_df) == 0x3b);
static_assert(offsetof(UnitRecord, mp) == 0x3e);
static_assert(offsetof(UnitRecord, max_mp) == 0x3f);
static_assert(offsetof(UnitRecord, soldier_hit) == 0x53);
static_assert(offsetof(UnitRecord, soldier_size) == 0x87);
static_assert(offsetof(UnitRecord, intent_code) == 0xa9);
static_assert(offsetof(UnitRecord, intent_args) == 0xaa);
static_assert(offsetof(UnitRecord, equipment) == 0x0a);
static_assert(offsetof(UnitRecord, experience) == 0x10);
static_assert(offsetof(UnitRecord, max_hp) == 0x18);
static_assert(offsetof(UnitRecord, base_at) == 0x20);
static_assert(offsetof(UnitRecord, movement) == 0x26);
static_assert(offsetof(UnitRecord, spells) == 0x2c);
static_assert(offsetof(UnitRecord, abilities) == 0x34);
static_assert(offsetof(UnitRecord, soldier_count) == 0x39);
static_assert(offsetof(UnitRecord, troop_class) == 0x3c);
static_assert(offsetof(UnitRecord, soldier_resist) == 0x40);
static_assert(offsetof(UnitRecord, alive_mask) == 0x47);
static_assert(offsetof(UnitRecord, flags) == 0x48);
static_assert(offsetof(UnitRecord, status_counters) == 0x4c);
static_assert(offsetof(UnitRecord, leader_hit) == 0x52);
static_assert(offsetof(UnitRecord, ai_params) == 0x54);
static_assert(offsetof(UnitRecord, turn_effects) == 0x5c);
static_assert(offsetof(UnitRecord, hp) == 0x62);
static_assert(offsetof(UnitRecord, cell_x) == 0x6b);
static_assert(offsetof(UnitRecord, cell_y) == 0x74);
static_assert(offsetof(UnitRecord, facing) == 0x7d);
static_assert(offsetof(UnitRecord, leader_size) == 0x86);
static_assert(offsetof(UnitRecord, spell_levels) == 0x88);
static_assert(offsetof(UnitRecord, intent) == 0xa8);
static_assert(offsetof(UnitRecord, waypoints) == 0xac);
static_assert(offsetof(UnitRecord, defeater) == 0xb4);
static_assert(offsetof(UnitRecord, turn_scratch) == 0xb7);

static_assert(sizeof(HeroRecord) == 92);
static_assert(offsetof(HeroRecord, level) == 0x04);
static_assert(offsetof(HeroRecord, equipment) == 0x05);
static_assert(offsetof(HeroRecord, troop_limit) == 0x0a);
static_assert(offsetof(HeroRecord, rest_recovery) == 0x0b);
static_assert(offsetof(HeroRecord, command_at) == 0x0c);
static_assert(offsetof(HeroRecord, sure_hit) == 0x13);
static_assert(offsetof(HeroRecord, strike_bonus) == 0x14);
static_assert(offsetof(HeroRecord, times_down) == 0x15);
static_assert(offsetof(HeroRecord, base_at) == 0x0e);
static_assert(offsetof(HeroRecord, move_bonus) == 0x12);
static_assert(offsetof(HeroRecord, kills) == 0x16);
static_assert(offsetof(HeroRecord, resist_bonus) == 0x18);
static_assert(offsetof(HeroRecord, troop_kinds) == 0x1c);
static_assert(offsetof(HeroRecord, group_counters) == 0x20);
static_assert(offsetof(HeroRecord, spells) == 0x24);
static_assert(offsetof(HeroRecord, class_spells) == 0x2c);
static_assert(offsetof(HeroRecord, spell_levels) == 0x34);
static_assert(offsetof(HeroRecord, abilities) == 0x54);
static_assert(offsetof(HeroRecord, class_options) == 0x58);

static_assert(sizeof(ClassRecord) == 32);
static_assert(offsetof(ClassRecord, growth) == 16);
static_assert(offsetof(ClassRecord, draw_layer) == 24);
static_assert(offsetof(ClassRecord, spell_row) == 26);
static_assert(sizeof(TroopClassRecord) == 20);
static_assert(offsetof(TroopClassRecord, hire_cost) == 12);
static_assert(offsetof(TroopClassRecord, figure_hp) == 17);
static_assert(sizeof(MonsterClassRecord) == 28);
static_assert(offsetof(MonsterClassRecord, growth) == 14);
static_assert(offsetof(MonsterClassRecord, summon_troop) == 20);
static_assert(offsetof(MonsterClassRecord, draw_layer) == 23);
static_assert(offsetof(MonsterClassRecord, spell_row) == 24);

// ---- Unit flags ----
enum : uint32_t {
    UNIT_F_AT8 = 0x00000001,
    UNIT_F_AT12 = 0x00000002,
    UNIT_F_DF8 = 0x00000004,
    UNIT_F_DF12 = 0x00000008,
    UNIT_F_QUICK = 0x00000010,
    UNIT_F_RESIST = 0x00000020,
    UNIT_F_SLEEP = 0x00000080,
    UNIT_F_CONFUSE = 0x00000100,
    UNIT_F_ZONE = 0x00000200,
    UNIT_F_MUTE = 0x00000400,
    UNIT_F_DECLINE = 0x00000800,
    UNIT_F_NO_PLAN = 0x00001000,
    UNIT_F_OFF_MAP = 0x00200000,      // taken off the occupancy map until re-placed
    UNIT_F_LEADER_ONLY = 0x00400000,  // soldiers not drawn, placed or counted
    UNIT_F_DYING = 0x00800000,
    UNIT_F_LYING = 0x01000000,
    UNIT_F_NOT_DEPLOYED = 0x02000000,
    UNIT_F_EQUIP_HERO = 0x04000000,
    UNIT_F_ACTED = 0x08000000,
    UNIT_F_DESTROYED = 0x20000000,
    UNIT_F_GONE = 0x40000000,
    UNIT_F_EMPTY = 0x80000000,
    UNIT_OUT_OF_PLAY = 0xE2000000,
    UNIT_OUT_OF_PLAY_OR_LYING = 0xE3000000,
};

// Abilities read by the unit rules.
enum : uint32_t {
    UNIT_AB_ALT_MOVE = 0x40,
    UNIT_AB_LEADER_REGEN = 0x100,
    UNIT_AB_SOLDIER_REGEN = 0x200,
    UNIT_AB_MOVE5 = 0x400,
};

constexpr int UNIT_MAX = 52;
constexpr int HERO_MAX = 19;
constexpr uint16_t NO_TROOP = 0xFFFF;
constexpr uint16_t SUMMON_ID_BIT = 0x4000;

extern UnitRecord unit_table[UNIT_MAX];
extern HeroRecord hero_table[HERO_MAX];
// The new-game values of hero_table, read from the rule tables.
extern const HeroRecord (&hero_table_initial)[HERO_MAX];
extern const uint8_t member_bit_table[9];

extern uint8_t event_counter_a;
extern uint8_t event_counter_b;
// One byte per hero 1..5, kept inside game_flags.
constexpr int HERO_EVENT_VALUES_OFFSET = 0x26A;
// The main hero's class-group order (row 0 of hero_class_paths, entries swapped by events).
extern uint8_t main_hero_class_path[8];

// True for a unit whose character id names a hero record (summoned creatures never do).
inline bool unit_is_hero(const UnitRecord& u) { return u.character_id < HERO_MAX; }
// The index in unit_table of a record, 255 for a pointer outside the table.
inline uint8_t unit_index_of(const UnitRecord* u) {
    if (u >= unit_table && u < unit_table + UNIT_MAX) return static_cast<uint8_t>(u - unit_table);
    return 255;
}
inline bool unit_is_monster(const UnitRecord& u) { return (u.class_code & 0x8000) != 0; }
// True when the unit has soldiers (members 1..soldier_count); a troop class alone is not enough.
bool unit_has_soldiers(const UnitRecord& u);

void UNIT_GameInit();
void UNIT_TableClear();
