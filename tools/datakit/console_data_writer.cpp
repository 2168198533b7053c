/*
 * Builds big-endian console data files in memory as plain byte vectors. Each writer lays its parts
 * out in file order, notes the buffer size as a part's offset before appending it, and goes back
 * to fill in the offset words that were reserved as zeros. For that reason a table must have its
 * full size before the first part behind it is appended. The scenario, map and sprite writers
 * share the small put, append and pad helpers, and the picture writer nests whole map entries.
 * Nothing is kept between calls.
 */
#include "datakit/console_data_writer.h"

#include <algorithm>
#include "core/data_prepare.h"
#include "media/glyphs.h"

#include "platform/byte_writer.h"

namespace datakit {

// The callers here size the buffer first and use this to patch a word inside it, whereas the
// append functions grow it at the end.
void put_be16(Bytes& b, std::size_t off, uint16_t v) {
    plat::ByteWriter w(b);
    w.seek(off);
    w.be16(v);
}

void put_be32(Bytes& b, std::size_t off, uint32_t v) {
    plat::ByteWriter w(b);
    w.seek(off);
    w.be32(v);
}

void append_be16(Bytes& b, uint16_t v) { plat::ByteWriter(b).be16(v); }
void append_be32(Bytes& b, uint32_t v) { plat::ByteWriter(b).be32(v); }
void append_bytes(Bytes& b, const Bytes& tail) { plat::ByteWriter(b).bytes(tail); }

void pad_to(Bytes& b, std::size_t n) { plat::ByteWriter(b).align(n); }

Bytes console_archive(const std::vector<Bytes>& entries) {
    Bytes out(CONSOLE_SECTOR, 0);
    // Entry n uses header bytes 4 + 8n to 11 + 8n. Entry 254 ends at byte 2043, while entry 255
    // would need bytes 2044 to 2051 and run past the 2048-byte header.
    const std::size_t count = std::min<std::size_t>(entries.size(), 255);
    for (std::size_t n = 0; n < count; ++n) {
        // The buffer is a whole number of sectors here, because each entry is padded after it is
        // appended, so the division is exact and the first entry starts at sector 1. The size word
        // keeps the unpadded length. An empty entry gets size 0 and shares its start sector with
        // the entry after it.
        put_be32(out, 4 + 8 * n, static_cast<uint32_t>(out.size() / CONSOLE_SECTOR));
        put_be32(out, 8 + 8 * n, static_cast<uint32_t>(entries[n].size()));
        append_bytes(out, entries[n]);
        pad_to(out, CONSOLE_SECTOR);
    }
    return out;
}

// ---- Scenario entry ----

Bytes scenario_unit_record(const ScenarioUnitDesc& u) {
    Bytes r(56, 0);
    put_be16(r, 0, u.character_id);
    put_be16(r, 2, u.class_code);
    r[4] = u.point;
    r[5] = u.side;
    r[6] = u.level;
    std::copy(u.equipment.begin(), u.equipment.end(), r.begin() + 7);
    put_be16(r, 12, u.experience);
    r[14] = u.stance;
    r[15] = u.formation;
    std::copy(u.ai_params.begin(), u.ai_params.end(), r.begin() + 16);
    // Negative offsets are stored in two's complement, so -1 becomes 0xFF. Bytes 30, 36 and 37 of
    // the record are not set and stay 0.
    for (int i = 0; i < 6; ++i) r[24 + i] = static_cast<uint8_t>(u.stat_offsets[i]);
    r[31] = u.soldier_count;
    put_be16(r, 32, u.troop_class);
    r[34] = u.magic_bonus;
    r[35] = u.spell_chance;
    r[38] = u.leader_sprite;
    r[39] = u.soldier_sprite;
    put_be32(r, 40, u.spell_bank0);
    put_be32(r, 44, u.spell_bank1);
    put_be32(r, 48, u.abilities);
    put_be32(r, 52, u.flags);
    return r;
}

Bytes deployment_list(const DeploymentDesc& d) {
    Bytes b;
    plat::ByteWriter w(b);
    // Each count is a single byte, so a list must hold no more than 255 items for the count to
    // match the bytes behind it.
    w.u8(static_cast<uint8_t>(d.heroes.size()));
    for (const auto& h : d.heroes) w.bytes(h);
    w.u8(static_cast<uint8_t>(d.squares.size())).bytes(d.squares);
    w.u8(static_cast<uint8_t>(d.extra_heroes.size())).bytes(d.extra_heroes);
    w.u8(static_cast<uint8_t>(d.story_guests.size())).u8(d.story_point).bytes(d.story_guests);
    return b;
}

Bytes scenario_entry(const ScenarioEntryDesc& s, ScenarioEntryLayout* layout) {
    ScenarioEntryLayout l;
    Bytes b;
    b.reserve(0x1000);
    // Room for the header, which is filled in at the end when the offsets of all parts are known.
    b.resize(0x40, 0);

    // Event table: 17 words, then the trigger lists, the records, the subroutine table and
    // subroutines, and the condition text list; offsets from the event table's start.
    l.event_table = static_cast<uint32_t>(b.size());
    const uint32_t et = l.event_table;
    b.resize(b.size() + 17 * 4, 0);
    const std::size_t lists_at = b.size();
    std::size_t list_bytes = 0;
    // Each list takes one word per event plus a terminator, so twelve empty lists still need 24
    // bytes. The space must be reserved before the records are appended, since the lists hold the
    // records' offsets.
    for (const auto& t : s.events.triggers) list_bytes += 2 * (t.size() + 1);
    b.resize(b.size() + list_bytes, 0);
    for (const auto& e : s.events.events) {
        l.events.push_back(static_cast<uint32_t>(b.size()));
        append_bytes(b, e);
    }
    pad_to(b, 2);
    std::size_t pos = lists_at;
    for (int t = 0; t < 12; ++t) {
        put_be32(b, et + 4 * t, static_cast<uint32_t>(pos - et));
        for (int idx : s.events.triggers[t]) {
            // An index that names no event is written as 0xFFFF, the same value as the list's
            // terminator. With one event named by trigger 0 alone, the lists take 26 bytes and the
            // record's offset is 68 + 26 = 94, so list 0 reads 0x005E, 0xFFFF.
            uint16_t off = 0xFFFF;
            if (idx >= 0 && static_cast<std::size_t>(idx) < l.events.size())
                off = static_cast<uint16_t>(l.events[idx] - et);
            put_be16(b, pos, off);
            pos += 2;
        }
        put_be16(b, pos, 0xFFFF);
        pos += 2;
    }
    const std::size_t subs_at = b.size();
    put_be32(b, et + 0x30, static_cast<uint32_t>(subs_at - et));
    b.resize(b.size() + 2 * s.events.subroutines.size(), 0);
    for (std::size_t i = 0; i < s.events.subroutines.size(); ++i) {
        l.subroutines.push_back(static_cast<uint32_t>(b.size()));
        // The offset is 16 bits wide and counts from the event table, so a subroutine has to start
        // within 64 KB of it.
        put_be16(b, subs_at + 2 * i, static_cast<uint16_t>(b.size() - et));
        append_bytes(b, s.events.subroutines[i]);
    }
    pad_to(b, 2);
    l.cond_text_ids = static_cast<uint32_t>(b.size());
    put_be32(b, et + 0x38, l.cond_text_ids - et);
    // The identifiers are written without a count or terminator.
    for (uint16_t id : s.events.cond_text_ids) append_be16(b, id);
    put_be32(b, et + 0x3C, s.events.message_base);

    l.music = static_cast<uint32_t>(b.size());
    b.push_back(s.music);
    l.deployment = static_cast<uint32_t>(b.size());
    append_bytes(b, deployment_list(s.deployment));
    // The music byte and the deployment list have no fixed alignment. Padding here puts the unit
    // records on a multiple of 4, and their 56-byte size keeps the sprite list behind them aligned
    // too.
    pad_to(b, 4);

    l.units = static_cast<uint32_t>(b.size());
    for (const auto& u : s.units) append_bytes(b, scenario_unit_record(u));

    l.stage_sprites = static_cast<uint32_t>(b.size());
    append_be32(b, static_cast<uint32_t>(s.stage_sprites.size()));
    const std::size_t sprite_entries = b.size();
    b.resize(b.size() + 8 * s.stage_sprites.size(), 0);
    for (std::size_t i = 0; i < s.stage_sprites.size(); ++i) {
        const std::size_t e = sprite_entries + 8 * i;
        b[e + 2] = s.stage_sprites[i].bank_a;
        b[e + 3] = s.stage_sprites[i].bank_b;
        // Unlike the event offsets, this one counts from the start of the scenario entry.
        put_be32(b, e + 4, static_cast<uint32_t>(b.size()));
        append_bytes(b, s.stage_sprites[i].record);
        pad_to(b, 4);
    }

    l.faces = static_cast<uint32_t>(b.size());
    for (const auto& f : s.faces) {
        plat::ByteWriter(b).be16(f.character).u8(f.byte2).u8(f.byte3);
    }

    // The message table comes last: its first word counts the bytes up to the sprite pool.
    pad_to(b, 4);
    l.message_table = static_cast<uint32_t>(b.size());
    const uint32_t mt = l.message_table;
    put_be32(b, et + 0x40, mt - et);
    b.resize(b.size() + 4 + 2 * s.messages.size(), 0);
    for (std::size_t i = 0; i < s.messages.size(); ++i) {
        // Text offsets count from the message table itself, so with two messages the first is 4 +
        // 2 x 2 = 8. No terminator is added, so the texts must bring their own codes for it.
        put_be16(b, mt + 4 + 2 * i, static_cast<uint16_t>(b.size() - mt));
        for (uint16_t c : s.messages[i]) append_be16(b, c);
    }
    pad_to(b, 4);
    l.end = static_cast<uint32_t>(b.size());
    put_be32(b, mt, l.end - mt);

    put_be32(b, 0x00, l.event_table);
    put_be32(b, 0x04, l.music);
    put_be32(b, 0x08, l.deployment);
    put_be32(b, 0x0C, l.units);
    put_be32(b, 0x10, l.stage_sprites);
    put_be32(b, 0x14, l.faces);
    // The override changes the count word alone; the records written are still those in s.units.
    put_be32(b, 0x18,
             s.unit_count_override >= 0 ? static_cast<uint32_t>(s.unit_count_override)
                                        : static_cast<uint32_t>(s.units.size()));
    for (int i = 0; i < 8; ++i) put_be32(b, 0x1C + 4 * i, s.shop_stock[i]);
    put_be32(b, 0x3C, static_cast<uint32_t>(s.faces.size()));
    if (layout) *layout = l;
    return b;
}

// ---- Map entry ----

Bytes map_entry(const MapEntryDesc& m, MapEntryLayout* layout) {
    MapEntryLayout l;
    Bytes b(m.header.begin(), m.header.end());
    l.info = static_cast<uint32_t>(b.size());
    put_be32(b, 0x00, l.info);
    append_bytes(b, Bytes(m.info.begin(), m.info.end()));
    put_be16(b, l.info + 0x04, m.width);
    put_be16(b, l.info + 0x06, m.height);
    if (m.terrain) {
        l.terrain = static_cast<uint32_t>(b.size());
        put_be32(b, l.info + 0x1C, l.terrain - l.info);
        Bytes t = m.terrain_bytes;
        // The resize also cuts a map that is too long, so the cells offset depends on width and
        // height alone. At 40 x 28 the map takes 1120 bytes, and the cells start 32 + 1120 = 1152
        // bytes after the information record.
        t.resize(std::size_t(m.width) * m.height, 0);
        append_bytes(b, t);
        pad_to(b, 4);
    } else {
        put_be32(b, l.info + 0x1C, 0);
    }
    l.cells = static_cast<uint32_t>(b.size());
    put_be32(b, l.info + 0x00, l.cells - l.info);
    // With the flag set, a 16-byte head comes before the cells and its first word leads to the
    // points: 10 cell bytes give 16 + 10 = 26, padded to 28. Without it, m.cells is not written
    // and the points start where the cells would.
    if (m.header[0x1E] != 0) {
        b.resize(b.size() + 0x10, 0);
        append_bytes(b, m.cells);
        pad_to(b, 4);
        l.points = static_cast<uint32_t>(b.size());
        put_be32(b, l.cells, l.points - l.cells);
    } else {
        l.points = l.cells;
    }
    for (const auto& p : m.points) plat::ByteWriter(b).bytes(p);
    l.pc_data = static_cast<uint32_t>(b.size());
    append_bytes(b, m.pc_data);
    if (layout) *layout = l;
    return b;
}

// ---- Sprite sources ----

Bytes sprite_block(const Bytes& body) {
    Bytes b;
    append_be16(b, 0);
    append_bytes(b, body);
    pad_to(b, 4);
    // The length is patched in after padding, so it counts itself and the padding: a 5-byte body
    // gives 2 + 5 = 7, padded to 8.
    put_be16(b, 0, static_cast<uint16_t>(b.size()));
    return b;
}

// Shared layout of both sprite-source files: `head` zero bytes, `slots` records, then the blocks.
// Records beyond `slots` are dropped, and block offsets count from the start of the buffer.
static Bytes sprite_records(std::size_t head, std::size_t slots,
                            const std::vector<SpriteSourceDesc>& records) {
    Bytes b(head + 8 * slots, 0);
    for (std::size_t i = 0; i < slots; ++i) {
        const std::size_t r = head + 8 * i;
        if (i >= records.size()) {
            put_be16(b, r, 0xFFFF);
            continue;
        }
        put_be16(b, r, records[i].key);
        b[r + 2] = records[i].bank;
        put_be32(b, r + 4, static_cast<uint32_t>(b.size()));
        append_bytes(b, sprite_block(records[i].block));
    }
    return b;
}

Bytes sprite_source_table_file(const std::vector<SpriteSourceDesc>& records) {
    return sprite_records(4, 256, records);
}

Bytes sprite_source_entry(const std::vector<SpriteSourceDesc>& records) {
    Bytes b = sprite_records(8, records.size(), records);
    put_be32(b, 4, static_cast<uint32_t>(records.size()));
    return b;
}

// ---- Pointer-table files ----

Bytes console_pointer_file(uint32_t load_offset, std::size_t pointer_count,
                           const std::vector<uint32_t>& target_offsets, const Bytes& body) {
    Bytes b(4 * pointer_count, 0);
    for (std::size_t i = 0; i < pointer_count; ++i) {
        // Pointers without a given offset lead to the start of the file. Offsets include the
        // pointer table, so the first body byte behind 30 pointers is offset 120, which at load
        // offset 0x58000 becomes 0x258078.
        const uint32_t off = i < target_offsets.size() ? target_offsets[i] : 0;
        put_be32(b, 4 * i, CONSOLE_WORK_BASE + load_offset + off);
    }
    append_bytes(b, body);
    return b;
}

Bytes syswin_file(const std::vector<uint32_t>& target_offsets, const Bytes& body) {
    return console_pointer_file(0x58000, 30, target_offsets, body);
}

Bytes anime_file(const std::vector<uint32_t>& target_offsets, const Bytes& body) {
    return console_pointer_file(0x54400, 91, target_offsets, body);
}

Bytes program_overlay_file(const std::vector<std::string>& descriptions) {
    constexpr uint32_t pointers = 2;
    const uint32_t table_at = 4 * pointers;
    const uint32_t texts_at = table_at + 2 * static_cast<uint32_t>(descriptions.size());
    Bytes table;
    Bytes texts;
    for (const std::string& d : descriptions) {
        // Entries count in 2-byte units, which is why each text is padded to an even length. "abc"
        // takes 4 bytes with its zero, so the next text's entry is 2.
        append_be16(table, static_cast<uint16_t>(texts.size() / 2));
        append_bytes(texts, Bytes(d.begin(), d.end()));
        texts.push_back(0);
        if (texts.size() % 2) texts.push_back(0);
    }
    append_bytes(table, texts);
    return console_pointer_file(0x1F0000, pointers, {table_at, texts_at}, table);
}

Bytes fnt_sys_file(const std::vector<uint32_t>& target_offsets,
                   const std::vector<uint16_t>& glyph_words, const Bytes& tail) {
    Bytes glyphs;
    glyphs.reserve(2 * FNT_SYS_GLYPH_WORDS + tail.size());
    // Exactly this many words are written and surplus ones are dropped, so the tail starts at a
    // fixed place behind the pointers.
    for (std::size_t i = 0; i < FNT_SYS_GLYPH_WORDS; ++i)
        append_be16(glyphs, i < glyph_words.size() ? glyph_words[i] : 0);
    append_bytes(glyphs, tail);
    return console_pointer_file(0x46000, 31, target_offsets, glyphs);
}

// ---- Picture data ----

Bytes picture_data_file(const std::vector<MapEntryDesc>& images) {
    Bytes b(16 * images.size(), 0);
    for (std::size_t i = 0; i < images.size(); ++i) {
        pad_to(b, 4);
        put_be32(b, 16 * i + 12, static_cast<uint32_t>(b.size()));
        // Offsets inside an image are counted from its own header.
        append_bytes(b, map_entry(images[i]));
    }
    return b;
}

}  // namespace datakit
