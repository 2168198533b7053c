#pragma once
// What the demo campaign's shop sells before each battle.
#include <cstdint>

#include "datakit/datakit.h"

// Writes the stage's stock into the scenario entry's header: the items the battle part of the
// scenario offers; other parts and scenarios sell nothing.
void demo_shop_stock_set(uint8_t scenario, int part, datakit::Bytes& entry);
