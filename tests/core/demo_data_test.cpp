// The demo data set holds what the boot and title read, in forms the readers accept.
#include <gtest/gtest.h>

#include "core/core.h"
#include "demo_data.h"
#include "media/media.h"
#include "ui/ui.h"
#include "test_support.h"

namespace {

class DemoData : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(demo::write_demo_data("."));
        ASSERT_EQ(alloc_console_memory(), 0);
        DLOAD_Reset(0);
    }
    void TearDown() override { free_console_memory(); }
    testsupport::TempWorkDir dir;
};

}  // namespace

TEST_F(DemoData, BootAndTitleLoadsFindEveryFile) {
    testsupport::LogCapture log;
    for (int kind : {LOAD_FONT, LOAD_SYSWIN, LOAD_ANIME, LOAD_BANK0_HALF1, LOAD_FNT_SYS, LOAD_TITLE, LOAD_ENDING,
                     LOAD_BANK0_HALF2}) DLOAD_Request(kind);
    int calls = 0;
    while (DLOAD_main() == 0 && calls < 100) ++calls;
    EXPECT_LT(calls, 100);
    for (const auto& t : log.texts) {
        EXPECT_EQ(t.find("not opened"), std::string::npos) << t;
    }
    EXPECT_FALSE(syswin_pointer(0).empty());
    EXPECT_FALSE(anime_pointer(90).empty());
    EXPECT_FALSE(system_data_pointers[30].empty());
}

TEST_F(DemoData, PicturesHaveTheCellGeometryTheBanksCut) {
    struct Case {
        const char* archive;
        const char* member;
        int width, height;
    } cases[] = {
        {"cs\\cs.qk", "cur.pcx", 12 * 32, 32},   {"cs\\cs.qk", "win.pcx", 9 * 16, 16},
        {"cs\\cs.qk", "hpnum.pcx", 160, 16},     {"cs\\cs.qk", "movemode.pcx", 48, 16},
        {"cs\\cs.qk", "box.pcx", 32, 8},         {"cs\\cs.qk", "cit.pcx", 14 * 32, 32},
        {"cs\\cs.qk", "flag.pcx", 8 * 32, 32},   {"cs\\cs.qk", "bomb.pcx", 7 * 64, 64},
        {"cs\\cs.qk", "hm.pcx", 320, 48},        {"cs\\cs.qk", "mc.pcx", 5 * 46, 46},
        {"cs\\cs.qk", "font2.pcx", 256, 256},    {"cs\\cs.qk", "area3.pcx", 256, 48},
        {"cs\\cs.qk", "exitq.pcx", 360, 40},     {"cs\\cs.qk", "exita.pcx", 160, 100},
        {"fs\\fs.qk", "logo.pcx", 640, 448},     {"fs\\fs.qk", "uxlogo.pcx", 640, 448},
        {"fs\\fs.qk", "title.pcx", 640, 448},    {"oped\\oped.qk", "19.pcx", 640, 448},
        {"mao\\stg05.qk", "spr08.pcx", 96, 64},
    };
    for (const auto& c : cases) {
        Picture16 pic;
        pic_load_pack(&pic, c.member, c.archive);
        EXPECT_EQ(pic.width, c.width) << c.member;
        EXPECT_EQ(pic.height, c.height) << c.member;
        EXPECT_FALSE(pic.empty()) << c.member;
    }
    Picture16 font;
    pic_load_pcx(&font, "FONT.PCX");
    EXPECT_EQ(font.width, 128);
}

TEST_F(DemoData, NameTablesFillTheCharacterClassTroopAndFaceTexts) {
    ASSERT_EQ(load_sname_table("tdt\\gt\\sname.tdt"), 0);
    ASSERT_EQ(load_cname_table("tdt\\gt\\cname.tdt"), 0);
    ASSERT_EQ(load_yname_table("tdt\\gt\\yname.tdt"), 0);
    load_face_texts();
    // Code page 949 bytes of the first hero's name and of the first class and troop names.
    EXPECT_STREQ(character_names[0].text(), "\xbe\xc6\xb8\xb0");
    EXPECT_STREQ(character_names[19].text(), "\xc0\xfb\xc0\xe5 1");
    EXPECT_NE(class_names[235].text(), nullptr);
    EXPECT_NE(troop_type_names[167].text(), nullptr);
    EXPECT_STREQ(face_numbers[124 * FACE_COLUMNS + 7].text(), "7");
}
