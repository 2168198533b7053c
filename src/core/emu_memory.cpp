/*
 * Holds the three heap blocks that stand in for the console's memory and offers range-checked ways
 * into them. Offsets are checked by emu_span, host pointers by inside, and 32-bit console
 * addresses by console_ptr, which turns them into host pointers. alloc_console_memory has to
 * succeed first; until then the block pointers are null and lookups in them give null, empty or
 * false. The copy routines also accept destinations entered in the registered table. The random
 * number, display switch and colour offset are small pieces of global state beside this.
 */
#include "core/emu_memory.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/core.h"
#include "media/game_log.h"
#include "platform/byte_reader.h"
#include "platform/clock.h"
#include "platform/data_report.h"
#include "platform/files.h"

uint8_t* emu_work_ram = nullptr;
uint8_t* emu_video_ram = nullptr;
uint8_t* emu_cell_area = nullptr;

int display_enabled = 0;
// -1 asks for the display to go off, 1 for on, and 0 means no request is waiting.
int display_switch_pending = 0;
int32_t fade_level = 0;

int alloc_console_memory() {
    // Lets a repeated call start over without a leak; pointers into the old blocks are invalid
    // afterwards.
    free_console_memory();
    emu_work_ram = static_cast<uint8_t*>(std::calloc(EMU_WORK_RAM_SIZE, 1));
    emu_video_ram = static_cast<uint8_t*>(std::calloc(EMU_VIDEO_RAM_SIZE, 1));
    emu_cell_area = static_cast<uint8_t*>(std::calloc(EMU_CELL_AREA_SIZE, 1));
    if (!emu_work_ram || !emu_video_ram || !emu_cell_area) {
        // Undoes a partial success, so the three pointers end up either all set or all null.
        free_console_memory();
        return -1;
    }
    return 0;
}

void free_console_memory() {
    std::free(emu_work_ram);
    std::free(emu_video_ram);
    std::free(emu_cell_area);
    emu_work_ram = emu_video_ram = emu_cell_area = nullptr;
}

// ---- Checked access ----

std::span<uint8_t> emu_span(uint8_t* block, uint32_t block_size, uint64_t off, uint64_t n) {
    // off is tested first so that block_size - off cannot wrap, and off + n is never formed
    // because it could overflow. With a size of 0x200000, off 0x1FFFFF and n 2 fail, since only 1
    // byte is left.
    if (!block || off > block_size || n > block_size - off) return {};
    return {block + off, static_cast<std::size_t>(n)};
}

std::span<uint8_t> work_span(uint64_t off, uint64_t n) {
    return emu_span(emu_work_ram, EMU_WORK_RAM_SIZE, off, n);
}

std::span<uint8_t> video_span(uint64_t off, uint64_t n) {
    return emu_span(emu_video_ram, EMU_VIDEO_RAM_SIZE, off, n);
}

namespace {

struct HostRange {
    const uint8_t* p;
    std::size_t n;
};

constexpr int MAX_REGISTERED = 32;
HostRange registered[MAX_REGISTERED];

// Compares addresses as integers, since p may belong to a different object than base. With n 0 the
// address one past the end still counts as inside.
bool inside(const void* p, std::size_t n, const void* base, std::size_t size) {
    if (!base || !p) return false;
    auto a = reinterpret_cast<std::uintptr_t>(p);
    auto b = reinterpret_cast<std::uintptr_t>(base);
    return a >= b && a - b <= size && n <= size - (a - b);
}

// Whether p starts inside any known block (so that its whole range must then fit in it).
bool starts_in_block(const void* p) {
    return inside(p, 0, emu_work_ram, EMU_WORK_RAM_SIZE) ||
           inside(p, 0, emu_video_ram, EMU_VIDEO_RAM_SIZE) ||
           inside(p, 0, emu_cell_area, EMU_CELL_AREA_SIZE);
}

bool host_buffer_ok(const void* p, std::size_t n) {
    if (emu_range_ok(p, n)) return true;
    for (const auto& r : registered)
        if (r.p && inside(p, n, r.p, r.n)) return true;
    return false;
}

}  // namespace

bool emu_range_ok(const void* p, std::size_t n) {
    return inside(p, n, emu_work_ram, EMU_WORK_RAM_SIZE) ||
           inside(p, n, emu_video_ram, EMU_VIDEO_RAM_SIZE) ||
           inside(p, n, emu_cell_area, EMU_CELL_AREA_SIZE);
}

void emu_register_buffer(void* p, std::size_t n) {
    if (!p) return;
    // A buffer registered again only gets its new size. This search must come before the one for a
    // free slot, or the same pointer could take two slots.
    for (auto& r : registered)
        if (r.p == p) {
            r.n = n;
            return;
        }
    // A null p marks a free slot. When none is left the call changes nothing, and copies to that
    // buffer stay refused.
    for (auto& r : registered)
        if (!r.p) {
            r = {static_cast<const uint8_t*>(p), n};
            return;
        }
}

void emu_unregister_buffer(void* p) {
    for (auto& r : registered)
        if (r.p == p) r = {nullptr, 0};
}

bool read_be16(std::span<const uint8_t> data, std::size_t off, uint16_t* out) {
    plat::ByteReader in(data, off);
    const uint16_t v = in.be16();
    if (in.ok()) *out = v;
    return in.ok();
}

bool read_be32(std::span<const uint8_t> data, std::size_t off, uint32_t* out) {
    plat::ByteReader in(data, off);
    const uint32_t v = in.be32();
    if (in.ok()) *out = v;
    return in.ok();
}

uint16_t peek_be16(std::span<const uint8_t> data, std::size_t off) {
    return plat::ByteReader(data, off).be16();
}

uint32_t peek_be32(std::span<const uint8_t> data, std::size_t off) {
    return plat::ByteReader(data, off).be32();
}

uint8_t peek_u8(std::span<const uint8_t> data, std::size_t off) {
    return plat::ByteReader(data, off).u8();
}

uint8_t* console_ptr(uint32_t console_address) { return console_ptr(console_address, 0); }

uint8_t* console_ptr(uint32_t console_address, uint32_t n) {
    // The lower bound is tested before the subtraction, which would otherwise wrap to a huge
    // offset. Address 0x200010 gives offset 0x10.
    if (!emu_work_ram || console_address < EMU_WORK_RAM_BASE) return nullptr;
    const uint32_t off = console_address - EMU_WORK_RAM_BASE;
    if (off >= EMU_WORK_RAM_SIZE || n > EMU_WORK_RAM_SIZE - off) return nullptr;
    return emu_work_ram + off;
}

uint8_t* console_ptr_at(std::span<const uint8_t> data, std::size_t off) {
    uint32_t v;
    if (!read_be32(data, off, &v)) return nullptr;
    return console_ptr(v);
}

std::span<uint8_t> console_span_at(std::span<const uint8_t> data, std::size_t off) {
    uint32_t v;
    // The console_ptr test guarantees that v is not below the base, so the subtraction in the next
    // step cannot wrap.
    if (!read_be32(data, off, &v) || !console_ptr(v)) return {};
    return work_tail(v - EMU_WORK_RAM_BASE);
}

std::span<uint8_t> work_tail(uint64_t off) {
    if (off >= EMU_WORK_RAM_SIZE) return {};
    return work_span(off, EMU_WORK_RAM_SIZE - off);
}

uint32_t console_address_of(const void* p) {
    // The size less one shuts out the address one past the end, which inside would accept for n 0.
    // The last byte gives 0x3FFFFF.
    if (!inside(p, 0, emu_work_ram, EMU_WORK_RAM_SIZE - 1)) return 0;
    return EMU_WORK_RAM_BASE + static_cast<uint32_t>(static_cast<const uint8_t*>(p) - emu_work_ram);
}

// ---- Files ----

int32_t file_size(const char* path) {
    if (!path) return 0;
    long n = plat::file_length(path);
    if (n <= 0) return 0;
    return n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n);
}

int32_t gfs_read(const LoadRequest* request, int32_t /*sector_count*/, uint8_t* destination,
                 int32_t byte_count) {
    // The sign is tested before the cast, which would turn a negative count into a huge one.
    // Registered buffers are not accepted here, only the three blocks.
    if (!request || !destination || byte_count < 0 ||
        !emu_range_ok(destination, static_cast<std::size_t>(byte_count))) {
        log_string("That file not opened, ignore data.\n");
        return 0;
    }
    // One byte longer than the request's field, so that a path filling it completely still gets a
    // terminator.
    char path[sizeof(request->path) + 1];
    std::memcpy(path, request->path, sizeof(request->path));
    path[sizeof(request->path)] = 0;
    std::FILE* f = plat::open_file(path, "rb");
    if (!f) {
        plat::report_data_file(path, "not found");
        log_string("That file not opened, ignore data.\n");
        return 0;
    }
    if (request->offset != 0 && std::fseek(f, request->offset, SEEK_SET) != 0) {
        std::fclose(f);
        plat::report_data_file(path, "cannot seek to the requested offset");
        log_string("That file not opened, ignore data.\n");
        return 0;
    }
    // A file shorter than asked for leaves the rest of the destination as it was.
    std::fread(destination, 1, static_cast<std::size_t>(byte_count), f);
    std::fclose(f);
    return 0;
}

// ---- Random number ----

static uint32_t rand_state = 1;

void rand16_seed(uint32_t seed) { rand_state = seed; }

void seed_random_from_clock() { rand16_seed(plat::clock_ms()); }

int32_t rand16() {
    // Unsigned arithmetic wraps modulo 2^32, which the sequence relies on. From state 1 the new
    // state is 2745024, and its bits 16 to 30 give 41.
    rand_state = rand_state * 214013u + 2531011u;
    return static_cast<int32_t>((rand_state >> 16) & 0x7FFF);
}

// ---- Copies ----

static bool copy_allowed(const void* source, void* destination, uint32_t n) {
    if (!source || !destination) return false;
    if (!host_buffer_ok(destination, n)) return false;
    // A source inside the emulated memory must not run past its block.
    if (starts_in_block(source) && !emu_range_ok(source, n)) return false;
    return true;
}

void emu_mem_copy(const void* source, void* destination, uint32_t n) {
    if (!copy_allowed(source, destination, n)) {
        log_string("console heap was used.");
        return;
    }
    // memmove, because both ranges may overlap within one block.
    std::memmove(destination, source, n);
}

void emu_dma(const void* source, void* destination, uint32_t n, int32_t mode) {
    const bool copy = mode == 0 || mode == 7 || mode == 14;
    const bool fill = mode == 3 || mode == 10 || mode == 17;
    if (!copy && !fill) {
        log_string("Illegal DMA COPY.\n");
        return;
    }
    // A fill reads a single source byte, so only that one is checked, or none when n is 0; the
    // destination is then checked for all n bytes.
    if (!copy_allowed(source, destination, fill ? (n ? 1 : 0) : n) ||
        !host_buffer_ok(destination, n)) {
        log_string("console heap was used.");
        return;
    }
    if (copy)
        std::memmove(destination, source, n);
    else
        std::memset(destination, *static_cast<const uint8_t*>(source), n);
}

// ---- Display switch ----

void display_off() { display_enabled = 0; }
void display_on() { display_enabled = 1; }
void display_switch_request(uint8_t on) { display_switch_pending = on ? 1 : -1; }

// Carries out the last request made and clears it, so it takes effect once; until this call
// display_enabled keeps its value.
void display_switch_apply() {
    if (display_switch_pending == -1)
        display_off();
    else if (display_switch_pending == 1)
        display_on();
    display_switch_pending = 0;
}

// ---- Colour offset ----

void emu_set_color_offset(int32_t red, int32_t /*green*/, int32_t /*blue*/) {
    // Keeps the low 16 bits as a signed number, so 0xFFF0 becomes -16.
    fade_level = static_cast<int16_t>(red);
}

void emu_set_color_offset_enable(int32_t /*plane_mask*/) {}
