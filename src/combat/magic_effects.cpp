/*
 * Plays one spell effect at a time on the map as a state machine over a fixed pool of objects.
 * EFF_MagicStart picks the kind, centre and radius, then EFF_MagicMain is called once a frame: it
 * runs several ticks of state step and object handlers, then each object's drawing script once.
 * Gate kinds play in two halves and wait between them until EFF_MagicSummonGo starts the arrival.
 * The helpers pass results through shared globals, mainly effect_point and effect_found, so a
 * caller must read them before the next helper overwrites them. Positions and scales are 16.16
 * fixed point in map pixels, and a cell is 8 pixels, so a shift by 19 converts between positions
 * and cells.
 */
#include "combat/magic_effects.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "combat/effects_fire_ice.h"
#include "combat/effects_gates.h"
#include "combat/effects_holy_drain_blast.h"
#include "combat/effects_lightning_wind_earth.h"
#include "combat/effects_shot.h"
#include "combat/effects_status.h"
#include "combat/effects_support_heal.h"
#include "combat/spell_table.h"
#include "core/core.h"
#include "core/draw_lists.h"
#include "core/emu_memory.h"
#include "core/fixed_point.h"
#include "core/scenario_flow.h"
#include "map/action_selection.h"
#include "map/map_cursor.h"
#include "map/map_view.h"
#include "map/move_range.h"
#include "map/rule_tables_text.h"
#include "map/unit_records.h"
#include "media/game_log.h"
#include "media/picture16.h"
#include "media/sound_control.h"
#include "media/sprite_caches.h"

// A slot is in use while it has a handler or a script. Slot 0 holds the cast handler of the
// running half; EFF_FreeSlot hands out the others.
EffectObject effect_objects[EFFECT_OBJECTS];

// Indexed by cast_spell. Several spells can share a kind, and the order is not the same
// throughout: spell 10 plays kind 11 and spell 11 plays kind 10, while spells 34 to 54 all play
// kind 21.
const int8_t effect_kind_of_spell[EFFECT_KIND_OF_SPELL_SIZE] = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  11, 10, 12, 13, 14, 15, 16, 17, 18, 19, 22, 23,
    24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 20, 20, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21,
    21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 35, 34, 36, 37, 0,  0,  0,  0,  0,
};

// Object 0's handler, centre mode and frame bound of every kind.
EffectKind effect_kind_table[EFFECT_KINDS] = {
    {EFF_BoltCast, 0, 600},    {EFF_RainCast, 1, 600},       {EFF_BoltCast, 0, 600},
    {EFF_RainCast, 1, 600},    {EFF_StrikeCast, 0, 900},     {EFF_StrikeCast, 1, 900},
    {EFF_CutterCast, 0, 900},  {EFF_StrikeCast, 1, 900},     {EFF_StrikeCast, 1, 900},
    {EFF_CutterCast, 1, 900},  {EFF_TurnUndeadCast, 1, 900}, {EFF_HolyCast, 1, 900},
    {EFF_DrainCast, 1, 900},   {EFF_DrainCast, 1, 900},      {EFF_BlastCast, 1, 900},
    {EFF_StatusCast, 0, 600},  {EFF_StatusCast, 0, 600},     {EFF_StatusCast, 0, 600},
    {EFF_StatusCast, 0, 600},  {EFF_GateCast, 0, 600},       {EFF_GateCast, 0, 600},
    {EFF_GateCast, 0, 600},    {EFF_SupportCast, 0, 600},    {EFF_SupportCast, 0, 600},
    {EFF_SupportCast, 0, 600}, {EFF_SupportCast, 0, 600},    {EFF_SupportCast, 0, 600},
    {EFF_SupportCast, 0, 600}, {EFF_HealCast, 1, 600},       {EFF_HealCast, 1, 600},
    {EFF_HealCast, 1, 600},    {EFF_HealCast, 0, 600},       {EFF_HealCast, 0, 600},
    {EFF_HealCast, 0, 600},    {EFF_GateCast, 0, 600},       {EFF_BlastCast, 0, 900},
    {EFF_ShotCast, 2, 600},    {EFF_CutterCast, 1, 900},
};

// Put into slot 0 for the second half of a gate kind; a null here makes that half end at once.
EffectHandler effect_arrival_handler = EFF_GateCast;
// Frames spent in the current half, compared with the kind's frame bound. It restarts at the
// arrival, so each half gets the whole bound.
uint16_t effect_frames;

// Selects which scale of the object drives the flash: 0 reads scale_x, 1 reads scale_y.
const uint8_t flash_field[EFFECT_KINDS] = {0, 0, 0, 0, 1, 1, 0, 1, 1, 0, 1, 0, 1, 1, 0, 0, 0, 0, 0,
                                           0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
// Flash brightness at a scale of EFFECT_ONE; half that scale gives half the value, so 64 becomes
// 32.
const uint8_t flash_factor[EFFECT_KINDS] = {64, 80, 64, 80, 50, 50, 80, 0,  80, 38, 80, 32, 80,
                                            80, 0,  80, 80, 80, 80, 80, 80, 80, 60, 60, 60, 120,
                                            80, 80, 20, 40, 80, 20, 40, 80, 80, 80, 80, 80};
// Selects the channels of the colour offset that EFF_Flash fills; see its switch for the mixes.
const uint8_t flash_colour[EFFECT_KINDS] = {0, 0, 1, 1, 1, 1, 2, 2, 1, 3, 3, 3, 1,
                                            4, 0, 5, 6, 3, 1, 0, 0, 0, 3, 3, 0, 0,
                                            1, 4, 4, 4, 4, 1, 1, 1, 0, 2, 0, 3};

// -1 when the spell id lies past the kind table; known_kind must hold before this indexes a table.
int8_t effect_kind;
// Any negative value means finished, and the loops in EFF_MagicMain stop on it, so the running
// states have to stay at 0 or above.
int8_t effect_state = EFF_STATE_DONE;
EffectPoint effect_centre;
// Both input and output of the helpers: EFF_MemberAt tests this point, while EFF_MemberPos, the
// spiral and the random draw write it, and EFF_ObjSet places objects on it.
EffectPoint effect_point;
// Unit index, then member index (0 the leader, 1 to 8 soldiers) of the last successful
// EFF_MemberAt. A failed search leaves the old values.
uint8_t effect_found[2];
// Cells from the centre to the farthest marked cell along a row or column, shifted by 19.
int32_t effect_radius;
// Side bits of the acting unit, tested with a bitwise and against a unit's side to tell ally from
// enemy.
uint8_t effect_caster_side;
// One word per unit, bit m for member m. A set bit hides the member from EFF_MemberAt until
// EFF_SearchReset.
uint16_t effect_hit_marks[52];
EffectPoint effect_saved_scroll;
EffectPoint effect_scroll_target;
// -1 when there is no shake. Otherwise 0 to 7: an even value means a new corner must be requested,
// an odd one that the view is still moving there, and bits 1 and 2 number the corner.
int8_t effect_shake_state = -1;
int8_t effect_shake_amp;
EffectSpiral effect_spiral;
// Counts random draws; bit 0 mirrors x and bit 1 mirrors y, so four draws in a row cover four
// different quadrants.
int8_t effect_quadrant;
int8_t effect_count;

namespace {

constexpr int KIND_GATE_TELEPORT = 20;
constexpr int KIND_GATE_SUMMON = 21;
constexpr int KIND_GATE_RELOCATE = 34;
constexpr int KIND_CANNON = 35;
constexpr int KIND_SHOT = 36;
constexpr int SCRIPT_WORDS_PER_FRAME = 512;

// Written only by the loader here; other code sees it through the const reference
// effect_sprite_table.
EffectSprite sprite_rows[EFFECT_SPRITES];

// Runs "first last width height flags colour"; the source address of sprite n is n x 64.
bool parse_sprites(std::string_view text) {
    // The sprite number the next row must start at. This forces the rows to cover the table in
    // order, without gaps or overlaps.
    int filled = 0;
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        // Everything from a hash sign on is a remark; a line left with no numbers is skipped
        // below.
        if (const std::size_t h = line.find('#'); h != std::string_view::npos)
            line = line.substr(0, h);
        int v[6];
        int k = 0;
        std::size_t i = 0;
        while (i < line.size()) {
            // from_chars does not skip leading blanks, so they are passed over here; the carriage
            // return covers files with CRLF line ends.
            if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
                ++i;
                continue;
            }
            // A seventh value would be written past the end of v.
            if (k == 6) return false;
            auto r = std::from_chars(line.data() + i, line.data() + line.size(), v[k]);
            if (r.ec != std::errc()) return false;
            // Parsing resumes right after the digits, so trailing junk such as the x in 12x fails
            // on the next round.
            i = static_cast<std::size_t>(r.ptr - line.data());
            ++k;
        }
        if (k == 0) continue;
        if (k != 6 || v[0] != filled || v[1] < v[0] || v[1] >= EFFECT_SPRITES) return false;
        // One row describes a run of equal sprites: a row starting with 4 7 fills entries 4 to 7,
        // whose sources are 256, 320, 384 and 448.
        for (int n = v[0]; n <= v[1]; ++n)
            sprite_rows[n] = EffectSprite{static_cast<uint16_t>(v[5]),
                                          static_cast<uint16_t>(n * 64), static_cast<int16_t>(v[2]),
                                          static_cast<int16_t>(v[3]), static_cast<int8_t>(v[4])};
        filled = v[1] + 1;
    }
    // A table that stops early is as malformed as one with a bad row.
    return filled == EFFECT_SPRITES;
}

// All or nothing: a failed parse may have filled some rows already, so every row is cleared again.
bool load_sprites() {
    if (parse_sprites(embedded_table_text("effect_sprite_table.txt"))) return true;
    for (EffectSprite& s : sprite_rows) s = EffectSprite{};
    log_string("rule table malformed: effect_sprite_table.txt\n");
    return false;
}

// The initialiser is what loads the table, during static initialisation; the flag itself carries
// no further decision.
const bool sprites_loaded = load_sprites();

// The scroll seen by the stall check of EFF_ScrollReached.
EffectPoint stall_scroll;
// Calls in a row of EFF_ScrollReached that saw the view standing still, not frames; one frame can
// make several calls.
int stall_calls;

// An object without a handler may still be playing its script, so both must be gone.
bool object_free(const EffectObject& o) { return o.handler == nullptr && o.script == nullptr; }

// Decides when a half is over. Scripts do not count, so an object with only a script left is
// dropped when the last handler ends.
bool any_handler() {
    for (const EffectObject& o : effect_objects)
        if (o.handler != nullptr) return true;
    return false;
}

void clear_objects() {
    for (EffectObject& o : effect_objects) o = EffectObject{};
}

bool known_kind() { return effect_kind >= 0 && effect_kind < EFFECT_KINDS; }

// Reads effect_kind, so the kind must be set first. Returns -1 for an id outside the unit table,
// which callers must test before indexing.
int acting_unit() {
    const int u = effect_kind == KIND_SHOT ? effect_source_unit : battle_pair[0];
    return u < UNIT_MAX ? u : -1;
}

// In cells along one side; members are square.
int member_size(const UnitRecord& u, int member) {
    return member == 0 ? u.leader_size : u.soldier_size;
}

bool cell_marked(int x, int y) { return EFF_CellMarked(x, y) != 0; }

// Example: cell 3 gives 3 * 8 + 4 = 28 pixels, the middle of pixels 24 to 31.
EffectPoint cell_centre(int x, int y) { return {(x * 8 + 4) << 16, (y * 8 + 4) << 16}; }

// The centre of the acting unit's target cell (its first waypoint).
EffectPoint target_cell_centre(int unit) {
    if (unit < 0) return {0, 0};
    const UnitRecord& u = unit_table[unit];
    return cell_centre(u.waypoints[0][0], u.waypoints[0][1]);
}

// Counts the starting cell too. The walk ends at the grid edge at the latest, because
// EFF_CellMarked gives 0 outside the grid.
int32_t marked_run(int x, int y, int dx, int dy) {
    int n = 0;
    while (cell_marked(x, y)) {
        ++n;
        x += dx;
        y += dy;
    }
    return n;
}

// The effect's target point: the centre of the member covering the centre cell when there is one.
void point_on_member() {
    // EFF_MemberAt tests effect_point, so the centre must be stored there before the search; it
    // also stays as the result when no member is found.
    effect_point = effect_centre;
    if (EFF_MemberAt()) EFF_MemberPos(effect_found[0], effect_found[1]);
}

// Falls back to EFF_EndAtOnce, so slot 0 gets a handler that frees itself and the half ends
// normally.
EffectHandler kind_handler() {
    EffectHandler h = known_kind() ? effect_kind_table[effect_kind].handler : nullptr;
    return h != nullptr ? h : EFF_EndAtOnce;
}

bool gate_kind() {
    return effect_kind == KIND_GATE_TELEPORT || effect_kind == KIND_GATE_SUMMON ||
           effect_kind == KIND_GATE_RELOCATE;
}

// Handlers are stepped this many times per displayed frame, so changing a number changes the speed
// of the motion but not of the scripts, which advance once a frame.
int ticks_per_frame() {
    switch (effect_kind) {
    case KIND_CANNON: return 21;
    case KIND_GATE_TELEPORT:
    case KIND_GATE_RELOCATE: return 16;
    case 9:
    case 37: return 6;
    default: return 3;
    }
}

void start_sound() {
    switch (effect_kind) {
    case 4:
    case 5: se_play(0x20D); break;
    case 6: se_play(0x305); break;
    case 7: se_play(0x317); break;
    case 11: se_play(0x31A); break;
    case 12: se_play(0x32A); break;
    case 15:
    case 16: se_play(0x213); break;
    case 19:
    case 21: se_play(0x310); break;
    default: break;
    }
}

// Moves the view around the four corners of a square centred on the saved scroll. State 0 requests
// (+a, +a) and becomes 1; on arrival it becomes 2, which requests (-a, +a), and after 7 it wraps
// to 0.
void shake_step() {
    if (effect_shake_state < 0) return;
    if ((effect_shake_state & 1) == 0) {
        static constexpr int8_t signs[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
        const int32_t a = effect_shake_amp << 16;
        const int q = (effect_shake_state >> 1) & 3;
        effect_scroll_target = {effect_saved_scroll.x + signs[q][0] * a,
                                effect_saved_scroll.y + signs[q][1] * a};
        CUR_SetTarget(effect_scroll_target.x, effect_scroll_target.y, 0x100000, 0);
        ++effect_shake_state;
    }
    if (EFF_ScrollReached()) effect_shake_state = static_cast<int8_t>((effect_shake_state + 1) & 7);
}

// A half that has outrun its kind's frame bound: every object ends, the shake stops and the view
// is asked back to where the effect found it; the state step then finishes the half as usual.
void cut_short() {
    clear_objects();
    // The view is only moved when the effect has moved it; otherwise the current scroll is left
    // alone.
    if (effect_shake_state >= 0 || effect_scroll_target.x != effect_saved_scroll.x ||
        effect_scroll_target.y != effect_saved_scroll.y) {
        effect_shake_state = -1;
        effect_scroll_target = effect_saved_scroll;
        CUR_SetTarget(effect_scroll_target.x, effect_scroll_target.y, 0x80000, 0);
    }
}

void end_effect() {
    clear_objects();
    effect_state = EFF_STATE_DONE;
}

// The first half goes START, SPAWN, RUN, then DONE, or WAIT for gates. The second goes ARRIVAL,
// ARRIVAL_SPAWN, ARRIVAL_RUN, DONE. WAIT has no case here, so ticks leave it unchanged.
void state_step() {
    switch (effect_state) {
    case EFF_STATE_START:
        emu_set_color_offset(0, 0, 0);
        emu_set_color_offset_enable(0x7F);
        // Centre mode 1 keeps this point; mode 0 looks for a member on it, and mode 2 takes the
        // leader of effect_target_unit.
        effect_point = effect_centre;
        if (known_kind() && effect_kind_table[effect_kind].centre_mode == 0) {
            point_on_member();
        } else if (known_kind() && effect_kind_table[effect_kind].centre_mode == 2 &&
                   effect_target_unit < UNIT_MAX) {
            EFF_MemberPos(effect_target_unit, 0);
        }
        start_sound();
        effect_state = EFF_STATE_SPAWN;
        break;
    case EFF_STATE_SPAWN:
        // With a valid acting unit, EFF_ObjSet moves effect_point to that unit's leader, so object
        // 0 starts there. A member found in START remains known through effect_found.
        EFF_ObjSet(0, acting_unit(), 0, kind_handler(), EFF_SET_SCRIPT, nullptr);
        effect_state = EFF_STATE_RUN;
        break;
    case EFF_STATE_RUN:
        shake_step();
        // The handler set in SPAWN has already run once in that same tick, so a handler that ends
        // at once is noticed on the first RUN tick.
        if (any_handler()) break;
        // Gates keep the colour offset enabled for their arrival half, which switches it off
        // itself.
        if (effect_kind != 9 && !gate_kind()) emu_set_color_offset_enable(0);
        if (gate_kind()) {
            effect_state = EFF_STATE_WAIT;
            break;
        }
        // Clears the kind's objects but not effect_kind, which the switch below still needs.
        end_effect();
        switch (effect_kind) {
        case 1:
        case 4:
        case 5:
        case 7:
        case 9:
        case 16:
        case 19:
        case 37: se_play(0xFFFF); break;
        default: break;
        }
        break;
    case EFF_STATE_ARRIVAL:
        // The centre moves to the first waypoint of battle_pair[0], where the second half plays.
        effect_centre = target_cell_centre(battle_pair[0] < UNIT_MAX ? battle_pair[0] : -1);
        // Members marked during the first half would otherwise be invisible to the search on the
        // next line.
        EFF_SearchReset();
        point_on_member();
        effect_state = EFF_STATE_ARRIVAL_SPAWN;
        break;
    case EFF_STATE_ARRIVAL_SPAWN:
        if (gate_kind()) {
            EFF_ObjSet(0, battle_pair[0] < UNIT_MAX ? battle_pair[0] : -1, 0,
                       effect_arrival_handler != nullptr ? effect_arrival_handler : EFF_EndAtOnce,
                       EFF_SET_SCRIPT);
            // Hands the kind to the arrival handler through a spare field. It must follow
            // EFF_ObjSet, which zeroes the velocity.
            effect_objects[0].velocity_x = effect_kind << 16;
        }
        effect_frames = 0;
        effect_state = EFF_STATE_ARRIVAL_RUN;
        break;
    case EFF_STATE_ARRIVAL_RUN:
        if (any_handler()) break;
        emu_set_color_offset_enable(0);
        end_effect();
        break;
    default: break;
    }
}

}  // namespace

const EffectSprite (&effect_sprite_table)[EFFECT_SPRITES] = sprite_rows;

// A marker compared by address in EFF_ObjSet: passing it changes an object's place or script while
// its handler, phase and timer carry on.
void EFF_KeepHandler(int) {}

// Frees the slot; also serves as the handler for kinds that have none.
void EFF_EndAtOnce(int slot) {
    if (slot < 0 || slot >= EFFECT_OBJECTS) return;
    effect_objects[slot].handler = nullptr;
    effect_objects[slot].script = nullptr;
}

// Needs cast_spell, the battle pair, the waypoints and the range marks to be set already. The
// order matters: the kind decides the acting unit, that unit gives the centre, and the radius is
// measured from the centre.
void EFF_MagicStart() {
    (void)sprites_loaded;
    // Ids past the kind table have no effect: it ends at once.
    effect_kind = cast_spell < EFFECT_KIND_OF_SPELL_SIZE ? effect_kind_of_spell[cast_spell] : -1;
    // The shake swings around this scroll, and cut_short returns the view to it.
    effect_saved_scroll = {plane_positions[0].x, plane_positions[0].y};
    effect_scroll_target = effect_saved_scroll;
    effect_shake_state = -1;
    const int unit = acting_unit();
    effect_caster_side = unit >= 0 ? unit_table[unit].side : 0;
    effect_centre = target_cell_centre(unit);
    EFF_GraphicsUnpack();
    const int cx = effect_centre.x >> 19;
    const int cy = effect_centre.y >> 19;
    const int32_t runs = std::max({marked_run(cx, cy, 1, 0), marked_run(cx, cy, -1, 0),
                                   marked_run(cx, cy, 0, 1), marked_run(cx, cy, 0, -1)});
    // Each run includes the centre cell, hence the minus one: a longest run of 3 cells gives a
    // radius of 2 << 19. An unmarked centre gives 0.
    effect_radius = (runs > 0 ? runs - 1 : 0) << 19;
    EFF_SearchReset();
    clear_objects();
    // No member found yet: a search that finds nothing must not act on the last effect's unit.
    effect_found[0] = 0xFF;
    effect_found[1] = 0;
    stall_calls = 0;
    effect_frames = 0;
    effect_state = EFF_STATE_START;
}

// Returns the state after the frame; a negative value tells the caller that the effect is over.
int16_t EFF_MagicMain() {
    if (effect_state < 0) return EFF_STATE_DONE;
    if (!known_kind()) {
        // Nothing to play: the effect is over before its first frame.
        end_effect();
        return EFF_STATE_DONE;
    }
    // Only the two running states count, so a gate may wait for any length of time between its
    // halves.
    if ((effect_state == EFF_STATE_RUN || effect_state == EFF_STATE_ARRIVAL_RUN) &&
        ++effect_frames > effect_kind_table[effect_kind].frame_bound)
        cut_short();
    const int ticks = ticks_per_frame();
    // The state is tested again before each handler, because a step can end the effect in the
    // middle of a frame.
    for (int t = 0; t < ticks && effect_state >= 0; ++t) {
        state_step();
        // Slots run in ascending order: an object spawned into a higher slot runs in this same
        // tick, one in a lower slot in the next.
        for (int s = 0; s < EFFECT_OBJECTS && effect_state >= 0; ++s)
            if (effect_objects[s].handler != nullptr) effect_objects[s].handler(s);
    }
    // Drawing follows the last tick, so one frame shows the final positions only once.
    if (effect_state >= 0)
        for (int s = 0; s < EFFECT_OBJECTS; ++s)
            if (effect_objects[s].script != nullptr) EFF_ScriptRun(s);
    return effect_state;
}

// Returns whether the effect was waiting before this call. With go at 0 it is a plain poll; any
// other value starts the arrival whatever the state is.
uint8_t EFF_MagicSummonGo(uint8_t go) {
    const uint8_t waiting = effect_state == EFF_STATE_WAIT ? 1 : 0;
    if (go) effect_state = EFF_STATE_ARRIVAL;
    return waiting;
}

// Places an object at effect_point, after moving that point to the given member if the unit is
// valid; pass -1 to use the point as it is. A null handler with a script makes an object that only
// draws.
void EFF_ObjSet(int slot, int unit, int member, EffectHandler handler, int mode,
                const int16_t* script) {
    if (slot < 0 || slot >= EFFECT_OBJECTS) return;
    EffectObject& o = effect_objects[slot];
    if (unit >= 0 && unit < UNIT_MAX) EFF_MemberPos(unit, member);
    // Only the goal changes, so an object in flight keeps its position, scale and script.
    if (mode == EFF_SET_TARGET) {
        o.target_x = effect_point.x;
        o.target_y = effect_point.y;
    } else if (mode == EFF_SET_COPY) {
        // In copy mode the unit argument is the negated source slot: -3 copies the place, goal and
        // scale of slot 3. A slot out of range copies nothing.
        const int src = -unit;
        if (src >= 0 && src < EFFECT_OBJECTS) {
            const EffectObject& s = effect_objects[src];
            o.x = s.x;
            o.y = s.y;
            o.target_x = s.target_x;
            o.target_y = s.target_y;
            o.scale_x = s.scale_x;
            o.scale_y = s.scale_y;
        }
    } else {
        // Position and goal start equal, so the object counts as arrived until a goal is set.
        o.x = o.target_x = effect_point.x;
        o.y = o.target_y = effect_point.y;
        o.script = script;
        o.scale_x = o.scale_y = EFFECT_ONE;
        o.angle = 0;
        o.counter = 0;
        o.velocity_x = o.velocity_y = 0;
    }
    // A new handler starts from phase 0; leftovers from the slot's last user would put it in the
    // wrong phase.
    if (handler != EFF_KeepHandler) {
        o.handler = handler;
        o.phase = 0;
        o.timer = 0;
    }
}

void EFF_ObjCopy(int source, int destination) {
    if (source < 0 || source >= EFFECT_OBJECTS || destination < 0 || destination >= EFFECT_OBJECTS)
        return;
    // Copied by value because the source and destination may be the same slot, which the next
    // lines reset.
    const EffectObject s = effect_objects[source];
    EffectObject& d = effect_objects[destination];
    d = EffectObject{};
    d.x = s.x;
    d.y = s.y;
    d.target_x = s.target_x;
    d.target_y = s.target_y;
    d.script = s.script;
    d.handler = s.handler;
    d.scale_x = d.scale_y = EFFECT_ONE;
}

// Slot 0 is left out because it belongs to the cast handler. The slot is not reserved: it stays
// free until it is given a handler or a script, so fill it before asking again. -1 means the pool
// is full.
int EFF_FreeSlot() {
    for (int s = 1; s < EFFECT_OBJECTS; ++s)
        if (object_free(effect_objects[s])) return s;
    return -1;
}

int EFF_FreeCount() {
    int n = 0;
    for (int s = 1; s < EFFECT_OBJECTS; ++s) n += object_free(effect_objects[s]) ? 1 : 0;
    return n;
}

// Within 4 pixels on both axes counts as arrived, and the object is then snapped onto the goal so
// no remainder builds up.
int EFF_ObjArrived(int slot) {
    if (slot < 0 || slot >= EFFECT_OBJECTS) return 0;
    EffectObject& o = effect_objects[slot];
    if (std::abs(o.x - o.target_x) > 0x40000 || std::abs(o.y - o.target_y) > 0x40000) return 0;
    o.x = o.target_x;
    o.y = o.target_y;
    return 1;
}

void EFF_ObjRandomPoint(int slot) {
    if (slot < 0 || slot >= EFFECT_OBJECTS) return;
    EFF_RandomAreaPoint();
    effect_objects[slot].x = effect_point.x;
    effect_objects[slot].y = effect_point.y;
}

void EFF_MemberPos(int unit, int member) {
    if (unit < 0 || unit >= UNIT_MAX || member < 0 || member > 8) return;
    const UnitRecord& u = unit_table[unit];
    const int s = member_size(u, member);
    // The centre of the member's square: size 2 at cell 5 gives 5 * 8 + 2 * 4 = 48 pixels. Bad
    // arguments leave effect_point as it was.
    effect_point = {(u.cell_x[member] * 8 + s * 4) << 16, (u.cell_y[member] * 8 + s * 4) << 16};
}

// Takes the first match in unit order, then member order, skipping members already marked in
// effect_hit_marks.
int EFF_MemberAt() {
    const int px = effect_point.x >> 16;
    const int py = effect_point.y >> 16;
    if (px < 0 || py < 0 || px >= map_grid_width() * 8 || py >= map_grid_height() * 8) return 0;
    for (int i = 0; i < UNIT_MAX; ++i) {
        const UnitRecord& u = unit_table[i];
        // A unit whose leader has no hit points is skipped whole, soldiers included.
        if ((u.flags & UNIT_OUT_OF_PLAY_OR_LYING) || u.hp[0] == 0) continue;
        for (int m = 0; m <= 8; ++m) {
            if (m > 0 && !EFF_MemberAlive(i, m)) continue;
            if (effect_hit_marks[i] & (1u << m)) continue;
            const int s = member_size(u, m);
            const int x0 = u.cell_x[m] * 8;
            const int y0 = u.cell_y[m] * 8;
            // The right and bottom edges are excluded, so a point on a border belongs to one cell
            // only.
            if (px >= x0 && px < x0 + s * 8 && py >= y0 && py < y0 + s * 8) {
                effect_found[0] = static_cast<uint8_t>(i);
                effect_found[1] = static_cast<uint8_t>(m);
                return 1;
            }
        }
    }
    return 0;
}

// Walks diamond rings outwards from the centre, one cell per call. Returns 1 for a marked cell, 0
// for an unmarked one and -1 once the ring exceeds the radius.
int EFF_SpiralStep() {
    EffectSpiral& sp = effect_spiral;
    if (sp.ring > (effect_radius >> 19)) return -1;
    const int r = sp.ring;
    const int k = sp.step;
    int dx = 0;
    int dy = 0;
    if (r > 0) {
        // Ring r has 4 * r cells in four sides of r. For r = 2 the offsets run (0,-2), (1,-1),
        // (2,0), (1,1), (0,2), (-1,1), (-2,0), (-1,-1).
        if (k < r) {
            dx = k;
            dy = -r + k;
        } else if (k < 2 * r) {
            dx = r - (k - r);
            dy = k - r;
        } else if (k < 3 * r) {
            dx = -(k - 2 * r);
            dy = r - (k - 2 * r);
        } else {
            dx = -r + (k - 3 * r);
            dy = -(k - 3 * r);
        }
    }
    sp.x = (effect_centre.x >> 19) + dx;
    sp.y = (effect_centre.y >> 19) + dy;
    // Ring 0 is the single centre cell; the test on r comes first so that its step is not
    // advanced.
    if (r == 0 || ++sp.step >= 4 * r) {
        ++sp.ring;
        sp.step = 0;
    }
    effect_point = cell_centre(sp.x, sp.y);
    return cell_marked(sp.x, sp.y) ? 1 : 0;
}

// Works on the cell of the last EFF_SpiralStep. A want of 0 accepts allies of the caster, any
// other value accepts the rest.
int EFF_SpiralHitCheck(int want) {
    effect_point = cell_centre(effect_spiral.x, effect_spiral.y);
    if (!EFF_MemberAt()) return 0;
    const int i = effect_found[0];
    const int m = effect_found[1];
    // Marked before the tests below, so a member covering several cells is judged once, even when
    // it is rejected.
    effect_hit_marks[i] = static_cast<uint16_t>(effect_hit_marks[i] | (1u << m));
    const UnitRecord& u = unit_table[i];
    const bool marked = m == 0 ? u.leader_hit != 0 : (u.soldier_hit & member_bit_table[m]) != 0;
    if (!marked) return 0;
    const int caster = acting_unit();
    // A confused caster's spell accepts members of either side.
    if (caster >= 0 && (unit_table[caster].flags & UNIT_F_CONFUSE)) return 1;
    const bool ally = (u.side & effect_caster_side) != 0;
    return (want == 0) == ally ? 1 : 0;
}

// Examines at most 12 cells per call to spread a large area over several calls. 0 means nothing
// yet, call again; -1 means the area is exhausted; on 1 the member is in effect_found and its cell
// centre in effect_point.
int EFF_TargetNext(int want) {
    for (int n = 0; n < 12; ++n) {
        const int s = EFF_SpiralStep();
        if (s < 0) return -1;
        if (s == 1 && EFF_SpiralHitCheck(want) == 1) return 1;
    }
    return 0;
}

void EFF_RandomAreaPoint() {
    // Offsets range up to four times the radius, in 64 bits because the product with the random
    // number would overflow 32. Draws outside the marked area are thrown away.
    const int64_t d = 4 * static_cast<int64_t>(effect_radius);
    // Every area holds its centre cell; the draws are bounded, and the centre is the answer when
    // none of them meets a marked cell.
    EffectPoint p = effect_centre;
    for (int n = 0; n < EFF_RANDOM_POINT_TRIES; ++n) {
        const int32_t dx = static_cast<int32_t>(d * rand16() / 65536);
        const int32_t dy = static_cast<int32_t>(d * rand16() / 65536);
        const int q = effect_quadrant & 3;
        const EffectPoint c = {effect_centre.x + ((q & 1) ? -dx : dx),
                               effect_centre.y + ((q & 2) ? -dy : dy)};
        if (c.x >= 0 && c.y >= 0 && cell_marked(c.x >> 19, c.y >> 19)) {
            p = c;
            break;
        }
    }
    effect_point = p;
    // Advanced once per call, not per try, so all tries of one call stay in the same quadrant.
    ++effect_quadrant;
}

// The leader decides for the whole unit: without its hit points no soldier counts as alive.
// Soldiers also need their bit in alive_mask and hit points of their own.
int EFF_MemberAlive(int unit, int member) {
    if (unit < 0 || unit >= UNIT_MAX || member < 0 || member > 8) return 0;
    const UnitRecord& u = unit_table[unit];
    if ((u.flags & UNIT_OUT_OF_PLAY_OR_LYING) || u.hp[0] == 0) return 0;
    if (member == 0) return 1;
    if (u.flags & (UNIT_F_LEADER_ONLY | UNIT_F_OFF_MAP)) return 0;
    return (u.alive_mask & member_bit_table[member]) != 0 && u.hp[member] > 0 ? 1 : 0;
}

// The window is 28 rows high, and a member just touching an edge still passes. On success
// effect_point is left at the member's centre; on failure it is unchanged.
int EFF_MemberInRows(int unit, int member) {
    if (unit < 0 || unit >= UNIT_MAX || member < 0 || member > 8) return 0;
    const UnitRecord& u = unit_table[unit];
    const int y = u.cell_y[member];
    if (y > view_y + 28 || y + member_size(u, member) < view_y) return 0;
    EFF_MemberPos(unit, member);
    return 1;
}

// Tests the 40 columns first and leaves the rows, and the setting of effect_point, to
// EFF_MemberInRows.
int EFF_MemberInView(int unit, int member) {
    if (unit < 0 || unit >= UNIT_MAX || member < 0 || member > 8) return 0;
    const UnitRecord& u = unit_table[unit];
    const int x = u.cell_x[member];
    if (x > view_x + 40 || x + member_size(u, member) < view_x) return 0;
    return EFF_MemberInRows(unit, member);
}

int32_t EFF_TargetSize() {
    // After a search that found nothing the unit is 0xFF, so the index falls back to unit 0 to
    // stay inside the table.
    const int i = effect_found[0] < UNIT_MAX ? effect_found[0] : 0;
    return member_size(unit_table[i], effect_found[1] <= 8 ? effect_found[1] : 0) << 19;
}

void EFF_ShakeSet(int amplitude) {
    effect_shake_amp = static_cast<int8_t>(amplitude);
    // A shake already running keeps its corner and only takes the new amplitude at its next
    // request.
    if (effect_shake_state < 0) effect_shake_state = 0;
}

int EFF_ScrollReached() {
    const EffectPoint now = {plane_positions[0].x, plane_positions[0].y};
    if (now.x == effect_scroll_target.x && now.y == effect_scroll_target.y) {
        stall_calls = 0;
        return 1;
    }
    // A view held at the map edge never reaches a target beyond it: a view that stands still
    // for long enough counts as arrived.
    if (now.x == stall_scroll.x && now.y == stall_scroll.y) {
        if (++stall_calls >= EFF_SCROLL_STALL_CALLS) {
            stall_calls = 0;
            return 1;
        }
    } else {
        stall_scroll = now;
        stall_calls = 0;
    }
    return 0;
}

void EFF_Flash(int slot) {
    if (slot < 0 || slot >= EFFECT_OBJECTS || !known_kind()) return;
    const EffectObject& o = effect_objects[slot];
    // Handlers animate the flash by changing this scale.
    const int32_t scale = flash_field[effect_kind] == 0 ? o.scale_x : o.scale_y;
    const int v =
        std::clamp(fixed_mul(flash_factor[effect_kind] * EFFECT_ONE, scale) >> 16, 0, 255);
    // About two thirds of v, for the tinted mixes: v = 80 gives 2 * 26 = 52.
    const int t = 2 * (v / 3);
    switch (flash_colour[effect_kind]) {
    case 0: emu_set_color_offset(v, 0, 0); break;
    case 1: emu_set_color_offset(0, 0, v); break;
    case 2: emu_set_color_offset(v, v, 0); break;
    case 3: emu_set_color_offset(v, v, v); break;
    case 4: emu_set_color_offset(0, v, 0); break;
    case 5: emu_set_color_offset(t, t, v); break;
    default: emu_set_color_offset(v, t, t); break;
    }
}

int16_t EFF_Approach16(int16_t value, int16_t goal, int16_t step) {
    // The result lies between value and goal, both 16-bit, so the narrowing loses nothing.
    return static_cast<int16_t>(EFF_Approach32(value, goal, step));
}

// Moves value towards goal without passing it: from 10 to 12 with step 5 gives 12. The sign of
// step is ignored, and 64-bit sums keep extreme values from overflowing.
int32_t EFF_Approach32(int32_t value, int32_t goal, int32_t step) {
    const int64_t s = std::abs(static_cast<int64_t>(step));
    if (value < goal) return static_cast<int32_t>(std::min<int64_t>(value + s, goal));
    if (value > goal) return static_cast<int32_t>(std::max<int64_t>(value - s, goal));
    return value;
}

// Builds the four corners around a map position, turns them into view coordinates and queues one
// quad. The low four flag bits choose the anchor: 0 centres the sprite, 2 hangs it below the
// position, others stand it above.
void EFF_SpriteDraw(EffectPoint position, int sprite, int16_t angle, EffectPoint scale,
                    int priority) {
    char line[64];
    Picture16* picture =
        sprite >= 0 && sprite < EFFECT_SPRITES ? effect_sprite_cache_get(sprite) : nullptr;
    if (picture == nullptr || picture->pixels == nullptr) {
        std::snprintf(line, sizeof line, "magic sprite not found : %d\n", sprite);
        log_string(line);
        return;
    }
    const EffectSprite& e = effect_sprite_table[sprite];
    const int anchor = e.flags & 15;
    const bool large = e.colour >= 576;
    int32_t left = -(e.width / 2) * EFFECT_ONE;
    // The last pixel is inclusive: a width of 32 spans -16 to 15.
    int32_t right = (e.width / 2 - 1) * EFFECT_ONE;
    int32_t top = -(e.height / 2) * EFFECT_ONE;
    int32_t bottom = (e.height / 2 - 1) * EFFECT_ONE;
    if (anchor == 0) {
        // Large sprites are scaled after the rotation instead, so an uneven scale stretches them
        // along the screen axes.
        if (!large) {
            left = fixed_mul(left, scale.x);
            right = fixed_mul(right, scale.x);
            top = fixed_mul(top, scale.y);
            bottom = fixed_mul(bottom, scale.y);
        }
    } else {
        left = fixed_mul(left, scale.x);
        right = fixed_mul(right, scale.x);
        if (anchor == 2) {
            top = 0;
            // For anchored sprites scale.y is the height itself, not a factor on the sprite's own
            // height.
            bottom = scale.y;
        } else {
            top = -scale.y;
            bottom = 0;
        }
    }
    const int32_t px = position.x - plane_positions[0].x;
    const int32_t py = position.y - plane_positions[0].y;
    const int32_t ex[4] = {left, right, right, left};
    const int32_t ey[4] = {top, top, bottom, bottom};
    int32_t cx[4];
    int32_t cy[4];
    // A large sprite takes the long path even at angle 0, because its scaling happens there.
    const bool plain = anchor == 3 || (angle == 0 && !large);
    const int32_t cs = fixed_cos(angle);
    const int32_t sn = fixed_sin(angle);
    for (int k = 0; k < 4; ++k) {
        if (plain) {
            cx[k] = px + ex[k];
            cy[k] = py + ey[k];
            continue;
        }
        int32_t ox = fixed_mul(ex[k], cs) - fixed_mul(ey[k], sn);
        int32_t oy = fixed_mul(ex[k], sn) + fixed_mul(ey[k], cs);
        if (large) {
            ox = fixed_mul(ox, scale.x);
            oy = fixed_mul(oy, scale.y);
        }
        cx[k] = px + ox;
        cy[k] = py + oy;
    }
    if (anchor == 3) {
        // Anchor 3 is slanted rather than rotated: the left corners move by h and the right ones
        // by -h, cut to whole pixels, with the direction set by the sign of the angle.
        const int32_t h = (fixed_mul(2 * scale.x, cs) >> 16) << 16;
        const int32_t ad = angle < 0 ? -h : h;
        cy[0] += ad;
        cy[3] += ad;
        cy[1] -= ad;
        cy[2] -= ad;
    }
    SpriteCommand cmd{};
    cmd.control = (e.flags & 0x70) == 0x20 ? 2 : 0x12;
    const uint16_t words[4] = {static_cast<uint16_t>((e.flags & 0x70) == 0x10 ? 0x980 : 0x880),
                               static_cast<uint16_t>(large ? e.colour - 64 : e.colour), e.source,
                               static_cast<uint16_t>((e.width / 8) * 256 + e.height)};
    for (int k = 0; k < 4; ++k) {
        // Each 16-bit word is stored low byte first, whatever the host's byte order.
        cmd.attributes[2 * k] = static_cast<uint8_t>(words[k]);
        cmd.attributes[2 * k + 1] = static_cast<uint8_t>(words[k] >> 8);
    }
    cmd.xa = static_cast<int16_t>(cx[0] >> 16);
    cmd.ya = static_cast<int16_t>(cy[0] >> 16);
    cmd.xb = static_cast<int16_t>(cx[1] >> 16);
    cmd.yb = static_cast<int16_t>(cy[1] >> 16);
    cmd.xc = static_cast<int16_t>(cx[2] >> 16);
    cmd.yc = static_cast<int16_t>(cy[2] >> 16);
    cmd.xd = static_cast<int16_t>(cx[3] >> 16);
    cmd.yd = static_cast<int16_t>(cy[3] >> 16);
    int p;
    // These draw at a fixed depth; the rest are ordered by their row on screen.
    if (priority >= 3100 || effect_kind == 4 || effect_kind == 5) {
        p = priority + 100;
    } else {
        // Depth falls as the sprite moves down the view. With priority 0 the base is 100, so y = 0
        // gives 156, y = 100 gives 131 and y = 224 gives 100; rows outside the view use the
        // nearest end.
        const int base = priority > 0 ? priority + 156 : 100;
        const int y = py >> 16;
        if (y < 0)
            p = base + 56;
        else if (y > 224)
            p = base;
        else
            p = base + (224 - y) / 4;
    }
    depth_list_add_command(picture, &cmd, p * 65536, 0);
}

// Leaves effect_found alone, which is why EFF_MagicStart clears that separately.
void EFF_SearchReset() {
    effect_count = 0;
    effect_quadrant = 0;
    effect_spiral = EffectSpiral{};
    for (uint16_t& m : effect_hit_marks) m = 0;
}

// The console graphics of a kind are unpacked into video memory on the console; here the effect
// pictures come from the picture cache and nothing would read the block, so there is none.
void EFF_GraphicsUnpack() {}

// Runs the script from its first word every frame; only o.counter carries over. For the words 0 8
// 2 4 A 2 8 B, counts 1 to 4 draw sprite A, 5 to 8 draw B, then the count returns to 1.
void EFF_ScriptRun(int slot) {
    if (slot < 0 || slot >= EFFECT_OBJECTS) return;
    EffectObject& o = effect_objects[slot];
    const int16_t* w = o.script;
    if (w == nullptr) return;
    const EffectPoint pos = {o.x, o.y};
    const EffectPoint scale = {o.scale_x, o.scale_y};
    // A frame reads a bounded number of words; a script without its end mark stops there.
    for (int pc = 0; pc < SCRIPT_WORDS_PER_FRAME;) {
        const int op = w[pc];
        // A negative word ends this frame's pass but keeps the script for the next one.
        if (op < 0) return;
        switch (op) {
        case 0:
            if (++o.counter > w[pc + 1]) o.counter = 1;
            pc += 2;
            break;
        case 1:
            if (++o.counter > w[pc + 1]) {
                // Operation 1 plays once: past its limit the script is dropped, which frees the
                // slot if no handler is left.
                o.script = nullptr;
                return;
            }
            pc += 2;
            break;
        case 2:
        case 6:
            // The first draw whose limit has not been passed wins and ends the pass, so limits
            // must ascend and sound operations must come before the draws. Operation 6 differs
            // from 2 by ignoring the angle.
            if (o.counter <= w[pc + 1]) {
                EFF_SpriteDraw(pos, w[pc + 2], op == 2 ? o.angle : int16_t{0}, scale, 0);
                return;
            }
            pc += 3;
            break;
        case 3:
        case 7:
            // The same as 2 and 6, with a fourth word giving the priority.
            if (o.counter <= w[pc + 1]) {
                EFF_SpriteDraw(pos, w[pc + 2], op == 3 ? o.angle : int16_t{0}, scale, w[pc + 3]);
                return;
            }
            pc += 4;
            break;
        case 4:
            // Loops back to a later count: with limit 10 and restart 5, counts 1 to 10 play once
            // and then 5 to 10 repeat.
            if (++o.counter > w[pc + 1]) o.counter = w[pc + 2];
            pc += 3;
            break;
        case 5:
            // A pause: nothing is drawn until the count passes the limit.
            if (o.counter <= w[pc + 1]) return;
            pc += 2;
            break;
        case 8:
            // Tested for equality, so the sound plays once per pass of the counter rather than on
            // every frame after it.
            if (o.counter == w[pc + 1]) se_play(static_cast<uint16_t>(w[pc + 2]), w[pc + 3]);
            pc += 4;
            break;
        case 9:
            // Lets kinds that share a script have different sounds.
            if (o.counter == w[pc + 1] && effect_kind == w[pc + 4])
                se_play(static_cast<uint16_t>(w[pc + 2]), w[pc + 3]);
            pc += 5;
            break;
        default: {
            // An operation the interpreter does not know has no known length: the script ends.
            char line[64];
            std::snprintf(line, sizeof line, "magic script op unknown : %d\n", op);
            log_string(line);
            o.script = nullptr;
            return;
        }
        }
    }
}

int EFF_CellMarked(int x, int y) {
    // Off-grid cells count as unmarked; the walks in marked_run and the spiral rely on this at the
    // map edge.
    if (x < 0 || y < 0 || x >= map_grid_width() || y >= map_grid_height()) return 0;
    return (range_grid[y * map_grid_width() + x] & RANGE_MARK) != 0 ? 1 : 0;
}

int16_t EFF_RandomAngle(int32_t span) {
    // Scales the random number to a part of span, in 64 bits to avoid overflow, before EFF_Degrees
    // converts it.
    return static_cast<int16_t>(
        EFF_Degrees(static_cast<int32_t>(static_cast<int64_t>(span) * rand16() / 65536)));
}

int32_t EFF_ViewTop() { return (view_y * 8) << 16; }

int32_t EFF_MemberSize(int unit, int member) {
    // Unlike EFF_TargetSize, bad arguments give a size of 0 here instead of falling back to
    // another member.
    if (unit < 0 || unit >= UNIT_MAX || member < 0 || member > 8) return 0;
    return member_size(unit_table[unit], member) << 19;
}
