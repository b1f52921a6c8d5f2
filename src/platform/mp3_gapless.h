// What lame writes into an MP3's first frame about the sound's true length (its "LAME" tag):
// how many frames the file holds and how many samples of them are the encoder's delay before the
// sound and its padding after it. A decoder that reads the tag hands over the sound alone; one
// that does not (SDL_mixer's own decoder, which the web page uses) hands over the tag's frame as
// a frame of silence, its own delay of 529 samples, and the encoder's delay and padding, so a
// looping tune would fall silent for a moment at every turn and an effect would start late.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

struct LameTag {
    int sampleRate = 0;
    std::int64_t frames = 0;  // frames of sound, the tag's own not counted
    int samplesPerFrame = 0;  // 1152, or 576 for the low sample rates
    int encoderDelay = 0;     // samples
    int encoderPadding = 0;   // samples
    std::int64_t SoundSamples() const {
        return frames * samplesPerFrame - encoderDelay - encoderPadding;
    }
};

// The tag of an MP3 file from its first bytes (a few kilobytes; an ID3v2 tag before the first
// frame is skipped when those bytes hold it); nothing for a file without one.
std::optional<LameTag> ReadLameTag(std::span<const std::uint8_t> head);

struct SampleTrim {
    std::int64_t front = 0;
    std::int64_t back = 0;
    bool operator==(const SampleTrim&) const = default;
};

// How many of the decoded samples (per channel) are not the sound, at the front and at the back:
// none when the decoder has taken them off already (or decoded fewer than the sound).
SampleTrim GaplessTrim(std::int64_t decodedSamples, const LameTag& tag);
