// One whole battle turn of the demo campaign's first battle through the real frame loop, drawing
// included: from the first orders phase (after deployment and sortie) to the next one. The
// player's move orders are given by keys, then the operations: the computer's planning, the move
// phase, the recovery and the actions, the fights of the player's units shown in the 3D battle
// scene, and the next turn's start. The game's own thread CPU time is split into frames at every
// present (or skipped frame), so each frame of a blocking screen such as the battle scene counts
// alone; the script's work between frames is left out. Getting to the turn (start-up, title, new
// game, name entry, talk, preparation, deployment) is not timed. Each frame's least time over
// five plays is reported, as on a shared machine the slowest of a frame's plays says little.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "battle_scene/scene_life.h"
#include "campaign_player.h"
#include "core/core.h"
#include "core/emu_memory.h"
#include "core/input_state.h"
#include "core/map_command_steps.h"
#include "core/scenario_flow.h"
#include "core/turn_steps.h"
#include "game_driver.h"
#include "map/unit_records.h"
#include "platform/display.h"
#include "platform/window.h"
#include "ui/hero_setup.h"
#include "ui/title_menus.h"

namespace {

// The seed of the campaign's scripted play: the same rolls, plans and fights at every run.
constexpr uint32_t TURN_SEED = 3141;
// The first battle's enemy commander, whom every hero's order heads for.
constexpr uint16_t COMMANDER = 20;
constexpr int HEROES = 3;

double thread_cpu_us() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

struct Frame {
    double us;
    uint8_t flow_step;
    uint8_t top_state;
    int32_t scene_presents;  // the battle scene's presents before this frame's own
};

// The game's CPU time, counted only while a step runs the frame loop and cut at every frame the
// display presents or skips.
struct FrameTimer {
    bool on = false;      // frames are recorded
    bool inside = false;  // a step runs the frame loop
    double mark = 0;      // start of the time not yet counted, while inside
    double carried = 0;   // time of the current frame from earlier steps
    std::vector<Frame> frames;

    void step_begins() {
        inside = true;
        mark = thread_cpu_us();
    }
    void step_ends() {
        const double now = thread_cpu_us();
        carried += now - mark;
        inside = false;
    }
    void frame_ends() {
        const double now = thread_cpu_us();
        const double us = carried + (inside ? now - mark : 0);
        carried = 0;
        mark = now;
        if (on) frames.push_back({us, flow_step, top_state, battle_scene_presents});
    }
};

FrameTimer timer;

const char* flow_name(uint8_t step) {
    switch (step) {
    case FLOW_AFTER_FIGHT: return "after fight";
    case FLOW_FIGHT_DEFEATS: return "fight defeats";
    case FLOW_TURN_START: return "turn start";
    case FLOW_ORDERS_RESUME: return "orders resume";
    case FLOW_TURN_EVENTS: return "turn events";
    case FLOW_LEVEL_UPS: return "level-ups";
    case FLOW_ORDERS_START: return "orders start";
    case FLOW_CURSOR_FOLLOW: return "cursor follow";
    case FLOW_FREE_CURSOR: return "free cursor";
    case FLOW_SELECTED_UNIT: return "selected unit";
    case FLOW_ROUTE_WAYPOINTS: return "route waypoints";
    case FLOW_ROUTE_CONFIRM: return "route confirm";
    case FLOW_SYSTEM_MENU: return "system menu";
    case FLOW_OPERATIONS_EVENTS: return "operations events";
    case FLOW_LIFT_MOVERS: return "lift movers";
    case FLOW_OPERATIONS_PAUSE: return "operations pause";
    case FLOW_PLANNING_START: return "planning start";
    case FLOW_PLANNING_WAIT: return "planning";
    case FLOW_MOVE_PHASE: return "move phase";
    case FLOW_RECOVERY: return "recovery";
    case FLOW_RECOVERY_SHOWN: return "recovery shown";
    case FLOW_NEXT_ACTION: return "next action";
    case FLOW_LOOK_ATTACKER: return "look at attacker";
    case FLOW_LOOK_TARGET: return "look at target";
    case FLOW_FIGHT_EVENTS: return "fight events";
    case FLOW_FORECAST: return "forecast";
    case FLOW_FIGHT: return "fight";
    case FLOW_FIGHT_SHOWN: return "fight shown";
    default: return "";
    }
}

// The campaign's scripted player with its frames timed.
class TurnPlayer : public e2e::CampaignPlayer<e2e::GameDriver> {
public:
    void step(int frames = 1) override {
        timer.step_begins();
        GameDriver::step(frames);
        timer.step_ends();
    }

    // The new game from the title to the first battle's first orders phase, the three heroes
    // deployed.
    bool to_first_orders() {
        if (!set_up() || !start()) return false;
        rand16_seed(TURN_SEED);
        if (!run_to_title_shown()) return false;
        step(10);
        tap(VK_CODE_RETURN);
        if (!run_until([] { return title_menu_step == TITLE_CHOOSING; }, 60)) return false;
        tap(VK_CODE_RETURN);
        if (!talk_until([] { return hero_setup_state.name_step == NAME_GRID; })) return false;
        type('K');
        step();
        tap(VK_CODE_RETURN);
        if (!talk_until([] { return flow_step == FLOW_PREPARATION; })) return false;
        if (!deploy_heroes(HEROES) || !sortie_from_menu()) return false;
        // The mouse off the edges, where it would scroll the map cursor.
        post(plat::MSG_MOUSEMOVE, 0, position(320, 240));
        return talk_until([] { return flow_step == FLOW_FREE_CURSOR; }) && turn_number == 1;
    }

    // The heroes' orders toward the commander and the operations, to the next orders phase.
    bool play_first_turn() {
        for (int i = 0; i < UNIT_MAX; ++i) {
            const UnitRecord& u = unit_table[i];
            if (u.character_id == COMMANDER && !(u.flags & UNIT_F_EMPTY))
                return play_turn(static_cast<uint8_t>(i), HEROES) && stage_result == 0 &&
                       turn_number == 2;
        }
        return false;
    }
};

// One play of the turn from a new start-up: its frames, and which of them the battle scene drew.
bool play(std::vector<Frame>* frames, std::vector<bool>* in_scene) {
    TurnPlayer player;
    bool played = player.to_first_orders();
    if (played) {
        timer.frames.clear();
        timer.carried = 0;
        timer.on = true;
        played = player.play_first_turn();
        timer.on = false;
    }
    *frames = timer.frames;
    // A frame is the battle scene's when the scene counted a present right after it.
    in_scene->assign(frames->size(), false);
    for (size_t i = 0; i < frames->size(); ++i) {
        const int32_t next =
            i + 1 < frames->size() ? (*frames)[i + 1].scene_presents : battle_scene_presents;
        (*in_scene)[i] = next > (*frames)[i].scene_presents;
    }
    player.tear_down();
    return played;
}

void BM_BattleTurn(benchmark::State& state) {
    plat::display_set_frame_observer([] { timer.frame_ends(); });
    // Every play gives the same frames; each frame's least time over the plays is reported.
    std::vector<Frame> frames;
    std::vector<bool> in_scene;
    std::vector<double> least;
    for (auto _ : state) {
        if (!play(&frames, &in_scene)) {
            state.SkipWithError("the turn did not run from the first orders phase to the next");
            break;
        }
        if (least.empty()) {
            for (const Frame& f : frames) least.push_back(f.us);
        } else if (frames.size() != least.size()) {
            state.SkipWithError("a play of the turn took other frames");
            break;
        }
        double sum = 0;
        for (size_t i = 0; i < frames.size(); ++i) {
            sum += frames[i].us;
            least[i] = std::min(least[i], frames[i].us);
        }
        state.SetIterationTime(sum / 1e6);
    }
    plat::display_set_frame_observer(nullptr);
    if (least.empty() || least.size() != frames.size()) return;
    size_t worst = 0;
    double sum = 0, scene_worst = 0, map_worst = 0;
    int scene_frames = 0;
    for (size_t i = 0; i < least.size(); ++i) {
        sum += least[i];
        if (least[i] > least[worst]) worst = i;
        if (in_scene[i]) {
            ++scene_frames;
            scene_worst = std::max(scene_worst, least[i]);
        } else {
            map_worst = std::max(map_worst, least[i]);
        }
    }
    const Frame& w = frames[worst];
    state.counters["worst_frame_us"] = least[worst];
    state.counters["mean_frame_us"] = sum / static_cast<double>(least.size());
    state.counters["frames"] = static_cast<double>(least.size());
    state.counters["scene_frames"] = scene_frames;
    state.counters["scene_worst_us"] = scene_worst;
    state.counters["map_worst_us"] = map_worst;
    state.counters["worst_flow_step"] = w.flow_step;
    char label[120];
    std::snprintf(label, sizeof label, "worst: frame %zu, %s, flow step %d %s, top state %d", worst,
                  in_scene[worst] ? "battle scene" : "map", w.flow_step, flow_name(w.flow_step),
                  w.top_state);
    state.SetLabel(label);
}
// Each iteration plays the turn once from a new start-up (the game's state is too wide to put
// back), untimed up to the first orders phase.
BENCHMARK(BM_BattleTurn)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
