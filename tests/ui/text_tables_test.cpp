/*
 * Writes small .tdt files into a temporary working directory, loads them through the table loaders
 * and checks the global tables they fill: names, face numbers, messages and message links. The
 * datakit writers build well-formed files; raw bytes are used where a line end, an "@" or a length
 * must be unusual. Links hold only a message number, so their text is looked up in the message
 * table, and a message file has to be loaded before a link's text is asked for. The tables outlive
 * a single test, so the fixture empties the ones it fills. The last tests check which bytes make a
 * file unusable and what is logged about it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../test_support.h"
#include "datakit/tdt_writer.h"
#include "platform/data_report.h"
#include "ui/text_tables.h"

namespace {

using datakit::Bytes;

// The prefix letter, then the number in decimal.
std::string numbered(char prefix, int number) {
    std::string s(1, prefix);
    s += std::to_string(number);
    return s;
}

// The tables keep code page 949 bytes while the literals here are UTF-8, so expected Korean text
// is converted before comparing. A failed conversion marks the test failed but does not stop it.
std::string cp949(const std::string& utf8) {
    std::string out;
    EXPECT_TRUE(datakit::utf8_to_cp949(utf8, out)) << utf8;
    return out;
}

// The loaders are given relative paths such as tdt\gt\sname.tdt and find what was written under
// dir.path, so the temporary directory has to be the current one for as long as a test runs.
class TextTablesTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* d : {"tdt/gt", "tdt/sibr", "tdt/tlnk", "tdt/fidx"})
            std::filesystem::create_directories(dir.path / d);
    }
    // Without this, entries from one test would reach the next, where several checks expect a null
    // text in entries that were not loaded.
    void TearDown() override {
        for (auto& t : character_names) text_string_clear(t);
        for (auto& t : face_numbers) text_string_clear(t);
        for (auto& t : message_texts) text_string_clear(t);
        for (auto& t : spare_texts) text_string_clear(t);
        std::memset(text_links, 0, sizeof text_links);
    }
    // ASSERT_TRUE leaves only this helper, not the calling test, so after a failed write the test
    // goes on and its load fails as well.
    void write(const std::string& rel, const Bytes& b) {
        ASSERT_TRUE(datakit::write_file((dir.path / rel).string(), b));
    }
    void write_raw(const std::string& rel, const std::string& s) {
        write(rel, Bytes(s.begin(), s.end()));
    }
    testsupport::TempWorkDir dir;
};

// Stands in for a null text, because building a std::string from a null pointer is undefined; an
// unfilled entry then shows as "(null)" in the failure message.
const char* text_of(const TextString& t) { return t.text() ? t.text() : "(null)"; }

// An entry has three states: null, an empty string and a text. Assigning null returns -1 and goes
// back to the null state, which the loader tests read as "never filled"; an empty string stays a
// real text.
TEST(TextString, AssignCopiesAndNullEmpties) {
    TextString t;
    EXPECT_EQ(t.text(), nullptr);
    EXPECT_EQ(text_string_assign(t, "abc"), 0);
    EXPECT_STREQ(t.text(), "abc");
    EXPECT_EQ(text_string_assign(t, ""), 0);
    ASSERT_NE(t.text(), nullptr);
    EXPECT_STREQ(t.text(), "");
    EXPECT_EQ(text_string_assign(t, nullptr), -1);
    EXPECT_EQ(t.text(), nullptr);
}

// clean_text_line edits the buffer in place. Its result is 0 only where an "@" ended the line,
// which is how the end of a message entry can be told from the end of a line; a cut at "%" or at a
// line end gives 1.
TEST(TextLineRule, CasesOfTheRule) {
    struct Case {
        const char* in;
        const char* out;
        int result;
    };
    // "ab@cd" becomes "ab" with 0, "50%off" becomes "50" with 1. Bytes from 0x80 up must stay, so
    // a test for control bytes on a signed char would wrongly end the Korean case. The "\x1f" case
    // is written as two literals because a "b" directly after it would be read as part of the hex
    // escape.
    const Case cases[] = {
        {"abc\n", "abc", 1},
        {"ab@cd\n", "ab", 0},
        {"a\tb\n", "a b", 1},
        {"50%off\n", "50", 1},
        {"x\r\n", "x", 1},
        {"plain", "plain", 1},
        {"@\n", "", 0},
        {"\xc7\xd1\xb1\xdb", "\xc7\xd1\xb1\xdb", 1},
        {"a\x1f"
         "b",
         "a", 1},
        {"a b~", "a b~", 1},  // 31 ends a line, 32 is kept
    };
    for (const Case& c : cases) {
        char buf[64];
        std::strcpy(buf, c.in);
        EXPECT_EQ(clean_text_line(buf), c.result) << c.in;
        EXPECT_STREQ(buf, c.out) << c.in;
    }
    // A tab is replaced by a space and also logged; the capture starts only here, so the tab case
    // in the table above cannot satisfy the check.
    testsupport::LogCapture log;
    char tab[] = "\tx";
    clean_text_line(tab);
    EXPECT_TRUE(log.contains("ma text- TAB detected.\n"));
}

// Each line takes one entry, an empty one too, so the fourth line lands on entry 3. An "@" merely
// cuts a name short and does not join or end entries as it does in message files. With 401 lines
// there is one more than entry 399 needs, and the load still returns 0.
TEST_F(TextTablesTest, NameTableFillsFromEntryZeroAndStopsWhenFull) {
    std::vector<std::string> names;
    names.push_back("용사");
    names.push_back("앞@뒤");
    names.push_back("");
    names.push_back("이\t름");
    for (int i = 4; i < 401; ++i) names.push_back(numbered('n', i));
    Bytes b;
    ASSERT_TRUE(datakit::tdt_lines(names, b));
    write("tdt/gt/sname.tdt", b);
    ASSERT_EQ(load_sname_table("tdt\\gt\\sname.tdt"), 0);
    EXPECT_EQ(std::string(text_of(character_names[0])), cp949("용사"));
    EXPECT_EQ(std::string(text_of(character_names[1])), cp949("앞"));
    EXPECT_STREQ(text_of(character_names[2]), "");
    EXPECT_EQ(std::string(text_of(character_names[3])), cp949("이 름"));
    EXPECT_STREQ(text_of(character_names[399]), "n399");
}

// The line reader stops at 2999 bytes: a longer name line reads as two entries, one that fits
// with its line feed as one.
TEST_F(TextTablesTest, NameLineLongerThan2999BytesReadsAsTwoEntries) {
    // Lines end in CR LF, as the game's files do; a CR LF counts as one line end.
    write_raw("tdt/gt/sname.tdt",
              std::string(3100, 'a') + "\r\n" + std::string(2998, 'b') + "\r\nnext\r\n");
    // The first read takes 2999 of the 3100 bytes and leaves 101 for the next entry. The second
    // line's 2998 bytes and one for its line end make exactly 2999, so it stays whole; if CR and
    // LF counted as two, the rest would spill into another entry and "next" would not be entry 3.
    ASSERT_EQ(load_sname_table("tdt\\gt\\sname.tdt"), 0);
    EXPECT_EQ(text_of(character_names[0]), std::string(2999, 'a'));
    EXPECT_EQ(text_of(character_names[1]), std::string(101, 'a'));
    EXPECT_EQ(text_of(character_names[2]), std::string(2998, 'b'));
    EXPECT_STREQ(text_of(character_names[3]), "next");
    EXPECT_EQ(character_names[4].text(), nullptr);
}

// Failure is returned before the table is touched, so old names survive a missing file. The
// message and link loaders behave differently: they clear their tables.
TEST_F(TextTablesTest, MissingNameFileLeavesTheTable) {
    text_string_assign(character_names[0], "kept");
    EXPECT_EQ(load_sname_table("tdt\\gt\\none.tdt"), -1);
    EXPECT_STREQ(text_of(character_names[0]), "kept");
    EXPECT_EQ(load_spare_table("tdt\\gt\\none.tdt"), -1);
    EXPECT_EQ(spare_texts[0].text(), nullptr);
}

// An empty file is read (no lines); only a missing one fails. A last line without its line end
// is still a line.
TEST_F(TextTablesTest, EmptyFileHasNoLinesAndALastLineNeedsNoEnd) {
    // The old text shows that a successful load does not clear the table first: entries beyond the
    // lines of the file keep what they had.
    text_string_assign(character_names[0], "kept");
    write_raw("tdt/gt/empty.tdt", "");
    EXPECT_EQ(load_sname_table("tdt\\gt\\empty.tdt"), 0);
    EXPECT_STREQ(text_of(character_names[0]), "kept");
    write_raw("tdt/gt/last.tdt", "one\r\ntwo");
    EXPECT_EQ(load_sname_table("tdt\\gt\\last.tdt"), 0);
    EXPECT_STREQ(text_of(character_names[0]), "one");
    EXPECT_STREQ(text_of(character_names[1]), "two");
}

TEST_F(TextTablesTest, FaceFilesFillTheirRowsAndSkipMissingOnes) {
    std::vector<std::string> lines;
    for (int i = 0; i < 51; ++i) lines.push_back(std::to_string(100 + i));
    Bytes b;
    ASSERT_TRUE(datakit::tdt_lines(lines, b));
    write("tdt/fidx/face002.tdt", b);
    write("tdt/fidx/face124.tdt", b);
    EXPECT_EQ(load_face_texts(), 125);
    EXPECT_STREQ(text_of(face_numbers[2 * 50 + 0]), "100");
    EXPECT_STREQ(text_of(face_numbers[2 * 50 + 49]), "149");
    EXPECT_EQ(face_numbers[3 * 50].text(), nullptr);  // the 51st line is not row 3's
    EXPECT_EQ(face_numbers[0].text(), nullptr);
    EXPECT_STREQ(text_of(face_numbers[124 * 50 + 1]), "101");
}

TEST_F(TextTablesTest, MessageEntriesJoinTheirLines) {
    Bytes b;
    ASSERT_TRUE(datakit::tdt_messages({"AB\nCD\nEF", "AB\n", "가\n\n나"}, b));
    // The raw tail goes past what the writer was asked for: "50%" loses its percent sign but does
    // not end the entry, so it joins "rest" as "50\nrest". "unfinished" has no "@" before the end
    // of the file and is dropped.
    write_raw("tdt/sibr/sibr001.tdt",
              std::string(b.begin(), b.end()) + "50%\r\nrest@\r\nunfinished\r\n");
    testsupport::LogCapture log;
    ASSERT_EQ(fm_text_load("tdt\\sibr\\sibr001.tdt"), 0);
    EXPECT_TRUE(log.contains("fm_text_load in\n"));
    EXPECT_TRUE(log.contains("fm_text_load out\n"));
    EXPECT_STREQ(text_of(message_texts[0]), "AB\nCD\nEF");
    EXPECT_STREQ(text_of(message_texts[1]), "AB\n");
    EXPECT_EQ(std::string(text_of(message_texts[2])), cp949("가\n\n나"));
    EXPECT_STREQ(text_of(message_texts[3]), "50\nrest");
    EXPECT_EQ(message_texts[4].text(), nullptr);  // no "@" after it
}

// The 501st entry is ignored without an error. A missing file returns -1 and empties the whole
// table, so messages of an earlier file cannot be shown by mistake.
TEST_F(TextTablesTest, MessageFileStopsAt500AndMissingFileClears) {
    std::vector<std::string> entries;
    for (int i = 0; i < 501; ++i) entries.push_back(numbered('m', i));
    Bytes b;
    ASSERT_TRUE(datakit::tdt_messages(entries, b));
    write("tdt/sibr/sibr002.tdt", b);
    ASSERT_EQ(fm_text_load("tdt\\sibr\\sibr002.tdt"), 0);
    EXPECT_STREQ(text_of(message_texts[499]), "m499");
    EXPECT_EQ(fm_text_load("tdt\\sibr\\sibr404.tdt"), -1);
    for (const TextString& t : message_texts) EXPECT_EQ(t.text(), nullptr);
}

// An entry of many lines longer together than the entry buffer keeps what fits and the next
// entry starts cleanly after its "@".
TEST_F(TextTablesTest, OverlongMessageEntryIsBounded) {
    // Five lines of 1000 bytes with their line feeds come to 5005, more than the buffer holds.
    // What is kept leaves one byte for the terminator, and the rest is skipped up to the "@", so
    // "next" becomes entry 1.
    std::string file;
    const std::string line(1000, 'x');
    for (int i = 0; i < 5; ++i) file += line + "\r\n";
    file += "@\r\nnext@\r\n";
    write_raw("tdt/sibr/sibr003.tdt", file);
    ASSERT_EQ(fm_text_load("tdt\\sibr\\sibr003.tdt"), 0);
    ASSERT_NE(message_texts[0].text(), nullptr);
    EXPECT_EQ(std::strlen(message_texts[0].text()), MESSAGE_TEXT_SIZE - 1);
    EXPECT_STREQ(text_of(message_texts[1]), "next");
    // Message numbers in links count from 1, so this link names message_texts[0]; the lookup must
    // return the longest possible entry without shortening it.
    text_links[0] = {7, 0, 1};
    EXPECT_EQ(std::strlen(text_link_text(0)), MESSAGE_TEXT_SIZE - 1);
}

// The cut of an overlong entry falls between two-byte characters, never inside one.
TEST_F(TextTablesTest, OverlongEntryIsNotCutInsideATwoByteCharacter) {
    // 500 pairs make 1000 bytes, 1001 with the line feed, so the limit is reached inside the third
    // line.
    std::string line;
    for (int i = 0; i < 500; ++i) line += "\xb0\xa1";
    write_raw("tdt/sibr/sibr004.tdt", line + "\r\n" + line + "\r\n" + line + "\r\n@\r\n");
    ASSERT_EQ(fm_text_load("tdt\\sibr\\sibr004.tdt"), 0);
    const char* t = message_texts[0].text();
    ASSERT_NE(t, nullptr);
    // Two lines and their line feeds (2002 bytes), then 996 of the 997 bytes left: the third
    // line's last whole character, and its line feed in the one byte that remains.
    ASSERT_EQ(std::strlen(t), 2999u);
    // The third line starts at byte 2002 and keeps 498 pairs, 996 bytes, so its last pair is at
    // 2996 and 2997. A plain cut at 2999 bytes would leave a lone 0xb0 at 2998.
    EXPECT_EQ(static_cast<uint8_t>(t[2996]), 0xb0);
    EXPECT_EQ(static_cast<uint8_t>(t[2997]), 0xa1);
    EXPECT_EQ(t[2998], '\n');
}

// 0x80 is already a lead byte; a character that ends exactly at the cut is kept.
TEST_F(TextTablesTest, OverlongEntryCutAtEachLimit) {
    std::string pairs;
    // The second byte is a plain ASCII letter, so a single byte does not show whether it belongs
    // to a pair; if 0x80 were not taken as a lead byte, the cut would split one.
    for (int i = 0; i < 500; ++i) pairs += "\x80\x41";
    const std::string x1000(1000, 'x');
    write_raw("tdt/sibr/sibr005.tdt", x1000 + "\r\n" + x1000 + "\r\n" + pairs + "\r\n@\r\n");
    ASSERT_EQ(fm_text_load("tdt\\sibr\\sibr005.tdt"), 0);
    const char* t = message_texts[0].text();
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(std::strlen(t), 2999u);
    EXPECT_EQ(static_cast<uint8_t>(t[2996]), 0x80);
    EXPECT_EQ(static_cast<uint8_t>(t[2997]), 0x41);
    EXPECT_EQ(t[2998], '\n');

    // 996 bytes left: the 498th character fills them exactly.
    const std::string x1001(1001, 'x');
    // One more "x" moves the third line to byte 2003. The last pair now ends on byte 2998, and no
    // room is left for a line feed.
    write_raw("tdt/sibr/sibr006.tdt", x1001 + "\r\n" + x1000 + "\r\n" + pairs + "\r\n@\r\n");
    ASSERT_EQ(fm_text_load("tdt\\sibr\\sibr006.tdt"), 0);
    t = message_texts[0].text();
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(std::strlen(t), 2999u);
    EXPECT_EQ(static_cast<uint8_t>(t[2997]), 0x80);
    EXPECT_EQ(static_cast<uint8_t>(t[2998]), 0x41);
}

// The last message a link may name is number 500.
TEST_F(TextTablesTest, LinkToTheLastMessage) {
    // The texts are numbered from 1, so each text shows the link number that reaches it: 500 gives
    // "m500" from entry 499, while 501 is past the table and gives an empty string, not null.
    std::vector<std::string> texts;
    for (int i = 1; i <= 500; ++i) texts.push_back(numbered('m', i));
    Bytes m;
    ASSERT_TRUE(datakit::tdt_messages(texts, m));
    write("tdt/sibr/sibr007.tdt", m);
    ASSERT_EQ(fm_text_load("tdt\\sibr\\sibr007.tdt"), 0);
    write("tdt/tlnk/tlnk003.tdt", datakit::tdt_links({{1, 0, 500}, {2, 0, 501}, {3, 0, 1}}));
    ASSERT_EQ(load_text_links("tdt\\tlnk\\tlnk003.tdt"), 0);
    EXPECT_STREQ(text_link_text(0), "m500");
    EXPECT_STREQ(text_link_text(1), "");
    EXPECT_STREQ(text_link_text(2), "m1");
}

TEST_F(TextTablesTest, LinksParseAndLookUp) {
    Bytes b =
        datakit::tdt_links({{0x1a2b, 0x0003, 2}, {0x00ff, 0, 1}, {0x1a2b, 0, 1}, {0x0042, 0, 501}});
    // Lines that are not links still take a record: after the four links the blank line becomes
    // record 4 and the words record 5, both zero.
    const std::string junk = "\r\nnot a link\r\n";
    b.insert(b.end(), junk.begin(), junk.end());
    write("tdt/tlnk/tlnk001.tdt", b);
    Bytes m;
    ASSERT_TRUE(datakit::tdt_messages({"first", "second"}, m));
    write("tdt/sibr/sibr001.tdt", m);
    ASSERT_EQ(fm_text_load("tdt\\sibr\\sibr001.tdt"), 0);
    ASSERT_EQ(load_text_links("tdt\\tlnk\\tlnk001.tdt"), 0);
    EXPECT_EQ(text_links[0].second_id, 3);
    EXPECT_EQ(find_text_link(0x1a2b), 0);  // the lower of two rows
    EXPECT_EQ(find_text_link(0x00ff), 1);
    EXPECT_EQ(find_text_link(0x7777), -1);
    EXPECT_STREQ(text_link_text(0), "second");
    EXPECT_STREQ(text_link_text(1), "first");
    EXPECT_STREQ(text_link_text(3), "");  // text index past the table
    EXPECT_EQ(find_text_link(0), 4);      // the blank line takes a record of zeros
    EXPECT_STREQ(text_link_text(4), "");
    // Row numbers outside the table, on either side, give an empty string, so the -1 of a failed
    // find_text_link can be passed on directly.
    EXPECT_STREQ(text_link_text(500), "");
    EXPECT_STREQ(text_link_text(-1), "");
    EXPECT_EQ(text_links[5].message_id, 0);  // a line that is no link
}

// The ids run from 1 to 501, so record 499 holds id 500 and id 501 is not found. After the missing
// file all records are zero, which is why id 0 is then found at row 0.
TEST_F(TextTablesTest, LinkFileStopsAt500AndMissingFileClears) {
    std::vector<datakit::TdtLink> links;
    for (int i = 0; i < 501; ++i) links.push_back({static_cast<uint16_t>(i + 1), 0, 1});
    write("tdt/tlnk/tlnk002.tdt", datakit::tdt_links(links));
    ASSERT_EQ(load_text_links("tdt\\tlnk\\tlnk002.tdt"), 0);
    EXPECT_EQ(text_links[499].message_id, 500);
    EXPECT_EQ(find_text_link(501), -1);
    EXPECT_EQ(load_text_links("tdt\\tlnk\\tlnk404.tdt"), -1);
    EXPECT_EQ(find_text_link(1), -1);
    EXPECT_EQ(find_text_link(0), 0);
}

// The writer fails as a whole on a character that code page 949 lacks. The same buffer is used
// again and then holds only "ok" and its line end, with nothing left of the failed call.
TEST(TdtWriter, RefusesTextWithoutCp949Form) {
    Bytes b;
    EXPECT_FALSE(datakit::tdt_lines({"\xF0\x9F\x98\x80"}, b));  // an emoji
    EXPECT_TRUE(datakit::tdt_lines({"ok"}, b));
    EXPECT_EQ(std::string(b.begin(), b.end()), "ok\r\n");
}

}  // namespace

namespace {

// What makes a .tdt file unusable, at the edges of each byte class.
TEST(TdtRefusal, TakesTextWithoutControlBytesAndWholePairs) {
    // An empty refusal means the file is usable. A byte from 0x80 up takes the next one as its
    // second, which must be at least 0x20 and not 0x7f: in "\x80\n" the line feed is taken into
    // the pair and refused as byte 1. Offsets count from 0 over the whole file, not per line. The
    // mark 0x1a is accepted only as the last byte and does not close a line, and neither does a CR
    // alone. The open flag is independent of the refusal.
    const struct {
        const char* name;
        std::string bytes;
        const char* refusal;
        bool open;  // the last line has no line end
    } cases[] = {
        {"empty", "", "", false},
        {"ascii lines", "abc\r\n~ \t\n", "", false},
        {"end-of-file mark", "a\r\n\x1a", "", false},
        {"hangul pair", "\xb0\xa1\r\n", "", false},
        {"lowest pair", "\x80\x20\n", "", false},
        {"highest pair", "\xff\xff\n", "", false},
        {"pair of a space and a delete", "\x81\x7e\n", "", false},
        {"second byte 0x1f", "\x81\x1f\n", "not a code page 949 text (byte 1 is 31)", false},
        {"second byte delete", "a\x81\x7f\n", "not a code page 949 text (byte 2 is 127)", false},
        {"second byte a line end", "\x80\n", "not a code page 949 text (byte 1 is 10)", false},
        {"control byte", "ab\x01\n", "not a code page 949 text (byte 2 is 1)", false},
        {"0x1f", "\x1f\n", "not a code page 949 text (byte 0 is 31)", false},
        {"delete", "\x7f\n", "not a code page 949 text (byte 0 is 127)", false},
        {"mark not at the end", "a\x1a\n", "not a code page 949 text (byte 1 is 26)", false},
        {"cut inside a pair", "a\n\xb0", "cut short (it ends inside a character)", true},
        {"last line without its end", "a\r\nb", "", true},
        {"cut after the CR", "a\r", "", true},
        {"last line without its end, then the mark", "a\x1a", "", true},
    };
    for (const auto& c : cases) {
        const auto* p = reinterpret_cast<const uint8_t*>(c.bytes.data());
        EXPECT_EQ(tdt_refusal({p, c.bytes.size()}), c.refusal) << c.name;
        EXPECT_EQ(tdt_last_line_open({p, c.bytes.size()}), c.open) << c.name;
    }
}

// A refused table file is told once by name and leaves the table as a missing file does; a file
// whose last line has no line end is read, and the player told.
TEST(TdtRefusal, ARefusedNameTableIsReportedAndNotRead) {
    // The paths below are relative, so this object has to be made before the first directory or
    // file.
    testsupport::TempWorkDir dir;
    std::filesystem::create_directories("tdt/gt");
    // "first" and its line end take 7 bytes, which puts the control byte at offset 7, the number
    // expected in the report.
    std::ofstream("tdt/gt/yname.tdt", std::ios::binary) << "first\r\n\x01second\r\n";
    std::ofstream("tdt/gt/cname.tdt", std::ios::binary) << "first\r\nsec";
    // A file is reported once by name, so reports remembered from earlier tests have to be
    // forgotten for both messages to appear.
    plat::reset_reports();
    testsupport::LogCapture log;
    // The pointer itself is compared, so even reassigning an equal text would fail. This test has
    // no fixture that empties the table, so the entry may be null or hold an earlier name.
    const char* before = troop_type_names[0].text();
    EXPECT_EQ(load_yname_table("tdt\\gt\\yname.tdt"), -1);
    EXPECT_EQ(troop_type_names[0].text(), before);
    EXPECT_EQ(load_cname_table("tdt\\gt\\cname.tdt"), 0);
    ASSERT_NE(class_names[1].text(), nullptr);
    EXPECT_STREQ(class_names[1].text(), "sec");
    // The whole log is compared, so an extra or repeated message fails too. The reports name the
    // files with forward slashes although the loaders were given backslashes.
    EXPECT_EQ(log.texts,
              (std::vector<std::string>{
                  "korvane: tdt/gt/yname.tdt: not a code page 949 text (byte 7 is 1)",
                  "korvane: tdt/gt/cname.tdt: its last line has no line end (the file may be cut "
                  "short)"}));
}

}  // namespace
