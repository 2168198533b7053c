#include "demo_media.h"

#include <cstdio>
#include <filesystem>
#include <iterator>
#include <vector>

#include "canvas.h"
#include "datakit/av_writer.h"
#include "datakit/qk_writer.h"
#include "datakit/sound_writer.h"
#include "platform/movie_decoder.h"

namespace fs = std::filesystem;
using datakit::Bytes;
using datakit::QkBlockKind;
using datakit::QkMember;

namespace demo {

namespace {

constexpr uint32_t SOUND_RATE = 22050;
// Packing every block three ways costs more than these members gain from it.
constexpr QkBlockKind STORED = QkBlockKind::STORED;

bool put(const fs::path& p, const Bytes& data) {
    fs::create_directories(p.parent_path());
    if (datakit::write_file(p.string(), data)) return true;
    std::fprintf(stderr, "make_demo_data: cannot write %s\n", p.c_str());
    return false;
}

Bytes effect(uint32_t hz, uint32_t ms) {
    datakit::DsfFields f;
    f.frequency = SOUND_RATE;
    return datakit::dsf(f, datakit::tone16(SOUND_RATE, hz, ms));
}

// Effects: the menu sounds 0x100.., the map sounds 0x001.., and the others the campaign plays (the
// battle scene's attack 0x217 and opening 0x500 among them), each a short tone of its own pitch.
std::vector<QkMember> effect_members() {
    std::vector<QkMember> m;
    char name[16];
    for (int i = 0; i < 8; ++i) {
        std::snprintf(name, sizeof name, "se%03x.dsf", 0x100 + i);
        m.push_back({name, effect(440 + 110 * i, 120), STORED});
        std::snprintf(name, sizeof name, "se%03x.dsf", 0x001 + i);
        m.push_back({name, effect(220 + 55 * i, 200), STORED});
    }
    const int others[] = {0x201, 0x206, 0x208, 0x20F, 0x217, 0x322, 0x500};
    for (int k = 0; k < static_cast<int>(std::size(others)); ++k) {
        std::snprintf(name, sizeof name, "se%03x.dsf", others[k]);
        m.push_back({name, effect(300 + 70 * k, 150), STORED});
    }
    return m;
}

// Spoken lines of scenario 0: a rising and a falling pair of tones stand in for speech.
std::vector<QkMember> voice_members() {
    std::vector<QkMember> m;
    auto line = [](uint32_t a, uint32_t b) {
        Bytes s = datakit::tone16(SOUND_RATE, a, 300);
        const Bytes t = datakit::tone16(SOUND_RATE, b, 300);
        s.insert(s.end(), t.begin(), t.end());
        datakit::DsfFields f;
        f.frequency = SOUND_RATE;
        return datakit::dsf(f, s);
    };
    m.push_back({"s000001.dsf", line(300, 400), STORED});
    m.push_back({"s000001a.dsf", line(400, 300), STORED});
    m.push_back({"s000002.dsf", line(350, 450), STORED});
    return m;
}

// A short tune per track: four notes of a scale starting at its own step.
std::vector<float> tune(int track) {
    static const uint32_t scale[] = {262, 294, 330, 349, 392, 440, 494, 523, 587};
    std::vector<float> out;
    for (int i = 0; i < 4; ++i) {
        const auto note = datakit::tone_float(SOUND_RATE, scale[(track + i) % 9], 500);
        out.insert(out.end(), note.begin(), note.end());
    }
    return out;
}

}  // namespace

void movie_frame_colour(int frame, uint8_t rgb[3]) {
    rgb[0] = static_cast<uint8_t>(frame * 255 / (MOVIE_FRAMES - 1));
    rgb[1] = 64;
    rgb[2] = static_cast<uint8_t>(255 - frame * 255 / (MOVIE_FRAMES - 1));
}

namespace {

// Picture n: the background colour of the frame, and a white square crossing the screen.
void draw_movie_frame(int n, std::vector<uint8_t>& rgb) {
    uint8_t c[3];
    movie_frame_colour(n, c);
    for (std::size_t i = 0; i < rgb.size(); i += 3)
        std::copy(c, c + 3, rgb.begin() + static_cast<long>(i));
    const int size = 40;
    const int x0 = n * (MOVIE_WIDTH - size) / (MOVIE_FRAMES - 1);
    for (int y = 100; y < 100 + size; ++y)
        for (int x = x0; x < x0 + size; ++x) {
            uint8_t* p = rgb.data() + (static_cast<std::size_t>(y) * MOVIE_WIDTH + x) * 3;
            p[0] = p[1] = p[2] = 255;
        }
}

std::vector<int16_t> movie_sound() {
    const Bytes bytes = datakit::tone16(SOUND_RATE, 330, 1000 * MOVIE_FRAMES / MOVIE_FPS, 6000);
    std::vector<int16_t> out(bytes.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<int16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    return out;
}

// A sprite sheet: three rows of 96 x 96 cells in the three cut groups (x 0, 288, 576), and the
// extra row; each cell shows, in its top-left 32 x 48 pixels that the unit layouts cut, a figure
// of the sheet's colour stepping by the cell's column, and the cell number.
Bytes sprite_sheet(uint8_t colour) {
    Canvas c(864, 384);
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 9; ++col) {
            const int x = col * 96;
            const int y = row * 96;
            c.disc(x + 16, y + 9, 8, BLACK);
            c.rect(x + 8, y + 16, 16, 21, BLACK);
            c.disc(x + 16, y + 9, 7, colour);
            c.rect(x + 9, y + 17, 14, 19, colour);
            c.rect(x + 10 + (col % 3) * 4, y + 36, 4, 11, BLACK);
            c.rect(x + 18 - (col % 3) * 2, y + 36, 4, 11, BLACK);
            char n[4];
            std::snprintf(n, sizeof n, "%d", row * 9 + col);
            c.text(x + 40, y + 4, n, WHITE, 2);
        }
    return c.pcx8();
}

}  // namespace

std::vector<QkMember> sprite_sheets(const char* pattern, int first, int count, uint8_t colour) {
    std::vector<QkMember> m;
    char name[32];
    for (int i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name, pattern, first + i);
        m.push_back(
            {name, sprite_sheet(static_cast<uint8_t>(colour + i % 4)), QkBlockKind::RUN_LENGTH});
    }
    return m;
}

bool write_demo_media(const std::string& directory) {
    const fs::path dir = directory;
    bool ok = put(dir / "se" / "se.qk", datakit::qk_archive(effect_members()));
    ok = put(dir / "voice" / "v000.qk", datakit::qk_archive(voice_members())) && ok;

    fs::create_directories(dir / "music");
    for (int t = MUSIC_FIRST_TRACK; t < MUSIC_FIRST_TRACK + MUSIC_TRACK_COUNT; ++t) {
        char name[32];
        std::snprintf(name, sizeof name, "track%02d.ogg", t);
        ok = datakit::write_ogg_vorbis((dir / "music" / name).string(), tune(t), SOUND_RATE) && ok;
    }

    fs::create_directories(dir / "avi");
    datakit::AviMovie movie;
    movie.width = MOVIE_WIDTH;
    movie.height = MOVIE_HEIGHT;
    movie.frames_per_second = MOVIE_FPS;
    movie.frame_count = MOVIE_FRAMES;
    movie.draw = draw_movie_frame;
    movie.sound = movie_sound();
    movie.sound_rate = SOUND_RATE;
    ok = datakit::write_avi((dir / "avi" / "korv.avi").string(), movie) && ok;

    // Heroes' leader sheets p00a000.pcx.., their troops yh000.pcx.., summoned creatures and the
    // computer side's sheets of scenario archive 0.
    std::vector<QkMember> pc;
    const uint8_t hero_colours[3] = {RED, BLUE, YELLOW};
    for (int hero = 0; hero < 3; ++hero) {
        // The sheet of the first scenario and the one the later ones ask for.
        for (const char* pattern : {"p%02da000.pcx", "p%02da005.pcx"}) {
            auto s = sprite_sheets(pattern, hero, 1, hero_colours[hero]);
            pc.insert(pc.end(), s.begin(), s.end());
        }
    }
    // A sheet the later scenarios ask for besides.
    auto ally = sprite_sheets("p%02da109.pcx", 3, 1, GREEN);
    pc.insert(pc.end(), ally.begin(), ally.end());
    ok = put(dir / "char" / "pc.qk", datakit::qk_archive(pc)) && ok;
    ok = put(dir / "char" / "yh.qk", datakit::qk_archive([] {
                 // Troop classes 0..2 and the one the later scenarios ask for.
                 auto s = sprite_sheets("yh%03d.pcx", 0, 3, GREEN);
                 auto hired = sprite_sheets("yh%03d.pcx", 43, 1, GREEN);
                 s.insert(s.end(), hired.begin(), hired.end());
                 return s;
             }())) &&
         ok;
    ok = put(dir / "char" / "sm.qk",
             datakit::qk_archive(sprite_sheets("sm%03d.pcx", 500, 2, MAGENTA))) &&
         ok;
    ok = put(dir / "char" / "ssp000.qk",
             datakit::qk_archive(sprite_sheets("ss%03d.pcx", 0, 3, ORANGE))) &&
         ok;
    return ok;
}

}  // namespace demo
