/*
 * Looks up a map number in a constant table of overlay sets, loads the matching set's pictures
 * into overlay_pictures and queues them for drawing. Loading keeps just the map number; drawing
 * finds the set again by that number, so it draws nothing until a load has matched. Positions are
 * fixed in the table and shifted by background_offset, while the depth is worked out afresh at
 * each draw by the set's rule.
 */
#include "core/map_overlay.h"

#include <cstdio>

#include "core/core.h"
#include "core/data_prepare.h"
#include "core/draw_lists.h"
#include "media/picture16.h"

int32_t overlay_map = -1;
Picture16 overlay_pictures[OVERLAY_PICTURE_SLOTS];
int32_t map_object_min_depth = 0;

namespace {

enum class DepthRule { MAP_ENTRY, IN_FRONT_OF_OBJECTS, ZERO };

struct OverlayPlace {
    int8_t slot;
    int8_t member;  // the number in "sprNN.pcx"
    int16_t x, y;   // PC pixels on the full map picture
};

struct OverlaySet {
    int32_t map;
    const char* archive;
    DepthRule depth;
    const OverlayPlace* places;
    int count;
};

constexpr OverlayPlace set02[] = {
    {0, 0, 287, 689}, {1, 1, 250, 1132}, {2, 2, 928, 464}, {4, 4, 975, 960},  {5, 5, 976, 336},
    {6, 6, 48, 592},  {7, 7, 81, 800},   {8, 8, 656, 656}, {9, 9, 1104, 864}, {10, 10, 816, 1425},
};
constexpr OverlayPlace set05[] = {{0, 6, 848, 752}, {2, 8, 1520, 624}};
constexpr OverlayPlace set07[] = {
    {0, 1, 1086, 290},   {1, 2, 799, 80},    {2, 3, 768, 289},     {3, 4, 1247, 49},
    {4, 5, 1424, 65},    {5, 6, 1502, 289},  {6, 7, 2192, 80},     {7, 8, 1087, 768},
    {8, 9, 751, 945},    {9, 10, 1520, 851}, {10, 11, 1775, 1074}, {11, 12, 1136, 1085},
    {12, 13, 2622, 776},
};
constexpr OverlayPlace set17[] = {
    {0, 1, 117, 326},     {1, 2, 395, 80},      {2, 3, 1590, 46},    {3, 4, 1574, 334},
    {4, 5, 542, 582},     {5, 6, 886, 682},     {6, 7, 1250, 652},   {7, 8, 114, 851},
    {8, 9, 455, 825},     {9, 10, 683, 789},    {10, 11, 1710, 861}, {11, 12, 397, 1118},
    {12, 13, 1423, 1421}, {13, 14, 1877, 1437}, {14, 15, 329, 1039}, {15, 16, 1581, 1040},
};
constexpr OverlayPlace set44[] = {{0, 5, 272, 888}};
constexpr OverlayPlace set54[] = {{0, 1, 388, 539}, {1, 2, 48, 539}};
constexpr OverlayPlace set72[] = {{0, 1, 549, 217}};

// N is deduced from the array, so count always matches the number of places.
template <int N>
constexpr OverlaySet make(int32_t map, const char* archive, DepthRule d,
                          const OverlayPlace (&p)[N]) {
    return {map, archive, d, p, N};
}

constexpr OverlaySet overlay_sets[] = {
    make(2, "mao\\stg02.qk", DepthRule::MAP_ENTRY, set02),
    make(65, "mao\\stg02.qk", DepthRule::MAP_ENTRY, set02),
    make(5, "mao\\stg05.qk", DepthRule::IN_FRONT_OF_OBJECTS, set05),
    make(7, "mao\\stg07.qk", DepthRule::MAP_ENTRY, set07),
    make(17, "mao\\stg17.qk", DepthRule::MAP_ENTRY, set17),
    make(44, "mao\\stg44.qk", DepthRule::IN_FRONT_OF_OBJECTS, set44),
    make(54, "mao\\stg54.qk", DepthRule::ZERO, set54),
    make(72, "mao\\stg72.qk", DepthRule::ZERO, set72),
};

const OverlaySet* find_set(int32_t map) {
    for (const auto& s : overlay_sets)
        if (s.map == map) return &s;
    return nullptr;
}

// All pictures of a set share one depth, kept in the upper 16 bits. With a header byte of 2 the
// result is 4990 - 800 = 4190 before the shift; a header too short to hold that byte gives 0.
int32_t set_depth(const OverlaySet& s) {
    switch (s.depth) {
    case DepthRule::MAP_ENTRY:
        // In 32-bit arithmetic: a large byte from the data wraps instead of overflowing.
        return map_header.size() > 0x22
                   ? static_cast<int32_t>(static_cast<uint32_t>(4990 - 400 * map_header[0x22])
                                          << 16)
                   : 0;
    case DepthRule::IN_FRONT_OF_OBJECTS:
        // One step below the smallest object depth. At the initial 0 this is -1, which the shift
        // through uint32_t turns into -65536.
        return static_cast<int32_t>(static_cast<uint32_t>(map_object_min_depth - 1) << 16);
    case DepthRule::ZERO: break;
    }
    return 0;
}

}  // namespace

void MAP_OverlayLoad(int32_t map) {
    const OverlaySet* s = find_set(map);
    if (!s) {
        // Pictures loaded earlier stay in their slots; -1 alone keeps them from being drawn.
        overlay_map = -1;
        return;
    }
    overlay_map = map;
    for (int i = 0; i < s->count; ++i) {
        char member[16];
        // The file number comes from member and the target from slot: {0, 6} in set05 loads
        // spr06.pcx into slot 0.
        std::snprintf(member, sizeof member, "spr%02d.pcx", s->places[i].member);
        pic_load_pack(&overlay_pictures[s->places[i].slot], member, s->archive);
    }
}

void MAP_OverlayDraw() {
    const OverlaySet* s = overlay_map < 0 ? nullptr : find_set(overlay_map);
    if (!s) return;
    const int32_t depth = set_depth(*s);
    for (int i = 0; i < s->count; ++i) {
        const OverlayPlace& p = s->places[i];
        depth_list_add(&overlay_pictures[p.slot], background_offset[0] + p.x,
                       background_offset[1] + p.y, depth, 0);
    }
}
