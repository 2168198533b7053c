#pragma once
// What the step modules of the scenario flow share: the settings they make on the running map
// cursor, the cursor's follow target, a trigger's event run, loads finished within one frame, the
// music change, and the level-up step that follows each unit gaining a level to its report.
#include <cstdint>

struct MapCursorWork;

// The cursor action's work area, or null while the cursor does not run.
MapCursorWork* cursor_work();
// The cursor mode and size; nothing while the cursor does not run.
void cursor_mode(int32_t mode);
void cursor_size(int32_t size);
// The cell the cursor follows to.
void cursor_follow_cell(int x, int y);
// The flow waits for the cursor (the follow step or the plain wait), then goes on to resume.
void to_cursor_follow(uint8_t resume);
void to_cursor_wait(uint8_t resume);
// Once the cursor has reached its follow target: its scroll starts afresh and the flow goes on to
// the step in flow_resume.
void resume_after_cursor();

// Runs the trigger's events; true when the run is done and did not end the stage.
bool event_step(int trigger);

// Runs the load queue until it is empty, giving up after a bounded number of calls.
void finish_loads();
// Loads the track now and asks for it to be played.
void change_music(uint8_t track);

// The cursor follows the next unit that has gained a level to its cell, then the flow shows its
// report (report_step); done_step once no unit is left. The unit's sprites are reloaded when its
// class changed.
void level_up_step(uint8_t report_step, uint8_t done_step);

// The flow starts over at the part choice: the screen fades out, the map's and every other action
// end and a pending music request is dropped.
void flow_start_over();
