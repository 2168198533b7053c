#pragma once
// The map special-sprite cache (the animated map objects' pictures of the current map, found by
// 16-bit sprite id) and the magic-effect picture cache (spell effect frames, found by number and
// loaded on first use). Fixed tables, linear scans.
#include <cstdint>

#include "media/picture16.h"

constexpr int MAP_SPRITE_CACHE_SIZE = 85;
// One slot for every effect sprite number 0..335, so no frame ever takes another's slot.
constexpr int EFFECT_SPRITE_CACHE_SIZE = 336;
constexpr int32_t MAP_SPRITE_FREE_ID = 0xFFFF;

struct MapSpriteCache {
    Picture16 pictures[MAP_SPRITE_CACHE_SIZE];
    int32_t ids[MAP_SPRITE_CACHE_SIZE];
    int32_t count = 0;
    MapSpriteCache();
};

struct EffectSpriteCache {
    Picture16 pictures[EFFECT_SPRITE_CACHE_SIZE];
    int32_t ids[EFFECT_SPRITE_CACHE_SIZE];
    int32_t next = 0;
    EffectSpriteCache();
};

extern MapSpriteCache map_sprite_cache;
extern EffectSpriteCache effect_sprite_cache;

void map_sprite_cache_reset();
// Refills the cache from "mapsp\\s%03d.qk": every member that loads as a picture, in directory
// order, up to 85; a missing archive leaves it empty.
void map_sprite_cache_load(int32_t map);
// The first loaded picture with that sprite id, or null.
Picture16* map_sprite_cache_find(uint16_t id);
// The sprite id of a member name: the characters at positions 4..7 as hexadecimal digits, 7 the
// lowest; any other character, or a position past the end, counts as 0.
uint16_t map_sprite_id_of_name(const char* name);

void effect_sprite_cache_reset();
// The entry holding frame n ("%03d.pcx" of "mgsp\\mgsp.qk"), loaded on first use; never null but
// possibly empty. Once all but one slot are held, each new frame takes the last entry.
Picture16* effect_sprite_cache_get(int32_t n);
