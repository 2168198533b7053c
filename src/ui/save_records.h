#pragma once
// Save files and save records. A file is a four-byte header and a record: the interlude record
// (party and campaign state) or the mid-battle record (the interlude part followed by the turn,
// the unit table and the event flags). Every save and load passes through save_buffer; one table
// of fields, walked by the pack and by the unpack, lays the globals out in the record.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

constexpr int SAVE_SLOT_COUNT = 4;
constexpr int SAVE_HEADER_SIZE = 4;
constexpr int SAVE_INTERLUDE_SIZE = 3018;
constexpr int SAVE_BATTLE_SIZE = 13101;
// The checksum bytes: of the interlude part, and of the whole mid-battle record.
constexpr int SAVE_INTERLUDE_SUM = SAVE_INTERLUDE_SIZE - 1;
constexpr int SAVE_BATTLE_SUM = SAVE_BATTLE_SIZE - 1;
// Header byte 1.
enum : uint8_t { SAVE_TYPE_INTERLUDE = 0, SAVE_TYPE_BATTLE = 1, SAVE_TYPE_PREPARATION = 2 };
// SAVE_FileRead: the file could not be opened or read; the file is not a save record.
enum : int { SAVE_READ_FAILED = -1, SAVE_READ_DAMAGED = -2 };

extern const char* const save_file_names[SAVE_SLOT_COUNT];
extern uint8_t save_buffer[SAVE_BATTLE_SIZE];
// Before a write: 0 interlude record, any other value mid-battle. After a read: header byte 1.
extern int save_record_type;
// Written into the record and read back; nothing else uses them.
extern uint16_t save_spare_words[32];

// One field of a record: a global copied at its offset. Words of width 2 or 4 are little-endian
// in the record; width 1 copies the bytes as they lie (the packed unit, hero and store records).
struct SaveField {
    uint16_t offset;
    uint16_t size;
    uint8_t width;
    void* data;
};
std::span<const SaveField> save_interlude_fields();
std::span<const SaveField> save_battle_fields();

// The checksum of a part: the 8-bit sum of its bytes plus 1.
uint8_t save_checksum(std::span<const uint8_t> bytes);
// Why the record cannot be restored (a checksum, a field outside its table), or null when it can.
// battle checks the whole mid-battle record, else the interlude part; record holds at least as
// many bytes as the part.
const char* save_record_fault(std::span<const uint8_t> record, bool battle);

void SAVE_BufferClear();
// Packs the interlude part into save_buffer with its checksum (the buffer is not cleared first).
void SAVE_Pack();
// Clears save_buffer and packs the whole mid-battle record with both checksums.
void SAVE_PackBattle();
// Restores the interlude part of save_buffer: 0, or -1 with nothing changed when the part is
// refused.
int SAVE_Unpack();
// Restores the whole mid-battle record: 0, or -1 with nothing changed when it is refused.
int SAVE_UnpackBattle();
// The header and the record of save_record_type from save_buffer: the bytes of a save file.
std::vector<uint8_t> SAVE_FileImage();
// Writes the header and the record of save_record_type into the slot's file, replacing the old
// file only once the new one is whole on the disk: 0, or -1 with the old file untouched.
int SAVE_FileWrite(int slot);
// Reads the slot's file into save_buffer and sets save_record_type: 0, SAVE_READ_FAILED, or
// SAVE_READ_DAMAGED for a file whose length does not match a known record type.
int SAVE_FileRead(int slot);
