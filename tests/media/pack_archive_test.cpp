#include "media/pack_archive.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/emu_memory.h"
#include "datakit/qk_writer.h"
#include "media/block_codec.h"
#include "platform/byte_writer.h"
#include "platform/data_report.h"
#include "sample_bytes.h"
#include "test_support.h"

namespace {

using testsupport::PrintTo;

using datakit::Bytes;
using datakit::QkBlockKind;
using datakit::QkMember;
using datakit::QkRawMember;

void put_le16(Bytes& b, size_t at, uint16_t v) { plat::ByteWriter(std::span(b), at).le16(v); }

void put_le32(Bytes& b, size_t at, uint32_t v) { plat::ByteWriter(std::span(b), at).le32(v); }

// The archive lives at "cs/cs.qk" and is opened by its game path.
class PackArchiveTest : public testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directory("cs");
        plat::reset_reports();
    }

    void write(const Bytes& archive) { ASSERT_TRUE(datakit::write_file("cs/cs.qk", archive)); }

    // The member loaded from a freshly opened archive, or nothing.
    std::optional<Bytes> load(const char* name) {
        PackArchive a;
        if (pack_open(a, "cs\\CS.QK") != 0) return std::nullopt;
        PackMember p = pack_load(a, name);
        if (!p) return std::nullopt;
        return Bytes(p.get(), p.get() + pack_member_size(a, name));
    }

    static void expect_closed(const PackArchive& a) {
        EXPECT_EQ(a.file, nullptr);
        EXPECT_TRUE(a.directory.empty());
        EXPECT_EQ(a.member_count, 0u);
    }

    testsupport::TempWorkDir dir;
};

// ---- Round trip through the writer ----

struct RoundTripCase {
    std::string name;
    QkBlockKind kind;
    size_t size;
    std::vector<uint8_t> methods;  // what the writer chose, block by block
};

class ArchiveRoundTrip : public PackArchiveTest,
                         public testing::WithParamInterface<RoundTripCase> {};

TEST_P(ArchiveRoundTrip, MemberComesBackWhole) {
    const RoundTripCase& c = GetParam();
    const Bytes data = mixed_data(c.size, static_cast<uint32_t>(c.size) + 1);
    std::vector<uint8_t> methods;
    datakit::qk_pack_member(data, c.kind, &methods);
    EXPECT_EQ(methods, c.methods);

    // A neighbour before and after, so that offsets matter.
    write(datakit::qk_archive({{"before.pcx", mixed_data(300, 9), QkBlockKind::STORED},
                               {"member.dat", data, c.kind},
                               {"after.pcx", mixed_data(25000, 8), QkBlockKind::HUFFMAN}}));
    PackArchive a;
    ASSERT_EQ(pack_open(a, "cs\\cs.qk"), 0);
    EXPECT_EQ(pack_member_size(a, "member.dat"), c.size);
    block_method = 99;
    PackMember p = pack_load(a, "member.dat");
    if (c.size == 0) {
        EXPECT_EQ(p, nullptr);
        EXPECT_EQ(block_method, 0);
    } else {
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(Bytes(p.get(), p.get() + c.size), data);
        EXPECT_EQ(block_method, c.methods.back());
    }
    // The handle stays usable for further members.
    p = pack_load(a, "after.pcx");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Bytes(p.get(), p.get() + 25000), mixed_data(25000, 8));
}

constexpr uint8_t S = BLOCK_STORED, R = BLOCK_RUN_LENGTH, H = BLOCK_HUFFMAN;

INSTANTIATE_TEST_SUITE_P(
    Cases, ArchiveRoundTrip,
    testing::Values(RoundTripCase{"StoredEmpty", QkBlockKind::STORED, 0, {}},
                    RoundTripCase{"Stored1", QkBlockKind::STORED, 1, {S}},
                    RoundTripCase{"Stored20000", QkBlockKind::STORED, 20000, {S}},
                    RoundTripCase{"Stored20001", QkBlockKind::STORED, 20001, {S, S}},
                    // A 1-byte block does not pay with either packer and is stored.
                    RoundTripCase{"Rle1", QkBlockKind::RUN_LENGTH, 1, {S}},
                    RoundTripCase{"Rle20000", QkBlockKind::RUN_LENGTH, 20000, {R}},
                    RoundTripCase{"Rle20001", QkBlockKind::RUN_LENGTH, 20001, {R, S}},
                    RoundTripCase{"Rle65000", QkBlockKind::RUN_LENGTH, 65000, {R, R, R, R}},
                    RoundTripCase{"Huffman1", QkBlockKind::HUFFMAN, 1, {S}},
                    RoundTripCase{"Huffman20000", QkBlockKind::HUFFMAN, 20000, {H}},
                    RoundTripCase{"Huffman20001", QkBlockKind::HUFFMAN, 20001, {H, S}},
                    RoundTripCase{"Huffman41000", QkBlockKind::HUFFMAN, 41000, {H, H, H}},
                    RoundTripCase{"BestEmpty", QkBlockKind::BEST, 0, {}}),
    [](const auto& info) { return info.param.name; });

TEST_F(PackArchiveTest, NamesMatchCaseOnlyInPlainLetters) {
    write(datakit::qk_archive({{"face01.pcx", {1}, QkBlockKind::STORED},
                               {"\xb0\xa1.pcx", {2}, QkBlockKind::STORED},
                               {"FACE01.PCX", {3}, QkBlockKind::STORED}}));
    EXPECT_EQ(load("FACE01.PCX"), Bytes{1});  // the first of two equal names
    EXPECT_EQ(load("Face01.Pcx"), Bytes{1});
    EXPECT_EQ(load("\xb0\xa1.PCX"), Bytes{2});
    EXPECT_EQ(load("\x90\xa1.pcx"), std::nullopt);  // 0xB0 and 0x90 differ only in bit 5
    EXPECT_EQ(load("face01.pc"), std::nullopt);
    EXPECT_EQ(load("face01.pcxx"), std::nullopt);
    EXPECT_EQ(load(nullptr), std::nullopt);
}

// An absent member and a file too short for an archive are named to the player, once each.
TEST_F(PackArchiveTest, AbsentMembersAndShortFilesAreReported) {
    write(datakit::qk_archive({{"face01.pcx", {1}, QkBlockKind::STORED}}));
    testsupport::LogCapture log;
    EXPECT_EQ(load("face02.pcx"), std::nullopt);
    EXPECT_EQ(load("face02.pcx"), std::nullopt);
    EXPECT_EQ(load("face01.pcx"), Bytes{1});
    write({1, 2, 3, 4, 5, 6});
    EXPECT_EQ(load("face01.pcx"), std::nullopt);
    std::filesystem::remove("cs/cs.qk");
    EXPECT_EQ(load("face01.pcx"), std::nullopt);
    EXPECT_EQ(log.texts, (std::vector<std::string>{
                             "korvane: cs/CS.QK (cs/cs.qk): face02.pcx: not found",
                             "korvane: cs/CS.QK (cs/cs.qk): too short for an archive (6 bytes)",
                             "korvane: cs/CS.QK: not found"}));
}

TEST(PackNameCompare, EqualOnlyWhenBothEndTogether) {
    EXPECT_EQ(pack_name_compare("abc", "ABC"), 0);
    EXPECT_EQ(pack_name_compare("a_[", "A_["), 0);
    EXPECT_EQ(pack_name_compare("@", "`"), -1);  // neighbours of the letters are not folded
    EXPECT_EQ(pack_name_compare("{", "["), -1);
    EXPECT_EQ(pack_name_compare("ab", "abc"), -1);
    EXPECT_EQ(pack_name_compare("\xe9", "\xc9"), -1);
    EXPECT_EQ(pack_name_compare("", ""), 0);
}

TEST_F(PackArchiveTest, DirectoryIsWalkedInFileOrder) {
    write(datakit::qk_archive({{"b", {1}, QkBlockKind::STORED},
                               {"a", {1, 2}, QkBlockKind::STORED},
                               {"c", {}, QkBlockKind::STORED}}));
    PackArchive a;
    ASSERT_EQ(pack_open(a, "cs\\cs.qk"), 0);
    ASSERT_EQ(a.member_count, 3u);
    EXPECT_EQ(a.directory[0].name, "b");
    EXPECT_EQ(a.directory[1].name, "a");
    EXPECT_EQ(a.directory[1].name_length, 1);
    EXPECT_EQ(a.directory[1].size, 2u);
    EXPECT_EQ(pack_member_extra(a, "a"), 0u);
    EXPECT_EQ(pack_member_size(a, "none"), 0u);
    EXPECT_EQ(pack_load(a, "c"), nullptr);
    EXPECT_EQ(pack_close(a), 0);
    expect_closed(a);
    EXPECT_EQ(pack_load(a, "a"), nullptr);
    // A handle can be opened again, and opening an open handle reopens it.
    ASSERT_EQ(pack_open(a, "cs\\cs.qk"), 0);
    ASSERT_EQ(pack_open(a, "cs\\cs.qk"), 0);
    EXPECT_EQ(a.member_count, 3u);
    EXPECT_EQ(pack_open(a, "cs\\missing.qk"), -1);
    expect_closed(a);
}

// ---- Damaged archives ----

// A small archive with two members: "one" (30 bytes, stored) and "two" (45000 bytes, Huffman).
Bytes small_archive() {
    return datakit::qk_archive({{"one", mixed_data(30, 1), QkBlockKind::STORED},
                                {"two", mixed_data(45000, 2), QkBlockKind::HUFFMAN}});
}
// Offsets in small_archive: the directory starts at 7; "one" has a 3-byte name.
constexpr size_t ONE_ENTRY = 7;
constexpr size_t ONE_SIZE = ONE_ENTRY + 2 + 4 + 1 + 4;
constexpr size_t TWO_ENTRY = ONE_ENTRY + 2 + 4 + 1 + 12;
constexpr size_t ONE_DATA = TWO_ENTRY + 2 + 4 + 1 + 12;

// Every prefix of an archive: a cut directory fails to open, a cut member fails to load, and
// no load ever returns a member other than the whole one.
TEST_F(PackArchiveTest, TruncatedAnywhere) {
    const Bytes whole = small_archive();
    const Bytes two = mixed_data(45000, 2);
    for (size_t n = 0; n < whole.size(); n += (n < 200 ? 1 : 97)) {
        SCOPED_TRACE(n);
        write(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n)));
        PackArchive a;
        const int32_t opened = pack_open(a, "cs\\cs.qk");
        EXPECT_EQ(opened == 0, n >= ONE_DATA);
        if (opened != 0) {
            expect_closed(a);
            continue;
        }
        PackMember p = pack_load(a, "one");
        EXPECT_EQ(p != nullptr, n >= ONE_DATA + 3 + 30);
        p = pack_load(a, "two");
        EXPECT_EQ(p, nullptr);
    }
}

struct DamageCase {
    std::string name;
    size_t at;  // offset of the field to overwrite
    int width;  // 1, 2 or 4 bytes
    uint32_t value;
    bool opens;
    std::string told;  // what the player is told after "korvane: cs/cs.qk: "
};

class DamagedDirectory : public PackArchiveTest, public testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedDirectory, IsRefusedOrItsMemberFails) {
    const DamageCase& c = GetParam();
    Bytes b = small_archive();
    if (c.width == 1) b[c.at] = static_cast<uint8_t>(c.value);
    if (c.width == 2) put_le16(b, c.at, static_cast<uint16_t>(c.value));
    if (c.width == 4) put_le32(b, c.at, c.value);
    write(b);
    testsupport::LogCapture log;
    PackArchive a;
    const bool opened = pack_open(a, "cs\\cs.qk") == 0;
    if (opened) {
        EXPECT_EQ(pack_load(a, "one"), nullptr);
    }
    ASSERT_FALSE(log.texts.empty());
    EXPECT_EQ(log.texts[0], "korvane: cs/cs.qk: " + c.told);
    ASSERT_EQ(opened, c.opens);
    if (!c.opens) expect_closed(a);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedDirectory,
    testing::Values(
        DamageCase{"CountHuge", 3, 4, 0xFFFFFFFF, false,
                   "damaged archive directory (4294967295 members, more than the file holds)"},
        DamageCase{"CountOneTooMany", 3, 4, 3, false,
                   "damaged archive directory (entry 2 cut short or unterminated)"},
        DamageCase{"NameLengthHuge", ONE_ENTRY, 2, 0xFFFF, false,
                   "damaged archive directory (entry 0 cut short or unterminated)"},
        // The terminating zero of "one" becomes a letter.
        DamageCase{"NameUnterminated", ONE_ENTRY + 2 + 3, 1, 'x', false,
                   "damaged archive directory (entry 0 cut short or unterminated)"},
        // The name runs into the fields behind it: its zero is not where it belongs.
        DamageCase{"NameLengthIntoTheEntry", ONE_ENTRY, 2, 9, false,
                   "damaged archive directory (entry 0 cut short or unterminated)"},
        DamageCase{"SizeHuge", ONE_SIZE, 4, 0xFFFFFFFF, true,
                   "damaged archive directory (member 0 past the end of the file)"},
        DamageCase{"SizeLargerThanItsBlock", ONE_SIZE, 4, 31, true, "one: damaged"},
        DamageCase{"SizeSmallerThanItsBlock", ONE_SIZE, 4, 29, true, "one: damaged"},
        DamageCase{"OffsetPastTheEnd", ONE_SIZE + 4, 4, 0x7FFFFFF0, true,
                   "damaged archive directory (member 0 past the end of the file)"},
        DamageCase{"OffsetHuge", ONE_SIZE + 4, 4, 0xFFFFFFFF, true,
                   "damaged archive directory (member 0 past the end of the file)"},
        DamageCase{"OffsetIntoTheDirectory", ONE_SIZE + 4, 4, 3, true, "one: damaged"},
        // 30 bytes need at least one block head and one packed byte: 4 bytes left
        // before the end may hold them, 3 cannot.
        DamageCase{"OffsetFourBeforeTheEnd", ONE_SIZE + 4, 4,
                   static_cast<uint32_t>(small_archive().size() - 4), true, "one: damaged"},
        DamageCase{"OffsetThreeBeforeTheEnd", ONE_SIZE + 4, 4,
                   static_cast<uint32_t>(small_archive().size() - 3), true,
                   "damaged archive directory (member 0 past the end of the file)"}),
    [](const auto& info) { return info.param.name; });

struct BlockCase {
    std::string name;
    uint32_t size;
    Bytes blocks;
};

class DamagedBlocks : public PackArchiveTest, public testing::WithParamInterface<BlockCase> {};

TEST_P(DamagedBlocks, MemberIsNotReturned) {
    const BlockCase& c = GetParam();
    // The damaged member's blocks end the file.
    write(datakit::qk_archive_raw(
        {{"good", 3, datakit::qk_block(S, {1, 2, 3})}, {"bad", c.size, c.blocks}}));
    EXPECT_EQ(load("bad"), std::nullopt);
    EXPECT_EQ(load("good"), (Bytes{1, 2, 3}));
}

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

const Bytes full_stored = datakit::qk_block(S, Bytes(20000, 7));

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedBlocks,
    testing::Values(
        BlockCase{"UnknownMethod3", 3, datakit::qk_block(3, {1, 2, 3})},
        BlockCase{"UnknownMethod0", 3, datakit::qk_block(0, {1, 2, 3})},
        BlockCase{"PackedLengthOverLimit", 3, datakit::qk_block(S, Bytes(25001, 1))},
        BlockCase{"StoredShort", 4, datakit::qk_block(S, {1, 2, 3})},
        BlockCase{"StoredLong", 2, datakit::qk_block(S, {1, 2, 3})},
        BlockCase{"RleShort", 5, datakit::qk_block(R, {0xFE, 'a'})},
        BlockCase{"RleOverrun", 2, datakit::qk_block(R, {0xFD, 'a'})},
        BlockCase{"RleTruncatedRecord", 3, datakit::qk_block(R, {0x03, 'a'})},
        BlockCase{"HuffmanNoNodes", 3, datakit::qk_block(H, {0, 0, 0})},
        BlockCase{
            "HuffmanCycle", 1,
            datakit::qk_block(H, cat({{2, 0x01, 0x41, 0x12, 0x01, 0x01, 0x22}, Bytes(40, 0)}))},
        BlockCase{"HuffmanBitsRunOut", 9, datakit::qk_block(H, {1, 0x41, 0x42, 0x11, 0x5A})},
        BlockCase{"HuffmanTableCut", 1, datakit::qk_block(H, {4, 0x41, 0x42, 0x11})},
        // The packed length claims more bytes than the file has.
        BlockCase{"BlockCut", 3, {S, 200, 0, 1, 2, 3}}, BlockCase{"HeadCut", 3, {S, 3}},
        // A good first block does not make a partial member.
        BlockCase{"SecondBlockDamaged", 20003, cat({full_stored, datakit::qk_block(3, {1, 2, 3})})},
        BlockCase{"SecondBlockMissing", 20003, full_stored}),
    [](const auto& info) { return info.param.name; });

// A block's packed length may reach 25000 bytes: a Huffman block padded to exactly that loads,
// the same block one byte longer is refused and its member named.
TEST_F(PackArchiveTest, PackedLengthUpToTheLimitAndOnePast) {
    const Bytes codes = {1, 'A', 'B', 0x11, 0x5A};  // A B A B B A B A
    for (size_t length : {size_t{25000}, size_t{25001}}) {
        SCOPED_TRACE(length);
        Bytes packed = codes;
        packed.resize(length, 0xFF);
        write(datakit::qk_archive_raw({{"big", 8, datakit::qk_block(H, packed)},
                                       {"good", 3, datakit::qk_block(S, {1, 2, 3})}}));
        testsupport::LogCapture log;
        if (length == 25000) {
            EXPECT_EQ(load("big"), (Bytes{'A', 'B', 'A', 'B', 'B', 'A', 'B', 'A'}));
            EXPECT_TRUE(log.texts.empty());
        } else {
            EXPECT_EQ(load("big"), std::nullopt);
            EXPECT_EQ(log.texts,
                      (std::vector<std::string>{"korvane: cs/CS.QK (cs/cs.qk): big: damaged"}));
        }
        EXPECT_EQ(load("good"), (Bytes{1, 2, 3}));
    }
}

// A member count is held to what the file can hold at 16 bytes an entry (an empty name's
// entry): zero-filled entries, exactly as many as fit, then one more.
TEST_F(PackArchiveTest, CountOfEmptyEntriesUpToWhatTheFileHolds) {
    struct Case {
        uint32_t count;
        size_t entry_bytes;
        bool opens;
        std::vector<std::string> told;
    };
    const Case cases[] = {
        {3, 48, true, {}},
        {4,
         63,
         false,
         {"korvane: cs/cs.qk: damaged archive directory (4 members, more than the file holds)"}},
        {4, 64, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        Bytes b = {'Q', 'K', 0, 0, 0, 0, 0};
        put_le32(b, 3, c.count);
        b.resize(b.size() + c.entry_bytes, 0);
        write(b);
        testsupport::LogCapture log;
        PackArchive a;
        EXPECT_EQ(pack_open(a, "cs\\cs.qk") == 0, c.opens);
        EXPECT_EQ(log.texts, c.told);
    }
}

// An empty member last in the file has its offset at the file's end, which is no damage.
TEST_F(PackArchiveTest, EmptyLastMemberOpensWithoutAReport) {
    write(
        datakit::qk_archive({{"a", {1, 2}, QkBlockKind::STORED}, {"z", {}, QkBlockKind::STORED}}));
    testsupport::LogCapture log;
    PackArchive a;
    ASSERT_EQ(pack_open(a, "cs\\cs.qk"), 0);
    EXPECT_EQ(a.directory[1].offset, std::filesystem::file_size("cs/cs.qk"));
    EXPECT_TRUE(log.texts.empty());
    EXPECT_EQ(load("a"), (Bytes{1, 2}));
}

TEST_F(PackArchiveTest, MissingOrEmptyFile) {
    PackArchive a;
    EXPECT_EQ(pack_open(a, "cs\\cs.qk"), -1);
    expect_closed(a);
    EXPECT_EQ(pack_open(a, nullptr), -1);
    write({});
    EXPECT_EQ(pack_open(a, "cs\\cs.qk"), -1);
    expect_closed(a);
    write({'Q', 'K', 0, 0, 0, 0, 0});
    EXPECT_EQ(pack_open(a, "cs\\cs.qk"), 0);
    EXPECT_EQ(a.member_count, 0u);
    EXPECT_EQ(pack_load(a, "x"), nullptr);
}

}  // namespace
