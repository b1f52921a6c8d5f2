#include "platform/audio.h"

#include <SDL2/SDL_mixer.h>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/log.h"
#include "platform/mp3_gapless.h"
#include "platform/system.h"

using platform::State;

namespace {

constexpr int kMixFrequency = 44100;

// One playback buffer. In the window mode it is a mixer channel; in the headless mode its
// progress is kept by the clock, so a replay knows what is playing without a sound device.
struct Buffer {
    enum class Mode { Idle, Playing, Paused } mode = Mode::Idle;
    int channel = -1;
    bool loop = false;
    int startedAt = 0;  // headless: clock at the (virtual) start of the sound
    int pausedAt = 0;   // headless: position in milliseconds when stopped
};

struct Sound {
    std::string file;
    std::future<Mix_Chunk*> decoding;  // until the sound is first used
    Mix_Chunk* chunk = nullptr;
    int lengthMs = 0;
    int volume = 255;
    SoundGroup group = SoundGroup::kEffects;
    std::vector<Buffer> buffers;
    int next = 0;   // buffer the next play takes
    int last = -1;  // buffer the previous play took
};

constexpr int kFullShare = 10;  // tenths

struct PlayerVolumes {
    int musicTenths = kFullShare;
    int effectsTenths = kFullShare;
    bool muted = false;
};

struct Audio {
    bool deviceOpen = false;
    PlayerVolumes player;
    int channelCount = 0;
    std::vector<std::unique_ptr<Sound>> sounds;  // handle h is sounds[h - 1]
};

Audio& audio() {
    static Audio state;
    return state;
}

bool RealPlayback() { return audio().deviceOpen && State().mode->PlaysSound(); }

int ChunkLengthMs(const Mix_Chunk* chunk);

// Decoding the stage tune takes about as long as loading all the pictures, so every sound is
// decoded on a worker of its own while the start-up goes on; the sound's first use waits for
// its worker.
void FinishDecoding(Sound& sound) {
    if (!sound.decoding.valid()) return;
    sound.chunk = sound.decoding.get();
    if (sound.chunk) {
        sound.lengthMs = ChunkLengthMs(sound.chunk);
    } else {
        printfDx("cannot decode the sound %s; it stays silent\n", sound.file.c_str());
    }
}

// The first bytes of a file, where an MP3's LAME tag lies.
std::vector<std::uint8_t> FileHead(const std::string& file) {
    constexpr std::size_t kHeadBytes = 4096;
    std::vector<std::uint8_t> head(kHeadBytes);
    SDL_RWops* stream = SDL_RWFromFile(file.c_str(), "rb");
    head.resize(stream ? SDL_RWread(stream, head.data(), 1, head.size()) : 0);
    if (stream) SDL_RWclose(stream);
    return head;
}

// Takes off what a decoder that ignores lame's tag left around an MP3's sound (see
// mp3_gapless.h), so that a tune loops without a gap and an effect starts at once. The chunk
// holds the sound at the mixer's rate, the tag counts at the file's.
void TrimEncoderPadding(Mix_Chunk& chunk, const std::string& file) {
    const auto tag = ReadLameTag(FileHead(file));
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    if (!tag || !Mix_QuerySpec(&frequency, &format, &channels)) return;
    const std::int64_t frameBytes =
        static_cast<std::int64_t>(channels) * (SDL_AUDIO_BITSIZE(format) / 8);
    const std::int64_t chunkFrames = chunk.alen / frameBytes;
    const double toChunk = static_cast<double>(frequency) / tag->sampleRate;
    // Samples at the file's rate, counted at the chunk's.
    const auto atChunkRate = [toChunk](std::int64_t samples) {
        return std::llround(static_cast<double>(samples) * toChunk);
    };
    const SampleTrim trim =
        GaplessTrim(std::llround(static_cast<double>(chunkFrames) / toChunk), *tag);
    if (trim == SampleTrim{}) return;
    const std::int64_t front = std::min<std::int64_t>(atChunkRate(trim.front), chunkFrames);
    const std::int64_t kept =
        std::min<std::int64_t>(atChunkRate(tag->SoundSamples()), chunkFrames - front);
    std::memmove(chunk.abuf, chunk.abuf + front * frameBytes,
                 static_cast<std::size_t>(kept * frameBytes));
    chunk.alen = static_cast<Uint32>(kept * frameBytes);
}

std::future<Mix_Chunk*> StartDecoding(const std::string& file) {
    return platform::RunOnWorker([file] {
        Mix_Chunk* chunk = Mix_LoadWAV(file.c_str());
        if (chunk) TrimEncoderPadding(*chunk, file);
        return chunk;
    });
}

bool FileExists(const char* file) {
    SDL_RWops* probe = SDL_RWFromFile(file, "rb");
    if (probe) SDL_RWclose(probe);
    return probe != nullptr;
}

// Opening the file as a stream reads only its header: a file that is not a sound at all is
// refused at once, before its full decode is handed to a worker. The kind of sound is told by
// its content, not its name, as the full decode tells it (the web page packs its long effects
// as MP3 under their .wav names).
bool Decodable(const char* file) {
    SDL_RWops* stream = SDL_RWFromFile(file, "rb");
    Mix_Music* header = stream ? Mix_LoadMUS_RW(stream, 1) : nullptr;
    if (header) Mix_FreeMusic(header);
    return header != nullptr;
}

// The sound of a handle, whether or not it is decoded yet; nothing for a handle of none.
Sound* SoundAt(int handle) {
    auto& sounds = audio().sounds;
    if (handle < 1 || handle > static_cast<int>(sounds.size())) return nullptr;
    return sounds[static_cast<std::size_t>(handle - 1)].get();
}

// The sound of a handle, ready to play: its first use waits for its decoding.
Sound* SoundOf(int handle) {
    Sound* sound = SoundAt(handle);
    if (sound) FinishDecoding(*sound);
    return sound;
}

int ChunkLengthMs(const Mix_Chunk* chunk) {
    int frequency = kMixFrequency;
    Uint16 format = AUDIO_S16SYS;
    int channels = 2;
    Mix_QuerySpec(&frequency, &format, &channels);
    const int bytesPerSecond = frequency * channels * (SDL_AUDIO_BITSIZE(format) / 8);
    return bytesPerSecond > 0 ? static_cast<int>(1000.0 * chunk->alen / bytesPerSecond) : 0;
}

int HeadlessPosition(const Sound& sound, const Buffer& buffer) {
    const int elapsed = GetNowCount() - buffer.startedAt;
    if (buffer.loop && sound.lengthMs > 0) return elapsed % sound.lengthMs;
    return elapsed;
}

bool IsPlaying(const Sound& sound, const Buffer& buffer) {
    if (buffer.mode != Buffer::Mode::Playing) return false;
    if (RealPlayback()) return Mix_Playing(buffer.channel) && !Mix_Paused(buffer.channel);
    return buffer.loop || GetNowCount() - buffer.startedAt < sound.lengthMs;
}

// The game's volume for the sound, times the player's share for its group.
int MixVolume(const Sound& sound) {
    const auto& player = audio().player;
    if (player.muted) return 0;
    const int share = sound.group == SoundGroup::kMusic ? player.musicTenths : player.effectsTenths;
    return sound.volume * MIX_MAX_VOLUME * share / (255 * kFullShare);
}

void ApplyVolume(const Sound& sound) {
    if (!RealPlayback()) return;
    for (const Buffer& buffer : sound.buffers) Mix_Volume(buffer.channel, MixVolume(sound));
}

void StartFromBeginning(Sound& sound, Buffer& buffer, bool loop) {
    buffer.mode = Buffer::Mode::Playing;
    buffer.loop = loop;
    buffer.startedAt = GetNowCount();
    if (!RealPlayback() || !sound.chunk) return;
    Mix_HaltChannel(buffer.channel);
    Mix_Volume(buffer.channel, MixVolume(sound));
    Mix_PlayChannel(buffer.channel, sound.chunk, loop ? -1 : 0);
}

// The stopped previous buffer goes on where it stood, now as the buffer in turn.
void ContinueFrom(Sound& sound, Buffer& buffer, Buffer& previous) {
    std::swap(buffer, previous);
    buffer.mode = Buffer::Mode::Playing;
    buffer.startedAt = GetNowCount() - buffer.pausedAt;
    if (!RealPlayback()) return;
    Mix_Volume(buffer.channel, MixVolume(sound));
    Mix_Resume(buffer.channel);
}

void Pause(const Sound& sound, Buffer& buffer) {
    if (!IsPlaying(sound, buffer)) return;
    buffer.pausedAt = HeadlessPosition(sound, buffer);
    buffer.mode = Buffer::Mode::Paused;
    if (RealPlayback()) Mix_Pause(buffer.channel);
}

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
extern "C" void DropAlsaMessage(const char*, int, const char*, int, const char*, ...) {}
#endif

// ALSA's library writes a line to standard error for each step of a failed open (nine when
// there is no sound card); the game says it once, in its own words, when no device opens.
// SDL loads the library itself, so its handler is set through the same library here.
void QuietenAlsa() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa) return;
    if (const auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
        set(DropAlsaMessage);
#endif
}

}  // namespace

namespace platform {

void InitAudio() {
    auto& state = audio();
    state.deviceOpen = false;
    if (State().mode->RulesOnly()) return;  // sounds are only looked for
    QuietenAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 ||
        Mix_OpenAudio(kMixFrequency, AUDIO_S16SYS, 2, 1024) != 0) {
        SDL_Log("no sound: the audio device cannot be opened (%s); the game runs silent",
                SDL_GetError());
        return;
    }
    state.deviceOpen = true;
    state.channelCount = 0;
    Mix_AllocateChannels(0);
}

void EndAudio() {
    auto& state = audio();
    if (state.deviceOpen) Mix_HaltChannel(-1);
    for (auto& sound : state.sounds) {
        FinishDecoding(*sound);
        if (sound->chunk) Mix_FreeChunk(sound->chunk);
    }
    state.sounds.clear();
    if (state.deviceOpen) Mix_CloseAudio();
    state.deviceOpen = false;
    state.channelCount = 0;
}

}  // namespace platform

int LoadSoundMemBase(const char* file, int bufferNum, int) {
    auto& state = audio();
    if (state.deviceOpen ? !Decodable(file) : !FileExists(file)) return -1;
    auto sound = std::make_unique<Sound>();
    sound->file = file;
    if (state.deviceOpen) sound->decoding = StartDecoding(sound->file);
    sound->buffers.resize(static_cast<std::size_t>(std::max(bufferNum, 1)));
    for (Buffer& buffer : sound->buffers) buffer.channel = state.channelCount++;
    if (state.deviceOpen) Mix_AllocateChannels(state.channelCount);
    state.sounds.push_back(std::move(sound));
    return static_cast<int>(state.sounds.size());
}

int ChangeVolumeSoundMem(int volume, int handle) {
    Sound* sound = SoundOf(handle);
    if (!sound) return -1;
    sound->volume = std::clamp(volume, 0, 255);
    ApplyVolume(*sound);
    return 0;
}

int PlaySoundMem(int handle, int playType, int topPositionFlag) {
    Sound* sound = SoundOf(handle);
    if (!sound) return -1;
    auto& buffers = sound->buffers;
    Buffer& buffer = buffers[static_cast<std::size_t>(sound->next)];
    if (!topPositionFlag && IsPlaying(*sound, buffer)) return 0;
    Buffer* previous = sound->last >= 0 ? &buffers[static_cast<std::size_t>(sound->last)] : nullptr;
    if (!topPositionFlag && previous && previous != &buffer &&
        previous->mode == Buffer::Mode::Paused) {
        ContinueFrom(*sound, buffer, *previous);
    } else {
        StartFromBeginning(*sound, buffer, playType == DX_PLAYTYPE_LOOP);
    }
    sound->last = sound->next;
    sound->next = (sound->next + 1) % static_cast<int>(buffers.size());
    if (State().soundListener) State().soundListener(handle);
    return 0;
}

int StopSoundMem(int handle) {
    Sound* sound = SoundOf(handle);
    if (!sound) return -1;
    for (Buffer& buffer : sound->buffers) Pause(*sound, buffer);
    return 0;
}

void SetSoundGroup(int handle, SoundGroup group) {
    if (Sound* sound = SoundAt(handle)) {
        sound->group = group;
        ApplyVolume(*sound);
    }
}

void SetPlayerVolumes(int musicTenths, int effectsTenths, bool muted) {
    auto& state = audio();
    state.player = {std::clamp(musicTenths, 0, kFullShare),
                    std::clamp(effectsTenths, 0, kFullShare), muted};
    for (const auto& sound : state.sounds) ApplyVolume(*sound);
}
