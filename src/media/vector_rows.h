#pragma once
// The per-pixel rows of the keyed copy and the half blend at each vector level. The blits call
// them at the level in use (plat::vector_level()); tests call them at every level the processor
// has, against the pixel-at-a-time rows. Rows that share memory with their source go pixel by
// pixel at every level, so that they copy exactly as the scalar loop does.
#include <cstdint>

#include "platform/cpu_features.h"

// rows rows of n pixels: the source advancing src_pitch, the destination dst_pitch. Source
// pixels of 0 leave the destination as it was.
void key_rows_at(plat::VectorLevel level, const uint16_t* src, int src_pitch, uint16_t* dst,
                 int dst_pitch, int n, int rows);
// The same with each other pixel the half of source and destination, channel by channel
// (the channel masks of the pixel format in use).
void half_rows_at(plat::VectorLevel level, const uint16_t* src, int src_pitch, uint16_t* dst,
                  int dst_pitch, int n, int rows);
