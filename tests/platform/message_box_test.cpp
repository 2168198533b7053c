// Message boxes without a display, and the responder tests answer them with.
#include <gtest/gtest.h>

#include <string>

#include "platform/message_box.h"

namespace {

TEST(MessageBox, WithoutADisplayPrintsTheTextAndGoesOn) {
    struct Case {
        uint32_t kind;
        int answer;
    } cases[] = {
        {plat::BOX_YES_NO | plat::BOX_ICON_WARNING, plat::BOX_ANSWER_YES},
        {plat::BOX_OK | plat::BOX_ICON_ERROR, plat::BOX_ANSWER_OK},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        const int answer = plat::message_box(nullptr, "메모리가 부족하여\n다시", "제목", c.kind);
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(printed, "제목: 메모리가 부족하여\n다시\n");
    }
}

TEST(MessageBox, TheResponderAnswersInsteadOfTheScreen) {
    std::string seen;
    plat::set_message_box_responder([&](const char* text, const char* title, uint32_t kind) {
        seen = std::string(title) + "|" + text + "|" + std::to_string(kind);
        return plat::BOX_ANSWER_NO;
    });
    testing::internal::CaptureStderr();
    EXPECT_EQ(plat::message_box(nullptr, "t", "T", plat::BOX_YES_NO), plat::BOX_ANSWER_NO);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(seen, "T|t|4");
    plat::set_message_box_responder(nullptr);
}

}  // namespace
