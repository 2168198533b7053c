/*
 * Collects pictures and sprite commands during a frame and draws them later in a settled order.
 * Both draw lists are fixed arrays with a count: adding claims the next entry and fills it, a
 * flush draws and clears the entries, a discard clears them undrawn. The in-order list is drawn as
 * filled, while the depth list is sorted through an index array. Apart from them, a linked queue
 * keeps console sprite commands sorted as they are added and hands them to a stub, which the
 * hexadecimal debug display calls directly.
 */
#include "core/draw_lists.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <utility>

#include "core/action_table.h"
#include "core/console_stubs.h"
#include "media/blit.h"
#include "media/game_log.h"
#include "media/picture16.h"
#include "media/textured_quad.h"

SpriteDrawEntry draw_list[DRAW_LIST_SIZE];
int32_t draw_list_count = 0;
SpriteDrawEntry depth_list[DRAW_LIST_SIZE];
int32_t depth_list_count = 0;
// Copied into each entry when it is set, so a change affects entries set afterwards and not those
// already waiting.
int32_t draw_blend_flag = 0;

SpriteQueueEntry sprite_queue[SPRITE_QUEUE_SIZE];
int32_t sprite_queue_head = -1;
int32_t sprite_queue_count = 0;

namespace {

// Points the entry at the caller's picture, or at a copy taken now that the entry owns.
void entry_picture(SpriteDrawEntry* entry, Picture16* picture, int owns_copy) {
    // A borrowed picture is not copied, so it has to stay alive and unchanged until the list is
    // flushed or discarded.
    if (!owns_copy) {
        entry->picture = picture;
        return;
    }
    // If the allocation fails the picture stays null, and draw_entry_draw then skips the entry.
    entry->own_copy.reset(new (std::nothrow) Picture16);
    if (entry->own_copy) pic_copy(entry->own_copy.get(), picture);
    entry->picture = entry->own_copy.get();
}

// The entry counts as used from here on, so the caller has to fill it. A full list gives null and
// leaves the count alone.
SpriteDrawEntry* next_free(SpriteDrawEntry* list, int32_t& count) {
    if (count >= DRAW_LIST_SIZE) return nullptr;
    return &list[count++];
}

SpriteDrawEntry* list_add(SpriteDrawEntry* list, int32_t& count, Picture16* picture, int x, int y,
                          int priority, int owns_copy) {
    // Tested before an entry is claimed, so a null picture uses up no place in the list.
    if (!picture) {
        log_string("null object added.\n");
        return nullptr;
    }
    SpriteDrawEntry* e = next_free(list, count);
    if (e) draw_entry_set(e, picture, x, y, priority, owns_copy);
    return e;
}

void list_discard(SpriteDrawEntry* list, int32_t& count) {
    // Clearing frees the copies the entries own; resetting the count alone would keep that memory
    // until the entries are used again.
    for (int i = 0; i < count; ++i) draw_entry_clear(&list[i]);
    count = 0;
}

}  // namespace

void draw_entry_clear(SpriteDrawEntry* entry) { *entry = SpriteDrawEntry{}; }

// Sets a plain entry: x and y are taken as given, without doubling, and control stays 0 from the
// reset.
void draw_entry_set(SpriteDrawEntry* entry, Picture16* picture, int x, int y, int priority,
                    int owns_copy) {
    // The entry's former copy lives until the new picture is taken: it may be that picture.
    const SpriteDrawEntry former = std::move(*entry);
    *entry = SpriteDrawEntry{};
    entry_picture(entry, picture, owns_copy);
    entry->x = x;
    entry->y = y;
    entry->priority = priority;
    entry->blend = draw_blend_flag;
}

void draw_entry_set_from_command(SpriteDrawEntry* entry, Picture16* picture,
                                 const SpriteCommand* command, int priority, int owns_copy) {
    // The entry's former copy lives until the new picture is taken: it may be that picture.
    const SpriteDrawEntry former = std::move(*entry);
    *entry = SpriteDrawEntry{};
    entry_picture(entry, picture, owns_copy);
    entry->priority = priority;
    entry->blend = draw_blend_flag;
    const int control = command->control;
    entry->control = control;
    // The order of the tests matters: 1 is matched exactly, then any value with bit 1 set (2, 3,
    // 18) takes all four corners, and what is left up to 48 needs corner A alone.
    if (control == 1) {
        // The scaled kind is given by two opposite corners, A and C; B and D stay 0 and are not
        // read when drawing. Doubling turns a console x of 160 into 320.
        entry->corner_x[0] = command->xa * 2;
        entry->corner_y[0] = command->ya * 2;
        entry->corner_x[2] = command->xc * 2;
        entry->corner_y[2] = command->yc * 2;
    } else if (control & 2) {
        const int16_t xs[4] = {command->xa, command->xb, command->xc, command->xd};
        const int16_t ys[4] = {command->ya, command->yb, command->yc, command->yd};
        for (int i = 0; i < 4; ++i) {
            entry->corner_x[i] = xs[i] * 2;
            entry->corner_y[i] = ys[i] * 2;
        }
    } else if (control <= 48) {
        entry->x = command->xa * 2;
        entry->y = command->ya * 2;
    } else {
        // The entry keeps its place in the list with position 0, 0 and the unknown control word.
        log_string("unkown control of sprite : ");
        log_number(control);
        log_string("\n");
    }
}

// Repeats the order of tests used when the entry was set, so each kind reads the coordinates that
// were filled for it.
void draw_entry_draw(SpriteDrawEntry* entry) {
    Picture16* pic = entry->picture;
    if (!pic) return;
    const int control = entry->control;
    if (control == 0) {
        // The blend flag is looked at for control 0 alone; scaled, four-corner and mirrored
        // entries ignore it.
        if (entry->blend)
            pic_put_half(pic, entry->x, entry->y);
        else
            pic_put_key(pic, entry->x, entry->y);
    } else if (control == 1) {
        pic_put_scaled(pic, entry->corner_x[0], entry->corner_y[0], entry->corner_x[2],
                       entry->corner_y[2]);
    } else if (control & 2) {
        draw_textured_quad(pic, entry->corner_x, entry->corner_y);
    } else {
        // The mirror kind is control / 16; kinds 4 and above draw nothing.
        pic_put_flip(pic, entry->x, entry->y, control / 16);
    }
}

SpriteDrawEntry* draw_list_add(Picture16* picture, int x, int y, int priority, int owns_copy) {
    return list_add(draw_list, draw_list_count, picture, x, y, priority, owns_copy);
}

SpriteDrawEntry* draw_list_add_at_command(const SpriteCommand* command, int priority,
                                          Picture16* picture, int owns_copy) {
    return draw_list_add(picture, command->xa * 2, command->ya * 2, priority, owns_copy);
}

SpriteDrawEntry* depth_list_add(Picture16* picture, int x, int y, int priority, int owns_copy) {
    return list_add(depth_list, depth_list_count, picture, x, y, priority, owns_copy);
}

void depth_list_add_command(Picture16* picture, const SpriteCommand* command, int priority,
                            int owns_copy) {
    // Checked before next_free so that an ignored call claims no entry.
    if (!picture || !command) return;
    if (SpriteDrawEntry* e = next_free(depth_list, depth_list_count))
        draw_entry_set_from_command(e, picture, command, priority, owns_copy);
}

// The inner clamp keeps the multiplication within 64 bits, the outer one brings the product into
// the 32-bit range. A depth of 3 gives 196608; 40000 would give 2621440000 and is held at
// 2147483647.
int32_t depth_priority(int64_t depth) {
    constexpr int64_t lowest = int64_t{INT32_MIN} + 1;
    constexpr int64_t highest = INT32_MAX;
    return static_cast<int32_t>(
        std::clamp<int64_t>(std::clamp<int64_t>(depth, lowest, highest) * 65536, lowest, highest));
}

void draw_list_flush() {
    for (int i = 0; i < draw_list_count; ++i) {
        // Draws before clearing, since clearing frees the copy that the entry may be drawing.
        draw_entry_draw(&draw_list[i]);
        draw_entry_clear(&draw_list[i]);
    }
    draw_list_count = 0;
}

void draw_list_discard() { list_discard(draw_list, draw_list_count); }

void depth_list_flush() {
    // A stable sort by falling priority gives the order of repeatedly picking the earliest entry
    // of the largest priority, without the quadratic scan.
    static std::array<int16_t, DRAW_LIST_SIZE> order;
    const int n = depth_list_count;
    // Indices are sorted instead of the entries, which own their copies and are large to move. An
    // int16_t is enough for 1000 entries.
    for (int i = 0; i < n; ++i) order[i] = static_cast<int16_t>(i);
    std::stable_sort(order.begin(), order.begin() + n, [](int16_t a, int16_t b) {
        return depth_list[a].priority > depth_list[b].priority;
    });
    // With priorities 5, 9, 5 the order is 1, 0, 2. The entries themselves have not moved, so each
    // index still names its entry while others are being cleared.
    for (int i = 0; i < n; ++i) {
        draw_entry_draw(&depth_list[order[i]]);
        draw_entry_clear(&depth_list[order[i]]);
    }
    depth_list_count = 0;
}

void depth_list_discard() { list_discard(depth_list, depth_list_count); }

namespace {

// The values MAIN_SpDispStart leaves in the action slot's work area for MAIN_SpDispAct to read.
struct SpDispWork {
    uint32_t value;
    int32_t x;
    int32_t y;
    int32_t digits;
};

}  // namespace

void MAIN_SpDispStart(uint32_t value, int x, int y, int digits) {
    ActionSlot* slot = ACT_Start(MAIN_SpDispAct, "MAIN_SpDispAct");
    auto* w = action_work<SpDispWork>(slot);
    w->value = value;
    w->x = x;
    w->y = y;
    // A 32-bit value has 8 hexadecimal digits. The limit also keeps the largest shift at 28, below
    // the width of the value.
    w->digits = std::clamp(digits, 0, 8);
}

void MAIN_SpDispAct(ActionSlot* slot) {
    const auto* w = action_work<SpDispWork>(slot);
    for (int i = 0; i < w->digits; ++i) {
        SpriteCommand c{};
        // The highest digit comes first: 0x1A3 with 4 digits is shifted by 12, 8, 4 and 0 and
        // gives 0, 1, 10, 3. With fewer digits than the value needs, the upper ones are left out.
        const int shift = 4 * (w->digits - 1 - i);
        c.attributes[0] = static_cast<uint8_t>((w->value >> shift) & 0xF);
        // Digits stand 8 console pixels apart.
        c.xa = static_cast<int16_t>(w->x + 8 * i);
        c.ya = static_cast<int16_t>(w->y);
        emu_put_sprite_stub(&c, 0);
    }
}

// Inserts the command in sorted order by relinking, without moving entries. Places in the array
// are handed out one after another and become free again together at the reset; a full queue drops
// the command.
void MAIN_SpriteQueueAdd(const SpriteCommand* command, int priority) {
    if (!command || sprite_queue_count >= SPRITE_QUEUE_SIZE) return;
    const int slot = sprite_queue_count++;
    SpriteQueueEntry& e = sprite_queue[slot];
    // The command is copied, so the caller may reuse its record at once.
    std::memcpy(&e.command, command, sizeof(SpriteCommand));
    e.priority = static_cast<int16_t>(priority);
    // Walk past every entry of greater or equal priority, then link in before the next.
    int prev = -1;
    int at = sprite_queue_head;
    // Passing equal priorities too keeps them in the order of adding. Priorities 5, 9, 5 in places
    // 0, 1, 2 end up linked 1, 0, 2.
    while (at >= 0 && sprite_queue[at].priority >= e.priority) {
        prev = at;
        // The end mark becomes -1 here, so the loop and the tests below can use the sign to tell
        // the end of the queue.
        at = sprite_queue[at].next == SPRITE_QUEUE_END ? -1 : sprite_queue[at].next;
    }
    e.prev = prev < 0 ? SPRITE_QUEUE_END : static_cast<uint16_t>(prev);
    e.next = at < 0 ? SPRITE_QUEUE_END : static_cast<uint16_t>(at);
    // The neighbours are linked to the new entry last. Without a predecessor it becomes the head,
    // which also covers the empty queue.
    if (at >= 0) sprite_queue[at].prev = static_cast<uint16_t>(slot);
    if (prev >= 0)
        sprite_queue[prev].next = static_cast<uint16_t>(slot);
    else
        sprite_queue_head = slot;
}

void MAIN_SpriteQueueDraw() {
    for (int at = sprite_queue_head; at >= 0;
         at = sprite_queue[at].next == SPRITE_QUEUE_END ? -1 : sprite_queue[at].next)
        emu_put_sprite_stub(&sprite_queue[at].command, sprite_queue[at].priority);
    // The queue is emptied after the walk, because the loop starts from the head that the reset
    // clears.
    MAIN_SpriteQueueReset();
}

void MAIN_SpriteQueueReset() {
    // The old entries can stay as they are: MAIN_SpriteQueueAdd writes the command, the priority
    // and both links of a place before it is reached again.
    sprite_queue_head = -1;
    sprite_queue_count = 0;
}
