// Message boxes without a display, and the responder tests answer them with.
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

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

// Code page 949 texts become UTF-8 under the C locale just as under any other; UTF-8 passes.
TEST(MessageBox, BoxTextsBecomeUtf8WhateverTheLocale) {
    const std::string old = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "C");
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"\xb9\xe8\xc4\xa1\xc1\xdf \xc0\xd4\xb4\xcf\xb4\xd9", "배치중 입니다"},
        {"audio cd player\xb8\xa6", "audio cd player를"},
        {"메모리가 부족하여\n다시", "메모리가 부족하여\n다시"},
        {"ab\xff\xff"
         "c",
         "abc"},           // a pair the code page lacks is left out
        {"ab\xb9", "ab"},  // a lead byte at the end
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(plat::box_text_utf8(c.in), c.out) << c.in;
    // A lead byte at the very end of a view with nothing behind it is not paired with what
    // follows in memory.
    const std::vector<char> cut = {'x', '\xb9', '\xe8', '\xc4'};
    EXPECT_EQ(plat::box_text_utf8(std::string_view(cut.data(), cut.size())), "x배");
    std::setlocale(LC_ALL, old.c_str());
}

TEST(MessageBox, TheBoxRunsUnderAUtf8Locale) {
    const struct {
        const char* all;
        const char* ctype;
        const char* lang;
        const char* override_with;
    } cases[] = {
        {nullptr, nullptr, nullptr, "C.UTF-8"},
        {nullptr, nullptr, "C", "C.UTF-8"},
        {nullptr, nullptr, "ko_KR.UTF-8", nullptr},
        {nullptr, nullptr, "en_US.utf8", nullptr},
        {nullptr, "ko_KR.EUC-KR", "en_US.UTF-8", "C.UTF-8"},  // LC_CTYPE before LANG
        {"POSIX", "ko_KR.UTF-8", "ko_KR.UTF-8", "C.UTF-8"},   // LC_ALL before both
        {"", "ko_KR.UTF-8", nullptr, nullptr},                // an empty LC_ALL does not count
    };
    for (const auto& c : cases) {
        const char* got = plat::box_locale_override(c.all, c.ctype, c.lang);
        EXPECT_EQ(got ? std::string(got) : "", c.override_with ? std::string(c.override_with) : "")
            << (c.all ? c.all : "-") << " " << (c.ctype ? c.ctype : "-") << " "
            << (c.lang ? c.lang : "-");
    }
}

}  // namespace
