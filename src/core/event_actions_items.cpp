/*
 * Carries out the event script actions that deal with units, items, money, victory and defeat.
 * EVT_UnitAction reads the operands of one opcode from the byte reader and then changes shared
 * state: the unit and hero tables, the item store, or the event variables that hold waits, window
 * state and phase. Its result tells the caller to go on, to end the run or that the action was
 * bad. Hero set-up takes two stages: the action switches the phase to EVP_HERO_CONFIRM, and
 * EVT_HeroConfirmStep later takes the player's answer and sets the script position to continue
 * from.
 */
#include "core/event_actions_items.h"

#include <algorithm>
#include <array>

#include "combat/item_store.h"
#include "core/core.h"
#include "core/data_loader.h"
#include "core/data_prepare.h"
#include "core/event_actions_messages.h"
#include "core/event_actions_units.h"
#include "core/event_interpreter.h"
#include "core/map_effects.h"
#include "core/scenario_flow.h"
#include "map/class_tables.h"
#include "map/scripted_moves.h"
#include "map/stage_setup.h"
#include "map/unit_params.h"
#include "map/unit_placement.h"
#include "map/unit_records.h"
#include "map/unit_sprites.h"
#include "platform/byte_reader.h"
#include "ui/hero_setup.h"

namespace {

constexpr uint32_t MONEY_MAX = 999999;
// A unit with any one of these flag bits set gets no experience from a victory.
constexpr uint32_t VICTORY_SKIP_FLAGS = 0xA1000000;
constexpr uint8_t NEW_GAME_MONEY = 50;
// Branch codes from this one on end the campaign route instead of naming a scenario.
constexpr uint8_t ROUTE_END_CODE = 253;
// Calls of the appear step one appear action makes at most (a leader and eight soldiers).
constexpr int APPEAR_STEPS = 16;

// The branch codes of the victory operands that are not their own code.
constexpr std::pair<uint8_t, uint8_t> VICTORY_CODES[] = {
    {37, 62},  {38, 0},   {39, 77},  {43, 42},  {44, 65},  {47, 74},  {48, 55},  {50, 90},
    {51, 74},  {52, 49},  {55, 74},  {56, 8},   {59, 58},  {60, 8},   {63, 82},  {64, 50},
    {65, 74},  {67, 55},  {68, 68},  {71, 82},  {72, 18},  {73, 102}, {74, 41},  {75, 37},
    {76, 38},  {77, 39},  {78, 40},  {79, 41},  {80, 20},  {81, 124}, {82, 61},  {83, 82},
    {84, 24},  {87, 82},  {88, 55},  {91, 82},  {92, 66},  {95, 82},  {96, 56},  {99, 82},
    {100, 30}, {103, 82}, {104, 32}, {107, 82}, {108, 34}, {111, 82}, {112, 36}, {115, 74},
    {119, 74}, {122, 74},
};

// Builds the {operand, code} pairs. Operands up to 36 and from 253 on stand for themselves and the
// rest start at 0; the listed exceptions are written last, so they win. Thus 36 gives 36, 37 gives
// 62 and 40 gives 0. Row i holds operand i, which is why the exceptions can index by operand.
constexpr VictoryBranchTable victory_pairs() {
    VictoryBranchTable t{};
    for (int i = 0; i < VICTORY_BRANCH_PAIRS; ++i) {
        t[i][0] = static_cast<uint8_t>(i);
        t[i][1] = (i <= 36 || i >= 253) ? static_cast<uint8_t>(i) : 0;
    }
    for (const auto& [operand, code] : VICTORY_CODES) t[operand][1] = code;
    return t;
}

void money_add(int m) {
    // Summed in signed 64 bits because money is unsigned and would wrap below zero. 30 less 50
    // ends at 0, and 999990 plus 50 at 999999.
    const int64_t sum = static_cast<int64_t>(money) + m;
    money = static_cast<uint32_t>(std::clamp<int64_t>(sum, 0, MONEY_MAX));
}

// Hands the unit and request to EVT_UnitAppearStep through globals and runs the whole appearance
// within this call. The loop ends when the request becomes 0 or after 16 steps, and the request is
// cleared either way so that none is left over.
void appear(int u, int8_t request) {
    appear_unit = static_cast<int8_t>(u);
    unit_appear_request = request;
    for (int i = 0; i < APPEAR_STEPS && unit_appear_request != 0; ++i) EVT_UnitAppearStep();
    unit_appear_request = 0;
}

// Puts the unit from record B into slot A, at the place and with the life A had. The records are
// swapped whole, then the fields that belong to the slot or the place are put back. Index and
// flags stay with their slot on both sides.
void exchange(uint8_t a, uint8_t b) {
    // These calls run while the records still hold the old cells; the matching pair at the end
    // must wait until the cells are final.
    UNIT_MapOccupySet(a, 1, 0);
    UNIT_MapOccupySet(b, 1, 0);
    UnitRecord& ua = unit_table[a];
    UnitRecord& ub = unit_table[b];
    const uint32_t flags_a = ua.flags;
    const uint32_t flags_b = ub.flags;
    std::swap(ua, ub);
    ua.index = a;
    ub.index = b;
    ua.flags = flags_a;
    ub.flags = flags_b;
    // A keeps its place, life, statuses and orders: they are now in B's record.
    std::copy(std::begin(ub.status_counters), std::end(ub.status_counters), ua.status_counters);
    ua.leader_hit = ub.leader_hit;
    ua.soldier_hit = ub.soldier_hit;
    std::copy(std::begin(ub.ai_params), std::end(ub.ai_params), ua.ai_params);
    std::copy(std::begin(ub.hp), std::end(ub.hp), ua.hp);
    std::copy(std::begin(ub.cell_x), std::end(ub.cell_x), ua.cell_x);
    std::copy(std::begin(ub.cell_y), std::end(ub.cell_y), ua.cell_y);
    std::copy(std::begin(ub.facing), std::end(ub.facing), ua.facing);
    ua.intent = ub.intent;
    ua.intent_code = ub.intent_code;
    std::copy(std::begin(ub.intent_args), std::end(ub.intent_args), ua.intent_args);
    // Copies the waypoints as one flat run of eight values, so the rows have to lie one behind the
    // other.
    std::copy(&ub.waypoints[0][0], &ub.waypoints[0][0] + 8, &ua.waypoints[0][0]);
    std::swap(unit_sprite_sources[a], unit_sprite_sources[b]);
    UNIT_SpModeSet(a, 0, ua.facing[0]);
    UNIT_MapOccupySet(a, 1, 3);
    UNIT_MapOccupySet(b, 1, 3);
}

void victory(uint8_t b, uint16_t e, uint16_t m, uint32_t pos) {
    // Operand 50, for example, gives code 90. Codes from 253 on pass the range check below because
    // they end the route and name no scenario.
    branch_code = EVT_VictoryBranch(b);
    // A code naming no scenario would send the flow past its part table.
    if (branch_code >= SCENARIO_COUNT && branch_code < ROUTE_END_CODE) {
        evt_report("victory branch names no scenario", pos);
        branch_code = 0;
    }
    // Only units of side 1 whose leader is alive gain experience, with 65535 as the upper limit.
    for (UnitRecord& u : unit_table)
        if (u.side == 1 && (u.flags & VICTORY_SKIP_FLAGS) == 0 && u.hp[0] > 0)
            u.experience = EVT_ClampAdd(u.experience, e, 65535);
    money_add(m);
    // A window that is already closed is left alone, so no needless closing is started.
    if (event_window_state != EWS_CLOSED) event_window_state = EWS_CLOSE_ALL;
    event_wait_bits |= EVW_EXPERIENCE | EVW_VICTORY;
}

void item_give(uint8_t item) {
    for (ItemStoreEntry& e : item_store)
        if (e.item_id == ITEM_STORE_EMPTY) {
            e = {item, ITEM_NO_OWNER};
            return;
        }
    // The store is full: the item is parked in pending_item and the discard wait is raised, so it
    // is not simply dropped.
    pending_item = item;
    event_window_state = EWS_CLOSE_ALL;
    event_wait_bits |= EVW_ITEM_DISCARD;
}

// Changes one slot only, because each store entry stands for one carried item. The array length is
// deduced, so unit and hero equipment can share this.
template <std::size_t N>
void replace_first(uint8_t (&slots)[N], uint8_t old_id, uint8_t new_id) {
    for (uint8_t& s : slots)
        if (s == old_id) {
            s = new_id;
            return;
        }
}

// Equipment slots hold item ids of their own, so an owned entry must be changed in the store, in
// the owner's unit record and in the hero table together. An owner with two copies has two
// entries, and each pass replaces one slot.
void item_replace(uint8_t old_id, uint8_t new_id) {
    for (ItemStoreEntry& e : item_store) {
        if (e.item_id != old_id) continue;
        e.item_id = new_id;
        if (e.owner == ITEM_NO_OWNER) continue;
        const int u = UNIT_IdSearch(e.owner);
        // The owner may have no unit record at the moment; then just the hero table is updated.
        if (u >= 0 && u < UNIT_MAX) replace_first(unit_table[u].equipment, old_id, new_id);
        if (e.owner < HERO_MAX) replace_first(hero_table[e.owner].equipment, old_id, new_id);
    }
}

// Moves class b to place a of the main hero's path and puts the displaced class where b was. With
// a 0 and b 7, a path starting 3, 5, 7 becomes 7, 5, 3. Nothing happens when b is not in the path.
void class_path_swap(uint8_t a, uint8_t b) {
    if (a >= 8) return;
    const uint8_t* at = std::find(main_hero_class_path, main_hero_class_path + 8, b);
    if (at == main_hero_class_path + 8) return;
    main_hero_class_path[at - main_hero_class_path] = main_hero_class_path[a];
    main_hero_class_path[a] = b;
    // Only a change of the first place alters the hero's present class.
    if (a != 0) return;
    const uint8_t* row = hero_class_paths[0];
    const uint8_t* j = std::find(row, row + 8, b);
    if (j == row + 8) return;
    // b's position in the fixed path row selects a group of four classes. Position 2 takes list
    // entry 8 as the class code and sets bit 8, value 0x100, in the three fields below.
    const int group = static_cast<int>(j - row);
    HeroRecord& h = hero_table[0];
    h.class_code = static_cast<uint16_t>(hero_class_lists[0][4 * group]);
    h.class_options = h.troop_kinds = h.group_counters = 1u << (4 * group);
}

// Rebuilds unit 0 from an emptied table and fills in its starting values. The class parameters are
// set before life and magic are worked out, since those use the unit's base values and class row.
void hero_setup() {
    event_phase = EVP_HERO_CONFIRM;
    UNIT_TableClear();
    UNIT_HeroUnitMake(0, 0);
    UNIT_ClassParamSet();
    UnitRecord& u = unit_table[0];
    const ClassRecord& r = class_row(u.class_code);
    // Integer percentage, rounded down: a base of 40 at 120 percent gives 48. The result has to
    // fit in a byte.
    u.max_hp = static_cast<uint8_t>(u.hp_base * r.hp_percent / 100);
    u.hp[0] = u.max_hp;
    u.mp = static_cast<uint8_t>(u.mp_base * r.mp_percent / 100);
    // A factor with 16 fraction bits: 1.0 at level 1 and a tenth more per level. At level 6 it is
    // 98304, or 1.5, so an exp_base of 100 gives 150.
    const int64_t scale = 65536 + (static_cast<int64_t>(u.level) - 1) * 65536 / 10;
    u.next_level_exp = static_cast<uint16_t>((r.exp_base * scale) >> 16);
    u.max_mp = u.mp;
    ENTRY_Init();
    event_window_state = EWS_CLOSE_ALL;
}

// Target cell of a scripted move by dist cells in direction dir, kept on the map.
bool move_target(const UnitRecord& u, uint8_t dir, uint8_t dist, int* x, int* y) {
    static constexpr int dx[4] = {1, -1, 0, 0};
    static constexpr int dy[4] = {0, 0, 1, -1};
    if (dir > 3) return false;
    // Without a usable map size the limit is 256, the range of the byte-sized cell coordinates.
    // From x 3, five cells in direction 1 would reach -2 and are clamped to 0.
    const int w = map_width > 0 ? map_width : 256;
    const int h = map_height > 0 ? map_height : 256;
    *x = std::clamp(u.cell_x[0] + dx[dir] * dist, 0, w - 1);
    *y = std::clamp(u.cell_y[0] + dy[dir] * dist, 0, h - 1);
    return true;
}

}  // namespace

const VictoryBranchTable victory_branch_table = victory_pairs();

uint8_t EVT_VictoryBranch(uint8_t operand) {
    for (const auto& pair : victory_branch_table)
        if (pair[0] == operand) return pair[1];
    return 0;
}

// Operands are read in script order, unused ones too, so that the reader ends up behind the
// action. Results of a read past the end must not be used, hence the r.ok() tests before state is
// changed. A negative result from evt_unit means there is no unit to act on, and the script simply
// goes on.
EventStep EVT_UnitAction(uint8_t op, plat::ByteReader& r) {
    switch (op) {
    case OP_ENTER_AT:
    case OP_ENTER_ALL_AT:
    case OP_ENTER_AT_B:
    case OP_REVIVE_AT: {
        const uint8_t p = r.u8();
        const int u = evt_unit(r.be16());
        if (!r.ok()) return EVS_BAD;
        if (u < 0) return EVS_NEXT;
        UnitRecord& unit = unit_table[u];
        // Revival restores the leader to full life and magic and empties the eight soldier places;
        // the request further down then asks for leader and soldiers.
        if (op == OP_REVIVE_AT) {
            unit.hp[0] = unit.max_hp;
            unit.mp = unit.max_mp;
            unit.flags = 0;
            unit.intent = 0;
            unit.intent_code = 0;
            unit.intent_args[0] = unit.intent_args[1] = 0;
            unit.alive_mask = 0;
            std::fill(unit.hp + 1, unit.hp + 9, 0);
        } else if ((unit.flags & (UNIT_F_GONE | UNIT_F_NOT_DEPLOYED)) == 0) {
            // Neither gone nor undeployed means the unit is already on the map, so it is not
            // entered again.
            return EVS_NEXT;
        }
        int x, y;
        // The cell must be stored before appear, which receives nothing but the unit number and
        // the request.
        evt_point(p, &x, &y);
        unit.cell_x[0] = static_cast<uint8_t>(x);
        unit.cell_y[0] = static_cast<uint8_t>(y);
        appear(u, op == OP_ENTER_ALL_AT || op == OP_REVIVE_AT ? APPEAR_LEADER | APPEAR_SOLDIERS
                                                              : APPEAR_LEADER);
        return EVS_NEXT;
    }
    case OP_LEADER_ENTER:
    case OP_UNIT_ENTER:
    case OP_LEADER_ENTER_B:
    case OP_SOLDIERS_ENTER:
    case OP_UNIT_LEAVE:
    case OP_SOLDIERS_LEAVE: {
        // Indexed by the distance from OP_LEADER_ENTER, so the six opcodes must stay consecutive
        // and in the order of this table.
        static constexpr int8_t requests[] = {
            APPEAR_LEADER,   APPEAR_LEADER | APPEAR_SOLDIERS, APPEAR_LEADER,
            APPEAR_SOLDIERS, LEAVE_SOLDIERS | LEAVE_LEADER,   LEAVE_SOLDIERS,
        };
        r.u8();
        const int u = evt_unit(r.be16());
        if (!r.ok()) return EVS_BAD;
        if (u >= 0) appear(u, requests[op - OP_LEADER_ENTER]);
        return EVS_NEXT;
    }
    case OP_EXCHANGE: {
        r.u8();
        const int a = evt_unit(r.be16());
        const int b = evt_unit(r.be16());
        if (!r.ok()) return EVS_BAD;
        if (a >= 0 && b >= 0 && a != b) exchange(static_cast<uint8_t>(a), static_cast<uint8_t>(b));
        return EVS_NEXT;
    }
    case OP_VICTORY: {
        const uint8_t b = r.u8();
        const uint16_t e = r.be16();
        const uint16_t m = r.be16();
        if (!r.ok()) return EVS_BAD;
        victory(b, e, m, static_cast<uint32_t>(r.pos()));
        return EVS_NEXT;
    }
    case OP_DEFEAT:
        r.u8();
        // Defeat drops the whole script: the phase goes idle and the call depth returns to 0, so
        // no calling event is resumed.
        stage_result = 1;
        event_phase = EVP_IDLE;
        event_call_depth = 0;
        return EVS_END_RUN;
    case OP_CLASS_PATH: {
        const uint8_t a = r.u8();
        const uint8_t b = r.u8();
        r.u8();
        if (!r.ok() || a >= 8) return EVS_BAD;
        class_path_swap(a, b);
        return EVS_NEXT;
    }
    case OP_PARAM: {
        const uint8_t k = r.u8();
        const uint16_t id = r.be16();
        const int16_t v = static_cast<int16_t>(r.be16());
        if (!r.ok()) return EVS_BAD;
        return EVT_ParamModify(k, id, v) == 0 ? EVS_NEXT : EVS_BAD;
    }
    case OP_GOAL_UNIT:
    case OP_GOAL_POINT:
    case OP_GOAL_CLEAR2:
    case OP_GOAL_CLEAR1:
    case OP_AI_BIT4:
    case OP_AI_BIT2:
    case OP_MOVE_CUT: {
        const uint8_t v = r.u8();
        const int u = evt_unit(r.be16());
        // Only OP_GOAL_UNIT carries these two bytes. Reading them for the other opcodes would eat
        // into the next action.
        const uint8_t g0 = op == OP_GOAL_UNIT ? r.u8() : 0;
        const uint8_t g1 = op == OP_GOAL_UNIT ? r.u8() : 0;
        if (!r.ok()) return EVS_BAD;
        if (u < 0) return EVS_NEXT;
        uint8_t* ai = unit_table[u].ai_params;
        switch (op) {
        // ai[1] tells the kind of goal: 2 for a unit, named by the two bytes behind it, and 1 for
        // a point. The clearing opcodes remove one of these bits, so OP_GOAL_CLEAR2 turns 2 into 0
        // but leaves 1 as it is.
        case OP_GOAL_UNIT: ai[1] = 2, ai[2] = g0, ai[3] = g1; break;
        case OP_GOAL_POINT: ai[1] = 1, ai[2] = v; break;
        case OP_GOAL_CLEAR2: ai[1] &= 0xFD; break;
        case OP_GOAL_CLEAR1: ai[1] &= 0xFE; break;
        case OP_AI_BIT4: ai[0] = v == 0 ? (ai[0] & ~4) : (ai[0] | 4); break;
        case OP_AI_BIT2: ai[0] = v == 0 ? (ai[0] & ~2) : (ai[0] | 2); break;
        default: ai[5] = v; break;
        }
        return EVS_NEXT;
    }
    case OP_FACE: {
        const uint8_t mode = r.u8();
        const uint16_t a = r.be16();
        const uint16_t id = r.be16();
        if (!r.ok()) return EVS_BAD;
        EVT_UnitFace(mode, a, id);
        return EVS_NEXT;
    }
    case OP_MOVE_DIR: {
        const uint8_t dir = r.u8();
        const uint8_t dist = r.u8();
        const uint8_t speed = r.u8();
        const int u = evt_unit(r.be16());
        const uint8_t vanish = r.u8();
        const uint8_t keep = r.u8();
        if (!r.ok() || dir > 3) return EVS_BAD;
        int x, y;
        if (u >= 0 && move_target(unit_table[u], dir, dist, &x, &y))
            UNIT_EvtUnitMovSet(static_cast<uint8_t>(u), x, y, speed, vanish, keep);
        return EVS_NEXT;
    }
    case OP_MOVE_TO: {
        r.u8();
        const int u = evt_unit(r.be16());
        const uint8_t p = r.u8();
        const uint8_t speed = r.u8();
        const uint8_t vanish = r.u8();
        const uint8_t keep = r.u8();
        if (!r.ok()) return EVS_BAD;
        int x, y;
        evt_point(p, &x, &y);
        if (u >= 0) UNIT_EvtUnitMovSet(static_cast<uint8_t>(u), x, y, speed, vanish, keep);
        return EVS_NEXT;
    }
    case OP_WAIT_UNIT:
    case OP_LIE:
    case OP_HIDE:
    case OP_SHOW: {
        r.u8();
        const int u = evt_unit(r.be16());
        if (!r.ok()) return EVS_BAD;
        if (u < 0) return EVS_NEXT;
        if (op == OP_WAIT_UNIT) {
            event_wait_unit = static_cast<int8_t>(u);
            event_wait_bits |= EVW_UNIT;
        } else if (op == OP_LIE) {
            unit_table[u].flags = UNIT_F_LYING;
        } else {
            unit_event_state[u] = op == OP_HIDE ? 3 : 0;
        }
        return EVS_NEXT;
    }
    case OP_DESTROY: {
        const uint8_t mode = r.u8();
        int u = -1;
        // The unit operand exists in mode 1 only; in other modes u stays -1 and no unit loses its
        // life.
        if (mode == 1) u = evt_unit(r.be16());
        if (!r.ok()) return EVS_BAD;
        if (u >= 0) unit_table[u].hp[0] = 0;
        destroy_unit = static_cast<int8_t>(u);
        destroy_wait = DESTROY_START;
        return EVS_NEXT;
    }
    case OP_UNIT_ANIM: {
        uint8_t b[5];
        for (uint8_t& x : b) x = r.u8();
        const int u = evt_unit(r.be16());
        if (!r.ok()) return EVS_BAD;
        if (u >= 0) UNIT_EvtUnitAnmSet(static_cast<uint8_t>(u), b[0], b[1], b[2], b[3], b[4]);
        return EVS_NEXT;
    }
    case OP_OBJECT_ANIM: {
        uint8_t b[6];
        for (uint8_t& x : b) x = r.u8();
        const uint8_t p = r.u8();
        if (!r.ok()) return EVS_BAD;
        int x, y;
        evt_point(p, &x, &y);
        // Cell coordinates are multiplied by 8 for this call, so cell 5 becomes 40. The last of
        // the six bytes goes first.
        UNIT_EvtObjAnmSet(b[5], b[0], b[1], b[2], b[3], b[4], 8 * x, 8 * y);
        return EVS_NEXT;
    }
    case OP_MARKER: {
        const uint8_t p = r.u8();
        if (!r.ok()) return EVS_BAD;
        int x = 0, y = 0;
        // 255 stands for no point: the marker call then gets mode 2 and position 0, 0.
        if (p != 255) evt_point(p, &x, &y);
        EVT_MarkerSprite(p == 255 ? 2 : 1, static_cast<uint8_t>(x), static_cast<uint8_t>(y));
        return EVS_NEXT;
    }
    case OP_TERRAIN_SPREAD:
        r.u8();
        EVT_TerrainSpread(1);
        return EVS_NEXT;
    case OP_TERRAIN_CHECK:
        r.u8();
        EVT_SoldierTerrainCheck();
        return EVS_NEXT;
    case OP_ARMY_STATUS: {
        const uint8_t v = r.u8();
        const uint16_t side = r.be16();
        if (!r.ok()) return EVS_BAD;
        // Sides 1, 3, 4 and 8 map to the bytes 76 to 79 of scenario_block, so side 4 writes byte
        // 78. Other sides are ignored.
        const int army = side == 1 ? 0 : side == 3 ? 1 : side == 4 ? 2 : side == 8 ? 3 : -1;
        if (army >= 0) scenario_block[76 + army] = v;
        return EVS_NEXT;
    }
    case OP_HERO_SETUP:
        r.u8();
        if (!r.ok()) return EVS_BAD;
        hero_setup();
        return EVS_NEXT;
    case OP_GIVE_ITEM: {
        const uint8_t item = r.u8();
        if (!r.skip(4)) return EVS_BAD;
        item_give(item);
        return EVS_NEXT;
    }
    case OP_MONEY: {
        r.u8();
        // Read as signed, so a script can also take money away: 0xFFCE means -50.
        const int16_t m = static_cast<int16_t>(r.be16());
        if (!r.ok()) return EVS_BAD;
        money_add(m);
        return EVS_NEXT;
    }
    case OP_REPLACE_ITEM: {
        const uint8_t old_id = r.u8();
        const uint8_t new_id = r.u8();
        r.u8();
        if (!r.ok()) return EVS_BAD;
        item_replace(old_id, new_id);
        return EVS_NEXT;
    }
    default: return EVS_BAD;
    }
}

void EVT_HeroConfirmStep() {
    uint8_t answer = 0;
    // No answer yet: the phase stays as it is and the step can be called again.
    if (event_window_ops.confirm(&answer) != 1) return;
    if (answer != 1) {
        UNIT_GameInit();
        money = NEW_GAME_MONEY;
    }
    event_phase = EVP_ACTIONS;
    plat::ByteReader r(event_data());
    // The saved script position is followed by two branch entries of two bytes each. With 100
    // saved, answer 1 uses the entry at 100 and another answer the one at 102.
    const std::size_t p = event_call_stack[event_call_depth] + (answer == 1 ? 0 : 2);
    if (!evt_jump_at(r, p)) {
        // A branch that cannot be followed ends the event, since there is no valid position to go
        // on from.
        evt_report("hero set-up branch past the data", static_cast<uint32_t>(p));
        evt_event_end();
        return;
    }
    event_call_stack[event_call_depth] = static_cast<uint32_t>(r.pos());
}
