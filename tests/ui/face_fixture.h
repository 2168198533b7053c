#pragma once
// Face data for the face and conversation tests: an archive "face/face.qk" with pictures
// bfp007.pcx (8 x 6) and bfp012.pcx (4 x 4) in the working directory, face-number texts for the
// current scenario, a face table in console memory and a console face file whose headers give
// position offsets.
#include <filesystem>

#include "core/core.h"
#include "core/data_prepare.h"
#include "core/emu_memory.h"
#include "datakit/pcx_writer.h"
#include "datakit/qk_writer.h"
#include "media/picture16.h"
#include "platform/byte_writer.h"
#include "test_support.h"
#include "ui/faces.h"
#include "ui/text_tables.h"
#include "window_fixture.h"

namespace uitest {

struct FaceTableEntry {
    uint16_t code;
    uint8_t face;
    uint8_t variant;
};

class FaceFixture : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        ASSERT_EQ(alloc_console_memory(), 0);
        std::filesystem::create_directories("face");
        ASSERT_TRUE(datakit::write_qk(
            "face/face.qk",
            {{"bfp007.pcx", datakit::pcx24(8, 6, datakit::Bytes(8 * 6 * 3, 0xF0))},
             {"bfp012.pcx", datakit::pcx24(4, 4, datakit::Bytes(4 * 4 * 3, 0x80))}}));
        scenario_number = 3;
        for (auto& t : face_numbers) text_string_clear(t);
        set_face_number(0, "7");
        set_face_number(1, "12");
        set_face_number(2, "7");
        set_table({{0x0005, 0, 0}, {0x0006, 1, 2}, {0x4000, 2, 0}, {0x0007, 3, 0}});
        // Face file: offsets of faces 0..3, then their headers; face 1 sits 10 right, 4 up.
        uint8_t* file = emu_work_ram + FACE_DATA_OFFSET;
        put_be32(file + 0, 64);
        put_be32(file + 4, 128);
        put_be32(file + 8, 192);
        put_be32(file + 12, 0x7FFFFFF0);  // damaged: outside the file
        file[128 + 3] = 10;
        file[128 + 4] = uint8_t(-4);
        FACE_OffsetTableSet();
        FACE_Init();
        for (auto& r : face_requests) r = {};
    }
    void TearDown() override {
        scenario_face_table = {};
        scenario_face_count = 0;
        scenario_number = 0;
        for (auto& t : face_numbers) text_string_clear(t);
        for (auto& p : face_pictures) pic_release(&p);
        free_console_memory();
        WindowFixture::TearDown();
    }
    static void put_be32(uint8_t* p, uint32_t v) { plat::ByteWriter(p, 4).be32(v); }
    static void set_face_number(int face, const char* text) {
        text_string_assign(
            face_numbers[std::size_t(scenario_number) * FACE_COLUMNS + std::size_t(face)], text);
    }
    static void set_table(std::initializer_list<FaceTableEntry> entries) {
        uint8_t* t = emu_work_ram + 0x1000;
        plat::ByteWriter w(t, 4 * entries.size());
        int n = 0;
        for (const FaceTableEntry& e : entries) {
            w.be16(e.code).u8(e.face).u8(e.variant);
            ++n;
        }
        scenario_face_table = {t, 4 * std::size_t(n)};
        scenario_face_count = uint8_t(n);
    }
    testsupport::TempWorkDir dir;
};

}  // namespace uitest
