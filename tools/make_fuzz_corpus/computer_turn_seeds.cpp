/*
 * Seeds computer turns as flat images of a map, its units and their move plans. Three seeds are
 * built armies that differ in map size and unit counts, one is pseudo-random bytes behind a valid
 * size, and one stops after the size. The generators start from fixed numbers, so each run writes
 * the same bytes.
 */
#include <cstring>
#include <vector>

#include "make_fuzz_corpus/seeds.h"
#include "map/ai_planning.h"
#include "map/unit_records.h"

namespace {

// Width, height, terrain, the unit table and the move plans, as the target reads them.
std::vector<uint8_t> turn(int w, int h, const std::vector<uint8_t>& terrain,
                          const UnitRecord (&units)[UNIT_MAX]) {
    std::vector<uint8_t> b = {static_cast<uint8_t>(w & 0xFF), static_cast<uint8_t>(h & 0xFF)};
    b.insert(b.end(), terrain.begin(), terrain.end());
    // The records are copied as they lie in memory, so a change to UnitRecord changes these seeds
    // and they must be made again.
    const auto* u = reinterpret_cast<const uint8_t*>(units);
    b.insert(b.end(), u, u + sizeof units);
    b.insert(b.end(), UNIT_MOVE_PLANS_BYTES, 0);
    return b;
}

// Two armies on mixed ground: computer units of sizes 2 to 4 on side 2 heading for the nearest
// unit of another side, and the player's on side 1.
std::vector<uint8_t> armies(int w, int h, int computer, int player) {
    std::vector<uint8_t> terrain(static_cast<std::size_t>(w) * h);
    static const uint8_t kinds[10] = {0, 0, 0, 1, 2, 3, 4, 8, 12, 26};
    uint32_t r = 7;
    for (uint8_t& t : terrain) {
        r = r * 1103515245u + 12345u;
        t = kinds[(r >> 16) % 10];
    }
    // Static, so it still holds the previous call's units and has to be cleared. Slots past the
    // two armies stay marked out of play.
    static UnitRecord units[UNIT_MAX];
    std::memset(units, 0, sizeof units);
    for (UnitRecord& u : units) u.flags = UNIT_OUT_OF_PLAY;
    for (int i = 0; i < computer + player; ++i) {
        UnitRecord& u = units[i];
        std::memset(&u, 0, sizeof u);
        const bool npc = i < computer;
        u.index = static_cast<uint8_t>(i);
        u.side = npc ? 2 : 1;
        u.category = static_cast<uint8_t>(i % 3 ? 0 : 5);
        u.level = 10;
        u.character_id = static_cast<uint16_t>(20 + i);
        u.class_code = 1;
        u.leader_size = static_cast<uint8_t>(npc ? 2 + i % 3 : 2);
        u.soldier_size = 2;
        u.troop_class = 1;
        u.soldier_count = 2;
        u.alive_mask = 0x03;
        u.hp[0] = 40;
        u.hp[1] = u.hp[2] = 10;
        u.max_hp = 40;
        u.at = 30;
        u.df = 20;
        u.movement = static_cast<uint8_t>(4 + i % 5);
        u.ai_params[1] = 2;
        u.ai_params[2] = 0xFF;
        u.ai_params[3] = 0x7F;
        u.defeater = -1;
        // Computer units stand in columns 4, 10 and 16, rows 4, 11, 18 and 25. The player's share
        // one column, so a fifth would stand on the first.
        const int x = npc ? 4 + (i % 3) * 6 : w - 10, y = 4 + (i % 4) * 7;
        // Member 0 is the leader; soldiers 1 and 2 stand leader_size rows below, at x and x + 2,
        // which is one soldier_size apart.
        for (int m = 0; m <= 2; ++m) {
            u.cell_x[m] = static_cast<uint8_t>(x + (m ? (m - 1) * 2 : 0));
            u.cell_y[m] = static_cast<uint8_t>(y + (m ? u.leader_size : 0));
        }
    }
    return turn(w, h, terrain, units);
}

}  // namespace

KORVANE_FUZZ_SEEDS(computer_turn) {
    std::vector<uint8_t> noise(4096);
    uint32_t r = 11;
    for (uint8_t& b : noise) {
        r = r * 1103515245u + 12345u;
        b = static_cast<uint8_t>(r >> 16);
    }
    // A real size of 48 x 40 takes 1920 noise bytes as terrain and leaves 2174 for what follows.
    noise[0] = 48;
    noise[1] = 40;
    return {
        {"two_armies", armies(48, 40, 6, 4)},
        {"the_widest_map", armies(0, 40, 4, 2)},
        {"no_terrain_read_past", armies(30, 30, 2, 1)},
        {"noise", noise},
        {"map_only", {12, 12}},
    };
}
