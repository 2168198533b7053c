#pragma once
// Reader of .qk archives: named members, each stored as a sequence of packed blocks (the block
// codec). A handle is opened on the archive path, members are loaded by name, and the handle is
// closed again before the caller returns.
//
// File layout (little-endian): 3 header bytes (kept, never checked), u32 member count, then the
// directory entries one after another: u16 name length n, n name bytes and a zero, u8 and u32
// (unused by the reader), u32 unpacked size, u32 file offset of the member's first block. A member
// of size s is ceil(s / 20000) blocks; each unpacks to 20000 bytes, the last to what is left.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

inline constexpr uint32_t PACK_CHUNK_SIZE = 20000;      // unpacked bytes per block
inline constexpr uint32_t PACK_MAX_BLOCK_SIZE = 25000;  // largest packed length of a block

struct PackEntry {
    uint16_t name_length = 0;
    std::string name;
    uint8_t flag = 0;     // as stored; unused
    uint32_t extra = 0;   // as stored; unused (pack_member_extra)
    uint32_t size = 0;    // unpacked size in bytes
    uint32_t offset = 0;  // file offset of the first block
};

struct PackArchive {
    uint8_t header[3] = {};
    uint32_t member_count = 0;
    std::vector<PackEntry> directory;  // member_count entries in file order; empty when closed
    std::FILE* file = nullptr;         // null when closed
    std::string path;                  // the game path it was opened on, for the player's reports

    PackArchive() = default;
    ~PackArchive();
    PackArchive(const PackArchive&) = delete;
    PackArchive& operator=(const PackArchive&) = delete;
};

// Opens the archive at a game path and reads its directory. 0 on success; -1 when the file cannot
// be opened or its directory is damaged or cannot be allocated (the handle is then closed). Every
// refusal, and a member the file is too short to hold, is reported to the player.
int32_t pack_open(PackArchive& archive, const char* path);
// A block from std::malloc, freed with std::free: the memory streams (mf_wrap) take such blocks
// over with release().
struct MallocFree {
    void operator()(uint8_t* p) const { std::free(p); }
};
using PackMember = std::unique_ptr<uint8_t[], MallocFree>;

// The whole unpacked member (pack_member_size gives its size), or null when the member is absent,
// has size 0, or fails to unpack (absent and damaged members are reported to the player). The
// first directory entry of that name is used.
PackMember pack_load(PackArchive& archive, const char* name);
// Unpacked size of the first member of that name, 0 when absent.
uint32_t pack_member_size(const PackArchive& archive, const char* name);
// The entry's unused u32, 0 when absent.
uint32_t pack_member_extra(const PackArchive& archive, const char* name);
// Closes the file and frees the directory; the handle can be opened again. Returns 0.
int32_t pack_close(PackArchive& archive);
// 0 when the names are equal with the letters a..z taken as A..Z, -1 otherwise.
int32_t pack_name_compare(const char* a, const char* b);
