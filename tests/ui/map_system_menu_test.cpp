/*
 * Plays the map's system menu frame by frame with scripted pad input, from building its two
 * windows through choosing an entry to the screen behind that entry. SYS_MapMenu keeps its place
 * in sys_menu_step and returns 0 until it ends, when the outcome is left in out. Because that
 * place is global, the fixture calls SYS_MapMenuInit both before and after each test. The
 * condition window is also driven directly through SYS_ConditionWin, and its text copier
 * condition_text_copy is tested without any fixture.
 */
#include "ui/map_system_menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/core.h"
#include "core/data_prepare.h"
#include "core/emu_memory.h"
#include "core/event_interpreter.h"
#include "core/scenario_flow.h"
#include "datakit/console_data_writer.h"
#include "datakit/event_assembler.h"
#include "map_menu_fixture.h"
#include "save_fixture.h"
#include "test_support.h"
#include "ui/interface_resets.h"
#include "ui/menu_cursor.h"
#include "ui/message_window.h"
#include "ui/save_records.h"
#include "ui/save_screens.h"
#include "ui/text_tables.h"
#include "ui/title_menus.h"
#include "ui/window_boxes.h"

namespace {

using uitest::CANCEL;
using uitest::CONFIRM;
using uitest::MapMenuFixture;
using uitest::TextLine;

const std::string SCENARIO = "\xa3\xd3\xa3\xc3\xa3\xc5\xa3\xce\xa3\xc1\xa3\xd2\xa3\xc9\xa3\xcf";
const std::string TURN = "\xa3\xd4\xa3\xd5\xa3\xd2\xa3\xce";
const std::string CONDITIONS = "\xbd\xc2\xb8\xae\xc1\xb6\xb0\xc7";
const std::string LOAD = "\xa3\xcc\xa3\xcf\xa3\xc1\xa3\xc4";
const std::string SAVE = "\xa3\xd3\xa3\xc1\xa3\xd6\xa3\xc5";
const std::string OPTION = "\xa3\xcf\xa3\xd0\xa3\xd4\xa3\xc9\xa3\xcf\xa3\xce";
const std::string OPERATIONS = "\xc0\xdb\xc0\xfc\xb0\xb3\xbd\xc3";
// "적을 전멸시켜라" and a second line "성을 지켜라"
const std::string VICTORY = "\xc0\xfb\xc0\xbb \xc0\xfc\xb8\xea\xbd\xc3\xc4\xd1\xb6\xf3";
// Eleven bytes, repeated later to build a text with more lines than the window keeps.
const std::string SECOND_LINE = "\xbc\xba\xc0\xbb \xc1\xf6\xc4\xd1\xb6\xf3";

class SystemMenu : public MapMenuFixture {
protected:
    void SetUp() override {
        MapMenuFixture::SetUp();
        ASSERT_EQ(alloc_console_memory(), 0);
        // This saved_ is the class's own snapshot, separate from the private one in the base
        // fixture, and is restored before the base's TearDown runs.
        savetest::keep_record_globals(saved_);
        saved_.keep(interlude_loaded);
        saved_.keep(scenario_number);
        saved_.keep(turn_number);
        saved_.keep(save_storage_state);
        saved_.keep(resume_kind);
        saved_.keep(text_links);
        saved_.keep(option_message_speed);
        saved_.keep(option_turn_time);
        saved_.keep(option_battle_scene);
        saved_.keep(option_bgm_off);
        saved_.keep(option_voice);
        scenario_number = 3;
        turn_number = 7;
        save_storage_state = 2;
        SYS_MapMenuInit();
    }
    void TearDown() override {
        SYS_MapMenuInit();
        // These spans point into the work memory when a scenario was set up, so they are emptied
        // before that memory is freed.
        event_table = message_table = cond_text_ids = {};
        for (TextString& t : message_texts) text_string_clear(t);
        free_console_memory();
        saved_.restore();
        MapMenuFixture::TearDown();
    }
    // A value that is none of the expected outcomes, so a test can tell that the menu wrote its
    // result.
    int out = -7;
    // Gives a callable that runs one frame of the menu, the form settle, key and script take.
    auto menu() {
        return [this] { return SYS_MapMenu(&out); };
    }
    // Counts on the cursor being at entry 0, as after SYS_MapMenuInit. An ASSERT that fails in
    // here leaves only this helper, not the calling test.
    void to_entry(int entry) {
        for (int i = 0; i < entry; ++i) ASSERT_EQ(key(menu(), PAD_DOWN), 0);
        ASSERT_EQ(menu_index, entry);
    }

    // A scenario entry whose condition list names messages 3 and 4, and text links that give
    // message 3 the text (message 4 has no link row).
    void scenario_with_conditions(const std::string& victory) {
        datakit::ScenarioEntryDesc s;
        std::string error;
        // The condition list has three entries: index 0 names message 3, index 1 message 4 and
        // index 2 message 2.
        ASSERT_TRUE(datakit::assemble_events("base 0\ncondtexts 3 4 2\n", &s.events, &error))
            << error;
        // Five messages, 0 to 4, so that every number in the list exists.
        for (int m = 0; m < 5; ++m) s.messages.push_back({0x0041, 0xFFFF});
        datakit::ScenarioEntryLayout l;
        entry_ = datakit::scenario_entry(s, &l);
        uint8_t* base = emu_work_ram + SCENARIO_ENTRY_OFFSET;
        std::memcpy(base, entry_.data(), entry_.size());
        const std::span<uint8_t> entry(base, entry_.size());
        // The spans refer to the copy in the work memory, not to entry_.
        event_table = entry.subspan(l.event_table);
        message_base = 0;
        message_table = entry.subspan(l.message_table, l.end - l.message_table);
        cond_text_ids = entry.subspan(l.cond_text_ids);
        // The link id of a message is its table word read low byte first.
        const uint8_t* word = entry.data() + l.message_table + 4 + 2 * 3;
        // Message 3's word begins at byte 4 + 2 x 3 = 10 of the table.
        const uint16_t link = static_cast<uint16_t>(word[0] | word[1] << 8);
        // Emptying the rows first is what leaves messages 2 and 4 without a link.
        std::memset(text_links, 0, sizeof text_links);
        text_link_set(text_links[0], link, 0, 12);
        // The link row says 12 and the text sits at index 11: link rows count texts from 1.
        text_string_assign(message_texts[11], victory.c_str());
        // Byte 80 is the index of the victory condition in the list and byte 81 that of the defeat
        // condition, so these pick messages 3 and 4.
        scenario_block[80] = 0;
        scenario_block[81] = 1;
    }

private:
    testsupport::TempWorkDir dir_;
    testsupport::GlobalsSnapshot saved_;
    std::vector<uint8_t> entry_;
};

TEST_F(SystemMenu, TheTitleShowsTheNumbersOfWhenItWasOpenedAndTheMenuItsEntries) {
    ASSERT_EQ(settle(menu()), 0);
    turn_number = 8;  // a later change is not shown
    const WindowBox& t = sys_title_box;
    EXPECT_EQ((std::vector<int>{t.kind, t.x, t.y, t.w, t.h}), (std::vector<int>{1, 14, 20, 25, 6}));
    EXPECT_EQ(texts(t), (std::vector<TextLine>{{2, 1, 5, SCENARIO}, {2, 3, 5, TURN}}));
    // Items 2 and 3 are not of the text kind, so texts() passes over them and they are checked
    // here; their rows 1 and 3 are those of the two captions.
    EXPECT_EQ((std::vector<int>{t.items[2].kind, t.items[2].dx, t.items[2].dy, t.items[3].kind,
                                t.items[3].dx, t.items[3].dy}),
              (std::vector<int>{15, 19, 1, 8, 19, 3}));
    EXPECT_EQ(sys_scenario_value, 3);
    // Still 7 although turn_number is now 8, as the value was copied when the title was built.
    EXPECT_EQ(sys_turn_value, 7);
    const WindowBox& m = sys_menu_box;
    EXPECT_EQ((std::vector<int>{m.kind, m.x, m.y, m.w, m.h}), (std::vector<int>{1, 2, 2, 19, 12}));
    EXPECT_EQ(texts(m), (std::vector<TextLine>{{3, 1, 7, CONDITIONS},
                                               {3, 3, 7, LOAD},
                                               {3, 5, 7, SAVE},
                                               {3, 7, 7, OPTION},
                                               {3, 9, 7, OPERATIONS}}));
    EXPECT_TRUE(shows(m));
    EXPECT_TRUE(shows(t));
    // One saved area for the title window and one for the menu.
    EXPECT_EQ(window_save_depth(), 2);
    EXPECT_GT(script(menu(), {CANCEL}), 0);
    EXPECT_EQ(out, SYS_OUT_CANCELLED);
    EXPECT_EQ(window_save_depth(), 0);
    EXPECT_TRUE(layer_blank());
    EXPECT_EQ(sys_menu_step, SYS_MENU_BUILD);
}

TEST_F(SystemMenu, SaveIsGreyedAndRefusedWithoutStorage) {
    save_storage_state = 0;
    ASSERT_EQ(settle(menu()), 0);
    // The entry numbers follow the order of the text items, so they can index the list. Usable
    // entries have attribute 7.
    EXPECT_EQ(texts(sys_menu_box)[SYS_ENTRY_SAVE].attribute, 12);
    to_entry(SYS_ENTRY_SAVE);
    ASSERT_EQ(key(menu(), CONFIRM), 0);
    ASSERT_EQ(settle(menu()), 0);
    WindowBox box;
    WindowItem items[2];
    // Builds the expected message box apart from the menu, then compares its drawing with what is
    // on the layer.
    msg_box_build(&box, items, system_texts[106], 21, 14);
    EXPECT_TRUE(shows(box));
    ASSERT_EQ(key(menu(), CONFIRM), 0);
    ASSERT_EQ(settle(menu()), 0);
    EXPECT_EQ(sys_menu_step, SYS_MENU_CHOOSE);
    EXPECT_EQ(menu_index, SYS_ENTRY_SAVE);
}

TEST_F(SystemMenu, StartOfOperationsAnsweredYesEndsWithSevenAndNoKeepsTheCursor) {
    to_entry(SYS_ENTRY_OPERATIONS);
    ASSERT_EQ(key(menu(), CONFIRM), 0);
    // The question opens on yes, so one press down moves to no.
    ASSERT_EQ(key(menu(), PAD_DOWN), 0);
    ASSERT_EQ(key(menu(), CONFIRM), 0);  // no
    ASSERT_EQ(settle(menu()), 0);
    EXPECT_EQ(sys_menu_step, SYS_MENU_CHOOSE);
    EXPECT_EQ(menu_index, SYS_ENTRY_OPERATIONS);
    EXPECT_EQ(window_save_depth(), 2);
    // The cursor is still on the entry: the first confirm asks the question again and the second
    // accepts yes.
    EXPECT_GT(script(menu(), {CONFIRM, CONFIRM}), 0);  // yes
    EXPECT_EQ(out, SYS_OUT_OPERATIONS);
    EXPECT_EQ(window_save_depth(), 0);
}

TEST_F(SystemMenu, CancellingLoadOrSaveRebuildsTheMenuFromItsStart) {
    for (const int entry : {SYS_ENTRY_LOAD, SYS_ENTRY_SAVE}) {
        SCOPED_TRACE(entry);
        SYS_MapMenuInit();
        WIN_SystemReset();
        // Any nonzero value will do; it shows that the clearing on entry took place.
        resume_kind = 5;
        to_entry(entry);
        ASSERT_EQ(key(menu(), CONFIRM), 0);
        EXPECT_EQ(resume_kind, 0);  // the screens' states were cleared before they opened
        EXPECT_EQ(sys_menu_step, entry == SYS_ENTRY_LOAD ? SYS_MENU_LOAD : SYS_MENU_SAVE);
        // The screen's slot list, cancelled: nothing loaded or saved.
        turn_number = 9;
        ASSERT_EQ(key(menu(), CANCEL), 0);
        // The screen may need some frames to close. Each must return 0, since cancelling it does
        // not end the system menu, and the limit of 60 stops a screen that never leaves.
        for (int n = 0;
             n < 60 && (sys_menu_step == SYS_MENU_LOAD || sys_menu_step == SYS_MENU_SAVE); ++n)
            ASSERT_EQ(menu()(), 0);
        // The whole menu is built again: the title window first, with the turn of now, and the
        // menu opening with its animation.
        EXPECT_EQ(sys_menu_step, SYS_MENU_BUILD);
        // A single frame draws only the title window, which is why the save depth is 1 here and 2
        // once the menu has opened.
        menu()();
        EXPECT_EQ(sys_menu_step, SYS_MENU_OPEN);
        EXPECT_EQ(sys_turn_value, 9);
        EXPECT_EQ(window_save_depth(), 1);
        ASSERT_EQ(settle(menu()), 0);
        EXPECT_EQ(menu_index, 0);
        EXPECT_EQ(window_save_depth(), 2);
        turn_number = 7;
    }
}

TEST_F(SystemMenu, ALoadedSaveEndsTheMenuAtOnceWithItsKind) {
    struct Case {
        const char* what;
        int type;
        int out;
        uint8_t resume;
    };
    const Case cases[] = {
        {"a mid-battle record", 1, SYS_OUT_BATTLE_LOADED, 2},
        {"an interlude record", 0, SYS_OUT_INTERLUDE_LOADED, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        savetest::fill_state(1);
        save_record_type = c.type;
        // The two kinds are packed by different functions, and save_record_type has to be set
        // before either runs.
        if (c.type == 0) {
            SAVE_BufferClear();
            SAVE_Pack();
        } else {
            SAVE_PackBattle();
        }
        ASSERT_EQ(SAVE_FileWrite(1), 0);
        SYS_MapMenuInit();
        WIN_SystemReset();
        to_entry(SYS_ENTRY_LOAD);
        ASSERT_EQ(key(menu(), CONFIRM), 0);
        // The record was written to slot 1, one row below where the list starts.
        ASSERT_EQ(key(menu(), PAD_DOWN), 0);
        ASSERT_EQ(key(menu(), CONFIRM), 0);
        // Set back so that the outcome of the pass before cannot be mistaken for this one.
        out = -7;
        EXPECT_GT(calls_until(menu(), 400), 0);
        EXPECT_EQ(out, c.out);
        EXPECT_EQ(resume_kind, c.resume);
        // No closing of the menu's windows: the LOAD screen took the layer down.
        EXPECT_EQ(window_save_depth(), 0);
        EXPECT_EQ(sys_menu_step, SYS_MENU_BUILD);
    }
}

TEST_F(SystemMenu, OptionRunsTheOptionScreenAndComesBack) {
    option_message_speed = 0;
    to_entry(SYS_ENTRY_OPTION);
    ASSERT_EQ(key(menu(), CONFIRM), 0);
    ASSERT_EQ(settle(menu()), 0);
    EXPECT_EQ(sys_menu_step, SYS_MENU_OPTION);
    EXPECT_EQ(option_choice[0], 2);  // loaded from the settings
    ASSERT_EQ(key(menu(), PAD_LEFT), 0);
    ASSERT_EQ(key(menu(), CANCEL), 0);
    ASSERT_EQ(settle(menu()), 0);
    EXPECT_EQ(sys_menu_step, SYS_MENU_CHOOSE);
    // Choice and setting run in opposite directions: speed 0 showed as choice 2, and one step left
    // to choice 1 gives speed 1. Leaving with cancel keeps the change.
    EXPECT_EQ(option_message_speed, 1);
    EXPECT_EQ(menu_index, SYS_ENTRY_OPTION);
}

TEST_F(SystemMenu, TheConditionWindowShowsTheScenarioTextsAndAnEmptyLineWithoutALink) {
    scenario_with_conditions(VICTORY);
    ASSERT_EQ(key(menu(), CONFIRM), 0);
    ASSERT_EQ(settle(menu()), -1);  // it waits without a hand pointer: run it out by frames
    EXPECT_EQ(condition_texts[0], VICTORY);
    EXPECT_EQ(condition_texts[1], std::string());
    const WindowBox& c = sys_condition_box;
    EXPECT_EQ((std::vector<int>{c.kind, c.x, c.y, c.w, c.h}), (std::vector<int>{1, 1, 3, 38, 22}));
    EXPECT_EQ(texts(c),
              (std::vector<TextLine>{{1, 1, 7, "\xa3\xaa" + CONDITIONS},
                                     {3, 3, 7, VICTORY},
                                     {1, 11, 7, "\xa3\xaa\xc6\xd0\xb9\xe8\xc1\xb6\xb0\xc7"},
                                     {3, 13, 7, ""}}));
    EXPECT_TRUE(shows(c));
    EXPECT_TRUE(glyphs_at(c, 3, 3, 14));
    // glyphs_at needs more than one pixel value in the cells, so an area of plain background
    // counts as empty.
    EXPECT_FALSE(glyphs_at(c, 3, 13, 14));
    // The button is pressed by hand because key() first calls settle(), which reports -1 for this
    // window.
    press(CANCEL);
    menu()();
    release();
    ASSERT_EQ(settle(menu()), 0);
    EXPECT_EQ(sys_menu_step, SYS_MENU_CHOOSE);
    EXPECT_EQ(window_save_depth(), 2);
}

TEST_F(SystemMenu, ConditionIndicesOutsideTheListGiveEmptyLines) {
    struct Case {
        int8_t victory, defeat;
        std::string first, second;
    };
    scenario_with_conditions(VICTORY);
    // The first pair gives the same text twice, which shows that both lines go through the same
    // list and may share an entry.
    const Case cases[] = {
        {0, 0, VICTORY, VICTORY},  // both name message 3
        {2, 1, "", ""},            // message 2 and 4: no link rows
        {3, -1, "", ""},           // past the three entries, and negative
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int{c.victory} << "," << int{c.defeat});
        // The block holds unsigned bytes, so -1 is stored as 255 and has to be taken as negative
        // again by the window.
        scenario_block[80] = static_cast<uint8_t>(c.victory);
        scenario_block[81] = static_cast<uint8_t>(c.defeat);
        int o = 0;
        // Forty frames are enough for the window to open and wait. It is closed at the end of each
        // pass so that the next one reads the indices afresh.
        for (int n = 0; n < 40; ++n) SYS_ConditionWin(&o);
        EXPECT_EQ(condition_texts[0], c.first);
        EXPECT_EQ(condition_texts[1], c.second);
        press(CONFIRM);
        SYS_ConditionWin(&o);
        release();
        EXPECT_GT(calls_until([&] { return SYS_ConditionWin(&o); }), 0);
    }
}

TEST(ConditionText, IsCutAtItsLinesAndItsBufferWithoutSplittingACharacter) {
    struct Case {
        const char* what;
        std::string text;
        std::size_t size;
        int lines;
        std::string want;
    };
    const std::string k = "\xb0\xa1";  // one two-byte character
    // The size includes the terminator, so 8 bytes hold 7 of text. "abcdef" and a two-byte
    // character would need 6 + 2 + 1 = 9, so the character is dropped whole; "abcde" and the same
    // character need exactly 8. A lone lead byte that ends the text is kept as it is.
    const Case cases[] = {
        {"fits", "ab\ncd", 16, 4, "ab\ncd"},
        {"four lines kept", "a\nb\nc\nd", 16, 4, "a\nb\nc\nd"},
        {"the fifth line dropped", "a\nb\nc\nd\ne", 16, 4, "a\nb\nc\nd"},
        {"exactly the buffer", "abcdefg", 8, 4, "abcdefg"},
        {"one past the buffer", "abcdefgh", 8, 4, "abcdefg"},
        {"a character that would not fit whole", "abcdef" + k, 8, 4, "abcdef"},
        {"a character that just fits", "abcde" + k, 8, 4, "abcde" + k},
        {"a lead byte at the very end", "ab\xb0", 8, 4, "ab\xb0"},
        {"empty", "", 8, 4, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Four guard bytes follow the part the copier is told about, and the fill lets any write
        // into them show up.
        std::vector<char> out(c.size + 4, '#');
        condition_text_copy(c.text.c_str(), out.data(), c.size, c.lines);
        EXPECT_EQ(std::string(out.data()), c.want);
        // Nothing written past the buffer.
        for (std::size_t i = c.size; i < out.size(); ++i) EXPECT_EQ(out[i], '#');
    }
    // The first byte is not 0 beforehand, so a null text must really write an empty string.
    char out[4] = {'x', 0, 0, 0};
    condition_text_copy(nullptr, out, sizeof out, 4);
    EXPECT_EQ(out[0], 0);
}

TEST_F(SystemMenu, ALongConditionTextStaysInsideItsBuffer) {
    std::string lines;
    for (int i = 0; i < 6; ++i) lines += SECOND_LINE + "\n";
    std::string huge;
    // 800 bytes without a line break, so only the buffer size can cut this text, while the first
    // one has too many lines.
    for (int i = 0; i < 400; ++i) huge += "\xb0\xa1";
    for (const std::string& text : {lines, huge}) {
        scenario_with_conditions(text);
        int o = 0;
        for (int n = 0; n < 40; ++n) SYS_ConditionWin(&o);
        const std::string shown = condition_texts[0];
        EXPECT_LT(shown.size(), CONDITION_TEXT_SIZE);
        // Lines are separated by breaks, so a full set of lines has one break fewer.
        EXPECT_LE(std::count(shown.begin(), shown.end(), '\n'), CONDITION_TEXT_LINES - 1);
        // What is shown must be an unchanged beginning of the source text.
        EXPECT_EQ(text.compare(0, shown.size(), shown), 0);
        // Only the text of two-byte characters is held to an even size: an odd one would mean that
        // a character was split at the cut.
        EXPECT_EQ(shown.size() % 2, text == huge ? 0u : shown.size() % 2);
        press(CONFIRM);
        SYS_ConditionWin(&o);
        release();
        EXPECT_GT(calls_until([&] { return SYS_ConditionWin(&o); }), 0);
    }
}

TEST_F(SystemMenu, InitPutsTheMenuAndItsQuestionsBack) {
    ASSERT_EQ(settle(menu()), 0);
    // Moves the cursor off entry 0, so that its return to 0 is the work of the init call.
    ASSERT_EQ(key(menu(), PAD_DOWN), 0);
    SYS_MapMenuInit();
    EXPECT_EQ(sys_menu_step, SYS_MENU_BUILD);
    EXPECT_EQ(sys_menu_sub, SYS_SUB_NONE);
    EXPECT_EQ(menu_index, 0);
    EXPECT_EQ(menu_key_repeat, 0);
}

}  // namespace
