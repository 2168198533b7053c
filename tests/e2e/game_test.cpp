// The program from its start to the title, its keys and mouse, the screenshot key, the exit
// question, the resets and the closing of the window, on the demo data.
#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <utility>

#include "core/core.h"
#include "core/emu_memory.h"
#include "core/input_state.h"
#include "core/shell.h"
#include "core/title_screens.h"
#include "datakit/av_writer.h"
#include "demo_media.h"
#include "game_harness.h"
#include "media/blit.h"
#include "media/cd_player.h"
#include "media/dd_context.h"
#include "media/draw_target.h"
#include "media/opening_movie.h"
#include "media/picture16.h"
#include "media/picture_banks.h"
#include "media/sound_control.h"
#include "platform/clock.h"
#include "platform/data_report.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "ui/options.h"

namespace e2e {
namespace {

using plat::MSG_CHAR;
using plat::MSG_CLOSE;
using plat::MSG_KEYDOWN;
using plat::MSG_KEYUP;
using plat::MSG_LBUTTONDOWN;
using plat::MSG_MOUSEMOVE;
using plat::MSG_RBUTTONDBLCLK;
using plat::MSG_RBUTTONDOWN;
using plat::MSG_SYSKEYDOWN;
using plat::MSG_SYSKEYUP;

constexpr const char* cd_text = "audio cd player를 초기화 할수 없습니다.\n\n계속하시겠습니까?";
constexpr const char* box_title = "코르바네 III 에러메세지";

Picture16 load(const char* member, const char* archive) {
    Picture16 p;
    pic_load_pack(&p, member, archive);
    return p;
}

TEST_F(Game, StartsOnTheDemoDataAndReachesTheTitle) {
    testsupport::LogCapture log;
    Picture16 maker = load("uxlogo.pcx", "fs\\fs.qk");
    ASSERT_FALSE(maker.empty());
    bool maker_logo_shown = false;
    on_pump = [&] {
        if (top_state == TOP_LOGO && presented_equals(maker)) maker_logo_shown = true;
    };

    ASSERT_TRUE(start());
    ASSERT_NE(main_window, nullptr);
    // The demo data has music tracks: no CD question.
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(cd_music_ok, 1);

    std::vector<int> states;
    int frames_in_boot_loads = 0;
    const uint32_t started = plat::clock_ms();
    for (int i = 0; i < 100 && top_state != TOP_TITLE; ++i) {
        if (top_state == TOP_BOOT_LOADS) ++frames_in_boot_loads;
        step();
        if (states.empty() || states.back() != top_state) states.push_back(top_state);
    }
    ASSERT_EQ(top_state, TOP_TITLE);
    // One frame for each of the six boot files (font, system windows, animations, program bank,
    // system font, title) and one that finds the queue empty.
    EXPECT_EQ(frames_in_boot_loads, 7);
    EXPECT_EQ(states, (std::vector<int>{TOP_BOOT_LOADS, TOP_SAVE_CHECK, TOP_LOGO, TOP_OPENING_MOVIE,
                                        TOP_TITLE_DATA_WAIT, TOP_TITLE}));
    EXPECT_TRUE(maker_logo_shown);
    EXPECT_EQ(boot_done, 1);
    EXPECT_EQ(money, 50u);
    // The title switches the display on once its picture is set.
    EXPECT_EQ(display_enabled, 0);
    ASSERT_TRUE(run_to_title_shown());
    EXPECT_EQ(display_enabled, 1);
    // The maker logo holds 3 s and dissolves in 34 steps of 40 ms; the movie starts after 0.8 s
    // and runs to the end of its last picture.
    const uint32_t movie_ms = 800u + demo::MOVIE_FRAMES * 1000u / demo::MOVIE_FPS;
    EXPECT_GE(plat::clock_ms() - started, 3000u + 34u * 40u + movie_ms);
    EXPECT_EQ(movie_frames_shown(), demo::MOVIE_FRAMES);
    for (const auto& t : log.texts) EXPECT_EQ(t.find("not opened"), std::string::npos) << t;

    // The title keeps running.
    step(30);
    EXPECT_EQ(top_state, TOP_TITLE);
    EXPECT_FALSE(shell_process_ended());
}

TEST_F(Game, CtrlHeldDoesNotCutTheMakerLogoShort) {
    Picture16 maker = load("uxlogo.pcx", "fs\\fs.qk");
    ASSERT_FALSE(maker.empty());
    int logo_presents = 0;
    bool maker_logo_shown = false;
    int last = -1;
    on_pump = [&] {
        if (top_state != TOP_LOGO || presents() == last) return;
        last = presents();
        ++logo_presents;
        if (presented_equals(maker)) maker_logo_shown = true;
    };
    ASSERT_TRUE(start());
    key_down(plat::VKEY_CONTROL);
    ASSERT_TRUE(run_until([] { return top_state == TOP_OPENING_MOVIE; }, 100));
    on_pump = nullptr;
    EXPECT_TRUE(maker_logo_shown);
    // The logo screen's 54 frames; then the maker logo's frame, 17 steps in and 17 out.
    EXPECT_EQ(logo_presents, 54 + 1 + 34);
}

// One frame of scripted input and the pad words it must give.
struct PadCase {
    const char* what;
    std::vector<plat::Message> messages;
    uint16_t held;
    uint16_t pressed;
};

plat::Message msg(uint32_t message, uintptr_t wparam, intptr_t lparam = 1) {
    return plat::Message{main_window, message, wparam, lparam};
}

TEST_F(Game, KeysAndMouseMakeThePadWordsOfTheJoypadTable) {
    ASSERT_TRUE(start());
    ASSERT_TRUE(run_to_title_shown());
    const intptr_t repeat = static_cast<intptr_t>(1u | plat::KEY_FLAG_WAS_DOWN);
    const intptr_t release =
        static_cast<intptr_t>(1u | plat::KEY_FLAG_WAS_DOWN | plat::KEY_FLAG_RELEASED);
    const PadCase cases[] = {
        {"right down", {msg(MSG_KEYDOWN, plat::VKEY_RIGHT)}, PAD_RIGHT, PAD_RIGHT},
        {"right repeats", {msg(MSG_KEYDOWN, plat::VKEY_RIGHT, repeat)}, PAD_RIGHT, 0},
        {"nothing new", {}, PAD_RIGHT, 0},
        {"numeric 8 with right",
         {msg(MSG_KEYDOWN, plat::VKEY_NUMPAD0 + 8)},
         PAD_RIGHT | PAD_UP,
         PAD_UP},
        {"both up",
         {msg(MSG_KEYUP, plat::VKEY_RIGHT, release),
          msg(MSG_KEYUP, plat::VKEY_NUMPAD0 + 8, release)},
         0,
         0},
        {"alt then enter",
         {msg(MSG_SYSKEYDOWN, plat::VKEY_MENU), msg(MSG_SYSKEYDOWN, plat::VKEY_RETURN)},
         PAD_ALT | PAD_ENTER,
         PAD_ALT | PAD_ENTER},
        {"alt and enter up",
         {msg(MSG_SYSKEYUP, plat::VKEY_RETURN, release), msg(MSG_KEYUP, plat::VKEY_MENU, release)},
         0,
         0},
        {"shift ctrl tab space",
         {msg(MSG_KEYDOWN, plat::VKEY_SHIFT), msg(MSG_KEYDOWN, plat::VKEY_CONTROL),
          msg(MSG_KEYDOWN, plat::VKEY_TAB), msg(MSG_KEYDOWN, plat::VKEY_SPACE)},
         PAD_SHIFT | PAD_CTRL | PAD_TAB | PAD_SPACE,
         PAD_SHIFT | PAD_CTRL | PAD_TAB | PAD_SPACE},
        {"released",
         {msg(MSG_KEYUP, plat::VKEY_SHIFT, release), msg(MSG_KEYUP, plat::VKEY_CONTROL, release),
          msg(MSG_KEYUP, plat::VKEY_TAB, release), msg(MSG_KEYUP, plat::VKEY_SPACE, release)},
         0,
         0},
        {"esc feeds no bit",
         {msg(MSG_KEYDOWN, plat::VKEY_ESCAPE), msg(MSG_KEYUP, plat::VKEY_ESCAPE, release)},
         0,
         0},
        {"right click", {msg(MSG_RBUTTONDOWN, 0, position(100, 100))}, 0, PAD_CTRL},
        {"left click off the menus", {msg(MSG_LBUTTONDOWN, 0, position(100, 100))}, 0, 0},
        {"right double click off the corner",
         {msg(MSG_MOUSEMOVE, 0, position(5, 5)), msg(MSG_RBUTTONDBLCLK, 0, position(5, 5))},
         0,
         PAD_TAB},
    };
    for (const auto& c : cases) {
        for (const auto& m : c.messages) post(m.message, m.wparam, m.lparam);
        step();
        EXPECT_EQ(pad_held, c.held) << c.what;
        EXPECT_EQ(pad_pressed, c.pressed) << c.what;
    }
    EXPECT_EQ(exit_question_request, 0);

    // Enter and Tab alone type nothing; with Alt, going down and coming up, they type '~'.
    last_char = 0;
    for (const uint32_t vk : {plat::VKEY_RETURN, plat::VKEY_TAB}) {
        post(MSG_KEYDOWN, vk);
        post(MSG_KEYUP, vk, release);
    }
    step();
    EXPECT_EQ(last_char, 0);
    post(MSG_SYSKEYDOWN, plat::VKEY_RETURN);
    step();
    EXPECT_EQ(last_char, '~');
    last_char = 0;
    post(MSG_SYSKEYUP, plat::VKEY_RETURN, release);
    step();
    EXPECT_EQ(last_char, '~');

    // A left click counts as Alt while a menu entry is under the pointer, and a move of the
    // pointer in the same frame clears that only after the click was taken.
    menu_pointer_hit = 1;
    post(MSG_MOUSEMOVE, 0, position(200, 120));
    post(MSG_LBUTTONDOWN, 0, position(200, 120));
    step();
    EXPECT_EQ(pad_pressed, PAD_ALT);
    EXPECT_EQ(menu_pointer_hit, 0);
    EXPECT_EQ(mouse_x, 200);
    EXPECT_EQ(mouse_y, 120);
    EXPECT_EQ(mouse_moved, 1);

    // The pointer's position reaches the last pixel of the game area.
    post(MSG_MOUSEMOVE, 0, position(639, 447));
    step();
    EXPECT_EQ(mouse_x, 639);
    EXPECT_EQ(mouse_y, 447);

    // A left double click is not a click: nothing, even on a menu entry.
    menu_pointer_hit = 1;
    post(plat::MSG_LBUTTONDBLCLK, 0, position(200, 120));
    step();
    EXPECT_EQ(pad_pressed, 0);
    EXPECT_EQ(menu_pointer_hit, 1);
    menu_pointer_hit = 0;
}

TEST_F(Game, SdlKeyEventsTakeTheSamePath) {
    ASSERT_TRUE(start());
    ASSERT_TRUE(run_to_title_shown());
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_KP_2;
    e.key.keysym.scancode = SDL_SCANCODE_KP_2;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    step();
    EXPECT_EQ(pad_held, PAD_DOWN);
    EXPECT_EQ(pad_pressed, PAD_DOWN);
    e.type = SDL_KEYUP;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    step();
    EXPECT_EQ(pad_held, 0);
}

TEST_F(Game, CapitalCWritesTheNextScreenshotOfTheGameArea) {
    ASSERT_TRUE(start());
    ASSERT_TRUE(run_to_title_shown());
    namespace fs = std::filesystem;

    type('c');
    step();
    EXPECT_FALSE(fs::exists("kvc000.pcx"));

    Picture16 maker = load("uxlogo.pcx", "fs\\fs.qk");
    ASSERT_EQ(maker.width, 640);
    ASSERT_EQ(maker.height, 448);
    type('C');
    // The frame composed before the pump clears the game area; the logo is laid over it when the
    // pump runs, so the shot must hold the logo.
    on_pump = [&] { pic_put(&maker, 0, 0); };
    step();
    on_pump = nullptr;
    ASSERT_TRUE(fs::exists("kvc000.pcx"));
    Picture16 shot;
    pic_load_pcx(&shot, "kvc000.pcx");
    ASSERT_EQ(shot.width, 640);
    ASSERT_EQ(shot.height, 448);
    int differing = 0;
    for (int i = 0; i < 640 * 448; ++i) {
        // A 24-bit picture has no opaque black: 0 reads back as 1.
        const uint16_t want = maker.pixels[i] == 0 ? 1 : maker.pixels[i];
        if (shot.pixels[i] != want) ++differing;
    }
    EXPECT_EQ(differing, 0);

    type('C');
    step();
    EXPECT_TRUE(fs::exists("kvc001.pcx"));

    // ImageMagick reads it as the 640 x 448 game area.
    if (std::system("identify -version >/dev/null 2>&1") == 0) {
        ASSERT_EQ(std::system("identify -format '%w %h' kvc000.pcx > size.txt 2>/dev/null"), 0);
        std::ifstream in("size.txt");
        std::string size;
        std::getline(in, size);
        EXPECT_EQ(size, "640 448");
    }

    // The number never runs past 999: after kvc999 the next shot is kvc000 again.
    fs::remove("kvc000.pcx");
    screenshot_number = 999;
    type('C');
    type('C');
    step();
    EXPECT_TRUE(fs::exists("kvc999.pcx"));
    EXPECT_TRUE(fs::exists("kvc000.pcx"));
    EXPECT_FALSE(fs::exists("kvc1000.pcx"));
    EXPECT_EQ(screenshot_number, 1);

    // A number outside 0..999 starts again at 000.
    for (const int32_t outside : {1000, -1}) {
        fs::remove("kvc000.pcx");
        screenshot_number = outside;
        type('C');
        step();
        EXPECT_TRUE(fs::exists("kvc000.pcx")) << outside;
        EXPECT_EQ(screenshot_number, 1) << outside;
    }
    EXPECT_FALSE(fs::exists("kvc1000.pcx"));
    EXPECT_FALSE(fs::exists("kvc-01.pcx"));
}

TEST_F(Game, FramesPerSecondAreCountedOverMoreThanASecond) {
    ASSERT_TRUE(start());
    ASSERT_TRUE(run_to_title_shown());
    plat::sleep_ms(2000);
    step();  // measures: the count starts again at this frame
    fps_value = -1.0f;
    const uint32_t measured = plat::clock_ms();
    for (int i = 0; i < 10; ++i) {
        plat::sleep_ms(100);
        step();
    }
    ASSERT_EQ(plat::clock_ms() - measured, 1000u);
    // Exactly a second: not yet measured.
    EXPECT_EQ(fps_value, -1.0f);
    plat::sleep_ms(100);
    step();
    // 11 frames in 1.1 s.
    EXPECT_FLOAT_EQ(fps_value, 10.0f);
}

class ExitQuestion : public Game {
protected:
    // Opens the question with F10 and answers with the cues, which are posted once the question
    // has presented its first pass.
    void ask(std::vector<Cue> answers) {
        ASSERT_TRUE(start());
        ASSERT_TRUE(run_to_title_shown());
        open(std::move(answers));
    }
    // The same on a game already at the title.
    void open(std::vector<Cue> answers) {
        const int base = presents() + 3;  // the shade, the question, the first pass
        for (auto c : answers) {
            c.after_presents += base;
            cue(c);
        }
        post(MSG_SYSKEYDOWN, plat::VKEY_F10);
        post(MSG_SYSKEYUP, plat::VKEY_F10);
        step();
    }
};

TEST_F(ExitQuestion, ShowsTheQuestionAndStaysOnTheSecondChoice) {
    Picture16 question = load("exitq.pcx", "cs\\cs.qk");
    ASSERT_FALSE(question.empty());
    bool question_shown = false;
    const int qx = (640 - question.width) / 2;
    on_pump = [&] {
        // A pixel of the question picture that is not transparent, as presented.
        for (int i = 0; i < question.width * question.height; ++i) {
            if (question.pixels[i] == 0) continue;
            const int x = i % question.width, y = i / question.width;
            if (presented_pixel(qx + x, 150 + y) == question.pixels[i]) question_shown = true;
            break;
        }
    };
    ask({{0, MSG_KEYDOWN, plat::VKEY_DOWN, 1},
         {1, MSG_KEYUP, plat::VKEY_DOWN, 1},
         {2, MSG_KEYDOWN, plat::VKEY_UP, 1},
         {3, MSG_KEYUP, plat::VKEY_UP, 1},
         {4, MSG_KEYDOWN, plat::VKEY_UP, 1},
         {5, MSG_KEYUP, plat::VKEY_UP, 1},
         {6, MSG_KEYDOWN, plat::VKEY_RETURN, 1}});
    EXPECT_TRUE(question_shown);
    EXPECT_EQ(quit_requested, 0);
    EXPECT_EQ(last_char, 0);
    step(5);
    EXPECT_FALSE(shell_process_ended());
    EXPECT_EQ(top_state, TOP_TITLE);
}

TEST_F(ExitQuestion, ShadesTheWholeGameAreaUnderTheQuestionAndItsAnswers) {
    Picture16 answers = load("exita.pcx", "cs\\cs.qk");
    ASSERT_FALSE(answers.empty());
    ASSERT_TRUE(start());
    ASSERT_TRUE(run_to_title_shown());
    // The frame under the question is white; the question's own present is the third after the
    // frame's.
    const int question_present = presents() + 3;
    bool whitened = false;
    bool checked = false;
    uint32_t asked_at = 0;
    on_pump = [&] {
        if (!whitened) {
            std::fill(screen_buffer, screen_buffer + draw_pitch * GAME_AREA_HEIGHT,
                      uint16_t{0xFFFF});
            whitened = true;
            asked_at = plat::clock_ms();
        }
        if (checked || presents() != question_present) return;
        checked = true;
        // 200 ms after the shade and 200 ms after the question.
        EXPECT_EQ(plat::clock_ms() - asked_at, 400u);
        const uint16_t shaded = presented_pixel(100, 100);
        EXPECT_NE(shaded, 0xFFFF);
        // Every pixel of the four corner cells is shaded like the rest.
        for (const auto& [cx, cy] :
             {std::pair{0, 0}, std::pair{624, 0}, std::pair{0, 432}, std::pair{624, 432}})
            for (int y = cy; y < cy + 16; ++y)
                for (int x = cx; x < cx + 16; ++x)
                    ASSERT_EQ(presented_pixel(x, y), shaded) << x << ", " << y;
        // The answers lie at (360, 230): every pixel that is not transparent.
        for (int y = 0; y < answers.height; ++y)
            for (int x = 0; x < answers.width; ++x) {
                const uint16_t p = answers.pixels[y * answers.width + x];
                if (p != 0) {
                    ASSERT_EQ(presented_pixel(360 + x, 230 + y), p) << x << ", " << y;
                }
            }
    };
    open({{0, MSG_RBUTTONDOWN, 0, position(10, 10)}});
    on_pump = nullptr;
    EXPECT_TRUE(checked);
    EXPECT_EQ(quit_requested, 0);
}

// A left click in the frame that asks is not an answer: the question waits for its own.
TEST_F(ExitQuestion, AClickOfTheFrameThatAsksIsNotAnAnswer) {
    ASSERT_TRUE(start());
    ASSERT_TRUE(run_to_title_shown());
    // The hand starts on quitting; a right click some passes later stays.
    post(MSG_LBUTTONDOWN, 0, position(100, 100));
    open({{5, MSG_RBUTTONDOWN, 0, position(100, 100)}});
    EXPECT_EQ(quit_requested, 0);
    EXPECT_FALSE(shell_process_ended());
}

TEST_F(ExitQuestion, RightClickAlwaysStays) {
    ask({{0, MSG_RBUTTONDOWN, 0, position(400, 250)}});
    EXPECT_EQ(quit_requested, 0);
}

TEST_F(ExitQuestion, PointerOverTheSecondChoiceAndLeftClickStays) {
    ask({{0, MSG_MOUSEMOVE, 0, position(400, 300)}, {1, MSG_LBUTTONDOWN, 0, position(400, 300)}});
    EXPECT_EQ(quit_requested, 0);
}

TEST_F(ExitQuestion, PointerOverTheFirstChoiceAndLeftClickQuits) {
    // Down first, so that only the pointer brings the choice back to quitting.
    ask({{0, MSG_KEYDOWN, plat::VKEY_DOWN, 1},
         {1, MSG_KEYUP, plat::VKEY_DOWN, 1},
         {2, MSG_MOUSEMOVE, 0, position(369, 279)},
         {3, MSG_LBUTTONDOWN, 0, position(369, 279)}});
    EXPECT_EQ(quit_requested, 1);
}

TEST_F(ExitQuestion, PointerJustOutsideTheFirstChoiceKeepsTheSecond) {
    ASSERT_TRUE(start());
    ASSERT_TRUE(run_to_title_shown());
    const struct { int x, y; } edges[] = {{368, 250}, {520, 250}, {400, 232}, {400, 280}};
    for (const auto& e : edges) {
        open({{0, MSG_KEYDOWN, plat::VKEY_DOWN, 1},
              {1, MSG_KEYUP, plat::VKEY_DOWN, 1},
              {2, MSG_MOUSEMOVE, 0, position(e.x, e.y)},
              {3, MSG_LBUTTONDOWN, 0, position(e.x, e.y)}});
        EXPECT_EQ(quit_requested, 0) << e.x << ", " << e.y;
        ASSERT_FALSE(shell_process_ended());
        ASSERT_EQ(top_state, TOP_TITLE);
    }
}

TEST_F(ExitQuestion, PointerJustOutsideTheSecondChoiceKeepsTheFirst) {
    ASSERT_TRUE(start());
    ASSERT_TRUE(run_to_title_shown());
    const struct { int x, y; } edges[] = {{368, 300}, {520, 300}, {400, 280}, {400, 328}};
    for (const auto& e : edges) {
        open({{0, MSG_MOUSEMOVE, 0, position(e.x, e.y)},
              {1, MSG_LBUTTONDOWN, 0, position(e.x, e.y)}});
        EXPECT_EQ(quit_requested, 1) << e.x << ", " << e.y;
        // Taken back before the next frame would close the window.
        quit_requested = 0;
        ASSERT_FALSE(shell_process_ended());
    }
}

TEST_F(ExitQuestion, HandPointsAtTheChosenAnswer) {
    ASSERT_TRUE(start());
    ASSERT_TRUE(run_to_title_shown());
    // The hand's first picture, for the first nine passes.
    const Picture16& hand = ui_pictures[UI_SLOT_CURSOR];
    ASSERT_FALSE(hand.empty());
    auto hand_at = [&](int y) {
        for (int j = 0; j < hand.height; ++j)
            for (int i = 0; i < hand.width; ++i) {
                const uint16_t p = hand.pixels[j * hand.width + i];
                if (p != 0 && presented_pixel(376 + hand.x_offset + i, y + hand.y_offset + j) != p)
                    return false;
            }
        return true;
    };
    std::vector<int> seen;
    on_pump = [&] {
        const int y = hand_at(248) ? 248 : hand_at(280) ? 280 : 0;
        if (y != 0 && (seen.empty() || seen.back() != y)) seen.push_back(y);
    };
    se_slot_ids[se_next_slot] = -1;
    open({{0, MSG_KEYDOWN, plat::VKEY_DOWN, 1},
          {1, MSG_KEYUP, plat::VKEY_DOWN, 1},
          {3, MSG_KEYDOWN, plat::VKEY_RETURN, 1}});
    EXPECT_EQ(seen, (std::vector<int>{248, 280}));
    EXPECT_EQ(quit_requested, 0);
    // The change of answer played effect 0x100.
    EXPECT_EQ(se_slot_ids[se_next_slot], 0x100);
}

TEST_F(ExitQuestion, HandRunsThroughItsFivePicturesAndBackEveryNinetyPasses) {
    ASSERT_TRUE(start());
    ASSERT_TRUE(run_to_title_shown());
    // One lit pixel of its own colour for each picture of the hand.
    Picture16 kept[5];
    for (int h = 0; h < 5; ++h) {
        Picture16& p = ui_pictures[UI_SLOT_CURSOR + h];
        std::swap(kept[h], p);
        pic_create(&p, 1, 1);
        p.pixels[0] = static_cast<uint16_t>(0x100 + h);
    }
    // The hand's colour presented at each pass, by pass number: the frame, the shade and the
    // question come before the first pass.
    const int first_pass_present = presents() + 4;
    std::map<int, int> hand_of_pass;
    on_pump = [&] {
        const int pass = presents() - first_pass_present + 1;
        if (pass >= 1 && !hand_of_pass.count(pass))
            hand_of_pass[pass] = presented_pixel(376, 248) - 0x100;
    };
    open({{100, MSG_RBUTTONDOWN, 0, position(10, 10)}});
    on_pump = nullptr;
    for (int h = 0; h < 5; ++h) std::swap(kept[h], ui_pictures[UI_SLOT_CURSOR + h]);
    EXPECT_EQ(quit_requested, 0);
    // Ten passes a picture: 0 1 2 3 4 4 3 2 1, then 0 again.
    const struct {
        int first, last, hand;
    } runs[] = {{1, 9, 0},   {10, 19, 1}, {20, 29, 2}, {30, 39, 3}, {40, 59, 4},
                {60, 69, 3}, {70, 79, 2}, {80, 89, 1}, {90, 99, 0}};
    for (const auto& r : runs)
        for (int pass = r.first; pass <= r.last; ++pass) {
            ASSERT_TRUE(hand_of_pass.count(pass)) << pass;
            EXPECT_EQ(hand_of_pass[pass], r.hand) << pass;
        }
}

TEST_F(ExitQuestion, YesQuitsThroughTheClosingPictureWithExitCodeZero) {
    Picture16 closing = load("logo.pcx", "fs\\fs.qk");
    ASSERT_FALSE(closing.empty());
    ask({{0, MSG_KEYDOWN, plat::VKEY_RETURN, 1}});
    EXPECT_EQ(quit_requested, 1);
    const uint32_t before = plat::clock_ms();
    step();  // the frame tick posts the close; the pump then closes the window
    ASSERT_TRUE(shell_process_ended());
    EXPECT_EQ(exit_code, 0);
    EXPECT_EQ(main_window, nullptr);
    EXPECT_EQ(emu_work_ram, nullptr);
    EXPECT_GE(plat::clock_ms() - before, 3000u);
    EXPECT_TRUE(presented_equals(closing));
    // Stepping on after the end does nothing.
    step(3);
}

TEST_F(ExitQuestion, RightDoubleClickAtTheCornerAsksToo) {
    ASSERT_TRUE(start());
    ASSERT_TRUE(run_to_title_shown());
    cue({presents() + 3, MSG_KEYDOWN, plat::VKEY_MENU, 1});
    post(MSG_MOUSEMOVE, 0, position(0, 0));
    post(MSG_RBUTTONDBLCLK, 0, position(0, 0));
    step();
    EXPECT_EQ(quit_requested, 1);
}

TEST_F(Game, ClosingTheWindowShowsTheClosingPictureForThreeSeconds) {
    Picture16 closing = load("logo.pcx", "fs\\fs.qk");
    ASSERT_TRUE(start());
    ASSERT_TRUE(run_to_title_shown());
    const uint32_t before = plat::clock_ms();
    SDL_Event e{};
    e.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    step();
    ASSERT_TRUE(shell_process_ended());
    EXPECT_EQ(exit_code, 0);
    EXPECT_GE(plat::clock_ms() - before, 3000u);
    EXPECT_TRUE(presented_equals(closing));
}

TEST_F(Game, ShiftEscResetsToTheTitleResetAndOnWithoutTheLogo) {
    ASSERT_TRUE(start());
    ASSERT_TRUE(run_to_title_shown());
    money = 999;
    key_down(plat::VKEY_SHIFT);
    key_down(plat::VKEY_ESCAPE);
    const uint32_t before = plat::clock_ms();
    step();
    // State 1 ran in the same frame: it set the money and went on to the title loads.
    EXPECT_EQ(money, 50u);
    EXPECT_EQ(top_state, TOP_TITLE_LOADS);
    EXPECT_EQ(key_held[KEY_ESC], 0);
    EXPECT_EQ(key_held[KEY_SHIFT], 1);
    ASSERT_TRUE(run_until([] { return top_state == TOP_TITLE; }, 10));
    // No maker logo and no movie this time.
    EXPECT_LT(plat::clock_ms() - before, 1000u);
}

// Frames the display does not show last a sixtieth of a second as shown ones do, on a display
// paced by the limiter and on one paced by vsync (which has no present to wait on).
TEST_F(Game, FramesWithTheDisplayOffArePacedLikeShownOnes) {
    ASSERT_TRUE(start());
    ASSERT_TRUE(run_to_title_shown());
    for (const plat::Pacing pacing : {plat::Pacing::LIMITER, plat::Pacing::VSYNC}) {
        plat::display_set_pacing(dd_context->draw, pacing);
        for (const int on : {1, 0}) {
            display_enabled = on;
            step();  // the limiter counts from here
            const uint32_t before = plat::clock_ms();
            const int shown = presents();
            step(60);
            if (pacing == plat::Pacing::LIMITER || !on) {
                EXPECT_EQ(plat::clock_ms() - before, 1000u) << on;
            }
            EXPECT_EQ(presents() - shown, on ? 60 : 0);
        }
    }
    // Unpaced (the dummy driver): no wait.
    plat::display_set_pacing(dd_context->draw, plat::Pacing::NONE);
    const uint32_t before = plat::clock_ms();
    step(60);
    EXPECT_EQ(plat::clock_ms() - before, 0u);
}

// The reset switches the display off; the frames up to the title are paced, and the title is
// shown again as soon as its picture is up and stays shown while it waits.
TEST_F(Game, AfterShiftEscTheTitleIsShownAgain) {
    ASSERT_TRUE(start());
    ASSERT_TRUE(run_to_title_shown());
    ASSERT_EQ(display_enabled, 1);
    plat::display_set_pacing(dd_context->draw, plat::Pacing::LIMITER);
    step();
    key_down(plat::VKEY_SHIFT);
    key_down(plat::VKEY_ESCAPE);
    const uint32_t before = plat::clock_ms();
    step();  // shown before it reads the keys
    EXPECT_EQ(display_enabled, 0);
    const int shown = presents();
    int frames = 1;
    for (; top_state != TOP_TITLE && frames < 100; ++frames) step();
    ASSERT_EQ(top_state, TOP_TITLE);
    // The title sets its picture up with the display still off.
    for (; flow_step != 2 && frames < 100; ++frames) step();
    ASSERT_EQ(flow_step, 2);
    EXPECT_EQ(presents(), shown);
    EXPECT_EQ(plat::clock_ms() - before, static_cast<uint32_t>(frames * 50 / 3));
    step();
    EXPECT_EQ(display_enabled, 1);
    const int on_again = presents();
    EXPECT_EQ(on_again, shown + 1);
    // Up to its idle time-out.
    step(TITLE_IDLE_FRAMES);
    EXPECT_EQ(top_state, TOP_TITLE);
    EXPECT_EQ(display_enabled, 1);
    EXPECT_EQ(presents() - on_again, TITLE_IDLE_FRAMES);
}

TEST_F(Game, StartAndTheShouldersResetOnlyPastTheTitle) {
    ASSERT_TRUE(start());
    ASSERT_TRUE(run_to_title_shown());
    // L on Space and R on Tab.
    button_assign[6] = PAD_SPACE;
    button_assign[7] = PAD_TAB;
    const uint32_t keys[] = {plat::VKEY_SPACE, plat::VKEY_TAB, plat::VKEY_RETURN};
    auto hold_all = [&] {
        for (uint32_t k : keys) key_down(k);
        step();
    };
    auto release_all = [&] {
        for (uint32_t k : keys) key_up(k);
        step();
    };
    hold_all();
    EXPECT_EQ(top_state, TOP_TITLE);
    EXPECT_EQ(soft_reset_flag, 0);
    release_all();

    top_state = TOP_SCENARIO;
    flow_step = 0;
    hold_all();
    EXPECT_EQ(top_state, TOP_TITLE_RESET);
    EXPECT_EQ(soft_reset_flag, 1);
    release_all();
    EXPECT_EQ(top_state, TOP_TITLE_LOADS);
}

TEST_F(Game, LosingTheFocusFreezesTheGameUntilItComesBack) {
    ASSERT_TRUE(start());
    ASSERT_TRUE(run_to_title_shown());
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(plat::window_native(main_window)));
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    step();
    ASSERT_FALSE(plat::window_has_focus(main_window));
    const uint32_t frames = frame_counter;
    const int shown = presents();
    ASSERT_EQ(cd_play(2), 0);
    const uint32_t before = plat::clock_ms();
    int pumps = 0;
    std::vector<int32_t> away;
    int32_t back = 0;
    on_pump = [&] {
        if (!plat::window_has_focus(main_window))
            away.push_back(cd_status());
        else if (pumps >= 4 && back == 0)
            back = cd_status();
        if (++pumps == 4) {
            e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
            SDL_PushEvent(&e);
        }
    };
    step();
    EXPECT_TRUE(plat::window_has_focus(main_window));
    // Four waits of 500 ms with one message each; then the frame goes on and is presented.
    EXPECT_GE(plat::clock_ms() - before, 2000u);
    EXPECT_EQ(frame_counter, frames + 1);
    EXPECT_EQ(presents(), shown + 1);
    // The music is paused while the focus is away and goes on when it is back (the frame's
    // input comes before the title, which stops it).
    EXPECT_EQ(away, (std::vector<int32_t>{-2, -2, -2, -2}));
    EXPECT_EQ(back, 2);
}

class RouteShow : public Game {
protected:
    // The show's own track, which the demo data leaves out: 100 s of quiet, longer than the
    // pictures take.
    static void add_route_track() {
        ASSERT_TRUE(datakit::write_ogg_vorbis("music/track16.ogg",
                                              std::vector<float>(22050 * 100, 0.0f), 22050));
    }
    // Runs the ending route show from the title with the cues, counted from the frame's start;
    // returns the frames it presented.
    int run_show(std::vector<Cue> cues_from_start) {
        EXPECT_TRUE(start());
        EXPECT_TRUE(run_to_title_shown());
        const int base = presents();
        for (auto c : cues_from_start) {
            c.after_presents += base;
            cue(c);
        }
        top_state = TOP_ENDING;
        step();
        EXPECT_EQ(top_state, TOP_AFTER_ENDING);
        return presents() - base;
    }
};

TEST_F(RouteShow, ShowsAllNineteenPicturesWithTheirDissolves) {
    Picture16 last = load("19.pcx", "oped\\oped.qk");
    ASSERT_FALSE(last.empty());
    bool last_shown = false;
    on_pump = [&] {
        if (presented_equals(last)) last_shown = true;
    };
    // The frame, the screen dissolved out, then 34 dissolve steps for each picture.
    EXPECT_EQ(run_show({}), 1 + 17 + 19 * 34);
    EXPECT_TRUE(last_shown);
    EXPECT_EQ(picture_mode, 0);
}

TEST_F(RouteShow, CtrlEndsItOnlyFromTheSecondPictureOn) {
    // Presents 19..35 dissolve the first picture in, 53..69 the second.
    const int shown = run_show({{20, MSG_KEYDOWN, plat::VKEY_CONTROL, 1},
                                {30, MSG_KEYUP, plat::VKEY_CONTROL, 1},
                                {55, MSG_KEYDOWN, plat::VKEY_CONTROL, 1}});
    EXPECT_GE(shown, 55);
    EXPECT_LE(shown, 57);
}

TEST_F(RouteShow, PlaysItsTrackAndHoldsEachPictureBetweenItsDissolves) {
    add_route_track();
    Picture16 first = load("01.pcx", "oped\\oped.qk");
    ASSERT_FALSE(first.empty());
    // At the first pump after each present of the show: the clock, the track and whether the
    // first picture was presented in full.
    std::map<int, uint32_t> time_at;
    std::map<int, int32_t> track_at;
    std::vector<int> first_in_full;
    on_pump = [&] {
        const int p = presents();
        if (top_state != TOP_ENDING || time_at.count(p)) return;
        time_at[p] = plat::clock_ms();
        track_at[p] = cd_status();
        if (presented_equals(first)) first_in_full.push_back(p);
    };
    run_show({});
    ASSERT_FALSE(time_at.empty());
    // The frame's own present comes first.
    const int b = time_at.begin()->first - 1;
    auto gap = [&](int r) { return time_at.at(b + r) - time_at.at(b + r - 1); };
    // The screen dissolves out in 17 steps of 200 ms without a pump; the first picture's first
    // step follows 40 ms later.
    EXPECT_EQ(time_at.at(b + 19) - time_at.at(b + 1), 17u * 200u + 40u);
    EXPECT_EQ(track_at.at(b + 19), 16);
    // It comes in from black (presents 19..35), holds 3 s and goes out (36..52).
    EXPECT_EQ(first_in_full, (std::vector<int>{b + 35, b + 36}));
    EXPECT_EQ(gap(20), 40u);
    EXPECT_EQ(gap(36), 3000u + 40u);
    EXPECT_EQ(gap(37), 40u);
    // The last picture (in from 631, out from 648) goes out in steps of 200 ms.
    EXPECT_EQ(gap(632), 40u);
    EXPECT_EQ(gap(649), 200u);
    EXPECT_EQ(gap(664), 200u);
}

TEST_F(RouteShow, ClosingTheWindowEndsItOnTheClosingPicture) {
    Picture16 closing = load("logo.pcx", "fs\\fs.qk");
    ASSERT_FALSE(closing.empty());
    // During the first picture's dissolve in.
    run_show({{25, MSG_CLOSE, 0, 0}});
    ASSERT_TRUE(shell_process_ended());
    EXPECT_EQ(exit_code, 0);
    // Nothing of the show is presented after the closing picture.
    EXPECT_TRUE(presented_equals(closing));
}

TEST_F(RouteShow, LosingTheFocusPausesItsMusicUntilTheFocusComesBack) {
    add_route_track();
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    std::vector<int32_t> unfocused;
    std::vector<uint32_t> away_times;
    int32_t after = 0;
    int base = -1;
    int away_pumps = 0;
    on_pump = [&] {
        if (top_state != TOP_ENDING) return;
        if (base < 0) base = presents() - 1;
        if (presents() - base == 20 && e.window.event == 0) {
            e.window.windowID =
                SDL_GetWindowID(static_cast<SDL_Window*>(plat::window_native(main_window)));
            e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
            SDL_PushEvent(&e);
        } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST &&
                   !plat::window_has_focus(main_window)) {
            unfocused.push_back(cd_status());
            away_times.push_back(plat::clock_ms());
            if (++away_pumps == 3) {
                e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
                SDL_PushEvent(&e);
            }
        } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && after == 0 &&
                   presents() - base > 21) {
            after = cd_status();
        }
    };
    run_show({});
    // The pump that empties the queue comes before the wait; the wait pauses the music.
    EXPECT_EQ(unfocused, (std::vector<int32_t>{16, -2, -2}));
    EXPECT_EQ(after, 16);
    // The wait pumps again 10 ms after each pump that found nothing.
    ASSERT_EQ(away_times.size(), 3u);
    EXPECT_EQ(away_times[1] - away_times[0], 0u);
    EXPECT_EQ(away_times[2] - away_times[1], 10u);
}

// No display: the start-up says so once and ends the process with a failure, before any question.
TEST_F(Game, WithoutADisplayTheStartUpEndsWithAFailure) {
    std::filesystem::remove_all("music");
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    const std::string driver = std::getenv("SDL_VIDEODRIVER") ? std::getenv("SDL_VIDEODRIVER") : "";
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    plat::reset_reports();
    testing::internal::CaptureStderr();
    const bool started = start();
    const std::string errors = testing::internal::GetCapturedStderr();
    setenv("SDL_VIDEODRIVER", driver.empty() ? "dummy" : driver.c_str(), 1);
    EXPECT_FALSE(started);
    EXPECT_EQ(exit_code, 1);
    EXPECT_EQ(main_window, nullptr);
    EXPECT_TRUE(boxes.empty());
    // The CD player opened with the process and has told of the missing music folder; the
    // start-up adds the one display line and asks nothing.
    EXPECT_EQ(
        errors,
        "korvane: music/: not found\n"
        "korvane: cannot open the display: no-such-driver not available (DISPLAY is not set)\n");
}

// No display: one line saying so, and a failure exit code; no question is asked first.
TEST(Program, WithoutADisplaySaysSoInOneLineAndFails) {
    char self[PATH_MAX] = {};
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    const std::filesystem::path program = std::filesystem::path(self).parent_path() / "korvane";
    if (!std::filesystem::exists(program)) GTEST_SKIP() << "no program beside the tests";
    testsupport::TempWorkDir dir;
    ASSERT_TRUE(demo::write_demo_data("."));
    std::filesystem::remove_all("music");
    const struct {
        const char* environment;
        const char* reason_part;  // a part of the reason the line gives
    } cases[] = {
        {"env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11", "(DISPLAY is not set)"},
        // A display number no server listens on.
        {"env -u WAYLAND_DISPLAY DISPLAY=:59 SDL_VIDEODRIVER=x11", "(DISPLAY=:59)"},
        {"env SDL_VIDEODRIVER=no-such-driver", ""},
    };
    const std::string prefix = "korvane: cannot open the display: ";
    for (const auto& c : cases) {
        // SDL's D-Bus connection is left behind when X cannot be reached; the sanitizer's leak
        // report of it is not the program's output.
        const std::string command = std::string(c.environment) +
                                    " ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy " +
                                    program.string() + " 2> errors.txt";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << c.environment;
        EXPECT_NE(WEXITSTATUS(status), 0) << c.environment;
        std::ifstream in("errors.txt");
        std::stringstream text;
        text << in.rdbuf();
        const std::string errors = text.str();
        // Exactly one line, and it names the display and the reason.
        ASSERT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
        EXPECT_EQ(errors.rfind(prefix, 0), 0u) << errors;
        EXPECT_GT(errors.size(), prefix.size() + 1) << errors;
        EXPECT_NE(errors.find(c.reason_part), std::string::npos) << errors;
    }
}

TEST_F(Game, WithoutMusicTracksTheCdQuestionIsAskedAndGoingOnSwitchesMusicOff) {
    std::filesystem::remove_all("music");
    ASSERT_TRUE(start());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, cd_text);
    EXPECT_EQ(boxes[0].title, box_title);
    EXPECT_EQ(boxes[0].kind, plat::BOX_YES_NO | plat::BOX_ICON_WARNING);
    EXPECT_EQ(cd_music_ok, 0);
    EXPECT_TRUE(run_to_title_shown());
}

TEST_F(Game, NoToTheCdQuestionEndsTheStartUp) {
    std::filesystem::remove_all("music");
    box_answer = plat::BOX_ANSWER_NO;
    EXPECT_FALSE(start());
    EXPECT_EQ(main_window, nullptr);
    EXPECT_EQ(emu_work_ram, nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, cd_text);
}

}  // namespace
}  // namespace e2e
