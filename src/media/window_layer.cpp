#include "media/window_layer.h"

#include <algorithm>
#include <new>
#include "media/picture16.h"

Picture16 window_layer;
SavedRect window_saves;

int alloc_screen_picture() {
    pic_create(&window_layer, WINDOW_LAYER_WIDTH, WINDOW_LAYER_HEIGHT);
    return window_layer.empty() ? -1 : 0;
}

void save_rect(int x, int y, int w, int h) {
    SavedRect* level = &window_saves;
    while (level->held) {
        if (!level->nested) {
            level->nested.reset(new (std::nothrow) SavedRect);
            // Without memory for a level the save is dropped; the stack stays as it was.
            if (!level->nested) return;
        }
        level = level->nested.get();
    }
    // A rectangle reaching outside the layer keeps only its inside part, put back where it was
    // cut; one wholly outside is a save of no pixels, so its restore still pops one level.
    pic_cut(&level->picture, &window_layer, x, y, x + w, y + h);
    level->x = std::max(x, 0);
    level->y = std::max(y, 0);
    level->held = 1;
}

namespace {

int restore_level(SavedRect* level) {
    if (!level->held) return 0;
    if (level->nested && level->nested->held) {
        if (restore_level(level->nested.get()) == 1) level->nested.reset();
        return 0;
    }
    if (!level->picture.empty()) pic_put_into(&level->picture, &window_layer, level->x, level->y);
    pic_release(&level->picture);
    level->held = 0;
    return 1;
}

}  // namespace

int restore_rect() { return restore_level(&window_saves); }

void drop_saved_rects() {
    window_saves.nested.reset();
    pic_release(&window_saves.picture);
    window_saves.held = 0;
}
