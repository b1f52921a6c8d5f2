// pokotan-recording-game: the real game, for the window benchmarks. It plays exactly as the
// game does and also notes every frame's drawing calls; at its end it writes them to FILE, so
// that the plain SDL2 window program can present the very same frames. The recording costs one
// copy of each call, a few microseconds a frame, and its memory grows by about 20 MB a minute of
// play (some 90 calls a frame of 56 bytes each).
//
//   pokotan-recording-game FILE      (in the game's data folder)
#include <cstdio>
#include <vector>

#include "draw_list_file.h"
#include "shell/frame_loop.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: pokotan-recording-game FILE\n");
        return 2;
    }
    if (GameStart() != 0) return 1;
    DrawList list;
    for (bool running = true; running;) {
        // Room for as many calls as the frame before, so a frame's notes rarely reallocate.
        const std::size_t before = list.frames.empty() ? 0 : list.frames.back().size();
        std::vector<DrawCall>& calls = list.frames.emplace_back();
        calls.reserve(before + 8);
        RecordDraws(&calls);
        running = RunFrame();
    }
    RecordDraws(nullptr);
    list.frames.pop_back();  // the frame in which the game ended drew nothing more
    list.sheets = DrawnSheets();
    GameEnd();
    if (!WriteDrawList(argv[1], list)) {
        std::fprintf(stderr, "pokotan-recording-game: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
