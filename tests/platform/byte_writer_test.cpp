/*
 * Exercises a cursor that writes integers, runs, text and padded names in either byte order, into
 * a vector that grows or a fixed span that cannot. A write that fits moves the position; one that
 * does not writes nothing, stays put and clears ok for good, though later writes that fit still
 * land. Tables of small writes are compared by bytes, position and ok, with 0xEE as the guard
 * value that shows stray writes around fixed spans. The last test hands the result to the reader
 * to check that the two agree.
 */
#include "platform/byte_writer.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/byte_reader.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(ByteWriter, EachOperationWritesItsBytes) {
    struct Case {
        const char* what;
        // A lambda without captures converts to a plain function pointer, so one case can be run
        // on both kinds of writer.
        void (*write)(plat::ByteWriter&);
        Bytes expected;
    };
    // Negative values are stored in two's complement: -2 in 16 bits is FFFE, so sle16 writes FE FF
    // and sbe16 writes FF FE. In the align case the first call pads from 1 to 4, the second finds
    // 4 already aligned and adds nothing, and align(1) never pads, which leaves five bytes.
    const Case cases[] = {
        {"u8", [](plat::ByteWriter& w) { w.u8(0xA5); }, {0xA5}},
        {"s8", [](plat::ByteWriter& w) { w.s8(-2); }, {0xFE}},
        {"le16", [](plat::ByteWriter& w) { w.le16(0x1234); }, {0x34, 0x12}},
        {"be16", [](plat::ByteWriter& w) { w.be16(0x1234); }, {0x12, 0x34}},
        {"le32", [](plat::ByteWriter& w) { w.le32(0x12345678); }, {0x78, 0x56, 0x34, 0x12}},
        {"be32", [](plat::ByteWriter& w) { w.be32(0x12345678); }, {0x12, 0x34, 0x56, 0x78}},
        {"sle16", [](plat::ByteWriter& w) { w.sle16(-2); }, {0xFE, 0xFF}},
        {"sbe16", [](plat::ByteWriter& w) { w.sbe16(-2); }, {0xFF, 0xFE}},
        {"sle32", [](plat::ByteWriter& w) { w.sle32(-2); }, {0xFE, 0xFF, 0xFF, 0xFF}},
        {"sbe32", [](plat::ByteWriter& w) { w.sbe32(-0x100); }, {0xFF, 0xFF, 0xFF, 0x00}},
        {"bytes",
         [](plat::ByteWriter& w) {
             w.bytes(Bytes{9, 8, 7});
         },
         {9, 8, 7}},
        {"text", [](plat::ByteWriter& w) { w.text("RIFF"); }, {'R', 'I', 'F', 'F'}},
        {"fill", [](plat::ByteWriter& w) { w.fill(3, 0xCC); }, {0xCC, 0xCC, 0xCC}},
        {"zeros", [](plat::ByteWriter& w) { w.zeros(2); }, {0, 0}},
        {"align",
         [](plat::ByteWriter& w) { w.u8(1).align(4).align(4).u8(2).align(1); },
         {1, 0, 0, 0, 2}},
        {"name", [](plat::ByteWriter& w) { w.name("AB", 4); }, {'A', 'B', 0, 0}},
        {"nothing", [](plat::ByteWriter& w) { w.bytes({}).text("").zeros(0).name("", 0); }, {}},
    };
    for (const auto& c : cases) {
        Bytes grown;
        plat::ByteWriter g(grown);
        c.write(g);
        EXPECT_TRUE(g.ok()) << c.what;
        EXPECT_EQ(grown, c.expected) << c.what;
        EXPECT_EQ(g.pos(), c.expected.size()) << c.what;

        // The same into a fixed span of just that length, whose other bytes stay as they were.
        Bytes fixed(c.expected.size() + 2, 0xEE);
        // The span starts one byte into the buffer, leaving a guard byte at each end. The align
        // case still gives the same bytes, because alignment counts from the start of the span and
        // not from the address.
        plat::ByteWriter f(std::span<uint8_t>(fixed.data() + 1, c.expected.size()));
        c.write(f);
        EXPECT_TRUE(f.ok()) << c.what;
        EXPECT_EQ(Bytes(fixed.begin() + 1, fixed.end() - 1), c.expected) << c.what;
        EXPECT_EQ(fixed.front(), 0xEE) << c.what;
        EXPECT_EQ(fixed.back(), 0xEE) << c.what;
    }
}

TEST(ByteWriter, GrowableWriterAppendsAndOverwritesAfterSeek) {
    Bytes b = {1, 2};
    plat::ByteWriter w(b);
    // A writer on a vector that already has bytes starts at its end, so the first write appends.
    EXPECT_EQ(w.pos(), 2u);
    w.be16(0x0304);
    // The vector is now 1, 2, 3, 4. Writing four bytes from position 1 replaces 2, 3 and 4 and
    // adds one more, which makes five.
    EXPECT_TRUE(w.seek(1));
    w.le32(0xAABBCCDD);  // overwrites two bytes and extends by one
    EXPECT_EQ(b, (Bytes{1, 0xDD, 0xCC, 0xBB, 0xAA}));
    // The vector grows from 5 to 7 at the seek itself, before any write. On a fixed span a seek
    // past the end fails instead.
    EXPECT_TRUE(w.seek(7));  // past the end: zero-filled
    EXPECT_EQ(b, (Bytes{1, 0xDD, 0xCC, 0xBB, 0xAA, 0, 0}));
    w.u8(9);
    EXPECT_EQ(b.size(), 8u);
    EXPECT_EQ(b[7], 9);
    EXPECT_EQ(w.size(), 8u);
    // data() is a view of the vector's own storage, not a copy.
    EXPECT_EQ(w.data().data(), b.data());
    EXPECT_TRUE(w.ok());
}

// Each width written so that it ends exactly at the span's end succeeds; one byte further fails,
// writes nothing and stays put.
TEST(ByteWriter, WritesPastAFixedSpanFailAndWriteNothing) {
    struct Case {
        std::size_t start;
        int width;
        bool ok;
    };
    // The span has 6 bytes, so a case succeeds when start + width is at most 6: 3 + 3 fits and 4 +
    // 3 does not. Start 6 with width 0 shows that standing at the end is valid and that an empty
    // write succeeds there.
    const Case cases[] = {{5, 1, true},  {6, 1, false}, {4, 2, true},  {5, 2, false}, {2, 4, true},
                          {3, 4, false}, {3, 3, true},  {4, 3, false}, {6, 0, true}};
    for (const auto& c : cases) {
        std::array<uint8_t, 8> store;
        store.fill(0xEE);
        // The span covers the first 6 of 8 bytes; the other two are guards.
        plat::ByteWriter w(std::span<uint8_t>(store.data(), 6), c.start);
        switch (c.width) {
        case 0: w.zeros(0); break;
        case 1: w.u8(0x11); break;
        case 2: w.be16(0x1122); break;
        case 3: w.bytes(Bytes{0x11, 0x22, 0x33}); break;
        case 4: w.le32(0x11223344); break;
        }
        EXPECT_EQ(w.ok(), c.ok) << c.start << " " << c.width;
        EXPECT_EQ(w.pos(), c.ok ? c.start + c.width : c.start) << c.start << " " << c.width;
        for (std::size_t i = 0; i < store.size(); ++i) {
            const bool written = c.ok && i >= c.start && i < c.start + c.width;
            // None of the values written above is 0xEE, so a changed byte is a written one. A
            // failed write must change none, not even the bytes that would have fitted.
            EXPECT_EQ(store[i] != 0xEE, written) << c.start << " " << c.width << " at " << i;
        }
    }
}

TEST(ByteWriter, RunsNamesAndFillsPastAFixedSpanWriteNothing) {
    const std::array<void (*)(plat::ByteWriter&), 5> writes = {
        [](plat::ByteWriter& w) { w.fill(3, 1); },     [](plat::ByteWriter& w) { w.zeros(3); },
        [](plat::ByteWriter& w) { w.text("abc"); },    [](plat::ByteWriter& w) { w.name("a", 3); },
        [](plat::ByteWriter& w) { w.u8(1).align(4); },
    };
    for (std::size_t n = 0; n < writes.size(); ++n) {
        std::array<uint8_t, 4> store;
        store.fill(0xEE);
        // Two bytes are left, at positions 1 and 2, and the first four writes need three. The
        // letter of name("a", 3) would fit by itself, but the field fails as a whole. In the last
        // case the u8 moves to 2, and padding to 4 would pass the end at 3.
        plat::ByteWriter w(std::span<uint8_t>(store.data(), 3), 1);
        writes[n](w);
        EXPECT_FALSE(w.ok()) << n;
        const std::size_t moved = n == 4 ? 1 : 0;  // the u8 before the align fits
        EXPECT_EQ(w.pos(), 1 + moved) << n;
        for (std::size_t i = 1 + moved; i < store.size(); ++i) EXPECT_EQ(store[i], 0xEE) << n;
    }
}

TEST(ByteWriter, FailureIsStickyButWritesThatFitStillLand) {
    std::array<uint8_t, 4> store{};
    plat::ByteWriter w(store.data(), store.size());
    EXPECT_FALSE(w.seek(5));
    EXPECT_FALSE(w.ok());
    // The failed seek leaves the position at the end, so the writer must be moved back before
    // anything fits again.
    EXPECT_EQ(w.pos(), 4u);
    EXPECT_TRUE(w.seek(0));
    w.be16(0x0102);
    EXPECT_FALSE(w.ok());
    EXPECT_EQ(store[0], 1);
    EXPECT_EQ(store[1], 2);
    // A start past the end fails at construction, while a start exactly at the end is valid.
    EXPECT_FALSE(plat::ByteWriter(std::span<uint8_t>(store), 5).ok());
    EXPECT_TRUE(plat::ByteWriter(std::span<uint8_t>(store), 4).ok());

    Bytes b;
    plat::ByteWriter g(b);
    // Failure can also be set by hand; it marks the writer but does not stop it from writing.
    g.fail();
    g.u8(7);
    EXPECT_FALSE(g.ok());
    EXPECT_EQ(b, Bytes{7});
}

// A field of 4 holds a name of 3 with its terminator and a name of 4 without one; a name of 5 does
// not fit and writes nothing, nor does a name holding a zero byte.
TEST(ByteWriter, NamesAtAndPastTheFieldLength) {
    struct Case {
        std::string name;
        bool ok;
        Bytes expected;
    };
    // The last name is built with an explicit length, because a plain literal would be cut at its
    // zero byte. Such a name is refused since the reader stops at the first zero and would give
    // back only "A".
    const Case cases[] = {
        {"", true, {0, 0, 0, 0}},
        {"ABC", true, {'A', 'B', 'C', 0}},
        {"ABCD", true, {'A', 'B', 'C', 'D'}},
        {"ABCDE", false, {}},
        {std::string("A\0C", 3), false, {}},
    };
    for (const auto& c : cases) {
        Bytes b;
        plat::ByteWriter w(b);
        w.name(c.name, 4);
        EXPECT_EQ(w.ok(), c.ok) << c.name;
        EXPECT_EQ(b, c.expected) << c.name;
        if (c.ok) {
            // "ABCD" comes back whole without a terminator because the field length ends it.
            EXPECT_EQ(plat::ByteReader(b).name(4), c.name);
        }
    }
}

TEST(ByteWriter, WhatItWritesTheReaderReadsBack) {
    Bytes b;
    plat::ByteWriter w(b);
    // The bytes carry no tags, so the reads below must follow the same order and widths. Values
    // with the top bit set show lost or added signs, and -70000 does not fit in 16 bits.
    w.u8(0xF1).s8(-3).le16(0xBEEF).be16(0xCAFE).le32(0xDEADBEEF).be32(0x01020304);
    w.sle16(-300).sbe32(-70000).name("NAME", 6).bytes(Bytes{5, 6}).zeros(1);
    ASSERT_TRUE(w.ok());

    plat::ByteReader r(b);
    EXPECT_EQ(r.u8(), 0xF1);
    EXPECT_EQ(r.s8(), -3);
    EXPECT_EQ(r.le16(), 0xBEEF);
    EXPECT_EQ(r.be16(), 0xCAFE);
    EXPECT_EQ(r.le32(), 0xDEADBEEFu);
    EXPECT_EQ(r.be32(), 0x01020304u);
    EXPECT_EQ(r.sle16(), -300);
    EXPECT_EQ(r.sbe32(), -70000);
    EXPECT_EQ(r.name(6), "NAME");
    // name(6) consumed the two padding zeros as well, so the run starts at 5.
    const auto run = r.bytes(2);
    ASSERT_EQ(run.size(), 2u);
    EXPECT_EQ(run[0], 5);
    EXPECT_EQ(run[1], 6);
    EXPECT_EQ(r.u8(), 0);
    // All 29 bytes are used up, so no field wrote more than its read takes.
    EXPECT_TRUE(r.at_end());
    EXPECT_TRUE(r.ok());
}

}  // namespace
