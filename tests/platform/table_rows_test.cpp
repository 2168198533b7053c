/*
 * Checks an indexed lookup that answers with row zero for an index outside the table, over signed,
 * unsigned, wide, array and compile-time inputs. The result is a reference into the table, so
 * callers can write through it, even into row zero by way of an index past the end.
 */
#include "platform/table_rows.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace {

const int rows[4] = {10, 11, 12, 13};
const uint8_t grid[3][2] = {{1, 2}, {3, 4}, {5, 6}};

struct RowCase {
    int index;
    int expected;
};

TEST(TableRows, EveryRowThenRowZeroPastEitherEnd) {
    const RowCase cases[] = {{0, 10}, {1, 11},  {2, 12},  {3, 13},         {4, 10},
                             {5, 10}, {-1, 10}, {-4, 10}, {INT32_MIN, 10}, {INT32_MAX, 10}};
    for (const RowCase& c : cases) {
        EXPECT_EQ(plat::row_or_first(rows, c.index), c.expected) << "index " << c.index;
    }
}

TEST(TableRows, UnsignedIndexAtTheLimits) {
    EXPECT_EQ(plat::row_or_first(rows, uint8_t{3}), 13);
    EXPECT_EQ(plat::row_or_first(rows, uint8_t{4}), 10);
    EXPECT_EQ(plat::row_or_first(rows, uint8_t{255}), 10);
    EXPECT_EQ(plat::row_or_first(rows, uint16_t{65535}), 10);
    // A wide index whose low bits name a valid row is still past the table.
    EXPECT_EQ(plat::row_or_first(rows, uint64_t{1} << 32 | 1), 10);
}

TEST(TableRows, GivesTheRowItselfNotACopy) {
    int table[3] = {1, 2, 3};
    plat::row_or_first(table, 2) = 30;
    // Index 3 is one past the end, so 40 lands in row zero and the row at index 1 stays untouched.
    plat::row_or_first(table, 3) = 40;
    EXPECT_EQ(table[0], 40);
    EXPECT_EQ(table[1], 2);
    EXPECT_EQ(table[2], 30);
    EXPECT_EQ(&plat::row_or_first(grid, 2)[0], &grid[2][0]);
    EXPECT_EQ(plat::row_or_first(grid, 3)[1], 2);
}

TEST(TableRows, StdArrayAndConstantEvaluation) {
    static constexpr std::array<int, 2> pair = {7, 8};
    // Evaluated by the compiler, so a wrong row here stops the build instead of failing a run.
    static_assert(plat::row_or_first(pair, 1) == 8);
    static_assert(plat::row_or_first(pair, 2) == 7);
    static_assert(plat::row_or_first(pair, -1) == 7);
    EXPECT_EQ(plat::row_or_first(pair, 1), 8);
}

}  // namespace
