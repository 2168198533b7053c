#pragma once
// Runs the real program headless on the demo data: the start-up, then the frame loop one frame
// at a time, with input posted into the window's message queue and the presented frame read back.
// The test clock makes every pause of the blocking screens free. No test framework: the e2e
// fixture and the benchmarks drive the game through it alike.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/core.h"
#include "demo_data.h"
#include "media/picture16.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "test_support.h"

namespace e2e {

struct ShownBox {
    std::string text;
    std::string title;
    uint32_t kind;
};

// A message posted once the display has presented at least `after_presents` frames.
struct Cue {
    int after_presents;
    uint32_t message;
    uintptr_t wparam;
    intptr_t lparam;
};

class GameDriver {
public:
    virtual ~GameDriver() = default;
    // Writes the demo data into the driver's own working directory and installs the test clock,
    // the message box responder and the process end; false when the data could not be written.
    bool set_up();
    // Puts back what set_up installed and releases what the start-up made.
    void tear_down();

    // Start-up as the program does it; false when it ended early.
    bool start();
    // Passes of the frame loop; every other way of running frames goes through it.
    virtual void step(int frames = 1);
    // A key held for one frame, then released.
    void press(uint32_t vk);
    // Steps until the predicate holds, at most `limit` frames: whether it came to hold.
    bool run_until(const std::function<bool()>& done, int limit = 500);
    bool run_to_title() {
        return run_until([] { return top_state == TOP_TITLE; });
    }
    // Until the title picture is up and its action runs.
    bool run_to_title_shown() {
        if (!run_until([] { return top_state == TOP_TITLE && flow_step == 2; })) return false;
        step();  // the display switch requested by the title takes effect
        return true;
    }
    // Frames until the predicate holds, confirming every 12th frame (the talk's messages,
    // questions and banners); `on_talk_frame` is called after every frame.
    bool talk_until(const std::function<bool()>& done, int limit = 1500);

    // The title's START as it hands over: the first scenario from its first step, its bank queued.
    static void start_new_game();
    // A new game through the name, taken as it stands, and the talk part to the preparation.
    bool new_game_to_preparation();
    // Nothing of the title stays: its actions, its fade-in and its lists.
    static void clear_title();
    // The title cleared and the demo map's entry loaded in the scenario state, the flow resting
    // at `flow`: a step that waits or one the flow does not use leaves the map to the test.
    static void load_map_at(uint8_t flow);

    // Input through the window's message queue, as the pump delivers SDL events.
    static void post(uint32_t message, uintptr_t wparam = 0, intptr_t lparam = 0);
    static void key_down(uint32_t vk, bool repeat = false);
    static void key_up(uint32_t vk);
    static void type(char c);
    static intptr_t position(int x, int y) { return static_cast<intptr_t>(x | (y << 16)); }
    // Messages delivered while a blocking screen runs, on their present count.
    static void cue(const Cue& c);
    static int presents();

    // A pixel of the game area as last presented (display row = game row + 16).
    static uint16_t presented_pixel(int x, int y);
    // Whether the last presented game area equals the picture drawn opaque at (0, 0).
    static bool presented_equals(const Picture16& picture);
    // Pixels of the last presented game area unlike the picture drawn opaque at (0, 0), below the
    // frame rate's line at the top.
    static int differing_pixels(const Picture16& picture);

    // What a test notes of the talk, after every frame of talk_until.
    std::function<void()> on_talk_frame;

protected:
    testsupport::TempWorkDir dir;
};

// What the driver saw and how it answers.
extern std::vector<ShownBox> boxes;
extern int box_answer;
extern int exit_code;
// Called at every pump of the message queue, after the due cues are posted.
extern std::function<void()> on_pump;
// Called once when a step runs past the presents a frame may take (a blocking screen that does
// not end); the driver then closes the window, which ends every screen.
extern std::function<void()> on_overrun;

}  // namespace e2e
