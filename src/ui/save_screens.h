#pragma once
// The LOAD and SAVE screens, the start-up save check and the hidden scenario select of the LOAD
// screen.
#include <cstdint>

struct WindowBox;

// Start-up save check, polled in top state 3; on finishing save storage is ready and the default
// button assignment is set.
int SAVE_StartCheck();
// 1 once the start-up save check has finished.
extern uint8_t save_check_done;
// Slot 0..3: 0 when its file exists, else -1; slot 4 asks whether any of the four exists.
int SAVE_FileExists(int slot);
// The LOAD screen; 1 when finished, out 1 interlude record loaded, 2 mid-battle record, else 0.
int SAVE_LoadMenu(int* out);
// Kind 0 is the SAVE screen between scenarios (interlude record, no cancel); kind 1 writes a
// mid-battle record and can be cancelled, leaving out untouched. 1 when finished; out 1 after a
// successful save.
int SAVE_SaveMenu(int kind, int* out);

// Builds the slot list from the files' headers and opens its window (slot 0 is the "next
// scenario" line when slot0_is_file is 0); 1 when the window stands whole.
int SAVE_SlotListOpen(int slot0_is_file);
int SAVE_SlotListClose();
// One step of the scenario select; 1 when a scenario was chosen or the select was cancelled.
int SAVE_ScenarioSelect();
// Puts both screens and the scenario select back at their first step.
void SAVE_MenuStateReset();

// 0 while no save can be written (a save screen then ends at once); 2 once the check has run.
extern uint8_t save_storage_state;
// The slot chosen in the last LOAD or SAVE screen.
extern uint8_t save_slot_selected;
// 1 after an interlude record was loaded.
extern uint8_t interlude_loaded;
// The hidden scenario select: the highest scenario offered, whether it was opened, the choice.
extern int8_t scenario_select_max;
extern uint8_t scenario_select_unlocked;
extern uint8_t selected_scenario;

// The screens' windows: the title, the slot list (a label and a scenario number a slot), and the
// notice of an unreadable or broken record or a failed write.
extern WindowBox save_title_box;
extern WindowBox save_slot_box;
extern WindowBox save_notice_box;

// The LOAD screen's hidden sequence of pad masks.
constexpr int LOAD_SEQUENCE_LENGTH = 5;
extern const uint16_t load_secret_sequence[LOAD_SEQUENCE_LENGTH];
// Frames (a second) the loading and saving lines stand before the record is read or written, and
// the line that tells of a finished save stands after it; the frame loop goes on meanwhile.
constexpr uint32_t SAVE_PAUSE_FRAMES = 60;
