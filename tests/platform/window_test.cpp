/*
 * Feeds SDL events and posted messages in and checks which window messages come out. The window
 * procedure used here appends each message to one shared list and then calls the default handling,
 * so default effects such as closing really happen. The fixture makes a window for each test and
 * empties the list after the messages of its creation have been pumped, so counts start from zero.
 * Most tests push events, pump until the queue is empty, and read the list in arrival order.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/window.h"

namespace {

std::vector<plat::Message> received;

intptr_t record(plat::Window* w, uint32_t msg, uintptr_t wparam, intptr_t lparam) {
    // Stored before the default handling runs, so a message raised from inside that handling comes
    // after its cause in the list.
    received.push_back(plat::Message{w, msg, wparam, lparam});
    return plat::default_window_proc(w, msg, wparam, lparam);
}

// A window whose procedure records every message; SDL events are pushed and pumped.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        received.clear();
        window = plat::window_create("korvane", record);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        pump();
        received.clear();
    }
    void TearDown() override {
        // A test may already have closed the window; a null main handle means there is nothing
        // left to destroy.
        if (plat::main_window_handle()) plat::window_destroy(window);
    }
    static void pump() {
        plat::Message m;
        // Runs until the queue is empty. A quit message is taken off the queue but not dispatched.
        while (plat::peek_message(&m))
            if (m.message != plat::MSG_QUIT) plat::dispatch_message(m);
    }
    static void push(const SDL_Event& e) {
        SDL_Event copy = e;
        ASSERT_EQ(SDL_PushEvent(&copy), 1);
    }
    static SDL_Event key(uint32_t type, SDL_Keycode sym, uint16_t mod = KMOD_NONE,
                         uint8_t repeat = 0) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        e.key.repeat = repeat;
        return e;
    }
    plat::Window* window = nullptr;
};

TEST_F(WindowTest, KeysBecomeVirtualKeyMessages) {
    struct Case {
        SDL_Event event;
        uint32_t message;
        uintptr_t vk;
        uint32_t flags;  // of lparam's top bits
    };
    // An Alt modifier gives the system variant, and F10 gives it with no modifier at all. Right
    // Shift, left Control and keypad Enter arrive as the general key, so wparam does not tell
    // which one was pressed. A release carries the was-down flag as well as the released flag.
    const Case cases[] = {
        {key(SDL_KEYDOWN, SDLK_LEFT), plat::MSG_KEYDOWN, plat::VKEY_LEFT, 0},
        {key(SDL_KEYDOWN, SDLK_LEFT, KMOD_NONE, 1), plat::MSG_KEYDOWN, plat::VKEY_LEFT,
         plat::KEY_FLAG_WAS_DOWN},
        {key(SDL_KEYUP, SDLK_LEFT), plat::MSG_KEYUP, plat::VKEY_LEFT,
         plat::KEY_FLAG_WAS_DOWN | plat::KEY_FLAG_RELEASED},
        {key(SDL_KEYDOWN, SDLK_KP_8), plat::MSG_KEYDOWN, plat::VKEY_NUMPAD0 + 8, 0},
        {key(SDL_KEYDOWN, SDLK_RSHIFT), plat::MSG_KEYDOWN, plat::VKEY_SHIFT, 0},
        {key(SDL_KEYDOWN, SDLK_LCTRL), plat::MSG_KEYDOWN, plat::VKEY_CONTROL, 0},
        {key(SDL_KEYDOWN, SDLK_KP_ENTER), plat::MSG_KEYDOWN, plat::VKEY_RETURN, 0},
        {key(SDL_KEYDOWN, SDLK_ESCAPE), plat::MSG_KEYDOWN, plat::VKEY_ESCAPE, 0},
        {key(SDL_KEYDOWN, SDLK_c), plat::MSG_KEYDOWN, 'C', 0},
        {key(SDL_KEYDOWN, SDLK_LALT, KMOD_LALT), plat::MSG_SYSKEYDOWN, plat::VKEY_MENU,
         plat::KEY_FLAG_ALT_DOWN},
        {key(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT), plat::MSG_SYSKEYDOWN, plat::VKEY_RETURN,
         plat::KEY_FLAG_ALT_DOWN},
        {key(SDL_KEYDOWN, SDLK_TAB, KMOD_RALT), plat::MSG_SYSKEYDOWN, plat::VKEY_TAB,
         plat::KEY_FLAG_ALT_DOWN},
        {key(SDL_KEYUP, SDLK_F10), plat::MSG_SYSKEYUP, plat::VKEY_F10,
         plat::KEY_FLAG_WAS_DOWN | plat::KEY_FLAG_RELEASED},
    };
    for (const Case& c : cases) {
        received.clear();
        push(c.event);
        pump();
        ASSERT_EQ(received.size(), 1u) << c.vk;
        EXPECT_EQ(received[0].window, window);
        EXPECT_EQ(received[0].message, c.message) << c.vk;
        EXPECT_EQ(received[0].wparam, c.vk);
        // Only the top three bits are compared: 0xE0000000 keeps bits 31, 30 and 29, so whatever
        // the bits below hold cannot fail the case here.
        EXPECT_EQ(static_cast<uint32_t>(received[0].lparam) & 0xE0000000u, c.flags) << c.vk;
        // The low half is the repeat count, which stays 1 even for the row pushed as a repeat.
        EXPECT_EQ(received[0].lparam & 0xFFFF, 1);
    }
}

TEST_F(WindowTest, TypedTextBecomesCharacterMessages) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strcpy(e.text.text, "Cc");
    push(e);
    pump();
    // One text event gives one message per character, in text order, and the letter case is kept.
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].message, plat::MSG_CHAR);
    EXPECT_EQ(received[0].wparam, static_cast<uintptr_t>('C'));
    EXPECT_EQ(received[1].wparam, static_cast<uintptr_t>('c'));
}

// Backspace pressed (also repeated) is a key message and then the character 8; released, only the
// key message.
TEST_F(WindowTest, BackspaceAlsoTypesItsCharacterWhenPressed) {
    struct Case {
        SDL_Event event;
        std::vector<uint32_t> messages;
    };
    // With Alt held the press is a system key message and types nothing, so that row expects a
    // single message.
    const Case cases[] = {
        {key(SDL_KEYDOWN, SDLK_BACKSPACE), {plat::MSG_KEYDOWN, plat::MSG_CHAR}},
        {key(SDL_KEYDOWN, SDLK_BACKSPACE, KMOD_NONE, 1), {plat::MSG_KEYDOWN, plat::MSG_CHAR}},
        {key(SDL_KEYUP, SDLK_BACKSPACE), {plat::MSG_KEYUP}},
        {key(SDL_KEYDOWN, SDLK_BACKSPACE, KMOD_LALT), {plat::MSG_SYSKEYDOWN}},
    };
    for (const Case& c : cases) {
        received.clear();
        push(c.event);
        pump();
        std::vector<uint32_t> got;
        for (const auto& r : received) got.push_back(r.message);
        EXPECT_EQ(got, c.messages);
        EXPECT_EQ(received[0].wparam, static_cast<uintptr_t>(plat::VKEY_BACK));
        if (got.size() == 2) {
            EXPECT_EQ(received[1].wparam, uintptr_t{0x08});
        }
    }
}

TEST_F(WindowTest, MouseMovesAndClicksCarryThePosition) {
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 300;
    move.motion.y = 200;
    push(move);
    struct Click {
        uint32_t type;
        uint8_t button;
        uint8_t clicks;
        uint32_t message;
    };
    // A click count of 2 is the double click; a count of 3 is a plain press again. The middle
    // button produces nothing.
    const Click clicks[] = {
        {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, plat::MSG_LBUTTONDOWN},
        {SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1, plat::MSG_LBUTTONUP},
        {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 2, plat::MSG_LBUTTONDBLCLK},
        {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1, plat::MSG_RBUTTONDOWN},
        {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 2, plat::MSG_RBUTTONDBLCLK},
        {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 3, plat::MSG_RBUTTONDOWN},
        {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 1, plat::MSG_NONE},
    };
    for (const Click& c : clicks) {
        SDL_Event e{};
        e.type = c.type;
        e.button.button = c.button;
        e.button.clicks = c.clicks;
        e.button.x = 12;
        e.button.y = 34;
        push(e);
    }
    pump();
    // Eight events went in, one move and seven buttons; the middle button adds no message, which
    // leaves seven. Click i is therefore at i + 1, and the loop stops before the last row.
    ASSERT_EQ(received.size(), 7u);
    EXPECT_EQ(received[0].message, plat::MSG_MOUSEMOVE);
    // x is in the low half and y in the high half: 300 + 200 * 65536 = 13107500.
    EXPECT_EQ(received[0].lparam, 300 | (200 << 16));
    for (size_t i = 0; i + 1 < std::size(clicks); ++i) {
        EXPECT_EQ(received[i + 1].message, clicks[i].message) << i;
        EXPECT_EQ(received[i + 1].lparam, 12 | (34 << 16));
    }
}

TEST_F(WindowTest, FocusEventsAreTrackedAndDelivered) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    push(e);
    pump();
    EXPECT_FALSE(plat::window_has_focus(window));
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    push(e);
    pump();
    EXPECT_TRUE(plat::window_has_focus(window));
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].message, plat::MSG_KILLFOCUS);
    EXPECT_EQ(received[1].message, plat::MSG_SETFOCUS);
}

TEST_F(WindowTest, CloseDestroysTheWindowByDefault) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    push(e);
    pump();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].message, plat::MSG_CLOSE);
    EXPECT_EQ(received[1].message, plat::MSG_DESTROY);
    // The default procedure destroyed the window, so TearDown finds a null handle and skips its
    // own destroy.
    EXPECT_EQ(plat::main_window_handle(), nullptr);
}

TEST_F(WindowTest, PostedMessagesAndQuitComeThroughThePump) {
    // Read with peek_message and not pump(), which would dispatch the close and drop the quit
    // message. Undispatched, the close leaves the window for TearDown.
    plat::post_message(window, plat::MSG_CLOSE, 0, 0);
    plat::post_quit(3);
    plat::Message m;
    ASSERT_TRUE(plat::peek_message(&m));
    EXPECT_EQ(m.message, plat::MSG_CLOSE);
    EXPECT_EQ(m.window, window);
    ASSERT_TRUE(plat::peek_message(&m));
    EXPECT_EQ(m.message, plat::MSG_QUIT);
    EXPECT_EQ(m.wparam, 3u);
    EXPECT_FALSE(plat::peek_message(&m));
}

}  // namespace
