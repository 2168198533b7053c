// Seeds of the event interpreter: whole scenario entries holding assembled scripts of every action
// group, a face table and messages.
#include <string>

#include "datakit/console_data_writer.h"
#include "datakit/event_assembler.h"
#include "make_fuzz_corpus/seeds.h"

namespace {

// Assembles the text into a scenario entry's events and adds the same messages and faces to each,
// so that the scripts have something to refer to. Text that does not assemble gives no bytes at
// all.
std::vector<uint8_t> script(const std::string& text) {
    datakit::ScenarioEntryDesc s;
    std::string error;
    if (!datakit::assemble_events(text, &s.events, &error)) return {};
    // Three messages, numbered 0 to 2, each ending in a 0 word.
    s.messages = {{0x4141, 0}, {0xF701, 0}, {0x4242, 0}};
    s.faces = {{0, 1, 0}, {1, 2, 1}, {2, 0, 0}, {40, 3, 2}};
    return datakit::scenario_entry(s);
}

}  // namespace

// The adjacent literals join into one text, so each script line carries its own newline. Commands
// are indented by a space, while labels and the event, sub and condtexts lines start in the first
// column. Events are numbered 1 to 9 across the five scripts, and their headers between them use
// triggers 0, 2 to 7 and 9.
KORVANE_FUZZ_SEEDS(event_interpreter) {
    return {
        {"flow", script("event 1 trigger 0\n always\n var 0 1 5\n call 0\n if_var_ge 0 5 a b\n"
                        "a:\n flag 0 9\nb:\n alive 0x82 0 30 c c\nc:\n random 3\n end\n"
                        "sub 0\n game_flag 0 7\n ret\n")},
        {"messages", script("condtexts 0 2\nevent 2 trigger 0 1\n turn 0\n msg 0 0 0 0xFFFC 1 0 0\n"
                            " msg 0 0 1 1 0 0 1\n ask 0 0 0 0xFFFF 0 0 2 y n\ny:\n wait 3\nn:\n"
                            " camera 1 0 0 0\n banner 0\n music 4\n close 2\n end\n")},
        {"units", script("event 3 trigger 5\n gone 1 31\n unit_leave 0\n revive_at 40 0\n"
                         " exchange 1 2\n param 32 0 500\n param 28 1 7\n face 1 1 0\n"
                         " move_dir 2 3 1 0 0 0\n destroy 1\n end\n")},
        {"items", script("event 4 trigger 2\n near 3 0 0x8004\n give_item 5\n money 900\n"
                         " replace_item 5 6\n class_path 0 2\n army_status 1 1\n victory 3 10 10\n"
                         " end\nevent 5 trigger 3\n fight 1 0 0x8000 1 0 0x8000\n defeat\n")},
        {"conditions", script("event 6 trigger 4\n all_in 0 40 2 0x8001 0x8006\n end\n"
                              "event 7 trigger 6\n any_in 0 255 1 0x8000\n end\n"
                              "event 8 trigger 7\n strength 1 0 0 99\n end\n"
                              "event 9 trigger 9\n spell 0 255 255 0xFFFF\n hero_setup p q\np:\n"
                              "q:\n name_entry\n end\n")},
    };
}
