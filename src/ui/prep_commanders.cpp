/*
 * Picks the player's commanders out of unit_table and serves the preparation screens with them:
 * lists, positions, stepping, pages of names, sprites and the hand. prep_is_commander is the
 * shared filter, so list order and position both follow the unit index.
 */
#include "ui/prep_commanders.h"

#include "combat/item_store.h"
#include "core/draw_lists.h"
#include "map/unit_sprites.h"
#include "media/char_sprites.h"
#include "ui/menu_cursor.h"
#include "ui/preparation.h"
#include "ui/unit_attributes.h"
#include "ui/window_prims.h"

uint8_t selected_commander = 0;
uint8_t prep_list_page = 0;
// The box has no items until prep_commander_page_fill links them, so a page must be filled before
// the box is drawn.
PrepCommanderList prep_commander_window = {{}, {1, 1, 4, 22, 18, nullptr, 0, 0}};

namespace {
constexpr char TEXT_PAGE_BACK[] = "<";
constexpr char TEXT_PAGE_ON[] = ">";
constexpr uint8_t SIDE_PLAYER = 1;
}  // namespace

// An index outside the table gives false, so callers may pass one unchecked.
bool prep_is_commander(int unit) {
    if (unit < 0 || unit >= UNIT_MAX) return false;
    const UnitRecord& u = unit_table[unit];
    return u.side == SIDE_PLAYER && (u.flags & UNIT_F_EMPTY) == 0;
}

// The list needs room for UNIT_MAX entries, as every unit may qualify.
int prep_commander_list(uint8_t* list) {
    int n = 0;
    for (int i = 0; i < UNIT_MAX; ++i)
        if (prep_is_commander(i)) list[n++] = static_cast<uint8_t>(i);
    return n;
}

// Counts the commanders before the unit: with commanders 0, 3 and 5, unit 5 gives 2. A unit that
// is no commander gives 0.
int prep_commander_position(uint8_t unit) {
    int p = 0;
    for (int i = 0; i < UNIT_MAX && i < unit; ++i) p += prep_is_commander(i);
    return prep_is_commander(unit) ? p : 0;
}

// Rounds up, so one entry more than a full page makes 2; an empty list still has one page.
int prep_page_count(int count) {
    return count <= 0 ? 1 : (count + PREP_LIST_PAGE_ROWS - 1) / PREP_LIST_PAGE_ROWS;
}

// Walks the table with wrap-around at both ends and returns the unit itself when no other
// commander exists.
uint16_t PREP_NextCommander(uint8_t unit, int direction) {
    const int step = direction == PREP_STEP_PREVIOUS ? -1 : 1;
    int i = unit < UNIT_MAX ? unit : 0;
    for (int n = 0; n < UNIT_MAX; ++n) {
        i += step;
        if (i < 0) i = UNIT_MAX - 1;
        if (i >= UNIT_MAX) i = 0;
        if (i == unit) break;
        if (prep_is_commander(i)) return static_cast<uint16_t>(i);
    }
    return unit;
}

void PREP_UnitSpriteDraw(uint8_t unit, int part, int x, int y, int opaque) {
    if (unit >= UNIT_MAX || (part != 0 && part != 1)) return;
    if (part == 1 && unit_table[unit].troop_class == NO_TROOP) return;
    const CharSpriteSlot& slot = char_sprite_slots[unit];
    CharSpriteSet* set = part == 0 ? slot.leader : slot.soldier;
    if (!set) return;
    const int frame = unit_anim_frames[unit][part] & 0x7F;
    if (frame >= CHAR_SPRITE_CELLS || set->cells[frame].empty()) return;
    // The flag is set just for this entry and cleared after it, so later entries are not blended.
    draw_blend_flag = opaque ? 0 : 1;
    draw_list_add(&set->cells[frame], x * WIN_CELL, y * WIN_CELL, 0, 0);
    draw_blend_flag = 0;
}

// Unit 0 is recalculated whether or not it is a commander.
void PREP_AllUnitRecalc() {
    ITEM_UnitRecalc(0);
    for (int i = 1; i < UNIT_MAX; ++i)
        if (prep_is_commander(i)) ITEM_UnitRecalc(static_cast<uint8_t>(i));
}

// units and colours are parallel arrays indexed by the entry's place in the whole list, not on the
// page.
int prep_commander_page_fill(const uint8_t* units, const uint8_t* colours, int count, int page) {
    WindowItem* it = prep_commander_window.items;
    int n = 0;
    const int pages = prep_page_count(count);
    if (page > 0) it[n++] = {1, 19, 1, 7, TEXT_PAGE_BACK};
    if (page + 1 < pages) it[n++] = {1, 20, 1, 7, TEXT_PAGE_ON};
    int rows = 0;
    for (int r = 0; r < PREP_LIST_PAGE_ROWS; ++r) {
        const int e = page * PREP_LIST_PAGE_ROWS + r;
        if (e >= count) break;
        it[n++] = {1, 3, static_cast<int8_t>(1 + 2 * r), colours[e],
                   PARAM_NameGet(unit_table[units[e]].character_id)};
        ++rows;
    }
    it[n] = {0, 0, 0, 0, nullptr};
    prep_commander_window.box.items = it;
    return rows;
}

void prep_commander_hand(int row) {
    const WindowBox& b = prep_commander_window.box;
    // Packs x in the low byte and y in the high one: box 1, 4 and row 2 give x 2, y 9, or 0x0902.
    MENU_HandPut(static_cast<uint16_t>((b.x + 1) | (b.y + 1 + 2 * row) << 8));
}
