#pragma once
// The e2e fixture: a game driver set up before each test and torn down after it, a frame that
// does not end reported as the test's failure.
#include <gtest/gtest.h>

#include "game_driver.h"

namespace e2e {

class Game : public ::testing::Test, public GameDriver {
protected:
    void SetUp() override {
        ASSERT_TRUE(set_up());
        on_overrun = [] { ADD_FAILURE() << "a frame did not end"; };
    }
    void TearDown() override { tear_down(); }
};

// A game started on the demo data and run to the title before each test.
class TitleGame : public Game {
protected:
    void SetUp() override {
        Game::SetUp();
        ASSERT_TRUE(start());
        ASSERT_TRUE(run_to_title_shown());
    }
};

}  // namespace e2e
