#pragma once
// The shop of the preparation: buying from the scenario's stock and selling from the item store.
#include <cstdint>

void SHOP_Init();
// One frame of the shop; 1 when the player has left it.
int SHOP_Main();
