#include "map/unit_destruction.h"

#include <cstring>

#include "core/action_table.h"
#include "core/core.h"
#include "core/draw_lists.h"
#include "core/emu_memory.h"
#include "map/unit_placement.h"
#include "map/unit_records.h"
#include "map/unit_sprites.h"
#include "media/game_log.h"
#include "media/picture_banks.h"
#include "media/sound_control.h"

namespace {

constexpr int BURST_PICTURES = 110;
constexpr int BURST_LEAVES = 5;
constexpr int BURST_END = 7;
constexpr uint16_t BURST_SOUND = 0x206;

// Draws member m's burst over its footprint of s cells.
void burst_draw(const UnitRecord& u, int m, int s, int picture) {
    const int sx = plane_positions[0].x >> 16;
    const int sy = plane_positions[0].y >> 16;
    const int x = 8 * ((s - 4) / 2 + u.cell_x[m]) - sx;
    const int y = 8 * ((s - 4) / 2 + u.cell_y[m]) - sy;
    draw_list_add(&ui_pictures[BURST_PICTURES + picture], 2 * x, 2 * y, 0, 0);
}

// Soldier m takes part in the burst: alive, and fallen or of a fallen unit.
bool soldier_bursts(const UnitRecord& u, int m, bool whole) {
    return (u.alive_mask & member_bit_table[m]) && (whole || u.hp[m] == 0);
}

// Soldier m leaves the map and the unit.
void soldier_leaves(uint8_t n, int m) {
    UnitRecord& u = unit_table[n];
    UNIT_MemberMapSet(n, static_cast<uint8_t>(m), 0);
    u.alive_mask = static_cast<uint8_t>(u.alive_mask & ~member_bit_table[m]);
}

// The fallen leader leaves the map; a lying one that is spared turns to its first facing, any
// other is destroyed.
void leader_leaves(uint8_t n, bool destroy_lying) {
    UnitRecord& u = unit_table[n];
    UNIT_MemberMapSet(n, 0, 0);
    if ((u.flags & UNIT_F_LYING) && !destroy_lying) {
        u.facing[0] = 0;
        UNIT_SpModeSet(n, 0, 0);
    } else {
        u.flags = UNIT_F_DESTROYED;
    }
}

}  // namespace

void UNIT_BombObjSet(uint8_t unit, int destroy_lying) {
    if (unit >= UNIT_MAX) return;
    ActionSlot* slot = ACT_Entry(&UNIT_BombObjAct);
    log_string("Action : UNIT_BombObjAct\n");
    UnitRecord& u = unit_table[unit];
    const bool whole = u.hp[0] == 0;
    // With every slot busy there is no burst to wait for: the fallen members go at once, so the
    // unit never keeps the mark that would hide it from the next destruction.
    if (slot == &action_dummy_slot) {
        for (int m = 1; m <= 8; ++m)
            if (soldier_bursts(u, m, whole)) soldier_leaves(unit, m);
        if (whole) leader_leaves(unit, destroy_lying != 0);
        return;
    }
    u.flags |= UNIT_F_DYING;
    std::memset(slot->work, 0, sizeof slot->work);
    BombWork* w = action_work<BombWork>(slot);
    w->bomb_unit = unit;
    w->bomb_whole = whole ? 1 : 0;
    w->bomb_destroy_lying = destroy_lying ? 1 : 0;
    w->bomb_delay[0] = -32;
    for (int m = 1; m <= 8; ++m) w->bomb_delay[m] = static_cast<int8_t>(-(rand16() & 31));
}

void UNIT_BombObjAct(ActionSlot* slot) {
    BombWork* w = action_work<BombWork>(slot);
    if (w->bomb_unit >= UNIT_MAX) {
        slot->active = 0;
        return;
    }
    const uint8_t n = w->bomb_unit;
    UnitRecord& u = unit_table[n];
    for (int m = 1; m <= 8; ++m) {
        ++w->bomb_delay[m];
        if (!soldier_bursts(u, m, w->bomb_whole == 1)) continue;
        if (w->bomb_delay[m] > 1) {
            w->bomb_delay[m] = 0;
            ++w->bomb_picture[m];
            if (w->bomb_picture[m] == BURST_LEAVES) soldier_leaves(n, m);
        }
        if (w->bomb_picture[m] >= BURST_END || w->bomb_delay[m] < 0) continue;
        if (w->bomb_delay[m] == 0 && w->bomb_picture[m] == 0) se_play(BURST_SOUND, 0);
        burst_draw(u, m, u.soldier_size, w->bomb_picture[m]);
    }
    if (++w->bomb_delay[0] > 1) {
        w->bomb_delay[0] = 0;
        ++w->bomb_picture[0];
        if (w->bomb_picture[0] == BURST_LEAVES && w->bomb_whole == 1)
            leader_leaves(n, w->bomb_destroy_lying != 0);
    }
    if (w->bomb_picture[0] >= BURST_END) {
        u.flags &= ~UNIT_F_DYING;
        slot->active = 0;
        return;
    }
    if (w->bomb_whole == 0 || ((u.flags & UNIT_F_LYING) && w->bomb_destroy_lying == 0)) return;
    if (w->bomb_delay[0] == 0 && w->bomb_picture[0] == 0) se_play(BURST_SOUND, 0);
    if (w->bomb_delay[0] < 0) return;
    burst_draw(u, 0, u.leader_size, w->bomb_picture[0]);
}
