#pragma once
// The battle tables of one fight between two units: per side the values the fight uses, the
// commander group and one group per soldier, and the fighting figures; filled from battle_pair.
#include <cstddef>
#include <cstdint>
#include <memory>

// Heap blocks of the fight: per side the nine-group table, and the 162-figure table.
constexpr size_t BATTLE_GROUP_TABLE_BYTES = 990;
constexpr size_t BATTLE_FIGURE_TABLE_BYTES = 26082;

extern std::unique_ptr<uint8_t[]> battle_groups[2];
extern std::unique_ptr<uint8_t[]> battle_figures;

// Allocates and zero-fills the three battle tables; 0, or -1 when an allocation failed.
int AT_AllocTables();
void AT_FreeTables();
// Fills both fighting sides from battle_pair and battle_terrain.
void AT_SetupSides();

constexpr int BATTLE_GROUPS = 9;
constexpr int BATTLE_FIGURES = 162;
constexpr int SIDE_FIGURES = 81;
constexpr int GROUP_MAX_FIGURES = 10;
constexpr uint16_t BATTLE_NO_CLASS = 0xFFFF;
// Attack types with a row in the strike-pattern table; type 35 marks a unit that never strikes.
constexpr int STRIKE_PATTERN_ROWS = 35;
constexpr uint8_t ATTACK_TYPE_NO_STRIKES = 35;

// BattleSide flags.
enum : uint32_t {
    SIDE_F_SUMMONED = 1u << 19,
    SIDE_F_MONSTER = 1u << 21,
    SIDE_F_DRAIN = 1u << 22,
    SIDE_F_DOUBLE_EXP = 1u << 23,
    SIDE_ROUND_SHIFT = 24,  // two bits each: commander at 24, troops at 26
    SIDE_STANCE_SHIFT = 28,
};

// BattleFigure flags.
enum : uint32_t {
    FIG_F_SIDE = 1u << 0,
    FIG_F_TROOP = 1u << 1,
    FIG_F_IN_PLAY = 1u << 31,
};

struct BattleSide {
    uint32_t flags;
    int8_t weapon_element;  // 0..6, -1 none
    uint8_t resistances[7];
    uint8_t unit;
    uint8_t category;
    uint8_t level;
    uint8_t sure_hit;
    uint8_t group_count;
    uint8_t terrain_defence;
    uint8_t magic;
    uint8_t summoner;  // unit index of a summoned monster's summoner; 255 not found
    uint16_t class_code;
    uint16_t troop_class_code;  // BATTLE_NO_CLASS without troop figures
    uint32_t attack_kind_word;
    int16_t attack[2];  // [0] commander, [1] troops
    int16_t defence[2];
    uint8_t attack_type[2];
    int16_t figure_max[2];
    uint16_t strikes[2][2];  // by [striker is troop][target is troop]
    uint16_t hits[2][2];
};

// One group of figures: group 0 the commander, groups 1..8 the soldiers that have hit points.
struct BattleGroup {
    uint8_t figure_count;
    uint8_t figures[GROUP_MAX_FIGURES];  // indices into the figure table
    uint16_t code;                       // class or troop class code
    uint8_t max_figures;
    uint8_t facing;
    uint8_t member;  // the unit member (0 leader, 1..8 soldier) the group was made from
};

struct BattleFigure {
    uint32_t flags;
    uint8_t group;
    uint8_t index;
    int16_t strikes_left;
    uint8_t facing;  // 0 +x, 1 -x, 2 +y, 3 -y
    int16_t hp;
    int16_t pending;  // damage (negative) of the current round, applied at its end
};

// The records live in the heap blocks, which the allocator aligns for any type.
static_assert(sizeof(BattleGroup) * BATTLE_GROUPS <= BATTLE_GROUP_TABLE_BYTES);
static_assert(sizeof(BattleFigure) * BATTLE_FIGURES <= BATTLE_FIGURE_TABLE_BYTES);

extern BattleSide battle_sides[2];
// Per side the sums of the equipped items' stat codes 39 and 40.
extern int16_t kind_attack_bonus[2][2];

extern const uint32_t attack_kind_words[4];
// Per attack type 0..34: (t[0], t[1], t[2], t[3]).
extern const uint8_t strike_pattern_table[STRIKE_PATTERN_ROWS][4];
// First byte of each strike pattern pair.
extern const uint8_t strike_pattern_pairs[34];

// The tables of the heap blocks (valid between AT_AllocTables and AT_FreeTables).
inline BattleGroup* battle_group_table(int side) {
    return reinterpret_cast<BattleGroup*>(battle_groups[side].get());
}
inline BattleFigure* battle_figure_table() {
    return reinterpret_cast<BattleFigure*>(battle_figures.get());
}

// Quotient truncated toward zero; the remainder takes the dividend's sign. Divisor or dividend 0
// gives 0 and remainder 0.
int AT_Div(int divisor, int dividend, int* remainder_out = nullptr);
// dividend / divisor as 16.16; 0 when either is 0.
int AT_FixedDiv(int divisor, int dividend);
