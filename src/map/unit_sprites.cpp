/*
 * Chooses, loads, animates and draws the map sprites of the units, with their HP figures, status
 * icons, plans and the open deploy squares. UNIT_SpDataSet and UNIT_SummonSpDataSet find the
 * layout records and load the picture sets; UNIT_FacingSet and UNIT_SpColRefresh load a leader's
 * set again when its view changes. UNIT_ActStart registers UNIT_Act, which steps the frame
 * counters on each call and draws from the loaded sets. Both halves of a unit, 0 for the leader
 * and 1 for the soldiers, take their sizes and frame counts from unit_sprite_layout, so a half
 * without a valid source is not drawn.
 */
#include "map/unit_sprites.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "combat/spell_table.h"
#include "core/action_table.h"
#include "core/core.h"
#include "core/data_prepare.h"
#include "core/draw_lists.h"
#include "core/emu_memory.h"
#include "core/event_interpreter.h"
#include "core/scenario_flow.h"
#include "map/action_selection.h"
#include "map/class_tables.h"
#include "map/map_cursor.h"
#include "map/map_view.h"
#include "map/move_phase.h"
#include "map/stage_setup.h"
#include "map/unit_records.h"
#include "map/unit_values.h"
#include "media/char_sprites.h"
#include "media/glyphs.h"
#include "media/picture16.h"
#include "media/picture_banks.h"
#include "platform/byte_reader.h"
#include "platform/text_raster.h"
#include "ui/options.h"

UnitSpriteSource unit_sprite_sources[52];
// For the leader half the low nibble is the view last asked for and the high nibble the animation
// set, which serves the soldiers too.
uint8_t unit_sprite_modes[52][2] = {};
uint8_t unit_anim_counters[52] = {};
// The low seven bits are the frame; bit 7 marks the way back of a ping-pong animation and must be
// masked off before drawing.
uint8_t unit_anim_frames[52][2] = {};
// A nonzero value keeps UNIT_Act from drawing the leader; soldiers are still drawn.
uint8_t unit_event_state[52] = {};

// Indexed by intent_code in plan_draw, which also takes entries 18 and 19 directly. Entry 16 uses
// 12 bytes and the terminator, so a longer name needs a wider array.
const char special_act_names[20][13] = {
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "\xb1\xe2\xc7\xd5",                                  // 11
    "\xb0\xc5\xc7\xd5",                                  // 12
    "\xc0\xe1\xba\xb9",                                  // 13
    "\xb9\xf6\xbc\xad\xc4\xbf",                          // 14
    "\xc0\xda\xc6\xf8",                                  // 15
    "\xb9\xdd\xbb\xe7\xb4\xc9\xb7\xc2\xbb\xf3\xbd\xc2",  // 16
    "\xbf\xac\xbc\xd3\xb8\xb6\xb9\xfd",                  // 17
    "\xc4\xa1\xb7\xe1",                                  // 18
    "\xb5\xb5\xb1\xb8",                                  // 19
};

namespace {

constexpr int ANIM_STEP_FRAMES = 11;
constexpr int ANIM_SETS = 4;
constexpr int FRAMES_PER_GROUP = 3;
// Four direction groups of FRAMES_PER_GROUP pictures each.
constexpr int CELLS_PER_SET = 12;
constexpr int HIGHLIGHT_DEPTH = 1200;
// This is 400 * 65536; the waypoint markers in plan_draw use 404 - k on the same scale and so rank
// above it.
constexpr int FIGURE_PRIORITY = 0x1900000;
constexpr int DIGIT_PICTURES = 40;
constexpr int STANCE_PICTURES = 50;
constexpr int FLAG_PICTURE = 90;
constexpr int WAYPOINT_PICTURES = 93;
constexpr int STATUS_PICTURES = 100;
constexpr int SQUARE_PICTURES = 140;
// Covers the flags that UNIT_StatusIconDraw has an icon for; UNIT_F_NO_PLAN is left out.
constexpr uint32_t STATUS_FLAGS = 0x00000FBF;
constexpr uint8_t NO_UNIT = 255;

// Sprite modes: side view, front view and back view.
constexpr uint8_t MODE_SIDE = 0;

// Lives in the action slot's work bytes; UNIT_ActStart clears them, so the count starts at 0.
struct UnitActWork {
    uint32_t frames;
};

bool is_summoned(const UnitRecord& u) { return (u.character_id & SUMMON_ID_BIT) != 0; }

// Heroes drawn from the small sets of the PC data block.
bool small_hero(const UnitRecord& u) { return unit_is_hero(u) && hero_sprite_mode == 0; }

bool hover_mode() { return cursor_hover_on == 1 && event_fired == 0; }

uint8_t anim_set_of(uint8_t unit) { return static_cast<uint8_t>(unit_sprite_modes[unit][0] >> 4); }

// The source record behind a pointer, bounded by the work memory.
std::span<const uint8_t> source_view(const uint8_t* p) {
    // An empty view tells unit_sprite_layout that this half has no sprite.
    if (!p || !emu_range_ok(p, CHAR_SPRITE_LAYOUT_SIZE)) return {};
    return {p, CHAR_SPRITE_LAYOUT_SIZE};
}

// An entry of the stage's sprite-source list: the record and its bank; false when the entry or
// its record lies outside the scenario entry's part of the work memory.
bool stage_source(uint8_t index, bool bank_b, uint8_t** record, uint8_t* bank) {
    const std::span<uint8_t> w = work_tail(SCENARIO_ENTRY_OFFSET);
    plat::ByteReader r(w, 0x10);
    const uint32_t list = r.be32();
    // The list has a 4-byte head and 8-byte entries, so index 3 starts 28 bytes after the list.
    // Each entry holds two skipped bytes, bank a, bank b and a record offset counted from the
    // start of this same work area.
    r.seek(std::size_t{list} + 4 + 8 * std::size_t{index});
    r.skip(2);
    const uint8_t a = r.u8();
    const uint8_t b = r.u8();
    const uint32_t offset = r.be32();
    // The sum is made in 64 bits so that a large offset cannot wrap round and pass the test. On
    // failure the caller's outputs stay unchanged.
    if (!r.ok() || uint64_t{offset} + CHAR_SPRITE_LAYOUT_SIZE > w.size()) return false;
    *record = w.data() + offset;
    *bank = bank_b ? b : a;
    return true;
}

// Facing matters only in the side view, where group 1 is used for facing 1. Mode 0 with facing 1
// gives group 1, but mode 2 with facing 1 stays at group 2.
int drawn_group(uint8_t unit, int drawn_facing) {
    int g = char_sprite_slots[unit].sprite_mode;
    if (g < 0 || g > 3) g = 0;
    if (g < 2 && drawn_facing == 1) g = 1;
    return g;
}

bool upper_layer(const UnitRecord& u, bool leader) {
    if (u.category == 28 || u.category == 29 || UNIT_AltMoveCheck(&u)) return true;
    if (leader) return commander_values(u.class_code).draw_layer != 0;
    return troop_row(u.troop_class).draw_layer != 0;
}

// Gives the reasons for lifting a member out of its map layer: the held button in view 0, a hit
// mark in the other views, the cursor, or the current selection. The first two are ignored while
// an event runs.
bool highlighted(const UnitRecord& u, uint8_t unit, uint8_t member) {
    if (event_fired == 0) {
        if (map_view_mode == 0 && (pad_held & button_assign[7])) return true;
        if (map_view_mode != 0) {
            if (member == 0 ? u.leader_hit != 0 : (u.soldier_hit & member_bit_table[member]) != 0)
                return true;
        }
    }
    if (cursor_enabled == 1 && cursor_unit == unit && cursor_member == member &&
        scen_view_flag == 0)
        return true;
    if ((cursor_unit_lookup_off == 1 || unit_select_flag == 1) && selected_unit == unit &&
        selected_member == member)
        return true;
    return false;
}

// Returns a base depth from which the drawing code subtracts the picture's bottom edge, so a
// member lower on the screen gets a smaller depth. A layer value of 2 gives 5000 - 800 = 4200,
// well above the 1200 of a highlighted member.
int member_depth(const UnitRecord& u, uint8_t unit, uint8_t member) {
    if (highlighted(u, unit, member)) return HIGHLIGHT_DEPTH;
    const int layer_byte = upper_layer(u, member == 0) ? 0x22 : 0x23;
    return 5000 - 400 * peek_u8(map_header, layer_byte);
}

void digits_draw(int hp, int x, int y, int w, int h, int s) {
    // The units digit ends at the right edge of the footprint, not of the picture. With w = 32 and
    // s = 2 it starts at x + 8 + 16 - 8 = x + 16, and the tens digit 8 pixels to its left.
    const int ux = x + (w - 8 * s) / 2 + 8 * s - 8;
    const int uy = y + h - 8;
    draw_list_add(&ui_pictures[DIGIT_PICTURES + hp % 10], 2 * ux, 2 * uy, FIGURE_PRIORITY, 0);
    if (hp >= 10)
        draw_list_add(&ui_pictures[DIGIT_PICTURES + (hp / 10) % 10], 2 * (ux - 8), 2 * uy,
                      FIGURE_PRIORITY, 0);
}

bool figures_shown() {
    return (pad_held & button_assign[6]) && event_fired == 0 && scen_view_flag == 0 &&
           map_view_mode != 3;
}

void member_step(uint8_t unit, int half) {
    SpriteLayout l;
    // Without a layout the frame count is unknown, so the frame stays as it is.
    if (!unit_sprite_layout(unit, half, &l)) return;
    unit_anim_frames[unit][half] =
        sprite_frame_step(unit_anim_frames[unit][half], l.frames, l.ping_pong != 0);
}

void soldiers_draw(const UnitRecord& u, uint8_t unit, int scroll_x, int scroll_y) {
    SpriteLayout l;
    CharSpriteSet* set = char_sprite_slots[unit].soldier;
    if (!unit_sprite_layout(unit, 1, &l)) return;
    // The picture is centred across the footprint and its bottom edge rests on the footprint's. A
    // picture 32 wide and high on a size 2 soldier moves 8 pixels left and 16 up.
    const int x0 = -scroll_x - (l.width - 8 * u.soldier_size) / 2;
    const int y0 = -scroll_y - (l.height - 8 * u.soldier_size);
    const int count = std::min<int>(u.soldier_count, 8);
    for (int m = 1; m <= count; ++m) {
        // Dead soldiers leave gaps in the numbering, so the loop runs over the full count and
        // tests each bit.
        if (!(u.alive_mask & member_bit_table[m])) continue;
        const int x = x0 + 8 * u.cell_x[m];
        const int y = y0 + 8 * u.cell_y[m];
        if (x + l.width < 0 || x > 320 || y + l.height < 0 || y > 224) continue;
        int facing = u.facing[m];
        // In hover mode the stored facings are ignored: the hovered unit shows group 2 or its side
        // view as its slot allows, and the others face by side, turned round when sides_swapped is
        // set.
        if (hover_mode()) {
            if (unit == hovered_unit)
                facing = 2;
            else if (u.side & 3)
                facing = sides_swapped ? 1 : 0;
            else
                facing = sides_swapped ? 0 : 1;
        }
        const int depth = member_depth(u, unit, static_cast<uint8_t>(m));
        Picture16* pic = sprite_cell(set, anim_set_of(unit), drawn_group(unit, facing),
                                     unit_anim_frames[unit][1] & 0x7F);
        if (pic) {
            // List positions are doubled, while the sums here stay on the 320 by 224 screen.
            SpriteDrawEntry* e =
                depth_list_add(pic, 2 * x, 2 * y, depth_priority(depth - (y + l.height)), 0);
            if (e && u.turn_effects[2] && event_fired == 0) e->blend = 1;
        }
        if (figures_shown()) digits_draw(u.hp[m], x, y, l.width, l.height, u.soldier_size);
    }
}

void leader_draw(const UnitRecord& u, uint8_t unit, int scroll_x, int scroll_y) {
    SpriteLayout l;
    if (!unit_sprite_layout(unit, 0, &l)) return;
    const bool lying = (u.flags & UNIT_F_LYING) != 0;
    const int s = u.leader_size;
    int x = 8 * u.cell_x[0] - scroll_x;
    int y = 8 * u.cell_y[0] - scroll_y;
    // Between two cells the leader is drawn short of its stored cell. With a wait of 3 and 2
    // pixels per unit it stands 6 pixels back, and the gap closes as move_phase_wait falls to 0.
    if (u.move_dirs != 0 && u.move_dirs < 5) {
        const int unit_px = option_turn_time == 0 ? 4 : option_turn_time == 1 ? 2 : 1;
        x -= step_deltas[u.move_dirs][0] * move_phase_wait * unit_px;
        y -= step_deltas[u.move_dirs][1] * move_phase_wait * unit_px;
    }
    int bw = l.width;
    int bh = l.height;
    // A lying picture is turned a quarter, so its height becomes the width of the box and its
    // width the height.
    if (lying) {
        x -= (l.height - 8 * s) / 2;
        y -= l.width - 8 * s;
        bw = l.height;
        bh = l.width;
    } else {
        x -= (l.width - 8 * s) / 2;
        y -= l.height - 8 * s;
    }
    if (x + bw <= 0 || x >= 320 || y + bh <= 0 || y >= 224) return;
    bool mirrored;
    if (hover_mode()) {
        if (unit == hovered_unit)
            mirrored = false;
        else
            mirrored = (u.side & 3) == 0 ? sides_swapped == 0 : sides_swapped == 1;
    } else {
        mirrored = u.facing[0] == 1;
    }
    int frame = unit_anim_frames[unit][0] & 0x7F;
    if (map_view_mode == 3 && cast_spell == 55 && u.class_code == 27) frame = 0;
    const int depth = member_depth(u, unit, 0);
    // A lying leader keeps the full layer depth, whatever its place on the screen, so standing
    // members of that layer lower the depth further than it does.
    const int bottom = lying ? 0 : y + bh;
    Picture16* pic = sprite_cell(char_sprite_slots[unit].leader, anim_set_of(unit),
                                 drawn_group(unit, mirrored ? 1 : 0), frame);
    if (pic) {
        SpriteCommand cmd{};
        if (lying) {
            // A quarter turn: the picture's top edge becomes the right edge of the box.
            cmd.control = 0x02;
            cmd.xa = static_cast<int16_t>(x + bw);
            cmd.ya = static_cast<int16_t>(y);
            cmd.xb = static_cast<int16_t>(x + bw);
            cmd.yb = static_cast<int16_t>(y + bh);
            cmd.xc = static_cast<int16_t>(x);
            cmd.yc = static_cast<int16_t>(y + bh);
            cmd.xd = static_cast<int16_t>(x);
            cmd.yd = static_cast<int16_t>(y);
        } else {
            // Command corners are given undoubled, unlike the positions passed to depth_list_add.
            cmd.xa = static_cast<int16_t>(x);
            cmd.ya = static_cast<int16_t>(y);
        }
        depth_list_add_command(pic, &cmd, depth_priority(depth - bottom), 0);
    }
    if (figures_shown() && !lying) {
        digits_draw(u.hp[0], x, y, l.width, l.height, s);
        // The range check keeps the index within the ten pictures from STANCE_PICTURES on. The
        // icon sits at the footprint's corner, not the picture's.
        if (u.stance < 10)
            draw_list_add(&ui_pictures[STANCE_PICTURES + u.stance],
                          2 * (8 * u.cell_x[0] - scroll_x), 2 * (8 * u.cell_y[0] - scroll_y),
                          FIGURE_PRIORITY, 0);
    }
}

void text_draw(const char* text, int x, int y) {
    if (!text || !text[0]) return;
    const std::unique_ptr<Picture16> glyph = glyph_render_string(text);
    if (!glyph) return;
    draw_list_add(glyph.get(), 2 * x, 2 * y, FIGURE_PRIORITY, 1);
}

// An id outside the table gives an empty name, which text_draw skips.
const char* spell_name(uint8_t id) { return id < SPELL_COUNT ? spell_table[id].name : ""; }

void plan_draw(const UnitRecord& u, uint32_t frames, int scroll_x, int scroll_y) {
    const int s = u.leader_size;
    switch (u.intent) {
    case 1: {
        // The record has room for four waypoints, so a larger count is cut. With n = 3, waypoints
        // 0 and 1 get numbered markers and waypoint 2 the flag.
        const int n = std::min<int>(u.intent_code, 4);
        for (int k = 0; k + 1 < n; ++k)
            depth_list_add(&ui_pictures[WAYPOINT_PICTURES + k],
                           2 * (8 * u.waypoints[k][0] + 4 * s - 8 - scroll_x),
                           2 * (8 * u.waypoints[k][1] + 4 * s - 8 - scroll_y), (404 - k) * 65536,
                           0);
        if (n >= 1)
            depth_list_add(
                &ui_pictures[FLAG_PICTURE], 2 * (8 * u.waypoints[n - 1][0] + 4 * s - 3 - scroll_x),
                2 * (8 * u.waypoints[n - 1][1] + 4 * s - 15 - scroll_y), FIGURE_PRIORITY, 0);
        return;
    }
    case 2:
    case 6:
        text_draw(spell_name(u.intent_code), 8 * u.cell_x[0] - scroll_x,
                  8 * u.cell_y[0] - 12 - scroll_y);
        return;
    case 3:
        text_draw(special_act_names[18], 8 * u.cell_x[0] - scroll_x,
                  8 * u.cell_y[0] - 12 - scroll_y);
        return;
    case 4:
        text_draw(special_act_names[19], 8 * u.cell_x[0] - scroll_x,
                  8 * u.cell_y[0] - 12 - scroll_y);
        return;
    case 5: {
        const char* name = u.intent_code < 20 ? special_act_names[u.intent_code] : "";
        // Code 17 swaps between its own name and a spell's every 64 frames. Bit 7 of the first
        // argument means that the spell id is in the second one.
        if (u.intent_code == 17 && !(frames & 0x40))
            name = spell_name((u.intent_args[0] & 0x80) ? u.intent_args[1] : u.intent_args[0]);
        text_draw(name, 8 * u.cell_x[0] - scroll_x, 8 * u.cell_y[0] - 12 - scroll_y);
        return;
    }
    default: return;
    }
}

}  // namespace

// A hero's commander-list entry for its class: record and bank.
bool hero_class_source(uint16_t hero, uint16_t class_code, uint8_t** record, uint8_t* bank) {
    // A table of 4-byte list offsets follows the first word of pc_data, so hero 2 is looked up at
    // byte 12. The list itself is a count followed by 8-byte entries.
    plat::ByteReader r(pc_data, 4 + 4 * std::size_t{hero});
    const uint32_t list = r.be32();
    r.seek(list);
    const uint32_t count = r.be32();
    const uint16_t key = sprite_class_key(class_code);
    for (uint32_t i = 0; i < count && r.ok(); ++i) {
        const uint16_t code = r.be16();
        r.skip(1);
        const uint8_t b = r.u8();
        const uint32_t offset = r.be32();
        if (r.ok() && code == key) {
            // The first matching entry decides: a record that runs past the data ends the search
            // with false. Offsets here count from the start of pc_data.
            if (uint64_t{offset} + CHAR_SPRITE_LAYOUT_SIZE > pc_data.size()) return false;
            *record = pc_data.data() + offset;
            *bank = b;
            return true;
        }
    }
    return false;
}

// A hero troop's entry of the troop list.
bool hero_troop_source(uint16_t troop_class, uint8_t** record, uint8_t* bank) {
    plat::ByteReader r(pc_data, 0);
    const uint32_t table = r.be32();
    r.seek(std::size_t{table} + 4);
    const uint16_t key = sprite_troop_key(troop_class);
    for (uint32_t i = 0; i < SPRITE_TABLE_RECORDS && r.ok(); ++i) {
        const uint16_t code = r.be16();
        const uint8_t b = r.u8();
        r.skip(1);
        const uint32_t offset = r.be32();
        if (r.ok() && code == key) {
            // Unlike the class entries, troop offsets count from the start of the troop table, and
            // the bank byte comes before the skipped one.
            if (uint64_t{table} + offset + CHAR_SPRITE_LAYOUT_SIZE > pc_data.size()) return false;
            *record = pc_data.data() + table + offset;
            *bank = b;
            return true;
        }
    }
    return false;
}

// Reads frame count, ping-pong flag and pixel size from a source record. Small hero records have
// them in bytes 2 to 5; the full form has one frame count per animation set from byte 2, the flag
// in byte 7 and the size in bytes 10 and 11. Sizes are in units of 8 pixels, so 4 means 32. Use
// out only after a true result, since it may be partly written before a failure.
bool unit_sprite_layout(uint8_t unit, int half, SpriteLayout* out) {
    if (unit >= UNIT_MAX || half < 0 || half > 1) return false;
    const uint8_t* p =
        half == 0 ? unit_sprite_sources[unit].leader : unit_sprite_sources[unit].soldier;
    plat::ByteReader r(source_view(p));
    if (r.size() == 0) return false;
    const UnitRecord& u = unit_table[unit];
    int frames;
    if (small_hero(u)) {
        r.seek(2);
        frames = r.u8();
        out->ping_pong = r.u8();
        out->width = 8 * r.u8();
        out->height = 8 * r.u8();
    } else {
        r.seek(2 + std::min<int>(anim_set_of(unit), ANIM_SETS - 1));
        frames = r.u8();
        r.seek(7);
        out->ping_pong = r.u8();
        r.seek(10);
        out->width = 8 * r.u8();
        out->height = 8 * r.u8();
    }
    // A set holds three frames per direction group; a count of 0 shows one frame.
    out->frames = static_cast<uint8_t>(std::clamp(frames, 1, FRAMES_PER_GROUP));
    return r.ok();
}

// Gives the next frame value, with bit 7 as the direction. Three ping-pong frames run 0, 1, 2,
// 0x81, 0x80, 1, which shows 0, 1, 2, 1, 0, 1; without ping-pong they run 0, 1, 2, 0.
uint8_t sprite_frame_step(uint8_t frame, uint8_t frames, bool ping_pong) {
    const int n = std::clamp<int>(frames, 1, FRAMES_PER_GROUP);
    // A frame outside the count (a count that shrank) starts over.
    const int f = (frame & 0x7F) < n ? frame & 0x7F : 0;
    // A single frame must leave here, because the ping-pong step below would take it to -1.
    if (n == 1) return 0;
    if (!ping_pong) return static_cast<uint8_t>(f + 1 >= n ? 0 : f + 1);
    if (!(frame & 0x80)) return static_cast<uint8_t>(f >= n - 1 ? (f - 1) | 0x80 : f + 1);
    return static_cast<uint8_t>(f == 0 ? 1 : (f - 1) | 0x80);
}

// Finds a picture in the flat cell array: set 1, group 2, frame 1 is 12 + 6 + 1 = 19. Null means
// bad indexes, no set or an empty cell, and callers draw nothing then.
Picture16* sprite_cell(CharSpriteSet* set, int anim_set, int group, int frame) {
    if (!set || anim_set < 0 || anim_set >= ANIM_SETS || group < 0 || group > 3 || frame < 0 ||
        frame >= FRAMES_PER_GROUP)
        return nullptr;
    const int cell = CELLS_PER_SET * anim_set + FRAMES_PER_GROUP * group + frame;
    Picture16* pic = &set->cells[cell];
    return pic->empty() ? nullptr : pic;
}

// Loads the small hero set for one half; other units are ignored. The stored mode returns to 0,
// and UNIT_SpModeSet leaves it so while small sets are in use.
void UNIT_SpColSet(uint8_t unit, uint8_t member) {
    if (unit >= UNIT_MAX || !unit_is_hero(unit_table[unit])) return;
    const int half = member == 0 ? 0 : 1;
    if (half == 0)
        char_sprites_load_pc_small(unit);
    else
        char_sprites_load_yh_small(unit);
    unit_sprite_modes[unit][half] = 0;
}

void UNIT_SpModeSet(uint8_t unit, uint8_t member, uint8_t mode) {
    if (unit >= UNIT_MAX) return;
    const UnitRecord& u = unit_table[unit];
    // Small sets are loaded through UNIT_SpColSet and have no views to choose from.
    if (small_hero(u)) return;
    // Facings 0 and 1 share the side view, so the slot gets 0 for both, while unit_sprite_modes
    // keeps the 1 for comparison with the facing.
    const uint8_t m = mode == 1 ? 0 : static_cast<uint8_t>(mode & 0x0F);
    // The mode belongs to the unit, not to a half, so a call for the soldiers replaces the
    // leader's as well. Mode 2 with ai_params[6] = 1 is stored as 0x12.
    unit_sprite_modes[unit][0] =
        static_cast<uint8_t>((mode & 0x0F) | ((u.ai_params[6] & 0x0F) << 4));
    char_sprite_slots[unit].sprite_mode = m;
    const int variant = member == 0 ? 0 : 1;
    if (is_summoned(u))
        char_sprites_load_sm(unit, variant);
    else if (!unit_is_hero(u))
        char_sprites_load_ss(unit, variant == 0 ? u.leader_sprite : u.soldier_sprite, variant);
    else if (variant == 0)
        char_sprites_load_pc(unit);
    else
        char_sprites_load_yh(unit);
}

void UNIT_SpDataSet() {
    for (uint8_t i = 0; i < UNIT_MAX; ++i) {
        const UnitRecord& u = unit_table[i];
        // Only empty slots are passed over; units that are out of play for another reason still
        // get their sprites. Summoned units are left to the call at the end.
        if ((u.flags & UNIT_F_EMPTY) || is_summoned(u)) continue;
        UnitSpriteSource& src = unit_sprite_sources[i];
        const bool hero = unit_is_hero(u);
        uint8_t* record = nullptr;
        uint8_t bank = 0;
        if (!hero) {
            // Bit 13 of the class code picks the second bank byte of the entry. If the lookup
            // fails, the former source stays in place.
            if (stage_source(u.leader_sprite, (u.class_code & 0x2000) != 0, &record, &bank)) {
                src.leader = record;
                src.leader_bank = bank;
            }
        } else if (hero_sprite_mode == 0 &&
                   hero_class_source(u.character_id, u.class_code, &record, &bank)) {
            src.leader = record;
            src.leader_bank = bank;
        }
        if (hero && hero_sprite_mode == 0)
            UNIT_SpColSet(i, 0);
        else
            UNIT_SpModeSet(i, 0, cursor_hover_on == 1 ? MODE_SIDE : u.facing[0]);
        if (u.troop_class == NO_TROOP) continue;
        if (!hero) {
            if (stage_source(u.soldier_sprite, (u.troop_class & 0x2000) != 0, &record, &bank)) {
                src.soldier = record;
                src.soldier_bank = bank;
            }
        } else if (hero_sprite_mode == 0 && hero_troop_source(u.troop_class, &record, &bank)) {
            src.soldier = record;
            src.soldier_bank = bank;
        }
        if (hero && hero_sprite_mode == 0)
            UNIT_SpColSet(i, 1);
        else
            UNIT_SpModeSet(i, 1, MODE_SIDE);
    }
    UNIT_SummonSpDataSet();
}

void UNIT_SummonSpDataSet() {
    for (uint8_t i = 0; i < UNIT_MAX; ++i) {
        const UnitRecord& u = unit_table[i];
        if ((u.flags & UNIT_F_EMPTY) || !is_summoned(u)) continue;
        // Summoned units have no source looked up here; only their sets are loaded.
        UNIT_SpModeSet(i, 0, u.facing[0]);
        if (u.troop_class != NO_TROOP) UNIT_SpModeSet(i, 1, MODE_SIDE);
    }
}

// Turns a member towards its step and stores the facing. A change in x wins over one in y, and no
// movement keeps the old facing.
void UNIT_FacingSet(uint8_t unit, uint8_t member, int old_x, int old_y, int new_x, int new_y) {
    if (unit >= UNIT_MAX || member > 8) return;
    UnitRecord& u = unit_table[unit];
    const uint8_t before = u.facing[member];
    uint8_t f = before;
    if (new_x > old_x)
        f = 0;
    else if (new_x < old_x)
        f = 1;
    else if (new_y > old_y)
        f = 2;
    else if (new_y < old_y)
        f = 3;
    u.facing[member] = f;
    // Turning between 0 and 1 stays within the side view and needs no loading, since drawn_group
    // picks the other group. A turn from 1 to 2 loads the leader's set again.
    if (member == 0 && f != before && !(before <= 1 && f <= 1)) UNIT_SpModeSet(unit, 0, f);
}

void UNIT_SpColRefresh() {
    for (uint8_t i = 0; i < UNIT_MAX; ++i) {
        const UnitRecord& u = unit_table[i];
        if (u.flags & UNIT_OUT_OF_PLAY) continue;
        uint8_t wanted;
        if (u.flags & UNIT_F_LYING)
            wanted = 0;
        else if (!hover_mode())
            wanted = u.facing[0];
        else
            wanted = i == hovered_unit ? 2 : 0;
        // Only the view nibble is compared, so a set is loaded again just when the view differs; a
        // change of animation set alone does not trigger it.
        if (wanted != (unit_sprite_modes[i][0] & 0x0F)) UNIT_SpModeSet(i, 0, wanted);
    }
}

void UNIT_AnimCountReset() {
    for (int i = 0; i < UNIT_MAX; ++i) {
        // Start values of 0, 4, 8 and 12 spread the units out so that they do not all change frame
        // together. The 12 is already past the limit and wraps on the first step.
        unit_anim_counters[i] = static_cast<uint8_t>((4 * i) % 16);
        unit_event_state[i] = 0;
        unit_anim_frames[i][0] = unit_anim_frames[i][1] = 0;
    }
}

void UNIT_StatusIconDraw(uint8_t unit) {
    if (unit >= UNIT_MAX) return;
    const UnitRecord& u = unit_table[unit];
    const uint32_t f = u.flags;
    int icon = -1;
    // Later tests override earlier ones, so one icon is shown: a unit both quick and asleep shows
    // 7, and confusion wins over the rest.
    if (f & UNIT_F_QUICK) icon = 0;
    if (f & (UNIT_F_AT8 | UNIT_F_AT12)) icon = 1;
    if (f & (UNIT_F_DF8 | UNIT_F_DF12)) icon = 2;
    if (f & UNIT_F_RESIST) icon = 3;
    if (f & UNIT_F_DECLINE) icon = 4;
    if (f & UNIT_F_ZONE) icon = 5;
    if (f & UNIT_F_MUTE) icon = 6;
    if (f & UNIT_F_SLEEP) icon = 7;
    if (f & UNIT_F_CONFUSE) icon = 8;
    if (icon < 0) return;
    const int sx = plane_positions[0].x >> 16;
    const int sy = plane_positions[0].y >> 16;
    // The icon covers the top right cell of the leader's footprint: cell 10 with size 2 gives 8 *
    // 12 - 8 = 88 before scrolling.
    depth_list_add(&ui_pictures[STATUS_PICTURES + icon],
                   2 * (8 * (u.cell_x[0] + u.leader_size) - 8 - sx), 2 * (8 * u.cell_y[0] - sy),
                   FIGURE_PRIORITY, 0);
}

void UNIT_ActStart() {
    ActionSlot* slot = ACT_Start(&UNIT_Act, "UNIT_Act");
    std::memset(slot->work, 0, sizeof slot->work);
}

void UNIT_Act(ActionSlot* slot) {
    UnitActWork* w = action_work<UnitActWork>(slot);
    ++w->frames;
    const int sx = plane_positions[0].x >> 16;
    const int sy = plane_positions[0].y >> 16;
    for (uint8_t i = 0; i < UNIT_MAX; ++i) {
        const UnitRecord& u = unit_table[i];
        const bool in_play = (u.flags & UNIT_OUT_OF_PLAY) == 0;
        // Player units that are out of play but not empty still have their frames stepped, though
        // the later test keeps them off the map.
        if (!in_play && (u.side != 1 || (u.flags & UNIT_F_EMPTY))) continue;
        const bool troop = unit_has_soldiers(u);
        // The counter wraps on reaching 11, so a frame lasts 11 calls.
        if (++unit_anim_counters[i] >= ANIM_STEP_FRAMES) {
            unit_anim_counters[i] = 0;
            if (troop) member_step(i, 1);
            // A lying leader keeps its frame, while its soldiers go on moving.
            if (!(u.flags & UNIT_F_LYING)) member_step(i, 0);
        }
        if (!in_play) continue;
        if (troop && !(u.flags & (UNIT_F_OFF_MAP | UNIT_F_LEADER_ONLY)))
            soldiers_draw(u, i, sx, sy);
        if (unit_event_state[i] == 0) leader_draw(u, i, sx, sy);
        if (event_fired == 0 && (u.flags & STATUS_FLAGS)) UNIT_StatusIconDraw(i);
        // The mask 0x30 makes the plan blink: hidden for 16 frames, then shown for 48 of every 64.
        if (u.side == 1 && i == hovered_unit && operations_phase == 0 && scen_view_flag == 0 &&
            event_fired == 0 && (w->frames & 0x30))
            plan_draw(u, w->frames, sx, sy);
    }
    const int n = std::min<int>(deploy_square_count, DEPLOY_SQUARE_MAX);
    for (int k = 0; k < n; ++k) {
        // A square that has been given a unit is no longer shown.
        if (deploy_squares[k].unit != NO_UNIT) continue;
        // The picture changes every second frame through ten pictures, so frames 18 and 19 show
        // the last one and frame 20 starts again.
        depth_list_add(&ui_pictures[SQUARE_PICTURES + (w->frames / 2) % 10],
                       2 * (8 * deploy_squares[k].x - sx), 2 * (8 * deploy_squares[k].y - 8 - sy),
                       FIGURE_PRIORITY, 0);
    }
}
