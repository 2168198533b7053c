/*
 * Runs actions from the fixed table of slots and checks which slot each one gets and when it is
 * called. The test actions log their slot index into the shared list calls, so one list tells both
 * who ran and in what order. ACT_Entry fills a slot, ACT_Exec makes one pass over the table, and
 * the checks follow. Table and list are globals that outlive a test, so the fixture empties them
 * before each one and the table again afterwards.
 */
#include "core/action_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/core.h"
#include "map/map_cursor.h"
#include "test_support.h"

namespace {

std::vector<int> calls;  // slot indices in the order the actions ran

int index_of(ActionSlot* s) { return static_cast<int>(s - action_slots); }

void record_act(ActionSlot* s) { calls.push_back(index_of(s)); }
// The 100 tells these calls apart from those of record_act: in slot 2 this logs 102, where
// record_act logs 2.
void other_act(ActionSlot* s) { calls.push_back(100 + index_of(s)); }
void once_act(ActionSlot* s) {
    calls.push_back(index_of(s));
    s->active = 0;
}

ActionSlot* spawned = nullptr;
void spawner_act(ActionSlot* s) {
    calls.push_back(index_of(s));
    // step counts this slot's calls, so the new action is entered on the first call and not again
    // in the second pass.
    if (s->step++ == 0) spawned = ACT_Entry(other_act);
}

class Actions : public ::testing::Test {
protected:
    void SetUp() override {
        ACT_AllClear();
        calls.clear();
    }
    void TearDown() override { ACT_AllClear(); }
};

}  // namespace

TEST_F(Actions, FullTableHandsOutTheDummySlot) {
    for (int i = 0; i < ACTION_SLOT_COUNT; ++i) {
        ActionSlot* s = ACT_Entry(record_act);
        ASSERT_EQ(index_of(s), i);
        std::memset(s->work, i, ACTION_WORK_SIZE);
    }
    ActionSlot* d = ACT_Entry(other_act);
    EXPECT_EQ(d, &action_dummy_slot);
    std::memset(d->work, 0xAB, ACTION_WORK_SIZE);  // harmless
    for (int i = 0; i < ACTION_SLOT_COUNT; ++i) {
        EXPECT_EQ(action_slots[i].function, &record_act);
        EXPECT_EQ(action_slots[i].work[0], i);
    }
    ACT_Exec();
    EXPECT_EQ(calls.size(), 40u);  // the dummy is never run
    EXPECT_EQ(ACT_Search(other_act), &action_dummy_slot);
    EXPECT_EQ(ACT_Delete(other_act), &action_dummy_slot);
}

TEST_F(Actions, DeleteStopsOnlyTheFirstMatch) {
    ACT_Entry(other_act);
    ActionSlot* a = ACT_Entry(record_act);
    ActionSlot* b = ACT_Entry(record_act);
    EXPECT_EQ(ACT_Search(record_act), a);
    EXPECT_EQ(ACT_Delete(record_act), a);
    EXPECT_EQ(a->active, 0);
    EXPECT_EQ(ACT_Search(record_act), b);
    EXPECT_EQ(ACT_Delete(record_act), b);
    EXPECT_EQ(ACT_Search(record_act), &action_dummy_slot);
}

TEST_F(Actions, RetakenSlotKeepsOldWorkButResetsStep) {
    ActionSlot* a = ACT_Entry(record_act);
    a->step = 9;
    std::memset(a->work, 0x5A, ACTION_WORK_SIZE);
    ACT_Delete(record_act);
    ActionSlot* b = ACT_Entry(other_act);
    EXPECT_EQ(a, b);
    EXPECT_EQ(b->step, 0);
    EXPECT_EQ(b->function, &other_act);
    EXPECT_EQ(b->work[47], 0x5A);
}

TEST_F(Actions, ActionsStartedDuringThePassRunByTheirSlotIndex) {
    // Slot 5 starts an action: into free slot 2 it runs next frame, into slot 9 this frame.
    for (int free_slot : {2, 9}) {
        ACT_AllClear();
        calls.clear();
        for (int i = 0; i < ACTION_SLOT_COUNT; ++i) ACT_Entry(record_act);
        action_slots[5].function = spawner_act;
        // With the rest of the table full, the cleared slot is the one place ACT_Entry can hand
        // out. Clearing it directly picks the slot, while ACT_Delete would stop the first match.
        action_slots[free_slot].active = 0;
        ACT_Exec();
        ASSERT_EQ(index_of(spawned), free_slot);
        const bool ran_now = std::find(calls.begin(), calls.end(), 100 + free_slot) != calls.end();
        // The pass climbs the slot indices: at slot 5, slot 2 is already behind it and slot 9
        // still ahead.
        EXPECT_EQ(ran_now, free_slot > 5) << free_slot;
        calls.clear();
        ACT_Exec();
        EXPECT_NE(std::find(calls.begin(), calls.end(), 100 + free_slot), calls.end());
    }
}

TEST_F(Actions, AnActionThatEndsItselfIsNotCalledAgain) {
    ACT_Entry(once_act);
    ACT_Entry(record_act);
    ACT_Exec();
    ACT_Exec();
    EXPECT_EQ(calls, (std::vector<int>{0, 1, 1}));
    EXPECT_EQ(ACT_Search(once_act), &action_dummy_slot);
}

TEST_F(Actions, CursorActionSetsTheBackgroundOffsetFromPlaneZero) {
    plane_positions[0] = {100 << 16, -(7 << 16)};
    background_offset[0] = background_offset[1] = 1234;
    ACT_Entry(record_act);
    ACT_Exec();
    EXPECT_EQ(background_offset[0], 1234);  // only after the cursor action
    ACT_Entry(CUR_MoveAct);
    ACT_Exec();
    // The position has 16 fraction bits and the offset is its whole part times -2: 100 gives -200
    // and -7 gives 14.
    EXPECT_EQ(background_offset[0], -200);
    EXPECT_EQ(background_offset[1], 14);
}

TEST_F(Actions, StartLogsTheActionNameAndReplacesTheRunningInstance) {
    testsupport::LogCapture log;
    ActionSlot* a = ACT_Start(record_act, "MAIN_ColFadeAct");
    ActionSlot* b = ACT_Start(record_act, "MAIN_ColFadeAct");
    // The running instance is stopped before the new one is entered, so slot 0 is free again and
    // is handed out twice.
    EXPECT_EQ(a, b);
    EXPECT_EQ(log.texts, (std::vector<std::string>{"Action : MAIN_ColFadeAct\n",
                                                   "Action : MAIN_ColFadeAct\n"}));
    ACT_Exec();
    EXPECT_EQ(calls.size(), 1u);
}
