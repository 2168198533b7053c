/*
 * Feeds key and mouse events into the input module by hand and checks what one frame makes of
 * them. A test calls the key or mouse functions, then frame(), then reads pad_held, pad_pressed
 * and the other globals. The order counts: the pad words are built by frame(), while last_char and
 * the F10 request are checked straight after the key call. The globals outlive a test, so the
 * table tests call SetUp() again at the head of each row.
 */
#include "core/input_state.h"

#include <gtest/gtest.h>

#include "core/core.h"

namespace {

class Input : public ::testing::Test {
protected:
    void SetUp() override {
        input_reset();
        // Cleared by hand as well, so a mouse row that raised the request does not pass it on to
        // the next row.
        exit_question_request = 0;
    }
    void frame() { input_build_pad_words(); }
};

}  // namespace

TEST_F(Input, EveryKeyFeedsItsPadBitHeldAndPressed) {
    struct Case {
        uint32_t vk;
        // 0 marks a key that must leave both pad words empty, such as Esc or the letter A.
        uint16_t bit;
    } cases[] = {
        {VK_CODE_RIGHT, PAD_RIGHT},  {VK_CODE_NUMPAD6, PAD_RIGHT}, {VK_CODE_LEFT, PAD_LEFT},
        {VK_CODE_NUMPAD4, PAD_LEFT}, {VK_CODE_DOWN, PAD_DOWN},     {VK_CODE_NUMPAD2, PAD_DOWN},
        {VK_CODE_UP, PAD_UP},        {VK_CODE_NUMPAD8, PAD_UP},    {VK_CODE_RETURN, PAD_ENTER},
        {VK_CODE_SHIFT, PAD_SHIFT},  {VK_CODE_RSHIFT, PAD_SHIFT},  {VK_CODE_MENU, PAD_ALT},
        {VK_CODE_CONTROL, PAD_CTRL}, {VK_CODE_LCONTROL, PAD_CTRL}, {VK_CODE_TAB, PAD_TAB},
        {VK_CODE_SPACE, PAD_SPACE},  {VK_CODE_ESCAPE, 0},          {'A', 0},
    };
    for (const auto& c : cases) {
        SetUp();
        input_key_down(c.vk, false);
        frame();
        EXPECT_EQ(pad_held, c.bit) << std::hex << c.vk;
        EXPECT_EQ(pad_pressed, c.bit) << std::hex << c.vk;
        // Key repeat while held: held stays, pressed does not come again.
        input_key_down(c.vk, false);
        frame();
        EXPECT_EQ(pad_held, c.bit);
        EXPECT_EQ(pad_pressed, 0);
        input_key_up(c.vk, false);
        frame();
        EXPECT_EQ(pad_held, 0);
    }
}

TEST_F(Input, EscIsHeldWithoutAPadBit) {
    // Shift goes down as well, so the pad word is not empty and a stray Esc bit would show beside
    // PAD_SHIFT.
    input_key_down(VK_CODE_ESCAPE, false);
    input_key_down(VK_CODE_SHIFT, false);
    frame();
    EXPECT_EQ(key_held[KEY_ESC], 1);
    EXPECT_EQ(pad_held, PAD_SHIFT);
}

TEST_F(Input, AltEnterTypesTildeAndStillCountsAsEnter) {
    input_key_down(VK_CODE_MENU, true);
    input_key_down(VK_CODE_RETURN, true);
    EXPECT_EQ(last_char, '~');
    frame();
    EXPECT_EQ(pad_held, PAD_ALT | PAD_ENTER);
    EXPECT_EQ(pad_pressed, PAD_ALT | PAD_ENTER);
    // Cleared so that the second check cannot pass on the tilde left by Enter; here the release of
    // Tab has to write it.
    last_char = 0;
    input_key_up(VK_CODE_TAB, true);
    EXPECT_EQ(last_char, '~');
}

TEST_F(Input, F10AsksForTheExitQuestionOnRelease) {
    input_key_down(VK_CODE_F10, false);
    EXPECT_EQ(exit_question_request, 0);
    input_key_up(VK_CODE_F10, false);
    EXPECT_EQ(exit_question_request, 1);
}

TEST_F(Input, MouseRules) {
    struct Case {
        int32_t event;
        uint8_t menu_hit;
        bool moved;
        int32_t x, y;
        uint16_t pressed;
        bool exit_question;
        uint8_t hit_after;
    } cases[] = {
        {MOUSE_RIGHT, 0, false, 10, 10, PAD_CTRL, false, 0},
        {MOUSE_LEFT, 0, false, 10, 10, 0, false, 0},
        {MOUSE_LEFT, 1, false, 10, 10, PAD_ALT, false, 1},
        // A move in the same frame clears the hit only after the click was tested.
        {MOUSE_LEFT, 1, true, 10, 10, PAD_ALT, false, 0},
        {MOUSE_RIGHT_DOUBLE, 0, false, 10, 10, PAD_TAB, false, 0},
        {MOUSE_RIGHT_DOUBLE, 0, false, 0, 0, PAD_TAB, true, 0},
        // Only the corner pixel asks: one past it either way does not.
        {MOUSE_RIGHT_DOUBLE, 0, false, 1, 0, PAD_TAB, false, 0},
        {MOUSE_RIGHT_DOUBLE, 0, false, 0, 1, PAD_TAB, false, 0},
        {MOUSE_LEFT_DOUBLE, 1, false, 0, 0, 0, false, 1},
    };
    for (const auto& c : cases) {
        SetUp();
        menu_pointer_hit = c.menu_hit;
        // The position is written directly, so that a row without a move does not count as one.
        mouse_x = c.x;
        mouse_y = c.y;
        // The move comes before the click, yet its row still expects PAD_ALT: input_mouse_move
        // must not clear the hit on the spot.
        if (c.moved) input_mouse_move(c.x, c.y);
        input_mouse_button(c.event);
        frame();
        EXPECT_EQ(pad_pressed, c.pressed) << c.event;
        EXPECT_EQ(pad_held, 0);
        EXPECT_EQ(exit_question_request != 0, c.exit_question) << c.event;
        EXPECT_EQ(menu_pointer_hit, c.hit_after) << c.event;
        EXPECT_EQ(mouse_event, c.event) << "the click stays for the frame's readers";
    }
}

TEST_F(Input, ArrowKeysSetTheLatch) {
    input_key_down(VK_CODE_SPACE, false);
    frame();
    EXPECT_EQ(arrow_key_latch, 0);
    // Space is still down here, so the latch has to come from the arrow key joining it.
    input_key_down(VK_CODE_NUMPAD2, false);
    frame();
    EXPECT_EQ(arrow_key_latch, 1);
}
