/*
 * Builds the stock as a bit set: id 100 is word 3, bit 4.
 */
#include "demo_shop.h"

#include <initializer_list>

std::array<uint32_t, 8> demo_shop_stock() {
    std::array<uint32_t, 8> words{};
    for (int id : {2, 3, 40, 100, 122, 175})
        words[static_cast<std::size_t>(id / 32)] |= 1u << (id % 32);
    return words;
}
