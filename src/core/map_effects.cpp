/*
 * Changes the map as turns pass in two scenarios and draws the result. In scenario 8
 * EVT_TerrainSpread works out from the turn number how far a terrain reaches in from the left,
 * floods those cells, defeats the members standing there and places border objects, which
 * EVT_MapObjDraw draws and animates. The strength of each flooded cell lies in range_grid during
 * that work, and 0 there means untouched. The objects refer to templates that EVT_MapObjCollect
 * reads from the map entry, so the templates must be collected before objects are placed. In
 * scenario 10 EVT_MarkerSprite shows, moves and removes a marker whose state is kept in
 * scenario_block.
 */
#include "core/map_effects.h"

#include <algorithm>
#include <cstdio>

#include "core/action_table.h"
#include "core/core.h"
#include "core/data_prepare.h"
#include "core/draw_lists.h"
#include "core/emu_memory.h"
#include "core/event_interpreter.h"
#include "core/scenario_flow.h"
#include "map/map_view.h"
#include "map/move_range.h"
#include "map/scripted_moves.h"
#include "map/unit_records.h"
#include "media/sprite_caches.h"
#include "platform/byte_reader.h"

SpreadTemplate spread_templates[SPREAD_TEMPLATES_MAX];
uint8_t spread_template_count = 0;
SpreadObject spread_objects[SPREAD_OBJECTS_MAX];
uint16_t spread_object_count = 0;

namespace {

constexpr uint8_t SPREAD_SCENARIO = 8;
constexpr uint8_t MARKER_SCENARIO = 10;
// Rows and columns of the map's border that nothing here writes.
constexpr int BORDER = 3;
constexpr uint8_t TEMPLATE_KIND = 2;
constexpr uint32_t FURTHER_PLANE_POINTER = 0x0C;
constexpr std::size_t OBJECT_HEADER_SIZE = 12;
// Two coordinates, layer, flags, four skipped bytes and the animation: 2 + 2 + 1 + 1 + 4 + 2 = 12.
constexpr std::size_t PART_SIZE = 12;
constexpr uint16_t NO_SPRITE = 0xFFFF;
constexpr int VIEW_WIDTH = 320;
constexpr int VIEW_HEIGHT = 224;
// Stored in defeater in place of a character id.
constexpr int16_t KILLED_BY_TERRAIN = -2;

// The marker is free sprite object 0 with two frames of 2 x 3 cells from bank 5.
constexpr uint8_t MARKER_OBJECT = 0;
constexpr uint8_t MARKER_BANK = 5;
constexpr uint8_t MARKER_WIDTH = 2;
constexpr uint8_t MARKER_HEIGHT = 3;
constexpr uint8_t MARKER_FRAMES = 2;
constexpr int MARKER_STEP = 5;

struct Part {
    int16_t x;
    int16_t y;
    uint8_t layer;
    uint8_t flags;
    uint16_t animation;
};

struct Frame {
    uint8_t duration;
    uint8_t sprites;
    uint16_t list;
};

// The offsets of templates, animations and sprite lists all count from the start of this entry.
std::span<const uint8_t> entry() { return map_entry; }

bool inside(int x, int y) { return x >= BORDER && x < map_width && y >= BORDER && y < map_height; }

bool part_read(const SpreadTemplate& t, int k, Part* p) {
    // The parts follow the object header without gaps: part 2 starts 12 + 24 = 36 bytes into the
    // record. A layer of 3 or more is rejected because sprite_draw uses it as an index into the
    // priorities.
    plat::ByteReader r(entry(), t.record + OBJECT_HEADER_SIZE + PART_SIZE * std::size_t(k));
    p->x = static_cast<int16_t>(r.be16());
    p->y = static_cast<int16_t>(r.be16());
    p->layer = r.u8();
    p->flags = r.u8();
    r.skip(4);
    p->animation = r.be16();
    return r.ok() && p->layer < 3;
}

// The frame count of an animation and its entry for a frame index; false when the index is past
// its frames.
bool frame_read(uint16_t animation, int index, uint16_t* count, Frame* f) {
    // The count comes first, then entries of four bytes, so the entry for index 3 starts 2 + 12 =
    // 14 bytes after the animation's offset.
    plat::ByteReader r(entry(), animation);
    *count = r.be16();
    if (!r.ok() || index >= *count) return false;
    r.skip(4 * std::size_t(index));
    f->duration = r.u8();
    f->sprites = r.u8();
    f->list = r.be16();
    return r.ok();
}

// The size word of the first sprite of frame 0 of the template's first part; 0 when it has none.
uint16_t first_sprite_size(const SpreadTemplate& t) {
    Part p;
    uint16_t count;
    Frame f;
    if (t.parts == 0 || !part_read(t, 0, &p) || !frame_read(p.animation, 0, &count, &f)) return 0;
    // The size word follows the sprite's id and flags, two bytes each.
    plat::ByteReader r(entry(), f.list + 4u);
    const uint16_t size = r.be16();
    return r.ok() ? size : 0;
}

// ---- The spread ----

int cell(int x, int y) { return y * map_width + x; }

uint16_t strength(int x, int y) { return range_grid[cell(x, y)]; }

bool open(int x, int y) {
    // Cells flooded in earlier turns count as open; without that the spread would stop at its own
    // terrain when it is worked out again.
    const uint8_t t = terrain_map[static_cast<std::size_t>(cell(x, y))];
    return t == 0 || t == 1 || t == SPREAD_TERRAIN;
}

void flood(int x, int y) {
    EVT_TerrainSet(x, y, SPREAD_TERRAIN);
    EVT_PlaneCellClear(x, y, 0);
}

// The spread goes from (x, y) to (nx, ny); false when it stops there.
bool spread_to(int x, int y, int nx, int ny) {
    const uint16_t s = strength(x, y);
    // The strength drops by one per cell: a cell of 5 gives its neighbour 4. A cell of 1 is
    // flooded itself but passes nothing on, as its neighbour would get 0.
    if (s < 2 || !open(nx, ny)) return false;
    flood(nx, ny);
    uint16_t& n = range_grid[cell(nx, ny)];
    // A neighbour that already has a higher strength from another direction keeps it.
    n = std::max<uint16_t>(n, static_cast<uint16_t>(s - 1));
    MAP_RangeGridTouched(cell(nx, ny));
    return true;
}

void casualties(int w, int h) {
    for (int y = BORDER; y <= h - 4; ++y) {
        for (int x = BORDER; x <= w - 4; ++x) {
            if (strength(x, y) == 0 || occupancy_map[cell(x, y)] == 255) continue;
            const uint8_t u = UNIT_PosSearch(x, y);
            // pos_member indexes hp, so a result without a unit or past member 8 is passed over.
            if (u >= UNIT_MAX || pos_member > 8) continue;
            UnitRecord& r = unit_table[u];
            r.hp[pos_member] = 0;
            // Member 0 is the leader, and the cause is recorded for its fall alone; a soldier just
            // loses its hp.
            if (pos_member == 0) r.defeater = KILLED_BY_TERRAIN;
        }
    }
}

void object_add(int t, int x, int y) {
    // Only templates the map provides are placed.
    if (t >= spread_template_count || spread_object_count >= SPREAD_OBJECTS_MAX) return;
    spread_objects[spread_object_count++] = {static_cast<uint8_t>(t), 0, 0, static_cast<int16_t>(x),
                                             static_cast<int16_t>(y)};
}

void border_objects(int w, int h) {
    for (int y = 4; y <= h - 5; ++y) {
        for (int x = 4; x <= w - 5; ++x) {
            if (spread_object_count >= SPREAD_OBJECTS_MAX) return;
            if (strength(x, y) == 0) continue;
            // The template number is the row's parity, plus 2 where the spread is deep enough
            // behind the edge. An odd row with two flooded cells behind it gives 1 + 2 = 3.
            const int row_kind = y & 1;
            auto has = [](int cx, int cy) { return strength(cx, cy) != 0; };
            if (!has(x + 1, y)) {
                const int t = row_kind + (has(x - 1, y) && has(x - 2, y) ? 2 : 0);
                int oy = y - 1;
                int ow = 0;
                if (t < spread_template_count) {
                    const uint16_t size = first_sprite_size(spread_templates[t]);
                    ow = size >> 8;
                    const int oh = (size & 0xFF) / 8;
                    // Lifts a piece that would hang into the bottom border. With h 40, y 35 and a
                    // piece 4 cells high, oy is 34 and 34 + 4 passes 37, so oy becomes 33.
                    if (oy + oh > h - 3) oy = h - 3 - oh;
                }
                // Whatever its width, the piece ends at column x + 1: with ow 3 it covers x - 1 to
                // x + 1.
                object_add(t, x - ow + 2, oy);
            }
            if (!has(x - 1, y))
                object_add(row_kind + (has(x + 1, y) && has(x + 2, y) ? 2 : 0), x - 1, y - 1);
            const int side_t = row_kind + (has(x - 1, y) && has(x + 1, y) ? 2 : 0);
            if (!has(x, y + 1)) object_add(side_t, x - 1, y - 2);
            if (!has(x, y - 1)) object_add(side_t, x - 1, y - 2);
        }
    }
}

// ---- The drawing of the spread objects ----

void sprite_draw(const MapHeaderFields& f, const SpreadTemplate& t, const SpreadObject& o,
                 const Part& p, plat::ByteReader& r) {
    // The whole 12-byte record is read before anything can return for being out of view, so the
    // shared reader stands at the next sprite for the next call.
    const uint16_t id = r.be16();
    const uint16_t sflags = r.be16();
    const uint16_t size = r.be16();
    const int16_t ox = static_cast<int16_t>(r.be16());
    const int16_t oy = static_cast<int16_t>(r.be16());
    r.skip(2);
    if (!r.ok()) return;
    // Plane positions carry 16 fraction bits, and object positions are cells of 8 pixels. An
    // object at cell 10 with part offset 4, sprite offset 0 and the plane at pixel 50 lands at 4 -
    // 50 + 80 = 34.
    const int x = p.x + ox - (plane_positions[t.plane].x >> 16) + 8 * o.x;
    const int y = p.y + oy - (plane_positions[t.plane].y >> 16) + 8 * o.y;
    const int right = x + 8 * (size >> 8);
    const int bottom = y + (size & 0xFF);
    if (right < 0 || x >= VIEW_WIDTH || bottom < 0 || y >= VIEW_HEIGHT) return;
    SpriteCommand cmd{};
    // A flag set in both the part and the sprite cancels out.
    cmd.control = static_cast<uint16_t>((p.flags ^ sflags) & 0x30);
    cmd.xa = static_cast<int16_t>(x);
    cmd.ya = static_cast<int16_t>(y);
    const int base = 5000 - 400 * f.priorities[3 + p.layer];
    const bool flat = ((p.flags | sflags) & 0x01) != 0;
    depth_list_add_command(map_sprite_cache_find(id), &cmd,
                           depth_priority(base - (flat ? 0 : bottom)), 0);
}

void object_draw(const MapHeaderFields& f, const SpreadObject& o) {
    const SpreadTemplate& t = spread_templates[o.template_number];
    for (int k = 0; k < t.parts; ++k) {
        Part p;
        if (!part_read(t, k, &p)) break;
        uint16_t count;
        Frame fr;
        if (!frame_read(p.animation, o.frame, &count, &fr)) continue;
        // A separate reader looks at the first id, so the one used for drawing still starts at the
        // first sprite.
        plat::ByteReader first(entry(), fr.list);
        if (first.be16() == NO_SPRITE || !first.ok()) continue;
        plat::ByteReader r(entry(), fr.list);
        for (int i = 0; i < fr.sprites && r.ok(); ++i) sprite_draw(f, t, o, p, r);
    }
}

// The animation follows the frame entry of the template's last part.
void object_advance(SpreadObject& o) {
    const SpreadTemplate& t = spread_templates[o.template_number];
    Part p;
    uint16_t count;
    Frame fr;
    // A duration of 0 holds the frame for good.
    if (t.parts == 0 || !part_read(t, t.parts - 1, &p) ||
        !frame_read(p.animation, o.frame, &count, &fr) || fr.duration == 0)
        return;
    // The timer counts draws: with a duration of 4 the frame changes at every fourth one.
    if (++o.frame_timer < fr.duration) return;
    o.frame_timer = 0;
    if (++o.frame >= count) o.frame = 0;
}

// ---- The marker ----

ActionSlot* marker_slot() {
    // The marker's action is recognised by its function and its subject together, since other
    // objects may run the same function.
    for (ActionSlot& s : action_slots) {
        if (s.active == 0 || s.function != &UNIT_EvtUnitAnmAct) continue;
        if (action_work<EvtAnimWork>(&s)->subject == FREE_OBJECT_BASE + MARKER_OBJECT) return &s;
    }
    return nullptr;
}

void marker_start(int px, int py) {
    UNIT_EvtObjAnmSet(MARKER_OBJECT, 0, MARKER_BANK, MARKER_WIDTH, MARKER_HEIGHT, MARKER_FRAMES, px,
                      py);
}

}  // namespace

void EVT_TerrainSet(int x, int y, uint8_t value) {
    if (terrain_map.empty() || !inside(x, y)) return;
    const std::size_t i = static_cast<std::size_t>(y) * map_width + static_cast<std::size_t>(x);
    if (i < terrain_map.size()) terrain_map[i] = value;
}

void EVT_PlaneCellClear(int x, int y, uint8_t plane) {
    if (plane > 1 || !inside(x, y)) return;
    const std::span<uint8_t> cells =
        plane == 0 ? map_cells : console_span_at(map_header, FURTHER_PLANE_POINTER);
    // A cell takes two bytes: at map_width 40 the cell (5, 3) starts at byte 2 * (3 * 40 + 5) =
    // 250.
    const std::size_t at = 2 * (static_cast<std::size_t>(y) * map_width + std::size_t(x));
    if (at + 2 > cells.size()) return;
    cells[at] = cells[at + 1] = 0;
    // A refresh that is already counting down keeps its delay.
    if (range_refresh_delay == 0) range_refresh_delay = 1;
}

void EVT_TerrainSpread(uint8_t from_second_turn) {
    if (scenario_number != SPREAD_SCENARIO || terrain_map.empty() || turn_number < 2) return;
    // Turn 1 never spreads, and an argument of 0 holds the start back to turn 3.
    if (from_second_turn == 0 && turn_number == 2) return;
    const int w = map_width;
    const int h = map_height;
    // The helpers index the terrain and range grids without checks of their own, so maps whose
    // sizes do not fit are turned away here.
    if (terrain_map.size() < std::size_t(w) * h || w > MAP_DIM_MAX || h > MAP_DIM_MAX) return;
    const int t = turn_number;
    const int reach = 3 * (t - 1) + 5;
    // Columns at W - 3 and beyond stay untouched however far the turns reach.
    const int last = std::min(reach, w - BORDER);
    MAP_CostGridClear(0);
    for (int y = BORDER; y <= h - 4; ++y) {
        // The strength starts at the left and falls by one per column. In turn 3 the reach is 11,
        // so column 3 gets 9 and column 10 gets 2, which is still enough to pass on to the rows
        // above and below. The first closed cell ends the row.
        int s = 3 * (t - 1) + 3;
        for (int x = BORDER; x < last && open(x, y); ++x, --s) {
            flood(x, y);
            range_grid[cell(x, y)] = static_cast<uint16_t>(s);
            MAP_RangeGridTouched(cell(x, y));
        }
    }
    // spread_to does its work inside the loop condition, so a column ends at the first cell that
    // cannot pass the spread on. The loop after it does the same upwards.
    for (int x = BORDER; x < last; ++x)
        for (int y = BORDER; y <= h - 5 && spread_to(x, y, x, y + 1); ++y) {}
    for (int x = BORDER; x < last; ++x)
        for (int y = h - 4; y >= 4 && spread_to(x, y, x, y - 1); --y) {}
    for (int y = BORDER; y <= h - 4; ++y) {
        for (int x = reach; x >= 4; --x) {
            if (x >= w - BORDER) continue;
            if (!spread_to(x, y, x - 1, y)) break;
        }
    }
    // Both the casualties and the border read the finished strengths. The collection has to come
    // between them and the placing, as it empties the object list and provides the template count
    // that border_objects checks.
    casualties(w, h);
    EVT_MapObjCollect();
    border_objects(w, h);
}

void EVT_MapObjCollect() {
    spread_object_count = 0;
    spread_template_count = 0;
    if (!map_has_objects()) return;
    const MapHeaderFields f = map_header_fields(map_header);
    plat::ByteReader list(entry(), f.object_list);
    const int n = list.be16();
    for (int i = 0; i < n && list.ok(); ++i) {
        const uint16_t off = list.be16();
        plat::ByteReader r(entry(), off);
        const uint16_t parts = r.be16();
        const uint8_t kind = r.u8();
        const uint8_t plane = r.u8();
        // Other kinds and unreadable records are skipped. The plane is checked here because
        // sprite_draw later uses it as an index.
        if (!list.ok() || !r.ok() || kind != TEMPLATE_KIND || plane >= PLANE_COUNT) continue;
        if (spread_template_count == SPREAD_TEMPLATES_MAX) {
            // Told once per map, not at every recount of the spread.
            static int reported_map = -1;
            if (reported_map != map_number)
                std::fprintf(stderr,
                             "map %u: more than %d spread templates, the rest are left out\n",
                             unsigned{map_number}, SPREAD_TEMPLATES_MAX);
            reported_map = map_number;
            return;
        }
        spread_templates[spread_template_count++] = {off, parts, plane};
    }
}

void EVT_MapObjDraw() {
    if (spread_object_count == 0) return;
    const MapHeaderFields f = map_header_fields(map_header);
    const int n = std::min<int>(spread_object_count, SPREAD_OBJECTS_MAX);
    for (int i = 0; i < n; ++i) {
        SpreadObject& o = spread_objects[i];
        // Objects keep just a template number, so one that the current templates do not cover is
        // not drawn.
        if (o.template_number >= spread_template_count) continue;
        object_draw(f, o);
        // Advancing after the drawing lets a new object show frame 0 first.
        object_advance(o);
    }
}

void EVT_MarkerSprite(uint8_t mode, uint8_t x, uint8_t y) {
    if (scenario_number != MARKER_SCENARIO) return;
    // 0 means not shown yet, 1 shown and 2 removed; nothing here leads out of 2.
    uint8_t& state = scenario_block[MARKER_STATE_BYTE];
    int px = 8 * x;
    int py = 8 * y;
    if (state == 0) {
        // A removal before the marker was ever shown removes it for good without showing it.
        if (mode == 2) {
            state = 2;
            return;
        }
        marker_start(px, py);
        state = 1;
        return;
    }
    if (state != 1) return;
    // The marker moves down 5 pixels per turn after the first: row 10 in turn 4 gives 80 + 15 =
    // 95.
    if (turn_number != 0) py += MARKER_STEP * (turn_number - 1);
    ActionSlot* slot = marker_slot();
    if (slot) {
        EvtAnimWork* w = action_work<EvtAnimWork>(slot);
        if (mode == 1) {
            w->target_x = static_cast<int16_t>(px);
            w->target_y = static_cast<int16_t>(py);
        } else if (mode == 2) {
            slot->active = 0;
            state = 2;
        }
    } else if (mode == 2) {
        state = 2;
    } else {
        // The marker counts as shown but its action is gone, so it is started again at its present
        // place.
        marker_start(px, py);
    }
}
