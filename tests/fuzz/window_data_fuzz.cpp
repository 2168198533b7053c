// The console data the windows read: byte 0 picks the reader, the rest is its data. 0: a face
// table and the console face file, looked up and shown in both slots; 1: a result list built into
// a report text; 2: a talk step's console text, its question and answers skipped; 3: the
// description table and its texts.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/data_prepare.h"
#include "core/emu_memory.h"
#include "ui/faces.h"
#include "ui/info_window.h"
#include "ui/menu_cursor.h"
#include "ui/result_reports.h"

namespace {

constexpr uint32_t TABLE_OFFSET = 0x1000;

void faces(const uint8_t* data, std::size_t size) {
    // The first byte is the face count, the next 4 x count the table, the rest the face file.
    if (size < 1) return;
    const std::size_t count = data[0];
    const std::size_t table = std::min(size - 1, 4 * count);
    if (table) std::memcpy(emu_work_ram + TABLE_OFFSET, data + 1, table);
    const std::size_t file =
        std::min<std::size_t>(size - 1 - table, EMU_WORK_RAM_SIZE - FACE_DATA_OFFSET);
    if (file) std::memcpy(emu_work_ram + FACE_DATA_OFFSET, data + 1 + table, file);
    scenario_face_table = {emu_work_ram + TABLE_OFFSET, table};
    scenario_face_count = static_cast<uint8_t>(table / 4);
    FACE_OffsetTableSet();
    FACE_Init();
    for (int frame = 0; frame < 3; ++frame)
        for (uint16_t code : {uint16_t(0), uint16_t(5), uint16_t(0x4000), uint16_t(0xFF00)}) {
            FACE_Put(code, static_cast<uint8_t>(frame * 3), 24, 32, 0);
            FACE_Disp(static_cast<uint16_t>(code & 0xFF), static_cast<uint8_t>(frame), 0, 232, 136,
                      1);
        }
    scenario_face_table = {};
    scenario_face_count = 0;
}

void result_list(const uint8_t* data, std::size_t size) {
    std::vector<uint16_t> words(size / 2);
    if (!words.empty()) std::memcpy(words.data(), data, words.size() * 2);
    char text[REPORT_TEXT_SIZE];
    report_build(words, text, sizeof text);
}

void talk_text(const uint8_t* data, std::size_t size) {
    const uint8_t* p = data;
    for (int answer = 0; answer < 6; ++answer) {
        const uint8_t* next = TXT_Skip(p, size - static_cast<std::size_t>(p - data));
        if (next == p) break;
        p = next;
    }
}

void descriptions(const uint8_t* data, std::size_t size) {
    const std::size_t n = std::min<std::size_t>(size, 0x10000);
    if (n) std::memcpy(emu_work_ram + TABLE_OFFSET, data, n);
    info_text_offsets = emu_work_ram + TABLE_OFFSET;
    info_text_base = emu_work_ram + EMU_WORK_RAM_SIZE - (n / 2 + 1);
    char out[100];
    for (int i = 0; i < 40; ++i) info_description(i, out, sizeof out);
    info_text_offsets = info_text_base = nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    if (!emu_work_ram && alloc_console_memory() != 0) return 0;
    std::memset(emu_work_ram, 0, EMU_WORK_RAM_SIZE);
    switch (data[0] % 4) {
    case 0: faces(data + 1, size - 1); break;
    case 1: result_list(data + 1, size - 1); break;
    case 2: talk_text(data + 1, size - 1); break;
    default: descriptions(data + 1, size - 1); break;
    }
    return 0;
}
