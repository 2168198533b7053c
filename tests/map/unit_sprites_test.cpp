/*
 * Checks how map units become draw entries: which sprite cell is picked, where it stands, how deep
 * it sorts and when its animation steps. Most tests prepare a unit with drawn_unit, which writes a
 * source record into work memory and ties it to two sprite sets, then call frame, which empties
 * both draw lists and runs UNIT_Act. The results are read from depth_list and draw_list. Animation
 * counters, frames and modes are global and carry over from one frame call to the next, so the
 * number of calls matters. Other tests call the frame step, cell lookup, facing, mode, icon and
 * source binding functions directly.
 */
#include "map_stage.h"

#include "core/action_table.h"
#include "core/core.h"
#include "core/data_prepare.h"
#include "core/draw_lists.h"
#include "core/emu_memory.h"
#include "map/map_cursor.h"
#include "map/move_phase.h"
#include "map/stage_setup.h"
#include "map/unit_records.h"
#include "map/unit_sprites.h"
#include "media/char_sprites.h"
#include "media/picture16.h"
#include "media/picture_banks.h"
#include "platform/byte_writer.h"
#include "platform/window.h"
#include "ui/options.h"

namespace {

using maptest::MapStageFixture;

// Unit i has its 16 byte source record at this offset plus 16 * i. SetUp clears 64 bytes, which
// covers units 0 to 3, the highest index drawn here.
constexpr uint32_t SOURCE_OFFSET = 0x90000;

class UnitSpritesTest : public MapStageFixture {
protected:
    void SetUp() override {
        MapStageFixture::SetUp();
        std::memset(work_span(SOURCE_OFFSET, 64).data(), 0, 64);
        // The cells need real pictures, because sprite_cell returns null for one that has been
        // freed and nothing would be entered in the lists.
        for (int s = 0; s < 2; ++s)
            for (Picture16& c : char_sprite_sets[s].cells) pic_create(&c, 4, 4);
    }
    // A computer unit at a cell with a full leader source of the given frames, ping-pong flag and
    // size in cells, drawn from set 0 (and its soldiers from set 1).
    UnitRecord& drawn_unit(int i, int x, int y, uint8_t frames, uint8_t ping_pong, uint8_t w = 2,
                           uint8_t h = 3) {
        UnitRecord& u = unit(i, x, y, 2, 2);
        // Bytes 2 to 4 take frame counts, byte 7 the ping-pong flag, bytes 10 and 11 the width and
        // height in cells. The leader and the soldiers share this one record.
        uint8_t* r = work_span(SOURCE_OFFSET + 16 * i, 16).data();
        r[2] = r[3] = r[4] = frames;
        r[7] = ping_pong;
        r[10] = w;
        r[11] = h;
        unit_sprite_sources[i].leader = r;
        unit_sprite_sources[i].soldier = r;
        char_sprite_slots[i].leader = &char_sprite_sets[0];
        char_sprite_slots[i].soldier = &char_sprite_sets[1];
        return u;
    }
    // The lists are emptied first, so the counts and indexes a test reads belong to this one call.
    void frame() {
        depth_list_discard();
        draw_list_discard();
        UNIT_Act(&slot_);
    }
    // The cell of set s the entry draws, or -1.
    static int cell_of(const SpriteDrawEntry& e, int s = 0) {
        for (int c = 0; c < CHAR_SPRITE_CELLS; ++c)
            if (e.picture == &char_sprite_sets[s].cells[c]) return c;
        return -1;
    }
    ActionSlot slot_{};
};

TEST(SpriteFrameStep, FrameSequencesOverAnAnimationCycle) {
    struct Case {
        uint8_t frames;
        bool ping_pong;
        std::vector<int> sequence;  // frames without the direction bit
    };
    const Case cases[] = {
        {3, true, {0, 1, 2, 1, 0, 1, 2, 1}},
        {3, false, {0, 1, 2, 0, 1, 2}},
        {2, true, {0, 1, 0, 1, 0}},
        {2, false, {0, 1, 0, 1}},
        {1, true, {0, 0, 0}},  // never -1
        {1, false, {0, 0, 0}},
        {0, true, {0, 0, 0}},  // a count of 0 wraps at once
        {0, false, {0, 0, 0}},
        {4, false, {0, 1, 2, 0}},  // at most the three frames a group holds
        {200, true, {0, 1, 2, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.frames) << " " << c.ping_pong);
        uint8_t f = 0;
        for (std::size_t i = 0; i < c.sequence.size(); ++i) {
            // Bit 7 of the frame byte holds the ping-pong direction and is masked off; the whole
            // byte must be passed back in, or the sequence could not turn round.
            EXPECT_EQ(f & 0x7F, c.sequence[i]) << "step " << i;
            f = sprite_frame_step(f, c.frames, c.ping_pong);
        }
    }
    // A frame left past a count that shrank counts as frame 0.
    EXPECT_EQ(sprite_frame_step(2, 2, false), 1);
    // Frame 5 is past a count of 3, so it counts as frame 0 and steps to 1. The direction bit is
    // dropped as well, since the result is exactly 1.
    EXPECT_EQ(sprite_frame_step(5 | 0x80, 3, true), 1);
}

TEST_F(UnitSpritesTest, CellsOfAnAnimationSetAreCheckedAgainstTheSet) {
    struct Case {
        int set, group, frame;
        int cell;  // -1 none
    };
    // The cell is 12 x set + 3 x group + frame: set 1, group 2, frame 1 gives 12 + 6 + 1 = 19. The
    // last valid one is 36 + 9 + 2 = 47, and each index is checked by itself, so frame 3 does not
    // run on into the next group.
    const Case cases[] = {{0, 0, 0, 0},   {0, 1, 2, 5},   {1, 2, 1, 19}, {3, 3, 2, 47},
                          {4, 0, 0, -1},  {15, 0, 0, -1}, {0, 4, 0, -1}, {0, 0, 3, -1},
                          {-1, 0, 0, -1}, {0, -1, 0, -1}, {0, 0, -1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.set << " " << c.group << " " << c.frame);
        Picture16* p = sprite_cell(&char_sprite_sets[0], c.set, c.group, c.frame);
        if (c.cell < 0)
            EXPECT_EQ(p, nullptr);
        else
            EXPECT_EQ(p, &char_sprite_sets[0].cells[c.cell]);
    }
    // Cell 7 is group 2, frame 1 of set 0 (2 x 3 + 1).
    pic_free(&char_sprite_sets[0].cells[7]);
    EXPECT_EQ(sprite_cell(&char_sprite_sets[0], 0, 2, 1), nullptr);
    EXPECT_EQ(sprite_cell(nullptr, 0, 0, 0), nullptr);
}

TEST_F(UnitSpritesTest, LeaderFramesAndFacingOverAnAnimationCycle) {
    UnitRecord& u = drawn_unit(3, 10, 8, 3, 1);
    u8at(0x23, 2);
    UNIT_AnimCountReset();  // unit 3 starts its counter at 12
    // Starting from 0 puts the first step on frame 11.
    unit_anim_counters[3] = 0;
    std::vector<int> cells;
    for (int f = 1; f <= 55; ++f) {
        frame();
        ASSERT_EQ(depth_list_count, 1);
        // Samples frame 1 and then the last frame before each step (10, 21, 32, 43, 54), where the
        // picture does not depend on whether a step shows at once.
        if (f % 11 == 10 || f == 1) cells.push_back(cell_of(depth_list[0]));
    }
    // Steps on frames 11, 22, 33, 44, 55: frames 0, 1, 2, 1, 0, 1.
    EXPECT_EQ(cells, (std::vector<int>{0, 0, 1, 2, 1, 0}));
    const SpriteDrawEntry& e = depth_list[0];
    EXPECT_EQ(e.x, 2 * 80);
    // Cells are 8 pixels and list coordinates are doubled. The leader's square ends at 64 + 16 =
    // 80 and the sprite is 24 high, so its top is at 56. The same bottom edge, 80, is taken off
    // the depth together with 400 for each unit of the layer byte.
    EXPECT_EQ(e.y, 2 * (64 - 8));
    EXPECT_EQ(e.priority, (5000 - 800 - (56 + 24)) * 65536);
    // The step on frame 55 left animation frame 1, so both calls below draw the second cell of
    // their group.
    u.facing[0] = 1;  // turned left: the mirrored group
    frame();
    EXPECT_EQ(cell_of(depth_list[0]), 3 + 1);
    char_sprite_slots[3].sprite_mode = 2;  // front view keeps its group
    frame();
    EXPECT_EQ(cell_of(depth_list[0]), 6 + 1);
}

TEST_F(UnitSpritesTest, TheFirstStepComesOnTheEleventhFrame) {
    drawn_unit(0, 10, 8, 3, 0);
    unit_anim_counters[0] = 0;
    for (int f = 1; f <= 10; ++f) frame();
    EXPECT_EQ(unit_anim_frames[0][0], 0);
    frame();
    EXPECT_EQ(unit_anim_frames[0][0], 1);
    // The step sets the counter back to 0, which makes the period 11 frames.
    EXPECT_EQ(unit_anim_counters[0], 0);
}

TEST_F(UnitSpritesTest, CountersStartSpreadOverTheUnits) {
    unit_event_state[5] = 1;
    unit_anim_frames[7][1] = 2;
    UNIT_AnimCountReset();
    const int expected[] = {0, 4, 8, 12, 0, 4};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(unit_anim_counters[i], expected[i]);
    // The start value is 4 x index modulo 16, so unit 4 is back at 0 and unit 51 gets 204 mod 16 =
    // 12.
    EXPECT_EQ(unit_anim_counters[51], (4 * 51) % 16);
    EXPECT_EQ(unit_event_state[5], 0);
    EXPECT_EQ(unit_anim_frames[7][1], 0);
}

TEST_F(UnitSpritesTest, AnAnimationSetPastTheSheetDrawsNothing) {
    UnitRecord& u = drawn_unit(2, 10, 8, 3, 0);
    u.ai_params[6] = 3;
    // The high four bits of the mode choose the animation set. Set 3 begins at cell 36 and is the
    // last one; set 4 would begin at 48, past the end of the sheet.
    unit_sprite_modes[2][0] = 3 << 4;
    frame();
    EXPECT_EQ(cell_of(depth_list[0]), 36);
    unit_sprite_modes[2][0] = 4 << 4;
    frame();
    EXPECT_EQ(depth_list_count, 0);
}

TEST_F(UnitSpritesTest, SoldiersStandOnTheirCellsWithTheirFacing) {
    UnitRecord& u = drawn_unit(1, 20, 10, 2, 0);
    u.side = 4;
    u.troop_class = 1;
    u.soldier_count = 2;
    u.alive_mask = 0x3;
    u.cell_x[1] = 22;
    u.cell_y[1] = 10;
    u.cell_x[2] = 22;
    u.cell_y[2] = 12;
    u.facing[2] = 1;
    u.hp[1] = u.hp[2] = 10;
    frame();
    ASSERT_EQ(depth_list_count, 3);
    // Soldiers are entered before their leader: entry 0 is soldier 1 facing right, entry 1 is
    // soldier 2, whose facing of 1 selects group 1, cell 3.
    EXPECT_EQ(cell_of(depth_list[0], 1), 0);
    EXPECT_EQ(depth_list[0].x, 2 * 176);
    EXPECT_EQ(depth_list[0].y, 2 * 72);
    EXPECT_EQ(cell_of(depth_list[1], 1), 3);
    // Hover mode: units of the player's side face right, the others left, the hovered unit front.
    cursor_hover_on = 1;
    frame();
    EXPECT_EQ(cell_of(depth_list[1], 1), 3);
    // Soldier 2 keeps its stored facing of 1, yet now shows cell 0: in hover mode the side
    // decides, and sides_swapped turns that choice round.
    u.side = 1;
    frame();
    EXPECT_EQ(cell_of(depth_list[1], 1), 0);
    sides_swapped = 1;
    frame();
    EXPECT_EQ(cell_of(depth_list[1], 1), 3);
    sides_swapped = 0;
    u.flags |= UNIT_F_LEADER_ONLY;
    frame();
    EXPECT_EQ(depth_list_count, 1);
}

TEST_F(UnitSpritesTest, HighlightBringsMembersForwardOnlyInPlainView) {
    button_assign[7] = 0x0010;
    UnitRecord& u = drawn_unit(0, 10, 8, 1, 0);
    u.leader_hit = 1;
    struct Case {
        uint16_t pad;
        uint8_t view_mode;
        int depth;
    };
    // In view 0 the hit mark alone leaves the depth at 5000 and the held button brings it to 1200.
    // In view 1 the mark is what counts, as the last check shows with leader_hit cleared and the
    // button still held.
    const Case cases[] = {{0x0010, 0, 1200}, {0, 0, 5000}, {0x0010, 1, 1200}, {0x0010, 3, 1200}};
    for (const Case& c : cases) {
        pad_held = c.pad;
        map_view_mode = c.view_mode;
        frame();
        EXPECT_EQ(depth_list[0].priority, (c.depth - 80) * 65536);
    }
    u.leader_hit = 0;
    map_view_mode = 1;
    frame();
    EXPECT_EQ(depth_list[0].priority, (5000 - 80) * 65536);  // R does not count there
}

TEST_F(UnitSpritesTest, AnyLayerByteLeavesLeaderAndSoldiersDrawnInDepthOrder) {
    UnitRecord& u = drawn_unit(1, 20, 10, 2, 0);
    u.troop_class = 1;
    u.soldier_count = 1;
    u.alive_mask = 0x1;
    u.cell_x[1] = 22;
    u.cell_y[1] = 10;
    u.hp[1] = 10;
    struct Case {
        uint8_t layer_byte;
        int32_t priority;
    };
    // Both stand with their bottom edge at 96: depth 5000 - 400 x byte - 96, as 16.16 while it
    // fits, else the front end of the range.
    const Case cases[] = {{2, (5000 - 800 - 96) * 65536},
                          {94, (5000 - 37600 - 96) * 65536},
                          {95, INT32_MIN + 1},
                          {142, INT32_MIN + 1},
                          {255, INT32_MIN + 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.layer_byte));
        // Both bytes are set so that leader and soldier share a layer. Byte 94 gives 5000 - 37600
        // - 96 = -32696, which still fits 16 signed bits. Byte 95 gives -33096, which would wrap
        // to +32440 and throw the sprite to the far end, so the priority is held at the limit.
        u8at(0x22, c.layer_byte);
        u8at(0x23, c.layer_byte);
        frame();
        ASSERT_EQ(depth_list_count, 2);
        EXPECT_EQ(depth_list[0].priority, c.priority);
        EXPECT_EQ(depth_list[1].priority, c.priority);
    }
}

TEST_F(UnitSpritesTest, HpFiguresShowOneOrTwoDigits) {
    button_assign[6] = 0x0020;
    pad_held = 0x0020;
    UnitRecord& u = drawn_unit(0, 10, 8, 1, 0, 2, 2);
    struct Case {
        uint8_t hp;
        int digits;
    };
    for (const Case c : {Case{9, 1}, Case{10, 2}, Case{0, 1}, Case{99, 2}}) {
        u.hp[0] = c.hp;
        frame();
        // The digits and the stance icon.
        ASSERT_EQ(draw_list_count, c.digits + 1);
        // The ones digit comes first and always sits one cell right of the leader's edge. The tens
        // digit follows only from 10 up, so 9 HP gives one digit and 0 HP still shows a 0.
        EXPECT_EQ(draw_list[0].picture, &ui_pictures[40 + c.hp % 10]);
        EXPECT_EQ(draw_list[0].x, 2 * (80 + 8));
        if (c.digits == 2) {
            EXPECT_EQ(draw_list[1].picture, &ui_pictures[40 + c.hp / 10]);
            EXPECT_EQ(draw_list[1].x, 2 * 80);
        }
    }
    map_view_mode = 3;
    frame();
    EXPECT_EQ(draw_list_count, 0);
}

TEST_F(UnitSpritesTest, StatusIconsFollowTheirOrderLaterTestsWinning) {
    struct Case {
        uint32_t flags;
        int icon;
    };
    // In the mixed cases the higher icon number wins: sleep (7) over decline (4), confuse (8) over
    // both. AT8 and AT12 share icon 1.
    const Case cases[] = {
        {UNIT_F_QUICK, 0},
        {UNIT_F_AT8, 1},
        {UNIT_F_AT12 | UNIT_F_QUICK, 1},
        {UNIT_F_DF12, 2},
        {UNIT_F_RESIST, 3},
        {UNIT_F_DECLINE, 4},
        {UNIT_F_ZONE, 5},
        {UNIT_F_MUTE, 6},
        {UNIT_F_SLEEP | UNIT_F_DECLINE, 7},
        {UNIT_F_SLEEP | UNIT_F_DECLINE | UNIT_F_CONFUSE, 8},
    };
    UnitRecord& u = unit(0, 10, 8, 2, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        u.flags = c.flags;
        depth_list_discard();
        UNIT_StatusIconDraw(0);
        ASSERT_EQ(depth_list_count, 1);
        EXPECT_EQ(depth_list[0].picture, &ui_pictures[100 + c.icon]);
        // The leader covers columns 10 and 11, so its right edge is 8 x 12 = 96 and the icon fills
        // the last 8 pixels before it.
        EXPECT_EQ(depth_list[0].x, 2 * (8 * 12 - 8));
        EXPECT_EQ(depth_list[0].y, 2 * 64);
    }
    u.flags = UNIT_F_NO_PLAN;
    depth_list_discard();
    UNIT_StatusIconDraw(0);
    EXPECT_EQ(depth_list_count, 0);
}

TEST_F(UnitSpritesTest, ALyingLeaderIsTurnedAndSortedBehindItsLayer) {
    UnitRecord& u = drawn_unit(0, 10, 8, 2, 0, 2, 3);
    u.flags |= UNIT_F_LYING;
    frame();
    ASSERT_EQ(depth_list_count, 1);
    const SpriteDrawEntry& e = depth_list[0];
    // The bottom edge is not taken off here. A standing leader on this square would get 5000 - 80,
    // and a smaller depth is nearer the front.
    EXPECT_EQ(e.priority, 5000 * 65536);
    EXPECT_TRUE(e.control & 2);
    // The box is as wide as the sprite is high, centred on the footprint and standing on it.
    EXPECT_EQ(e.corner_x[3], 2 * (80 - 4));
    EXPECT_EQ(e.corner_y[3], 2 * 64);
    // The footprint runs from 80 to 96 with its centre at 88, so a box 24 wide reaches from 76 to
    // 100, which is 80 - 4 and 80 - 4 + 24.
    EXPECT_EQ(e.corner_x[0], 2 * (80 - 4 + 24));
    EXPECT_EQ(e.corner_y[2], 2 * (64 + 16));
    for (int f = 0; f < 11; ++f) frame();
    EXPECT_EQ(unit_anim_frames[0][0], 0);  // a lying leader is not animated
}

TEST_F(UnitSpritesTest, OutOfPlayUnitsAreNotDrawnButTheSideOnesStillAnimate) {
    UnitRecord& a = drawn_unit(0, 10, 8, 3, 0);
    UnitRecord& b = drawn_unit(1, 20, 8, 3, 0);
    a.side = 1;
    a.flags = UNIT_F_NOT_DEPLOYED;
    b.flags = UNIT_F_NOT_DEPLOYED;
    // At 10 the next call is a step, so one frame is enough to tell the two units apart: side 1
    // steps, side 2 does not.
    unit_anim_counters[0] = unit_anim_counters[1] = 10;
    frame();
    EXPECT_EQ(depth_list_count, 0);
    EXPECT_EQ(unit_anim_frames[0][0], 1);
    EXPECT_EQ(unit_anim_frames[1][0], 0);
}

TEST_F(UnitSpritesTest, AScriptedLeaderIsLeftToItsAction) {
    drawn_unit(0, 10, 8, 3, 0);
    // Any unit drawn normally has 0 here, the value UNIT_AnimCountReset also restores.
    unit_event_state[0] = 1;
    frame();
    EXPECT_EQ(depth_list_count, 0);
}

TEST_F(UnitSpritesTest, FreeDeploymentSquaresBlink) {
    deploy_square_count = 2;
    // An owner byte of 255 marks a free square. The second square holds 3 and is left out, hence
    // one entry per frame.
    deploy_squares[0] = {4, 5, 255};
    deploy_squares[1] = {8, 5, 3};
    for (int f = 1; f <= 3; ++f) {
        frame();
        ASSERT_EQ(depth_list_count, 1);
        // The picture moves on every second call: calls 1, 2 and 3 give 140, 141 and 141.
        EXPECT_EQ(depth_list[0].picture, &ui_pictures[140 + (f / 2) % 10]);
        EXPECT_EQ(depth_list[0].y, 2 * (40 - 8));
    }
    deploy_square_count = 0;
}

TEST_F(UnitSpritesTest, FacingFollowsTheStep) {
    struct Case {
        int ox, oy, nx, ny;
        uint8_t before, after;
    };
    // Facing is 0 for right, 1 left, 2 down and 3 up. A diagonal step counts as horizontal, and no
    // movement keeps the old facing.
    const Case cases[] = {{5, 5, 6, 5, 3, 0}, {5, 5, 4, 5, 0, 1}, {5, 5, 5, 6, 0, 2},
                          {5, 5, 5, 4, 0, 3}, {5, 5, 6, 6, 3, 0}, {5, 5, 5, 5, 2, 2}};
    UnitRecord& u = unit(0, 5, 5, 2, 2);
    for (const Case& c : cases) {
        u.facing[1] = c.before;
        UNIT_FacingSet(0, 1, c.ox, c.oy, c.nx, c.ny);
        EXPECT_EQ(u.facing[1], c.after);
    }
    // The leader's sprite mode changes unless it only turns between right and left.
    u.facing[0] = 0;
    // Turning from right to left stays within the side view, so the mode remains 0. Turning down
    // afterwards changes it to 2, in the mode table and in the sprite slot.
    unit_sprite_modes[0][0] = 0;
    UNIT_FacingSet(0, 0, 5, 5, 4, 5);
    EXPECT_EQ(unit_sprite_modes[0][0], 0);
    UNIT_FacingSet(0, 0, 5, 5, 5, 6);
    EXPECT_EQ(unit_sprite_modes[0][0], 2);
    EXPECT_EQ(char_sprite_slots[0].sprite_mode, 2);
}

TEST_F(UnitSpritesTest, ModeSetKeepsTheAnimationSetAndStoresSideViewForOne) {
    UnitRecord& u = unit(0, 5, 5, 2, 2);
    u.ai_params[6] = 2;
    UNIT_SpModeSet(0, 0, 1);
    // The set number 2 goes into the high four bits and the mode into the low ones, giving 0x21.
    // The slot holds the mode without the set, with side view 1 stored as 0.
    EXPECT_EQ(unit_sprite_modes[0][0], 0x21);
    EXPECT_EQ(char_sprite_slots[0].sprite_mode, 0);
    UNIT_SpModeSet(0, 0, 3);
    EXPECT_EQ(unit_sprite_modes[0][0], 0x23);
    EXPECT_EQ(char_sprite_slots[0].sprite_mode, 3);
    // A hero drawn from the small sets is not changed.
    u.character_id = 2;
    UNIT_SpModeSet(0, 0, 2);
    EXPECT_EQ(char_sprite_slots[0].sprite_mode, 3);
}

TEST_F(UnitSpritesTest, SpDataSetBindsComputerUnitsFromTheStageList) {
    // Scenario entry: list at 0x100, entries {u16, bank A, bank B, offset}.
    std::span<uint8_t> w = work_span(SCENARIO_ENTRY_OFFSET, 0x400);
    std::memset(w.data(), 0, w.size());
    w[0x12] = 0x01;  // be32 0x00000100 at 0x10
    // Entries start 4 bytes into the list and are 8 bytes long. Only the low half of the
    // big-endian 32 bit offset is written; the high half stays 0 from the memset. Offsets count
    // from the start of the scenario entry.
    auto entry = [&](int i, uint8_t a, uint8_t b, uint16_t off) {
        const std::size_t e = 0x104 + 8 * i;
        plat::ByteWriter(w, e + 2).u8(a).u8(b);
        plat::ByteWriter(w, e + 6).be16(off);
    };
    entry(0, 1, 9, 0x200);
    entry(1, 2, 8, 0x210);
    UnitRecord& u = unit(0, 5, 5, 2, 2);
    u.leader_sprite = 0;
    u.soldier_sprite = 1;
    // Bit 13 is what selects bank B, so the soldiers get bank 8 from entry 1 while the leader gets
    // bank A of entry 0.
    u.troop_class = 0x2001;  // bank B for the soldiers
    UNIT_SpDataSet();
    EXPECT_EQ(unit_sprite_sources[0].leader, w.data() + 0x200);
    EXPECT_EQ(unit_sprite_sources[0].leader_bank, 1);
    EXPECT_EQ(unit_sprite_sources[0].soldier, w.data() + 0x210);
    EXPECT_EQ(unit_sprite_sources[0].soldier_bank, 8);
    // An entry whose record lies past the work memory binds nothing.
    std::memset(unit_sprite_sources, 0, sizeof unit_sprite_sources);
    entry(0, 1, 9, 0xFFFF);
    // Together with the low half these bytes make the offset 0xFFFFFFFF. The sources were cleared
    // beforehand, so a pointer from the first call cannot be mistaken for a new one.
    w[0x104 + 4] = 0xFF;
    w[0x104 + 5] = 0xFF;
    UNIT_SpDataSet();
    EXPECT_EQ(unit_sprite_sources[0].leader, nullptr);
}

}  // namespace
