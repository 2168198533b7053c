#pragma once
// The action scheduler: 40 slots of work that runs beside its caller, once a frame, until the
// action ends itself by clearing its active byte.
#include <cstdint>

struct ActionSlot;
using ActionFunction = void (*)(ActionSlot* slot);

constexpr int ACTION_SLOT_COUNT = 40;
constexpr int ACTION_WORK_SIZE = 48;

struct ActionSlot {
    uint8_t active;
    uint8_t step;
    ActionFunction function;
    uint8_t work[ACTION_WORK_SIZE];
};

extern ActionSlot action_slots[ACTION_SLOT_COUNT];
// Handed out when the table is full or a search finds nothing; never run.
extern ActionSlot action_dummy_slot;

void ACT_AllClear();
ActionSlot* ACT_Entry(ActionFunction function);
ActionSlot* ACT_Delete(ActionFunction function);
ActionSlot* ACT_Search(ActionFunction function);
void ACT_Exec();

// The usual start of an action: any running instance of the function is stopped, a slot is
// taken and "Action : <name>\n" is logged. The caller fills the work area of the result.
ActionSlot* ACT_Start(ActionFunction function, const char* name);

// The work area of a slot seen as a record of the action's own layout.
template <typename T>
T* action_work(ActionSlot* slot) {
    static_assert(sizeof(T) <= ACTION_WORK_SIZE, "action work record too large");
    return reinterpret_cast<T*>(slot->work);
}
