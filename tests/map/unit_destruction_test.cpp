/*
 * Checks the burst that removes fallen unit members from the map: UNIT_BombObjSet picks who goes
 * and starts an action, and ACT_Exec then advances it one frame at a time. A test sets HP, flags
 * and map cells first, starts the burst, runs a number of frames and compares the pictures drawn
 * with the unit's flags, alive_mask and occupancy_map. A free cell holds 255, an occupied one the
 * unit's index. A fallen leader takes the whole unit along, while a living one loses just the
 * soldiers at 0 HP. With no free action slot the removal happens inside UNIT_BombObjSet, without
 * pictures.
 */
#include "map_stage.h"

#include "core/action_table.h"
#include "core/data_prepare.h"
#include "core/draw_lists.h"
#include "core/emu_memory.h"
#include "map/map_view.h"
#include "map/move_range.h"
#include "map/unit_destruction.h"
#include "map/unit_placement.h"
#include "map/unit_records.h"
#include "media/picture_banks.h"

namespace {

using maptest::MapStageFixture;

class UnitDestructionTest : public MapStageFixture {
protected:
    // Runs the burst frame by frame; per frame the burst pictures drawn (110..116 as 0..6).
    std::vector<std::vector<int>> run(int frames) {
        std::vector<std::vector<int>> shown;
        for (int f = 0; f < frames; ++f) {
            // Emptied before each step, so an entry holds one frame's pictures and not those of
            // the frames before. Entry f is frame f + 1 of this call; a later call carries on
            // where the action stopped.
            draw_list_discard();
            ACT_Exec();
            std::vector<int> now;
            for (int i = 0; i < draw_list_count; ++i)
                now.push_back(int(draw_list[i].picture - &ui_pictures[110]));
            shown.push_back(now);
        }
        return shown;
    }
    // Use it only while the burst runs: once that has ended, ACT_Search returns action_dummy_slot,
    // whose work belongs to no burst.
    BombWork* work() { return action_work<BombWork>(ACT_Search(&UNIT_BombObjAct)); }
};

TEST_F(UnitDestructionTest, AFallenLeaderBurstsLeavesOnFrame42AndTheActionEndsOn46) {
    UnitRecord& u = unit(2, 10, 10, 2, 4);
    UNIT_MapOccupySet(2, 0, 2);
    u.hp[0] = 0;
    u.flags = UNIT_F_SLEEP;
    UNIT_BombObjSet(2, 0);
    EXPECT_EQ(u.flags, UNIT_F_SLEEP | UNIT_F_DYING);
    EXPECT_EQ(work()->bomb_whole, 1);
    const auto shown = run(46);
    // The leader waits 31 frames, then shows pictures 0 to 6 for two frames each: picture p on
    // frames 32 + 2p and 33 + 2p. Picture 6 is thus on frames 44 and 45, and frame 46 is empty.
    for (int f = 1; f <= 31; ++f) EXPECT_TRUE(shown[f - 1].empty()) << f;
    EXPECT_EQ(shown[31], std::vector<int>{0});
    EXPECT_EQ(shown[32], std::vector<int>{0});
    for (int p = 1; p <= 6; ++p) {
        EXPECT_EQ(shown[31 + 2 * p], std::vector<int>{p}) << p;
        EXPECT_EQ(shown[32 + 2 * p], std::vector<int>{p}) << p;
    }
    EXPECT_TRUE(shown[45].empty());
    // The destroyed mark replaces the other flags: sleep and dying are both gone.
    EXPECT_EQ(u.flags, UNIT_F_DESTROYED);
    EXPECT_EQ(occupancy_map[10 * map_width + 10], 255);
    EXPECT_EQ(ACT_Search(&UNIT_BombObjAct), &action_dummy_slot);
}

// Frame 42 is the first with picture 5 (32 + 2 x 5), so the unit leaves the map while its burst is
// still drawn. The action itself lasts longer: after 41 + 1 + 3 = 45 frames it is still found,
// after one more it is not.
TEST_F(UnitDestructionTest, TheLeaderIsMarkedDestroyedExactlyOnFrame42) {
    UnitRecord& u = unit(2, 10, 10, 2, 4);
    UNIT_MapOccupySet(2, 0, 2);
    u.hp[0] = 0;
    UNIT_BombObjSet(2, 0);
    run(41);
    EXPECT_EQ(u.flags, UNIT_F_DYING);
    EXPECT_EQ(occupancy_map[10 * map_width + 10], 2);
    run(1);
    EXPECT_EQ(u.flags, UNIT_F_DESTROYED);
    run(3);
    EXPECT_NE(ACT_Search(&UNIT_BombObjAct), &action_dummy_slot);
    run(1);
    EXPECT_EQ(ACT_Search(&UNIT_BombObjAct), &action_dummy_slot);
}

TEST_F(UnitDestructionTest, ALivingLeaderLosesOnlyItsFallenSoldiers) {
    UnitRecord& u = unit(1, 10, 10, 2, 4);
    u.troop_class = 1;
    u.soldier_count = 3;
    // Soldier m is bit m - 1 here. Soldiers 1 and 3 have fallen, so 0x7 becomes 0x2; the three
    // stand at x 14, 16 and 18.
    u.alive_mask = 0x7;
    u.hp[1] = 0;
    u.hp[2] = 5;
    u.hp[3] = 0;
    for (int m = 1; m <= 3; ++m) {
        u.cell_x[m] = static_cast<uint8_t>(12 + 2 * m);
        u.cell_y[m] = 10;
    }
    UNIT_MapOccupySet(1, 1, 2);
    u.flags = UNIT_F_QUICK;
    rand16_seed(7);
    UNIT_BombObjSet(1, 0);
    const BombWork w = *work();
    for (int m = 1; m <= 8; ++m) EXPECT_LE(w.bomb_delay[m], 0);
    const auto shown = run(46);
    EXPECT_EQ(u.alive_mask, 0x2);
    EXPECT_EQ(occupancy_map[10 * map_width + 14], 255);
    EXPECT_EQ(occupancy_map[10 * map_width + 16], 1);
    EXPECT_EQ(occupancy_map[10 * map_width + 10], 1);
    EXPECT_EQ(u.flags, UNIT_F_QUICK);
    for (const auto& f : shown)
        for (int p : f) EXPECT_LE(p, 5);  // a soldier never shows the last picture
    // Indices 41 to 45 are frames 42 to 46, where a fallen leader would still show pictures 5 and
    // 6.
    for (int f = 41; f < 46; ++f) EXPECT_TRUE(shown[f].empty());
}

TEST_F(UnitDestructionTest, ASoldierWithoutWaitShowsItsBurstFromTheFirstFrame) {
    UnitRecord& u = unit(1, 10, 10, 2, 4);
    u.troop_class = 1;
    u.soldier_count = 1;
    u.alive_mask = 0x1;
    u.hp[0] = 3;
    u.cell_x[1] = 14;
    u.cell_y[1] = 10;
    UNIT_BombObjSet(1, 0);
    // Overrides the wait set at the start, so the burst begins on the next frame whatever was
    // picked.
    work()->bomb_delay[1] = 0;
    auto shown = run(1);
    // Over the footprint: (2 - 4) / 2 puts a 2-cell soldier's burst one cell up and left.
    EXPECT_EQ(draw_list[0].x, 2 * 8 * 13);
    EXPECT_EQ(draw_list[0].y, 2 * 8 * 9);
    // The position had to be read before this call, because run discards the draw list first.
    const auto rest = run(11);
    shown.insert(shown.end(), rest.begin(), rest.end());
    const std::vector<std::vector<int>> expected = {{0}, {1}, {1}, {2}, {2}, {3},
                                                    {3}, {4}, {4}, {5}, {},  {}};
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(u.alive_mask, 0);
}

TEST_F(UnitDestructionTest, ALyingUnitIsSparedOrDestroyedByTheArgument) {
    for (int destroy = 0; destroy <= 1; ++destroy) {
        SCOPED_TRACE(destroy);
        ACT_AllClear();
        UnitRecord& u = unit(3, 10, 10, 2, 4);
        UNIT_MapOccupySet(3, 0, 2);
        u.hp[0] = 0;
        u.flags = UNIT_F_LYING;
        u.facing[0] = 3;
        UNIT_BombObjSet(3, destroy);
        const auto shown = run(46);
        bool leader_drawn = false;
        for (const auto& f : shown) leader_drawn = leader_drawn || !f.empty();
        EXPECT_EQ(leader_drawn, destroy == 1);
        EXPECT_EQ(occupancy_map[10 * map_width + 10], 255);
        // A spared unit keeps its lying flag and draws nothing, but it still gives up its map cell
        // and has its facing set back to 0.
        if (destroy == 0) {
            EXPECT_EQ(u.flags, UNIT_F_LYING);
            EXPECT_EQ(u.facing[0], 0);
        } else {
            EXPECT_EQ(u.flags, UNIT_F_DESTROYED);
        }
    }
}

TEST_F(UnitDestructionTest, WithEverySlotBusyTheFallenMembersGoAtOnceWithoutTheMark) {
    struct Case {
        const char* name;
        uint8_t leader_hp;
        uint32_t flags;
        int destroy_lying;
        uint32_t want_flags;
        uint8_t want_alive;  // soldiers 1 (HP 0) and 2 (HP 5) start alive
        bool leader_on_map;
    };
    // Soldier 2 has 5 HP in each row, so bit 0x2 shows how far the removal reaches: it goes with a
    // fallen leader, even a spared one, and stays with a living one.
    const Case cases[] = {
        {"fallen unit", 0, UNIT_F_SLEEP, 0, UNIT_F_DESTROYED, 0x0, false},
        {"living leader", 5, UNIT_F_SLEEP, 0, UNIT_F_SLEEP, 0x2, true},
        {"lying, spared", 0, UNIT_F_LYING, 0, UNIT_F_LYING, 0x0, false},
        {"lying, destroyed", 0, UNIT_F_LYING, 1, UNIT_F_DESTROYED, 0x0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ACT_AllClear();
        UNIT_MapOccupyInit(0, 0);
        UnitRecord& u = unit(0, 10, 10, 2, 4);
        u.troop_class = 1;
        u.soldier_count = 2;
        u.alive_mask = 0x3;
        u.cell_x[1] = 14;
        u.cell_y[1] = 10;
        u.cell_x[2] = 18;
        u.cell_y[2] = 10;
        u.hp[0] = c.leader_hp;
        u.hp[1] = 0;
        u.hp[2] = 5;
        u.facing[0] = 3;
        u.flags = c.flags;
        UNIT_MapOccupySet(0, 1, 2);
        // Fills each slot with a different action, so UNIT_BombObjSet finds none for the burst.
        // The checks below follow without a single frame being run.
        for (ActionSlot& s : action_slots) {
            s.active = 1;
            s.function = &MAP_ColChgAct;
        }
        UNIT_BombObjSet(0, c.destroy_lying);
        EXPECT_EQ(u.flags, c.want_flags);
        EXPECT_EQ(u.alive_mask, c.want_alive);
        EXPECT_EQ(occupancy_map[10 * map_width + 10], c.leader_on_map ? 0 : 255);
        EXPECT_EQ(occupancy_map[10 * map_width + 14], 255);
        EXPECT_EQ(occupancy_map[10 * map_width + 18], c.want_alive & 0x2 ? 0 : 255);
        EXPECT_EQ(u.facing[0], c.flags == UNIT_F_LYING && c.destroy_lying == 0 ? 0 : 3);
        EXPECT_EQ(ACT_Search(&UNIT_BombObjAct), &action_dummy_slot);
    }
    // Drops the made-up slots, which were marked active without a proper start, so that nothing
    // runs them later.
    ACT_AllClear();
}

}  // namespace
