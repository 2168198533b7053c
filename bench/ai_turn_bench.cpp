// One computer turn of 30 units on a 256 x 256 map, frame by frame as the operations phase runs
// it: the planning (one action call a frame), the 50 ticks of the move phase, the recovery and
// the action selection (one call per action; the fights between them are left out), without
// drawing. Paired with one plain breadth-first fill per computer unit.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "core/action_table.h"
#include "core/data_prepare.h"
#include "core/emu_memory.h"
#include "core/event_interpreter.h"
#include "core/turn_steps.h"
#include "map/action_selection.h"
#include "map/ai_planning.h"
#include "map/class_tables.h"
#include "map/move_phase.h"
#include "map/move_range.h"
#include "map/unit_placement.h"
#include "map/unit_records.h"
#include "map/unit_sprites.h"
#include "media/char_sprites.h"
#include "media/picture16.h"
#include "ui/options.h"

namespace {

constexpr int MAP_SIDE = 256;
constexpr int NPC_COUNT = 30;
constexpr int PLAYER_COUNT = 10;
constexpr int STEPS_MAX = 50;

enum class Layout {
    NEAR,  // the armies face each other: each unit reaches a target within its allowance
    FAR,   // the armies stand at the two ends of the map: every search is extended
};

double thread_cpu_us() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// What timing an empty frame reads: the clock's own cost, taken off each frame's time (the
// least of many reads, so that a preempted read does not lower every frame).
double clock_cost_us() {
    double least = 1e9;
    for (int i = 0; i < 2000; ++i) {
        const double t0 = thread_cpu_us();
        least = std::min(least, thread_cpu_us() - t0);
    }
    return least;
}

UnitRecord saved_units[UNIT_MAX];

// A unit asks for its leader's and soldiers' sheets whenever it turns; a sheet no set holds is
// looked for on disk at each ask. Each sheet the units ask for is put into a set of its own,
// with cells of one size.
void hold_sheets() {
    for (uint8_t i = 0; i < NPC_COUNT + PLAYER_COUNT; ++i)
        for (uint8_t member = 0; member <= 1; ++member) {
            UNIT_SpModeSet(i, member, 0);  // the names of the sheet it asks for
            bool held = false;
            for (const CharSpriteSet& s : char_sprite_sets)
                held |= s.kind == CHAR_SET_FULL &&
                        std::strcmp(s.member, char_sprite_names.member) == 0 &&
                        std::strcmp(s.archive, char_sprite_names.archive) == 0;
            if (held) continue;
            for (CharSpriteSet& s : char_sprite_sets) {
                if (s.kind != CHAR_SET_FREE) continue;
                std::snprintf(s.member, sizeof s.member, "%s", char_sprite_names.member);
                std::snprintf(s.archive, sizeof s.archive, "%s", char_sprite_names.archive);
                s.kind = CHAR_SET_FULL;
                for (Picture16& c : s.cells) pic_create(&c, 32, 48);
                break;
            }
        }
}

void stage(Layout layout) {
    // Nothing is read from disk: the data directory is empty and the units' sprite sheets are
    // held (see hold_sheets), as a battle's data has them loaded before its first turn.
    static const std::filesystem::path empty = [] {
        auto p = std::filesystem::temp_directory_path() / "korvane-ai-turn-bench";
        std::filesystem::create_directories(p);
        return p;
    }();
    std::filesystem::current_path(empty);
    if (!emu_work_ram) alloc_console_memory();
    rule_tables_load();
    map_width = MAP_SIDE;
    map_height = MAP_SIDE;
    terrain_map = work_span(0x100000, MAP_SIDE * MAP_SIDE);
    // Plain, road, forest, thick forest, hills and shallows, rock outcrops, and a river with a
    // ford every nine rows.
    uint32_t r = 7;
    for (int y = 0; y < MAP_SIDE; ++y)
        for (int x = 0; x < MAP_SIDE; ++x) {
            r = r * 1103515245u + 12345u;
            static const uint8_t kinds[20] = {0, 0, 0, 0, 0, 1,  1, 2,  2,  3,
                                              3, 3, 4, 8, 8, 12, 9, 10, 26, 0};
            uint8_t k = kinds[(r >> 16) % 20];
            if (x == 128 && y % 9 != 4) k = 13;
            terrain_map[y * MAP_SIDE + x] = k;
        }
    EVT_Reset(1);
    ACT_AllClear();
    option_turn_time = 0;
    UNIT_TableClear();
    static const uint8_t categories[6] = {0, 5, 7, 6, 13, 0};
    for (int i = 0; i < NPC_COUNT + PLAYER_COUNT; ++i) {
        UnitRecord& u = unit_table[i];
        std::memset(&u, 0, sizeof u);
        const bool npc = i < NPC_COUNT;
        u.index = static_cast<uint8_t>(i);
        u.side = npc ? 2 : 1;
        u.category = categories[i % 6];
        u.level = 10;
        u.character_id = static_cast<uint16_t>(20 + i);
        u.class_code = 1;
        u.leader_size = static_cast<uint8_t>(npc ? 2 + i % 3 : 2);
        u.soldier_size = 2;
        u.troop_class = 1;
        u.soldier_count = 4;
        u.alive_mask = 0x0F;
        for (int m = 1; m <= 4; ++m) u.hp[m] = 10;
        u.max_hp = 40;
        u.hp[0] = 40;
        u.strike_base = 20;
        u.at = 30;
        u.df = 20;
        u.command_at = 20;
        u.command_df = 15;
        u.movement = static_cast<uint8_t>(4 + i % 5);
        u.ai_params[1] = 2;  // head for the nearest unit of another side
        u.ai_params[2] = 0xFF;
        u.ai_params[3] = 0x7F;
        u.defeater = -1;
        int x, y;
        if (npc) {
            x = 12 + (i % 6) * 9;
            y = 12 + (i / 6) * 40;
        } else {
            const int k = i - NPC_COUNT;
            x = layout == Layout::NEAR ? 80 + (k % 2) * 10 : 220 + (k % 2) * 12;
            y = 14 + k * 22;
        }
        u.cell_x[0] = static_cast<uint8_t>(x);
        u.cell_y[0] = static_cast<uint8_t>(y);
        for (int m = 1; m <= 4; ++m) {
            u.cell_x[m] = static_cast<uint8_t>(x + ((m - 1) % 2) * 2);
            u.cell_y[m] = static_cast<uint8_t>(y + u.leader_size + ((m - 1) / 2) * 2);
        }
    }
    // Each unit on ground it can stand on.
    for (int i = 0; i < NPC_COUNT + PLAYER_COUNT; ++i) {
        const UnitRecord& u = unit_table[i];
        for (int m = 0; m <= 4; ++m) {
            const int s = m == 0 ? u.leader_size : u.soldier_size;
            for (int dy = 0; dy < s; ++dy)
                for (int dx = 0; dx < s; ++dx)
                    terrain_map[(u.cell_y[m] + dy) * MAP_SIDE + u.cell_x[m] + dx] = 0;
        }
    }
    hold_sheets();
    std::memcpy(saved_units, unit_table, sizeof unit_table);
}

struct TurnFigures {
    double total_us = 0;
    double max_frame_us = 0;
    int frames = 0;
    int planning_frames = 0;
    int max_frame_phase = 0;  // 0 planning, 1 move phase, 2 recovery, 3 action selection
    std::array<double, 4> phase_us{};
};

// One turn from the saved units, each call a frame.
TurnFigures run_turn(double clock_us) {
    std::memcpy(unit_table, saved_units, sizeof unit_table);
    MAP_RangeCostsForget();  // the dearest turn: the first after a change of the map
    rand16_seed(28);
    UNIT_MapOccupyInit(2, 0);
    // As the operations begin, the moving units' soldiers leave the grid until the recovery puts
    // them back (the turn steps do this before the planning).
    for (uint8_t i = 0; i < UNIT_MAX; ++i) {
        UnitRecord& u = unit_table[i];
        if ((u.flags & 0xE3001080u) || u.hp[0] == 0 || u.stance == 2 ||
            (u.flags & UNIT_F_LEADER_ONLY))
            continue;
        u.flags |= UNIT_F_OFF_MAP;
        for (uint8_t m = 1; m <= 8; ++m)
            if (u.alive_mask & member_bit_table[m]) UNIT_MemberMapSet(i, m, 0);
    }
    TurnFigures f;
    auto frame = [&](int phase, auto&& step) {
        const double t0 = thread_cpu_us();
        step();
        const double us = std::max(thread_cpu_us() - t0 - clock_us, 0.0);
        f.total_us += us;
        f.phase_us[phase] += us;
        ++f.frames;
        if (us > f.max_frame_us) {
            f.max_frame_us = us;
            f.max_frame_phase = phase;
        }
    };
    frame(0, [] { THINK_NpcEnemySet(); });
    while (ai_planning != 0 && f.planning_frames < 1000) {
        frame(0, [] { ACT_Exec(); });
        ++f.planning_frames;
    }
    move_phase_tick = 0;
    move_phase_wait = 0;
    for (int guard = 0; move_phase_tick != MOVE_PHASE_DONE && guard < 1000; ++guard)
        frame(1, [] { THINK_AllUnitMoveExec(); });
    move_phase_tick = 0;
    for (int done = 0, guard = 0; !done && guard < 100; ++guard)
        frame(2, [&] { done = THINK_TurnStartRecover(); });
    for (int guard = 0; move_phase_tick != MOVE_PHASE_DONE && guard < 200; ++guard)
        frame(3, [] { THINK_NpcActSelect(); });
    return f;
}

// The reference: for each computer unit one plain breadth-first fill of the cells within its
// largest allowance of 50 steps, over the map's passable cells.
std::vector<uint8_t> open_cells;
std::vector<uint16_t> depth;
std::vector<int> queue;

int plain_fills() {
    int reached = 0;
    for (int i = 0; i < NPC_COUNT; ++i) {
        const UnitRecord& u = saved_units[i];
        const int start = u.cell_y[0] * MAP_SIDE + u.cell_x[0];
        int head = 0, tail = 0;
        queue[tail++] = start;
        depth[start] = 1;
        while (head < tail) {
            const int c = queue[head++];
            if (depth[c] > STEPS_MAX) continue;
            const int x = c & (MAP_SIDE - 1), y = c / MAP_SIDE;
            const int next[4] = {x > 0 ? c - 1 : -1, x + 1 < MAP_SIDE ? c + 1 : -1,
                                 y > 0 ? c - MAP_SIDE : -1, y + 1 < MAP_SIDE ? c + MAP_SIDE : -1};
            for (int n : next)
                if (n >= 0 && open_cells[n] && depth[n] == 0) {
                    depth[n] = static_cast<uint16_t>(depth[c] + 1);
                    queue[tail++] = n;
                }
        }
        for (int k = 0; k < tail; ++k) depth[queue[k]] = 0;
        reached += tail;
    }
    return reached;
}

double median(std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

void BM_ComputerTurn(benchmark::State& state) {
    const Layout layout = state.range(0) ? Layout::FAR : Layout::NEAR;
    stage(layout);
    open_cells.assign(MAP_SIDE * MAP_SIDE, 0);
    for (int c = 0; c < MAP_SIDE * MAP_SIDE; ++c) open_cells[c] = terrain_map[c] != 26;
    depth.assign(MAP_SIDE * MAP_SIDE, 0);
    queue.assign(MAP_SIDE * MAP_SIDE, 0);
    std::vector<double> turn, worst, reference;
    std::array<std::vector<double>, 4> phases;
    TurnFigures last;
    int reached = 0;
    const double clock_us = clock_cost_us();
    for (auto _ : state) {
        last = run_turn(clock_us);
        turn.push_back(last.total_us);
        worst.push_back(last.max_frame_us);
        for (int p = 0; p < 4; ++p) phases[p].push_back(last.phase_us[p]);
        const double t0 = thread_cpu_us();
        reached = plain_fills();
        benchmark::DoNotOptimize(reached);
        reference.push_back(thread_cpu_us() - t0 - clock_us);
    }
    int moved = 0, attacks = 0;
    for (int i = 0; i < NPC_COUNT; ++i) {
        moved += unit_table[i].cell_x[0] != saved_units[i].cell_x[0] ||
                 unit_table[i].cell_y[0] != saved_units[i].cell_y[0];
        attacks += (unit_table[i].flags & UNIT_F_ACTED) != 0;
    }
    state.counters["turn_us"] = median(turn);
    state.counters["max_frame_us"] = median(worst);
    state.counters["max_frame_phase"] = last.max_frame_phase;
    state.counters["planning_us"] = median(phases[0]);
    state.counters["move_us"] = median(phases[1]);
    state.counters["recovery_us"] = median(phases[2]);
    state.counters["selection_us"] = median(phases[3]);
    state.counters["frames"] = last.frames;
    state.counters["planning_frames"] = last.planning_frames;
    state.counters["reference_us"] = median(reference);
    state.counters["clock_us"] = clock_us;
    state.counters["ratio"] = median(turn) / median(reference);
    state.counters["npc_moved"] = moved;
    state.counters["npc_acted"] = attacks;
    state.counters["reference_cells"] = reached;
}
BENCHMARK(BM_ComputerTurn)->Arg(0)->Arg(1)->ArgName("far")->Unit(benchmark::kMillisecond);

}  // namespace
