// Save files: the input is read as a slot's file and restored as the screens restore it, as its
// own type and as an interlude record. A refused record must leave the game as it was.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "combat/item_store.h"
#include "core/core.h"
#include "core/event_interpreter.h"
#include "fuzz_support.h"
#include "map/unit_records.h"
#include "ui/save_records.h"

namespace {

std::vector<uint8_t> state_bytes() {
    std::vector<uint8_t> out;
    for (auto fields : {save_interlude_fields(), save_battle_fields()})
        for (const SaveField& f : fields) {
            const auto* p = static_cast<const uint8_t*>(f.data);
            out.insert(out.end(), p, p + f.size);
        }
    return out;
}

void restore_checked(int (*unpack)()) {
    const std::vector<uint8_t> before = state_bytes();
    if (unpack() != 0 && state_bytes() != before) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::enter_private_dir();
    if (!fuzzsupport::write_input(save_file_names[1], data, size)) return 0;
    if (SAVE_FileRead(1) != 0) return 0;
    restore_checked(save_record_type != 0 ? SAVE_UnpackBattle : SAVE_Unpack);
    restore_checked(SAVE_Unpack);
    return 0;
}
