// Sounds with several playback buffers each.
#pragma once

constexpr int DX_PLAYTYPE_BACK = 1;
constexpr int DX_PLAYTYPE_LOOP = 3;

// Loads a WAV or MP3 file with `bufferNum` playback buffers (a sound can overlap itself that
// many times). Returns the handle, or -1 when the file cannot be read or is not a sound. The
// sound is decoded in the background and its first use waits for that; one whose decoding
// fails after a good header stays silent and says so on the log.
int LoadSoundMemBase(const char* file, int bufferNum, int unionHandle = -1);
int ChangeVolumeSoundMem(int volume, int handle);  // 0 silent .. 255 full
// Plays on the next buffer in turn. topPositionFlag 1: from the start; 0: from where the
// previous buffer stood (continues a stopped sound), and nothing if the next buffer still plays.
int PlaySoundMem(int handle, int playType, int topPositionFlag = 1);
int StopSoundMem(int handle);  // stops every buffer, keeping their positions

// The player's volumes over the game's own: each sound plays at the volume the game gives it
// times its group's share, in tenths (0..10, 10 by default), and at none while muted.
enum class SoundGroup { kEffects, kMusic };
void SetSoundGroup(int handle, SoundGroup group);  // a sound is an effect until told
void SetPlayerVolumes(int musicTenths, int effectsTenths, bool muted);
