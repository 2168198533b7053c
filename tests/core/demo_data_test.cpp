// The demo data set holds what the boot and title read, in forms the readers accept.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "combat/item_store.h"
#include "core/core.h"
#include "core/data_loader.h"
#include "core/data_prepare.h"
#include "core/emu_memory.h"
#include "core/event_actions_messages.h"
#include "core/event_interpreter.h"
#include "datakit/tdt_writer.h"
#include "demo_data.h"
#include "globals_snapshot.h"
#include "media/picture16.h"
#include "test_support.h"
#include "ui/conversation.h"
#include "ui/info_window.h"
#include "ui/text_tables.h"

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
    for (int kind : {LOAD_FONT, LOAD_SYSWIN, LOAD_ANIME, LOAD_BANK0_HALF1, LOAD_FNT_SYS, LOAD_TITLE,
                     LOAD_ENDING, LOAD_BANK0_HALF2})
        DLOAD_Request(kind);
    int calls = 0;
    while (DLOAD_main() == 0 && calls < 100) ++calls;
    EXPECT_LT(calls, 100);
    for (const auto& t : log.texts) {
        EXPECT_EQ(t.find("not opened"), std::string::npos) << t;
    }
    EXPECT_FALSE(syswin_pointer(0).empty());
    EXPECT_FALSE(anime_pointer(90).empty());
    EXPECT_FALSE(system_data_pointers[30].empty());
    // The program overlay names the information window's descriptions of spells and skills.
    char text[100];
    std::string want;
    ASSERT_TRUE(datakit::utf8_to_cp949("주문 1의 설명", want));
    info_description(0, text, sizeof text);
    EXPECT_EQ(text, want);
    ASSERT_TRUE(datakit::utf8_to_cp949("특기 1의 설명", want));
    info_description(INFO_SECOND_GROUP, text, sizeof text);
    EXPECT_EQ(text, want);
}

TEST_F(DemoData, PicturesHaveTheCellGeometryTheBanksCut) {
    struct Case {
        const char* archive;
        const char* member;
        int width, height;
    } cases[] = {
        {"cs\\cs.qk", "cur.pcx", 12 * 32, 32},
        {"cs\\cs.qk", "win.pcx", 9 * 16, 16},
        {"cs\\cs.qk", "hpnum.pcx", 160, 16},
        {"cs\\cs.qk", "movemode.pcx", 48, 16},
        {"cs\\cs.qk", "box.pcx", 32, 8},
        {"cs\\cs.qk", "cit.pcx", 14 * 32, 32},
        {"cs\\cs.qk", "flag.pcx", 8 * 32, 32},
        {"cs\\cs.qk", "bomb.pcx", 7 * 64, 64},
        {"cs\\cs.qk", "hm.pcx", 320, 48},
        {"cs\\cs.qk", "mc.pcx", 5 * 46, 46},
        {"cs\\cs.qk", "font2.pcx", 256, 256},
        {"cs\\cs.qk", "area3.pcx", 256, 48},
        {"cs\\cs.qk", "exitq.pcx", 360, 40},
        {"cs\\cs.qk", "exita.pcx", 160, 100},
        {"fs\\fs.qk", "logo.pcx", 640, 448},
        {"fs\\fs.qk", "uxlogo.pcx", 640, 448},
        {"fs\\fs.qk", "title.pcx", 640, 448},
        {"oped\\oped.qk", "19.pcx", 640, 448},
        {"mao\\stg05.qk", "spr08.pcx", 96, 64},
        // Effect pictures take the size of their sprite entry, first and last included.
        {"mgsp\\mgsp.qk", "000.pcx", 32, 32},
        {"mgsp\\mgsp.qk", "244.pcx", 128, 128},
        {"mgsp\\mgsp.qk", "242.pcx", 8, 128},
        {"mgsp\\mgsp.qk", "311.pcx", 16, 8},
        {"mgsp\\mgsp.qk", "312.pcx", 16, 40},
        {"mgsp\\mgsp.qk", "335.pcx", 64, 32},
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

namespace {

// Every message is read at once; closing leaves no window.
uint16_t demo_talk(TalkRecord*, uint8_t mode) { return mode >= 2 ? 1 : 2; }
int demo_select(TalkRecord*, uint8_t* answer) {
    *answer = 1;  // no
    return 1;
}

}  // namespace

TEST_F(DemoData, TheFirstScenarioTellsItsStory) {
    testsupport::GlobalsSnapshot saved;
    saved.keep(scenario_number);
    saved.keep(scenario_part);
    saved.keep(game_flags);
    saved.keep(event_window_ops);
    saved.keep(item_store);
    // The empty store a new game begins with: the supplies the talk hands out go into it.
    for (ItemStoreEntry& e : item_store) e = {ITEM_STORE_EMPTY, ITEM_NO_OWNER};
    scenario_number = 1;
    scenario_part = 0;
    event_window_ops.talk_main = demo_talk;
    event_window_ops.talk_select = demo_select;
    event_window_ops.name_input = [] { return 1; };  // the name confirmed at once
    DLOAD_Request(LOAD_SCENARIO);
    int calls = 0;
    while (DLOAD_main() == 0 && calls < 100) ++calls;
    ASSERT_FALSE(event_table.empty());
    EVT_Reset(1);
    std::memset(game_flags, 0, sizeof(game_flags));
    game_flags[100 / 8] = 1 << (100 % 8);
    int frames = 1;
    while (EVT_Run(0) == 0 && frames < 500) ++frames;
    EXPECT_LT(frames, 500);
    // Two messages and the question were shown; the answer "no" clears flag 100 of the set that
    // outlives the scenario.
    EXPECT_EQ(event_talk.mode, 1);
    EXPECT_EQ(event_talk.speaker, 0);
    EXPECT_EQ(game_flags[100 / 8] & (1 << (100 % 8)), 0);
    EXPECT_TRUE(evt_flag_get(event_flags, EVENT_FLAG_COUNT, 1));
    EVT_Reset(1);
    event_table = message_table = cond_text_ids = scenario_face_table = {};
}

TEST_F(DemoData, FacePicturesAndMessageTextsForTheConversations) {
    for (int i = 0; i < 8; ++i) {
        char member[16];
        std::snprintf(member, sizeof member, "bfp%03d.pcx", i);
        Picture16 pic;
        pic_load_pack(&pic, member, "face\\face.qk");
        EXPECT_EQ(pic.width, 112) << member;
        EXPECT_EQ(pic.height, 128) << member;
    }
    for (int scenario = 0; scenario < 3; ++scenario) {
        char path[40];
        std::snprintf(path, sizeof path, "tdt\\sibr\\sibr%03d.tdt", scenario);
        ASSERT_EQ(fm_text_load(path), 0);
        std::snprintf(path, sizeof path, "tdt\\tlnk\\tlnk%03d.tdt", scenario);
        ASSERT_EQ(load_text_links(path), 0);
        const int row = find_text_link(0x0100);
        ASSERT_EQ(row, 0);
        // "드디어 국경에 도착했다.\n저 너머가 적의 요새다.#모두 준비는 되었나?" in code page 949:
        // two lines, a page mark, a third line.
        const std::string text = text_link_text(row);
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
        EXPECT_NE(text.find('#'), std::string::npos);
        EXPECT_EQ(static_cast<uint8_t>(text[0]), 0xb5);
        EXPECT_NE(find_text_link(0x0106), -1);
        EXPECT_EQ(find_text_link(0x0107), -1);
    }
}
