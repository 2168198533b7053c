#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "datakit/pcx_writer.h"
#include "datakit/qk_writer.h"
#include "format_cases.h"
#include "media/mem_file.h"
#include "media/palette.h"
#include "media/pcx.h"
#include "media/picture16.h"
#include "media/picture8.h"
#include "media/pixel_format.h"
#include "platform/byte_reader.h"
#include "platform/byte_writer.h"
#include "platform/data_report.h"
#include "test_support.h"

namespace {

using testsupport::PrintTo;

using datakit::Bytes;

bool is565() { return red_shift == 11; }

bool all_streams_free() {
    for (const MemFile& m : mem_files)
        if (m.data) return false;
    return true;
}

// A stream over a copy of the bytes (the stream owns it).
MemFile* stream_of(const Bytes& bytes) {
    auto* data = static_cast<uint8_t*>(std::malloc(bytes.size()));
    std::memcpy(data, bytes.data(), bytes.size());
    MemFile* s = mf_wrap(data, static_cast<int32_t>(bytes.size()));
    if (!s) std::free(data);
    return s;
}

Bytes read_host_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

Bytes palette_with(std::initializer_list<std::pair<int, std::array<uint8_t, 3>>> entries) {
    Bytes pal(768, 0);
    for (const auto& [i, rgb] : entries)
        for (int c = 0; c < 3; ++c) pal[i * 3 + c] = rgb[c];
    return pal;
}

// A picture that a load must not disturb.
void fill_sentinel(Picture16& pic) {
    pic_create(&pic, 3, 2);
    for (int i = 0; i < 6; ++i) pic.pixels[i] = static_cast<uint16_t>(0x1111 * (i + 1));
    pic.x_offset = 5;
    pic.y_offset = -7;
}

void expect_sentinel(const Picture16& pic) {
    ASSERT_NE(pic.pixels, nullptr);
    EXPECT_EQ(pic.width, 3);
    EXPECT_EQ(pic.height, 2);
    EXPECT_EQ(pic.x_offset, 5);
    EXPECT_EQ(pic.y_offset, -7);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(pic.pixels[i], 0x1111 * (i + 1)) << i;
}

class PcxTest : public ::testing::TestWithParam<Format> {
protected:
    void SetUp() override { set_pixel_format(GetParam().red, GetParam().green, GetParam().blue); }
    void TearDown() override {
        EXPECT_TRUE(all_streams_free());
        set_pixel_format(0xF800, 0x07E0, 0x001F);
    }
    // Writes the PCX as a loose file and as a member of an archive.
    void put_file(const Bytes& pcx) {
        ASSERT_TRUE(datakit::write_file("pic.pcx", pcx));
        ASSERT_TRUE(
            datakit::write_qk("pics.qk", {{"FACE01.PCX", pcx, datakit::QkBlockKind::BEST}}));
    }
    testsupport::TempWorkDir dir;
};

INSTANTIATE_TEST_SUITE_P(Formats, PcxTest, ::testing::ValuesIn(pixel_format_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// How one colour comes out, per format. 8-bit colours are given as stored in the file (8 bits per
// channel) at a palette index; 24-bit colours as the three plane values.
struct ColourCase {
    const char* name;
    int index;  // palette index, or -1 for a 24-bit pixel
    uint8_t r, g, b;
    uint16_t want565, want555;
};
const ColourCase colour_cases[] = {
    {"index 0 is transparent whatever its colour", 0, 255, 255, 255, 0x0000, 0x0000},
    {"black entry stays visible", 5, 0, 0, 0, 0x0001, 0x0001},
    {"near black keeps its green on 5-6-5 only", 9, 4, 4, 4, 0x0020, 0x0001},
    {"white", 255, 255, 255, 255, 0xFFFF, 0x7FFF},
    {"pure red", 1, 255, 0, 0, 0xF800, 0x7C00},
    {"pure green", 2, 0, 255, 0, 0x07E0, 0x03E0},
    {"pure blue", 3, 0, 0, 255, 0x001F, 0x001F},
    {"mid grey", 128, 128, 128, 128, 0x8410, 0x4210},
    {"24-bit white", -1, 255, 255, 255, 0xFFFF, 0x7FFF},
    {"24-bit near black is transparent", -1, 7, 3, 7, 0x0000, 0x0000},
    {"24-bit green 4 is visible on 5-6-5 only", -1, 0, 4, 0, 0x0020, 0x0000},
    {"24-bit lowest red step", -1, 8, 0, 0, 0x0800, 0x0400},
    {"24-bit mixed", -1, 0x12, 0x34, 0x56, 0x11AA, 0x08CA},
};

TEST_P(PcxTest, ColoursConvertToTheDisplayFormat) {
    for (const ColourCase& c : colour_cases) {
        SCOPED_TRACE(c.name);
        Bytes pcx;
        if (c.index >= 0) {
            Bytes pal = palette_with({{c.index, {c.r, c.g, c.b}}});
            pcx = datakit::pcx8(
                2, 1, {static_cast<uint8_t>(c.index), static_cast<uint8_t>(c.index)}, pal);
        } else {
            pcx = datakit::pcx24(2, 1, {c.r, c.g, c.b, c.r, c.g, c.b});
        }
        put_file(pcx);
        const uint16_t want = is565() ? c.want565 : c.want555;
        Picture16 from_pack, from_file;
        pic_load_pack(&from_pack, "face01.pcx", "pics.qk");
        pic_load_pcx(&from_file, "PIC.PCX");
        for (const Picture16* p : {&from_pack, &from_file}) {
            ASSERT_NE(p->pixels, nullptr);
            ASSERT_EQ(p->width, 2);
            ASSERT_EQ(p->height, 1);
            EXPECT_EQ(p->pixels[0], want);
            EXPECT_EQ(p->pixels[1], want);
        }
    }
}

// A refused header is named to the player, from a disk file and from an archive member alike.
TEST_P(PcxTest, RefusedHeadersAreReported) {
    Bytes pal(768, 0);
    const struct {
        int at;
        uint8_t value;
        const char* told;
    } cases[] = {
        {3, 4, "not a PCX picture of 8 bits a plane (4)"},
        {65, 2, "PCX picture of 2 planes (1 or 3 are read)"},
        {65, 4, "PCX picture of 4 planes (1 or 3 are read)"},
        {-1, 0, "too short for a PCX picture"},
        // One byte short of a header and a palette.
        {-2, 0, "PCX picture without its palette"},
    };
    for (const auto& c : cases) {
        Bytes pcx = datakit::pcx8(2, 2, Bytes(4, 1), pal);
        if (c.at >= 0)
            pcx[c.at] = c.value;
        else
            pcx.resize(c.at == -1 ? 127 : 128 + 768 - 1);
        put_file(pcx);
        plat::reset_reports();
        testsupport::LogCapture log;
        Picture16 pic;
        pic_load_pcx(&pic, "pic.pcx");
        pic_load_pack(&pic, "FACE01.PCX", "pics.qk");
        EXPECT_EQ(log.texts, (std::vector<std::string>{
                                 std::string("korvane: pic.pcx: ") + c.told,
                                 std::string("korvane: pics.qk: FACE01.PCX: ") + c.told}));
        EXPECT_EQ(pic.pixels, nullptr);
    }
}

// A header and a palette with no pixel data between them is no refusal.
TEST_P(PcxTest, HeaderAndPaletteAloneAreEnough) {
    Bytes pcx = datakit::pcx8(2, 2, Bytes(4, 1), Bytes(768, 0));
    pcx.erase(pcx.begin() + 128, pcx.end() - 768);
    ASSERT_EQ(pcx.size(), 128u + 768u);
    put_file(pcx);
    testsupport::LogCapture log;
    Picture16 pic;
    pic_load_pcx(&pic, "pic.pcx");
    pic_load_pack(&pic, "FACE01.PCX", "pics.qk");
    EXPECT_TRUE(log.texts.empty());
    EXPECT_EQ(pic.width, 2);
}

TEST_P(PcxTest, LoadReplacesSizeOffsetsAndPixels) {
    Bytes idx(5 * 3);
    for (size_t i = 0; i < idx.size(); ++i) idx[i] = static_cast<uint8_t>(i + 1);
    Bytes pal(768);
    for (int i = 0; i < 768; ++i) pal[i] = static_cast<uint8_t>(i * 7);
    put_file(datakit::pcx8(5, 3, idx, pal));
    Picture16 pic;
    fill_sentinel(pic);
    pic_load_pack(&pic, "FACE01.PCX", "pics.qk");
    ASSERT_NE(pic.pixels, nullptr);
    EXPECT_EQ(pic.width, 5);
    EXPECT_EQ(pic.height, 3);
    EXPECT_EQ(pic.x_offset, 0);
    EXPECT_EQ(pic.y_offset, 0);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(pic.pixels[i], palette16[i + 1]) << i;
    // palette16 keeps the last conversion: entry 0 is always transparent.
    EXPECT_EQ(palette16[0], 0);
}

// Members whose header picks a path: 8 bits and 3 planes is 24-bit colour; anything else loads
// nothing.
struct HeaderCase {
    const char* name;
    uint8_t bits, planes;
    bool loads;
};
const HeaderCase header_cases[] = {
    {"8 bits 3 planes", 8, 3, true},  {"8 bits 4 planes", 8, 4, false},
    {"8 bits 2 planes", 8, 2, false}, {"4 bits 1 plane", 4, 1, false},
    {"1 bit 3 planes", 1, 3, false},
};

TEST_P(PcxTest, HeaderChoosesThePath) {
    for (const HeaderCase& c : header_cases) {
        SCOPED_TRACE(c.name);
        Bytes pcx = datakit::pcx24(2, 2, Bytes(12, 0xFF));
        pcx[3] = c.bits;
        pcx[65] = c.planes;
        put_file(pcx);
        Picture16 a, b;
        fill_sentinel(a);
        fill_sentinel(b);
        pic_load_pack(&a, "FACE01.PCX", "pics.qk");
        pic_load_pcx(&b, "pic.pcx");
        EXPECT_TRUE(all_streams_free());
        for (const Picture16* p : {&a, &b}) {
            if (c.loads) {
                ASSERT_NE(p->pixels, nullptr);
                EXPECT_EQ(p->width, 2);
                EXPECT_EQ(p->pixels[3], is565() ? 0xFFFF : 0x7FFF);
            } else {
                expect_sentinel(*p);
            }
        }
    }
}

TEST_P(PcxTest, MissingArchiveMemberOrFileKeepsThePicture) {
    put_file(datakit::pcx24(2, 2, Bytes(12, 0x80)));
    Picture16 pic;
    fill_sentinel(pic);
    pic_load_pack(&pic, "NOPE.PCX", "pics.qk");
    expect_sentinel(pic);
    pic_load_pack(&pic, "FACE01.PCX", "missing.qk");
    expect_sentinel(pic);
    pic_load_pcx(&pic, "missing.pcx");
    expect_sentinel(pic);
}

// 8-bit image data as the decoder reads it: one run-length stream over the whole picture.
struct RleCase {
    const char* name;
    int w, h;
    Bytes data;
    Bytes want;
};
const RleCase rle_cases[] = {
    {"0xC0 is a literal", 2, 1, {0xC0, 0x05}, {192, 5}},
    {"0xFF is a run of 63", 63, 1, {0xFF, 0x07}, Bytes(63, 7)},
    {"0xC1 is a run of one", 2, 1, {0xC1, 0xC5, 0x03}, {0xC5, 3}},
    {"runs cross rows", 3, 2, {0xC6, 0x09}, Bytes(6, 9)},
    {"a run past the end stops at the picture's end",
     3,
     2,
     {0xC5, 0x04, 0xC5, 0x08},
     {4, 4, 4, 4, 4, 8}},
    {"pixels the data does not reach are 0", 3, 2, {0x01, 0xC2, 0x02}, {1, 2, 2, 0, 0, 0}},
    {"a count as the last data byte writes nothing", 2, 1, {0x06, 0xC3}, {6, 0}},
    {"plain bytes past the end stop at the picture's end",
     3,
     2,
     {1, 2, 3, 4, 5, 6, 7, 8},
     {1, 2, 3, 4, 5, 6}},
    {"plain bytes around a run", 3, 2, {1, 2, 0xC2, 0xC9, 4, 5, 6}, {1, 2, 0xC9, 0xC9, 4, 5}},
};

Bytes raw_pcx8(int w, int h, const Bytes& data, const Bytes& palette = Bytes(768, 0x40)) {
    Bytes pcx = datakit::pcx8(w, h, Bytes(static_cast<size_t>(w) * h, 0), palette);
    Bytes out(pcx.begin(), pcx.begin() + 128);
    out.insert(out.end(), data.begin(), data.end());
    out.push_back(12);
    out.insert(out.end(), palette.begin(), palette.end());
    return out;
}

TEST_P(PcxTest, EightBitRunLengthDecoding) {
    for (const RleCase& c : rle_cases) {
        SCOPED_TRACE(c.name);
        Picture8 pic;
        // The byte 12 before the palette is image data to the decoder; drop it here so that the
        // data is exactly the case's bytes.
        Bytes pcx = raw_pcx8(c.w, c.h, c.data);
        pcx.erase(pcx.end() - 769);
        ASSERT_EQ(pcx8_decode(&pic, stream_of(pcx)), 0);
        ASSERT_EQ(pic.width, c.w);
        ASSERT_EQ(pic.height, c.h);
        EXPECT_EQ(Bytes(pic.pixels.get(), pic.pixels + c.want.size()), c.want);
    }
}

TEST_P(PcxTest, PixelsShortDataDoesNotReachAreTransparentInSixteenBits) {
    // Only the first pixel is coded; every palette entry but 0 is a visible grey.
    put_file(raw_pcx8(3, 2, {0x05}));
    Picture16 from_file, from_pack;
    pic_load_pcx(&from_file, "pic.pcx");
    pic_load_pack(&from_pack, "FACE01.PCX", "pics.qk");
    for (const Picture16* pic : {&from_file, &from_pack}) {
        ASSERT_NE(pic->pixels, nullptr);
        ASSERT_EQ(pic->width, 3);
        ASSERT_EQ(pic->height, 2);
        EXPECT_NE(pic->pixels[0], 0);
        // The byte 12 before the palette is image data: index 12 at the second pixel.
        EXPECT_EQ(pic->pixels[1], pic->pixels[0]);
        for (int i = 2; i < 6; ++i) EXPECT_EQ(pic->pixels[i], 0) << i;
    }
}

// The decoder alone, over plain bytes: the same cases, and the count it reports.
TEST(PcxCodec, UnpackFillsUpToTheCountAndReportsIt) {
    // The bytes each case writes before its data ends or its picture is full.
    const size_t written_of[] = {2, 63, 2, 6, 6, 3, 1, 6, 6};
    static_assert(std::size(written_of) == std::size(rle_cases));
    for (size_t k = 0; k < std::size(rle_cases); ++k) {
        const RleCase& c = rle_cases[k];
        SCOPED_TRACE(c.name);
        const size_t count = c.want.size();
        Bytes out(count + 1, 0xEE);
        const size_t written = pcx_unpack(c.data.data(), c.data.size(), out.data(), count);
        EXPECT_EQ(written, written_of[k]);
        for (size_t i = 0; i < written; ++i) EXPECT_EQ(out[i], c.want[i]) << i;
        for (size_t i = written; i <= count; ++i) EXPECT_EQ(out[i], 0xEE) << i;
    }
    uint8_t one = 0xEE;
    EXPECT_EQ(pcx_unpack(nullptr, 0, &one, 1), 0u);
    const uint8_t data[] = {0x05};
    EXPECT_EQ(pcx_unpack(data, 1, &one, 0), 0u);
    EXPECT_EQ(one, 0xEE);
}

// Every pixel takes its index's colour, at sizes around the eight pixels converted together.
TEST(PcxCodec, IndicesTakeThePaletteColourAtEverySize) {
    Bytes colours(768);
    for (int i = 0; i < 768; ++i) colours[i] = static_cast<uint8_t>((i * 29 + 7) % 64);
    for (int total : {1, 7, 8, 9, 15, 16, 17, 64 * 3 + 5}) {
        SCOPED_TRACE(total);
        Bytes indices(static_cast<size_t>(total));
        for (int i = 0; i < total; ++i) indices[i] = static_cast<uint8_t>(255 - i * 37);
        Picture16 pic;
        pic_from_indices(&pic, total, 1, indices.data(), colours.data());
        ASSERT_NE(pic.pixels, nullptr);
        for (int i = 0; i < total; ++i) {
            EXPECT_EQ(pic.pixels[i], palette16[indices[i]]) << i;
            EXPECT_NE(pic.pixels[i], 0) << i;
        }
    }
}

TEST(PcxCodec, UnpackRowCutsRunsAtTheRowEnd) {
    struct Case {
        const char* name;
        Bytes data;
        int width;
        bool full;
        Bytes want;       // the row
        size_t consumed;  // data bytes read
    };
    const Case cases[] = {
        {"literals", {1, 2, 3}, 3, true, {1, 2, 3}, 3},
        {"192 is a literal", {0xC0, 0xC0}, 2, true, {0xC0, 0xC0}, 2},
        {"193 is a run of one", {0xC1, 0xC5, 7}, 2, true, {0xC5, 7}, 3},
        {"run exactly to the end", {0xC3, 9}, 3, true, {9, 9, 9}, 2},
        {"run one past the end is cut", {0xC4, 9, 5}, 3, true, {9, 9, 9}, 2},
        {"run of 63 into a row of 1", {0xFF, 4}, 1, true, {4}, 2},
        {"data ends inside the row", {1, 2}, 3, false, {}, 2},
        {"data ends after a count", {1, 0xC2}, 3, false, {}, 2},
        {"width 0 reads nothing", {1}, 0, true, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plat::ByteReader in(c.data.data(), c.data.size());
        Bytes row(static_cast<size_t>(c.width) + 1, 0xEE);
        EXPECT_EQ(pcx_unpack_row(in, row.data(), c.width), c.full);
        if (c.full) {
            EXPECT_EQ(Bytes(row.begin(), row.begin() + c.width), c.want);
            EXPECT_EQ(in.pos(), c.consumed);
        }
        EXPECT_EQ(row[static_cast<size_t>(c.width)], 0xEE);  // nothing past the row
    }
}

TEST(PcxCodec, HeadFieldsLimitAndRefusals) {
    Bytes head = datakit::pcx8(3, 2, Bytes(6, 0), Bytes(768, 0));
    head.resize(128);
    EXPECT_FALSE(pcx_read_head(head.data(), 127).ok);
    const PcxHead h = pcx_read_head(head.data(), 128);
    ASSERT_TRUE(h.ok);
    EXPECT_EQ(h.width, 3);
    EXPECT_EQ(h.height, 2);
    EXPECT_EQ(h.bits_per_pixel, 8);
    EXPECT_EQ(h.planes, 1);

    struct Case {
        const char* name;
        PcxHead head;
        long size;
        const char* want;
    };
    const long whole = 128 + 768;
    const Case cases[] = {
        {"taken", {true, 8, 1, 5000, 5000}, whole, ""},
        {"24-bit is taken without a palette", {true, 8, 3, 9000, 1}, 128, ""},
        {"short", {false, 8, 1, 1, 1}, whole, "too short for a PCX picture"},
        {"4 bits", {true, 4, 1, 1, 1}, whole, "not a PCX picture of 8 bits a plane (4)"},
        {"2 planes", {true, 8, 2, 1, 1}, whole, "PCX picture of 2 planes (1 or 3 are read)"},
        {"no palette", {true, 8, 1, 1, 1}, whole - 1, "PCX picture without its palette"},
        {"wide", {true, 8, 1, 5001, 1}, whole, "PCX picture of 5001 x 1 over the size limit"},
        {"tall", {true, 8, 1, 1, 5001}, whole, "PCX picture of 1 x 5001 over the size limit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pcx_refusal(c.head, c.size), c.want);
    }
    EXPECT_FALSE(pcx_over_limit({true, 8, 1, 5000, 5000}));
    EXPECT_TRUE(pcx_over_limit({true, 8, 1, 5001, 5000}));
    EXPECT_TRUE(pcx_over_limit({true, 8, 1, 5000, 5001}));
}

TEST(PcxCodec, EightBitWriteRefusesMissingInput) {
    testsupport::TempWorkDir dir;
    const uint8_t indices[4] = {1, 2, 3, 4};
    const Bytes colours(768, 1);
    EXPECT_EQ(pcx8_write(nullptr, 2, 2, indices, colours.data()), -1);
    EXPECT_EQ(pcx8_write("a.pcx", 2, 2, nullptr, colours.data()), -1);
    EXPECT_EQ(pcx8_write("a.pcx", 0, 2, indices, colours.data()), -1);
    EXPECT_EQ(pcx8_write("a.pcx", 2, 0, indices, colours.data()), -1);
    EXPECT_EQ(pcx8_write("a.pcx", 2, 2, indices, nullptr), -1);
    EXPECT_EQ(read_host_file("a.pcx").size(), 0u);
    ASSERT_EQ(pcx8_write("a.pcx", 2, 2, indices, colours.data()), 0);
    const Bytes file = read_host_file("a.pcx");
    ASSERT_EQ(file.size(), 128u + 4 + 1 + 768);
    EXPECT_EQ(Bytes(file.begin() + 128, file.begin() + 133), (Bytes{1, 2, 3, 4, 12}));
    EXPECT_EQ(file.back(), 4);  // 6-bit 1 stored as 4
}

TEST(PcxWriter, RowRunLengthCoding) {
    struct Case {
        const char* name;
        Bytes row;
        Bytes want;
    };
    const Case cases[] = {
        {"64 equal bytes", Bytes(64, 0x10), {0xFF, 0x10, 0x10}},
        {"single high byte", {0xC5}, {0xC1, 0xC5}},
        {"single 0xC0", {0xC0}, {0xC1, 0xC0}},
        {"single low byte", {0x10}, {0x10}},
        {"mixed", {1, 1, 2, 0xC0, 0xC0, 3}, {0xC2, 1, 2, 0xC2, 0xC0, 3}},
        {"126 equal bytes", Bytes(126, 0), {0xFF, 0, 0xFF, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::FILE* f = std::tmpfile();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(pcx_encode_row(c.row.data(), static_cast<int>(c.row.size()), f),
                  static_cast<int>(c.want.size()));
        std::rewind(f);
        Bytes got(c.want.size() + 4);
        got.resize(std::fread(got.data(), 1, got.size(), f));
        std::fclose(f);
        EXPECT_EQ(got, c.want);
        // The datakit writer codes rows the same way.
        Bytes dk;
        datakit::pcx_pack_row(c.row.data(), static_cast<int>(c.row.size()), dk);
        EXPECT_EQ(dk, c.want);
    }
    std::FILE* f = std::tmpfile();
    EXPECT_EQ(pcx_put_run(5, 0, f), 0);
    EXPECT_EQ(pcx_put_run(5, 64, f), 0);
    EXPECT_EQ(pcx_put_run(5, 1, f), 1);
    EXPECT_EQ(pcx_put_run(5, 2, f), 2);
    std::fclose(f);
}

TEST_P(PcxTest, ScreenshotHeaderAndRoundTrip) {
    Picture16 shot;
    pic_create(&shot, 640, 448);
    const uint16_t mask = static_cast<uint16_t>(red_mask | green_mask | blue_mask);
    for (int i = 0; i < 640 * 448; ++i)
        shot.pixels[i] = static_cast<uint16_t>((i * 2654435761u >> 7) & mask);
    shot.pixels[0] = 0;
    pic_save_pcx24(&shot, "kvc000.pcx");
    Bytes file = read_host_file((dir.path / "kvc000.pcx").string());
    ASSERT_GE(file.size(), 128u);
    auto u16 = [&](int at) {
        return static_cast<int>(plat::ByteReader(file, static_cast<size_t>(at)).le16());
    };
    EXPECT_EQ(file[0], 10);
    EXPECT_EQ(file[1], 5);
    EXPECT_EQ(file[2], 1);
    EXPECT_EQ(file[3], 8);
    EXPECT_EQ(u16(4), 0);
    EXPECT_EQ(u16(6), 0);
    EXPECT_EQ(u16(8), 639);
    EXPECT_EQ(u16(10), 447);
    EXPECT_EQ(u16(12), 640);
    EXPECT_EQ(u16(14), 448);
    EXPECT_EQ(file[65], 3);
    EXPECT_EQ(u16(66), 640);
    EXPECT_EQ(u16(68), 0);

    Picture16 back;
    pic_load_pcx(&back, "kvc000.pcx");
    ASSERT_NE(back.pixels, nullptr);
    ASSERT_EQ(back.width, 640);
    ASSERT_EQ(back.height, 448);
    EXPECT_EQ(std::memcmp(back.pixels, shot.pixels, 640 * 448 * 2), 0);
}

// A screenshot that cannot be created says so, once, on standard error and in the log sink.
TEST_P(PcxTest, AScreenshotThatCannotBeWrittenIsReported) {
    Picture16 shot;
    pic_create(&shot, 4, 2);
    std::filesystem::create_directory(dir.path / "kvc007.pcx");  // a directory in the file's place
    plat::reset_reports();
    testsupport::LogCapture log;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(pic_save_pcx24(&shot, "kvc007.pcx"));
    EXPECT_FALSE(pic_save_pcx24(&shot, "kvc007.pcx"));
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(printed, "korvane: cannot write kvc007.pcx: Is a directory\n");
    EXPECT_TRUE(log.contains("korvane: cannot write kvc007.pcx: Is a directory"));
    EXPECT_TRUE(pic_save_pcx24(&shot, "kvc008.pcx"));
}

TEST_P(PcxTest, SavingAnEmptyPictureWritesNothing) {
    Picture16 pic;
    EXPECT_FALSE(pic_save_pcx24(&pic, "empty.pcx"));
    EXPECT_FALSE(std::filesystem::exists(dir.path / "empty.pcx"));
}

// Outside input that is refused or cut. "Unchanged" keeps the picture as it was, "Empty" leaves it
// 0 x 0 without pixels (an 8-bit picture over the size limit).
enum class Outcome { UNCHANGED, EMPTY };
struct BadCase {
    const char* name;
    std::function<Bytes()> make;
    Outcome outcome;
};

Bytes good8() { return datakit::pcx8(4, 3, Bytes(12, 7), Bytes(768, 200)); }
Bytes good24() {
    Bytes rgb(4 * 3 * 3);
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i * 20 + 9);
    return datakit::pcx24(4, 3, rgb);
}
Bytes cut(Bytes b, size_t n) {
    b.resize(n);
    return b;
}
Bytes with_u16(Bytes b, size_t at, int v) {
    plat::ByteWriter(std::span(b), at).le16(static_cast<uint16_t>(v));
    return b;
}

const BadCase bad_cases[] = {
    {"8-bit shorter than its header", [] { return cut(good8(), 60); }, Outcome::UNCHANGED},
    {"8-bit ends before byte 65", [] { return cut(good8(), 20); }, Outcome::UNCHANGED},
    {"8-bit shorter than its palette", [] { return cut(good8(), 128 + 700); }, Outcome::UNCHANGED},
    {"8-bit width over the limit", [] { return with_u16(good8(), 8, 5000); }, Outcome::EMPTY},
    {"8-bit height over the limit", [] { return with_u16(good8(), 10, 65535); }, Outcome::EMPTY},
    {"24-bit shorter than its header", [] { return cut(good24(), 127); }, Outcome::UNCHANGED},
    {"24-bit header alone", [] { return cut(good24(), 128); }, Outcome::UNCHANGED},
    {"24-bit ends early", [] { return cut(good24(), good24().size() - 3); }, Outcome::UNCHANGED},
    {"24-bit ends between a count and its value",
     [] {
         Bytes b = cut(datakit::pcx24(2, 1, Bytes(6, 0xF0)), 128 + 5);
         return b;
     },
     Outcome::UNCHANGED},
    {"24-bit width over the limit", [] { return with_u16(good24(), 8, 5000); }, Outcome::UNCHANGED},
    {"24-bit height over the limit", [] { return with_u16(good24(), 10, 65535); },
     Outcome::UNCHANGED},
    {"24-bit huge size claimed by a short file",
     [] { return with_u16(with_u16(good24(), 8, 4999), 10, 4999); }, Outcome::UNCHANGED},
};

TEST_P(PcxTest, BadInputIsRefusedWithoutTouchingMemoryOutside) {
    for (const BadCase& c : bad_cases) {
        SCOPED_TRACE(c.name);
        put_file(c.make());
        Picture16 a, b;
        fill_sentinel(a);
        fill_sentinel(b);
        pic_load_pack(&a, "FACE01.PCX", "pics.qk");
        pic_load_pcx(&b, "pic.pcx");
        EXPECT_TRUE(all_streams_free());
        for (const Picture16* p : {&a, &b}) {
            if (c.outcome == Outcome::UNCHANGED) {
                expect_sentinel(*p);
            } else {
                EXPECT_EQ(p->pixels, nullptr);
                EXPECT_EQ(p->width, 0);
                EXPECT_EQ(p->height, 0);
            }
        }
    }
}

TEST_P(PcxTest, SizeLimitIsInclusive) {
    put_file(datakit::pcx24(5000, 1, Bytes(5000 * 3, 0xFF)));
    Picture16 pic;
    pic_load_pack(&pic, "FACE01.PCX", "pics.qk");
    ASSERT_NE(pic.pixels, nullptr);
    EXPECT_EQ(pic.width, 5000);
    EXPECT_EQ(pic.pixels[4999], is565() ? 0xFFFF : 0x7FFF);
    put_file(datakit::pcx8(1, 5000, Bytes(5000, 1), Bytes(768, 0xFF)));
    pic_load_pcx(&pic, "pic.pcx");
    ASSERT_NE(pic.pixels, nullptr);
    EXPECT_EQ(pic.height, 5000);
}

TEST_P(PcxTest, TwentyFourBitRunCrossingItsRowIsCut) {
    // 4 x 2 pictures in which one plane row claims a run longer than the row: the run ends at the
    // row's end and the next byte starts the next plane row. Row 0 is (0xF8, 0x80, 0x08), row 1
    // (0x08, 0x10, 0xF8).
    struct Case {
        const char* name;
        Bytes data;
    };
    const Case cases[] = {
        {"first red row", {0xC6, 0xF8, 0xC4, 0x80, 0xC4, 0x08, 0xC4, 0x08, 0xC4, 0x10, 0xC4, 0xF8}},
        {"last blue row runs past the picture",
         {0xC4, 0xF8, 0xC4, 0x80, 0xC4, 0x08, 0xC4, 0x08, 0xC4, 0x10, 0xFF, 0xF8}},
        {"last red row runs one past",
         {0xC4, 0xF8, 0xC4, 0x80, 0xC4, 0x08, 0xC5, 0x08, 0xC4, 0x10, 0xC4, 0xF8}},
        {"last blue row runs one past",
         {0xC4, 0xF8, 0xC4, 0x80, 0xC4, 0x08, 0xC4, 0x08, 0xC4, 0x10, 0xC5, 0xF8}},
    };
    const uint16_t row0 = is565() ? 0xFC01 : 0x7E01;
    const uint16_t row1 = is565() ? 0x089F : 0x045F;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes pcx = datakit::pcx24(4, 2, Bytes(24, 0));
        pcx.resize(128);
        pcx.insert(pcx.end(), c.data.begin(), c.data.end());
        put_file(pcx);
        Picture16 pic;
        pic_load_pack(&pic, "FACE01.PCX", "pics.qk");
        ASSERT_NE(pic.pixels, nullptr);
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(pic.pixels[x], row0) << x;
            EXPECT_EQ(pic.pixels[4 + x], row1) << x;
        }
    }
}

// In 24-bit data a byte of 192 is a value, 193 the shortest run (one pixel).
TEST_P(PcxTest, TwentyFourBitByte192IsAValue) {
    Bytes pcx = datakit::pcx24(2, 1, Bytes(6, 0));
    pcx.resize(128);
    for (uint8_t b : {0xC0, 0xC1, 0xC0, 0x00, 0x00, 0x00, 0x00}) pcx.push_back(b);
    put_file(pcx);
    Picture16 pic;
    pic_load_pack(&pic, "FACE01.PCX", "pics.qk");
    ASSERT_NE(pic.pixels, nullptr);
    EXPECT_EQ(pic.pixels[0], static_cast<uint16_t>((0xC0 >> 3) << red_shift));
    EXPECT_EQ(pic.pixels[1], static_cast<uint16_t>((0xC0 >> 3) << red_shift));
}

TEST_P(PcxTest, EightBitDecoderRefusals) {
    Picture8 pic;
    EXPECT_EQ(pcx8_decode(&pic, nullptr), -1);
    EXPECT_EQ(pcx8_decode(&pic, stream_of(cut(good8(), 500))), -1);
    EXPECT_EQ(pic.pixels, nullptr);
    EXPECT_EQ(pcx8_decode(&pic, stream_of(with_u16(good8(), 8, 5000))), -1);
    EXPECT_EQ(pic.pixels, nullptr);
    EXPECT_EQ(pcx8_decode(&pic, stream_of(good8())), 0);
    EXPECT_EQ(pic.width, 4);
    // A 24-bit stream given no stream does nothing.
    Picture16 p16;
    fill_sentinel(p16);
    pcx24_decode(&p16, nullptr);
    expect_sentinel(p16);
}

TEST_P(PcxTest, FromIndexedTakesSizeAndOffsets) {
    Picture8 src;
    pic8_create(&src, 2, 2);
    src.pixels[1] = 1;
    src.pixels[2] = 2;
    src.x_offset = -3;
    src.y_offset = 4;
    uint8_t colours[768] = {};
    colours[3] = 63;  // entry 1 red
    colours[8] = 63;  // entry 2 blue
    Picture16 dst;
    pic_from_indexed(&dst, &src, colours);
    ASSERT_NE(dst.pixels, nullptr);
    EXPECT_EQ(dst.x_offset, -3);
    EXPECT_EQ(dst.y_offset, 4);
    EXPECT_EQ(dst.pixels[0], 0);
    EXPECT_EQ(dst.pixels[1], static_cast<uint16_t>(31 << red_shift));
    EXPECT_EQ(dst.pixels[2], 31);
    EXPECT_EQ(dst.pixels[3], 0);
}

TEST_P(PcxTest, EightBitSaveRoundTrip) {
    Picture8 src;
    pic8_create(&src, 7, 5);
    for (int i = 0; i < 35; ++i) src.pixels[i] = static_cast<uint8_t>(i * 37 % 256);
    Palette pal;
    for (int i = 0; i < 768; ++i) pal.colours[i] = static_cast<uint8_t>(i % 64);
    ASSERT_EQ(pcx8_save("p8.pcx", &src, &pal), 0);
    Bytes file = read_host_file((dir.path / "p8.pcx").string());
    ASSERT_GT(file.size(), 128u + 769u);
    EXPECT_EQ(file[65], 1);
    EXPECT_EQ(file[file.size() - 769], 12);
    for (int i = 0; i < 768; ++i) ASSERT_EQ(file[file.size() - 768 + i], (i % 64) << 2) << i;
    Picture8 back;
    ASSERT_EQ(pcx8_load_file(&back, "p8.pcx"), 0);
    ASSERT_EQ(back.width, 7);
    ASSERT_EQ(back.height, 5);
    EXPECT_EQ(std::memcmp(back.pixels, src.pixels, 35), 0);
    EXPECT_EQ(pcx8_save("nodir/p8.pcx", &src, &pal), -1);
}

// ---- Against a real encoder ----

bool have_convert() { return std::filesystem::exists("/usr/bin/convert"); }

bool run(const std::string& cmd) { return std::system((cmd + " >/dev/null 2>&1").c_str()) == 0; }

// A PPM of pseudo-random colours with some flat runs, so that the encoder writes runs too.
void write_ppm(const std::string& path, int w, int h, uint32_t seed) {
    Bytes out;
    std::string head = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    out.insert(out.end(), head.begin(), head.end());
    uint32_t s = seed;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (x % 9 < 4) s = s * 1103515245u + 12345u;
            out.push_back(static_cast<uint8_t>(s >> 24));
            out.push_back(static_cast<uint8_t>(s >> 16));
            out.push_back(static_cast<uint8_t>(s >> 8));
        }
    ASSERT_TRUE(datakit::write_file(path, out));
}

uint16_t expect24(uint8_t r, uint8_t g, uint8_t b) {
    return static_cast<uint16_t>(((r >> 3) << red_shift) |
                                 ((g >> (is565() ? 2 : 3)) << green_shift) | (b >> 3));
}

TEST_P(PcxTest, ImageMagickTwentyFourBitFilesDecodeToItsPixels) {
    if (!have_convert()) GTEST_SKIP() << "ImageMagick convert is not installed";
    for (auto [w, h] : {std::pair{37, 23}, std::pair{64, 16}, std::pair{1, 5}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        write_ppm("src.ppm", w, h, static_cast<uint32_t>(w * 1000 + h));
        ASSERT_TRUE(run("/usr/bin/convert src.ppm -type TrueColor PCX:im24.pcx"));
        ASSERT_TRUE(run("/usr/bin/convert im24.pcx rgb:im24.raw"));
        Bytes pcx = read_host_file("im24.pcx");
        ASSERT_GE(pcx.size(), 128u);
        ASSERT_EQ(pcx[65], 3);
        Bytes raw = read_host_file("im24.raw");
        ASSERT_EQ(raw.size(), static_cast<size_t>(w) * h * 3);
        Picture16 pic;
        pic_load_pcx(&pic, "im24.pcx");
        ASSERT_NE(pic.pixels, nullptr);
        ASSERT_EQ(pic.width, w);
        ASSERT_EQ(pic.height, h);
        int bad = 0;
        for (int i = 0; i < w * h; ++i)
            if (pic.pixels[i] != expect24(raw[i * 3], raw[i * 3 + 1], raw[i * 3 + 2])) ++bad;
        EXPECT_EQ(bad, 0);
    }
}

TEST_P(PcxTest, ImageMagickEightBitFilesDecodeToItsPixels) {
    if (!have_convert()) GTEST_SKIP() << "ImageMagick convert is not installed";
    for (auto [w, h] : {std::pair{41, 19}, std::pair{128, 3}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        write_ppm("src.ppm", w, h, static_cast<uint32_t>(w + h * 77));
        ASSERT_TRUE(run("/usr/bin/convert src.ppm -colors 200 -type Palette PCX:im8.pcx"));
        ASSERT_TRUE(run("/usr/bin/convert im8.pcx rgb:im8.raw"));
        Bytes pcx = read_host_file("im8.pcx");
        ASSERT_GE(pcx.size(), 128u + 768u);
        ASSERT_EQ(pcx[3], 8);
        ASSERT_EQ(pcx[65], 1);
        Bytes raw = read_host_file("im8.raw");
        ASSERT_EQ(raw.size(), static_cast<size_t>(w) * h * 3);
        const uint8_t* file_pal = pcx.data() + pcx.size() - 768;

        // The indices, looked up in the file's palette, give the colours ImageMagick reports.
        Picture8 idx;
        ASSERT_EQ(pcx8_load_file(&idx, "im8.pcx"), 0);
        ASSERT_EQ(idx.width, w);
        ASSERT_EQ(idx.height, h);
        Picture16 pic;
        pic_load_pcx(&pic, "im8.pcx");
        ASSERT_NE(pic.pixels, nullptr);
        int bad_index = 0, bad_pixel = 0;
        for (int i = 0; i < w * h; ++i) {
            const uint8_t* want = raw.data() + i * 3;
            const uint8_t* got = file_pal + idx.pixels[i] * 3;
            if (std::memcmp(want, got, 3) != 0) ++bad_index;
            int r = (want[0] >> 2) >> 1, g = is565() ? want[1] >> 2 : (want[1] >> 2) >> 1,
                b = (want[2] >> 2) >> 1;
            if (r == 0 && g == 0 && b == 0) b = 1;
            uint16_t expect =
                idx.pixels[i] == 0
                    ? 0
                    : static_cast<uint16_t>((r << red_shift) | (g << green_shift) | b);
            if (pic.pixels[i] != expect) ++bad_pixel;
        }
        EXPECT_EQ(bad_index, 0);
        EXPECT_EQ(bad_pixel, 0);
    }
}

TEST_P(PcxTest, ScreenshotsReadBackInImageMagick) {
    if (!have_convert()) GTEST_SKIP() << "ImageMagick convert is not installed";
    for (auto [w, h] : {std::pair{640, 448}, std::pair{33, 7}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        Picture16 shot;
        pic_create(&shot, w, h);
        const uint16_t mask = static_cast<uint16_t>(red_mask | green_mask | blue_mask);
        for (int i = 0; i < w * h; ++i)
            shot.pixels[i] = static_cast<uint16_t>(((i / 5) * 2654435761u >> 9) & mask);
        pic_save_pcx24(&shot, "kvc001.pcx");
        ASSERT_TRUE(run("/usr/bin/convert kvc001.pcx rgb:shot.raw"));
        Bytes raw = read_host_file("shot.raw");
        ASSERT_EQ(raw.size(), static_cast<size_t>(w) * h * 3);
        const int green_up = is565() ? 2 : 3;
        int bad = 0;
        for (int i = 0; i < w * h; ++i) {
            uint16_t p = shot.pixels[i];
            uint8_t r = static_cast<uint8_t>(((p & red_mask) >> red_shift) << 3);
            uint8_t g = static_cast<uint8_t>(((p & green_mask) >> green_shift) << green_up);
            uint8_t b = static_cast<uint8_t>((p & blue_mask) << 3);
            if (raw[i * 3] != r || raw[i * 3 + 1] != g || raw[i * 3 + 2] != b) ++bad;
        }
        EXPECT_EQ(bad, 0);
    }
}

TEST_P(PcxTest, DatakitWritersAgreeWithImageMagick) {
    if (!have_convert()) GTEST_SKIP() << "ImageMagick convert is not installed";
    const int w = 29, h = 11;
    Bytes rgb(static_cast<size_t>(w) * h * 3);
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>((i / 4) * 53);
    ASSERT_TRUE(datakit::write_file("dk24.pcx", datakit::pcx24(w, h, rgb)));
    ASSERT_TRUE(run("/usr/bin/convert dk24.pcx rgb:dk24.raw"));
    EXPECT_EQ(read_host_file("dk24.raw"), rgb);

    Bytes idx(static_cast<size_t>(w) * h), pal(768);
    for (size_t i = 0; i < idx.size(); ++i) idx[i] = static_cast<uint8_t>((i / 3) * 11);
    for (int i = 0; i < 768; ++i) pal[i] = static_cast<uint8_t>(i * 13);
    ASSERT_TRUE(datakit::write_file("dk8.pcx", datakit::pcx8(w, h, idx, pal)));
    ASSERT_TRUE(run("/usr/bin/convert dk8.pcx rgb:dk8.raw"));
    Bytes raw = read_host_file("dk8.raw");
    ASSERT_EQ(raw.size(), idx.size() * 3);
    for (size_t i = 0; i < idx.size(); ++i)
        for (int c = 0; c < 3; ++c) ASSERT_EQ(raw[i * 3 + c], pal[idx[i] * 3 + c]) << i;
}

}  // namespace
