/*
 * Builds archives in memory from named byte strings. Member data is cut into chunks, each chunk is
 * packed and framed as a block, and the joined blocks then follow a directory that holds each
 * member's unpacked size and file offset. Ready-made blocks enter at the directory step and skip
 * the packing, so their claimed size is written unchecked.
 */
#include "datakit/qk_writer.h"

#include <algorithm>

#include "media/block_codec.h"
#include "media/pack_archive.h"
#include "platform/byte_writer.h"

namespace datakit {

namespace {

// Packs one chunk with a packer; false when it refuses.
bool try_pack(uint8_t method, const uint8_t* in, int32_t in_length, Bytes& out) {
    // The buffer is given its full size before packing; out_length goes in as that size and comes
    // back as the packed length, to which the buffer is then cut.
    out.assign(PACK_MAX_BLOCK_SIZE, 0);
    int32_t out_length = static_cast<int32_t>(out.size());
    int32_t status = -1;
    switch (method) {
    case BLOCK_STORED: status = block_pack_stored(out.data(), &out_length, in, &in_length); break;
    case BLOCK_RUN_LENGTH: status = block_pack_rle(out.data(), &out_length, in, &in_length); break;
    case BLOCK_HUFFMAN: status = block_pack_huffman(out.data(), &out_length, in, &in_length); break;
    default: break;
    }
    if (status != 0) return false;
    out.resize(static_cast<size_t>(out_length));
    return true;
}

}  // namespace

Bytes qk_block(uint8_t method, const Bytes& packed) {
    Bytes b;
    // The length field has 16 bits, so packed must not exceed 65535 bytes.
    plat::ByteWriter(b).u8(method).le16(static_cast<uint16_t>(packed.size())).bytes(packed);
    return b;
}

Bytes qk_pack_member(const Bytes& data, QkBlockKind kind, std::vector<uint8_t>* methods) {
    Bytes out;
    Bytes packed;
    Bytes best;
    // Empty data never enters the loop, so such a member has no blocks at all.
    for (size_t done = 0; done < data.size();) {
        const size_t chunk = std::min<size_t>(data.size() - done, PACK_CHUNK_SIZE);
        const uint8_t* in = data.data() + done;
        const auto n = static_cast<int32_t>(chunk);
        uint8_t method = BLOCK_STORED;
        if (kind == QkBlockKind::BEST) {
            // The stored form is the size to beat. The comparison below is strict, so on a tie the
            // method tried earlier stays.
            try_pack(BLOCK_STORED, in, n, best);
            for (uint8_t m : {BLOCK_RUN_LENGTH, BLOCK_HUFFMAN}) {
                if (try_pack(m, in, n, packed) && packed.size() < best.size()) {
                    // Swapping hands the old buffer to the next try, which overwrites it, and
                    // avoids a copy.
                    best.swap(packed);
                    method = m;
                }
            }
        } else {
            // The kind's number is used directly as the method byte, so the enum values must stay
            // equal to the BLOCK_ codes.
            method = static_cast<uint8_t>(kind);
            if (!try_pack(method, in, n, best)) {
                method = BLOCK_STORED;
                try_pack(method, in, n, best);
            }
        }
        const Bytes block = qk_block(method, best);
        out.insert(out.end(), block.begin(), block.end());
        if (methods) methods->push_back(method);
        done += chunk;
    }
    return out;
}

namespace {

Bytes build(const std::vector<QkRawMember>& members) {
    Bytes dir;
    // Only the size counts here, as offsets need the directory's length before it is written. The
    // sum must match the fields written below: a 5-letter name takes 2 + 5 + 1 + 1 + 12 = 21
    // bytes.
    for (const QkRawMember& m : members) dir.resize(dir.size() + 2 + m.name.size() + 1 + 1 + 12);
    // With that single member the blocks begin at 3 + 4 + 21 = 28.
    const uint32_t data_start = static_cast<uint32_t>(3 + 4 + dir.size());
    Bytes out;
    plat::ByteWriter w(out);
    w.text("QK").u8(0).le32(static_cast<uint32_t>(members.size()));
    uint32_t offset = data_start;
    for (const QkRawMember& m : members) {
        w.le16(static_cast<uint16_t>(m.name.size())).text(m.name).u8(0);
        w.u8(0);    // unused u8
        w.le32(0);  // unused u32
        w.le32(m.size).le32(offset);
        // Offsets count from the start of the archive and advance by packed size, in the same
        // order in which the blocks are appended below.
        offset += static_cast<uint32_t>(m.blocks.size());
    }
    for (const QkRawMember& m : members) w.bytes(m.blocks);
    return out;
}

}  // namespace

Bytes qk_archive_raw(const std::vector<QkRawMember>& members) { return build(members); }

Bytes qk_archive(const std::vector<QkMember>& members) {
    std::vector<QkRawMember> raw;
    raw.reserve(members.size());
    for (const QkMember& m : members)
        raw.push_back(
            {m.name, static_cast<uint32_t>(m.data.size()), qk_pack_member(m.data, m.kind)});
    return build(raw);
}

bool write_qk(const std::string& host_path, const std::vector<QkMember>& members) {
    return write_file(host_path, qk_archive(members));
}

}  // namespace datakit
