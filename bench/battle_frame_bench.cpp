// One whole frame of the battle scene at its busiest: two full armies closing and firing, a smoke
// fan of the widest kind on one side and a circling swarm of 45 shots on the other, on the demo
// scene directory. Each iteration restores the scene to that moment and renders one frame (the
// rules, sky, ground, field content, specials, particles and panels); the rules alone are
// measured beside it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "battle_scene/battle_scene.h"
#include "battle_scene/behaviour.h"
#include "battle_scene/camera.h"
#include "battle_scene/particles.h"
#include "battle_scene/scene_life.h"
#include "battle_scene/scene_records.h"
#include "battle_scene_data.h"
#include "combat/battle_scene_input.h"
#include "core/emu_memory.h"
#include "datakit/datakit.h"
#include "media/dd_context.h"
#include "media/pixel_format.h"
#include "platform/display.h"
#include "platform/matrix3d.h"
#include "platform/window.h"
#include "scene_preview.h"

namespace {

// What a frame changes, kept to put the scene back.
struct Moment {
    std::array<SoldierRecord, SCENE_SOLDIERS> soldiers;
    std::array<SoldierRecord, SCENE_EFFECTS> effects;
    int32_t frame, tick, end_countdown, volley[6], specials[4];
    std::vector<float> px, py, pz, ex;
    std::vector<int32_t> life, kind;
    plat::Vec3 target, offset;
    int32_t focus, prev_focus;
    std::array<float, 8> leg;

    void save(const BattleScene& s) {
        soldiers = s.soldiers;
        effects = s.effects;
        frame = s.frame;
        tick = s.tick;
        end_countdown = s.end_countdown;
        const int32_t v[6] = {s.volley_a_active, s.volley_b_active, s.volley_a_count,
                              s.volley_a_record, s.volley_b_record, s.volley_b_count};
        std::copy(v, v + 6, volley);
        specials[0] = s.a_special_length;
        specials[1] = s.b_special_length;
        const ParticleSystem& p = *s.sprite_particles;
        px = p.pos_x, py = p.pos_y, pz = p.pos_z, ex = p.extra_x, life = p.life, kind = p.kind;
        target = camera_target, offset = camera_offset, focus = camera_focus,
        prev_focus = camera_prev_focus;
        leg = s.camera_leg;
    }
    void restore(BattleScene& s) const {
        s.soldiers = soldiers;
        s.effects = effects;
        s.frame = frame;
        s.tick = tick;
        s.end_countdown = end_countdown;
        s.volley_a_active = volley[0], s.volley_b_active = volley[1], s.volley_a_count = volley[2];
        s.volley_a_record = volley[3], s.volley_b_record = volley[4], s.volley_b_count = volley[5];
        s.a_special_length = specials[0];
        s.b_special_length = specials[1];
        ParticleSystem& p = *s.sprite_particles;
        p.pos_x = px, p.pos_y = py, p.pos_z = pz, p.extra_x = ex, p.life = life, p.kind = kind;
        camera_target = target, camera_offset = offset, camera_focus = focus,
        camera_prev_focus = prev_focus;
        s.camera_leg = leg;
        battle_input_block.finished = 0;
    }
};

struct BusyScene {
    Moment moment;
    BusyScene() {
        const auto dir = std::filesystem::temp_directory_path() / "korvane-battle-frame-bench";
        std::filesystem::create_directories(dir / "BTSRC");
        for (const auto& f : demo::battle_scene_files())
            datakit::write_file((dir / "BTSRC" / f.name).string(), f.data);
        std::filesystem::current_path(dir);
        set_pixel_format(0xF800, 0x07E0, 0x001F);
        alloc_screen_buffer();
        rand16_seed(5);
        battle_scene_startup();
        demo::scene_demo_sprites();
        demo::scene_demo_input(0, 0, 20);
        battle_input_block.level_a = 15;  // the widest smoke fan
        battle_scene_begin();
        BattleScene& s = *battle_scene;
        s.a_special_start = 6;
        s.b_special_start = 2;
        // Frame 65: side A's fan in its sixth frame, side B's swarm circling with 45 shots.
        while (s.frame < 65) {
            battle_camera_update();
            battle_scene_render();
        }
        moment.save(s);
    }
};

BusyScene& busy() {
    static BusyScene b;
    return b;
}

void BM_BattleFrameBusiest(benchmark::State& state) {
    BusyScene& b = busy();
    BattleScene& s = *battle_scene;
    int shots = 0, particles = 0;
    for (auto _ : state) {
        state.PauseTiming();
        b.moment.restore(s);
        state.ResumeTiming();
        battle_camera_update();
        battle_scene_render();
        benchmark::DoNotOptimize(screen_buffer);
    }
    for (const SoldierRecord& e : s.effects) shots += e.figures > 0;
    particles = s.sprite_particles->live_count();
    state.counters["effects"] = shots;
    state.counters["particles"] = particles;
    state.counters["a_special"] = s.a_special_active;
    state.counters["b_special"] = s.b_special_active;
}
BENCHMARK(BM_BattleFrameBusiest)->Unit(benchmark::kMicrosecond);

// The rules of the same frame without any drawing.
void BM_BattleRulesBusiest(benchmark::State& state) {
    BusyScene& b = busy();
    BattleScene& s = *battle_scene;
    for (auto _ : state) {
        state.PauseTiming();
        b.moment.restore(s);
        state.ResumeTiming();
        battle_scene_update(s);
        benchmark::DoNotOptimize(s.frame);
    }
}
BENCHMARK(BM_BattleRulesBusiest)->Unit(benchmark::kMicrosecond);

// The whole demo fight frame by frame, each frame its camera move, render and present through
// the display on SDL's dummy driver (the 16- to 32-bit conversion and copy; the surface update
// itself does nothing there). Each iteration plays the fight from its start to its end; the
// reported time is the sum of its frames; the counters give the mean frame, the worst and its
// number (frames counted from 1).
void BM_BattleSceneWhole(benchmark::State& state) {
    BusyScene& b = busy();
    (void)b;
    static plat::Window* window = [] {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        plat::Window* w = plat::window_create("korvane", nullptr);
        if (w && setup_display(640, 480, 16, w)) set_pixel_format(0xF800, 0x07E0, 0x001F);
        return w;
    }();
    if (!window || !dd_context) {
        state.SkipWithError("display not available");
        return;
    }
    // Per frame its least time over the iterations, so that a frame held up by the machine's
    // load does not pass for the dearest.
    std::vector<double> best_us;
    for (auto _ : state) {
        // The fight the tests hash: seeded before the scene object is made, whose records draw
        // their first cells from the generator. Nothing else of the last fight carries over.
        battle_scene_destroy();
        rand16_seed(5);
        battle_scene_create();
        demo::scene_demo_sprites();
        demo::scene_demo_input(0, 0, 20);
        battle_input_block.level_a = 15;
        battle_scene_begin();
        BattleScene& s = *battle_scene;
        s.a_special_start = 6;
        s.b_special_start = 2;
        double run = 0;
        for (std::size_t f = 0; f < 2000 && battle_input_block.finished == 0; ++f) {
            const auto t0 = std::chrono::steady_clock::now();
            battle_camera_update();
            battle_scene_render();
            present_screen();
            const auto t1 = std::chrono::steady_clock::now();
            const double us = std::chrono::duration<double, std::micro>(t1 - t0).count();
            if (f == best_us.size()) best_us.push_back(us);
            best_us[f] = std::min(best_us[f], us);
            run += us;
        }
        state.SetIterationTime(run / 1e6);
    }
    if (best_us.empty()) return;
    const auto worst = std::max_element(best_us.begin(), best_us.end());
    double total = 0;
    for (double us : best_us) total += us;
    state.counters["frames"] = static_cast<double>(best_us.size());
    state.counters["mean_us"] = total / static_cast<double>(best_us.size());
    state.counters["worst_us"] = *worst;
    state.counters["worst_frame"] = static_cast<double>(worst - best_us.begin() + 1);
}
BENCHMARK(BM_BattleSceneWhole)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
