// Rows of fixed tables looked up by an index that comes from data or saves.
#pragma once

#include <cstddef>
#include <iterator>
#include <type_traits>

namespace plat {

// The row at index, or the first row when the index is negative or past the table: a bad index
// from data reads row 0, never outside the table.
template <typename Table, typename Index>
constexpr auto row_or_first(Table& table, Index index) -> decltype(table[0]) {
    static_assert(std::is_integral_v<Index>, "a row index is an integer");
    // A negative index converts to a size past any table.
    const auto row = static_cast<std::size_t>(index);
    return row < std::size(table) ? table[row] : table[0];
}

}  // namespace plat
