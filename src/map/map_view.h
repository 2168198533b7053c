#pragma once
// Map planes, view and scroll set-up.
#include <cstdint>

#include "core/core.h"

// The console's background-plane scroll registers; nothing is drawn from them on the PC.
extern PlanePosition plane_scroll_regs[4];  // placeholder: map view
extern PlanePosition plane_scroll_regs_next[4];  // placeholder: map view
// The console's shake offsets, x and y in console pixels.
extern int32_t shake_offset[2];  // placeholder: map view
extern int32_t shake_offset_next[2];  // placeholder: map view
