/*
 * Parsed sound bytes become a SoundBuffer with its own copy of the samples, and from that a
 * platform sound that can be played. A file or archive member goes through read_sound_bytes, which
 * picks no format itself but calls the parser it is given, then take_dsf. smgr_load_slot copies
 * such a buffer into a numbered slot of the global sound_manager and makes it playable there.
 * smgr_init has to succeed before a slot can be loaded, and a sound has to be filled before it can
 * be played or adjusted. The smgr calls by slot number mostly check the slot and pass on to the
 * sbuf function of the same purpose.
 */
#include "media/sound_manager.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "media/pack_archive.h"
#include "platform/audio.h"
#include "platform/byte_reader.h"
#include "platform/data_report.h"
#include "platform/files.h"

SoundManager sound_manager;

// The samples in out are a view, so the bytes must outlive it. out may be null to test a sound
// without taking it, and is written only when the result is OK.
DsfResult dsf_parse(std::span<const uint8_t> bytes, DsfSound* out) {
    plat::ByteReader r(bytes);
    DsfSound s;
    s.data_size = r.le32();
    s.volume = static_cast<int32_t>(r.le32());
    s.pan = static_cast<int32_t>(r.le32());
    s.frequency = r.le32();
    r.copy(&s.format, sizeof s.format);
    // Checked before the size, so a header cut short counts as truncated and not as empty.
    if (!r.ok()) return DsfResult::TRUNCATED;
    if (s.data_size == 0) return DsfResult::EMPTY;
    // A sample block the bytes do not hold is refused rather than played half unset.
    if (s.data_size > r.remaining()) return DsfResult::TRUNCATED;
    s.samples = r.bytes(s.data_size);
    // The cap keeps the conversion to int from turning a huge rate negative: 0xFFFFFFFF is tested
    // as 0x7FFFFFFF, not as -1.
    const plat::PcmFormat f{static_cast<int>(std::min<uint32_t>(s.frequency, 0x7FFFFFFF)),
                            s.format.channels, s.format.bits_per_sample};
    if (s.format.format_tag != 1 || !plat::pcm_format_valid(f)) return DsfResult::BAD_FORMAT;
    if (out) *out = s;
    return DsfResult::OK;
}

// Walks the chunks until both the format and the data have been seen, stepping over the others. As
// in dsf_parse, the samples stay a view into the bytes.
DsfResult wav_parse(std::span<const uint8_t> bytes, DsfSound* out) {
    plat::ByteReader r(bytes);
    const std::string riff = r.name(4);
    r.skip(4);
    const std::string form = r.name(4);
    if (!r.ok() || riff != "RIFF" || form != "WAVE") return DsfResult::TRUNCATED;
    DsfSound s;
    bool have_format = false;
    bool have_data = false;
    // Eight bytes are the smallest chunk header, an id and a size; a shorter tail ends the walk.
    while (r.remaining() >= 8 && !(have_format && have_data)) {
        const std::string id = r.name(4);
        const uint32_t size = r.le32();
        if (size > r.remaining()) return DsfResult::TRUNCATED;
        // The chunk gets its own reader, so r already stands at the chunk's end however much of it
        // is read below.
        plat::ByteReader chunk(r.bytes(size));
        if (id == "fmt ") {
            if (size < 16) return DsfResult::TRUNCATED;
            s.format.format_tag = chunk.le16();
            s.format.channels = chunk.le16();
            s.format.samples_per_second = chunk.le32();
            s.format.bytes_per_second = chunk.le32();
            s.format.block_align = chunk.le16();
            s.format.bits_per_sample = chunk.le16();
            // A 16-byte format chunk ends before this field, so it counts as 0; from 18 bytes on
            // it is read.
            s.format.extra_size = size >= 18 ? chunk.le16() : 0;
            have_format = true;
        } else if (id == "data") {
            s.samples = chunk.data();
            have_data = true;
        }
        // Chunks are padded to an even length.
        if (size % 2 && r.remaining()) r.skip(1);
    }
    if (!have_format || !have_data) return DsfResult::TRUNCATED;
    if (s.samples.empty()) return DsfResult::EMPTY;
    s.data_size = static_cast<uint32_t>(s.samples.size());
    s.frequency = s.format.samples_per_second;
    const plat::PcmFormat f{static_cast<int>(std::min<uint32_t>(s.frequency, 0x7FFFFFFF)),
                            s.format.channels, s.format.bits_per_sample};
    if (s.format.format_tag != 1 || !plat::pcm_format_valid(f)) return DsfResult::BAD_FORMAT;
    if (out) *out = s;
    return DsfResult::OK;
}

const char* dsf_result_text(DsfResult result) {
    switch (result) {
    case DsfResult::OK: return "read";
    case DsfResult::EMPTY: return "refused: no sound data";
    case DsfResult::TRUNCATED: return "refused: shorter than its header says";
    case DsfResult::BAD_FORMAT: return "refused: not a playable PCM format";
    }
    return "refused";
}

namespace {

void set_name(SoundBuffer& s, const char* name) {
    // Names longer than 79 characters are cut to leave room for the terminator, and a null name
    // becomes an empty one.
    std::snprintf(s.name, sizeof s.name, "%s", name ? name : "");
}

// Takes a parsed sound into the buffer, replacing what it held.
void take_dsf(SoundBuffer& s, const DsfSound& d, const char* name) {
    // The samples are copied because the parsed view dies with the caller's bytes. A platform
    // sound made earlier is not touched; sbuf_fill makes one from the new samples.
    s.data.assign(d.samples.begin(), d.samples.end());
    s.data_size = static_cast<int32_t>(d.data_size);
    s.volume = d.volume;
    s.pan = d.pan;
    s.frequency = static_cast<int32_t>(d.frequency);
    s.format = d.format;
    s.start_position = 0;
    // sbuf_play refuses SOUND_MODE_NONE, the mode a new buffer starts in.
    s.mode = SOUND_MODE_ONCE;
    set_name(s, name);
}

// Reads a sound file or, when the archive is given, an archive member of that name.
int read_sound_bytes(SoundBuffer& s, std::span<const uint8_t> bytes, const char* archive,
                     const char* name, DsfResult (*parse)(std::span<const uint8_t>, DsfSound*)) {
    // Parsing goes into a local first, so a refused sound is reported and leaves s as it was.
    DsfSound d;
    const DsfResult r = parse(bytes, &d);
    if (r != DsfResult::OK) {
        if (archive)
            plat::report_data_member(archive, name, dsf_result_text(r));
        else
            plat::report_data_file(name, dsf_result_text(r));
        return -1;
    }
    take_dsf(s, d, name);
    return 0;
}

// Null stands for both a number outside 0..15 and an empty slot, which lets the callers answer -1
// to either with one test.
SoundBuffer* slot_sound(int slot) {
    if (slot < 0 || slot >= SOUND_SLOT_COUNT) return nullptr;
    return sound_manager.slots[static_cast<std::size_t>(slot)].get();
}

// Sends volume and pan together from the stored fields, so changing one keeps the other.
void apply_gains(SoundBuffer& s) {
    float left = 1.0f;
    float right = 1.0f;
    plat::gains_of_pan(s.pan, &left, &right);
    plat::sound_set_gains(s.buffer.get(), plat::gain_of_level(s.volume), left, right);
}

void empty_slots() {
    for (auto& slot : sound_manager.slots) slot.reset();
}

}  // namespace

int sbuf_read_dsf_pack(SoundBuffer& s, const char* member, const char* archive) {
    if (!member || !archive) return -1;
    PackArchive pack;
    if (pack_open(pack, archive) != 0) return -1;
    const PackMember bytes = pack_load(pack, member);
    // The size must be asked for while the archive is open; the loaded bytes are still used after
    // it is closed.
    const uint32_t size = bytes ? pack_member_size(pack, member) : 0;
    pack_close(pack);
    if (!bytes) return -1;
    return read_sound_bytes(s, std::span<const uint8_t>(bytes.get(), size), archive, member,
                            dsf_parse);
}

namespace {

int read_sound_file(SoundBuffer& s, const char* path,
                    DsfResult (*parse)(std::span<const uint8_t>, DsfSound*)) {
    if (!path) return -1;
    const auto bytes = plat::read_file(path);
    // An empty file fails here and never reaches the parser or its report.
    if (!bytes || bytes->empty()) return -1;
    return read_sound_bytes(s, *bytes, nullptr, path, parse);
}

}  // namespace

int sbuf_read_dsf(SoundBuffer& s, const char* path) { return read_sound_file(s, path, dsf_parse); }

int sbuf_read_wav(SoundBuffer& s, const char* path) { return read_sound_file(s, path, wav_parse); }

// Writes the layout dsf_parse reads: four 32-bit fields (16 bytes), the 18-byte format, then
// samples from byte 34.
int sbuf_write_dsf(const SoundBuffer& s, const char* path) {
    if (!path || s.data.empty()) return -1;
    std::vector<uint8_t> out(DSF_HEADER_SIZE + s.data.size());
    const uint32_t header[4] = {static_cast<uint32_t>(s.data.size()),
                                static_cast<uint32_t>(s.volume), static_cast<uint32_t>(s.pan),
                                static_cast<uint32_t>(s.frequency)};
    // Lowest byte first: a frequency of 22050 (0x5622) is stored as 22 56 00 00. Negative volumes
    // and pans keep their bit pattern and come back unchanged through dsf_parse.
    for (int i = 0; i < 4; ++i)
        for (int b = 0; b < 4; ++b)
            out[static_cast<std::size_t>(i * 4 + b)] = static_cast<uint8_t>(header[i] >> (8 * b));
    std::memcpy(out.data() + 16, &s.format, sizeof s.format);
    std::memcpy(out.data() + DSF_HEADER_SIZE, s.data.data(), s.data.size());
    return plat::write_file_atomic(path, out.data(), out.size()) ? 0 : -1;
}

// The platform sound is not copied, so the copy needs sbuf_fill before it can play. An empty
// source is refused before s is changed.
int sbuf_copy(SoundBuffer& s, const SoundBuffer& source) {
    if (source.data.empty() || source.data_size == 0) return -1;
    s.data = source.data;
    s.data_size = source.data_size;
    s.mode = source.mode;
    s.volume = source.volume;
    s.pan = source.pan;
    s.frequency = source.frequency;
    s.format = source.format;
    std::memcpy(s.name, source.name, sizeof s.name);
    return 0;
}

// -1 here means there was nothing to release; sbuf_clear and sbuf_destroy ignore it.
int sbuf_release(SoundBuffer& s) {
    if (!s.buffer) return -1;
    s.buffer.reset();
    return 0;
}

void sbuf_clear(SoundBuffer& s) {
    sbuf_release(s);
    s.data.clear();
    s.data_size = 0;
    s.name[0] = 0;
    s.mode = SOUND_MODE_NONE;
}

// Unlike sbuf_clear, this leaves mode and data_size alone. sbuf_fill still refuses the buffer,
// because it tests the samples themselves.
void sbuf_destroy(SoundBuffer& s) {
    sbuf_release(s);
    s.name[0] = 0;
    s.data.clear();
}

int sbuf_fill(SoundBuffer& s) {
    if (s.data.empty()) return -1;
    const plat::PcmFormat f{s.frequency, s.format.channels, s.format.bits_per_sample};
    // The new sound is made before the old one is let go, so a failure keeps the old one.
    plat::SoundPtr made = plat::sound_create(s.data.data(), s.data.size(), f);
    if (!made) return -1;
    s.buffer = std::move(made);
    // Must follow the assignment, since the gains are set on s.buffer.
    apply_gains(s);
    return 0;
}

int sbuf_play(SoundBuffer& s) {
    if (s.mode == SOUND_MODE_NONE || !s.buffer) return -1;
    // Playing again starts from the beginning; a sound that cannot start reports it and the game
    // goes on.
    return plat::sound_play(s.buffer.get(), s.mode == SOUND_MODE_LOOP) ? 0 : -1;
}

int sbuf_stop(SoundBuffer& s) {
    if (!s.buffer) return -1;
    plat::sound_stop(s.buffer.get());
    return 0;
}

// A looping sound that is playing gives 1 | 4 = 5, a single one 1, and a stopped one 0.
int sbuf_status(const SoundBuffer& s) {
    if (!s.buffer) return -1;
    if (!plat::sound_playing(s.buffer.get())) return 0;
    return s.mode == SOUND_MODE_LOOP ? SOUND_STATUS_PLAYING | SOUND_STATUS_LOOPING
                                     : SOUND_STATUS_PLAYING;
}

// Without a platform sound the volume is not even stored; the same holds for pan, frequency and
// mode.
int sbuf_set_volume(SoundBuffer& s, int32_t volume) {
    if (!s.buffer) return -1;
    s.volume = volume;
    apply_gains(s);
    return 0;
}

int sbuf_set_pan(SoundBuffer& s, int32_t pan) {
    if (!s.buffer) return -1;
    s.pan = pan;
    apply_gains(s);
    return 0;
}

int sbuf_set_frequency(SoundBuffer& s, int32_t frequency) {
    if (!s.buffer) return -1;
    s.frequency = frequency;
    return plat::sound_set_frequency(s.buffer.get(), frequency) ? 0 : -1;
}

int sbuf_set_mode(SoundBuffer& s, int32_t mode) {
    if (!s.buffer) return -1;
    // Only stored here: sbuf_play hands looping to the platform, so a change takes effect at the
    // next play, while sbuf_status reports it at once.
    s.mode = mode;
    return 0;
}

// Works on the global sound_manager and not on this object, so it suits only that one instance.
SoundManager::~SoundManager() { smgr_destroy(); }

int smgr_init(plat::Window*) {
    if (sound_manager.initialised) return 0;
    // If the audio does not open, both flags stay clear and a later call tries again.
    if (!plat::audio_open()) return -1;
    sound_manager.direct_sound = true;
    sound_manager.initialised = 1;
    return 0;
}

int smgr_shutdown() {
    if (!sound_manager.initialised) return 0;
    empty_slots();
    sound_manager.direct_sound = false;
    sound_manager.initialised = 0;
    return 0;
}

void smgr_destroy() { smgr_shutdown(); }

void smgr_free_slot(int slot) {
    if (slot >= 0 && slot < SOUND_SLOT_COUNT)
        sound_manager.slots[static_cast<std::size_t>(slot)].reset();
}

int smgr_create_buffer(int slot) {
    SoundBuffer* s = slot_sound(slot);
    if (!s || !sound_manager.direct_sound || s->data_size <= 0) return -1;
    return sbuf_fill(*s);
}

// The source must not be the sound already in this slot, which is destroyed before the copy is
// made. A failed copy or fill leaves the slot empty, not with its former sound.
int smgr_load_slot(const SoundBuffer& source, int slot) {
    if (!sound_manager.initialised || slot < 0 || slot >= SOUND_SLOT_COUNT) return -1;
    auto& held = sound_manager.slots[static_cast<std::size_t>(slot)];
    held = std::make_unique<SoundBuffer>();
    if (sbuf_copy(*held, source) != 0 || smgr_create_buffer(slot) != 0) {
        held.reset();
        return -1;
    }
    // The results are ignored: a frequency the platform refuses does not fail the load.
    sbuf_set_volume(*held, source.volume);
    sbuf_set_pan(*held, source.pan);
    sbuf_set_frequency(*held, source.frequency);
    return 0;
}

int smgr_play(int slot) {
    SoundBuffer* s = slot_sound(slot);
    return s ? sbuf_play(*s) : -1;
}

int smgr_stop(int slot) {
    SoundBuffer* s = slot_sound(slot);
    return s ? sbuf_stop(*s) : -1;
}

int smgr_status(int slot) {
    SoundBuffer* s = slot_sound(slot);
    return s ? sbuf_status(*s) : -1;
}

int smgr_is_ready() { return sound_manager.initialised; }

int smgr_slot_used(int slot) { return slot_sound(slot) ? 1 : 0; }

int smgr_alloc_slot() {
    for (int i = 0; i < SOUND_SLOT_COUNT; ++i) {
        auto& held = sound_manager.slots[static_cast<std::size_t>(i)];
        if (!held) {
            // The new sound marks the slot as taken, so the next call gives another one. It has no
            // samples yet, and smgr_play on it returns -1.
            held = std::make_unique<SoundBuffer>();
            return i;
        }
    }
    return -1;
}

int smgr_load_wav_slot(const char* path, int slot) {
    SoundBuffer source;
    // The file is read before the slot is touched, so an unreadable one leaves the slot's sound in
    // place.
    if (sbuf_read_wav(source, path) != 0) return -1;
    return smgr_load_slot(source, slot);
}

int smgr_load_wav(const char* path) {
    if (!sound_manager.initialised) return -1;
    // Only the first free slot is tried; a failed load is not repeated in another.
    for (int i = 0; i < SOUND_SLOT_COUNT; ++i)
        if (!slot_sound(i)) return smgr_load_wav_slot(path, i) == 0 ? i : -1;
    return -1;
}

int smgr_set_volume(int slot, int32_t volume) {
    SoundBuffer* s = slot_sound(slot);
    return s ? sbuf_set_volume(*s, volume) : -1;
}

int smgr_set_pan(int slot, int32_t pan) {
    SoundBuffer* s = slot_sound(slot);
    return s ? sbuf_set_pan(*s, pan) : -1;
}

int smgr_set_frequency(int slot, int32_t frequency) {
    SoundBuffer* s = slot_sound(slot);
    return s ? sbuf_set_frequency(*s, frequency) : -1;
}

int smgr_set_mode(int slot, int32_t mode) {
    SoundBuffer* s = slot_sound(slot);
    return s ? sbuf_set_mode(*s, mode) : -1;
}

// In hundredths of a decibel, 100 percent gives 0, 50 gives -5000 and 0 gives -10000. This
// replaces each sound's own volume; sounds loaded later come with theirs.
void smgr_set_all_volume(int32_t percent) {
    for (int i = 0; i < SOUND_SLOT_COUNT; ++i)
        if (slot_sound(i)) smgr_set_volume(i, percent * 100 - 10000);
}
