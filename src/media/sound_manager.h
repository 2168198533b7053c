#pragma once
// Sound buffers and the sound manager. A SoundBuffer holds one PCM sample read from a ".dsf" sound
// and, once it is made playable, its platform sound; the one SoundManager owns the stand-in for
// the DirectSound object and 16 numbered slots of sounds. The audio device itself stays open for
// the whole run: initialising and shutting the manager down only creates and releases the
// stand-in and empties the slots.
//
// The ".dsf" layout (little-endian): u32 data size (0 refused), i32 volume and i32 pan in
// hundredths of a decibel, u32 playback frequency, an 18-byte wave format, then the samples.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/audio.h"

namespace plat {
class Window;
}

#pragma pack(push, 1)
struct WaveFormat {
    uint16_t format_tag;
    uint16_t channels;
    uint32_t samples_per_second;
    uint32_t bytes_per_second;
    uint16_t block_align;
    uint16_t bits_per_sample;
    uint16_t extra_size;
};
#pragma pack(pop)
static_assert(sizeof(WaveFormat) == 18);

inline constexpr uint32_t DSF_HEADER_SIZE = 34;
inline constexpr int SOUND_NAME_SIZE = 80;
inline constexpr int SOUND_SLOT_COUNT = 16;

enum : int32_t { SOUND_MODE_NONE = 0, SOUND_MODE_ONCE = 1, SOUND_MODE_LOOP = 3 };
// sbuf_status flags.
enum : int32_t { SOUND_STATUS_PLAYING = 1, SOUND_STATUS_LOOPING = 4 };

enum class DsfResult { OK, EMPTY, TRUNCATED, BAD_FORMAT };

// A parsed ".dsf": the header fields and the samples, a view into the parsed bytes.
struct DsfSound {
    uint32_t data_size = 0;
    int32_t volume = 0;
    int32_t pan = 0;
    uint32_t frequency = 0;
    WaveFormat format{};
    std::span<const uint8_t> samples;
};

// Reads a ".dsf". Refused: a data size of 0 (empty), a header or sample data the bytes do not
// hold (truncated), a wave format other than PCM with 1 or 2 channels of 8 or 16 bits or a
// frequency the platform cannot play (bad_format).
DsfResult dsf_parse(std::span<const uint8_t> bytes, DsfSound* out);
const char* dsf_result_text(DsfResult result);

// Reads a PCM WAVE file: RIFF form "WAVE" with a "fmt " chunk (format tag 1) and a "data" chunk,
// in any order and among other chunks. Refused like a ".dsf"; the frequency is the format's rate,
// volume and pan 0.
DsfResult wav_parse(std::span<const uint8_t> bytes, DsfSound* out);

struct SoundBuffer {
    std::vector<uint8_t> data;  // the samples
    int32_t start_position = 0;
    plat::SoundPtr buffer;  // the platform sound, once playable
    int32_t frequency = 22222;
    int32_t volume = 100;
    int32_t pan = 100;
    int32_t mode = SOUND_MODE_NONE;
    int32_t data_size = 0;
    char name[SOUND_NAME_SIZE] = {};
    WaveFormat format{};
};

// Each returns 0 on success and -1 on failure unless said otherwise.
int sbuf_read_dsf_pack(SoundBuffer& sound, const char* member, const char* archive);
int sbuf_read_dsf(SoundBuffer& sound, const char* path);
int sbuf_read_wav(SoundBuffer& sound, const char* path);
int sbuf_write_dsf(const SoundBuffer& sound, const char* path);
int sbuf_copy(SoundBuffer& sound, const SoundBuffer& source);
int sbuf_release(SoundBuffer& sound);
void sbuf_clear(SoundBuffer& sound);
void sbuf_destroy(SoundBuffer& sound);
int sbuf_fill(SoundBuffer& sound);
int sbuf_play(SoundBuffer& sound);
int sbuf_stop(SoundBuffer& sound);
// The status flags, or -1 without a platform sound.
int sbuf_status(const SoundBuffer& sound);
int sbuf_set_volume(SoundBuffer& sound, int32_t volume);
int sbuf_set_pan(SoundBuffer& sound, int32_t pan);
int sbuf_set_frequency(SoundBuffer& sound, int32_t frequency);
int sbuf_set_mode(SoundBuffer& sound, int32_t mode);

struct SoundManager {
    std::array<std::unique_ptr<SoundBuffer>, SOUND_SLOT_COUNT> slots;
    bool direct_sound = false;  // the stand-in DirectSound object exists
    int32_t initialised = 0;
    SoundManager() = default;
    ~SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;
};

extern SoundManager sound_manager;

int smgr_init(plat::Window* window);
// Empties every slot and releases the stand-in; 0, also when not initialised, after which the
// manager is not initialised (a second call is harmless).
int smgr_shutdown();
void smgr_destroy();
int smgr_load_slot(const SoundBuffer& source, int slot);
int smgr_play(int slot);
int smgr_stop(int slot);
int smgr_status(int slot);
void smgr_free_slot(int slot);
int smgr_create_buffer(int slot);
int smgr_is_ready();
int smgr_slot_used(int slot);
// The first free slot, given a new empty sound; -1 when all 16 are taken.
int smgr_alloc_slot();
// A WAVE file made playable in the first free slot (the slot, or -1) or in slot n (0 or -1).
int smgr_load_wav(const char* path);
int smgr_load_wav_slot(const char* path, int slot);
int smgr_set_volume(int slot, int32_t volume);
int smgr_set_pan(int slot, int32_t pan);
int smgr_set_frequency(int slot, int32_t frequency);
int smgr_set_mode(int slot, int32_t mode);
// Every occupied slot's volume becomes percent x 100 - 10000.
void smgr_set_all_volume(int32_t percent);
