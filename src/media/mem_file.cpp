/*
 * Holds whole files and unpacked blocks in a fixed table of slots and reads them like files. A
 * non-null data pointer marks a slot as taken; mf_open and the wrap functions claim the lowest
 * free one, and mf_close frees the block and gives the slot back. Reads and seeks work on the
 * slot's position in memory, with no further disk access. The helpers at the end work on disk
 * files and path texts directly and do not touch the slots.
 */
#include "media/mem_file.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "media/pack_archive.h"
#include "platform/files.h"

std::array<MemFile, MEM_FILE_SLOTS> mem_files;

namespace {

// Frees what the slots still hold when the program ends.
struct MemFileCleanup {
    ~MemFileCleanup() {
        for (MemFile& m : mem_files) {
            std::free(m.data);
            // Cleared so that a later mf_close on the slot cannot free the block twice.
            m.data = nullptr;
        }
    }
} mem_file_cleanup;

bool in_use(const MemFile* stream) { return stream != nullptr && stream->data != nullptr; }

MemFile* free_slot() {
    for (MemFile& m : mem_files)
        if (!m.data) return &m;
    return nullptr;
}

void set_name(MemFile& m, const char* name) {
    std::strncpy(m.name, name, sizeof m.name - 1);
    m.name[sizeof m.name - 1] = '\0';
}

// Length of an open file, or -1 when it cannot be told; the file is left at its start.
long open_file_length(std::FILE* f) {
    if (std::fseek(f, 0, SEEK_END) != 0) return -1;
    const long n = std::ftell(f);
    if (std::fseek(f, 0, SEEK_SET) != 0) return -1;
    return n;
}

}  // namespace

MemFile* mf_open(const char* path) {
    if (!path) return nullptr;
    std::FILE* f = plat::open_data_file(path);
    if (!f) return nullptr;
    MemFile* slot = free_slot();
    // Without a free slot the length is taken as -1, so the check below closes the file before
    // anything is allocated.
    const long n = slot ? open_file_length(f) : -1;
    if (n <= 0 || n > INT32_MAX) {
        std::fclose(f);
        return nullptr;
    }
    auto* data = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(n)));
    if (!data) {
        std::fclose(f);
        return nullptr;
    }
    const bool whole = std::fread(data, 1, static_cast<size_t>(n), f) == static_cast<size_t>(n);
    std::fclose(f);
    if (!whole) {
        std::free(data);
        return nullptr;
    }
    // The slot is filled in last: until here it counts as free, so the failures above have nothing
    // to undo in it.
    slot->data = data;
    slot->size = static_cast<int32_t>(n);
    slot->position = 0;
    set_name(*slot, path);
    return slot;
}

MemFile* mf_open_mode(const char* path, const char* /*mode*/) { return mf_open(path); }

MemFile* mf_wrap(uint8_t* data, int32_t size) {
    if (!data || size <= 0) return nullptr;
    MemFile* slot = free_slot();
    if (!slot) return nullptr;
    slot->data = data;
    slot->size = size;
    slot->position = 0;
    set_name(*slot, "LOGGED");
    return slot;
}

MemFile* mf_wrap_member(PackMember data, uint32_t size) {
    // Checked before the cast, since a larger size would not fit the signed stream size.
    if (size > 0x7FFFFFFF) return nullptr;
    MemFile* stream = mf_wrap(data.get(), static_cast<int32_t>(size));
    // Ownership passes on only once a slot has taken the block; otherwise data still holds it and
    // frees it on return.
    if (stream) data.release();
    return stream;
}

int32_t mf_read(void* dest, int32_t element_size, int32_t count, MemFile* stream) {
    if (!in_use(stream) || !dest || element_size <= 0 || count <= 0) return 0;
    if (stream->position >= stream->size) return 0;
    // Multiplied in 64 bits so that large arguments cannot overflow. The result counts bytes, not
    // elements as fread does: 10 elements of 4 bytes at position 90 of 100 copy and return 10.
    const int64_t wanted = static_cast<int64_t>(element_size) * count;
    const int32_t n =
        static_cast<int32_t>(std::min<int64_t>(wanted, stream->size - stream->position));
    std::memcpy(dest, stream->data + stream->position, static_cast<size_t>(n));
    stream->position += n;
    return n;
}

int32_t mf_close(MemFile* stream) {
    if (!stream) return 0;
    std::free(stream->data);
    // This frees the slot for reuse, so a pointer kept after the close may later refer to a
    // different stream.
    stream->data = nullptr;
    stream->name[0] = '\0';
    stream->size = 0;
    stream->position = 0;
    return 1;
}

int32_t mf_seek(MemFile* stream, int32_t offset, int32_t origin) {
    if (!in_use(stream)) return 0;
    int64_t p;
    switch (origin) {
    case 0: p = offset; break;
    case 1: p = static_cast<int64_t>(stream->position) + offset; break;
    case 2: p = static_cast<int64_t>(stream->size) + offset; break;
    default: return 0;
    }
    // The last byte is the furthest a seek can go: in a 100-byte stream, offset 0 from the end
    // gives 99, so take the length from mf_size and not from seek and tell. Reading to the end
    // does leave the position at 100.
    stream->position = static_cast<int32_t>(std::clamp<int64_t>(p, 0, stream->size - 1));
    return 1;
}

int32_t mf_tell(MemFile* stream) { return in_use(stream) ? stream->position : 0; }

int32_t mf_size(MemFile* stream) { return in_use(stream) ? stream->size : 0; }

int32_t mf_getc(MemFile* stream) {
    // The 0 returned at the end looks the same as a zero byte; compare mf_tell with mf_size to
    // tell them apart.
    if (!in_use(stream) || stream->position >= stream->size) return 0;
    return stream->data[stream->position++];
}

uint32_t file_length(const char* path) {
    if (!path) return 0;
    std::FILE* f = plat::open_file(path, "rb");
    if (!f) return 0;
    const long n = open_file_length(f);
    std::fclose(f);
    return n > 0 && n <= static_cast<long>(UINT32_MAX) ? static_cast<uint32_t>(n) : 0;
}

uint8_t* file_read_all(const char* path) {
    if (!path) return nullptr;
    std::FILE* f = plat::open_data_file(path);
    if (!f) return nullptr;
    const long n = open_file_length(f);
    uint8_t* data = n > 0 ? static_cast<uint8_t*>(std::malloc(static_cast<size_t>(n))) : nullptr;
    if (data && std::fread(data, 1, static_cast<size_t>(n), f) != static_cast<size_t>(n)) {
        std::free(data);
        data = nullptr;
    }
    std::fclose(f);
    return data;
}

int32_t file_write_all(const char* path, const void* data, uint32_t length) {
    // Null data is accepted with length 0, which leaves an empty file.
    if (!path || (!data && length > 0)) return 0;
    std::FILE* f = plat::open_file(path, "w+b");
    if (!f) return 0;
    const bool ok = length == 0 || std::fwrite(data, 1, length, f) == length;
    // The close comes first in the test so that it happens even after a failed write, and an error
    // while flushing counts as a failure too.
    return std::fclose(f) == 0 && ok ? 1 : 0;
}

void replace_extension(char* name, const char* extension) {
    if (!name || !extension) return;
    // The first dot counts, not the last: "a.b.pcx" with ".dat" becomes "a.dat".
    char* dot = std::strchr(name, '.');
    if (dot) *dot = '\0';
    std::strcat(name, extension);
}

bool ends_with_nocase(const char* path, const char* ext) {
    if (!path || !ext) return false;
    const size_t n = std::strlen(path), m = std::strlen(ext);
    if (n < m) return false;
    // Only the path's letter is lowered, so a capital in ext never matches. The cast is needed
    // because tolower is undefined for negative char values.
    for (size_t i = 0; i < m; ++i)
        if (std::tolower(static_cast<unsigned char>(path[n - m + i])) != ext[i]) return false;
    return true;
}
