/*
 * Shows character portraits: a character code is looked up in the scenario's face table, the
 * picture is loaded when a slot's face changes, and a position is posted in face_requests.
 * FACE_Put and the two slide functions end in FACE_Disp, which keeps per-slot state in face_slots.
 * FACE_OffsetTableSet must run once the face table and the face data are in work memory, because
 * FACE_Disp takes its header offsets from there.
 */
#include "ui/faces.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/core.h"
#include "core/data_prepare.h"
#include "core/emu_memory.h"
#include "media/picture16.h"
#include "platform/byte_reader.h"
#include "ui/conversation.h"
#include "ui/result_reports.h"
#include "ui/text_tables.h"
#include "ui/window_boxes.h"

FaceRequest face_requests[FACE_SLOT_COUNT];
Picture16 face_pictures[FACE_PICTURE_COUNT];
FaceSlot face_slots[FACE_SLOT_COUNT];
FaceSlide face_slides[FACE_SLOT_COUNT];
uint32_t face_data_offsets[FACE_INDEX_COUNT];

namespace {

constexpr const char* face_archive = "face\\face.qk";
constexpr uint32_t FACE_FILE_LIMIT = EMU_WORK_RAM_SIZE - FACE_DATA_OFFSET;

struct FaceHeader {
    int8_t x_offset = 0;
    int8_t y_offset = 0;
    uint8_t eye_frames = 0;
    uint8_t mouth_frames = 0;
    uint8_t mouth_rect[4] = {};
    uint16_t expression_offsets[6] = {};
};

// The header at the face's offset; a header that does not lie wholly inside the work memory
// reads as all zero.
FaceHeader read_header(uint32_t offset) {
    FaceHeader h;
    plat::ByteReader r(work_span(offset, FACE_HEADER_SIZE));
    if (r.size() < FACE_HEADER_SIZE) return h;
    // Fixed byte positions: offsets at 3 and 4, eye frames at 6, mouth frames at 11 with the
    // rectangle at 12..15, and six big-endian expression offsets from 24.
    r.seek(3);
    h.x_offset = r.s8();
    h.y_offset = r.s8();
    r.seek(6);
    h.eye_frames = r.u8();
    r.seek(11);
    h.mouth_frames = r.u8();
    for (uint8_t& b : h.mouth_rect) b = r.u8();
    r.seek(24);
    for (uint16_t& e : h.expression_offsets) e = r.be16();
    return h;
}

// The mouth rectangle of expression e: the sub-header's own when its flag byte says it brings
// mouth frames, else the face header's.
void expression_mouth(uint32_t header, const FaceHeader& h, int e, uint8_t out[4]) {
    // The face's own rectangle goes in first, so each early return leaves a usable result. e must
    // be 0..5.
    for (int i = 0; i < 4; ++i) out[i] = h.mouth_rect[i];
    if (h.expression_offsets[e] == 0) return;
    plat::ByteReader r(work_span(uint64_t{header} + h.expression_offsets[e], 9));
    if (r.size() < 9) return;
    r.seek(4);
    if (r.u8() == 0) return;
    for (int i = 0; i < 4; ++i) out[i] = r.u8();
}

// The face table: 4-byte entries {be16 code, face index, colour variant}.
std::span<const uint8_t> face_table() {
    // The count is cut to the bytes present, so a count too large for the table cannot lead a
    // reader past its end.
    const std::size_t n =
        std::min(std::size_t{scenario_face_count} * 4, scenario_face_table.size());
    if (n == 0 || !emu_range_ok(scenario_face_table.data(), n)) return {};
    return scenario_face_table.first(n);
}

void load_face_picture(FaceSlot& s, int slot, uint16_t face) {
    window_drawn_flag = 2;
    // Makes count_overlays pass over the call that loads the picture.
    s.delay = 1;
    Picture16& pic = face_pictures[slot];
    // A face that cannot be loaded shows nothing rather than the previous one.
    pic_release(&pic);
    const int number = face_picture_number(face);
    if (number >= 0) {
        char member[24];
        std::snprintf(member, sizeof member, "bfp%03d.pcx", number);
        pic_load_pack(&pic, member, face_archive);
    }
    // Recorded even when no picture was loaded, so a missing face is not looked for again on each
    // call. The slot starts neutral; another expression is applied by the next FACE_Disp call.
    s.last_face = face;
    s.expression = FACE_NEUTRAL;
    s.neutral = 1;
    s.overlay = 0;
    s.data_offset = face < FACE_INDEX_COUNT ? face_data_offsets[face] : 0;
    const FaceHeader h = read_header(s.data_offset);
    for (int i = 0; i < 4; ++i) s.mouth_rect[i] = h.mouth_rect[i];
}

// The counters that would drive the console's eye and mouth overlays.
void count_overlays(FaceSlot& s, const FaceHeader& h) {
    if (s.delay != 0) {
        --s.delay;
        return;
    }
    s.armed = 0;
    if (!s.overlay) {
        --s.blink;
        // The result is never 0, as 100 * n + 10 leaves 2 when divided by 4; n = 3 gives 310 & 255
        // = 54 calls to the next draw.
        if (s.blink == 0) s.blink = static_cast<uint8_t>((rand16() * 100 + 10) & 255);
    }
    if (h.mouth_frames) {
        ++s.mouth;
        // A value above 24 is drawn again on the next call, while a small one counts up first: 13
        // lasts until the counter passes 24.
        if (s.mouth > 24) s.mouth = static_cast<uint8_t>((rand16() * 13) & 255);
    }
}

// Moves one step per call and returns 1 on arrival. Mode 0 rearms the slide, and the next call
// with another mode begins at start; without it a slide goes on from its present x, which is how
// sliding out follows sliding in. Once x has passed limit it is set to stop exactly.
int slide_step(FaceSlide& f, int mode, int start, bool forward, int limit, int stop, int step) {
    if (mode == 0) {
        f.state = 0;
        return 1;
    }
    if (f.state == 0) {
        f.state = 1;
        f.x = static_cast<int16_t>(start);
    }
    const bool moving = forward ? f.x <= limit : f.x > limit;
    if (moving)
        f.x = static_cast<int16_t>(f.x + step);
    else
        f.x = static_cast<int16_t>(stop);
    return moving ? 0 : 1;
}

}  // namespace

// Picture number from the row of the scenario and the column of the face; -1 when either is out of
// range, the cell does not begin with a digit, or the number exceeds 999, so the member name keeps
// three digits.
int face_picture_number(uint16_t face) {
    if (face >= FACE_COLUMNS) return -1;
    const int row = scenario_number;
    if (row >= FACE_ROWS) return -1;
    const char* text = face_numbers[static_cast<std::size_t>(row) * FACE_COLUMNS + face].text();
    if (!text || *text < '0' || *text > '9') return -1;
    const long n = std::strtol(text, nullptr, 10);
    return n >= 0 && n <= 999 ? static_cast<int>(n) : -1;
}

void FACE_Init() {
    for (FaceSlot& s : face_slots) {
        // Matches no face that FACE_Disp draws, so the first one shown is loaded.
        s.last_face = FACE_NONE;
        s.expression = FACE_NEUTRAL;
        s.overlay = 0;
        s.armed = 0;
    }
    face_slides[0] = {};
    face_slides[1] = {};
    face_slides[0].x = 43;
    face_slides[1].x = -9;
    face_slots[0].blink = 0;
    face_slots[1].mouth = 0;
}

void FACE_OffsetTableSet() {
    // Offsets are read up to the largest face index the scenario uses; the other entries keep this
    // default.
    for (uint32_t& o : face_data_offsets) o = FACE_DATA_OFFSET;
    int largest = -1;
    const auto table = face_table();
    plat::ByteReader t(table);
    while (t.remaining() >= 4) {
        t.skip(2);
        largest = std::max(largest, int{t.u8()});
        t.skip(1);
    }
    plat::ByteReader r(work_span(FACE_DATA_OFFSET, FACE_FILE_LIMIT));
    for (int i = 0; i <= largest && i < FACE_INDEX_COUNT; ++i) {
        const uint32_t off = r.be32();
        // An offset outside the file keeps the entry at the file start.
        if (!r.ok() || off >= FACE_FILE_LIMIT - FACE_HEADER_SIZE) continue;
        face_data_offsets[i] = FACE_DATA_OFFSET + off;
    }
}

// Returns the row of the first entry with this code. Without a match it returns -1 and sets face
// 255 and variant 0; either output may be null.
int FACE_Lookup(uint16_t code, uint16_t* face, uint8_t* variant) {
    const auto table = face_table();
    plat::ByteReader r(table);
    for (int i = 0; r.remaining() >= 4; ++i) {
        const uint16_t c = r.be16();
        const uint8_t f = r.u8();
        const uint8_t v = r.u8();
        if (c != code) continue;
        if (face) *face = f;
        if (variant) *variant = v;
        return i;
    }
    if (face) *face = 255;
    if (variant) *variant = 0;
    return -1;
}

void FACE_Put(uint16_t code, uint8_t expression, int x, int y, int slot) {
    if (code == FACE_NONE) return;
    uint16_t face = 255;
    uint8_t variant = 0;
    // Codes with this bit share the single table entry of FACE_SUMMON_CODE and are shown without
    // an expression.
    if (code & FACE_SUMMON_CODE) {
        FACE_Lookup(FACE_SUMMON_CODE, &face, &variant);
        expression = 0;
        variant = 0;
    } else {
        FACE_Lookup(code, &face, &variant);
    }
    FACE_Disp(face, expression, variant, x, y, slot);
}

void FACE_Disp(uint16_t face, uint8_t expression, uint8_t, int x, int y, int slot) {
    if (slot < 0 || slot >= FACE_SLOT_COUNT) return;
    FaceSlot& s = face_slots[slot];
    // While the result is shown, the hero's face and a fixed place replace what the caller passed.
    if (talk_face_mode == 2) {
        FACE_Lookup(result_hero, &face, nullptr);
        s.talk_mode = FACE_SILENT;
        x = 48;
        y = 32;
    }
    if (face == FACE_NONE) return;
    if (scenario_number == 0 && face == FACE_HOST) {
        face = 1;
        x = 136;
        y = 32;
        slot = 1;
    }
    if (face >= FACE_INDEX_COUNT || face >= scenario_face_count) return;
    // Fetched again because the host case above may have moved the drawing to slot 1.
    FaceSlot& shown = face_slots[slot];
    // Values above 6 count as 0, which means neutral; 1..6 are expressions 0..5.
    const uint8_t e =
        expression == 0 || expression > 6 ? FACE_NEUTRAL : static_cast<uint8_t>(expression - 1);
    // Going back from an expression to neutral reloads the picture just as a new face does.
    if (face != shown.last_face || (e == FACE_NEUTRAL && !shown.neutral)) {
        // A change takes at least two calls: the first arms the slot and posts nothing, a later
        // one loads, waiting as long as window_drawn_flag is 1 or 3.
        if (!shown.armed) {
            shown.armed = 1;
            return;
        }
        if (window_drawn_flag == 1 || window_drawn_flag == 3) return;
        load_face_picture(shown, slot, face);
    } else if (e != shown.expression) {
        const FaceHeader h = read_header(shown.data_offset);
        if (e == FACE_NEUTRAL) {
            shown.neutral = 1;
            shown.overlay = 0;
        } else {
            expression_mouth(shown.data_offset, h, e, shown.mouth_rect);
            shown.overlay = 1;
            shown.neutral = 0;
        }
        shown.expression = e;
    }
    const FaceHeader h = read_header(shown.data_offset);
    // Positions are doubled for the output: the upper talk face at 24, 32 with zero offsets lands
    // at 176, 224.
    face_requests[slot] = {(x + 64 + h.x_offset) * 2, (y + 80 + h.y_offset) * 2, 1};
    count_overlays(shown, h);
}

// Mode 1 slides in from 43: six calls bring x to 7, the seventh sets 4 and returns 1. Other
// nonzero modes slide back: 4 to 40 in six calls, then 43. Positions are in units of 8.
int FACE_SlideA(int mode, uint16_t code) {
    FaceSlide& f = face_slides[0];
    const int arrived = mode == 1 ? slide_step(f, mode, 43, false, 10, 4, -6)
                                  : slide_step(f, mode, 43, true, 36, 43, 6);
    if (mode != 0) FACE_Put(code, 0, f.x * 8, 4 * 8, 0);
    return arrived;
}

// Mirror of FACE_SlideA for slot 1, entered with mode 2: -9 to 21 in five calls, then 27; back
// from 27 to -3 in five, then -9.
int FACE_SlideB(int mode, uint16_t code) {
    FaceSlide& f = face_slides[1];
    const int arrived = mode == 2 ? slide_step(f, mode, -9, true, 20, 27, 6)
                                  : slide_step(f, mode, -9, false, -3, -9, -6);
    if (mode != 0) FACE_Put(code, 0, f.x * 8, 4 * 8, 1);
    return arrived;
}
