/*
 * Shows the result list of the last cast as digits or marks over the members it names.
 * MAG_ResultDispStart registers a per-frame action, and MAG_ResultDispAct then draws the entries
 * that have appeared so far and ends itself. The list is read again on every frame, so it must
 * stay intact until the action stops.
 */
#include "combat/spell_results.h"

#include <algorithm>
#include <cstdlib>

#include "combat/spell_exec.h"
#include "core/action_table.h"
#include "core/core.h"
#include "core/draw_lists.h"
#include "map/action_selection.h"
#include "map/unit_records.h"
#include "media/game_log.h"
#include "media/picture_banks.h"

namespace {

constexpr int DAMAGE_DIGITS = 144;
constexpr int HEAL_DIGITS = 160;

int entry_count(const uint8_t* list) {
    int n = 0;
    while (n < SPELL_RESULT_MAX && list[3 * n] != 255) ++n;
    return n;
}

void put_cell(int code, int x, int y) {
    // The font cells live for the whole run, so the list need not copy them.
    draw_list_add(&font16_cells[code & 0xFF], 2 * x, 2 * y, 0, 0);
}

void draw_entry(const uint8_t* e, int k, uint32_t frame) {
    const int unit = e[0];
    const int member = e[1];
    if (unit >= UNIT_MAX || member > 8) return;
    const UnitRecord& u = unit_table[unit];
    const int amount = static_cast<int8_t>(e[2]);
    const int s = member == 0 ? u.leader_size : u.soldier_size;
    int x = 8 * u.cell_x[member] + 4 * s - (plane_positions[0].x >> 16);
    int y = 8 * u.cell_y[member] + 8 * s - 12 - (plane_positions[0].y >> 16);
    const int r = static_cast<int>(frame) - 3 * k;
    // The entry climbs 8 units by r = 8 and is back at its base at r = 16, where it stays.
    if (r <= 8)
        y -= r;
    else if (r <= 16)
        y -= 16 - r;
    if (cast_spell >= 15 && cast_spell <= 25) {
        // Drawn leftwards, so "KO" reads as the success mark and " X" as the failure mark.
        const char* mark = amount == 0 ? "KO" : " X";
        for (int i = 0; mark[i] != 0; ++i) put_cell(static_cast<uint8_t>(mark[i]), x - 8 * i, y);
        return;
    }
    const int set =
        (cast_spell >= 26 && cast_spell <= 31) || amount < 0 ? HEAL_DIGITS : DAMAGE_DIGITS;
    // Digits go from the right: 47 puts 7 at x, then 4 at x - 8. The do loop still draws one digit
    // for 0.
    int v = std::abs(amount);
    do {
        put_cell(set + v % 10, x, y);
        x -= 8;
        v /= 10;
    } while (v != 0);
}

}  // namespace

ActionSlot* MAG_ResultDispStart() {
    if (spell_result_list()[0] == 255) return nullptr;
    ActionSlot* slot = ACT_Entry(MAG_ResultDispAct);
    log_string("Action : MAG_ResultDispAct\n");
    SpellResultWork* w = action_work<SpellResultWork>(slot);
    w->frame = 0;
    w->shown = 0;
    return slot;
}

void MAG_ResultDispAct(ActionSlot* slot) {
    SpellResultWork* w = action_work<SpellResultWork>(slot);
    const uint8_t* list = spell_result_list();
    const int n = entry_count(list);
    const int last = std::min<int>(static_cast<int>(w->shown), n - 1);
    for (int k = 0; k <= last; ++k)
        if (w->frame <= static_cast<uint32_t>(8 * k + 50)) draw_entry(&list[3 * k], k, w->frame);
    const int drawn = last + 1;
    // Entry 1 is released on frame 3 and first drawn on frame 4, so r is never negative in
    // draw_entry.
    if (drawn < n && w->frame == static_cast<uint32_t>(3 * drawn)) ++w->shown;
    ++w->frame;
    if (drawn >= n && w->frame >= static_cast<uint32_t>(3 * n + 50)) slot->active = 0;
}
