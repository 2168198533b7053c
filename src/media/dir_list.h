#pragma once
// A directory listing: the files matching a pattern (wildcards '*' and '?' in the last component,
// "saves\\*.dat"), with a cursor over them.
#include <cstdint>
#include <string>
#include <vector>

struct DirEntry {
    std::string name;
    int32_t size = 0;        // bytes
    int32_t attributes = 0;  // attribute bits of the original platform (0x10 a directory)
};

struct DirList {
    std::vector<DirEntry> entries;
    int32_t count = 0;
    int32_t cursor = -1;  // the current entry, -1 without one
    std::string pattern;  // what the listing was made from
    char name_buffer[100] = {};
};

// Cursor moves.
inline constexpr int DIR_FIRST = 0;
inline constexpr int DIR_NEXT = 1;
inline constexpr int DIR_PREV = -1;
inline constexpr int DIR_LAST = 2;

// Lists the matches of the pattern, the cursor on the first: 1, or 0 when nothing matches.
int dir_list(DirList* list, const char* pattern);
// Lists the same pattern again.
int dir_relist(DirList* list);
// Moves the cursor (DIR_FIRST, DIR_NEXT, DIR_PREV, DIR_LAST); it never moves before the first or
// past the last entry.
void dir_move(DirList* list, int how);
// The current entry's name, copied into the name buffer and cut to 99 characters; "ERROR"
// without a current entry.
const char* dir_name(DirList* list);
// The current entry's size and attributes, 0 without one.
int32_t dir_size(const DirList* list);
int32_t dir_attributes(const DirList* list);
// The same after a move.
const char* dir_move_name(DirList* list, int how);
int32_t dir_move_size(DirList* list, int how);
int32_t dir_move_attributes(DirList* list, int how);
