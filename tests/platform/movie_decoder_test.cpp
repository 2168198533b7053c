// The movie decoder on the demo data's opening movie and on damaged files.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "datakit/datakit.h"
#include "demo_data.h"
#include "demo_media.h"
#include "platform/movie_decoder.h"
#include "test_support.h"

namespace {

// Size asked of movie_open, and so the size of the pixel buffers; a row takes W * 2 = 1280 bytes
// at two bytes a pixel.
constexpr int W = 640;
constexpr int H = 480;

// The RGB 5-6-5 value's channels as 8-bit values.
void channels(uint16_t p, int rgb[3]) {
    // Multiplying before dividing maps the top value to exactly 255: 31 * 255 / 31. A red of 16
    // becomes 4080 / 31 = 131.
    rgb[0] = (p >> 11) * 255 / 31;
    rgb[1] = (p >> 5 & 63) * 255 / 63;
    rgb[2] = (p & 31) * 255 / 31;
}

class MovieDecoderTest : public ::testing::Test {
protected:
    // Writes into the current directory, which is why the tests open relative paths. A failed
    // assertion here makes the test body be skipped.
    void SetUp() override { ASSERT_TRUE(demo::write_demo_data(".")); }
    testsupport::TempWorkDir dir;
};

TEST_F(MovieDecoderTest, DecodesTheDemoMovieFrameByFrameAtItsTimes) {
    std::string why;
    plat::MoviePtr movie = plat::movie_open("avi/korv.avi", W, H, &why);
    ASSERT_NE(movie, nullptr) << why;
    std::vector<uint16_t> pixels(W * H);
    uint32_t ms = 0;
    int frames = 0;
    while (plat::movie_next_frame(movie.get(), pixels.data(), W * 2, &ms)) {
        // Integer division drops the fraction of a millisecond, so the decoder's times must be cut
        // the same way: at 15 frames a second, frame 2 would be due at 133.
        EXPECT_EQ(ms, static_cast<uint32_t>(frames * 1000 / demo::MOVIE_FPS)) << frames;
        // The background at the top left is the frame's own colour; the white square at the
        // frame's place.
        uint8_t want[3];
        demo::movie_frame_colour(frames, want);
        int got[3];
        channels(pixels[10 * W + 10], got);
        // A 5-bit channel moves in steps of about 8, so 24 allows nearly three steps of loss from
        // packing and decoding.
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], 24) << frames << " channel " << c;
        if (frames == 0) {
            // The movie is shown at twice its size, so pixel (40, 240) is (20, 120) in the movie,
            // the middle of the square.
            channels(pixels[240 * W + 40], got);  // inside the square (x 0..39 of 320, y 100..139)
            for (int c = 0; c < 3; ++c) EXPECT_GE(got[c], 220) << c;
        }
        ++frames;
    }
    // The loop also ends when decoding fails, so the count is what shows that the whole movie was
    // read.
    EXPECT_EQ(frames, demo::MOVIE_FRAMES);
}

TEST_F(MovieDecoderTest, TheSoundTrackComesOutAtTheRateAskedFor) {
    const std::vector<int16_t> mono = plat::movie_sound("avi/korv.avi", 22050, 1);
    // One sample for each tick of the movie's length. The allowance of 2048 samples is about 93 ms
    // at this rate.
    const std::size_t want = 22050u * demo::MOVIE_FRAMES / demo::MOVIE_FPS;
    EXPECT_NEAR(static_cast<double>(mono.size()), static_cast<double>(want), 2048.0);
    const std::vector<int16_t> stereo = plat::movie_sound("avi/korv.avi", 44100, 2);
    // Twice the rate and two interleaved channels give four times the samples, and the allowance
    // grows by the same four.
    EXPECT_NEAR(static_cast<double>(stereo.size()), 4.0 * want, 8192.0);
    int16_t peak = 0;
    for (int16_t s : mono) peak = std::max<int16_t>(peak, static_cast<int16_t>(std::abs(s)));
    // A silent track of the right length would pass the size checks; this asks for a peak of about
    // an eighth of full scale.
    EXPECT_GT(peak, 4000);
    EXPECT_TRUE(plat::movie_sound("avi/korv.avi", 0, 1).empty());
    EXPECT_TRUE(plat::movie_sound("avi/korv.avi", 22050, 3).empty());
}

TEST_F(MovieDecoderTest, DamagedOrMissingMoviesAreRefused) {
    std::ifstream in("avi/korv.avi", std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    const datakit::Bytes whole((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    // Guards the begin() + 64 below, which would run past the end of a shorter file.
    ASSERT_GT(whole.size(), 1000u);
    datakit::Bytes garbage(4096);
    // A fixed pattern starting 7, 38, 69, so the file does not begin with RIFF.
    for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(i * 31 + 7);
    ASSERT_TRUE(datakit::write_file("garbage.avi", garbage));
    ASSERT_TRUE(
        datakit::write_file("header.avi", datakit::Bytes(whole.begin(), whole.begin() + 64)));
    ASSERT_TRUE(datakit::write_file("empty.avi", {}));
    for (const char* path : {"garbage.avi", "header.avi", "empty.avi", "missing.avi"}) {
        // Fresh for each path, so a reason left by the previous one cannot satisfy the check
        // below.
        std::string why;
        EXPECT_EQ(plat::movie_open(path, W, H, &why), nullptr) << path;
        EXPECT_FALSE(why.empty()) << path;
        EXPECT_TRUE(plat::movie_sound(path, 22050, 1).empty()) << path;
    }
    std::string why;
    EXPECT_EQ(plat::movie_open("avi/korv.avi", 0, H, &why), nullptr);
}

// Counts the opens of one file while it lives.
class OpenWatch {
public:
    // Non-blocking, so that the read in opens() fails once the queue is empty instead of waiting
    // for the next event.
    explicit OpenWatch(const std::string& path) : fd_(::inotify_init1(IN_NONBLOCK)) {
        if (fd_ >= 0) ::inotify_add_watch(fd_, path.c_str(), IN_OPEN);
    }
    ~OpenWatch() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool ready() const { return fd_ >= 0; }
    // Reading drains the queue, so a second call counts just what came after the first. The kernel
    // may merge identical unread events, so zero is the result to rely on.
    int opens() const {
        // Aligned because the events are read in place through an inotify_event pointer.
        alignas(inotify_event) char buf[4096];
        int count = 0;
        ssize_t got = 0;
        while ((got = ::read(fd_, buf, sizeof buf)) > 0)
            for (ssize_t at = 0; at < got;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
                count += (e->mask & IN_OPEN) != 0;
                // Events vary in length: a fixed part followed by len bytes of name. Stepping by
                // the fixed part alone would misread the next event when a name is present.
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            }
        return count;
    }

private:
    int fd_;
};

// Only an AVI file itself is read: a playlist or concat list (under an AVI name or its own), a
// file of random bytes or one with an AVI header and nothing after it is refused, and no file it
// names is opened.
TEST_F(MovieDecoderTest, OnlyTheAviFileItselfIsReadNeverWhatItNames) {
    // Must come before the cases, which overwrite avi/korv.avi. The copy is both the file the
    // lists name and the one being watched.
    ASSERT_TRUE(std::filesystem::copy_file("avi/korv.avi", "other.avi"));
    const std::string other = std::filesystem::absolute("other.avi").string();
    const std::string hls =
        "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10.0,\n" + other + "\n#EXT-X-ENDLIST\n";
    const std::string concat = "ffconcat version 1.0\nfile other.avi\nfile '" + other + "'\n";
    datakit::Bytes random(4096);
    uint32_t x = 12345;
    // A fixed seed gives the same bytes on each run; the first is 160, so this is no RIFF file
    // either. The low bits of such a generator repeat quickly, hence the shift.
    for (uint8_t& b : random) b = static_cast<uint8_t>((x = x * 214013 + 2531011) >> 16);
    // The size field of 4 covers just the form type "AVI ", so this is a well-formed container
    // with no chunks in it.
    datakit::Bytes header = {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '};
    datakit::Bytes header_random = header;
    header_random.insert(header_random.end(), random.begin(), random.end());
    const struct {
        const char* path;
        datakit::Bytes bytes;
        const char* why;  // for an AVI header, the demuxer's own reason
    } cases[] = {
        {"avi/korv.avi", datakit::Bytes(hls.begin(), hls.end()), "not an AVI movie"},
        {"avi/korv.m3u8", datakit::Bytes(hls.begin(), hls.end()), "not an AVI movie"},
        {"avi/korv.avi", datakit::Bytes(concat.begin(), concat.end()), "not an AVI movie"},
        {"avi/korv.ffconcat", datakit::Bytes(concat.begin(), concat.end()), "not an AVI movie"},
        {"avi/korv.avi", random, "not an AVI movie"},
        {"avi/korv.avi", header, "not an AVI movie"},
        {"avi/korv.avi", header_random, "no decodable stream"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(datakit::write_file(c.path, c.bytes));
        // Created after the copy and the case file are written, so that just the decoder's own
        // opens are counted.
        OpenWatch watch("other.avi");
        ASSERT_TRUE(watch.ready());
        std::string why;
        EXPECT_EQ(plat::movie_open(c.path, W, H, &why), nullptr) << c.path << " " << c.bytes[0];
        EXPECT_EQ(why, c.why) << c.path << " " << c.bytes[0];
        EXPECT_TRUE(plat::movie_sound(c.path, 22050, 1).empty()) << c.path;
        // Checked after both calls, so it covers opening the picture and reading the sound.
        EXPECT_EQ(watch.opens(), 0) << c.path << " " << c.bytes[0];
    }
    // The copy itself still plays, under any name.
    std::string why;
    EXPECT_NE(plat::movie_open("other.avi", W, H, &why), nullptr) << why;
}

TEST_F(MovieDecoderTest, AMovieCutShortEndsEarlyWithoutHarm) {
    std::ifstream in("avi/korv.avi", std::ios::binary);
    const datakit::Bytes whole((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    ASSERT_TRUE(datakit::write_file(
        "half.avi", datakit::Bytes(whole.begin(), whole.begin() + whole.size() / 2)));
    std::string why;
    plat::MoviePtr movie = plat::movie_open("half.avi", W, H, &why);
    ASSERT_NE(movie, nullptr) << why;
    std::vector<uint16_t> pixels(W * H);
    int frames = 0;
    // The cap ends the loop if the decoder should keep returning frames. The time pointer may be
    // null when the caller has no use for it.
    while (frames < 1000 && plat::movie_next_frame(movie.get(), pixels.data(), W * 2, nullptr))
        ++frames;
    EXPECT_LT(frames, demo::MOVIE_FRAMES);
    // A pitch too small for a row is refused.
    EXPECT_FALSE(plat::movie_next_frame(movie.get(), pixels.data(), W * 2 - 2, nullptr));
}

}  // namespace
