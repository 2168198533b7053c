#pragma once
// Resolution of a fight between the two units of battle_pair: the figures of both sides strike
// in up to three rounds, then losses and experience are written back into the unit records.
#include <cstdint>

#include "combat/battle_sides.h"

// Per side the figure indices of the living troop figures, in group order then place order.
extern uint8_t living_lists[2][SIDE_FIGURES];
extern int living_counts[2];
// Per side the round (0..2) in which the commander [0] and the troops [1] strike; -1 none.
extern int8_t strike_rounds[2][2];

// Category tables of the strike and defence values.
extern const int8_t atk_match_row[32];
extern const int8_t match_column[32];
extern const int8_t atk_match_table[15][10];
extern const int8_t def_match_row[32];
extern const int8_t def_match_table[14][10];
extern const int8_t facing_row[32];
extern const int8_t facing_percent_table[8][3];

// Set-up, the three rounds and the settlement.
void AT_Resolve();
void AT_Fight();
// 0 when the enemy commander has fallen (or was found fallen), else 1.
int AT_FigureTurn(int figure);
void AT_FigureAttack(int striker, int target);
void AT_Settle();

// 0..n-1 from rand16; 0 for n of 0 or less.
int AT_Random(int n);
int AT_PercentRoll(int percent);
int AT_AtkStanceMod(int stance);
int AT_DefStanceMod(int stance);
