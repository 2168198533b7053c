#pragma once
// What the demo campaign's shop sells before its battles.
#include <array>
#include <cstdint>

// The stock words of a battle part: cheap armour, a usable item and the accessory that lets a
// hero lead eight soldiers.
std::array<uint32_t, 8> demo_shop_stock();
