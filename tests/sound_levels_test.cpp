// The mix of the shipped sound effects: how loud they peak, which one leads, how fast they start.
// The levels are measured the way assets/sounds/_levels.py measures them when the sounds are
// made: A-weighted RMS over the part of the sound whose 10 ms envelope is above -40 dBFS.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kEffects = fs::path(POKOTAN_DATA_DIR) / "oto" / "se";
constexpr int kRate = 44100;
constexpr std::size_t kEnvelopeWindow = kRate / 100;  // 10 ms
constexpr double kGateDbfs = -40.0;

struct Pcm {
    int channels = 0;
    std::vector<double> samples;  // interleaved, full scale = 1.0
    std::size_t Frames() const { return samples.size() / static_cast<std::size_t>(channels); }
};

std::uint32_t LittleEndian(const std::string& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

// 16-bit PCM WAV at 44100 Hz, the only kind the sound generators write.
std::optional<Pcm> ReadWav(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), {}};
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return std::nullopt;
    Pcm pcm;
    bool format = false;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id = bytes.substr(at, 4);
        const std::size_t size = LittleEndian(bytes, at + 4, 4);
        const std::size_t body = at + 8;
        if (body + size > bytes.size()) return std::nullopt;
        if (id == "fmt ") {
            if (size < 16 || LittleEndian(bytes, body, 2) != 1 ||
                LittleEndian(bytes, body + 4, 4) != kRate ||
                LittleEndian(bytes, body + 14, 2) != 16)
                return std::nullopt;
            pcm.channels = static_cast<int>(LittleEndian(bytes, body + 2, 2));
            format = pcm.channels > 0;
        } else if (id == "data" && format) {
            for (std::size_t i = body; i + 1 < body + size; i += 2) {
                const auto value = static_cast<std::int16_t>(LittleEndian(bytes, i, 2));
                pcm.samples.push_back(value / 32768.0);
            }
            return pcm;
        }
        at = body + size + (size & 1);
    }
    return std::nullopt;
}

double Db(double amplitude) { return 20.0 * std::log10(std::max(amplitude, 1e-12)); }

double SamplePeakDbfs(const Pcm& pcm) {
    double peak = 0.0;
    for (double s : pcm.samples) peak = std::max(peak, std::abs(s));
    return Db(peak);
}

// RMS over the last 10 ms at every frame, all channels' power averaged.
std::vector<double> Envelope(const Pcm& pcm) {
    const std::size_t frames = pcm.Frames();
    std::vector<double> envelope(frames);
    double sum = 0.0;
    std::vector<double> power(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        for (int c = 0; c < pcm.channels; ++c) {
            const double s = pcm.samples[i * static_cast<std::size_t>(pcm.channels) +
                                         static_cast<std::size_t>(c)];
            power[i] += s * s / pcm.channels;
        }
        sum += power[i];
        if (i >= kEnvelopeWindow) sum -= power[i - kEnvelopeWindow];
        envelope[i] = std::sqrt(std::max(sum, 0.0) / kEnvelopeWindow);
    }
    return envelope;
}

void Fft(std::vector<std::complex<double>>& a, bool inverse) {
    const std::size_t n = a.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const double angle = (inverse ? 2.0 : -2.0) * std::numbers::pi / static_cast<double>(len);
        for (std::size_t k = 0; k < len / 2; ++k) {
            const std::complex<double> w = std::polar(1.0, angle * static_cast<double>(k));
            for (std::size_t i = k; i < n; i += len) {
                const std::complex<double> u = a[i], v = a[i + len / 2] * w;
                a[i] = u + v;
                a[i + len / 2] = u - v;
            }
        }
    }
    if (inverse)
        for (auto& x : a) x /= static_cast<double>(n);
}

// The A-weighting curve (IEC 61672), 1.0 at 1 kHz.
double ACurve(double f) {
    const double f2 = f * f;
    const double ra = 12194.0 * 12194.0 * f2 * f2 /
                      ((f2 + 20.6 * 20.6) * std::sqrt((f2 + 107.7 * 107.7) * (f2 + 737.9 * 737.9)) *
                       (f2 + 12194.0 * 12194.0));
    return ra * std::pow(10.0, 2.0 / 20.0);
}

// A-weighted level (dBFS) over the active part: from 10 ms before the envelope first rises
// above -40 dBFS to where it last falls below. The curve is applied exactly in the frequency
// domain, with silence padded on so the filter's ringing does not wrap round.
double ActiveLaeqDbfs(const Pcm& pcm) {
    const std::vector<double> envelope = Envelope(pcm);
    const double gate = std::pow(10.0, kGateDbfs / 20.0);
    const auto first =
        std::find_if(envelope.begin(), envelope.end(), [&](double e) { return e > gate; });
    const auto last =
        std::find_if(envelope.rbegin(), envelope.rend(), [&](double e) { return e > gate; });
    if (first == envelope.end()) return -240.0;
    const auto begin = static_cast<std::size_t>(
        std::max<std::ptrdiff_t>(0, first - envelope.begin() - kEnvelopeWindow));
    const auto end = static_cast<std::size_t>(envelope.rend() - last);

    const std::size_t frames = pcm.Frames();
    std::size_t size = 1;
    while (size < 2 * frames + kRate / 10) size <<= 1;
    double power = 0.0;
    // Two channels at once: one as the real part, one as the imaginary part. The A curve is the
    // same at +f and -f, so the two come back apart.
    for (int c = 0; c < pcm.channels; c += 2) {
        std::vector<std::complex<double>> spectrum(size);
        for (std::size_t i = 0; i < frames; ++i) {
            const std::size_t at =
                i * static_cast<std::size_t>(pcm.channels) + static_cast<std::size_t>(c);
            spectrum[i] = {pcm.samples[at], c + 1 < pcm.channels ? pcm.samples[at + 1] : 0.0};
        }
        Fft(spectrum, false);
        for (std::size_t k = 0; k < size; ++k) {
            const std::size_t bin = std::min(k, size - k);
            spectrum[k] *= ACurve(static_cast<double>(bin) * kRate / static_cast<double>(size));
        }
        Fft(spectrum, true);
        for (std::size_t i = begin; i < end; ++i) power += std::norm(spectrum[i]);
    }
    return 10.0 * std::log10(power / static_cast<double>(pcm.channels * (end - begin)));
}

// Milliseconds until the envelope first comes within 6 dB of its own maximum.
double MsToNearFullLevel(const Pcm& pcm) {
    const std::vector<double> envelope = Envelope(pcm);
    const double loudest = *std::max_element(envelope.begin(), envelope.end());
    const auto near = std::find_if(envelope.begin(), envelope.end(), [&](double e) {
        return e >= loudest * std::pow(10.0, -6.0 / 20.0);
    });
    return 1000.0 * static_cast<double>(near - envelope.begin()) / kRate;
}

Pcm Load(const std::string& name) {
    const auto pcm = ReadWav(kEffects / name);
    EXPECT_TRUE(pcm) << name << " is not a 16-bit 44100 Hz PCM WAV";
    return pcm.value_or(Pcm{1, {0.0}});
}

// Two effects often sound together (jump + hit, slide + hit), up to three copies of one
// overlap, and the music plays under them: each effect keeps 6 dB of room under full scale.
TEST(SoundLevels, EveryEffectPeaksAtMinusSixDbfsOrLower) {
    for (const char* name : {"janp.wav", "mawa.wav", "tdamage.wav", "tomar.wav", "aito.wav",
                             "SE_雷.wav", "SE_Kansei.wav", "SE_ド.wav", "SE_ソ.wav"}) {
        EXPECT_LE(SamplePeakDbfs(Load(name)), -6.0) << name;
    }
}

// Being hit is the one sound the player must not miss: it leads every other sound of the run
// by at least 1 dB.
TEST(SoundLevels, TheHitIsTheLoudestOfTheRunsSounds) {
    const double hit = ActiveLaeqDbfs(Load("tdamage.wav"));
    for (const char* name :
         {"janp.wav", "mawa.wav", "tomar.wav", "aito.wav", "SE_ド.wav", "SE_ソ.wav"}) {
        const double other = ActiveLaeqDbfs(Load(name));
        EXPECT_GE(hit, other + 1.0) << name << " against the hit";
    }
}

// Sounds that mark a moment are heard at that moment: within 6 dB of their loudest in 20 ms.
TEST(SoundLevels, MomentsSoundAtOnce) {
    for (const char* name : {"SE_Kansei.wav", "SE_雷.wav", "tdamage.wav"}) {
        EXPECT_LE(MsToNearFullLevel(Load(name)), 20.0) << name;
    }
}

}  // namespace
