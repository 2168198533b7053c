// The picture banks and the sprite caches: the input is the interface archive, a map's sprite
// archive and the effect sprite archive in turn, loaded the way the game fills them.
#include "fuzz_support.h"
#include "media/picture_banks.h"
#include "media/sprite_caches.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::enter_private_dir();
    if (!fuzzsupport::write_input("cs/cs.qk", data, size)) return 0;
    if (!fuzzsupport::write_input("mapsp/s000.qk", data, size)) return 0;
    if (!fuzzsupport::write_input("mgsp/mgsp.qk", data, size)) return 0;
    load_ui_pictures();
    map_sprite_cache_reset();
    map_sprite_cache_load(0);
    (void)map_sprite_cache_find(0);
    (void)map_sprite_cache_find(1);
    effect_sprite_cache_reset();
    for (int n = 0; n < 3; ++n) (void)effect_sprite_cache_get(n);
    return 0;
}
