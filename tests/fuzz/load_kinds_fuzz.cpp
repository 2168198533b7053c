// The load queue's data check: the input is checked as the data of every load kind.
#include <span>

#include "core/data_loader.h"
#include "core/data_prepare.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    for (int32_t kind = LOAD_FONT; kind <= LOAD_CLEAR + 1; ++kind)
        (void)DLOAD_DataCheck(kind, bytes);
    return 0;
}
