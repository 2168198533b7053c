/*
 * Shows details of a game entry through a step machine, PREP_ItemInfo, which is called once a
 * frame until it returns 1. Step 0 alone reads type and index and fills buffers with static
 * storage; the later steps only open, wait and close. Items and troops use the box defined here
 * with a name from a table, while spells and skills take a description out of console memory and
 * pass it to the message window. item_info_state carries the progress between calls, so an
 * unfinished window must be reset before another entry is asked for.
 */
#include "ui/info_window.h"

#include <cstdio>
#include <cstring>

#include "combat/item_table.h"

#include "core/core.h"
#include "core/emu_memory.h"
#include "platform/byte_reader.h"
#include "ui/message_window.h"
#include "ui/options.h"
#include "ui/text_tables.h"
#include "ui/window_boxes.h"

const uint8_t* info_text_offsets = nullptr;
const uint8_t* info_text_base = nullptr;
uint16_t item_info_state = 0;
char item_info_lines[INFO_LINE_COUNT][INFO_LINE_SIZE];
char troop_info_lines[INFO_LINE_COUNT][INFO_LINE_SIZE];

namespace {

constexpr WindowAnim info_anim = {1, 4};
constexpr int INFO_ROW = 13;
constexpr int DESCRIPTION_SIZE = 100;

WindowItem info_items[INFO_LINE_COUNT + 1];
WindowBox info_box = {1, 1, 18, 38, 10, info_items, 0, 128};
char info_description_text[DESCRIPTION_SIZE];

// Both line buffers share one item list, so this must run before the box opens. The lines land on
// rows 1, 3, 5 and 7, and the zero item ends the list.
void point_items(char (*lines)[INFO_LINE_SIZE]) {
    for (int i = 0; i < INFO_LINE_COUNT; ++i)
        info_items[i] = {1, 1, static_cast<int8_t>(1 + 2 * i), 7, lines[i]};
    info_items[INFO_LINE_COUNT] = {0, 0, 0, 0, nullptr};
}

// The bytes from p to the end of the work memory, or none when p lies outside it.
std::span<const uint8_t> work_tail_of(const uint8_t* p) {
    if (!p || !emu_work_ram || p < emu_work_ram || p >= emu_work_ram + EMU_WORK_RAM_SIZE) return {};
    return {p, static_cast<std::size_t>(emu_work_ram + EMU_WORK_RAM_SIZE - p)};
}

}  // namespace

void info_description(int n, char* out, int size) {
    if (size <= 0) return;
    out[0] = 0;
    if (n < 0) return;
    plat::ByteReader table(work_tail_of(info_text_offsets));
    // Entries are two bytes wide: n = 3 reads bytes 6 and 7, and an entry of 16 puts the text at
    // byte 32 of info_text_base.
    table.seek(2 * static_cast<std::size_t>(n));
    const uint16_t entry = table.be16();
    if (!table.ok()) return;
    plat::ByteReader text(work_tail_of(info_text_base));
    if (!text.seek(2 * std::size_t{entry})) return;
    int len = 0;
    // One byte is held back for the terminator, so a size of 100 keeps at most 99 bytes. Running
    // off the work memory ends the text just as a zero byte does.
    while (len < size - 1) {
        const uint8_t b = text.u8();
        if (!text.ok() || b == 0) break;
        out[len++] = static_cast<char>(b);
    }
    out[len] = 0;
}

void PREP_ItemInfoReset() { item_info_state = 0; }

int PREP_ItemInfo(int type, int index) {
    switch (item_info_state) {
    case 0:
        if (type == INFO_TYPE_ITEM || type == INFO_TYPE_TROOP) {
            // Item 0 is no item: done at once, with no window and the state still 0.
            if (type == INFO_TYPE_ITEM && index == 0) return 1;
            // The first line names the entry; the others stay empty.
            char(*lines)[INFO_LINE_SIZE] =
                type == INFO_TYPE_ITEM ? item_info_lines : troop_info_lines;
            const char* name = type == INFO_TYPE_ITEM
                                   ? (index > 0 && index < ITEM_COUNT ? item_names[index] : "")
                                   : table_text(troop_type_names, index);
            std::snprintf(lines[0], INFO_LINE_SIZE, "%s", name);
            point_items(lines);
            item_info_state = 1;
        } else if (type == INFO_TYPE_SPELL || type == INFO_TYPE_SKILL) {
            // The skills have their own group of entries: skill 2 is entry 25.
            info_description(type == INFO_TYPE_SPELL ? index : INFO_SECOND_GROUP + index,
                             info_description_text, sizeof info_description_text);
            item_info_state = 5;
            return 0;
        } else {
            return 1;
        }
        // The opening starts in the same call that prepared the lines.
        [[fallthrough]];
    case 1:
        if (WIN_Open(&info_box, info_anim)) item_info_state = 2;
        return 0;
    case 2:
        if (button_pressed(BUTTON_CONFIRM) || button_pressed(BUTTON_CANCEL) ||
            (pad_pressed & PAD_ENTER))
            item_info_state = 3;
        return 0;
    case 3:
        if (WIN_Close(&info_box, info_anim)) {
            item_info_state = 0;
            return 1;
        }
        return 0;
    case 5:
        if (MSG_Show(info_description_text, INFO_ROW)) {
            item_info_state = 0;
            return 1;
        }
        return 0;
    default: item_info_state = 0; return 1;
    }
}
