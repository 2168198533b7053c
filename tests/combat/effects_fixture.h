#pragma once
// A small scene for the map effects: a caster, an enemy unit and an allied unit with soldiers on a
// map whose view shows them all, a marked diamond around the centre, every effect picture in the
// cache, and a runner that plays an effect frame by frame to its end.
#include <gtest/gtest.h>

#include <vector>

#include "combat/effects_fire_ice.h"
#include "combat/effects_gates.h"
#include "combat/effects_holy_drain_blast.h"
#include "combat/effects_lightning_wind_earth.h"
#include "combat/effects_shot.h"
#include "combat/effects_status.h"
#include "combat/effects_support_heal.h"
#include "combat/magic_effects.h"
#include "core/data_prepare.h"
#include "core/draw_lists.h"
#include "core/scenario_flow.h"
#include "map/action_selection.h"
#include "map/map_view.h"
#include "map/move_range.h"
#include "map/unit_records.h"
#include "media/picture16.h"
#include "media/sprite_caches.h"
#include "platform/window.h"
#include "range_grid_cells.h"
#include "spell_fixture.h"

namespace effecttest {

constexpr int CASTER = 0;
constexpr int ENEMY = 1;
constexpr int ALLY = 2;
constexpr int CENTRE_X = 20;  // the enemy's leader cell; the ally stands 5 rows below
constexpr int CENTRE_Y = 12;

// What a played effect did, frame by frame.
struct Played {
    int frames = 0;        // frames until the end was reported
    int done_reports = 0;  // frames that reported the end (the last one only)
    int waits = 0;         // frames that reported the wait for the hand-over
    int hand_overs = 0;    // times the wait was answered
    int drawn = 0;         // sprites drawn over the whole run
    int outside = 0;  // sprites whose centre lay outside the game area (or above its entry band)
    int most_objects = 0;      // the largest number of live objects in a frame
    std::vector<int> sprites;  // effect sprite numbers in the order drawn (first 4000)
    bool ended = false;
};

class EffectsTest : public spelltest::SpellTest {
protected:
    void SetUp() override {
        SpellTest::SetUp();
        start_effect_scene();
        view_x = 0;
        view_y = 0;
        for (int n = 0; n < EFFECT_SPRITES; ++n) pic_create(effect_sprite_cache_get(n), 4, 4);
        caster_or_target(CASTER, 8, 8, 1, spelltest::FOOT_TROOP, {10, 10});
        caster_or_target(ENEMY, CENTRE_X, CENTRE_Y, 2, spelltest::FOOT_TROOP, {10, 10, 10});
        caster_or_target(ALLY, CENTRE_X, CENTRE_Y + 5, 1, spelltest::FOOT_TROOP, {10, 10});
        battle_pair[0] = CASTER;
        effect_source_unit = CASTER;
        effect_target_unit = ENEMY;
        aim(CENTRE_X, CENTRE_Y, 3);
    }
    void TearDown() override {
        depth_list_discard();
        effect_sprite_cache_reset();
        saved_.restore();
        SpellTest::TearDown();
    }

    // Aims the caster at the cell with a marked diamond of the given radius around it, and marks
    // every member standing in it as hit.
    static void aim(int x, int y, int radius) {
        unit_table[CASTER].waypoints[0][0] = static_cast<uint8_t>(x);
        unit_table[CASTER].waypoints[0][1] = static_cast<uint8_t>(y);
        for (int i = 0; i < map_width * map_height; ++i)
            testsupport::set_range(i, static_cast<uint16_t>(range_grid[i] & ~RANGE_MARK));
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx)
                if (std::abs(dx) + std::abs(dy) <= radius)
                    testsupport::mark_range((y + dy) * map_width + x + dx);
        for (int u : {ENEMY, ALLY}) {
            unit_table[u].leader_hit = 1;
            unit_table[u].soldier_hit = 0xFF;
        }
    }

    static int live_objects() {
        int n = 0;
        for (const EffectObject& o : effect_objects)
            n += o.handler != nullptr || o.script != nullptr ? 1 : 0;
        return n;
    }

    static int count_handler(EffectHandler h) {
        int n = 0;
        for (const EffectObject& o : effect_objects) n += o.handler == h ? 1 : 0;
        return n;
    }

    // Plays the spell's effect frame by frame, answering the hand-over of a two-half effect once,
    // until it reports its end or max_frames have passed.
    static Played play(uint8_t spell, int max_frames = 4000) {
        Played r;
        cast_spell = spell;
        EFF_MagicStart();
        for (int f = 0; f < max_frames; ++f) {
            depth_list_discard();
            const int16_t s = EFF_MagicMain();
            r.most_objects = std::max(r.most_objects, live_objects());
            for (int i = 0; i < depth_list_count; ++i) {
                const SpriteDrawEntry& e = depth_list[i];
                ++r.drawn;
                const int cx = (e.corner_x[0] + e.corner_x[1] + e.corner_x[2] + e.corner_x[3]) / 4;
                const int cy = (e.corner_y[0] + e.corner_y[1] + e.corner_y[2] + e.corner_y[3]) / 4;
                // Falling pieces enter from up to 224 pixels above the view and shards may fall
                // as far below it; sideways nothing leaves the view.
                if (cx < 0 || cx >= 640 || cy < -448 || cy >= 2 * 448) ++r.outside;
                if (r.sprites.size() < 4000)
                    for (int n = 0; n < EFFECT_SPRITES; ++n)
                        if (e.picture == &effect_sprite_cache.pictures[n])
                            r.sprites.push_back(effect_sprite_cache.ids[n]);
            }
            if (s == EFF_STATE_WAIT) {
                ++r.waits;
                if (EFF_MagicSummonGo(0) == 1) {
                    ++r.hand_overs;
                    EFF_MagicSummonGo(1);
                }
            }
            if (s < 0) {
                ++r.done_reports;
                r.frames = f + 1;
                r.ended = true;
                for (int k = 0; k < 3; ++k)
                    if (EFF_MagicMain() < 0)
                        continue;
                    else
                        r.done_reports += 100;  // an ended effect must stay ended
                break;
            }
        }
        depth_list_discard();
        return r;
    }

    // Plays the spell and checks the common promises: it ends by itself before its kind's frame
    // bound, reports the end once and stays ended, hands a two-half effect over exactly once,
    // draws, and draws inside the game area.
    static Played expect_plays(uint8_t spell, bool draws = true) {
        SCOPED_TRACE(testing::Message() << "spell " << int(spell));
        const int kind = effect_kind_of_spell[spell];
        const Played r = play(spell);
        EXPECT_TRUE(r.ended);
        EXPECT_GT(r.frames, 1);
        EXPECT_LT(r.frames, effect_kind_table[kind].frame_bound);
        EXPECT_EQ(r.done_reports, 1);
        const bool two_halves = kind == 20 || kind == 21 || kind == 34;
        EXPECT_EQ(r.hand_overs, two_halves ? 1 : 0);
        if (draws) {
            EXPECT_GT(r.drawn, 0);
        }
        EXPECT_EQ(r.outside, 0);
        EXPECT_LE(r.most_objects, EFFECT_OBJECTS);
        return r;
    }

    static bool drew(const Played& r, int sprite) {
        for (int s : r.sprites)
            if (s == sprite) return true;
        return false;
    }

    testsupport::GlobalsSnapshot saved_;
};

}  // namespace effecttest
