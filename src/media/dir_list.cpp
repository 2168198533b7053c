/*
 * Keeps a snapshot of the files a pattern matched and walks a cursor over it. dir_list fills the
 * entries and sets count and cursor, so it has to run before the moves and getters have anything
 * to work on. The getters go through current, which turns a null list or a cursor outside 0 to
 * count - 1 into null, and they answer that with a fixed fallback. The combined calls move first
 * and then read.
 */
#include "media/dir_list.h"

#include <cstring>

#include "platform/file_search.h"

namespace {

const DirEntry* current(const DirList* list) {
    if (!list || list->cursor < 0 || list->cursor >= list->count) return nullptr;
    return &list->entries[static_cast<size_t>(list->cursor)];
}

}  // namespace

int dir_list(DirList* list, const char* pattern) {
    if (!list) return 0;
    list->pattern = pattern ? pattern : "";
    list->entries.clear();
    for (const auto& f : plat::find_files(list->pattern))
        list->entries.push_back(
            {f.name, static_cast<int32_t>(f.size), static_cast<int32_t>(f.attributes)});
    list->count = static_cast<int32_t>(list->entries.size());
    list->cursor = list->count > 0 ? 0 : -1;
    return list->count > 0 ? 1 : 0;
}

int dir_relist(DirList* list) {
    if (!list) return 0;
    // The copy keeps the passed text intact while dir_list assigns list->pattern.
    std::string pattern = list->pattern;
    return dir_list(list, pattern.c_str());
}

void dir_move(DirList* list, int how) {
    if (!list || list->count <= 0) return;
    int c = list->cursor < 0 ? 0 : list->cursor;
    switch (how) {
    case DIR_FIRST: c = 0; break;
    case DIR_NEXT: c = c + 1 < list->count ? c + 1 : c; break;
    case DIR_PREV: c = c > 0 ? c - 1 : 0; break;
    case DIR_LAST: c = list->count - 1; break;
    // An unknown move leaves the cursor as it was.
    default: return;
    }
    list->cursor = c;
}

const char* dir_name(DirList* list) {
    if (!list) return "ERROR";
    const DirEntry* e = current(list);
    const char* text = e ? e->name.c_str() : "ERROR";
    // The text lasts until the next call for this list, which overwrites the buffer.
    std::strncpy(list->name_buffer, text, sizeof list->name_buffer - 1);
    list->name_buffer[sizeof list->name_buffer - 1] = '\0';
    return list->name_buffer;
}

int32_t dir_size(const DirList* list) {
    const DirEntry* e = current(list);
    return e ? e->size : 0;
}

int32_t dir_attributes(const DirList* list) {
    const DirEntry* e = current(list);
    return e ? e->attributes : 0;
}

const char* dir_move_name(DirList* list, int how) {
    dir_move(list, how);
    return dir_name(list);
}

int32_t dir_move_size(DirList* list, int how) {
    dir_move(list, how);
    return dir_size(list);
}

int32_t dir_move_attributes(DirList* list, int how) {
    dir_move(list, how);
    return dir_attributes(list);
}
