/*
 * Checks streams that read from a block of memory, and the whole-file and name helpers beside
 * them. mf_wrap, mf_wrap_member and the open calls put a block into a free slot of the global
 * mem_files array; reading and seeking move that slot's position, and mf_close makes the slot free
 * again. The fixture closes every slot after each test, so a test may leave its streams open.
 */
#include "media/mem_file.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "media/pack_archive.h"
#include "test_support.h"

namespace {

using testsupport::PrintTo;

// The caller owns the result until a stream takes it over. A refused block is released with
// std::free, so it has to come from malloc and not from new.
uint8_t* block_of(std::initializer_list<uint8_t> bytes) {
    auto* p = static_cast<uint8_t*>(std::malloc(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), p);
    return p;
}

void write_host_file(const std::string& path, const std::string& text) {
    // A bare name such as f.bin has an empty parent path, and create_directories can fail on an
    // empty path, so the current folder stands in.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path().empty()
                                            ? "."
                                            : std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

class MemFileTest : public testing::Test {
protected:
    // The slots are global and outlive a test, and this runs even after a failed assertion, so the
    // next test starts with all of them free.
    void TearDown() override {
        for (MemFile& m : mem_files) mf_close(&m);
    }
    testsupport::TempWorkDir dir;
};

TEST_F(MemFileTest, SixteenSlotsThenNoneUntilOneIsClosed) {
    std::vector<MemFile*> open;
    for (int i = 0; i < MEM_FILE_SLOTS; ++i) {
        open.push_back(mf_wrap(block_of({1, 2, 3}), 3));
        ASSERT_EQ(open.back(), &mem_files[static_cast<size_t>(i)]);
    }
    uint8_t* spare = block_of({9});
    EXPECT_EQ(mf_wrap(spare, 1), nullptr);  // the block stays the caller's
    EXPECT_EQ(spare[0], 9);
    write_host_file("f.bin", "abc");
    EXPECT_EQ(mf_open("f.bin"), nullptr);

    // Frees a slot in the middle, so the next stream has to reuse index 5.
    EXPECT_EQ(mf_close(open[5]), 1);
    MemFile* again = mf_wrap(spare, 1);
    EXPECT_EQ(again, open[5]);
    EXPECT_STREQ(again->name, "LOGGED");
    mf_close(again);
    MemFile* file = mf_open("f.bin");
    EXPECT_EQ(file, open[5]);
}

// An archive member is taken over by a stream, or freed (the leak check of the sanitizer build
// sees a member that is neither).
TEST_F(MemFileTest, WrappedMembersAreTakenOverOrFreed) {
    struct Case {
        uint32_t size;
        bool wrapped;
    };
    for (const Case& c :
         {Case{4, true}, Case{0x7FFFFFFFu, true}, Case{0x80000000u, false}, Case{0, false}}) {
        SCOPED_TRACE(c.size);
        // The block holds four bytes whatever size is claimed, so only the first byte is read
        // back. The size has to be a positive int32_t: 0x7FFFFFFF is taken, 0x80000000 and 0 are
        // refused.
        MemFile* m = mf_wrap_member(PackMember(block_of({1, 2, 3, 4})), c.size);
        ASSERT_EQ(m != nullptr, c.wrapped);
        if (!m) continue;
        EXPECT_EQ(mf_size(m), static_cast<int32_t>(c.size));
        EXPECT_EQ(mf_getc(m), 1);
        mf_close(m);
    }
    EXPECT_EQ(mf_wrap_member(nullptr, 4), nullptr);
    for (int i = 0; i < MEM_FILE_SLOTS; ++i)
        ASSERT_NE(mf_wrap_member(PackMember(block_of({1})), 1), nullptr);
    EXPECT_EQ(mf_wrap_member(PackMember(block_of({1})), 1), nullptr);  // no slot: freed
}

TEST_F(MemFileTest, OpensGamePathsWhole) {
    // The length is given because the text begins with a zero byte and would otherwise end there.
    write_host_file("Snd/Voice01.DSF", std::string("\x00\x01\xfe\xff", 4));
    MemFile* m = mf_open_mode("snd\\voice01.dsf", "rb");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(mf_size(m), 4);
    EXPECT_STREQ(m->name, "snd\\voice01.dsf");
    EXPECT_EQ(mf_getc(m), 0x00);
    EXPECT_EQ(mf_getc(m), 0x01);
    EXPECT_EQ(mf_getc(m), 0xFE);
    EXPECT_EQ(mf_getc(m), 0xFF);
}

TEST_F(MemFileTest, RefusesWhatCannotBeAStream) {
    write_host_file("empty.bin", "");
    EXPECT_EQ(mf_open("empty.bin"), nullptr);
    EXPECT_EQ(mf_open("missing.bin"), nullptr);
    EXPECT_EQ(mf_open(nullptr), nullptr);
    EXPECT_EQ(mf_open("../outside.bin"), nullptr);
    EXPECT_EQ(mf_wrap(nullptr, 4), nullptr);
    uint8_t* b = block_of({1});
    EXPECT_EQ(mf_wrap(b, 0), nullptr);
    std::free(b);
    // A null data pointer marks a free slot, so this checks that no refused call kept one.
    for (const MemFile& m : mem_files) EXPECT_EQ(m.data, nullptr);
}

TEST_F(MemFileTest, LongPathIsCutInTheSlotName) {
    const std::string name(120, 'p');
    write_host_file(name, "x");
    MemFile* m = mf_open(name.c_str());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(std::string(m->name), name.substr(0, 99));
}

// A number as a part of a test name: "3", "Minus3", "Max", "Min".
std::string number_name(int32_t n) {
    if (n == INT32_MAX) return "Max";
    // Caught before the negation below, since -INT32_MIN does not fit an int32_t. The word Minus
    // is needed because a test name may not contain a dash.
    if (n == INT32_MIN) return "Min";
    return n < 0 ? "Minus" + std::to_string(-n) : std::to_string(n);
}

struct SeekCase {
    int32_t start;
    int32_t offset;
    int32_t origin;
    int32_t result;
    int32_t position;
};

void PrintTo(const SeekCase& c, std::ostream* os) {
    *os << "{start " << c.start << ", offset " << c.offset << ", origin " << c.origin << "}";
}

std::string seek_name(const testing::TestParamInfo<SeekCase>& info) {
    static const char* const origins[] = {"FromStart", "FromHere", "FromEnd"};
    const SeekCase& c = info.param;
    // Builds names such as At5ByMinus2FromHere. The range check keeps the unknown origin 3 from
    // indexing past the three names.
    return "At" + number_name(c.start) + "By" + number_name(c.offset) +
           (c.origin >= 0 && c.origin <= 2 ? origins[c.origin] : "FromUnknown");
}

class MemFileSeek : public MemFileTest, public testing::WithParamInterface<SeekCase> {};

TEST_P(MemFileSeek, ClampsToTheData) {
    const SeekCase& c = GetParam();
    MemFile* m = mf_wrap(block_of({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}), 10);
    ASSERT_NE(m, nullptr);
    m->position = c.start;
    EXPECT_EQ(mf_seek(m, c.offset, c.origin), c.result);
    EXPECT_EQ(mf_tell(m), c.position);
}

// Offsets from the end count from the size, 10: -3 gives 7, while 0 gives 10 and is clamped to the
// last byte, 9. In the same way 5 + 1000 becomes 9 and 0 - 1000 becomes 0. 10 + INT32_MAX does not
// fit 32 bits and must still end at 9. An unknown origin returns 0 and leaves the position alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, MemFileSeek,
    testing::Values(SeekCase{5, 3, 0, 1, 3},                            // from the start
                    SeekCase{5, 2, 1, 1, 7},                            // from the position
                    SeekCase{5, -2, 1, 1, 3}, SeekCase{5, 0, 2, 1, 9},  // end: the last byte
                    SeekCase{5, -3, 2, 1, 7}, SeekCase{5, -1000, 0, 1, 0},
                    SeekCase{5, 1000, 1, 1, 9}, SeekCase{5, INT32_MAX, 2, 1, 9},
                    SeekCase{5, INT32_MIN, 1, 1, 0}, SeekCase{5, 0, 3, 0, 5}),  // unknown origin
    seek_name);

struct ReadCase {
    int32_t position;
    int32_t element_size;
    int32_t count;
    // Counted in bytes, not in elements as with fread: size 2 and count 3 give 6.
    int32_t copied;
};

void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << "{position " << c.position << ", size " << c.element_size << ", count " << c.count
        << "}";
}

class MemFileRead : public MemFileTest, public testing::WithParamInterface<ReadCase> {};

TEST_P(MemFileRead, CopiesUpToTheEnd) {
    const ReadCase& c = GetParam();
    MemFile* m = mf_wrap(block_of({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}), 10);
    ASSERT_NE(m, nullptr);
    m->position = c.position;
    // The 0xEE filling shows where copying stopped: the byte after the last copied one must be
    // untouched. That check needs a spare byte, so a case may copy at most nine.
    std::vector<uint8_t> dest(10, 0xEE);
    EXPECT_EQ(mf_read(dest.data(), c.element_size, c.count, m), c.copied);
    EXPECT_EQ(mf_tell(m), c.position + c.copied);
    for (int i = 0; i < c.copied; ++i) EXPECT_EQ(dest[static_cast<size_t>(i)], c.position + i);
    EXPECT_EQ(dest[static_cast<size_t>(c.copied)], 0xEE);
}

// The last case asks for 0x10000 * 0x10000 = 2^32 bytes, which would wrap to 0 in 32 bits; the
// expected answer is the 9 bytes from position 1 to the end.
INSTANTIATE_TEST_SUITE_P(Cases, MemFileRead,
                         testing::Values(ReadCase{0, 1, 4, 4}, ReadCase{2, 2, 3, 6},
                                         ReadCase{6, 1, 10, 4},  // cut at the end
                                         ReadCase{10, 1, 1, 0},  // at the end
                                         ReadCase{3, 0, 5, 0}, ReadCase{3, 4, 0, 0},
                                         ReadCase{3, -1, 5, 0},
                                         ReadCase{1, 0x10000, 0x10000, 9}),  // no overflow
                         [](const testing::TestParamInfo<ReadCase>& info) {
                             const ReadCase& c = info.param;
                             return "At" + number_name(c.position) + "Size" +
                                    number_name(c.element_size) + "Count" + number_name(c.count);
                         });

TEST_F(MemFileTest, ReadAfterTheEndAndGetcAtTheEnd) {
    MemFile* m = mf_wrap(block_of({'a', 'b', 'c', 'd', 'e', 'f'}), 6);
    ASSERT_NE(m, nullptr);
    mf_seek(m, 2, 0);
    uint8_t dest[10] = {};
    EXPECT_EQ(mf_read(dest, 1, 10, m), 4);
    EXPECT_EQ(mf_read(dest, 1, 10, m), 0);
    // At the end 0 is returned, the same as for a stored zero byte, so the position is needed to
    // tell them apart. Reading does reach position 6, one past the last byte, while mf_seek stops
    // at the last byte.
    EXPECT_EQ(mf_getc(m), 0);
    EXPECT_EQ(mf_tell(m), 6);
}

TEST_F(MemFileTest, ClosedAndNullStreamsDoNothing) {
    MemFile* m = mf_wrap(block_of({1, 2}), 2);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(mf_close(m), 1);
    EXPECT_EQ(m->data, nullptr);
    uint8_t dest[2] = {7, 7};
    for (MemFile* s : {m, static_cast<MemFile*>(nullptr)}) {
        EXPECT_EQ(mf_read(dest, 1, 2, s), 0);
        EXPECT_EQ(mf_seek(s, 0, 0), 0);
        EXPECT_EQ(mf_tell(s), 0);
        EXPECT_EQ(mf_size(s), 0);
        EXPECT_EQ(mf_getc(s), 0);
    }
    EXPECT_EQ(dest[0], 7);
    EXPECT_EQ(mf_close(m), 1);
    EXPECT_EQ(mf_close(nullptr), 0);
}

TEST_F(MemFileTest, WholeFileHelpers) {
    const uint8_t bytes[] = {1, 2, 3, 4, 5};
    // The write does not create folders. Once save exists, it is found although the path spells it
    // Save.
    EXPECT_EQ(file_write_all("Save\\out.bin", bytes, 5), 0);  // no such folder
    std::filesystem::create_directory("save");
    EXPECT_EQ(file_write_all("Save\\out.bin", bytes, 5), 1);
    EXPECT_EQ(file_length("SAVE\\OUT.BIN"), 5u);
    uint8_t* back = file_read_all("save\\out.bin");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::memcmp(back, bytes, 5), 0);
    std::free(back);

    // Writing no bytes is a success that empties the file. After that its length is 0 and reading
    // it gives null, just as for a missing file, so these two calls cannot tell the cases apart.
    EXPECT_EQ(file_write_all("save\\out.bin", bytes, 0), 1);  // truncated
    EXPECT_EQ(file_length("save\\out.bin"), 0u);
    EXPECT_EQ(file_read_all("save\\out.bin"), nullptr);
    EXPECT_EQ(file_length("missing"), 0u);
    EXPECT_EQ(file_read_all("missing"), nullptr);
}

struct ExtensionCase {
    const char* name;
    const char* extension;
    const char* result;
};

class ReplaceExtension : public testing::TestWithParam<ExtensionCase> {};

TEST_P(ReplaceExtension, CutsAtTheFirstDot) {
    // The name is changed in place and may grow, as noext becomes noext.pcx, so the buffer needs
    // room for the longer text.
    char buffer[64];
    std::strcpy(buffer, GetParam().name);
    replace_extension(buffer, GetParam().extension);
    EXPECT_STREQ(buffer, GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReplaceExtension,
                         testing::Values(ExtensionCase{"face01.pcx", ".dsf", "face01.dsf"},
                                         ExtensionCase{"noext", ".pcx", "noext.pcx"},
                                         ExtensionCase{"a.b.c", ".x", "a.x"},
                                         ExtensionCase{"", ".pcx", ".pcx"}),
                         [](const testing::TestParamInfo<ExtensionCase>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             // Test names may hold only letters, digits and underscores and may
                             // not be empty, hence the replacement above and the word Empty.
                             return name.empty() ? std::string("Empty") : name;
                         });

TEST(EndsWithNocase, ComparesTheTailInEitherCase) {
    struct Case {
        const char* path;
        const char* ext;
        bool want;
    };
    // The dot belongs to the extension, so facehf is refused. An empty extension fits the path x,
    // and a null on either side gives false.
    const Case cases[] = {
        {"face.hf", ".hf", true},   {"FACE.HF", ".hf", true}, {"Face.Pcx", ".pcx", true},
        {".hf", ".hf", true},  // exactly as long as the extension
        {"hf", ".hf", false},  // one shorter
        {"face.hfx", ".hf", false}, {"facehf", ".hf", false}, {"face.hf.bak", ".hf", false},
        {"a.pcc", ".pcx", false},   {"", ".hf", false},       {"x", "", true},
        {nullptr, ".hf", false},    {"a.hf", nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ends_with_nocase(c.path, c.ext), c.want)
            << (c.path ? c.path : "null") << " " << (c.ext ? c.ext : "null");
}

}  // namespace
