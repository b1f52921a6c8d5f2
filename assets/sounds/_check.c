/* Decodes sound files exactly the way the game loads them (SDL2_mixer's Mix_LoadWAV on a
 * 44100 Hz, 16-bit, stereo device) and dumps each chunk's samples as raw interleaved s16 stereo,
 * so _verify.py can measure what the player will actually hear.
 *
 *   gcc assets/sounds/_check.c -o /tmp/oto_check $(pkg-config --cflags --libs sdl2 SDL2_mixer)
 *   /tmp/oto_check data/oto/piano.mp3 /tmp/piano.raw [more input/output pairs...]
 *
 * Prints one line per file: the path and its length in sample frames. Exits non-zero if any
 * file fails to load or to be written. Not part of the build.
 */
#include <SDL.h>
#include <SDL_mixer.h>
#include <stdio.h>

int main(int argc, char **argv)
{
    if (argc < 3 || argc % 2 == 0) {
        fprintf(stderr, "usage: %s IN OUT.raw [IN OUT.raw ...]\n", argv[0]);
        return 2;
    }
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_AUDIO) != 0) {
        fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        fprintf(stderr, "Mix_OpenAudio: %s\n", Mix_GetError());
        return 1;
    }
    int freq = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&freq, &format, &channels);
    if (freq != 44100 || format != AUDIO_S16SYS || channels != 2) {
        fprintf(stderr, "device opened as %d Hz, format 0x%x, %d channels\n", freq, format,
                channels);
        return 1;
    }
    int status = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        Mix_Chunk *chunk = Mix_LoadWAV(argv[i]);
        if (!chunk) {
            fprintf(stderr, "%s: %s\n", argv[i], Mix_GetError());
            status = 1;
            continue;
        }
        FILE *out = fopen(argv[i + 1], "wb");
        if (!out || fwrite(chunk->abuf, 1, chunk->alen, out) != chunk->alen) {
            fprintf(stderr, "%s: cannot write\n", argv[i + 1]);
            status = 1;
        }
        if (out)
            fclose(out);
        printf("%s %u\n", argv[i], chunk->alen / 4u);
        Mix_FreeChunk(chunk);
    }
    Mix_CloseAudio();
    SDL_Quit();
    return status;
}
