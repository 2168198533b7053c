/*
 * Fills the shared arrays of interface pictures, font cells and map tiles from one pack archive. A
 * table maps archive members to slots, and load_cells either loads a member whole or cuts it into
 * consecutive slots. Other code should read the arrays after load_ui_pictures has run.
 */
#include "media/picture_banks.h"

#include <utility>

#include "media/picture16.h"

Picture16 ui_pictures[UI_PICTURE_COUNT];
Picture16 font16_cells[FONT16_CELL_COUNT];
Picture16 worm_picture;
Picture16 area_tiles[AREA_TILE_COUNT];

namespace {

constexpr const char* ui_archive = "cs\\cs.qk";

// A member cut into count cells row by row from the top left; a count of 0 keeps it whole.
struct BankSlots {
    int first;
    const char* member;
    int cell_width;
    int cell_height;
    int count;
};

// The ranges must not overlap and must fit in UI_PICTURE_COUNT: first 110 with count 7 fills slots
// 110 to 116.
constexpr BankSlots ui_slot_table[] = {
    {10, "cur.pcx", 32, 32, 12},  {22, "load.pcx", 0, 0, 0},     {23, "start.pcx", 0, 0, 0},
    {30, "win.pcx", 16, 16, 9},   {40, "hpnum.pcx", 16, 16, 10}, {50, "movemode.pcx", 16, 16, 3},
    {60, "box.pcx", 8, 8, 4},     {70, "cit.pcx", 32, 32, 14},   {90, "flag.pcx", 32, 32, 8},
    {110, "bomb.pcx", 64, 64, 7}, {137, "atl.pcx", 0, 0, 0},     {138, "atr.pcx", 0, 0, 0},
    {140, "hm.pcx", 32, 48, 10},  {150, "mc.pcx", 46, 46, 5},
};

void load_cells(Picture16* cells, const char* member, int cell_width, int cell_height, int count) {
    if (count == 0) {
        pic_load_pack(cells, member, ui_archive);
        return;
    }
    Picture16 sheet;
    pic_load_pack(&sheet, member, ui_archive);
    // If the sheet fails to load, the cells keep what they had.
    if (!sheet.empty()) pic_cut_cells(&sheet, cells, cell_width, cell_height, count);
}

}  // namespace

void load_ui_pictures() {
    for (const BankSlots& s : ui_slot_table)
        load_cells(&ui_pictures[s.first], s.member, s.cell_width, s.cell_height, s.count);
    // The flag bank's seventh cell is used as a 16 x 16 picture.
    if (!ui_pictures[96].empty()) {
        Picture16 corner;
        pic_cut(&corner, &ui_pictures[96], 0, 0, 15, 15);
        if (!corner.empty()) ui_pictures[96] = std::move(corner);
    }
    load_cells(font16_cells, "font2.pcx", 16, 16, FONT16_CELL_COUNT);
    pic_load_pack(&worm_picture, "worm.pcx", ui_archive);
    load_cells(area_tiles, "area3.pcx", 16, 16, AREA_TILE_COUNT);
}
