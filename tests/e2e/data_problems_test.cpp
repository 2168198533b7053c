// What the player is told when the data directory is empty, an archive is cut short or is noise, a
// console data file is missing, or a screenshot cannot be written: one line each on standard
// error (read here through the log sink), and the game goes on to the title.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/emu_memory.h"
#include "game_harness.h"
#include "platform/data_report.h"
#include "test_support.h"

namespace e2e {
namespace {

using testsupport::PrintTo;

namespace fs = std::filesystem;

// Damages the data directory in one chosen way, starts the game, and checks what the player is
// told. Three table-driven fixtures share the damage helpers. The first counts one expected line
// in the log sink and looks for the same text on standard error, the second compares the complete
// set of reported lines, and the third checks that one line is absent. Damage has to come before
// the start, and in the first two also before the report reset and the capture, so that what is
// read belongs to that start alone.
struct DataCase {
    // Becomes the last part of the test's name, so it has to be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    std::function<void()> damage;
    // A function rather than a string because one line contains the current directory, which is
    // not yet the test's own when the table is built.
    std::function<std::string()> line_start;  // the start of the line the player must be told
    // Compared with the result of run_to_title_shown; all cases in the table expect true, since
    // none of these damages may stop the game.
    bool reaches_title;
    // Set where the fault shows only when a picture is written, so the test has to ask for
    // screenshots; the default lets the other cases leave it out.
    bool screenshot = false;
};

// The division drops a remainder: a file of 101 bytes keeps its first 50.
void cut_in_half(const char* path) { fs::resize_file(path, fs::file_size(path) / 2); }

// Keeps the file's length and replaces its content. The fixed seed gives the same bytes on every
// run and for every path, and expected lines that quote a byte value, such as "byte 2 is 25",
// depend on it.
void fill_with_noise(const char* path) {
    // Read before the stream opens: trunc empties the file, and a size taken afterwards would be 0
    // and no noise would be written.
    const auto size = fs::file_size(path);
    std::mt19937 gen(7);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (std::uintmax_t i = 0; i < size; ++i) out.put(static_cast<char>(gen() & 0xFF));
}

// Deletes everything in the current directory, whatever it is, so it may be called only while that
// is the test's own data directory.
void empty_directory() {
    for (const auto& e : fs::directory_iterator(fs::current_path())) fs::remove_all(e.path());
}

class DataProblems : public Game, public ::testing::WithParamInterface<DataCase> {};

// Start has to succeed in every case, the empty directory included. The expected line must then
// turn up exactly once: none means the player was not told, two means he was told again.
TEST_P(DataProblems, ThePlayerIsToldOnceAndTheGameGoesOn) {
    const DataCase& c = GetParam();
    c.damage();
    plat::reset_reports();
    testsupport::LogCapture log;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(start());
    const bool title = run_to_title_shown();
    if (c.screenshot) {
        // Typing only posts a message; the frames after it give the game the chance to take it
        // from the queue and act on it before the next one.
        type('C');
        step(2);
        type('C');  // the next number is written; the unwritable one is not tried again
        step(2);
    }
    // Further frames give a late or repeated line time to appear before the capture is closed;
    // without them a report made again on each frame could be missed.
    step(5);
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(title, c.reaches_title);
    // Asked for only now, with the current directory the one the game was started in.
    const std::string want = c.line_start();
    int lines = 0;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // the rest of the line, such as a member number, is left open.
    for (const auto& t : log.texts)
        if (t.rfind(want, 0) == 0) {
            ++lines;
            // The logged text has no line end while the printed one does, so adding it also proves
            // that the message closes its line there.
            EXPECT_NE(printed.find(t + "\n"), std::string::npos) << t;
        }
    EXPECT_EQ(lines, 1) << "wanted a line starting \"" << want << "\"\n" << printed;
}

// The screenshot case puts a directory under the name of the first picture, so opening that name
// for writing fails, and the expected line ends with the system's own text for that error.
INSTANTIATE_TEST_SUITE_P(
    Cases, DataProblems,
    ::testing::Values(
        DataCase{"EmptyDirectory", empty_directory,
                 [] {
                     return "korvane: no game data in " + fs::current_path().string() +
                            " (looked for orgdata, cs, fs and tdt); start the game in its data "
                            "directory";
                 },
                 true},
        DataCase{
            "TruncatedArchive", [] { cut_in_half("cs/cs.qk"); },
            [] { return std::string("korvane: cs/cs.qk: damaged archive directory (member "); },
            true},
        DataCase{"RandomArchive", [] { fill_with_noise("cs/cs.qk"); },
                 [] { return std::string("korvane: cs/cs.qk: damaged archive directory ("); },
                 true},
        DataCase{"MissingOrgdataFile", [] { fs::remove("orgdata/FONT.BIN"); },
                 [] { return std::string("korvane: orgdata/FONT.BIN: not found"); }, true},
        DataCase{"EmptyOrgdataFile", [] { fs::resize_file("orgdata/FONT.BIN", 0); },
                 [] { return std::string("korvane: orgdata/FONT.BIN: empty"); }, true},
        DataCase{"UnwritableScreenshot", [] { fs::create_directory("kvc000.pcx"); },
                 [] { return std::string("korvane: cannot write kvc000.pcx: Is a directory"); },
                 true, true}),
    [](const ::testing::TestParamInfo<DataCase>& info) { return std::string(info.param.name); });

// Every line the player is told about the data, for one damage: each missing folder once for all
// the files in it, each damaged file by its own name, no line twice.
struct ReportCase {
    // Used as the test's name suffix, under the same rules as in the table above.
    const char* name;
    std::function<void()> damage;
    // An empty list demands that nothing is reported. The entry NO_DATA is a placeholder for the
    // line with the current directory, which the test fills in when it runs.
    std::vector<std::string> lines;  // the "korvane: " lines on standard error, in any order
};

void rename_folder(const char* from, const char* to) { fs::rename(from, to); }

class DataReportLines : public Game, public ::testing::WithParamInterface<ReportCase> {};

// Stricter than the test above: an extra line, a missing one or a repeated one fails it. Only
// lines with the game's prefix count, so other output on standard error does no harm.
TEST_P(DataReportLines, AreExactlyTheseOnStandardError) {
    const ReportCase& c = GetParam();
    c.damage();
    plat::reset_reports();
    testing::internal::CaptureStderr();
    // A start that fails is not an error here; the lines alone are judged.
    if (start()) run_to_title_shown();
    step(5);
    const std::string printed = testing::internal::GetCapturedStderr();
    std::vector<std::string> got;
    std::size_t at = 0;
    // Cuts the output at each line end and keeps lines that begin with the 9 characters of the
    // prefix. For "korvane: a\nx\n" the first end is 10 and the line is kept, then the search goes
    // on at 11 and "x" is passed over.
    for (std::size_t end; (end = printed.find('\n', at)) != std::string::npos; at = end + 1)
        if (printed.compare(at, 9, "korvane: ") == 0) got.push_back(printed.substr(at, end - at));
    // A copy, because the parameter is const and the placeholder has to be replaced.
    std::vector<std::string> want = c.lines;
    for (auto& w : want)
        if (w == "NO_DATA")
            w = "korvane: no game data in " + fs::current_path().string() +
                " (looked for orgdata, cs, fs and tdt); start the game in its data directory";
    // Sorting makes the order of the reports irrelevant but keeps duplicates, so a line printed
    // twice still differs from one wanted once.
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want) << printed;
}

// Complete is the control case: undamaged data must give no line at all, or the other lists would
// prove little.
INSTANTIATE_TEST_SUITE_P(
    Cases, DataReportLines,
    ::testing::Values(
        ReportCase{"Complete", [] {}, {}},
        ReportCase{"MissingFaceFolder",
                   [] { fs::remove_all("tdt/fidx"); },
                   {"korvane: tdt/fidx/: not found"}},
        ReportCase{
            "EmptyDirectory",
            empty_directory,
            {"NO_DATA", "korvane: font.pcx: not found", "korvane: music/: not found",
             "korvane: no music/trackNN.* found", "korvane: cs/: not found",
             "korvane: fs/: not found", "korvane: tdt/: not found", "korvane: orgdata/: not found",
             "korvane: BTSRC/: not found", "korvane: avi/: not found"}},
        ReportCase{"UpperCaseFolders",
                   [] {
                       // The files are removed under the new spelling, since the old path no
                       // longer exists where names are case-sensitive. The expected lines give the
                       // path asked for and then, in brackets, the path as it is spelled on disk.
                       rename_folder("orgdata", "ORGDATA");
                       rename_folder("tdt", "TDT");
                       fs::remove("ORGDATA/FONT.BIN");
                       fs::remove_all("TDT/fidx");
                   },
                   {"korvane: orgdata/FONT.BIN (ORGDATA/FONT.BIN): not found",
                    "korvane: tdt/fidx/ (TDT/fidx/): not found"}},
        ReportCase{"FileInPlaceOfFolder",
                   [] {
                       // The folder has to go first, as a file cannot be created over a directory.
                       // The report must be the same as for a folder that is absent.
                       fs::remove_all("tdt/fidx");
                       std::ofstream("tdt/fidx") << "x";
                   },
                   {"korvane: tdt/fidx/: not found"}},
        ReportCase{"RandomSpriteList",
                   [] { fill_with_noise("BTSRC/sprite.dat"); },
                   {"korvane: BTSRC/sprite.dat: not a sprite list (byte 2 is 25)"}},
        ReportCase{"MissingMovie",
                   [] { fs::remove("avi/korv.avi"); },
                   {"korvane: avi/korv.avi: not found"}},
        ReportCase{"MissingMusicFolder",
                   [] { fs::remove_all("music"); },
                   {"korvane: music/: not found", "korvane: no music/trackNN.* found"}},
        ReportCase{"MissingTrack",
                   [] { fs::remove("music/track02.ogg"); },
                   {"korvane: music/track02.*: not found"}},
        ReportCase{"RandomTitle",
                   [] { fill_with_noise("orgdata/TITLE.DG2"); },
                   {"korvane: orgdata/TITLE.DG2: damaged picture data (its images do not fit in "
                    "it)"}},
        ReportCase{"RandomSyswin",
                   [] { fill_with_noise("orgdata/battle/SYSWIN.BIN"); },
                   {"korvane: orgdata/battle/SYSWIN.BIN: damaged pointer table (it points "
                    "outside the work memory)"}},
        ReportCase{"RandomAnime",
                   [] { fill_with_noise("orgdata/battle/ANIME.BIN"); },
                   {"korvane: orgdata/battle/ANIME.BIN: damaged pointer table (it points "
                    "outside the work memory)"}},
        ReportCase{"RandomTroopNames",
                   [] { fill_with_noise("tdt/gt/yname.tdt"); },
                   {"korvane: tdt/gt/yname.tdt: not a code page 949 text (byte 2 is 25)"}},
        ReportCase{"RandomFaceNumbers",
                   [] { fill_with_noise("tdt/fidx/face000.tdt"); },
                   {"korvane: tdt/fidx/face000.tdt: not a code page 949 text (byte 2 is 25)"}},
        ReportCase{"HalfTroopNames",
                   [] { cut_in_half("tdt/gt/yname.tdt"); },
                   {"korvane: tdt/gt/yname.tdt: its last line has no line end (the file may be cut "
                    "short)"}}),
    [](const ::testing::TestParamInfo<ReportCase>& info) { return std::string(info.param.name); });

// A data directory is known by any one of its four folders: with only that one, the player is not
// told that the game data is missing.
class DataFolder : public Game, public ::testing::WithParamInterface<const char*> {};

// Other reports are allowed, as the one folder is itself empty; only the line about missing game
// data fails the test.
TEST_P(DataFolder, AnyOneOfTheFourIsEnoughToStartWithoutTheMissingDataLine) {
    // Must precede the creation of the folder, which it would otherwise delete too.
    empty_directory();
    fs::create_directory(GetParam());
    testsupport::LogCapture log;
    ASSERT_TRUE(start());
    for (const auto& t : log.texts)
        EXPECT_EQ(t.rfind("korvane: no game data", 0), std::string::npos) << t;
}

// Each folder name also serves as the test's name suffix, which works because they are plain
// letters.
INSTANTIATE_TEST_SUITE_P(Folders, DataFolder, ::testing::Values("orgdata", "cs", "fs", "tdt"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

}  // namespace
}  // namespace e2e
