/*
 * Two global tables keep loaded pictures beside their ids, matched by index. The map table is
 * emptied and refilled as a whole for each map, and its count bounds the search. The effect table
 * grows by one entry per frame not found, at the position next points to.
 */
#include "media/sprite_caches.h"

#include <cstdio>

#include "media/pack_archive.h"
#include "media/picture16.h"

MapSpriteCache map_sprite_cache;
EffectSpriteCache effect_sprite_cache;

MapSpriteCache::MapSpriteCache() {
    for (auto& id : ids) id = MAP_SPRITE_FREE_ID;
}

EffectSpriteCache::EffectSpriteCache() {
    // Free entries hold -1, so frame numbers must not be negative.
    for (auto& id : ids) id = -1;
}

void map_sprite_cache_reset() {
    map_sprite_cache.count = 0;
    for (int i = 0; i < MAP_SPRITE_CACHE_SIZE; ++i) {
        map_sprite_cache.ids[i] = MAP_SPRITE_FREE_ID;
        pic_release(&map_sprite_cache.pictures[i]);
    }
}

uint16_t map_sprite_id_of_name(const char* name) {
    uint16_t id = 0;
    // Once the end is met no further character is read, so short and null names stay within
    // bounds.
    bool ended = name == nullptr;
    for (int pos = 0; pos < 8; ++pos) {
        const char c = ended ? 0 : name[pos];
        if (c == 0) ended = true;
        if (pos < 4) continue;
        int digit = 0;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        // "s0010a2f" gives 0x0A2F; "ab.pcx" has just c and x from position 4 on, giving 0xC000.
        id = static_cast<uint16_t>((id << 4) | digit);
    }
    return id;
}

void map_sprite_cache_load(int32_t map) {
    map_sprite_cache_reset();
    char path[32];
    std::snprintf(path, sizeof(path), "mapsp\\s%03d.qk", map);
    PackArchive archive;
    if (pack_open(archive, path) != 0) return;
    MapSpriteCache& c = map_sprite_cache;
    for (uint32_t m = 0; m < archive.member_count && c.count < MAP_SPRITE_CACHE_SIZE; ++m) {
        const char* name = archive.directory[m].name.c_str();
        Picture16& pic = c.pictures[c.count];
        pic_load_pack(&pic, name, path);
        // count stays put, so the next member reuses this entry and no gaps arise.
        if (pic.empty()) continue;
        c.ids[c.count] = map_sprite_id_of_name(name);
        ++c.count;
    }
    pack_close(archive);
}

Picture16* map_sprite_cache_find(uint16_t id) {
    // Stopping at count keeps the free mark 0xFFFF in unused entries from matching an id of
    // 0xFFFF.
    for (int i = 0; i < map_sprite_cache.count; ++i)
        if (map_sprite_cache.ids[i] == id) return &map_sprite_cache.pictures[i];
    return nullptr;
}

void effect_sprite_cache_reset() {
    for (int i = 0; i < EFFECT_SPRITE_CACHE_SIZE; ++i) {
        pic_release(&effect_sprite_cache.pictures[i]);
        effect_sprite_cache.ids[i] = -1;
    }
    // Filling starts again from the first slot; left at the last, every frame loaded after a
    // reset would take that one slot and replace the frame drawn just before it.
    effect_sprite_cache.next = 0;
}

Picture16* effect_sprite_cache_get(int32_t n) {
    EffectSpriteCache& c = effect_sprite_cache;
    for (int i = 0; i < EFFECT_SPRITE_CACHE_SIZE; ++i)
        if (c.ids[i] == n) return &c.pictures[i];
    const int e = c.next;
    // Recorded before loading, so a frame that fails is found as an empty picture and not tried
    // again until its entry is reused or reset.
    c.ids[e] = n;
    // A reused slot is emptied first: a frame that fails to load must not show the old one.
    pic_release(&c.pictures[e]);
    char member[16];
    std::snprintf(member, sizeof(member), "%03d.pcx", n);
    pic_load_pack(&c.pictures[e], member, "mgsp\\mgsp.qk");
    // From 335 the step to 336 is taken back, so next stays a valid index.
    if (++c.next >= EFFECT_SPRITE_CACHE_SIZE) c.next = EFFECT_SPRITE_CACHE_SIZE - 1;
    return &c.pictures[e];
}
