#include "core/shell.h"

#include "core/core.h"
#include "platform/clock.h"

int WinMain() {  // placeholder: core shell
    rand16_seed(plat::time_of_day());
    if (alloc_console_memory() != 0) return 1;
    free_console_memory();
    return 0;
}
