// The audio stand-in on SDL's dummy driver: which PCM it takes, its channel pool and frequencies.
#include <gtest/gtest.h>

#include <vector>

#include "platform/audio.h"

namespace {

TEST(Audio, OpensTheDeviceOnceAndKeepsIt) {
    ASSERT_TRUE(plat::audio_open());
    // Opening again succeeds, so each test can call audio_open itself and run alone or in any
    // order.
    EXPECT_TRUE(plat::audio_open());
    EXPECT_TRUE(plat::audio_is_open());
    EXPECT_GT(plat::audio_frequency(), 0);
    EXPECT_GE(plat::audio_channels(), 1);
}

TEST(Audio, TakesWholeFramesOfValidFormatsOnly) {
    ASSERT_TRUE(plat::audio_open());
    const std::vector<uint8_t> pcm(64, 0x80);
    struct Case {
        plat::PcmFormat format;
        std::size_t size;
        bool made;
    };
    // A frame is channels times bits / 8 bytes, so 16-bit stereo takes 4 bytes and refuses 3. The
    // cases with 3 channels or 24 bits have sizes that make whole frames, so it is the format that
    // is refused. Frequencies are tried on both sides of the limits 100 and 100000.
    const Case cases[] = {
        {{22050, 1, 16}, 2, true},  {{22050, 1, 16}, 1, false}, {{22050, 2, 16}, 4, true},
        {{22050, 2, 16}, 3, false}, {{22050, 1, 8}, 1, true},   {{22050, 1, 8}, 0, false},
        {{22050, 3, 8}, 6, false},  {{22050, 0, 8}, 6, false},  {{22050, 1, 24}, 6, false},
        {{99, 1, 8}, 8, false},     {{100, 1, 8}, 8, true},     {{100000, 1, 8}, 8, true},
        {{100001, 1, 8}, 8, false},
    };
    for (const Case& c : cases) {
        const plat::SoundPtr s = plat::sound_create(pcm.data(), c.size, c.format);
        EXPECT_EQ(s != nullptr, c.made) << c.format.frequency << " " << c.format.channels << " "
                                        << c.format.bits << " " << c.size;
    }
    EXPECT_EQ(plat::sound_create(nullptr, 8, {22050, 1, 8}), nullptr);
}

TEST(Audio, ASoundThatWouldConvertToTooMuchIsRefused) {
    ASSERT_TRUE(plat::audio_open());
    // At 100 samples a second each byte becomes hundreds in the device's format.
    const std::vector<uint8_t> slow(1 << 20, 0x80);
    // The limit is on the converted size. On a device at 44100, for example, each sample becomes
    // 441, so 1048576 bytes would grow to about 462 million samples, while 4096 give about 1.8
    // million.
    EXPECT_EQ(plat::sound_create(slow.data(), slow.size(), {100, 1, 8}), nullptr);
    EXPECT_NE(plat::sound_create(slow.data(), 4096, {100, 1, 8}), nullptr);
    // The same bytes at the device's own rate fit.
    EXPECT_NE(plat::sound_create(slow.data(), slow.size(), {plat::audio_frequency(), 1, 8}),
              nullptr);
}

TEST(Audio, EachSoundHoldsAChannelUntilItGoes) {
    ASSERT_TRUE(plat::audio_open());
    const std::vector<uint8_t> pcm(64, 0x80);
    std::vector<plat::SoundPtr> held;
    for (;;) {
        plat::SoundPtr s = plat::sound_create(pcm.data(), pcm.size(), {22050, 1, 8});
        if (!s) break;
        // Moving the pointer into the vector keeps the sound alive; otherwise its channel would
        // come back at the end of each pass.
        held.push_back(std::move(s));
        // Ends the loop if the pool never runs out.
        ASSERT_LE(held.size(), 64u);
    }
    // The exact count needs every other sound to be gone by now.
    EXPECT_EQ(held.size(), 64u);
    // Destroying the pointer is what gives the channel back.
    held.pop_back();
    plat::SoundPtr again = plat::sound_create(pcm.data(), pcm.size(), {22050, 1, 8});
    EXPECT_NE(again, nullptr);
}

TEST(Audio, PlaysRestartsStopsAndChangesFrequency) {
    ASSERT_TRUE(plat::audio_open());
    // 4410 samples at 11025 a second last 0.4 seconds, long enough to be still playing when
    // checked.
    const std::vector<uint8_t> pcm(4410, 0x80);
    plat::SoundPtr s = plat::sound_create(pcm.data(), pcm.size(), {11025, 1, 8});
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(plat::sound_playing(s.get()));
    ASSERT_TRUE(plat::sound_play(s.get(), false));
    EXPECT_TRUE(plat::sound_playing(s.get()));
    ASSERT_TRUE(plat::sound_play(s.get(), true));
    EXPECT_TRUE(plat::sound_playing(s.get()));
    plat::sound_stop(s.get());
    EXPECT_FALSE(plat::sound_playing(s.get()));
    // 22050 comes last because the refused values below must leave it in place.
    for (int f : {100, 100000, 22050}) {
        EXPECT_TRUE(plat::sound_set_frequency(s.get(), f)) << f;
        EXPECT_EQ(plat::sound_frequency(s.get()), f);
    }
    for (int f : {99, 100001, 0, -5}) {
        EXPECT_FALSE(plat::sound_set_frequency(s.get(), f)) << f;
        EXPECT_EQ(plat::sound_frequency(s.get()), 22050);
    }
    // A null sound is answered with false, so a caller whose sound could not be made needs no
    // check of its own.
    EXPECT_FALSE(plat::sound_play(nullptr, false));
    EXPECT_FALSE(plat::sound_playing(nullptr));
}

}  // namespace
