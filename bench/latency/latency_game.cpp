// pokotan-latency-game: the real game, for measuring how soon a key is answered. It plays as
// the game does, and notes the number of every frame in which the cat starts a jump. After each
// jump it turns the window's late start of frames off or on, so that presses measured with and
// without it alternate in the same run, on the same display.
//
//   pokotan-latency-game FILE      (in a game folder)
//
// FILE gets "jump FRAME LATE" for each jump (LATE 1: the frame started late) and "frames N".
// Frame N is the N-th call of the frame loop, the N-th step the frame probe notes; a step taken
// without being shown (a whole step behind its clock) has no flip of its own.
#include <cstdio>
#include <vector>

#include "common/handles.h"
#include "platform/headless.h"
#include "platform/system.h"
#include "shell/frame_loop.h"

namespace {

struct Jump {
    long frame;
    bool late;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: pokotan-latency-game FILE\n");
        return 2;
    }
    if (GameStart() != 0) return 1;
    long frame = 0;
    bool late = true;
    bool jumped = false;
    std::vector<Jump> jumps;
    SetSoundStartListener([&jumped](int handle) { jumped = jumped || handle == seJanp; });
    for (bool running = true; running;) {
        ++frame;
        running = RunFrame();
        if (!jumped) continue;
        jumps.push_back({frame, late});
        jumped = false;
        late = !late;
        SetLateInput(late ? 1 : 0);
    }
    SetSoundStartListener(nullptr);
    GameEnd();
    std::FILE* file = std::fopen(argv[1], "w");
    if (!file) return 1;
    for (const Jump& jump : jumps) std::fprintf(file, "jump %ld %d\n", jump.frame, jump.late);
    std::fprintf(file, "frames %ld\n", frame);
    std::fclose(file);
    return 0;
}
