/*
 * Drives spells 20 to 31 on an allied unit and reads the outcome from the shared effect_objects
 * table: the handlers that are live, their phase, scale and radius. The fixture aims at the ally,
 * a case sets cast_spell, and EFF_MagicStart must come before the EFF_MagicMain calls that advance
 * the effect. The tests that count or time something loop over the slots from 1 up after each
 * frame and compare frame numbers, peaks or changes between frames.
 */
#include "combat/effects_support_heal.h"
#include "combat/magic_effects.h"
#include "effects_fixture.h"
#include "map/action_selection.h"

namespace {

using namespace effecttest;
using SupportHeal = EffectsTest;

class SupportHealOnAlly : public SupportHeal {
protected:
    void SetUp() override {
        SupportHeal::SetUp();
        aim(CENTRE_X, CENTRE_Y + 5, 3);  // on the ally's leader
    }
};

TEST_F(SupportHealOnAlly, EveryKindPlaysToItsEnd) {
    const struct {
        uint8_t spell;
        int circling, closing;
    } cases[] = {{20, 269, 252}, {21, 269, 256}, {22, 270, 262}, {23, 270, 266},
                 {24, 267, 246}, {25, 268, 257}, {26, 284, 271}, {27, 284, 280},
                 {28, 289, 282}, {29, 284, 271}, {30, 285, 281}, {31, 289, 282}};
    for (const auto& c : cases) {
        const Played r = expect_plays(c.spell);
        // Both sprites are required, so a spell that ends without its closing animation fails
        // here.
        EXPECT_TRUE(drew(r, c.circling)) << int(c.spell);
        EXPECT_TRUE(drew(r, c.closing)) << int(c.spell);
    }
}

TEST_F(SupportHealOnAlly, MarksAndRingsPerLivingMember) {
    const struct {
        const char* name;
        std::initializer_list<int> soldiers;
        uint8_t spell;
        EffectHandler leader;
        // Leaders are the objects run by the handler above. Support marks and force heal have one
        // per living member, an area heal has a single ring: three members give 3 * 4 = 12
        // objects, a full unit 9 * 4 = 36.
        int leaders, objects;
    } cases[] = {
        {"support on a lone leader", {-1, -1}, 20, EFF_SupportMark, 1, 4},
        {"support on three", {10, -1, 10}, 24, EFF_SupportMark, 3, 12},
        {"force heal on a full unit", {10, 10, 10, 10, 10, 10, 10, 10}, 31, EFF_HealRing, 9, 36},
        {"area heal: one ring of twelve", {10, 10}, 26, EFF_HealRing, 1, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        caster_or_target(ALLY, CENTRE_X, CENTRE_Y + 5, 1, spelltest::FOOT_TROOP, c.soldiers);
        aim(CENTRE_X, CENTRE_Y + 5, 3);
        cast_spell = c.spell;
        EFF_MagicStart();
        int leaders = 0, most = 0;
        for (int f = 0; f < 600 && EFF_MagicMain() >= 0; ++f) {
            leaders = std::max(leaders, count_handler(c.leader));
            // Slot 0 is taken off only while it is in use, so the peak does not come out one short
            // on frames where it is empty.
            most = std::max(most, live_objects() - (effect_objects[0].handler != nullptr ? 1 : 0));
        }
        EXPECT_EQ(leaders, c.leaders);
        // A lower bound, since further objects may be live along with the marks or rings; only the
        // leaders are compared exactly.
        EXPECT_GE(most, c.objects);
        EXPECT_EQ(effect_state, EFF_STATE_DONE);
    }
}

// A mark circles in from 128 pixels at 4 pixels a tick (32 ticks), the larger mark of kind 23 at
// 3 pixels (43 ticks); then it rests and closes with the larger scale.
TEST_F(SupportHealOnAlly, MarksCloseInAtTheirKindsSpeed) {
    const struct {
        uint8_t spell;
        int ticks;
        int32_t scale;
    } cases[] = {{20, 32, 0xC000}, {21, 43, EFFECT_ONE}, {22, 32, 0xC000}, {23, 32, EFFECT_ONE}};
    for (const auto& c : cases) {
        cast_spell = c.spell;
        EFF_MagicStart();
        int start = -1, arrived = -1;
        int32_t scale = 0;
        for (int f = 0; f < 300 && EFF_MagicMain() >= 0 && arrived < 0; ++f)
            for (int s = 1; s < EFFECT_OBJECTS; ++s) {
                const EffectObject& o = effect_objects[s];
                if (o.handler != EFF_SupportMark) continue;
                if (start < 0) start = f;
                // Tested as 1 or more: a frame covers three ticks, so the mark may already be past
                // phase 1 when it is looked at again.
                if (o.phase >= 1 && arrived < 0) {
                    arrived = f;
                    // The scale counts only in phases 1 to 4. A mark first seen later leaves 0 and
                    // fails the comparison below.
                    scale = o.phase <= 4 ? o.scale_x : 0;
                }
            }
        ASSERT_GE(arrived, 0) << int(c.spell);
        // Frames times three give ticks, with one frame of slack each way: 43 ticks pass as 14 or
        // 15 frames (42 or 45).
        EXPECT_GE((arrived - start) * 3, c.ticks - 3) << int(c.spell);
        EXPECT_LE((arrived - start) * 3, c.ticks + 3) << int(c.spell);
        EXPECT_EQ(scale, c.scale) << int(c.spell);
    }
}

// A heal burst lives 41 ticks (area heals) or 61 (force heals) and then closes when its loop
// next shows frame 19: on its 19th frame, or on its 31st after one turn of the loop.
TEST_F(SupportHealOnAlly, HealBurstsCloseAfterTheirAge) {
    const struct {
        uint8_t spell;
        // At three ticks a frame, 41 ticks are over by the 14th frame, in time for the 19th; 61
        // ticks are over only by the 21st, so the burst waits another turn of 12 frames, until the
        // 31st.
        int frames;
    } cases[] = {{26, 19}, {29, 31}};
    for (const auto& c : cases) {
        cast_spell = c.spell;
        EFF_MagicStart();
        int born = -1, closing = -1, slot = -1;
        for (int f = 0; f < 600 && EFF_MagicMain() >= 0 && closing < 0; ++f)
            for (int s = 1; s < EFFECT_OBJECTS; ++s) {
                const EffectObject& o = effect_objects[s];
                // Several bursts can be live at once. Staying with the first slot found keeps
                // birth and closing from being taken from two different bursts.
                if (o.handler != EFF_HealBurst || (slot >= 0 && s != slot)) continue;
                if (slot < 0) {
                    slot = s;
                    born = f;
                }
                if (o.phase == 127) closing = f;
            }
        ASSERT_GE(closing, 0) << int(c.spell);
        EXPECT_GE(closing - born, c.frames - 1) << int(c.spell);
        EXPECT_LE(closing - born, c.frames + 1) << int(c.spell);
    }
}

// A heal of level 3 closes its ring three times and plays the ring's sound at each pass; an
// area without allies closes its ring and ends without a burst.
TEST_F(SupportHealOnAlly, HealPassesAndBursts) {
    const struct {
        const char* name;
        uint8_t spell;
        bool ally_in_area;
        // Bursts come one per living member, here the leader and two soldiers.
        int passes, bursts;
    } cases[] = {
        {"area heal, level 1", 26, true, 1, 3},  {"area heal, level 3", 28, true, 3, 3},
        {"area heal, nobody", 27, false, 2, 0},  {"force heal, level 2", 30, true, 2, 3},
        {"force heal, level 3", 31, true, 3, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cell (35, 35) lies outside the area aimed at below, which leaves the heal without
        // anyone to reach.
        caster_or_target(ALLY, c.ally_in_area ? CENTRE_X : 35, c.ally_in_area ? CENTRE_Y + 5 : 35,
                         1, spelltest::FOOT_TROOP, {10, 10});
        aim(CENTRE_X, CENTRE_Y + 5, 3);
        cast_spell = c.spell;
        EFF_MagicStart();
        int restarts = 0, bursts = 0;
        bool had[EFFECT_OBJECTS] = {};
        int32_t last_radius = -1;
        for (int f = 0; f < 600 && EFF_MagicMain() >= 0; ++f)
            for (int s = 1; s < EFFECT_OBJECTS; ++s) {
                const EffectObject& o = effect_objects[s];
                if (o.handler == EFF_HealRing && o.phase == 0 && s == 1) {
                    // The ring's velocity_x serves as its radius and shrinks during a pass, so a
                    // rise means that a new pass has begun. Three passes show two rises, hence the
                    // + 1 below.
                    if (last_radius >= 0 && o.velocity_x > last_radius) ++restarts;
                    last_radius = o.velocity_x;
                }
                const bool burst = o.handler == EFF_HealBurst;
                // Only the change of a slot into a burst counts; otherwise a burst would be
                // counted again on each frame it lives.
                if (burst && !had[s]) ++bursts;
                had[s] = burst;
            }
        EXPECT_EQ(restarts + 1, c.passes);
        EXPECT_EQ(bursts, c.bursts);
        EXPECT_EQ(effect_state, EFF_STATE_DONE);
    }
}

}  // namespace
