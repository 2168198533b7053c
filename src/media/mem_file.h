#pragma once
// Memory-file streams: 16 slots through which the PCX decoders, the sound loader and the palette
// loader read a whole disk file or an unpacked archive member as a byte stream held in memory.
// Every stream operation accepts a null stream or one whose slot was freed; it then does nothing
// and returns 0 (mf_close of a freed slot returns 1).
//
// Buffers handed over to a stream (mf_wrap) and those returned by pack_load and file_read_all are
// allocated with std::malloc; the stream frees them with std::free in mf_close.
#include <array>
#include <cstdint>

#include "media/pack_archive.h"

struct MemFile {
    uint8_t* data = nullptr;  // owned; null while the slot is free
    char name[100] = {};      // the path that was read, or "LOGGED" for a wrapped block
    int32_t size = 0;
    int32_t position = 0;
};

inline constexpr int MEM_FILE_SLOTS = 16;

// All free at start; every slot still holding data frees it when the program ends.
extern std::array<MemFile, MEM_FILE_SLOTS> mem_files;

// Reads the whole disk file (a game path) into the lowest free slot; the slot's name keeps the
// first 99 characters of the path. Null when the path is null, the file is missing, empty or
// cannot be read whole, or no slot is free.
MemFile* mf_open(const char* path);
// The same as mf_open; the mode text is not used.
MemFile* mf_open_mode(const char* path, const char* mode);
// Puts a malloc'ed block into the lowest free slot; the stream owns it from then on. Null for a
// null block, a size of 0 or less, or no free slot: the block then stays the caller's.
MemFile* mf_wrap(uint8_t* data, int32_t size);
// The same for an unpacked archive member of size bytes; null (and the member freed) when it is
// null, larger than 0x7FFFFFFF bytes or no slot is free.
MemFile* mf_wrap_member(PackMember data, uint32_t size);
// Copies up to element_size x count bytes from the position; returns the number copied.
int32_t mf_read(void* dest, int32_t element_size, int32_t count, MemFile* stream);
// Frees the data and the slot; 1 (also for a freed slot), 0 for a null stream.
int32_t mf_close(MemFile* stream);
// Origin 0 from the start, 1 from the position, 2 from the end; the result is clamped to
// 0 .. size - 1. Returns 1, or 0 for a closed stream or an unknown origin.
int32_t mf_seek(MemFile* stream, int32_t offset, int32_t origin);
int32_t mf_tell(MemFile* stream);
int32_t mf_size(MemFile* stream);
// The next byte (0..255) and advances; at the end of the data 0, and the position stays.
int32_t mf_getc(MemFile* stream);

// Whole-file helpers on game paths.
// Length of the file, 0 when it cannot be opened.
uint32_t file_length(const char* path);
// A new malloc'ed buffer with the whole file; null when it is missing, empty or not read whole.
uint8_t* file_read_all(const char* path);
// 1 when the bytes were written to a file created or truncated for reading and writing, else 0.
int32_t file_write_all(const char* path, const void* data, uint32_t length);
// Cuts the name at its first '.' (or keeps it whole) and appends the extension. The name buffer
// must have room for the result.
void replace_extension(char* name, const char* extension);
// True when the path ends with the extension, the path's letters taken in either case (the
// extension is given in lower case).
bool ends_with_nocase(const char* path, const char* ext);
