#include "demo_shop.h"

#include <initializer_list>

namespace {

constexpr std::size_t STOCK_OFFSET = 0x1C;
constexpr int BATTLE_PART = 1;

}  // namespace

void demo_shop_stock_set(uint8_t scenario, int part, datakit::Bytes& entry) {
    if (part != BATTLE_PART || entry.size() < STOCK_OFFSET + 32) return;
    uint32_t words[8] = {};
    // Cheap armour and weapons, a usable item and the accessory that lets a hero lead eight.
    if (scenario == 1 || scenario == 2)
        for (int id : {2, 3, 40, 100, 122, 175}) words[id / 32] |= 1u << (id % 32);
    for (int w = 0; w < 8; ++w)
        for (int b = 0; b < 4; ++b)
            entry[STOCK_OFFSET + 4 * w + b] = static_cast<uint8_t>(words[w] >> (24 - 8 * b));
}
