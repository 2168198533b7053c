#pragma once
// The fight on the field: the per-battle set-up from the input block and the per-frame rules
// (targets, formations, melee, volleys, the special-attack windows, the falling counts and the
// end of the scene). The result is fixed in advance: no count falls below its value after the
// fight.
#include <cstdint>

struct BattleScene;
struct SoldierRecord;

// Troop figures are one per hit point of a soldier, at most this many.
inline constexpr int32_t TROOP_FIGURE_LIMIT = 10;
// A leader's figure count is its hit points, kept within this.
inline constexpr int32_t LEADER_FIGURE_LIMIT = 999;

// Movement mode of a unit or troop category: 2 mounted (13-16), 1 flying (17-19), else 0.
int32_t category_mode(int32_t category);
// Ticks of a category's special attack.
int32_t special_length_for(int32_t category);
// The count soldier record k falls to: its troop's or leader's value after the fight.
int32_t soldier_after_count(const BattleScene& scene, int32_t k);
// Row of the rank-th of n troops with figures: rows centred on row 8, two apart, on the field.
int32_t troop_row(int32_t rank, int32_t n);

// Prepares the scene for one fight from battle_input_block.
void battle_setup(BattleScene& scene, int32_t terrain);
// One frame of rules.
void battle_scene_update(BattleScene& scene);
// The damage of a special attack: side 20 strikes side B, any other value side A.
void battle_troop_count_step(BattleScene& scene, int32_t side);
// Cell x or z of a row or column.
inline float cell_x(int32_t row) { return static_cast<float>((row - 8) * 60); }
inline float cell_z(int32_t col) { return static_cast<float>((col - 9) * 60); }
// The facing angle between the previous and the current facing at the record's step frame.
float facing_angle_of(const SoldierRecord& rec);
// The battle track: started on the first update and restarted when it has stopped and at least
// 500 frames have passed; stopped when the scene finishes.
void battle_scene_music(BattleScene& scene);
