/*
 * Drives the load and save screens frame by frame, as the game loop would, and checks their
 * windows, their result and the files they leave. Each screen is a function called once per frame
 * that returns nonzero when it ends and reports through an out value; the fixture wraps the three
 * uses as load, save_battle and save_between. The helpers press a pad mask for one frame or run
 * idle frames until the slot list stands or the screen ends. Screen progress lives in globals
 * between calls, so a test must finish or clear one screen before starting another.
 */
#include "ui/save_screens.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/data_report.h"
#include "platform/files.h"
#include "save_fixture.h"
#include "test_support.h"
#include "ui/interface_resets.h"
#include "ui/message_window.h"
#include "ui/save_records.h"
#include "ui/window_boxes.h"
#include "window_fixture.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// The screens' texts as raw bytes, so that the comparisons do not depend on the encoding of this
// source. The names ending in _1 are the first text line of a notice.
const std::string LABEL_EMPTY =
    "\xb5\xa5\xc0\xcc\xc5\xcd\xb0\xa1\x20\xbe\xf8\xbd\xc0\xb4\xcf\xb4\xd9\x2e";
const std::string LABEL_NEXT = "\xb4\xd9\xc0\xbd\x20\xbd\xc3\xb3\xaa\xb8\xae\xbf\xc0\xb7\xce";
const std::string LABEL_INTERLUDE =
    "\xa3\xd3\xa3\xc3\xa3\xc5\xa3\xce\xa3\xc1\xa3\xd2\xa3\xc9\xa3\xcf";
// Begins with the whole interlude label, so only a full comparison tells the two apart.
// LABEL_INTERLUDE has to stay above it, as these objects are initialized in the order they are
// written.
const std::string LABEL_BATTLE = LABEL_INTERLUDE + "\xb0\xd4\xc0\xd3\xc1\xdf";
const std::string LABEL_PREPARATION =
    "\xb8\xe9\xc0\xc7\x20\xc0\xdb\xc0\xfc\xc1\xd8\xba\xf1\xb7\xce\x20\xba\xce\xc5\xcd";
const std::string BROKEN_1 =
    "\xb1\xe2\xb7\xcf\xc0\xcc\x20\xc6\xc4\xb1\xab\xb5\xc7\xbe\xee\x20\xc0\xd6\xbd\xc0\xb4\xcf\xb4"
    "\xd9\x2e";
const std::string UNREADABLE_1 =
    "\xb1\xe2\xb7\xcf\xc0\xbb\x20\xb9\xd9\xb8\xa3\xb0\xd4\x20\xc0\xd0"
    "\xbe\xee\x20\xb5\xe9\xc0\xcf\xbc\xf6\xb0\xa1";
const std::string FAILED_1 =
    "\xb1\xe2\xb7\xcf\xc0\xbb\x20\xc1\xa4\xc8\xae\xc8\xf7\x20\xba\xb8\xc1"
    "\xb8\xc7\xd2\x20\xbc\xf6\xb0\xa1";
// The closing line shared by the unreadable and the failed-write notice.
const std::string NONE = "\xbe\xf8\xbd\xc0\xb4\xcf\xb4\xd9\x2e";
const std::string LOADING =
    "\xb1\xe2\xb7\xcf\xc0\xbb\x20\xc0\xd0\xb0\xed\x20\xc0\xd6\xb4\xc2"
    "\x20\xc1\xdf\xc0\xd4\xb4\xcf\xb4\xd9\x2e";
const std::string SAVING =
    "\xc7\xf6\xc0\xe7\x20\xb1\xe2\xb7\xcf\xc0\xbb\x20\xba\xb8\xc1\xb8"
    "\xc7\xcf\xb0\xed\x20\xc0\xd6\xbd\xc0\xb4\xcf\xb4\xd9\x2e";
const std::string SAVED =
    "\xb1\xe2\xb7\xcf\xc0\xbb\x20\xba\xb8\xc1\xb8\x20\xc7\xdf\xbd\xc0\xb4\xcf\xb4\xd9\x2e";
const std::string ASK_NEXT =
    "\xc0\xcc\xb4\xeb\xb7\xce\x20\xb4\xd9\xc0\xbd\x20\xbd\xba\xc5\xd7\xc0"
    "\xcc\xc1\xf6\xb7\xce\x20\xc1\xf8\xc7\xe0\xc7\xd2\xb1\xee\xbf\xe4\xa3"
    "\xbf";
const std::string ASK_OVERWRITE =
    "\xc0\xcc\x20\xb1\xe2\xb7\xcf\xbf\xa1\x20\xb5\xa4\xbe\xee\xbe\xb5\xb1\xee\xbf\xe4\xa3\xbf";

Bytes file_bytes(const char* name) {
    std::ifstream f(name, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}
void write_bytes(const char* name, const Bytes& b) {
    std::ofstream f(name, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

class SaveScreens : public uitest::WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        savetest::keep_record_globals(saved);
        saved.keep(save_storage_state);
        saved.keep(interlude_loaded);
        saved.keep(scenario_select_max);
        saved.keep(selected_scenario);
        SYS_MenuStateClear();
        // The value SAVE_StartCheck leaves after its third call. With 0 the save screen ends on
        // its first frame.
        save_storage_state = 2;
        interlude_loaded = 0;
        plat::reset_reports();
    }
    void TearDown() override {
        // Cleared before anything else, so that no later write calls a hook belonging to a
        // finished test.
        plat::set_write_hook({});
        SYS_MenuStateClear();
        WindowFixture::TearDown();
    }
    // A file of the slot holding the state of the seed, as the SAVE screen writes it.
    static Bytes write_slot(int slot, int seed, int type) {
        // Overwrites the running game with the seed's state. A test that wants to see a load take
        // effect fills another seed afterwards.
        savetest::fill_state(seed);
        save_record_type = type;
        if (type == 0) {
            // The interlude pack fills only the front of the buffer, so the clear keeps an earlier
            // battle part from staying behind it.
            SAVE_BufferClear();
            SAVE_Pack();
        } else {
            SAVE_PackBattle();
        }
        EXPECT_EQ(SAVE_FileWrite(slot), 0);
        return file_bytes(save_file_names[slot]);
    }
    // One frame of a screen with the pad word.
    template <typename F>
    static int frame(F screen, uint16_t pressed = 0) {
        // The press lasts exactly one call, so holding or repeating a button takes several frame
        // calls.
        press(pressed);
        const int r = screen();
        release();
        return r;
    }
    // Frames without input until the screen waits in its list (the slot window whole) or ends.
    template <typename F>
    static int to_list(F screen) {
        // Returns the frames used, -1 if the screen ended first and 0 if 40 frames were not
        // enough, so callers test for more than 0.
        for (int n = 1; n <= 40; ++n) {
            if (frame(screen)) return -1;
            // Two saved windows are the title and the slots, and step 0 means that no window is
            // still opening.
            if (window_anim_step == 0 && window_save_depth() == 2) return n;
        }
        return 0;
    }
    // Frames without input until the screen returns 1; their count, or -1 past the limit.
    template <typename F>
    static int to_end(F screen, int limit = 200) {
        for (int n = 1; n <= limit; ++n)
            if (frame(screen)) return n;
        return -1;
    }
    static const char* label(int slot) {
        // Each slot takes two items, the label at 2 * slot and the scenario number right after it:
        // slot 3 uses items 6 and 7.
        return static_cast<const char*>(save_slot_box.items[2 * slot].data);
    }
    // 17 for a slot that shows a number and 16 for one that does not.
    static int number_kind(int slot) { return save_slot_box.items[2 * slot + 1].kind; }
    static int number(int slot) {
        // For slots of number kind 17 only; the cast relies on the item's data being a 32-bit
        // number.
        return *static_cast<const int32_t*>(save_slot_box.items[2 * slot + 1].data);
    }
    static std::string notice_line(int i) {
        const WindowItem& it = save_notice_box.items[i];
        // Kind 1 is a text item. Other kinds give an empty string, so their data is not read as
        // characters.
        return it.kind == 1 ? static_cast<const char*>(it.data) : "";
    }
    // Whether the one-line window of the text stands on the layer: its frame's top-left tile
    // where that text's width puts it, and not where a text one cell longer would put it.
    static bool line_shown(const std::string& text) {
        WindowBox box;
        WindowItem items[2];
        // Has the window code lay out the same text in a box of its own, so the expected place
        // follows any change in the layout rules. The text itself is not compared, only the place
        // of the frame: SAVING has 30 bytes and SAVED 21, which moves the corner.
        msg_box_build(&box, items, text.c_str(), static_cast<int>(text.size()), 14);
        return layer(box.x * 16 + 2, box.y * 16 + 2) == 0x101 &&
               layer(box.x * 16 + 2, box.y * 16 + 18) == 0x104;
    }
    // Looked up at each call, because button_assign is part of the record and a load or a new seed
    // replaces it.
    static uint16_t confirm() { return button_assign[BUTTON_CONFIRM]; }
    static uint16_t cancel() { return button_assign[BUTTON_CANCEL]; }

    testsupport::GlobalsSnapshot saved;
    testsupport::TempWorkDir dir;
    // A value the screens do not report, so a 77 left here shows that a screen ended without
    // writing its result.
    int out = 77;
    std::function<int()> load = [this] { return SAVE_LoadMenu(&out); };
    // The first argument is the kind: 1 saves mid-battle records and treats slot 0 as a file, 0
    // saves interlude records and uses slot 0 to go on to the next scenario.
    std::function<int()> save_battle = [this] { return SAVE_SaveMenu(1, &out); };
    std::function<int()> save_between = [this] { return SAVE_SaveMenu(0, &out); };
};

TEST_F(SaveScreens, StartCheckTakesThreeCallsAndSetsTheDefaultsOnEach) {
    save_storage_state = 0;
    save_check_done = 0;
    for (int call = 1; call <= 3; ++call) {
        // Spoiled before every call, which shows that the defaults are set on all three and not
        // just on the first.
        button_assign[BUTTON_CONFIRM] = 0;
        option_message_speed = 2;
        EXPECT_EQ(SAVE_StartCheck(), call == 3 ? 1 : 0) << call;
        EXPECT_EQ(button_assign[BUTTON_CONFIRM], button_assign_defaults[BUTTON_CONFIRM]);
        EXPECT_EQ(option_message_speed, 0);
        EXPECT_EQ(save_check_done, 1);
        // Storage counts as ready only with the third call, the one that also returns 1.
        EXPECT_EQ(save_storage_state, call == 3 ? 2 : 0);
    }
    // A later check runs its three calls again.
    EXPECT_EQ(SAVE_StartCheck(), 0);
    EXPECT_EQ(SAVE_StartCheck(), 0);
    EXPECT_EQ(SAVE_StartCheck(), 1);
}

TEST_F(SaveScreens, FileExistsAsksOneSlotOrAnyOfTheFour) {
    // 0 means found and -1 not found. Slot 4 stands for any of the four, so it is -1 as well while
    // the directory is empty.
    for (int slot = 0; slot <= 4; ++slot) EXPECT_EQ(SAVE_FileExists(slot), -1) << slot;
    write_slot(3, 1, 0);
    EXPECT_EQ(SAVE_FileExists(3), 0);
    EXPECT_EQ(SAVE_FileExists(2), -1);
    EXPECT_EQ(SAVE_FileExists(4), 0) << "any of the four";
    EXPECT_EQ(SAVE_FileExists(5), -1);
    EXPECT_EQ(SAVE_FileExists(-1), -1);
}

TEST_F(SaveScreens, TheSlotListShowsEachFileByItsHeader) {
    // The seed sets the scenario to 10 + seed, so seed 1 gives 11 and seed 30 gives 40.
    write_slot(1, 1, 0);                         // scenario 11, interlude
    write_slot(2, 30, 1);                        // scenario 40, mid-battle
    // Four bytes are enough here because the list reads only the header. SAVE_FileRead would
    // refuse this file for its length and its type.
    write_bytes("kvsave03.dat", {12, 2, 0, 0});  // a type only the list knows
    EXPECT_GT(to_list(load), 0);
    EXPECT_EQ(label(0), LABEL_EMPTY);
    EXPECT_EQ(label(1), LABEL_INTERLUDE);
    EXPECT_EQ(label(2), LABEL_BATTLE);
    EXPECT_EQ(label(3), LABEL_PREPARATION);
    EXPECT_EQ((std::vector<int>{number_kind(0), number_kind(1), number_kind(2), number_kind(3)}),
              (std::vector<int>{16, 17, 17, 17}));
    EXPECT_EQ((std::vector<int>{number(1), number(2), number(3)}), (std::vector<int>{11, 40, 12}));
    // The highest scenario among the listed files: 11, 40 and 12 give 40.
    EXPECT_EQ(scenario_select_max, 40);
    for (int slot = 0; slot < 4; ++slot) {
        EXPECT_EQ(save_slot_box.items[2 * slot].dy, 2 + 3 * slot);
        EXPECT_EQ(save_slot_box.items[2 * slot].dx, 6);
        EXPECT_EQ(save_slot_box.items[2 * slot + 1].dx, 3);
    }
    // An unknown type and a file too short for a header show as damaged, with no number; the
    // end-of-scenario screen's slot 0 goes on to the next scenario.
    frame(load, cancel());
    // Runs the cancelled screen to its end, so that the next one builds its list afresh from the
    // changed files.
    EXPECT_EQ(to_end(load), 3);
    write_bytes("kvsave02.dat", {40, 9, 0, 0});
    write_bytes("kvsave03.dat", {40, 1});
    EXPECT_GT(to_list(save_between), 0);
    EXPECT_EQ(label(0), LABEL_NEXT);
    EXPECT_EQ(number_kind(0), 16);
    EXPECT_EQ(label(2), BROKEN_1);
    EXPECT_EQ(label(3), BROKEN_1);
    EXPECT_EQ(number_kind(2), 16);
    EXPECT_EQ(number_kind(3), 16);
    // Both damaged files begin with 40, yet the highest number is slot 1's 11: a damaged file does
    // not count.
    EXPECT_EQ(scenario_select_max, 11);
}

TEST_F(SaveScreens, LoadingAMidBattleSaveRestoresItAfterThePause) {
    write_slot(2, 1, 1);
    const Bytes state = savetest::state_bytes();
    // Replaces the saved state, so that the comparisons below can tell the moment the file is
    // loaded.
    savetest::fill_state(2);
    ASSERT_GT(to_list(load), 0);
    frame(load, PAD_DOWN);
    frame(load, PAD_DOWN);
    frame(load, confirm());
    EXPECT_TRUE(line_shown(LOADING));
    // Nothing is read until the line has stood for the pause.
    for (uint32_t i = 0; i < SAVE_PAUSE_FRAMES; ++i) {
        ASSERT_EQ(frame(load), 0);
        ASSERT_NE(savetest::state_bytes(), state) << i;
        ASSERT_TRUE(line_shown(LOADING)) << i;
    }
    // The first frame after the pause does the read and the unpack in one go.
    frame(load);
    EXPECT_EQ(savetest::state_bytes(), state);
    EXPECT_EQ(save_slot_selected, 2);
    EXPECT_EQ(to_end(load), 4);
    // The load screen reports 2 for a mid-battle save, 1 for an interlude save and 0 when it was
    // left without loading.
    EXPECT_EQ(out, 2);
    EXPECT_EQ(interlude_loaded, 0);
    EXPECT_EQ(window_save_depth(), 0);
}

TEST_F(SaveScreens, LoadingAnInterludeSaveAndAnEmptySlot) {
    write_slot(1, 2, 0);
    savetest::fill_state(1);
    // Seed 1's unit, not the one current when the file was written. An interlude load must leave
    // it alone, while the scenario becomes 10 + 2 = 12.
    const UnitRecord unit = unit_table[7];
    ASSERT_GT(to_list(load), 0);
    frame(load, confirm());  // slot 0 is empty: refused, nothing else
    for (int i = 0; i < 5; ++i) EXPECT_EQ(frame(load), 0);
    EXPECT_FALSE(line_shown(LOADING));
    frame(load, PAD_DOWN);
    frame(load, confirm());
    EXPECT_GT(to_end(load), 0);
    EXPECT_EQ(out, 1);
    EXPECT_EQ(interlude_loaded, 1);
    EXPECT_EQ(scenario_number, 12);
    EXPECT_EQ(std::memcmp(&unit_table[7], &unit, sizeof unit), 0);
}

TEST_F(SaveScreens, ADamagedSaveIsRefusedWithItsNoticeAndTheListComesBack) {
    struct Case {
        const char* name;
        int damage;  // 0 a flipped byte, 1 cut short, 2 unknown type, 3 unreadable
        std::string first_line;
    } cases[] = {{"checksum", 0, BROKEN_1},
                 {"short", 1, BROKEN_1},
                 {"type", 2, BROKEN_1},
                 {"unreadable", 3, ""}};
    for (const Case& c : cases) {
        Bytes f = write_slot(0, 1, 1);
        // File byte 5000 is record byte 4996, inside the unit table. Flipping bit 0x40 moves the
        // byte sum by 64 either way, so the record checksum cannot match.
        if (c.damage == 0) f[5000] ^= 0x40;
        if (c.damage == 1) f.resize(f.size() - 1);
        if (c.damage == 2) f[1] = 7;
        write_bytes("kvsave00.dat", f);
        if (c.damage == 3) fs::permissions("kvsave00.dat", fs::perms::none);
        // Permissions do not bind the superuser, so the file would load. This is the last row, so
        // nothing else is skipped.
        if (c.damage == 3 && ::geteuid() == 0) continue;  // the superuser reads it all the same
        savetest::fill_state(2);
        const Bytes before = savetest::state_bytes();
        ASSERT_GT(to_list(load), 0) << c.name;
        frame(load, confirm());
        // -1 is the wanted result: for 100 frames without a key the screen neither ends nor takes
        // the notice away.
        ASSERT_EQ(to_end(load, 100), -1) << c.name;
        EXPECT_EQ(savetest::state_bytes(), before) << c.name;
        if (c.damage == 3) {
            // This notice leaves its first line blank and puts the text on the second and third,
            // unlike the damaged one, which starts on the first.
            EXPECT_EQ(notice_line(0), "");
            EXPECT_EQ(notice_line(1), UNREADABLE_1);
            EXPECT_EQ(notice_line(2), NONE);
        } else {
            EXPECT_EQ(notice_line(0), c.first_line) << c.name;
        }
        EXPECT_EQ(window_save_depth(), 3) << c.name << ": title, slots and the notice";
        // The key only closes the notice; leaving the list takes a cancel of its own, and the
        // result is then 0.
        frame(load, confirm());
        EXPECT_EQ(window_save_depth(), 2) << c.name;
        frame(load, cancel());
        EXPECT_EQ(to_end(load), 3) << c.name;
        EXPECT_EQ(out, 0) << c.name;
        fs::permissions("kvsave00.dat", fs::perms::owner_all);
    }
}

TEST_F(SaveScreens, TheMidBattleSaveWritesTheChosenSlotAndCancelLeavesOutAlone) {
    savetest::fill_state(1);
    ASSERT_GT(to_list(save_battle), 0);
    EXPECT_EQ(label(0), LABEL_EMPTY) << "slot 0 is a file slot here";
    frame(save_battle, PAD_DOWN);
    frame(save_battle, confirm());
    EXPECT_TRUE(line_shown(SAVING));
    EXPECT_FALSE(fs::exists("kvsave01.dat")) << "written only after the pause";
    // Counts the idle frames after the confirm: SAVE_PAUSE_FRAMES with the line standing, then the
    // one that writes. The limit of 100 keeps a save that never comes from looping forever.
    int n = 0;
    while (!fs::exists("kvsave01.dat") && n++ < 100) ASSERT_EQ(frame(save_battle), 0);
    EXPECT_EQ(n, static_cast<int>(SAVE_PAUSE_FRAMES) + 1);
    EXPECT_TRUE(line_shown(SAVED));
    EXPECT_FALSE(line_shown(SAVING));
    EXPECT_GT(to_end(save_battle), 0);
    EXPECT_EQ(out, 1);
    const Bytes file = file_bytes("kvsave01.dat");
    ASSERT_EQ(file.size(), 13105u);
    EXPECT_EQ(file[1], 1);
    // Packs the game once more after the save. Equal bytes show that the file holds the running
    // state and that saving did not alter it; 13101 is the file's 13105 without the header.
    SAVE_PackBattle();
    EXPECT_EQ(Bytes(file.begin() + 4, file.end()), Bytes(save_buffer, save_buffer + 13101));

    out = 77;
    ASSERT_GT(to_list(save_battle), 0);
    // Cancel ends this screen in the same frame and leaves out at 77, where the load screen takes
    // three more frames and reports 0.
    EXPECT_EQ(frame(save_battle, cancel()), 1);
    EXPECT_EQ(out, 77);
    EXPECT_EQ(window_save_depth(), 0);
    // No storage: the screen ends at once with out 0.
    save_storage_state = 0;
    EXPECT_EQ(frame(save_battle), 1);
    EXPECT_EQ(out, 0);
}

TEST_F(SaveScreens, AnOccupiedSlotIsOverwrittenOnlyAfterYes) {
    const Bytes old = write_slot(1, 1, 1);
    // The refusal has to come first: it leaves the old file in place, so the second round meets an
    // occupied slot again.
    for (int answer : {2, 1}) {  // no, then yes
        savetest::fill_state(2);
        ASSERT_GT(to_list(save_battle), 0);
        frame(save_battle, PAD_DOWN);
        frame(save_battle, confirm());
        EXPECT_TRUE(line_shown(ASK_OVERWRITE));
        for (int i = 0; i < 12; ++i) frame(save_battle);  // the question opens
        EXPECT_EQ(file_bytes("kvsave01.dat"), old);
        // The question opens on yes, so one step down picks no.
        if (answer == 2) frame(save_battle, PAD_DOWN);
        frame(save_battle, confirm());
        if (answer == 2) {
            // A write that was merely delayed would show up as a changed file after these frames.
            for (int i = 0; i < 80; ++i) ASSERT_EQ(frame(save_battle), 0);
            EXPECT_EQ(file_bytes("kvsave01.dat"), old);
            EXPECT_FALSE(line_shown(ASK_OVERWRITE));
            EXPECT_EQ(window_save_depth(), 2);
            ASSERT_EQ(frame(save_battle, cancel()), 1);
        } else {
            EXPECT_GT(to_end(save_battle), 0);
            EXPECT_EQ(out, 1);
            EXPECT_NE(file_bytes("kvsave01.dat"), old);
        }
    }
}

TEST_F(SaveScreens, AFailedWriteShowsItsNoticeUntilAKeyAndNeverTheSavedLine) {
    // Written before the hook is set, or this file would fail as well.
    const Bytes old = write_slot(3, 1, 1);
    savetest::fill_state(2);
    plat::set_write_hook([](plat::WriteStep s, std::size_t w) {
        // The bytes go out in chunks of 1024, so the fifth chunk is the one that fails, with 4096
        // bytes already in the temporary file.
        return !(s == plat::WriteStep::WRITE && w == 4096);  // the disk fills mid-file
    });
    ASSERT_GT(to_list(save_battle), 0);
    for (int i = 0; i < 3; ++i) frame(save_battle, PAD_DOWN);
    frame(save_battle, confirm());
    for (int i = 0; i < 12; ++i) frame(save_battle);
    testing::internal::CaptureStderr();
    frame(save_battle, confirm());  // yes, overwrite
    bool saved_line = false;
    for (int i = 0; i < 120; ++i) {
        ASSERT_EQ(frame(save_battle), 0) << "the notice waits for a key";
        // Collected over all the frames, so a saved line that stood for a single one would still
        // be caught.
        saved_line |= line_shown(SAVED);
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(saved_line);
    EXPECT_EQ(notice_line(0), FAILED_1);
    EXPECT_EQ(notice_line(1), NONE);
    EXPECT_EQ(save_notice_box.items[3].kind, 16);
    EXPECT_NE(err.find("kvsave03.dat"), std::string::npos) << err;
    // The key closes the notice in this frame, and the screen ends on the next one with out 0 and
    // the old file untouched.
    EXPECT_EQ(frame(save_battle, confirm()), 0);
    EXPECT_EQ(frame(save_battle), 1);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(file_bytes("kvsave03.dat"), old);
    EXPECT_FALSE(fs::exists("kvsave03.dat.tmp"));
}

TEST_F(SaveScreens, BetweenScenariosSlotZeroAsksUnlessSomethingWasSaved) {
    savetest::fill_state(1);
    // Nothing saved: slot 0 asks, and no returns to the list.
    ASSERT_GT(to_list(save_between), 0);
    frame(save_between, confirm());
    EXPECT_TRUE(line_shown(ASK_NEXT));
    for (int i = 0; i < 12; ++i) frame(save_between);
    frame(save_between, PAD_DOWN);
    frame(save_between, confirm());
    for (int i = 0; i < 12; ++i) ASSERT_EQ(frame(save_between), 0);
    EXPECT_FALSE(line_shown(ASK_NEXT));
    // A save in slot 2 writes an interlude record and the list is built again.
    frame(save_between, PAD_DOWN);
    frame(save_between, PAD_DOWN);
    frame(save_between, confirm());
    ASSERT_GT(to_list(save_between) + 80, 0);
    // Waits for the file and for the list to stand again, since the screen goes back to its list
    // after a save and does not end.
    for (int i = 0; i < 100 && !(window_save_depth() == 2 && window_anim_step == 0 &&
                                 fs::exists("kvsave02.dat"));
         ++i)
        ASSERT_EQ(frame(save_between), 0);
    const Bytes file = file_bytes("kvsave02.dat");
    // Kind 0 writes an interlude record: 3018 bytes and the header of 4.
    ASSERT_EQ(file.size(), 3022u);
    EXPECT_EQ(file[1], 0);
    for (int i = 0; i < 10; ++i) frame(save_between);
    EXPECT_EQ(label(2), LABEL_INTERLUDE);
    EXPECT_EQ(label(0), LABEL_NEXT);
    // Now slot 0 goes on at once, with out 0.
    frame(save_between, confirm());
    EXPECT_FALSE(line_shown(ASK_NEXT));
    // Once a save has been made the question is skipped, and the screen closes in three frames.
    EXPECT_EQ(to_end(save_between), 3);
    EXPECT_EQ(out, 0);
    // Kind 0 has no cancel.
    ASSERT_GT(to_list(save_between), 0);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(frame(save_between, cancel()), 0);
}

// The hidden sequence, pressed one mask a frame.
void enter_sequence(const std::function<int()>& screen, int masks = LOAD_SEQUENCE_LENGTH) {
    // Each mask gets a frame of its own with a release after it. A smaller count enters only the
    // start of the sequence, for the test that breaks it off.
    for (int i = 0; i < masks; ++i) {
        uitest::WindowFixture::press(load_secret_sequence[i]);
        screen();
        uitest::WindowFixture::release();
    }
}

TEST_F(SaveScreens, TheHiddenSequenceOnSlotsOneToThreeOpensTheScenarioSelect) {
    write_slot(0, 1, 1);
    write_slot(2, 1, 1);  // scenario 11, mid-battle
    savetest::fill_state(3);
    ASSERT_GT(to_list(load), 0);
    // On slot 0 it does nothing more.
    enter_sequence(load);
    EXPECT_EQ(scenario_select_unlocked, 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(frame(load), 0);
    EXPECT_EQ(window_save_depth(), 2);
    // Broken off by a press that is not the previous mask, it starts over.
    frame(load, PAD_DOWN);
    frame(load, PAD_DOWN);
    enter_sequence(load, 3);
    // A stray press between the third and fourth mask: the right remainder after it must not
    // complete the sequence.
    frame(load, 0x0001);
    frame(load, load_secret_sequence[3]);
    frame(load, load_secret_sequence[4]);
    EXPECT_EQ(scenario_select_unlocked, 0);
    EXPECT_EQ(window_save_depth(), 2);
    enter_sequence(load);
    EXPECT_EQ(scenario_select_unlocked, 1);
    // The sequence lifts the limit to 44, whatever the files on the list hold.
    EXPECT_EQ(scenario_select_max, 44);
    EXPECT_EQ(save_slot_selected, 2);
    frame(load);  // the first frame of the select shows the number
    EXPECT_EQ(window_save_depth(), 3);
    // Cancel goes back to the list.
    frame(load, cancel());
    EXPECT_EQ(window_save_depth(), 2);
    // A second cancel is needed to leave the list; the screen then closes over three more frames.
    EXPECT_EQ(frame(load, cancel()), 0);
    EXPECT_EQ(to_end(load), 3);
    EXPECT_EQ(out, 0);
}

TEST_F(SaveScreens, TheScenarioSelectSkipsTheUnofferedNumbersAndLoadsTheChoiceAsInterlude) {
    write_slot(1, 1, 1);  // scenario 11, mid-battle, turn 6
    struct Case {
        int start;
        uint16_t pad;
        int chosen;
    } cases[] = {
        {40, PAD_RIGHT, 44}, {40, PAD_UP, 44}, {44, PAD_RIGHT, 1}, {1, PAD_LEFT, 44},
        {44, PAD_DOWN, 40},  {39, 0, 39},      {0, 0, 1},          {0, PAD_RIGHT, 2},
        {20, 0x0080, 21},    {20, 0x0008, 19},
    };
    // The numbers run 1 to 40 and then 44, in a ring: right from 40 gives 44, right from 44 gives
    // 1, and left from 1 gives 44. Up and 0x0080 act like right, down and 0x0008 like left. A
    // start at 0 shows as 1, so right from there gives 2.
    for (const Case& c : cases) {
        // Each case starts a new screen, so no unlocked select or list position is carried over.
        SYS_MenuStateClear();
        savetest::fill_state(3);
        // The select opens on the current scenario, so this sets the number that the pad press
        // moves from.
        scenario_number = static_cast<uint8_t>(c.start);
        ASSERT_GT(to_list(load), 0);
        frame(load, PAD_DOWN);
        enter_sequence(load);
        frame(load);
        // A mask of 0 stands for no press: the opening number is confirmed as it is.
        if (c.pad) frame(load, c.pad);
        EXPECT_EQ(window_save_depth(), 3) << c.start;
        frame(load, confirm());
        EXPECT_EQ(selected_scenario, c.chosen) << c.start << " " << c.pad;
        EXPECT_GT(to_end(load), 0);
        EXPECT_EQ(out, 1);
        // The choice wins over the file, which holds scenario 11.
        EXPECT_EQ(scenario_number, c.chosen);
        EXPECT_EQ(scenario_select_max, 1);
        EXPECT_EQ(interlude_loaded, 1);
        EXPECT_EQ(money, 0x12345679u) << "the interlude part of the file";
        // The turn is still seed 3's 8 and not the file's 6, while the money above is the file's:
        // a mid-battle file opened this way gives only its interlude part.
        EXPECT_EQ(turn_number, 8) << "the battle part is not loaded";
    }
}

}  // namespace
