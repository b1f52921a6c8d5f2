#include "platform/mp3_gapless.h"

#include <algorithm>
#include <cstring>

namespace {

// A decoder that knows nothing of the tag puts its own delay before every sound; the encoder's
// padding covers it at the end.
constexpr int kDecoderDelay = 529;
constexpr std::size_t kId3HeaderBytes = 10;

std::uint32_t BigEndian(std::span<const std::uint8_t> bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = 0; i < size; ++i) value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
    return value;
}

// Where the first frame starts: after an ID3v2 tag, whose size is written 7 bits a byte.
std::size_t FirstFrame(std::span<const std::uint8_t> head) {
    if (head.size() < kId3HeaderBytes || std::memcmp(head.data(), "ID3", 3) != 0) return 0;
    std::size_t size = 0;
    for (std::size_t i = 6; i < kId3HeaderBytes; ++i) size = size << 7 | (head[i] & 0x7f);
    const bool footer = head[5] & 0x10;
    return kId3HeaderBytes + size + (footer ? kId3HeaderBytes : 0);
}

struct FrameHeader {
    int sampleRate;
    int samplesPerFrame;
    std::size_t tagOffset;  // from the frame's start: past the header, its check and side data
};

// An MPEG audio layer III frame header, or nothing.
std::optional<FrameHeader> ReadFrameHeader(std::span<const std::uint8_t> head, std::size_t at) {
    static constexpr int kRates[3] = {44100, 48000, 32000};
    if (at + 4 > head.size()) return std::nullopt;
    const std::uint32_t header = BigEndian(head, at, 4);
    const auto field = [header](int shift) { return static_cast<int>((header >> shift) & 3); };
    const int version = field(19);  // 0 MPEG 2.5, 2 MPEG 2, 3 MPEG 1
    const int layer = field(17);    // 1 is layer III
    const int rateIndex = field(10);
    if ((header >> 21) != 0x7ff || version == 1 || layer != 1 || rateIndex == 3)
        return std::nullopt;
    const bool mpeg1 = version == 3;
    const bool mono = ((header >> 6) & 3) == 3;
    const bool checked = !((header >> 16) & 1);
    const std::size_t sideData = mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
    const int rate = kRates[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    return FrameHeader{rate, mpeg1 ? 1152 : 576, 4 + (checked ? 2 : 0) + sideData};
}

}  // namespace

std::optional<LameTag> ReadLameTag(std::span<const std::uint8_t> head) {
    const std::size_t frame = FirstFrame(head);
    const auto header = ReadFrameHeader(head, frame);
    if (!header) return std::nullopt;
    std::size_t at = frame + header->tagOffset;
    if (at + 8 > head.size()) return std::nullopt;
    if (std::memcmp(&head[at], "Xing", 4) != 0 && std::memcmp(&head[at], "Info", 4) != 0)
        return std::nullopt;
    const std::uint32_t fields = BigEndian(head, at + 4, 4);
    if (!(fields & 1)) return std::nullopt;  // no frame count
    at += 8;
    LameTag tag;
    tag.sampleRate = header->sampleRate;
    tag.samplesPerFrame = header->samplesPerFrame;
    tag.frames = BigEndian(head, at, 4);
    // Past the frame count, the byte count, the seek table and the quality, as the fields say.
    at += 4 + (fields & 2 ? 4 : 0) + (fields & 4 ? 100 : 0) + (fields & 8 ? 4 : 0);
    constexpr std::size_t kDelaysAt = 21;  // in the encoder's part, after its name and settings
    if (at + kDelaysAt + 3 > head.size()) return std::nullopt;
    if (std::memcmp(&head[at], "LAME", 4) != 0 && std::memcmp(&head[at], "Lavc", 4) != 0)
        return std::nullopt;
    const std::uint32_t delays = BigEndian(head, at + kDelaysAt, 3);
    tag.encoderDelay = static_cast<int>(delays >> 12);
    tag.encoderPadding = static_cast<int>(delays & 0xfff);
    if (tag.SoundSamples() <= 0) return std::nullopt;
    return tag;
}

SampleTrim GaplessTrim(std::int64_t decodedSamples, const LameTag& tag) {
    const std::int64_t extra = decodedSamples - tag.SoundSamples();
    if (extra <= 0) return {};
    const std::int64_t back =
        std::clamp<std::int64_t>(tag.encoderPadding - kDecoderDelay, 0, extra);
    return {extra - back, back};
}
