/*
 * Decodes the big-endian map header into plain fields and moves the map's background planes by
 * them. The plane helpers turn a header factor and a view origin in cells into a 16.16 position.
 * The two scroll actions decode map_header afresh on each run, so they keep no copy of a map's
 * settings. Auto-scroll adds to the pending scroll registers and plane positions, and line scroll
 * reads the pending y to place its wave, so the order in which the two run decides which y the
 * wave sees.
 */
#include "map/map_view.h"

#include <algorithm>
#include <cstring>

#include "core/action_table.h"
#include "core/color_fade.h"
#include "core/core.h"
#include "core/data_prepare.h"
#include "core/event_interpreter.h"
#include "core/fixed_point.h"
#include "media/game_log.h"
#include "platform/byte_reader.h"

uint16_t view_x = 0;
uint16_t view_y = 0;
uint16_t cursor_x = 0;
uint16_t cursor_y = 0;
PlanePosition plane_scroll_regs[4] = {};
PlanePosition plane_scroll_regs_next[4] = {};
int32_t shake_offset[2] = {};
int32_t shake_offset_next[2] = {};
int32_t line_scroll_table[2][LINE_SCROLL_LINES] = {};

namespace {

// The last fixed byte, color_changes, lies at 0x58, so a complete header needs 0x59 bytes.
constexpr std::size_t HEADER_FIELDS_SIZE = 0x59;

// The line-scroll action's own state, cleared when it is started.
struct LineScrollWork {
    int32_t phase;
    int32_t frequency;
    int32_t shift;
    int32_t period;
    int32_t frames;
};

// A plane position moves as the console's 32-bit registers did: past the end of the range it
// wraps round.
void wrapping_add(int32_t* position, uint32_t step) {
    *position = static_cast<int32_t>(static_cast<uint32_t>(*position) + step);
}

}  // namespace

MapHeaderFields map_header_fields(std::span<const uint8_t> header) {
    MapHeaderFields f{};
    if (header.size() < HEADER_FIELDS_SIZE) return f;
    plat::ByteReader r(header, 0x08);
    f.sprite_layers = r.be32();
    f.further_plane = r.be32();
    f.script_list = r.be32();
    f.visibility_list = r.be32();
    f.object_list = r.be32();
    r.seek(0x1c);
    for (uint8_t& p : f.priorities) p = r.u8();
    for (MapPlaneWords& p : f.planes) {
        p.link = r.be16();
        p.x = r.be16();
        p.y = r.be16();
    }
    f.color_selector = r.s8();
    f.color_plane = r.s8();
    f.color_ctrl = r.s8();
    f.color_ratio = r.s8();
    for (int k = 0; k < 2; ++k) {
        f.line_mode[k] = r.be16();
        f.line_first[k] = r.be16();
        f.line_last[k] = r.be16();
    }
    f.color_changes = r.u8();
    if (f.color_selector >= 4) {
        // Selector 4 reads byte 0x1f, which is also priorities[3]. A large selector points past
        // the fixed fields, where the size test above gives no cover, so the r.ok() test below
        // matters for this read.
        r.seek(0x1b + static_cast<std::size_t>(f.color_selector));
        f.color_extra = r.u8();
    }
    if (!r.ok()) return MapHeaderFields{};
    return f;
}

uint16_t map_plane_factor(int p, int axis) {
    if (p < 0 || p >= PLANE_COUNT || axis < 0 || axis > 1) return 0;
    // Plane entries start at 0x24 and take six bytes each; 0x26 skips the link word. Plane 1 on
    // the y axis reads 0x26 + 6 + 2 = 0x2e.
    plat::ByteReader r(map_header,
                       0x26 + 6 * static_cast<std::size_t>(p) + 2 * static_cast<std::size_t>(axis));
    return r.be16();
}

int32_t map_plane_position(int p, int axis, int cells) {
    // Cells become pixels, and the 8.8 factor times 256 becomes 16.16. For 10 cells and factor
    // 0x0080 this is 80 * 128 * 256 = 2621440, or 40.0.
    return static_cast<int32_t>(cells * 8 * int32_t{map_plane_factor(p, axis)} * 256);
}

bool map_has_objects() {
    const MapHeaderFields f = map_header_fields(map_header);
    return (f.priorities[3] || f.priorities[4] || f.priorities[5]) && f.sprite_layers != 0;
}

void MAP_AutoScrollStart() {
    ActionSlot* slot = ACT_Start(&MAP_AutoScrollAct, "MAP_AutoScrollAct");
    std::memset(slot->work, 0, sizeof slot->work);
}

void MAP_AutoScrollAct(ActionSlot*) {
    const MapHeaderFields f = map_header_fields(map_header);
    for (int p = 1; p <= 2; ++p) {
        if (f.planes[p].link != 1) continue;
        // An 8.8 velocity times 256 is a 16.16 step: 0x0180 becomes 0x18000, or 1.5 per run.
        // Registers and plane positions take the same step, so the two do not drift apart.
        const uint32_t dx = uint32_t{f.planes[p].x} * 256;
        const uint32_t dy = uint32_t{f.planes[p].y} * 256;
        wrapping_add(&plane_scroll_regs_next[p].x, dx);
        wrapping_add(&plane_scroll_regs_next[p].y, dy);
        wrapping_add(&plane_positions_next[p].x, dx);
        wrapping_add(&plane_positions_next[p].y, dy);
    }
}

void MAP_LineScrollStart() {
    ActionSlot* slot = ACT_Entry(&MAP_LineScrollAct);
    log_string("Action : MAP_LineScrollAct\n");
    // The wave's parameters start from a known state rather than from a previous action's bytes.
    std::memset(slot->work, 0, sizeof slot->work);
    LineScrollWork* w = action_work<LineScrollWork>(slot);
    // Must follow the clearing: a frequency of 0 would give every line the same cosine argument
    // and flatten the wave.
    w->frequency = 1;
    w->period = 1;
}

void MAP_LineScrollAct(ActionSlot* slot) {
    LineScrollWork* w = action_work<LineScrollWork>(slot);
    const MapHeaderFields f = map_header_fields(map_header);
    for (int k = 0; k < 2; ++k) {
        int32_t* table = line_scroll_table[k];
        // With a mode outside 1 to 4 the table keeps its previous contents; it is not zeroed.
        if (f.line_mode[k] < 1 || f.line_mode[k] > 4) continue;
        const bool all = f.line_first[k] == 0xFFFF && f.line_last[k] == 0xFFFF;
        // Each step of the shift halves the wave's height; the clamp keeps it within what a 32-bit
        // shift allows.
        const int shift = std::clamp(w->shift, 0, 31);
        for (int line = 0; line < LINE_SCROLL_LINES; ++line) {
            const bool inside = all || (line >= f.line_first[k] && line <= f.line_last[k]);
            const int32_t arg =
                (line + w->phase + (plane_scroll_regs_next[k].y >> 16)) * w->frequency * 90;
            table[line] = inside ? fixed_cos(arg) >> shift : 0;
        }
    }
    const int period = std::max(1, w->period);
    // The phase advances once every period runs: with period 3, on the third, sixth and ninth.
    if (++w->frames >= period) {
        w->frames = 0;
        ++w->phase;
    }
}

void MAP_ColChgStart() {
    ActionSlot* slot = ACT_Start(&MAP_ColChgAct, "MAP_ColChgAct");
    std::memset(slot->work, 0, sizeof slot->work);
}

void MAP_ColChgAct(ActionSlot*) {}
