#pragma once
// Small memory and number-file helpers of the PC layer.
#include <cstdint>

// Copies width bytes of each of rows rows between buffers of the given strides.
void copy_rect_bytes(const uint8_t* src, uint8_t* dest, int src_stride, int dest_stride, int width,
                     int rows);
// Sets width bytes of each of rows rows to the value.
void fill_rect_bytes(uint8_t* dest, int width, uint8_t value, int stride, int rows);
// The integer at the start of the file's first line (at most 1000 characters read), 0 when the
// file cannot be opened.
int read_number_file(const char* path);
