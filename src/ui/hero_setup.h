#pragma once
// The new-game hero set-up.
#include <cstdint>

// The story name of the main hero replaces the entered one while both are 1.
extern uint8_t hero_story_name_on;
extern uint8_t hero_name_entered;
void ENTRY_Init();
// 1 when the hero's name has been entered and confirmed.
int ENTRY_NameInput();
// Shows the hero's status and asks whether the player is satisfied; answer 1 yes, 2 no.
int ENTRY_ConfirmMain(uint8_t* answer);
