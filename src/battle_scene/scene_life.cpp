/*
 * Carries the battle scene through start-up, the beginning of a fight, its frames and shutdown.
 * battle_scene_begin picks the sprite sets and the terrain and resets the flags; after that
 * battle_scene_frame moves the camera, lets battle_scene_render advance the rules and draw into
 * screen_buffer, and presents the result. The wipes black out pixels of that same buffer between
 * drawing and presenting. screen_valid, wipe_in_done and the finished flag of battle_input_block
 * carry state from one call to the next.
 */
#include "battle_scene/scene_life.h"

#include <algorithm>
#include <cstdio>

#include "battle_scene/battle_field.h"
#include "battle_scene/battle_scene.h"
#include "battle_scene/behaviour.h"
#include "battle_scene/camera.h"
#include "battle_scene/rasterizer.h"
#include "battle_scene/scene_draw.h"
#include "battle_scene/scene_records.h"
#include "combat/battle_scene_input.h"
#include "core/color_fade.h"
#include "media/blit.h"
#include "media/cd_player.h"
#include "media/char_sprites.h"
#include "media/dd_context.h"
#include "media/draw_target.h"
#include "media/picture16.h"
#include "media/pixel_format.h"
#include "media/screen_prims.h"
#include "platform/clock.h"

int32_t battle_scene_presents = 0;

namespace {

constexpr int32_t DIGIT_CELL = 16;

// Without a display (tools, benchmarks) the frame stays in the screen buffer.
void present() {
    if (dd_context) present_screen();
    ++battle_scene_presents;
}

const Picture16* set_cells(CharSpriteSet* set) { return set ? set->cells : nullptr; }

}  // namespace

void screen_dither_phase(int32_t k, uint16_t value) {
    if (!screen_buffer || k < 0 || k >= DITHER_PHASES) return;
    // A position of column 1, row 2 writes x = 1, 5, 9 and so on in rows 2, 6, 10 and so on.
    const DitherPosition d = dither_order[k];
    for (int32_t y = d.row; y < GAME_AREA_HEIGHT; y += 4) {
        uint16_t* row = screen_buffer + static_cast<std::size_t>(y) * SCREEN_BUFFER_WIDTH;
        for (int32_t x = d.column; x < GAME_AREA_WIDTH; x += 4) row[x] = value;
    }
}

void screen_dither_black(int32_t n) {
    for (int32_t k = 0; k < std::min(n, DITHER_PHASES); ++k) screen_dither_phase(k, 0);
    // Makes the next render fill the game area first, even when n was zero or negative.
    screen_valid = 0;
}

void screen_dither_white(int32_t n) {
    const uint16_t white = pixel_format_is_565() ? 0xFFFF : 0x7FFF;
    for (int32_t k = 0; k < std::min(n, DITHER_PHASES); ++k) screen_dither_phase(k, white);
    screen_valid = 0;
}

int32_t load_resident_pictures() {
    camera_target = {0, 10, 0};
    battle_grid_free();
    battle_grid_alloc();
    sprite_slots_free();
    sprite_slots_alloc();
    const std::string archive = btsrc_path("battle.qk");
    static constexpr const char* effect_pictures[3] = {"att00.pcx", "att01.pcx", "att02.pcx"};
    for (int i = 0; i < 3; ++i)
        pic_load_pack(sprite_slot(100 + i), effect_pictures[i], archive.c_str());
    pic_load_pack(sprite_slot(123), "atl.pcx", archive.c_str());
    pic_load_pack(sprite_slot(124), "atr.pcx", archive.c_str());
    load_sprite_list();
    Picture16 digits;
    pic_load_pack(&digits, "hpnum.pcx", archive.c_str());
    // The old digits go first, so a failed load does not leave stale ones in use.
    for (Picture16& d : hp_digits) pic_free(&d);
    if (!digits.empty()) pic_cut_cells(&digits, hp_digits.data(), DIGIT_CELL, DIGIT_CELL, 10);
    pic_free(&digits);
    return battle_scene_create() ? 0 : -1;
}

void battle_scene_startup() {
    cos_table_build();
    load_resident_pictures();
    battle_projection_init();
}

void battle_scene_shutdown() {
    sprite_slots_free();
    for (Picture16& d : hp_digits) pic_free(&d);
    battle_grid_free();
    cos_table.fill(0);
}

void battle_scene_begin() {
    // A slot table of the wrong size also forces a start-up, because the scene object alone does
    // not prove that its pictures are there.
    if (!battle_scene || sprite_slots.size() != SPRITE_SLOTS) battle_scene_startup();
    BattleScene& s = *battle_scene;
    const BattleSceneInput& in = battle_input_block;
    music_watchdog = -1;
    // Left set from the last fight, this would start the wipe-out on the first frame.
    battle_input_block.finished = 0;
    screen_valid = 0;
    camera_target = {0, 10, 0};
    camera_offset = {0, 10, 50};
    // Fills a pair of entries, leader then soldier: the attacker takes 0 and 1, the defender 2 and
    // 3. A unit number past the table leaves both null.
    const auto sets_of = [](uint32_t unit, int32_t first) {
        const CharSpriteSlot* slot =
            unit < CHAR_SPRITE_SLOT_COUNT ? &char_sprite_slots[unit] : nullptr;
        sprite_sets[first] = const_cast<Picture16*>(slot ? set_cells(slot->leader) : nullptr);
        sprite_sets[first + 1] = const_cast<Picture16*>(slot ? set_cells(slot->soldier) : nullptr);
    };
    sets_of(in.attacker, 0);
    sets_of(in.defender, 2);
    // Background kinds are small numbers; anything else is the first terrain.
    const int32_t terrain = in.background <= 99 ? static_cast<int32_t>(in.background) : 0;
    // Another fight on the same terrain keeps the pictures already loaded.
    if (terrain != s.terrain || sprite_slots[SKY_SLOT].empty() || sprite_slots[GROUND_SLOT].empty())
        load_terrain_pictures(terrain);
    battle_setup(s, terrain);
    wipe_in_done = 0;
}

void battle_scene_render() {
    if (!screen_buffer) alloc_screen_buffer();
    set_draw_target(screen_buffer);
    BattleScene& s = *battle_scene;
    // The rules advance with every render, so the renders of the wipe-in also move the fight on.
    battle_scene_update(s);
    if (!screen_valid) {
        fill_game_area(0);
        screen_valid = 1;
    }
    set_clip_rect(battle_viewport.left, battle_viewport.top, battle_viewport.right,
                  battle_viewport.bottom);
    Picture16* sky = sprite_slot(SKY_SLOT);
    if (sky && !sky->empty()) {
        // The sky's lower edge rests on the projected horizon: horizon y 200 and height 150 put
        // its top at 50.
        const ScreenPoint horizon = battle_project_point(0, 0, -540);
        pic_put(sky, 0, horizon.y - sky->height);
    }
    draw_ground(s);
    draw_battle(s);
    battle_hud_draw(s);
}

void battle_scene_frame() {
    if (!battle_scene) return;
    if (!wipe_in_done) {
        // The first step blacks 15 of the 16 phases and the last only one. Each step renders anew,
        // since a blacked pixel only comes back by being drawn again.
        for (int32_t i = WIPE_STEPS; i >= 1; --i) {
            battle_camera_update();
            battle_scene_render();
            for (int32_t k = 0; k < i; ++k) screen_dither_phase(k, 0);
            present();
        }
        wipe_in_done = 1;
    }
    battle_camera_update();
    battle_scene_render();
    present();
    if (battle_input_block.finished) {
        // Nothing is rendered here: black builds up phase by phase over the last frame.
        for (int32_t k = 0; k < DITHER_PHASES; ++k) {
            screen_dither_phase(k, 0);
            present();
        }
    }
}

void frame_rate_line() {
    static int32_t frames = 0;
    static uint32_t last = plat::clock_ms();
    ++frames;
    const uint32_t now = plat::clock_ms();
    // The unsigned difference stays right when the millisecond count wraps around.
    if (now - last <= 1000 || !battle_scene) return;
    const double fps = frames * 1000.0 / (now - last);
    char line[128];
    const BattleScene& s = *battle_scene;
    std::snprintf(line, sizeof line, "%5.2f(%d) %d %d %d %d", fps, s.frame % 360,
                  s.soldiers[0].target, s.soldiers[0].flash, s.soldiers[10].target,
                  s.soldiers[10].flash);
    frames = 0;
    last = now;
}
