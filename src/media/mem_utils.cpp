/*
 * Copies and fills byte rectangles row by row, leaving the bytes between a row's width and the
 * next stride untouched, and reads a decimal number from a text file.
 */
#include "media/mem_utils.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/files.h"

void copy_rect_bytes(const uint8_t* src, uint8_t* dest, int src_stride, int dest_stride, int width,
                     int rows) {
    if (!src || !dest || width <= 0) return;
    for (int r = 0; r < rows; ++r)
        std::memmove(dest + static_cast<long>(r) * dest_stride,
                     src + static_cast<long>(r) * src_stride, static_cast<size_t>(width));
}

void fill_rect_bytes(uint8_t* dest, int width, uint8_t value, int stride, int rows) {
    if (!dest || width <= 0) return;
    for (int r = 0; r < rows; ++r)
        std::memset(dest + static_cast<long>(r) * stride, value, static_cast<size_t>(width));
}

int read_number_file(const char* path) {
    if (!path) return 0;
    std::FILE* f = plat::open_file(path, "r");
    if (!f) return 0;
    char line[1001];
    int value = 0;
    // An empty file keeps the initial 0 and strtol gives 0 for text without leading digits, so a
    // result of 0 does not prove that a number was read.
    if (std::fgets(line, sizeof line, f)) value = static_cast<int>(std::strtol(line, nullptr, 10));
    std::fclose(f);
    return value;
}
