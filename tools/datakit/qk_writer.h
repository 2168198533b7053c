#pragma once
// Writer of .qk archives: named members, each cut into blocks of 20000 bytes (the last one what
// is left) and packed with the game's block packers. A member can ask for any of the three block
// kinds; a block its packer refuses (under 1000 bytes for Huffman, or the method does not pay)
// is stored instead.
#include <cstdint>
#include <string>
#include <vector>

#include "datakit/datakit.h"

namespace datakit {

enum class QkBlockKind : uint8_t {
    BEST = 0,  // the smallest of the three for each block
    STORED = 1,
    RUN_LENGTH = 2,
    HUFFMAN = 4,
};

struct QkMember {
    std::string name;
    Bytes data;
    QkBlockKind kind = QkBlockKind::BEST;
};

// A member whose blocks are given as written: for archives with damaged members.
struct QkRawMember {
    std::string name;
    uint32_t size = 0;  // the unpacked size the directory claims
    Bytes blocks;       // u8 method, u16 packed length, packed bytes, ...
};

// The block sequence of one member; `methods` (if given) receives each block's method.
Bytes qk_pack_member(const Bytes& data, QkBlockKind kind, std::vector<uint8_t>* methods = nullptr);

// One block as stored: method, little-endian packed length, the packed bytes.
Bytes qk_block(uint8_t method, const Bytes& packed);

// The whole archive: 3 header bytes, the member count, the directory in the given order (names
// as given, duplicates kept), then the members' blocks.
Bytes qk_archive(const std::vector<QkMember>& members);
Bytes qk_archive_raw(const std::vector<QkRawMember>& members);

// qk_archive written to a host path; false on failure.
bool write_qk(const std::string& host_path, const std::vector<QkMember>& members);

}  // namespace datakit
