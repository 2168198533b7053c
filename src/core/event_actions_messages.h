#pragma once
// The event actions that talk and show: messages with speakers and faces, choices, banners,
// window closing, fades, camera moves, waits, music, sounds, shakes and presentation switches;
// and the window and choice steps of the interpreter's service work.
#include <cstdint>

#include "core/action_table.h"
#include "core/event_interpreter.h"
#include "platform/byte_reader.h"
#include "ui/banners.h"
#include "ui/conversation.h"
#include "ui/hero_setup.h"
#include "ui/talk_choices.h"

extern TalkRecord event_talk;
extern TalkRecord event_talk_next;

// The window operations the event actions and their service steps call, so that a test can
// stand in for the player.
struct EventWindowOps {
    uint16_t (*talk_main)(TalkRecord*, uint8_t) = TALK_Main;
    int (*talk_select)(TalkRecord*, uint8_t*) = TALK_Select;
    int (*text_disp)(const char*) = INFO_TextDisp;
    int (*scenario_disp)(uint8_t) = INFO_ScenarioDisp;
    int (*name_input)() = ENTRY_NameInput;
    int (*confirm)(uint8_t*) = ENTRY_ConfirmMain;
};
extern EventWindowOps event_window_ops;

EventStep EVT_MessageAction(uint8_t op, plat::ByteReader& r);
// The console text of message m (null when the data has none), with its link id.
const uint8_t* EVT_MessageText(uint16_t m, uint16_t* link_id);
void EVT_WindowStep();
void EVT_ChoiceStep();
void EVT_Nop();
void EVT_ClearWaitAct(ActionSlot* slot);
