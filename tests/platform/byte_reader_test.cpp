/*
 * Exercises a cursor that reads integers, byte runs and names from a span in either byte order. A
 * read that fits moves the position; one that does not gives zero or nothing, stays put and clears
 * ok for good. A caller can therefore read a whole record and test ok once at the end.
 */
#include "platform/byte_reader.h"

#include <gtest/gtest.h>

#include <array>

namespace {

constexpr std::array<uint8_t, 6> sample_bytes{0x12, 0x34, 0x56, 0x78, 0x9A, 0x00};

TEST(ByteReader, ReadsEachWidthInBothByteOrders) {
    plat::ByteReader r(sample_bytes);
    EXPECT_EQ(r.le16(), 0x3412);
    EXPECT_EQ(r.be16(), 0x5678);
    r.seek(0);
    EXPECT_EQ(r.le32(), 0x78563412u);
    r.seek(0);
    EXPECT_EQ(r.be32(), 0x12345678u);
    EXPECT_EQ(r.u8(), 0x9A);
    r.seek(4);
    // 0x9A is 154 unsigned, and 154 - 256 = -102.
    EXPECT_EQ(r.s8(), -102);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.pos(), 5u);
}

// Every width read exactly at the end succeeds, one byte further fails, gives 0 and stays put.
TEST(ByteReader, ReadsPastTheEndFailAndGiveZero) {
    struct Case {
        std::size_t start;
        int width;
        bool ok;
    };
    const Case cases[] = {{5, 1, true},  {6, 1, false}, {4, 2, true},
                          {5, 2, false}, {2, 4, true},  {3, 4, false}};
    for (const auto& c : cases) {
        plat::ByteReader r(sample_bytes, c.start);
        uint32_t v = 0;
        if (c.width == 1) v = r.u8();
        if (c.width == 2) v = r.le16();
        if (c.width == 4) v = r.be32();
        EXPECT_EQ(r.ok(), c.ok) << c.start << " " << c.width;
        if (!c.ok) {
            EXPECT_EQ(v, 0u);
            EXPECT_EQ(r.pos(), c.start);
        }
    }
}

TEST(ByteReader, FailureIsStickyButInRangeReadsStillWork) {
    plat::ByteReader r(sample_bytes);
    EXPECT_FALSE(r.skip(7));
    EXPECT_FALSE(r.ok());
    r.seek(0);
    EXPECT_EQ(r.u8(), 0x12);
    EXPECT_FALSE(r.ok());
    // Starting past the end, at 7 of 6 bytes, fails before anything is read.
    EXPECT_FALSE(plat::ByteReader(sample_bytes, 7).ok());
}

TEST(ByteReader, BytesCopyAndNames) {
    plat::ByteReader r(sample_bytes);
    auto s = r.bytes(2);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[1], 0x34);
    std::array<uint8_t, 8> out{};
    out.fill(0xEE);
    EXPECT_FALSE(r.copy(out.data(), 5));  // only 4 remain
    // A copy that does not fit is not done in part: the destination is zeroed instead, and out[5],
    // past the length asked for, is untouched.
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[5], 0xEE);
    EXPECT_EQ(r.pos(), 2u);

    const uint8_t named[] = {'A', 'B', 0, 'Z', 'C', 'D'};
    plat::ByteReader n(named, sizeof named);
    // The text ends at the zero, but the whole field is consumed, so Z is skipped and the next
    // read starts at C.
    EXPECT_EQ(n.name(4), "AB");
    EXPECT_EQ(n.pos(), 4u);
    EXPECT_EQ(n.name(2), "CD");  // no terminator: the whole field
    EXPECT_TRUE(n.ok());
    // An empty name can also be a valid result, so only ok tells this failure apart.
    EXPECT_EQ(n.name(1), "");
    EXPECT_FALSE(n.ok());
}

}  // namespace
