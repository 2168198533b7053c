/*
 * Times the drawing of one map frame into the screen buffer, without presenting it. A MapFrame,
 * built once, fills the global tables (map entry, sprite cache, unit records, sprite slots) and
 * starts the actions. Each timed pass then takes over the plane positions, puts the map picture,
 * runs the actions and flushes the two draw lists with the window layer put between them. All of
 * this works on global state, so the set-up has to finish before the first pass, which ready
 * tells.
 */
#include <benchmark/benchmark.h>

#include <cstring>

#include "core/action_table.h"
#include "core/core.h"
#include "core/data_prepare.h"
#include "core/draw_lists.h"
#include "core/emu_memory.h"
#include "demo_map.h"
#include "map/map_cursor.h"
#include "map/map_objects.h"
#include "map/map_view.h"
#include "map/unit_placement.h"
#include "map/unit_records.h"
#include "map/unit_sprites.h"
#include "media/blit.h"
#include "media/char_sprites.h"
#include "media/dd_context.h"
#include "media/draw_target.h"
#include "media/picture16.h"
#include "media/pixel_format.h"
#include "media/screen_prims.h"
#include "media/sprite_caches.h"
#include "media/window_layer.h"

namespace {

constexpr uint32_t SOURCE_OFFSET = 0x100000;

// The demo map entry in the work memory, its 960 x 640 picture, the objects' sprites, 52 units
// with three-frame sheets (leaders and soldiers) spread over the map, and a window layer with a
// window open.
struct MapFrame {
    // screen_picture is left pointing here, so the object has to outlive the frames; the bench
    // keeps it static.
    Picture16 map_picture;
    bool ready = false;

    MapFrame() {
        // A failed allocation leaves ready false, and the bench then skips before it draws.
        if (alloc_console_memory() != 0 || alloc_screen_buffer() != 0 ||
            alloc_screen_picture() != 0)
            return;
        set_pixel_format(0xF800, 0x07E0, 0x001F);
        draw_target = screen_buffer;
        set_clip_rect(0, 0, 640, 448);
        const auto entry = demo::demo_map_entry();
        // map_entry and map_header are views of the same bytes in the work memory, not separate
        // copies.
        map_entry = work_span(MAP_ENTRY_OFFSET, entry.size());
        std::memcpy(map_entry.data(), entry.data(), entry.size());
        map_header = map_entry.first(MAP_HEADER_SIZE);
        map_width = demo::DEMO_MAP_WIDTH;
        map_height = demo::DEMO_MAP_HEIGHT;
        pic_create(&map_picture, 16 * map_width, 16 * map_height);
        for (int p = 0; p < map_picture.width * map_picture.height; ++p)
            map_picture.pixels[p] = static_cast<uint16_t>(0x2000 + p % 1999);
        for (int i = 0; i < 6; ++i) {
            pic_create(&map_sprite_cache.pictures[i], 32, 32);
            for (int p = 0; p < 32 * 32; ++p)
                map_sprite_cache.pictures[i].pixels[p] = (p % 32) < 6 ? 0 : 0x7E0;
            map_sprite_cache.ids[i] = i + 1;
        }
        map_sprite_cache.count = 6;
        for (int s = 0; s < 2; ++s)
            for (Picture16& c : char_sprite_sets[s].cells) {
                pic_create(&c, 32, 48);
                for (int p = 0; p < 32 * 48; ++p)
                    c.pixels[p] = (p % 32) < 8 ? 0 : static_cast<uint16_t>(0xF000 + p);
            }
        UNIT_TableClear();
        UNIT_MapOccupyInit(0, 0);
        for (uint8_t i = 0; i < UNIT_MAX; ++i) {
            UnitRecord& u = unit_table[i];
            std::memset(&u, 0, sizeof u);
            u.index = i;
            u.side = i < 26 ? 1 : 4;
            u.character_id = 30;
            u.leader_size = u.soldier_size = 2;
            // Thirteen units to a row, 4 cells apart, with rows 8 cells apart: unit 15 stands at x
            // 4 + 2 * 4 = 12, y 4 + 1 * 8 = 12. Its soldiers go 2 and 4 cells below, short of the
            // next row.
            u.cell_x[0] = static_cast<uint8_t>(4 + (i % 13) * 4);
            u.cell_y[0] = static_cast<uint8_t>(4 + (i / 13) * 8);
            u.troop_class = 1;
            u.soldier_count = 2;
            u.alive_mask = 3;
            for (int m = 1; m <= 2; ++m) {
                u.cell_x[m] = u.cell_x[0];
                u.cell_y[m] = static_cast<uint8_t>(u.cell_y[0] + 2 * m);
                u.hp[m] = 10;
            }
            u.hp[0] = 10;
            // Each unit has its own 16 bytes from SOURCE_OFFSET on; unit_sprite_sources keeps
            // pointers into them, so the work memory must stay allocated.
            uint8_t* r = work_span(SOURCE_OFFSET + 16 * i, 16).data();
            r[2] = r[3] = r[4] = 3;
            r[7] = 1;
            r[10] = 2;
            r[11] = 3;
            unit_sprite_sources[i] = {r, 0, r, 0};
            char_sprite_slots[i].leader = &char_sprite_sets[0];
            char_sprite_slots[i].soldier = &char_sprite_sets[1];
        }
        screen_picture = &map_picture;
        ACT_AllClear();
        MAP_PlaneSetup();
        MAP_ScrollCenter(30, 20);
        CUR_MoveStart();
        UNIT_AnimCountReset();
        UNIT_ActStart();
        ACT_Start(&MAP_MapObjAct, "MAP_MapObjAct");
        for (int y = 300; y < 420; ++y)
            for (int x = 32; x < 300; ++x) window_layer.pixels[y * 640 + x] = 0x39E7;
        ready = true;
    }
};

void BM_MapFrame52Units(benchmark::State& state) {
    static MapFrame frame;
    if (!frame.ready) {
        state.SkipWithError("work memory not available");
        return;
    }
    for (auto _ : state) {
        // What a pass writes to plane_positions_next takes effect in the pass after it.
        std::memcpy(plane_positions, plane_positions_next, sizeof plane_positions);
        // The opaque map goes first because it would cover sprites drawn before it. The depth list
        // is flushed after the actions, so entries they add appear in the same pass, and the
        // window layer then lies over those sprites.
        pic_put(screen_picture, background_offset[0], background_offset[1]);
        ACT_Exec();
        depth_list_flush();
        pic_put_key(&window_layer, 0, 0);
        draw_list_flush();
        benchmark::DoNotOptimize(screen_buffer[0]);
    }
}
BENCHMARK(BM_MapFrame52Units)->Unit(benchmark::kMicrosecond);

}  // namespace
