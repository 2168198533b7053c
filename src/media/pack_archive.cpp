#include "media/pack_archive.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "media/block_codec.h"
#include "platform/byte_reader.h"
#include "platform/data_report.h"
#include "platform/files.h"

namespace {

// The smallest directory entry: name length, an empty name's zero, the unused u8 and three u32.
constexpr long MIN_ENTRY_SIZE = 2 + 1 + 1 + 4 + 4 + 4;

bool read_bytes(std::FILE* f, void* dest, size_t n) { return std::fread(dest, 1, n, f) == n; }

// Reads n (at most 16) bytes of the file into a reader over them; a short read gives a failed one.
struct FileBytes {
    uint8_t buf[16] = {};
    plat::ByteReader in;
    FileBytes(std::FILE* f, size_t n) : in(buf, read_bytes(f, buf, n) ? n : 0) {
        if (in.size() != n) in.fail();
    }
};

bool read_u16(std::FILE* f, uint16_t& v) {
    FileBytes b(f, 2);
    v = b.in.le16();
    return b.in.ok();
}

// Length of an open file, or -1; the file position is left where it was.
long open_file_length(std::FILE* f) {
    const long here = std::ftell(f);
    if (here < 0 || std::fseek(f, 0, SEEK_END) != 0) return -1;
    const long n = std::ftell(f);
    if (std::fseek(f, here, SEEK_SET) != 0) return -1;
    return n;
}

bool read_entry(std::FILE* f, PackEntry& e) {
    if (!read_u16(f, e.name_length)) return false;
    e.name.resize(e.name_length + 1u);
    if (!read_bytes(f, e.name.data(), e.name_length + 1u)) return false;
    if (e.name.back() != '\0') return false;  // unterminated name
    e.name.pop_back();
    FileBytes b(f, 1 + 4 + 4 + 4);
    e.flag = b.in.u8();
    e.extra = b.in.le32();
    e.size = b.in.le32();
    e.offset = b.in.le32();
    return b.in.ok();
}

const PackEntry* find_entry(const PackArchive& archive, const char* name) {
    if (!name) return nullptr;
    for (const PackEntry& e : archive.directory)
        if (pack_name_compare(e.name.c_str(), name) == 0) return &e;
    return nullptr;
}

// Whether the file can hold the member at all: every block needs its 3-byte head, and no block
// unpacks to more than 128 bytes per packed byte. Keeps a lying size from a huge allocation.
bool member_fits(const PackEntry& e, long file_length) {
    if (file_length < 0 || e.offset > static_cast<unsigned long>(file_length)) return false;
    const uint64_t blocks = (static_cast<uint64_t>(e.size) + PACK_CHUNK_SIZE - 1) / PACK_CHUNK_SIZE;
    const uint64_t least = 3 * blocks + (static_cast<uint64_t>(e.size) + 127) / 128;
    return least <= static_cast<uint64_t>(file_length) - e.offset;
}

// Unpacks one block of `chunk` bytes into out; false when the block is damaged.
bool load_block(std::FILE* f, uint8_t* packed, uint8_t* out, uint32_t chunk) {
    FileBytes head(f, 1 + 2);
    block_method = head.in.u8();
    const uint16_t packed_length = head.in.le16();
    if (!head.in.ok()) return false;
    if (packed_length > PACK_MAX_BLOCK_SIZE) return false;
    if (!read_bytes(f, packed, packed_length)) return false;
    const int32_t in_length = packed_length;
    int32_t out_length = static_cast<int32_t>(chunk);
    int32_t status;
    switch (block_method) {
    case BLOCK_STORED: status = block_unpack_stored(packed, &in_length, out, &out_length); break;
    case BLOCK_RUN_LENGTH: status = block_unpack_rle(packed, &in_length, out, &out_length); break;
    case BLOCK_HUFFMAN: status = block_unpack_huffman(packed, &in_length, out, &out_length); break;
    default: return false;
    }
    return status == 0 && out_length == static_cast<int32_t>(chunk);
}

}  // namespace

PackArchive::~PackArchive() { pack_close(*this); }

int32_t pack_open(PackArchive& archive, const char* path) {
    pack_close(archive);
    if (!path) return -1;
    archive.file = plat::open_data_file(path);
    if (!archive.file) return -1;
    std::FILE* f = archive.file;
    const long length = open_file_length(f);
    FileBytes head(f, 3 + 4);
    head.in.copy(archive.header, 3);
    archive.member_count = head.in.le32();
    std::string refusal;
    if (length < 7 || !head.in.ok()) {
        refusal =
            "too short for an archive (" + std::to_string(length < 0 ? 0 : length) + " bytes)";
    } else if (archive.member_count > static_cast<unsigned long>((length - 7) / MIN_ENTRY_SIZE)) {
        // A count the file cannot hold is refused before anything is allocated for it.
        refusal = "damaged archive directory (" + std::to_string(archive.member_count) +
                  " members, more than the file holds)";
    } else {
        archive.directory.resize(archive.member_count);
        for (uint32_t i = 0; refusal.empty() && i < archive.member_count; ++i)
            if (!read_entry(f, archive.directory[i]))
                refusal = "damaged archive directory (entry " + std::to_string(i) +
                          " cut short or unterminated)";
    }
    if (!refusal.empty()) {
        plat::report_data_file(path, refusal);
        pack_close(archive);
        return -1;
    }
    archive.path = path;
    // Members past the end stay in the directory (the others still load); the player is told.
    for (uint32_t i = 0; i < archive.member_count; ++i) {
        if (!member_fits(archive.directory[i], length)) {
            plat::report_data_file(path, "damaged archive directory (member " + std::to_string(i) +
                                             " past the end of the file)");
            break;
        }
    }
    return 0;
}

PackMember pack_load(PackArchive& archive, const char* name) {
    if (!archive.file) return nullptr;
    const PackEntry* e = find_entry(archive, name);
    if (!e) {
        if (name) plat::report_data_member(archive.path, name, "not found");
        return nullptr;
    }
    if (e->size == 0) {
        block_method = 0;
        return nullptr;
    }
    std::FILE* f = archive.file;
    const auto damaged = [&] {
        plat::report_data_member(archive.path, e->name, "damaged");
        return nullptr;
    };
    if (!member_fits(*e, open_file_length(f))) return damaged();
    if (std::fseek(f, static_cast<long>(e->offset), SEEK_SET) != 0) return damaged();
    std::vector<uint8_t> packed(PACK_MAX_BLOCK_SIZE);
    PackMember result(static_cast<uint8_t*>(std::malloc(e->size)));
    bool ok = result != nullptr;
    // Blocks unpack straight into their place in the result; the chunk bounds every write.
    for (uint32_t done = 0; ok && done < e->size;) {
        const uint32_t left = e->size - done;
        const uint32_t chunk = left < PACK_CHUNK_SIZE ? left : PACK_CHUNK_SIZE;
        ok = load_block(f, packed.data(), result.get() + done, chunk);
        done += chunk;
    }
    if (!ok) return damaged();
    return result;
}

uint32_t pack_member_size(const PackArchive& archive, const char* name) {
    const PackEntry* e = find_entry(archive, name);
    return e ? e->size : 0;
}

uint32_t pack_member_extra(const PackArchive& archive, const char* name) {
    const PackEntry* e = find_entry(archive, name);
    return e ? e->extra : 0;
}

int32_t pack_close(PackArchive& archive) {
    if (archive.file) {
        std::fclose(archive.file);
        archive.file = nullptr;
    }
    archive.directory.clear();
    archive.path.clear();
    archive.member_count = 0;
    return 0;
}

int32_t pack_name_compare(const char* a, const char* b) {
    if (!a || !b) return -1;
    for (;; ++a, ++b) {
        uint8_t x = static_cast<uint8_t>(*a);
        uint8_t y = static_cast<uint8_t>(*b);
        if (x >= 'a' && x <= 'z') x = static_cast<uint8_t>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<uint8_t>(y - 'a' + 'A');
        if (x != y) return -1;
        if (x == 0) return 0;
    }
}
