// The character sprite cache: the input is two sprite-source records (the leader's and the
// soldiers', 12 bytes each) followed by a .qk archive, written as every character archive the
// cache reads. Units 0-3 load full and small sets of every kind from it, the cut cells are drawn,
// and the small sets are cleared before the whole cache.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "media/blit.h"
#include "media/char_sprites.h"
#include "media/draw_target.h"
#include "media/pixel_format.h"

namespace {

uint8_t layouts[2][CHAR_SPRITE_LAYOUT_SIZE];

bool unit(int32_t n, CharSpriteUnit* out) {
    if (n > 3) return false;
    out->character_id = static_cast<uint16_t>(n & 1);
    out->class_code = 0;
    out->troop_class = static_cast<uint16_t>(n >> 1);
    out->layout[0] = layouts[0];
    out->layout[1] = n == 3 ? nullptr : layouts[1];
    return true;
}

int32_t scenario_archive() { return 0; }

// A set's cells hold what they say they hold and are drawn; a slot points into the sets.
void check_and_draw() {
    for (const CharSpriteSlot& slot : char_sprite_slots)
        for (const CharSpriteSet* set : {slot.leader, slot.soldier}) {
            if (!set) continue;
            if (set < char_sprite_sets.data() ||
                set >= char_sprite_sets.data() + CHAR_SPRITE_SET_COUNT)
                std::abort();
            for (const Picture16& cell : set->cells) {
                if (cell.width < 0 || cell.height < 0 || cell.width > CHAR_SPRITE_CELL_LIMIT ||
                    cell.height > CHAR_SPRITE_CELL_LIMIT)
                    std::abort();
                if (cell.empty()) continue;
                Picture16 copy;
                pic_copy(&copy, &cell);
                pic_put_key(&copy, 300, 200);
                pic_put(&copy, -40, 460);
            }
        }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::vector<uint16_t> screen(640 * 480);
    static bool ready = false;
    if (!ready) {
        fuzzsupport::enter_private_dir();
        set_pixel_format(0xF800, 0x07E0, 0x001F);
        set_draw_target(screen.data());
        set_clip_rect(0, 0, 640, 448);
        char_sprites_set_host({unit, scenario_archive});
        ready = true;
    }
    if (size < 2 * CHAR_SPRITE_LAYOUT_SIZE) return 0;
    std::memcpy(layouts, data, sizeof layouts);
    data += sizeof layouts;
    size -= sizeof layouts;
    for (const char* archive : {"char/pc.qk", "char/yh.qk", "char/sm.qk", "char/ssp000.qk"})
        if (!fuzzsupport::write_input(archive, data, size)) std::abort();
    char_sprites_load_pc(0);
    char_sprites_load_yh(0);
    char_sprites_load_pc_small(1);
    char_sprites_load_yh_small(2);
    char_sprites_load_sm(3, 0);
    char_sprites_load_ss(2, 0, 1);
    char_sprites_load_pc_as(1, 1, 0);  // the set unit 0 loaded under another unit
    check_and_draw();
    char_sprites_clear_small();
    check_and_draw();
    char_sprites_clear();
    return 0;
}
