// The replacements of the console's hardware libraries: the pass-through set-up calls hand back
// the value they were given, whatever codes come with it.
#include "core/console_stubs.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(ConsoleStubs, PassThroughCallsReturnTheirFirstArgument) {
    using PassThrough = int32_t (*)(int32_t, int32_t, int32_t);
    const PassThrough calls[] = {emu_stub_pass_a, emu_stub_pass_b, emu_stub_pass_c,
                                 emu_stub_pass_d, emu_stub_pass_e, emu_stub_pass_f,
                                 emu_stub_pass_g, emu_stub_pass_h};
    const int32_t values[] = {0, 1, -1, 0x12345678, INT32_MIN, INT32_MAX};
    for (int i = 0; i < 8; ++i)
        for (const int32_t v : values) EXPECT_EQ(calls[i](v, 0x55, -7), v) << i << " " << v;
}

}  // namespace
