/*
 * Stages a made-up fight and saves chosen frames of it as pictures. The input block and the sprite
 * slots are globals that the battle scene reads, so both are filled after the scene's startup and
 * before it begins. From then on each pass of the frame loop moves the camera, renders into the
 * screen buffer and, for a listed frame, copies that buffer out to a file.
 */
#include "scene_preview.h"

#include <algorithm>
#include <cstdio>

#include "battle_scene/battle_scene.h"
#include "battle_scene/camera.h"
#include "battle_scene/scene_life.h"
#include "battle_scene/scene_records.h"
#include "combat/battle_scene_input.h"
#include "core/emu_memory.h"
#include "media/char_sprites.h"
#include "media/dd_context.h"
#include "media/picture16.h"
#include "media/pixel_format.h"

namespace demo {

namespace {

// Scales 0..255 channels to the current pixel format: with a five-bit red, 240 becomes 240 * 31 /
// 255 = 29 before the shift. Blue is not shifted, so its mask has to start at bit 0.
uint16_t colour(int r, int g, int b) {
    return static_cast<uint16_t>(
        ((r * static_cast<int>(red_mask >> red_shift) / 255) << red_shift) |
        ((g * static_cast<int>(green_mask >> green_shift) / 255) << green_shift) |
        (b * static_cast<int>(blue_mask) / 255));
}

// A figure of w x h: a body of `body`, a head, and a light stripe that moves with the pose.
void draw_figure(Picture16* pic, int w, int h, uint16_t body, int pose, int column) {
    pic_create(pic, w, h);
    const uint16_t head = colour(240, 200, 160), mark = colour(255, 255, 255);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int cx = x - w / 2;
            uint16_t p = 0;
            // The head is a disc of radius w / 5 centred in the top quarter; pixels outside head
            // and body stay 0.
            if (y < h / 4 && cx * cx + (y - h / 8) * (y - h / 8) <= (w / 5) * (w / 5))
                p = head;
            else if (y >= h / 4 && std::abs(cx) <= w / 3)
                p = body;
            // Only body pixels take the stripe. At w = 24, column 1 and pose 2 put it at x = 6 + 6
            // = 12, the middle; column 0 and pose 0 give x = 0, beside the body, so no stripe
            // shows.
            if (p == body && x == (column * w / 4 + pose * 3) % w) p = mark;
            pic->pixels[y * w + x] = p;
        }
}

void fill_set(CharSpriteSet& set, int w, int h, uint16_t body) {
    // Twelve cells make a pose and three a column: cell 17 is pose 1, column 1.
    for (int i = 0; i < CHAR_SPRITE_CELLS; ++i)
        draw_figure(&set.cells[i], w, h, body, i / 12, (i / 3) % 4);
    set.kind = CHAR_SET_FULL;
}

void fill_side(BattleSceneSide& s, uint32_t id, uint32_t category, uint32_t leader_before,
               uint32_t leader_after, uint32_t after) {
    s = BattleSceneSide{};
    s.character_id = id;
    s.category = category;
    s.leader_hp_before = leader_before;
    s.leader_hp_after = leader_after;
    s.troop_class = 3;
    s.troop_category = 0;
    for (int k = 0; k < 8; ++k) {
        s.soldier_hp_before[k] = 10;
        s.soldier_hp_after[k] = after;
    }
}

}  // namespace

void scene_demo_input(uint32_t terrain, uint32_t category_a, uint32_t category_b) {
    BattleSceneInput& in = battle_input_block;
    in = BattleSceneInput{};
    in.background = terrain;
    fill_side(in.side_a, 101, category_a, 40, 30, 4);
    fill_side(in.side_b, 102, category_b, 35, 20, 2);
    in.attacker = 0;
    in.defender = 1;
    in.level_a = 20;
    in.level_b = 12;
}

void scene_demo_sprites() {
    fill_set(char_sprite_sets[0], 24, 40, colour(40, 80, 230));
    fill_set(char_sprite_sets[1], 12, 20, colour(60, 120, 255));
    fill_set(char_sprite_sets[2], 24, 40, colour(220, 40, 40));
    fill_set(char_sprite_sets[3], 12, 20, colour(255, 110, 60));
    char_sprite_slots[0].leader = &char_sprite_sets[0];
    char_sprite_slots[0].soldier = &char_sprite_sets[1];
    char_sprite_slots[1].leader = &char_sprite_sets[2];
    char_sprite_slots[1].soldier = &char_sprite_sets[3];
}

int write_scene_frames(const std::vector<int>& frames, uint32_t seed) {
    // max_element below needs at least one entry.
    if (frames.empty()) return 0;
    alloc_screen_buffer();
    rand16_seed(seed);
    battle_scene_startup();
    scene_demo_sprites();
    // Mounted against flying: the charge and the beam both show in the first 200 frames.
    scene_demo_input(0, 13, 17);
    battle_scene_begin();
    const int last = *std::max_element(frames.begin(), frames.end());
    int written = 0;
    Picture16 shot;
    pic_create(&shot, 640, 448);
    // Unlisted frames are rendered too, since the fight advances one step a pass. Counting starts
    // at 1, a number listed twice is written once, and frames after the fight's end are not
    // written.
    for (int f = 1; f <= last && battle_input_block.finished == 0; ++f) {
        battle_camera_update();
        battle_scene_render();
        if (std::find(frames.begin(), frames.end(), f) == frames.end()) continue;
        std::copy(screen_buffer, screen_buffer + 640 * 448, &shot.pixels[0]);
        char name[32];
        std::snprintf(name, sizeof name, "scene_%03d.pcx", f);
        if (pic_save_pcx24(&shot, name)) ++written;
    }
    pic_free(&shot);
    return written;
}

}  // namespace demo
