#pragma once
// The event actions that talk and show: messages with speakers and faces, choices, banners,
// window closing, fades, camera moves, waits, music, sounds, shakes and presentation switches;
// and the window and choice steps of the interpreter's service work.
#include <cstdint>

#include "core/event_interpreter.h"
#include "ui/ui.h"

extern TalkRecord event_talk;
extern TalkRecord event_talk_next;

EventStep EVT_MessageAction(uint8_t op, plat::ByteReader& r);
// The console text of message m (null when the data has none), with its link id.
const uint8_t* EVT_MessageText(uint16_t m, uint16_t* link_id);
void EVT_WindowStep();
void EVT_ChoiceStep();
void EVT_Nop();
void EVT_ClearWaitAct(ActionSlot* slot);
