// Loading and preparing console data: byte 0 is a load kind, the rest that kind's file; the load
// queue reads, checks and prepares it as the game would. Kinds without a file are ignored.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/data_loader.h"
#include "core/emu_memory.h"
#include "fuzz_support.h"
#include "load_state.h"

namespace {

struct KindFile {
    int8_t kind;
    const char* host_path;
};

constexpr KindFile kind_files[] = {
    {LOAD_FONT, "orgdata/FONT.BIN"},
    {LOAD_TITLE, "orgdata/TITLE.DG2"},
    {LOAD_ENDING, "orgdata/ENDING.DG2"},
    {LOAD_SCENARIO, "orgdata/scen/D00.DAT"},
    {LOAD_FACES, "orgdata/scen/F00.DAT"},
    {LOAD_MAP, "orgdata/scen/S00.MAP"},
    {LOAD_MAP_SPRITES, "orgdata/scen/S00.SP"},
    {LOAD_PC_CMP, "orgdata/pc_dat/PC_DATA.CMP"},
    {LOAD_HERO_TROOPS, "orgdata/pc_dat/PC_YOHE.DAT"},
    {LOAD_SUMMONS, "orgdata/pc_dat/PCSUMMON.DAT"},
    {LOAD_HERO_SPRITES, "orgdata/pc_dat/PC_DATA.DAT"},
    {LOAD_UNIT_SPRITES, "orgdata/pc_dat/PC_DATA.DAT"},
    {LOAD_SYSWIN, "orgdata/battle/SYSWIN.BIN"},
    {LOAD_ANIME, "orgdata/battle/ANIME.BIN"},
    {LOAD_FNT_SYS, "ORGDATA/FNT_SYS.BIN"},
    {LOAD_BANK0_HALF1, "orgdata/PROG_E.DUM"},
    {LOAD_PLOT, "orgdata/PLOT.DAT"},
    {LOAD_OPS, "orgdata/OPS.DAT"},
    {LOAD_CLEAR, "orgdata/CLEAR.DAT"},
};

// A fresh game state: the memory cleared, every unit slot empty, nothing loaded.
void reset_state() {
    static bool allocated = false;
    if (!allocated) {
        if (alloc_console_memory() != 0) std::abort();
        allocated = true;
    }
    std::memset(emu_work_ram, 0, EMU_WORK_RAM_SIZE);
    std::memset(emu_video_ram, 0, EMU_VIDEO_RAM_SIZE);
    testsupport::reset_load_state();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    fuzzsupport::enter_private_dir();
    const KindFile* found = nullptr;
    for (const KindFile& k : kind_files)
        if (k.kind == data[0]) found = &k;
    if (!found) return 0;
    const KindFile& k = *found;
    if (!fuzzsupport::write_input(k.host_path, data + 1, size - 1)) return 0;
    reset_state();
    if (k.kind == LOAD_UNIT_SPRITES)
        DLOAD_RequestUnitData(k.kind, 0);
    else
        DLOAD_Request(k.kind);
    for (int calls = 0; calls < 200 && DLOAD_main() != 1; ++calls) {}
    std::remove(k.host_path);
    return 0;
}
