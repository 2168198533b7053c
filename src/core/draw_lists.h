#pragma once
// The sprite draw lists that stand in for the console's sprite hardware. Modules add a picture
// with a position, or a console sprite command, to the priority list (drawn largest priority first,
// under the dissolve fade) or to the in-order list (drawn in the order of adding, over the
// windows). The main loop draws or discards both once a frame. Console coordinates (320 x 224) are
// doubled into PC pixels when a command is converted. A full list drops further entries.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "media/picture16.h"

// The console sprite command record (console layout, values in the host's byte order).
struct SpriteCommand {
    // 0 plain; 1 scaled to the rectangle A-C; bit 1 set: four-corner distortion; 16, 32, 48:
    // mirrored (kind control / 16: 1 left-right, 2 top-bottom, 3 both); other values up to 48
    // plain.
    uint16_t control;
    uint8_t attributes[10];  // console sprite attributes, unused on the PC
    int16_t xa, ya;
    int16_t xb, yb;
    int16_t xc, yc;
    int16_t xd, yd;
    uint8_t unused[4];
};
static_assert(sizeof(SpriteCommand) == 32);
static_assert(offsetof(SpriteCommand, xa) == 12);
static_assert(offsetof(SpriteCommand, yd) == 26);

struct SpriteDrawEntry {
    Picture16* picture = nullptr;  // null: unused entry
    int32_t x, y;                  // plain and mirrored drawing
    int32_t corner_x[4];           // corners A, B, C, D: scaled and four-corner drawing
    int32_t corner_y[4];
    int32_t priority;                     // larger is drawn earlier (further back)
    std::unique_ptr<Picture16> own_copy;  // what picture points at when the entry drew a copy
    int32_t blend;                        // plain drawing is a 50 % blend with what lies below
    int32_t control;                      // the command's control word; 0 for a plain picture
};

struct SpriteQueueEntry {
    SpriteCommand command;
    int16_t priority;
    // Links by index; 300 entries need more than a byte.
    uint16_t prev;
    uint16_t next;
};

inline constexpr int DRAW_LIST_SIZE = 1000;
inline constexpr int SPRITE_QUEUE_SIZE = 300;
inline constexpr uint16_t SPRITE_QUEUE_END = 0xFFFF;

extern SpriteDrawEntry draw_list[DRAW_LIST_SIZE];
extern int32_t draw_list_count;
extern SpriteDrawEntry depth_list[DRAW_LIST_SIZE];
extern int32_t depth_list_count;
extern int32_t draw_blend_flag;

extern SpriteQueueEntry sprite_queue[SPRITE_QUEUE_SIZE];
extern int32_t sprite_queue_head;  // index of the first entry, -1 when empty
extern int32_t sprite_queue_count;

// Appends a plain entry: the entry, or null for a null picture ("null object added.\n") or a full
// list. With owns_copy set the entry draws a copy taken now.
SpriteDrawEntry* draw_list_add(Picture16* picture, int x, int y, int priority, int owns_copy);
// draw_list_add at (XA x 2, YA x 2) of the command.
SpriteDrawEntry* draw_list_add_at_command(const SpriteCommand* command, int priority,
                                          Picture16* picture, int owns_copy);
SpriteDrawEntry* depth_list_add(Picture16* picture, int x, int y, int priority, int owns_copy);
// An entry made from the command; a null picture is ignored without a log line.
void depth_list_add_command(Picture16* picture, const SpriteCommand* command, int priority,
                            int owns_copy);
// A depth in whole units as a 16.16 priority. A depth beyond what 16.16 holds (from damaged map
// data) is held at the end of the range, so it still sorts in front of or behind everything else;
// the smallest 32-bit value is never given.
int32_t depth_priority(int64_t depth);
void draw_list_flush();
void draw_list_discard();
// Draws largest priority first, equal priorities in the order of adding.
void depth_list_flush();
void depth_list_discard();

void draw_entry_set(SpriteDrawEntry* entry, Picture16* picture, int x, int y, int priority,
                    int owns_copy);
void draw_entry_set_from_command(SpriteDrawEntry* entry, Picture16* picture,
                                 const SpriteCommand* command, int priority, int owns_copy);
void draw_entry_draw(SpriteDrawEntry* entry);
// Frees the entry's own copy and sets every field to 0.
void draw_entry_clear(SpriteDrawEntry* entry);

// The debug display of a value in hexadecimal digits through console sprite commands.
void MAIN_SpDispStart(uint32_t value, int x, int y, int digits);
struct ActionSlot;
void MAIN_SpDispAct(ActionSlot* slot);

// The console sprite queue, ordered by priority, largest first, equal ones in the order of adding.
void MAIN_SpriteQueueAdd(const SpriteCommand* command, int priority);
// Hands the queued commands in order to the console sprite stub and empties the queue.
void MAIN_SpriteQueueDraw();
void MAIN_SpriteQueueReset();
