/*
 * Draws windows made of a box and a list of items, keeping what they cover so it can be put back,
 * and animates their opening and closing. WIN_Draw does the painting. WIN_Open and WIN_Close
 * advance one step per call and return 1 when done, restoring the previous partial frame before
 * drawing the next. Both keep their progress in window_anim_step, so one animation has to finish
 * before another starts.
 */
#include "ui/window_boxes.h"

#include <algorithm>

#include "media/picture16.h"
#include "media/window_layer.h"
#include "ui/options.h"
#include "ui/window_prims.h"

WindowAnim window_anim_default = {0, 6};
// 0 means no animation is running; the first call of WIN_Open or WIN_Close then takes its own copy
// of the box.
uint16_t window_anim_step = 0;
WindowBox window_open_box;
WindowBox window_close_box;
uint8_t window_drawn_flag = 0;

namespace {

// Number items must point at an int32_t, since the pointer is untyped; a null one reads as 0.
int32_t item_value(const WindowItem& item) {
    return item.data ? *static_cast<const int32_t*>(item.data) : 0;
}

const char* item_text(const WindowItem& item) {
    return item.data ? static_cast<const char*>(item.data) : "";
}

const uint8_t* item_codes(const WindowItem& item) { return static_cast<const uint8_t*>(item.data); }

// A kind without a case draws nothing but keeps its place in the list, whereas kind 0 ends the
// list in WIN_ItemsDraw.
void draw_item(const WindowItem& item, int8_t x, int8_t y) {
    switch (item.kind) {
    case 1: WIN_TextPut(x, y, item_text(item), item.attribute); break;
    case 2:
    case 11: WIN_ItemCodesPut(x, y, item_codes(item), item.attribute); break;
    case 4: WIN_NumberPut(x, y, item_value(item), 2, item.attribute, 0); break;
    case 5: WIN_NumberPut(x, y, item_value(item), 4, item.attribute, 0); break;
    case 13: WIN_NumberPut(x, y, item_value(item), 3, item.attribute, 1); break;
    case 14: WIN_NumberPut(x, y, item_value(item), 5, item.attribute, 1); break;
    case 7: WIN_ValuePut(x, y, item_value(item), 1, item.attribute); break;
    case 8: WIN_ValuePut(x, y, item_value(item), 2, item.attribute); break;
    case 10: WIN_ValuePut(x, y, item_value(item), 4, item.attribute); break;
    case 15:
    case 17: WIN_ValuePut(x, y, item_value(item), 0, item.attribute); break;
    case 9: WIN_MoneyPut(x, y, item_value(item)); break;
    case 12: WIN_AmountPut(x, y, item_value(item)); break;
    default: break;
    }
}

// A kind 6 window saved nothing, so its animation steps must not take down the save below it.
void restore_unless_unsaved(const WindowBox& box) {
    if (box.kind != WINDOW_KIND_UNSAVED) WIN_RectRestore();
}

// Halves a size but never goes below 2: 39 becomes 20, then 11, 6, 4, 3 and 2, where it stays.
// WIN_Close relies on that floor to notice that shrinking is over.
int shrink_half(int v) { return std::max(v >> 1, 1) + 1; }

}  // namespace

// Takes cells and saves pixels. Saves nest, so they have to be restored in the reverse order.
void WIN_RectSave(int8_t x, int8_t y, int8_t w, int8_t h) {
    save_rect(x * WIN_CELL, y * WIN_CELL, w * WIN_CELL, h * WIN_CELL);
}

void WIN_RectRestore() {
    restore_rect();
    WIN_Update();
}

void WIN_ItemsDraw(const WindowBox* box) {
    if (!box) return;
    // Item positions are relative to the box, so moving the box moves its contents.
    for (const WindowItem* it = box->items; it && it->kind != 0; ++it)
        draw_item(*it, static_cast<int8_t>(box->x + it->dx), static_cast<int8_t>(box->y + it->dy));
}

void WIN_Draw(const WindowBox* box, int with_items) {
    if (!box) return;
    // The save must come before any painting, or restoring would bring back the window itself.
    if (box->kind != WINDOW_KIND_UNSAVED) WIN_RectSave(box->x, box->y, box->w, box->h);
    if (box->kind == 1)
        WIN_FramePut(box->x, box->y, box->w, box->h);
    else if (box->kind == 3 || box->kind == 4 || box->kind == 5 || box->kind >= 7)
        WIN_FillPut(box->x, box->y, box->w, box->h);
    if (with_items) {
        WIN_ItemsDraw(box);
        // Animation frames are drawn without items and so leave this flag alone; it stays set
        // until WIN_DrawnFlagClear.
        window_drawn_flag = 1;
    }
    WIN_Update();
}

int WIN_Open(const WindowBox* box, WindowAnim anim) {
    uint16_t& s = window_anim_step;
    WindowBox& o = window_open_box;
    // With effects off the window is complete on the first call.
    if (option_effects == 0) {
        WIN_Draw(box, 1);
        s = 0;
        return 1;
    }
    if (s == 0) {
        o = *box;
        // The starting shape sets the direction of growth: from the top left corner, the middle
        // columns, the left edge or the right edge.
        switch (anim.style) {
        case 0:
            o.w = 1;
            o.h = 1;
            break;
        case 1:
            o.x = static_cast<int8_t>(box->x + box->w / 2 - 1);
            o.w = 2;
            break;
        case 2: o.w = 2; break;
        case 3:
            o.x = static_cast<int8_t>(box->x + box->w - 2);
            o.w = 2;
            break;
        default: break;
        }
        s = 1;
        WIN_Draw(&o, 0);
        return 0;
    }
    // Growth adds the step number, so it speeds up. With 6 steps, style 0 takes a 39 cell width
    // through 1, 2, 4, 7, 11 and 16; the final draw covers the rest.
    if (s < anim.steps) {
        restore_unless_unsaved(o);
        const int step = s;
        switch (anim.style) {
        case 0:
            o.w = static_cast<int8_t>(std::min(o.w + step, int{box->w}));
            o.h = static_cast<int8_t>(std::min(o.h + step, int{box->h}));
            break;
        case 1:
            o.x = static_cast<int8_t>(std::max(o.x - step, int{box->x}));
            o.w = static_cast<int8_t>(std::min(o.w + 2 * step, int{box->w}));
            break;
        case 2:
            if (o.w + step > box->w) {
                o.w = box->w;
                // Full width reached early: this ends the growing steps, as the increment below
                // only moves further past the limit.
                s = anim.steps;
            } else {
                o.w = static_cast<int8_t>(o.w + step);
            }
            break;
        case 3:
            if (o.x - step < box->x) {
                o.x = box->x;
                s = anim.steps;
            } else {
                o.x = static_cast<int8_t>(o.x - step);
            }
            // The width follows from x, which keeps the right edge fixed.
            o.w = static_cast<int8_t>(box->x + box->w - o.x);
            break;
        default: break;
        }
        WIN_Draw(&o, 0);
        ++s;
        return 0;
    }
    // Holds the last partial frame for one more call before the full window replaces it.
    if (s != WINDOW_ANIM_LAST) {
        s = WINDOW_ANIM_LAST;
        return 0;
    }
    // Dropping the partial frame first leaves only the full window's own save, which WIN_Close
    // later takes back.
    restore_unless_unsaved(o);
    WIN_Draw(box, 1);
    s = 0;
    return 1;
}

int WIN_Close(const WindowBox* box, WindowAnim anim) {
    uint16_t& s = window_anim_step;
    WindowBox& c = window_close_box;
    // Closing uses half the steps: 6 gives 3, so two calls shrink the window, the third removes it
    // and the fourth returns 1.
    const int half = anim.steps / 2;
    if (s == 0) {
        c = *box;
        s = 1;
    }
    if (s == WINDOW_ANIM_LAST) {
        s = 0;
        return 1;
    }
    if (s < half) {
        // The first restore takes back the save made when the window was drawn, so that save must
        // be the newest one.
        restore_unless_unsaved(c);
        switch (anim.style) {
        case 0:
            c.w = static_cast<int8_t>(shrink_half(c.w));
            c.h = static_cast<int8_t>(shrink_half(c.h));
            if (c.w == 2 && c.h == 2) s = static_cast<uint16_t>(half);
            break;
        case 1: {
            // The cut gets smaller with each step, and x moves by half of it to keep the window
            // roughly centred.
            const int d = half - s;
            if (c.w > d) {
                c.w = static_cast<int8_t>(c.w - d);
                c.x = static_cast<int8_t>(c.x + d / 2);
            } else {
                c.w = 1;
                s = static_cast<uint16_t>(half);
            }
            break;
        }
        case 2:
            c.w = static_cast<int8_t>(shrink_half(c.w));
            if (c.w == 2) s = static_cast<uint16_t>(half);
            // Style 2 opens from the left edge but closes towards the right one: a box at x 1, 39
            // wide, shrinks to 20 cells at x 20. Style 3 is the mirror image.
            c.x = static_cast<int8_t>(box->x + box->w - c.w);
            break;
        case 3:
            c.w = static_cast<int8_t>(shrink_half(c.w));
            if (c.w == 2) s = static_cast<uint16_t>(half);
            break;
        default: break;
        }
        WIN_Draw(&c, 0);
        ++s;
        return 0;
    }
    // Uncovers the background without drawing again; the next call only reports the end.
    restore_unless_unsaved(c);
    s = WINDOW_ANIM_LAST;
    return 0;
}

// The saved areas go together with the layer, since restoring one later would put old picture
// parts back on it.
void WIN_SystemReset() {
    pic_clear(&window_layer);
    drop_saved_rects();
    window_anim_default = {0, 6};
    WIN_Update();
}

// Unlike WIN_SystemReset, this abandons a running animation and keeps the default one.
void WIN_LayerClear() {
    pic_clear(&window_layer);
    drop_saved_rects();
    window_anim_step = 0;
    WIN_Update();
}

void WIN_DrawnFlagClear() { window_drawn_flag = 0; }

void WIN_Update() {}

// Counts the held saves along the nested chain, stopping at the first level not held; 0 when
// nothing is saved.
int window_save_depth() {
    int n = 0;
    for (const SavedRect* level = &window_saves; level && level->held; level = level->nested.get())
        ++n;
    return n;
}
