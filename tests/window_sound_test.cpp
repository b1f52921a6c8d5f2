// The player's volumes and the mute, heard where they end: the mixed stream that SDL_mixer hands
// to the sound device (SDL's dummy device here), after every channel's volume is applied.
#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <numbers>
#include <vector>

#include "platform/audio.h"
#include "platform/system.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRate = 44100;

// One second of a steady 441 Hz tone, mono, 16 bits: whole periods, so it loops without a seam
// and any stretch of it has the same level.
void WriteTone(const fs::path& file) {
    std::vector<std::int16_t> samples(kRate);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double phase = 2 * std::numbers::pi * 441.0 * static_cast<double>(i) / kRate;
        samples[i] = static_cast<std::int16_t>(std::lround(8000 * std::sin(phase)));
    }
    const auto put32 = [](std::ofstream& out, std::uint32_t v) {
        out.write(reinterpret_cast<const char*>(&v), 4);
    };
    const auto put16 = [](std::ofstream& out, std::uint16_t v) {
        out.write(reinterpret_cast<const char*>(&v), 2);
    };
    const auto bytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::ofstream out(file, std::ios::binary);
    out.write("RIFF", 4);
    put32(out, 36 + bytes);
    out.write("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 1);  // mono
    put32(out, kRate);
    put32(out, kRate * 2);
    put16(out, 2);
    put16(out, 16);
    out.write("data", 4);
    put32(out, bytes);
    out.write(reinterpret_cast<const char*>(samples.data()), bytes);
}

// The squares of everything the mixer hands to the device since the last reset, and how many
// times it has handed some over.
struct OutputMeter {
    std::mutex lock;
    double sumOfSquares = 0;
    long samples = 0;
    long handovers = 0;

    static void Listen(void* meter, Uint8* stream, int length) {
        auto& self = *static_cast<OutputMeter*>(meter);
        const std::lock_guard guard(self.lock);
        const auto* pcm = reinterpret_cast<const std::int16_t*>(stream);
        for (int i = 0; i < length / 2; ++i) self.sumOfSquares += double(pcm[i]) * pcm[i];
        self.samples += length / 2;
        ++self.handovers;
    }
    // Waits, however slow the machine, until the test is true of the meter (or ten seconds).
    template <typename Test>
    bool WaitFor(Test test) {
        for (int waited = 0; waited < 10000; waited += 5) {
            {
                const std::lock_guard guard(lock);
                if (test()) return true;
            }
            SDL_Delay(5);
        }
        return false;
    }
    // The output's RMS level over the next fifth of a second of sound (stereo samples), once
    // what was being mixed at the last change has gone by; negative infinity for silence.
    double Level() {
        long after = 0;
        {
            const std::lock_guard guard(lock);
            after = handovers + 2;
        }
        EXPECT_TRUE(WaitFor([&] { return handovers >= after; })) << "the device stopped";
        {
            const std::lock_guard guard(lock);
            sumOfSquares = 0;
            samples = 0;
        }
        EXPECT_TRUE(WaitFor([&] { return samples >= 2 * kRate / 5; })) << "the device stopped";
        const std::lock_guard guard(lock);
        return 10 * std::log10(sumOfSquares / static_cast<double>(std::max(samples, 1L)));
    }
};

class MixerLevelTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_EQ(DxLib_Init(), 0);
        char pattern[] = "/tmp/pokotan-sound-XXXXXX";
        folder = mkdtemp(pattern);
        WriteTone(folder / "tone.wav");
        music = LoadSoundMemBase((folder / "tone.wav").c_str(), 1, -1);
        effect = LoadSoundMemBase((folder / "tone.wav").c_str(), 1, -1);
        ASSERT_GT(music, 0);
        ASSERT_GT(effect, 0);
        SetSoundGroup(music, SoundGroup::kMusic);
        Mix_SetPostMix(OutputMeter::Listen, &meter);
    }
    static void TearDownTestSuite() {
        Mix_SetPostMix(nullptr, nullptr);
        SetPlayerVolumes(10, 10, false);
        DxLib_End();
        fs::remove_all(folder);
    }

    static inline fs::path folder;
    static inline int music = -1;
    static inline int effect = -1;
    static inline OutputMeter meter;
};

struct Setting {
    int music;
    int effects;
    bool muted;
};

// The level of the sound that plays, against its level at the game's own volume, at each
// setting in turn, changed while the sound goes on; no value: silence.
void ExpectLevels(OutputMeter& meter, int handle, const char* what,
                  std::initializer_list<std::pair<Setting, std::optional<double>>> steps) {
    SetPlayerVolumes(10, 10, false);
    ASSERT_EQ(PlaySoundMem(handle, DX_PLAYTYPE_LOOP), 0);
    const double full = meter.Level();
    EXPECT_GT(full, 60) << what << ": the tone is not heard at all";
    for (const auto& [setting, belowFull] : steps) {
        SetPlayerVolumes(setting.music, setting.effects, setting.muted);
        const double level = meter.Level();
        const std::string said = std::string(what) + " at music " + std::to_string(setting.music) +
                                 ", effects " + std::to_string(setting.effects) +
                                 (setting.muted ? ", muted" : "");
        if (belowFull) {
            EXPECT_NEAR(level - full, *belowFull, 0.3) << said;
        } else {
            EXPECT_TRUE(std::isinf(level) && level < 0) << said << ": " << level - full << " dB";
        }
    }
    StopSoundMem(handle);
}

// The mixer scales a channel by whole 128ths: the player's tenths of the game's 128.
double Db(int mixVolume) { return 20 * std::log10(mixVolume / 128.0); }

TEST_F(MixerLevelTest, TheMusicFollowsItsOwnVolumeAndTheMute) {
    ExpectLevels(meter, music, "music",
                 {{{5, 10, false}, Db(64)},
                  {{1, 10, false}, Db(12)},
                  {{10, 0, false}, 0.0},
                  {{0, 10, false}, std::nullopt},
                  {{10, 10, true}, std::nullopt},
                  {{7, 10, false}, Db(89)}});
}

TEST_F(MixerLevelTest, TheEffectsFollowTheirOwnVolumeAndTheMute) {
    ExpectLevels(meter, effect, "effects",
                 {{{10, 2, false}, Db(25)},
                  {{0, 10, false}, 0.0},
                  {{10, 0, false}, std::nullopt},
                  {{10, 10, true}, std::nullopt},
                  {{10, 10, false}, 0.0}});
}

// The game's own volume for a sound (the music plays at 50 of 128) stays under the player's.
TEST_F(MixerLevelTest, ThePlayersShareIsOfTheGamesVolume) {
    SetPlayerVolumes(10, 10, false);
    ASSERT_EQ(PlaySoundMem(music, DX_PLAYTYPE_LOOP), 0);
    const double full = meter.Level();
    ChangeVolumeSoundMem(100, music);
    SetPlayerVolumes(5, 10, false);
    EXPECT_NEAR(meter.Level() - full, Db(100 * 128 * 5 / (255 * 10)), 0.3);
    ChangeVolumeSoundMem(255, music);
    StopSoundMem(music);
}

// A sound started while muted stays silent, and is heard once the sound is on again.
TEST_F(MixerLevelTest, ASoundStartedWhileMutedIsSilentUntilUnmuted) {
    SetPlayerVolumes(10, 10, true);
    ASSERT_EQ(PlaySoundMem(effect, DX_PLAYTYPE_LOOP), 0);
    const double muted = meter.Level();
    EXPECT_TRUE(std::isinf(muted) && muted < 0) << muted;
    SetPlayerVolumes(10, 10, false);
    EXPECT_GT(meter.Level(), 60);
    StopSoundMem(effect);
}

}  // namespace
