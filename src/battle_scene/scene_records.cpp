/*
 * Owns the one scene object and sets the starting values of its records. scene_owner holds the
 * object and battle_scene is the plain pointer to it, so create and destroy change the two
 * together. deg_cos and deg_cos90 read cos_table, which holds zeros until cos_table_build has run.
 */
#include "battle_scene/scene_records.h"

#include <cmath>
#include <cstdlib>

#include "battle_scene/model_packs.h"
#include "battle_scene/particles.h"
#include "core/emu_memory.h"
#include "media/picture16.h"

namespace {
constexpr float PI = 3.141592f;
std::unique_ptr<BattleScene> scene_owner;
}  // namespace

BattleScene* battle_scene = nullptr;
std::array<float, 360> cos_table{};
std::array<Picture16*, 4> sprite_sets{};
int32_t screen_valid = 0;
int32_t wipe_in_done = 0;
int32_t battle_track = 0;
int32_t music_watchdog = 0;

const std::array<float, 9> direction_angles = {0.0f, 0.0f,       PI / 4,     PI / 2,    3 * PI / 4,
                                               PI,   5 * PI / 4, 3 * PI / 2, 7 * PI / 4};
const std::array<int32_t, 13> battle_constants = {10, 20, 30,  40,  50,  60, 70,
                                                  80, 90, 100, 150, 200, 250};

int32_t rand_below(int32_t n) { return n > 0 ? rand16() % n : 0; }

SoldierRecord::SoldierRecord() {
    row = prev_row = probe_row = rand_below(14) + 1;
    col = prev_col = probe_col = rand_below(16) + 1;
    target_row = home_row = rand_below(14) + 1;
    target_col = home_col = rand_below(16) + 1;
    clear();
}

void SoldierRecord::clear() {
    for (int i = 0; i < SOLDIER_FIGURES; ++i) {
        fig_x[i] = fig_z[i] = fig_y[i] = 0;
        jitter_x[i] = jitter_z[i] = 0;
        fig_state[i] = attack_timer[i] = 0;
    }
    // Code 1 has angle 0 in direction_angles, so it agrees with facing_angle being set to 0 below.
    facing = turn_memory = prev_facing = 1;
    target_dir = turn_sense = 0;
    figures = flash = target = mode = step_frame = 0;
    pos = aim = ScenePoint{};
    shots = 0;
    step_length = 5;
    engaged = 0;
    facing_angle = 0;
}

BattleScene::BattleScene()
    : model_pack(std::make_unique<ModelPack>()),
      point_particles(std::make_unique<ParticleSystem>(POINT_PARTICLES)),
      sprite_particles(std::make_unique<SpriteParticleSystem>(SPRITE_PARTICLES)) {}
// Defaulted here because the unique_ptr members need complete types to delete, and the header only
// declares those types.
BattleScene::~BattleScene() = default;

BattleScene* battle_scene_create() {
    if (!scene_owner) {
        scene_owner = std::make_unique<BattleScene>();
        battle_scene = scene_owner.get();
    }
    return battle_scene;
}

void battle_scene_destroy() {
    scene_owner.reset();
    battle_scene = nullptr;
}

void cos_table_build() {
    for (int i = 0; i < 360; ++i) cos_table[i] = static_cast<float>(std::cos(i * 3.141592 / 180));
}

// Cosine is even, so the sign of the remainder can be dropped: -450 % 360 is -90, and entry 90
// serves.
float deg_cos(int32_t a) { return cos_table[std::abs(a % 360)]; }
// Computed in 64 bits so that the largest angles do not overflow.
float deg_cos90(int32_t a) {
    // cos(a + 90) is minus the sine of a: 30 reads entry 120, about -0.5.
    return deg_cos(static_cast<int32_t>((static_cast<int64_t>(a) + 90) % 360));
}
