#pragma once
// The battle scene's short-lived objects: particle pools of camera-facing pictures (smoke puffs,
// rising sparks, rings) drawn additively, and the effect slots, which carry the volleys' homing
// shots and the special attacks' free-flying effects.
#include <cstdint>
#include <vector>

struct BattleScene;

// Particle kinds of the sprite pool.
enum : int32_t { PARTICLE_SMOKE = 0, PARTICLE_SPARK = 1, PARTICLE_RING = 2 };

// Effect slot kinds (the slot's `figures`): 0 free, 1-9 a homing shot (2 fast), 10 and above a
// free-flying effect.
enum : int32_t {
    EFFECT_FREE = 0,
    EFFECT_SHOT = 1,
    EFFECT_FAST_SHOT = 2,
    EFFECT_FLYING = 10,
    EFFECT_STARTED = 11
};
// Sprite slot of effect picture 0; pictures 0-2 are slots 100-102.
inline constexpr int32_t EFFECT_PICTURE_SLOT = 100;
inline constexpr int32_t SPARK_SLOT = 101;
// The trail value of a parked slot.
inline constexpr float TRAIL_PARKED = 999;

// A pool of n particles; a life of 0 or less is a free particle.
class ParticleSystem {
public:
    explicit ParticleSystem(int32_t n);
    virtual ~ParticleSystem() = default;
    ParticleSystem(const ParticleSystem&) = delete;
    ParticleSystem& operator=(const ParticleSystem&) = delete;

    // Clears every particle and the enabled flag.
    void particles_reset();
    // Places one particle in the first free place, or over a random one when none is free. Smoke
    // and sparks live `value` frames; a ring lives 20 frames with `value` as its world radius.
    // Other kinds place nothing.
    void particles_emit(float x, float y, float z, int32_t kind, int32_t value);
    virtual void draw();

    int32_t count() const { return n_; }
    int32_t live_count() const;

    std::vector<float> pos_x, pos_y, pos_z;
    std::vector<float> vel_x, vel_y, vel_z;  // never used
    std::vector<float> extra_x, extra_y, extra_z;
    std::vector<int32_t> life, kind;
    int32_t enabled = 0;

protected:
    // One yellow pixel for every particle with an odd life; only while enabled.
    void particles_draw_points();
    // Every live particle, one frame older, as its scaled picture.
    void particles_draw_sprites();

private:
    int32_t n_;
};

class SpriteParticleSystem : public ParticleSystem {
public:
    explicit SpriteParticleSystem(int32_t n);
    void draw() override;
};

inline constexpr int32_t POINT_PARTICLES = 300;
inline constexpr int32_t SPRITE_PARTICLES = 255;

// Parks an effect slot: free, age 0, its trail all 999.
void effect_park(BattleScene& scene, int32_t slot);
// Starts a free-flying effect in the first slot that holds no free-flying effect (a homing shot
// there is replaced); dropped when every slot holds one.
void battle_effect_start(BattleScene& scene, float x, float z, float y, float vx, float vz,
                         float vy, int32_t picture);
// Starts a homing shot of `kind` from soldier record `from` at a random figure of `to`: 1, or 0
// when the records are invalid, `to` has no figures or no slot is free.
int32_t battle_effect_spawn(BattleScene& scene, int32_t from, int32_t to, int32_t picture,
                            int32_t kind);
// Moves every effect slot one frame: free-flying effects age and fly, shots home and hit.
void battle_effect_update(BattleScene& scene);
