#pragma once
// The battle scene's records: the one scene object, its soldier records and the scene module's
// globals. Scene space: a field cell is 60 units; cell (row, col) has its centre at
// x = (row - 8) x 60, z = (col - 9) x 60; y is up; angles are radians.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

struct ModelPack;
struct Picture16;
class ParticleSystem;
class SpriteParticleSystem;

// A world position in the scene's field order: x, z, then the height y.
struct ScenePoint {
    float x = 0, z = 0, y = 0;
};

inline constexpr int SOLDIER_FIGURES = 10;

// One troop, commander or effect slot of the scene.
struct SoldierRecord {
    int32_t row, col;                // current cell: row 0-15, column 0-17
    int32_t prev_row, prev_col;      // the cell before the last step
    int32_t target_row, target_col;  // the cell walked to
    int32_t probe_row, probe_col;    // the neighbour last tested by the walk
    ScenePoint pos;
    ScenePoint aim;  // effect slots only
    float fig_x[SOLDIER_FIGURES], fig_z[SOLDIER_FIGURES], fig_y[SOLDIER_FIGURES];
    float jitter_x[SOLDIER_FIGURES], jitter_z[SOLDIER_FIGURES];  // melee aim offsets, -5 to 4
    float facing_angle;                                          // drawn facing, radians
    int32_t fig_state[SOLDIER_FIGURES];     // 0 normal, below 0 a hit countdown in frames
    int32_t attack_timer[SOLDIER_FIGURES];  // melee animation frame, 0 idle
    int32_t home_row, home_col;             // walked to when the fighting is over
    int32_t shots;                          // shots of the running volley; 20 stops it
    int32_t facing;                         // direction code 1-8
    int32_t target_dir;                     // direction code 0-8 to the target cell
    int32_t turn_memory, turn_sense, prev_facing;
    int32_t figures;  // figures alive; the leader's hit points for records 20 and 21
    int32_t flash;    // below 0 a hit-flash countdown
    int32_t target;   // record attacked, -1 none
    int32_t mode;     // 0 on foot, 1 flying, 2 mounted
    int32_t step_frame, step_length;
    int32_t engaged;  // next to the target and fighting

    // Draws a random cell, home and target (see scene_records.cpp) and clears the rest.
    SoldierRecord();
    // Everything but the cells to their values after construction.
    void clear();
};

inline constexpr int SCENE_SOLDIERS = 22;  // 0-9 side A troops, 10-19 side B, 20 and 21 leaders
inline constexpr int SCENE_TROOPS = 20;
inline constexpr int LEADER_A = 20, LEADER_B = 21;
inline constexpr int SCENE_EFFECTS = 127;

// The one scene object, created once and kept for the rest of the program.
struct BattleScene {
    std::unique_ptr<ModelPack> model_pack;                   // meshes of the current terrain
    std::unique_ptr<ParticleSystem> point_particles;         // 300; reset, never drawn
    std::unique_ptr<SpriteParticleSystem> sprite_particles;  // 255 smoke puffs, sparks, rings
    int32_t end_countdown = 0;
    int32_t frame = 0;
    int32_t tick = 0;
    int32_t terrain = -1;
    int32_t volley_a_active = 0, volley_b_active = 0;
    int32_t volley_a_count = 0, volley_a_record = -1, volley_b_record = -1, volley_b_count = 0;
    int32_t a_char_id = 0, a_leader_before = 0, a_leader_after = 0, a_category = 0,
            a_troop_class = 0, a_troop_category = 0;
    std::array<int32_t, 10> a_troops_before{}, a_troops_after{};
    int32_t b_char_id = 0, b_leader_before = 0, b_leader_after = 0, b_category = 0,
            b_troop_class = 0, b_troop_category = 0;
    std::array<int32_t, 10> b_troops_before{}, b_troops_after{};
    int32_t a_leader_mode = 0, a_troop_mode = 0, b_leader_mode = 0, b_troop_mode = 0;
    int32_t a_level = 0, b_level = 0;
    int32_t a_special_start = 0, b_special_start = 0;
    int32_t a_special_length = 0, b_special_length = 0;
    std::array<SoldierRecord, SCENE_SOLDIERS> soldiers;
    std::array<SoldierRecord, SCENE_EFFECTS> effects;
    int32_t a_special_active = 0, b_special_active = 0;
    // End then start of the camera target's x, z, y and of the eye height.
    std::array<float, 8> camera_leg{};
    std::array<float, 8> camera_points{};  // four (x, z) way-points; nothing reads them
    float camera_points_flag = 0;

    BattleScene();  // creates an empty model pack and the particle pools
    ~BattleScene();
    BattleScene(const BattleScene&) = delete;
    BattleScene& operator=(const BattleScene&) = delete;
};

// Indices into BattleScene::camera_leg.
enum CameraLeg : int {
    LEG_END_X = 0,
    LEG_END_Z,
    LEG_END_Y,
    LEG_END_EYE,
    LEG_START_X,
    LEG_START_Z,
    LEG_START_Y,
    LEG_START_EYE,
};

// ---- Module state ----

extern BattleScene* battle_scene;  // null until the scene is created
// Creates the scene object once; later calls return the same one.
BattleScene* battle_scene_create();
// Destroys it (end of the program).
void battle_scene_destroy();

// cos_table[i] = cos(i x 3.141592 / 180).
extern std::array<float, 360> cos_table;
void cos_table_build();
// Entry |a mod 360| of the table (a in whole degrees).
float deg_cos(int32_t a);
// deg_cos(a + 90): minus the sine of a.
float deg_cos90(int32_t a);

// Facing angle of direction codes 0-8: code k is (k - 1) x pi / 4, code 0 is 0.
extern const std::array<float, 9> direction_angles;
extern const std::array<int32_t, 13> battle_constants;

// The picture sets of side A's leader, side A's soldiers, side B's leader, side B's soldiers.
extern std::array<Picture16*, 4> sprite_sets;
extern int32_t screen_valid;
extern int32_t wipe_in_done;
extern int32_t battle_track;
extern int32_t music_watchdog;

// The next value of the game's generator modulo n (0 for n of 0 or less).
int32_t rand_below(int32_t n);
