#include "map/map_view.h"

PlanePosition plane_scroll_regs[4] = {};  // placeholder: map view
PlanePosition plane_scroll_regs_next[4] = {};  // placeholder: map view
int32_t shake_offset[2] = {};  // placeholder: map view
int32_t shake_offset_next[2] = {};  // placeholder: map view
