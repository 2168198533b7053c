/*
 * Drives the face display frame by frame against the pictures, face numbers, table and face file
 * that the fixture builds. A face that is new to its slot is shown by a pair of identical calls:
 * the first arms the slot, the second loads the picture and leaves a request that compose() draws
 * and clears. Table lookups and the slides lead into this same path, so their tests also make the
 * call twice. Slots, requests, pictures and the drawn flag are globals shared between calls, which
 * is why loops over cases reset them before each case.
 */
#include <gtest/gtest.h>

#include "core/core.h"
#include "core/data_prepare.h"
#include "core/emu_memory.h"
#include "face_fixture.h"
#include "media/picture16.h"
#include "ui/faces.h"
#include "ui/text_tables.h"
#include "ui/window_boxes.h"

namespace {

using uitest::FaceFixture;
using Faces = FaceFixture;

TEST_F(Faces, NewFaceIsShownOneFrameAfterItIsAskedFor) {
    FACE_Disp(0, 0, 0, 24, 32, 0);
    EXPECT_EQ(face_requests[0].pending, 0);
    EXPECT_EQ(face_slots[0].armed, 1);
    EXPECT_TRUE(face_pictures[0].empty());
    FACE_Disp(0, 0, 0, 24, 32, 0);
    ASSERT_EQ(face_requests[0].pending, 1);
    // Console coordinates get the origin (64, 80) added and are then doubled: (24 + 64) * 2 = 176
    // and (32 + 80) * 2 = 224. The pixel checks below rest on this: column 176 + 3 lies inside the
    // picture, 176 + 8 is the first one right of its 8 pixels.
    EXPECT_EQ(face_requests[0].x, (24 + 64) * 2);
    EXPECT_EQ(face_requests[0].y, (32 + 80) * 2);
    EXPECT_EQ(face_pictures[0].width, 8);
    EXPECT_EQ(face_pictures[0].height, 6);
    EXPECT_EQ(window_drawn_flag, 2);
    EXPECT_EQ(face_slots[0].last_face, 0);
    compose();
    EXPECT_NE(frame(176 + 3, 224 + 3), 0);
    EXPECT_EQ(frame(176 + 8, 224 + 3), 0);
    EXPECT_EQ(face_requests[0].pending, 0);
    // The same face the next frame is not loaded again.
    window_drawn_flag = 1;
    // A flag of 1 would hold back a load, so a request appearing on this single call shows that
    // the picture already held is used.
    FACE_Disp(0, 0, 0, 24, 32, 0);
    EXPECT_EQ(face_requests[0].pending, 1);
}

TEST_F(Faces, LoadingWaitsWhileWindowContentsOrAGlyphWereDrawn) {
    struct Case {
        uint8_t flag;
        bool loads;
    };
    // Bit 0 of the flag decides: 1 and 3 hold the load back, while 0 and 2 let it through. A load
    // itself leaves the flag at 2, so it does not block a later one.
    const Case cases[] = {{0, true}, {1, false}, {2, true}, {3, false}};
    for (const Case& k : cases) {
        FACE_Init();
        pic_release(&face_pictures[1]);
        face_requests[1] = {};
        FACE_Disp(1, 0, 0, 232, 136, 1);
        // The flag is set between the two calls because the second is the one that would load; the
        // first has merely armed the slot.
        window_drawn_flag = k.flag;
        FACE_Disp(1, 0, 0, 232, 136, 1);
        EXPECT_EQ(!face_pictures[1].empty(), k.loads) << int(k.flag);
        EXPECT_EQ(face_requests[1].pending, k.loads ? 1 : 0) << int(k.flag);
        if (k.loads) {
            // Face 1's header moves it 10 right and 4 up (console pixels, doubled).
            EXPECT_EQ(face_requests[1].x, (232 + 64 + 10) * 2);
            EXPECT_EQ(face_requests[1].y, (136 + 80 - 4) * 2);
            EXPECT_EQ(window_drawn_flag, 2);
        }
    }
}

TEST_F(Faces, CodesLookUpTheirEntrySummonsShareOne) {
    struct Case {
        uint16_t code;
        int picture_width;  // 0: nothing shown
    };
    // 0x4003 and 0x4006 have no entry of their own and resolve to that of 0x4000, which is face 2
    // with picture number 7, hence width 8. 0xFFFF also has bit 0x4000 set but must show nothing.
    const Case cases[] = {{0x0005, 8}, {0x0006, 4}, {0x4000, 8}, {0x4003, 8},
                          {0x4006, 8}, {0x0009, 0}, {0xFFFF, 0}};
    for (const Case& k : cases) {
        FACE_Init();
        pic_release(&face_pictures[0]);
        face_requests[0] = {};
        FACE_Put(k.code, 2, 24, 32, 0);
        FACE_Put(k.code, 2, 24, 32, 0);
        EXPECT_EQ(face_pictures[0].width * !face_pictures[0].empty(), k.picture_width)
            << std::hex << k.code;
        EXPECT_EQ(face_requests[0].pending, k.picture_width ? 1 : 0) << std::hex << k.code;
        if (k.code != 0xFFFF && (k.code & 0x4000)) {
            EXPECT_EQ(face_slots[0].last_face, 2);
            EXPECT_EQ(face_slots[0].expression, FACE_NEUTRAL);  // summons are shown neutral
        }
    }
    uint16_t face = 0;
    // Starts at 9 so that the 2 of a hit and the 0 of a miss can both be told from a value left
    // untouched.
    uint8_t variant = 9;
    EXPECT_EQ(FACE_Lookup(0x0006, &face, &variant), 1);
    EXPECT_EQ(face, 1);
    EXPECT_EQ(variant, 2);
    EXPECT_EQ(FACE_Lookup(0x0123, &face, &variant), -1);
    EXPECT_EQ(face, 255);
    EXPECT_EQ(variant, 0);
}

TEST_F(Faces, FaceIndicesAtAndPastTheTableCount) {
    struct Case {
        uint16_t face;
        bool shown;
    };
    // Four entries: faces 0..3 exist; face 3 has no picture number.
    const Case cases[] = {{2, true},    {3, false},   {4, false},
                          {255, false}, {256, false}, {0xFF00, false}};
    // The indices 256 and 0xFF00 have a low byte of 0. Cut down to eight bits they would show face
    // 0, which does have a picture, so the range check has to see the full 16 bits.
    for (const Case& k : cases) {
        FACE_Init();
        face_requests[0] = {};
        FACE_Disp(k.face, 0, 0, 0, 0, 0);
        FACE_Disp(k.face, 0, 0, 0, 0, 0);
        EXPECT_EQ(!face_pictures[0].empty() && face_requests[0].pending, k.shown) << k.face;
        pic_release(&face_pictures[0]);
    }
}

TEST_F(Faces, HostFaceOfTheFirstScenarioGoesToSlotOne) {
    scenario_number = 0;
    // Set after the scenario number, since the helper picks the row from it. This fills row 0,
    // where face 1 has no text yet.
    set_face_number(1, "12");
    FACE_Disp(FACE_HOST, 0, 0, 10, 10, 0);
    FACE_Disp(FACE_HOST, 0, 0, 10, 10, 0);
    EXPECT_EQ(face_requests[0].pending, 0);
    ASSERT_EQ(face_requests[1].pending, 1);
    EXPECT_EQ(face_requests[1].x, (136 + 64 + 10) * 2);
    EXPECT_EQ(face_pictures[1].width, 4);
}

TEST_F(Faces, ExpressionSwitchesTheOverlayNeutralReloads) {
    FACE_Disp(0, 0, 0, 0, 0, 0);
    FACE_Disp(0, 0, 0, 0, 0, 0);
    ASSERT_EQ(face_slots[0].neutral, 1);
    FACE_Disp(0, 3, 0, 0, 0, 0);
    // Expressions are stored counted from zero, so 3 becomes 2, and the overlay takes the place of
    // the neutral picture without a new arming call.
    EXPECT_EQ(face_slots[0].expression, 2);
    EXPECT_EQ(face_slots[0].overlay, 1);
    EXPECT_EQ(face_slots[0].neutral, 0);
    EXPECT_EQ(face_requests[0].pending, 1);
    // Back to neutral: armed, then loaded again.
    face_requests[0] = {};
    pic_release(&face_pictures[0]);
    FACE_Disp(0, 0, 0, 0, 0, 0);
    EXPECT_EQ(face_requests[0].pending, 0);
    FACE_Disp(0, 7, 0, 0, 0, 0);  // above 6 counts as 0: neutral
    EXPECT_EQ(face_requests[0].pending, 1);
    EXPECT_FALSE(face_pictures[0].empty());
    EXPECT_EQ(face_slots[0].neutral, 1);
}

TEST_F(Faces, PictureNumbersAreReadCheckedAgainstTheirTable) {
    struct Case {
        int scenario;
        int face;
        const char* text;  // null: leave empty
        int number;
    };
    const Case cases[] = {
        {3, 0, "7", 7},      {3, 49, "12", 12},  {3, 5, "abc", -1},  {3, 6, "", -1},
        {3, 7, nullptr, -1}, {3, 8, "1000", -1}, {3, 9, "999", 999}, {149, 4, "5", 5},
    };
    for (const Case& k : cases) {
        // Must come before the text is set, because both the helper and the function under test
        // choose their row by scenario number. Row 149 is the last one that is accepted.
        scenario_number = uint8_t(k.scenario);
        if (k.text) set_face_number(k.face, k.text);
        EXPECT_EQ(face_picture_number(uint16_t(k.face)), k.number) << k.scenario << " " << k.face;
    }
    // An index of 50 or more would read the next scenario's row.
    scenario_number = 3;
    // With 50 columns, index 50 in row 3 is entry 3 * 50 + 50 = 200, the same as face 0 of
    // scenario 4. The valid "7" placed there would be returned if the column were not checked.
    text_string_assign(face_numbers[4 * FACE_COLUMNS], "7");
    EXPECT_EQ(face_picture_number(50), -1);
    // Rows past the table.
    scenario_number = 150;
    EXPECT_EQ(face_picture_number(0), -1);
}

TEST_F(Faces, DamagedFaceDataIsReadInsideTheWorkMemory) {
    EXPECT_EQ(face_data_offsets[0], FACE_DATA_OFFSET + 64);
    EXPECT_EQ(face_data_offsets[1], FACE_DATA_OFFSET + 128);
    EXPECT_EQ(face_data_offsets[3], FACE_DATA_OFFSET);  // an offset outside keeps the file start
    EXPECT_EQ(face_data_offsets[4], FACE_DATA_OFFSET);  // past the largest index used
    // An offset just inside the end of the work memory, whose header would pass it, is refused.
    put_be32(emu_work_ram + FACE_DATA_OFFSET + 12,
             EMU_WORK_RAM_SIZE - FACE_DATA_OFFSET - FACE_HEADER_SIZE);
    FACE_OffsetTableSet();
    EXPECT_EQ(face_data_offsets[3], FACE_DATA_OFFSET);
    // One byte lower is accepted, so the limit is strict: the header has to start before
    // EMU_WORK_RAM_SIZE - FACE_HEADER_SIZE.
    put_be32(emu_work_ram + FACE_DATA_OFFSET + 12,
             EMU_WORK_RAM_SIZE - FACE_DATA_OFFSET - FACE_HEADER_SIZE - 1);
    FACE_OffsetTableSet();
    EXPECT_EQ(face_data_offsets[3], EMU_WORK_RAM_SIZE - FACE_HEADER_SIZE - 1);
    // A face table outside the console memory reads as empty.
    static uint8_t outside[16] = {0, 5, 0, 0};
    // The bytes 0, 5, 0, 0 would be a matching entry for code 5 if they were read, so the miss
    // comes from where the table lies, not from what it holds.
    scenario_face_table = {outside, 16};
    scenario_face_count = 4;
    uint16_t face = 0;
    EXPECT_EQ(FACE_Lookup(5, &face, nullptr), -1);
    EXPECT_EQ(face, 255);
    FACE_OffsetTableSet();
    EXPECT_EQ(face_data_offsets[0], FACE_DATA_OFFSET);
}

TEST_F(Faces, SlidesStepSixCellsAndStandAtTheirEnds) {
    struct Case {
        int slide;  // 0 A, 1 B
        int mode;
        std::vector<int> xs;
    };
    // Slide A in mode 1 goes down by 6 from 43 to 7, where a further step would give 1, so it is
    // put at its end, 4. A list with one value means that the slide stands at its end from the
    // first call.
    const Case cases[] = {
        {0, 1, {37, 31, 25, 19, 13, 7, 4}},
        {0, 3, {43}},
        {1, 2, {-3, 3, 9, 15, 21, 27}},
        {1, 1, {-9}},
    };
    for (const Case& k : cases) {
        FACE_Init();
        std::vector<int> xs;
        int arrived = 0;
        for (int n = 0; n < 20 && !arrived; ++n) {
            arrived = k.slide == 0 ? FACE_SlideA(k.mode, 0x0005) : FACE_SlideB(k.mode, 0x0005);
            xs.push_back(face_slides[k.slide].x);
        }
        EXPECT_EQ(xs, k.xs) << k.slide << " mode " << k.mode;
    }
    // Exactly at each limit the slide still moves; one past it, it stands.
    struct Edge {
        int slide, mode, from, to, arrived;
    };
    const Edge edges[] = {{0, 1, 11, 5, 0},  {0, 1, 10, 4, 1},  {0, 3, 36, 42, 0},
                          {0, 3, 37, 43, 1}, {1, 2, 20, 26, 0}, {1, 2, 21, 27, 1},
                          {1, 1, -2, -8, 0}, {1, 1, -3, -9, 1}};
    for (const Edge& e : edges) {
        // State 1 with a chosen x places the slide in mid-course. From 11 slide A steps to 5 and
        // reports 0; from 10 it lands on 4 and reports 1.
        face_slides[e.slide] = {1, int16_t(e.from)};
        const int arrived = e.slide == 0 ? FACE_SlideA(e.mode, 5) : FACE_SlideB(e.mode, 5);
        EXPECT_EQ(face_slides[e.slide].x, e.to) << e.slide << " from " << e.from;
        EXPECT_EQ(arrived, e.arrived) << e.slide << " from " << e.from;
    }
    EXPECT_EQ(FACE_SlideA(0, 5), 1);
    EXPECT_EQ(face_slides[0].state, 0);
    // A slid face is shown at its cell, doubled from console cells of 8 pixels.
    FACE_Init();
    // Two calls are needed for a request: the first moves to cell 37 and arms the face, the second
    // moves to cell 31 and loads it. That gives x = (248 + 64) * 2 = 624.
    FACE_SlideA(1, 0x0005);
    FACE_SlideA(1, 0x0005);
    EXPECT_EQ(face_requests[0].x, (31 * 8 + 64) * 2);
    EXPECT_EQ(face_requests[0].y, (4 * 8 + 80) * 2);
}

TEST_F(Faces, InitForgetsTheFaces) {
    FACE_Disp(0, 0, 0, 0, 0, 0);
    FACE_Disp(0, 0, 0, 0, 0, 0);
    FACE_Init();
    EXPECT_EQ(face_slots[0].last_face, FACE_NONE);
    EXPECT_EQ(face_slots[0].expression, FACE_NEUTRAL);
    EXPECT_EQ(face_slots[0].armed, 0);
    EXPECT_EQ(face_slots[1].last_face, FACE_NONE);
}

}  // namespace
