/*
 * Draws pictures in code, builds console data records and Korean name tables, and writes them as a
 * data directory. The functions in the unnamed namespace build content in memory: lists of
 * QkMember go into QK archives, and lists of ConsoleFile become loose files with a relative path.
 * write_demo_data calls them one after another, passes the bytes to write and folds the results
 * into one flag. Media, battle scene, map and campaign content come from sibling modules that it
 * calls on the way. Numbering ties the parts together: face numbers match portrait names, and link
 * ids match message texts.
 */
#include "demo_data.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "battle_scene_data.h"
#include "canvas.h"
#include "combat/magic_effects.h"
#include "core/data_prepare.h"
#include "datakit/console_data_writer.h"
#include "datakit/qk_writer.h"
#include "datakit/tdt_writer.h"
#include "demo_campaign.h"
#include "demo_map.h"
#include "demo_media.h"

namespace fs = std::filesystem;
using datakit::Bytes;
using datakit::QkBlockKind;
using datakit::QkMember;
using demo::Canvas;
using namespace demo;

namespace {

// A strip of n cells of w x h, each drawn by the callback.
template <typename F>
Canvas cell_strip(int n, int w, int h, F draw) {
    // Cell i starts at x = i * w, so with w = 32 cell 3 starts at 96. The callback draws from (0,
    // 0) of its own cell and need not know its place in the strip.
    Canvas c(w * n, h);
    for (int i = 0; i < n; ++i) {
        Canvas cell(w, h);
        draw(cell, i);
        c.paste(cell, i * w, 0);
    }
    return c;
}

// A grid of cells, `per_row` to a row.
template <typename F>
Canvas cell_grid(int n, int per_row, int w, int h, F draw) {
    // Rounds up so that a partly filled last row still gets its height: 9 cells at 4 to a row give
    // (9 + 3) / 4 = 3 rows, and 48 at 16 give exactly 3.
    const int rows = (n + per_row - 1) / per_row;
    Canvas c(w * per_row, h * rows);
    for (int i = 0; i < n; ++i) {
        Canvas cell(w, h);
        draw(cell, i);
        c.paste(cell, (i % per_row) * w, (i / per_row) * h);
    }
    return c;
}

// Draws a triangle pointing right, row by row. len climbs to the middle and falls again: with size
// 20, rows 0 and 19 have len 0, rows 9 and 10 have len 9 and are ten pixels wide. The edge pixel
// comes after the row because it replaces the row's last pixel.
void arrow_right(Canvas& c, int x, int y, int size, uint8_t fill, uint8_t edge) {
    for (int j = 0; j < size; ++j) {
        const int len = j < size / 2 ? j : size - 1 - j;
        c.rect(x, y + j, len + 1, 1, fill);
        c.pixel(x + len, y + j, edge);
    }
}

// Gives a one-character string for printable ASCII (32 to 126) and an empty one for other codes.
// Both fonts still keep a cell for those codes, so a code stays at column code % 16 and row code /
// 16.
std::string glyph_text(int code) {
    return (code >= 32 && code < 127) ? std::string(1, static_cast<char>(code)) : std::string();
}

// add encodes the canvas as an 8-bit PCX at the moment of the call, so a picture has to be
// finished before it is added. Blocks are packed as BEST unless the call names another kind.
std::vector<QkMember> interface_members() {
    std::vector<QkMember> m;
    auto add = [&](const char* name, const Canvas& c, QkBlockKind kind = QkBlockKind::BEST) {
        m.push_back({name, c.pcx8(), kind});
    };
    // Cursor cells: five frames of the yellow hand swinging right, five of the page arrow bobbing
    // down, and a fixed mark.
    add("cur.pcx", cell_strip(12, 32, 32, [](Canvas& c, int i) {
            if (i < 5) {
                arrow_right(c, 4 + i, 6, 20, YELLOW, ORANGE);
            } else if (i < 10) {
                // Row j is two pixels narrower than the one above it, from 20 down to 2, which
                // makes a triangle pointing down. i - 5 lowers the whole shape by 0 to 4 pixels
                // over the five frames.
                for (int j = 0; j < 10; ++j) c.rect(6 + j, 8 + (i - 5) + j, 20 - 2 * j, 1, WHITE);
            } else {
                // Cells 10 and 11 both get this mark.
                c.disc(16, 16, 6, RED);
            }
        }));
    Canvas load(96, 32, NAVY);
    load.frame(0, 0, 96, 32, WHITE, 2);
    load.text(16, 9, "LOAD", WHITE, 2);
    add("load.pcx", load);
    Canvas start(96, 32, DARK_GREEN);
    start.frame(0, 0, 96, 32, WHITE, 2);
    start.text(8, 9, "START", WHITE, 2);
    add("start.pcx", start);
    // Window tiles: a 3 x 3 set of corners, edges and the centre.
    add("win.pcx", cell_strip(9, 16, 16, [](Canvas& c, int i) {
            c.clear(NAVY);
            // The four tests below are independent, so a corner collects two borders: tile 0 gets
            // top and left, tile 5 the right one alone, and tile 4 stays plain navy.
            const int col = i % 3, row = i / 3;
            if (row == 0) c.rect(0, 0, 16, 3, WHITE);
            if (row == 2) c.rect(0, 13, 16, 3, WHITE);
            if (col == 0) c.rect(0, 0, 3, 16, WHITE);
            if (col == 2) c.rect(13, 0, 3, 16, WHITE);
        }));
    add("hpnum.pcx", cell_strip(10, 16, 16, [](Canvas& c, int i) {
            c.text(3, 1, std::to_string(i), WHITE, 2);
        }));
    add("movemode.pcx", cell_strip(3, 16, 16, [](Canvas& c, int i) {
            c.disc(8, 8, 6, i == 0 ? GREEN : i == 1 ? YELLOW : RED);
        }));
    add("box.pcx",
        cell_strip(4, 8, 8, [](Canvas& c, int i) { c.frame(0, 0, 8, 8, i % 2 ? YELLOW : WHITE); }));
    add("cit.pcx", cell_strip(14, 32, 32, [](Canvas& c, int i) {
            // The colour wraps after ten cells while the letters run on from A to N, so cell 10 is
            // a K in the same RED as cell 0.
            c.frame(2, 2, 28, 28, static_cast<uint8_t>(RED + i % 10), 3);
            c.text(10, 12, std::string(1, static_cast<char>('A' + i)), WHITE, 2);
        }));
    add("flag.pcx", cell_strip(8, 32, 32, [](Canvas& c, int i) {
            c.rect(6, 4, 2, 26, BROWN);
            c.rect(8, 4, 18, 12, static_cast<uint8_t>(i % 2 ? BLUE : RED));
        }));
    add("bomb.pcx", cell_strip(7, 64, 64, [](Canvas& c, int i) {
            // The discs are largest in cell 6, with radii 30 and 21, which still fit a 64 pixel
            // cell around its centre. Orange is drawn first so that it shows as a rim around the
            // yellow.
            c.disc(32, 32, 6 + i * 4, ORANGE);
            c.disc(32, 32, 3 + i * 3, YELLOW);
        }));
    for (const char* side : {"atl.pcx", "atr.pcx"}) {
        Canvas panel(112, 144, NAVY);
        panel.frame(0, 0, 112, 144, WHITE, 3);
        // The third letter of the member name tells the two panels apart: the l of atl.pcx selects
        // ATTACK, the r of atr.pcx DEFEND.
        panel.text(10, 12, side[2] == 'l' ? "ATTACK" : "DEFEND", YELLOW, 1);
        panel.text(10, 50, "LEADER", WHITE, 1);
        panel.text(10, 100, "TROOPS", WHITE, 1);
        add(side, panel);
    }
    add("hm.pcx", cell_strip(10, 32, 48, [](Canvas& c, int i) {
            c.disc(16, 12, 8, ORANGE);
            c.rect(8, 22, 16, 20, static_cast<uint8_t>(RED + i % 10));
        }));
    // Mouse pointer: five flicker frames of a white arrow.
    add("mc.pcx", cell_strip(5, 46, 46, [](Canvas& c, int i) {
            // Rows widen from 1 pixel at j = 0 to 27 * 2 / 3 + 1 = 19 at j = 27. The two edge
            // lines follow the fill so that it does not cover them; they are black in frame 0 and
            // grey in the other four.
            for (int j = 0; j < 28; ++j) c.rect(2, 2 + j, j * 2 / 3 + 1, 1, WHITE);
            c.line(2, 2, 2, 30, static_cast<uint8_t>(i == 0 ? BLACK : GREY));
            c.line(2, 2, 21, 21, static_cast<uint8_t>(i == 0 ? BLACK : GREY));
        }));
    add("font2.pcx",
        cell_grid(256, 16, 16, 16,
                  [](Canvas& c, int code) { c.text(3, 1, glyph_text(code), WHITE, 2); }),
        QkBlockKind::HUFFMAN);
    Canvas worm(32, 32);
    worm.disc(16, 16, 12, GREEN);
    worm.disc(12, 12, 3, BLACK);
    add("worm.pcx", worm);
    // With 16 cells to a row, each colour fills one row of the sheet: cells 0 to 15 cyan, 16 to 31
    // red, 32 to 47 yellow.
    add("area3.pcx", cell_grid(48, 16, 16, 16, [](Canvas& c, int i) {
            c.frame(0, 0, 16, 16, static_cast<uint8_t>(i < 16 ? CYAN : i < 32 ? RED : YELLOW));
        }));
    Canvas question(360, 40, NAVY);
    question.frame(0, 0, 360, 40, WHITE, 2);
    question.text_centred(10, "QUIT THE GAME?", WHITE, 3);
    add("exitq.pcx", question);
    Canvas answers(160, 100, NAVY);
    answers.frame(0, 0, 160, 100, WHITE, 2);
    answers.text(56, 24, "YES", WHITE, 3);
    answers.text(56, 58, "NO", WHITE, 3);
    add("exita.pcx", answers, QkBlockKind::RUN_LENGTH);
    return m;
}

// A full game-area picture with a title and a subtitle over a gradient.
Canvas screen(const std::string& title, const std::string& subtitle, uint8_t top, uint8_t bottom) {
    Canvas c(640, 448);
    // Has to come before the frame and the text, which it would otherwise paint over.
    c.gradient(top, bottom);
    c.frame(16, 16, 608, 416, WHITE, 2);
    c.text_centred(160, title, WHITE, 6);
    c.text_centred(260, subtitle, YELLOW, 3);
    return c;
}

// logo.pcx and title.pcx are encoded with 24 bits and the others with 8, so a reader of this
// archive has to accept both PCX forms.
std::vector<QkMember> front_screen_members() {
    std::vector<QkMember> m;
    m.push_back({"logo.pcx", screen("KORVANE", "THANK YOU FOR PLAYING", 20, 120).pcx24()});
    m.push_back({"uxlogo.pcx", screen("DEMO WORKS", "PRESENTS", 16, 60).pcx8()});
    m.push_back(
        {"title.pcx", screen("KORVANE", "PRESS ENTER", 40, 200).pcx24(), QkBlockKind::HUFFMAN});
    m.push_back({"title1.pcx", screen("KORVANE", "", 40, 200).pcx8()});
    m.push_back({"title2.pcx", screen("", "", 60, 220).pcx8()});
    m.push_back({"gameover.pcx", screen("GAME OVER", "THE PARTY HAS FALLEN", 16, 40).pcx8()});
    m.push_back({"gend.pcx", screen("THE END", "OF THE SECOND ROUTE", 100, 250).pcx8()});
    return m;
}

// Builds 01.pcx to 19.pcx, odd numbers packed with Huffman and even ones with run lengths, so the
// archive holds both block kinds.
std::vector<QkMember> route_members() {
    std::vector<QkMember> m;
    for (int p = 1; p <= 19; ++p) {
        char name[16], sub[32];
        std::snprintf(name, sizeof name, "%02d.pcx", p);
        std::snprintf(sub, sizeof sub, "PICTURE %d OF 19", p);
        // At p = 19 the gradient ends are 206 and 250, so the casts lose nothing. p = 20 would
        // make the second one 260, which wraps to 4.
        Canvas c = screen("ROUTE END", sub, static_cast<uint8_t>(16 + p * 10),
                          static_cast<uint8_t>(60 + p * 10));
        // The disc moves 26 pixels to the right per picture, from x = 106 to x = 574, and stays
        // inside the frame drawn by screen.
        c.disc(80 + p * 26, 360, 10, GOLD);
        m.push_back({name, c.pcx8(), p % 2 ? QkBlockKind::HUFFMAN : QkBlockKind::RUN_LENGTH});
    }
    return m;
}

// Tree tops for map 5: drawn over the units that walk beneath them.
std::vector<QkMember> overlay_members() {
    std::vector<QkMember> m;
    for (const char* name : {"spr06.pcx", "spr08.pcx"}) {
        Canvas c(96, 64);
        c.disc(48, 32, 30, DARK_GREEN);
        c.disc(36, 24, 12, GREEN);
        m.push_back({name, c.pcx8()});
    }
    return m;
}

// One picture for every effect sprite, at the width and height of its entry: beams and pillars
// as bars that fade towards their free end, the gate's disc and ring as rings, everything else
// as a disc in its family's colour that grows and shrinks along the run of frames.
std::vector<QkMember> effect_picture_members() {
    std::vector<QkMember> m;
    for (int n = 0; n < EFFECT_SPRITES; ++n) {
        const EffectSprite& e = effect_sprite_table[n];
        const int w = e.width;
        const int h = e.height;
        Canvas c(w, h);
        static constexpr uint8_t family[] = {ORANGE,  CYAN,  YELLOW, BROWN, GOLD,
                                             MAGENTA, GREEN, WHITE,  RED};
        // Forty sprites in a row share a colour, and the list repeats after 360: sprite 85 gives
        // 85 / 40 = 2, which is YELLOW.
        const uint8_t colour = family[(n / 40) % 9];
        const uint8_t edge = GREY;
        // The low four bits of flags choose the shape. Any nonzero value makes a bar; 2 anchors it
        // at the top edge, the others at the bottom.
        const int anchor = e.flags & 15;
        if (anchor != 0) {
            for (int y = 0; y < h; ++y) {
                const int d = anchor == 2 ? y : h - 1 - y;  // distance from the anchored edge
                // The bar narrows linearly with the distance from its anchored edge. For a 32 x 64
                // sprite half is 16 at d = 0 and 8 at d = 32; at d = 63 the division gives 0, and
                // max keeps a line two pixels wide.
                const int half = std::max(1, (w / 2) * (h - d) / h);
                c.rect(w / 2 - half, y, 2 * half, 1, d < h / 2 ? colour : edge);
            }
        } else if (e.colour >= 576) {
            c.disc(w / 2, h / 2, w / 2 - 1, colour);
            // Painting a transparent disc over the first leaves a ring, 7 pixels thick by the
            // difference of the radii. Both radii come from the width alone.
            c.disc(w / 2, h / 2, w / 2 - 8, TRANSPARENT);
            c.frame(w / 2 - 4, 0, 8, 8, WHITE);
        } else {
            // The factor steps through 4/7, 5/7, 6/7 and 7/7 with n % 4, then starts over: a 64 x
            // 64 sprite gets radius 17, 22, 26 or 31. max keeps the radius at 1 or more for tiny
            // entries.
            const int r = std::max(1, (std::min(w, h) / 2 - 1) * (4 + n % 4) / 7);
            c.disc(w / 2, h / 2, r, colour);
            c.disc(w / 2, h / 2, r / 2, WHITE);
        }
        char name[16];
        std::snprintf(name, sizeof name, "%03d.pcx", n);
        m.push_back({name, c.pcx8(), n % 3 == 0 ? QkBlockKind::RUN_LENGTH : QkBlockKind::STORED});
    }
    return m;
}

// The 8 x 8 debug font, 16 cells to a row.
Canvas debug_font() {
    return cell_grid(256, 16, 8, 8,
                     [](Canvas& c, int code) { c.text(1, 0, glyph_text(code), WHITE, 1); });
}

// The console data files the boot and title loads read. Their records are small but whole: every
// pointer table points inside its file.
struct ConsoleFile {
    // Relative to the data set's directory; write_demo_data joins the two, and write creates the
    // folders between.
    std::string path;
    Bytes data;
};

// The information window's descriptions: entries 0 to 22 for the spells, 23 on for the skills.
Bytes program_overlay() {
    std::vector<std::string> descriptions;
    for (int i = 0; i < 23 + 16; ++i) {
        // The numbers in the texts start at 1 in both groups: entry 0 is spell 1, entry 22 spell
        // 23, entry 23 skill 1 and entry 38 skill 16.
        const std::string utf8 = i < 23 ? "주문 " + std::to_string(i + 1) + "의 설명"
                                        : "특기 " + std::to_string(i - 22) + "의 설명";
        std::string cp949;
        // A text that cannot be converted becomes an empty entry instead of being dropped.
        // Dropping it would move the later entries down, and the skills would no longer start at
        // 23.
        if (!datakit::utf8_to_cp949(utf8, cp949)) cp949.clear();
        descriptions.push_back(cp949);
    }
    return datakit::program_overlay_file(descriptions);
}

std::vector<ConsoleFile> console_files() {
    std::vector<ConsoleFile> f;
    Bytes font(2048);
    for (size_t i = 0; i < font.size(); ++i) font[i] = static_cast<uint8_t>(i * 7);
    f.push_back({"orgdata/FONT.BIN", font});
    // Prepares 64-byte records to stand behind a table of 4-byte pointers, and make joins the two.
    // Targets count from the start of the file: 30 pointers take 120 bytes, so record 0 is at 120
    // and record 1 at 184. A record holds its own index in the first byte and zeros after it.
    auto table_file = [](size_t pointers, auto make) {
        std::vector<uint32_t> targets;
        Bytes body(64 * pointers);
        for (size_t i = 0; i < pointers; ++i) {
            targets.push_back(static_cast<uint32_t>(pointers * 4 + i * 64));
            body[i * 64] = static_cast<uint8_t>(i);
        }
        return make(targets, body);
    };
    f.push_back({"orgdata/battle/SYSWIN.BIN", table_file(30, datakit::syswin_file)});
    f.push_back({"orgdata/battle/ANIME.BIN", table_file(91, datakit::anime_file)});
    std::vector<uint32_t> system_targets;
    // The 31 pointers take 124 bytes, so the targets are 124, 126 and so on up to 184.
    for (size_t i = 0; i < 31; ++i) system_targets.push_back(static_cast<uint32_t>(31 * 4 + i * 2));
    std::vector<uint16_t> glyphs(datakit::FNT_SYS_GLYPH_WORDS);
    // For i below 256 the product repeats the index in both bytes, so word 5 is 0x0505 and reads
    // the same in either byte order.
    for (size_t i = 0; i < glyphs.size(); ++i) glyphs[i] = static_cast<uint16_t>(i * 0x0101);
    f.push_back({"orgdata/FNT_SYS.BIN", datakit::fnt_sys_file(system_targets, glyphs)});
    datakit::MapEntryDesc title_image;
    f.push_back({"orgdata/TITLE.DG2", datakit::picture_data_file({title_image})});
    f.push_back({"orgdata/ENDING.DG2", datakit::picture_data_file({title_image})});
    f.push_back({"orgdata/PROG_E.DUM", program_overlay()});
    return f;
}

// The name tables the start-up reads: characters, classes and troop types, and one face-number
// file per scenario. The names are this data set's own.
std::vector<ConsoleFile> name_tables() {
    static const char* const heroes[] = {
        "아린", "다온", "하람", "세린", "도윤", "가온", "이솔", "마루", "누리", "한별",
        "소담", "라온", "여름", "바다", "초롱", "해솔", "나래", "보람", "은솔",
    };
    static const char* const kinds[] = {"검사", "기사", "궁수", "마도사",
                                        "사제", "창병", "기병", "도적"};
    std::vector<std::string> characters(heroes, heroes + 19);
    // Rows 0 to 18 are the heroes, and rows 19 to 99 are enemies numbered 1 to 81. Adding a hero
    // means changing the 19 here and in the line above, and the 18 in the label.
    for (int i = 19; i < 100; ++i) characters.push_back("적장 " + std::to_string(i - 18));
    std::vector<std::string> classes;
    // row % 8 runs through the kinds and row / 8 raises the grade after each round: row 9 is
    // kinds[1] at grade 2, and the last row, 235, is kinds[3] at grade 30.
    for (int row = 0; row < 236; ++row)
        classes.push_back(std::string(kinds[row % 8]) + " " + std::to_string(row / 8 + 1) + "급");
    std::vector<std::string> troops;
    for (int row = 0; row < 168; ++row)
        troops.push_back(std::string(kinds[row % 8]) + "대 " + std::to_string(row / 8 + 1));
    std::vector<ConsoleFile> f;
    const struct {
        const char* path;
        const std::vector<std::string>* names;
    } tables[] = {{"tdt/gt/sname.tdt", &characters},
                  {"tdt/gt/cname.tdt", &classes},
                  {"tdt/gt/yname.tdt", &troops}};
    for (const auto& t : tables) {
        Bytes b;
        if (datakit::tdt_lines(*t.names, b)) f.push_back({t.path, b});
    }
    // Face numbers: a row of picture numbers per scenario, one for each speaker slot.
    for (int scenario = 0; scenario < 125; ++scenario) {
        std::vector<std::string> faces;
        // Slot n holds the number n, which matches the portraits bfp000 to bfp007 from
        // face_members. The 125 scenarios get the same row.
        for (int slot = 0; slot < 8; ++slot) faces.push_back(std::to_string(slot));
        Bytes b;
        char path[32];
        std::snprintf(path, sizeof path, "tdt/fidx/face%03d.tdt", scenario);
        if (datakit::tdt_lines(faces, b)) f.push_back({path, b});
    }
    return f;
}

// Face portraits bfp000..bfp007: a head and shoulders in each speaker's colours.
std::vector<QkMember> face_members() {
    static const uint8_t hair[] = {BROWN, BLACK, GOLD, RED, DARK_GREY, ORANGE, NAVY, GREY};
    static const uint8_t cloth[] = {BLUE, RED, GREEN, MAGENTA, CYAN, NAVY, DARK_GREEN, YELLOW};
    std::vector<QkMember> m;
    for (int i = 0; i < 8; ++i) {
        Canvas c(112, 128);
        c.frame(0, 0, 112, 128, WHITE, 2);
        // Paint order matters from here on: the head covers the top of the shoulders, the hair
        // covers the top of the head, and the eyes and mouth go on last.
        c.disc(56, 116, 44, cloth[i]);
        c.disc(56, 52, 30, ORANGE);
        c.rect(26, 18, 60, 16, hair[i]);
        c.disc(44, 50, 3, BLACK);
        c.disc(68, 50, 3, BLACK);
        c.rect(46, 68, 20, 3, RED);
        char name[16];
        std::snprintf(name, sizeof name, "bfp%03d.pcx", i);
        m.push_back({name, c.pcx8()});
    }
    return m;
}

// The message texts and links of scenario entry 0; the campaign writes those of its own entries.
std::vector<ConsoleFile> message_files() {
    const std::vector<std::string>& texts = shared_message_texts();
    std::vector<datakit::TdtLink> links;
    // Ids count from 0x0100 but text numbers from 1, so texts[0] is linked as 0x0100 to 1 and
    // texts[5] as 0x0105 to 6.
    for (std::size_t i = 0; i < texts.size(); ++i)
        links.push_back({static_cast<uint16_t>(0x0100 + i), 0, static_cast<uint16_t>(i + 1)});
    std::vector<ConsoleFile> f;
    Bytes messages;
    // Returning the empty list here keeps the link file from being written without the texts it
    // refers to.
    if (!datakit::tdt_messages(texts, messages)) return f;
    f.push_back({"tdt/sibr/sibr000.tdt", messages});
    f.push_back({"tdt/tlnk/tlnk000.tdt", datakit::tdt_links(links)});
    return f;
}

// Creates the missing parent directories, then writes the file. A failed write is reported on
// stderr and returned as false, so the caller can carry on with the remaining files.
bool write(const fs::path& p, const Bytes& data) {
    fs::create_directories(p.parent_path());
    if (datakit::write_file(p.string(), data)) return true;
    std::fprintf(stderr, "make_demo_data: cannot write %s\n", p.c_str());
    return false;
}

}  // namespace

namespace demo {

bool write_demo_data(const std::string& directory) {
    const fs::path dir = directory;
    bool ok = write(dir / "font.pcx", debug_font().pcx8());
    // write stands to the left of && so that it runs even when ok is already false; the other way
    // round, one failure would skip the files after it. Once false, ok stays false.
    ok = write(dir / "cs" / "cs.qk", datakit::qk_archive(interface_members())) && ok;
    ok = write(dir / "fs" / "fs.qk", datakit::qk_archive(front_screen_members())) && ok;
    ok = write(dir / "oped" / "oped.qk", datakit::qk_archive(route_members())) && ok;
    ok = write(dir / "mao" / "stg05.qk", datakit::qk_archive(overlay_members())) && ok;
    ok = write(dir / "mgsp" / "mgsp.qk", datakit::qk_archive(effect_picture_members())) && ok;
    for (const auto& c : console_files()) ok = write(dir / c.path, c.data) && ok;
    for (const auto& c : name_tables()) ok = write(dir / c.path, c.data) && ok;
    for (const auto& f : battle_scene_files()) ok = write(dir / "BTSRC" / f.name, f.data) && ok;
    ok = write_demo_media(directory) && ok;
    ok = write(dir / "face" / "face.qk", datakit::qk_archive(face_members())) && ok;
    for (const auto& c : message_files()) ok = write(dir / c.path, c.data) && ok;
    ok = write_demo_map(directory) && ok;
    // The map archive is written by the campaign, so the entry of map 0 is built here and handed
    // over to become entry 0.
    ok = write_demo_campaign(directory, demo_map_entry()) && ok;
    return ok;
}

}  // namespace demo
