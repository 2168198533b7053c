#pragma once
// The emulated console environment: the three memory blocks, byte order, console pointers, the
// console file-system read, the random number, the display switch and the colour offset.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

struct LoadRequest;

// ---- Memory blocks ----
constexpr uint32_t EMU_WORK_RAM_SIZE = 0x200000;
constexpr uint32_t EMU_VIDEO_RAM_SIZE = 0x200000;
constexpr uint32_t EMU_CELL_AREA_SIZE = 0x10000;
// The console address at which the work memory begins.
constexpr uint32_t EMU_WORK_RAM_BASE = 0x200000;

extern uint8_t* emu_work_ram;
extern uint8_t* emu_video_ram;
extern uint8_t* emu_cell_area;

// Allocates and zero-fills the three blocks: 0, or -1 when one could not be allocated.
int alloc_console_memory();
void free_console_memory();

// ---- Byte order ----
constexpr uint16_t be16(uint16_t v) { return static_cast<uint16_t>((v >> 8) | (v << 8)); }
constexpr uint32_t be32(uint32_t v) {
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

// ---- Checked access to console data ----
// A view of n bytes at offset off of a block, or an empty span when the range falls outside it.
std::span<uint8_t> emu_span(uint8_t* block, uint32_t block_size, uint64_t off, uint64_t n);
std::span<uint8_t> work_span(uint64_t off, uint64_t n);
std::span<uint8_t> video_span(uint64_t off, uint64_t n);

// True when [p, p + n) lies wholly inside one of the three blocks.
bool emu_range_ok(const void* p, std::size_t n);

// Big-endian reads from a byte view; false (and *out unchanged) when the read falls outside it.
bool read_be16(std::span<const uint8_t> data, std::size_t off, uint16_t* out);
bool read_be32(std::span<const uint8_t> data, std::size_t off, uint32_t* out);
// Big-endian reads that give 0 outside the view.
uint16_t peek_be16(std::span<const uint8_t> data, std::size_t off);
uint32_t peek_be32(std::span<const uint8_t> data, std::size_t off);
uint8_t peek_u8(std::span<const uint8_t> data, std::size_t off);

// A console pointer (a console address in the work memory) translated to the host: the work
// memory at value - 0x200000, or null when the address lies outside the work memory.
uint8_t* console_ptr(uint32_t console_address);
// The same with room for n bytes required behind the address.
uint8_t* console_ptr(uint32_t console_address, uint32_t n);
// Reads a big-endian console pointer stored in console data and translates it.
uint8_t* console_ptr_at(std::span<const uint8_t> data, std::size_t off);
// The same as a view from the translated place to the end of the work memory (empty outside it).
std::span<uint8_t> console_span_at(std::span<const uint8_t> data, std::size_t off);
// The work memory from off to its end (empty when off lies outside it).
std::span<uint8_t> work_tail(uint64_t off);
// The console address of a host pointer inside the work memory, or 0 when it lies outside.
uint32_t console_address_of(const void* p);

// ---- Files ----
// The size of a game file in bytes; 0 when it cannot be opened.
int32_t file_size(const char* path);
// The console file-system read: reads byte_count bytes of the request's file, from its offset,
// to the destination. A file that cannot be opened, or a destination range outside the emulated
// memory, is skipped: nothing is written and the log gets the skip text. Always 0.
int32_t gfs_read(const LoadRequest* request, int32_t sector_count, uint8_t* destination,
                 int32_t byte_count);

// ---- Random number ----
// The game's random number, 0..32767, in the original platform's library sequence.
int32_t rand16();
void rand16_seed(uint32_t seed);
// Seeds the game's random generator with the millisecond clock.
void seed_random_from_clock();

// ---- Copies ----
// Copies n bytes unless a pointer is null or the destination is not a host buffer we know (the
// console heap); then nothing is copied and "console heap was used." is logged.
void emu_mem_copy(const void* source, void* destination, uint32_t n);
// The console DMA: copies for modes 0, 7 and 14, fills with the first source byte for modes 3, 10
// and 17, logs "Illegal DMA COPY.\n" for any other mode; refuses like emu_mem_copy.
void emu_dma(const void* source, void* destination, uint32_t n, int32_t mode);

// Registers a host buffer outside the three blocks as a valid copy destination (tables of the
// game that are copied into by console-style code). Up to 32 buffers.
void emu_register_buffer(void* p, std::size_t n);
void emu_unregister_buffer(void* p);

// ---- Display switch ----
extern int display_enabled;
extern int display_switch_pending;
void display_off();
void display_on();
void display_switch_request(uint8_t on);
void display_switch_apply();

// ---- Colour offset ----
extern int32_t fade_level;
void emu_set_color_offset(int32_t red, int32_t green, int32_t blue);
void emu_set_color_offset_enable(int32_t plane_mask);
