// pokotan-plain-window: the plain SDL2 reference for the game's window. It opens a window of a
// whole multiple of 512 x 384 and presents the frames the game recorded, once each and in
// order: it paints each into a 512 x 384 target texture, scales that once to the window with
// nearest-neighbour sampling, presents, and sleeps out the rest of its 16 ms. The benchmark
// gives it the game's choice of renderer through SDL's own environment settings.
//
//   pokotan-plain-window DRAWLIST SCALE    (in the game's data folder)
#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "draw_list_file.h"
#include "plain/plain_draw.h"

namespace {

constexpr int kFrameWidth = 512;
constexpr int kFrameHeight = 384;
constexpr Uint64 kFrameMs = 16;

struct Window {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* frame = nullptr;

    ~Window() {
        if (frame) SDL_DestroyTexture(frame);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
    }
};

bool Open(Window& w, int scale) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    w.window = SDL_CreateWindow("plain SDL2", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                kFrameWidth * scale, kFrameHeight * scale, 0);
    if (!w.window) return false;
    w.renderer =
        SDL_CreateRenderer(w.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (!w.renderer) return false;
    w.frame = SDL_CreateTexture(w.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                kFrameWidth, kFrameHeight);
    return w.frame != nullptr;
}

void Present(const Window& w, int scale) {
    SDL_SetRenderTarget(w.renderer, nullptr);
    SDL_SetRenderDrawColor(w.renderer, 0, 0, 0, 255);
    SDL_RenderClear(w.renderer);
    const SDL_Rect target{0, 0, kFrameWidth * scale, kFrameHeight * scale};
    SDL_RenderCopy(w.renderer, w.frame, nullptr, &target);
    SDL_RenderPresent(w.renderer);
    SDL_SetRenderTarget(w.renderer, w.frame);
}

bool Closed() {
    SDL_Event event;
    bool closed = false;
    while (SDL_PollEvent(&event)) closed = closed || event.type == SDL_QUIT;
    return closed;
}

int Run(const DrawList& list, int scale) {
    Window w;
    if (!Open(w, scale)) {
        std::fprintf(stderr, "pokotan-plain-window: %s\n", SDL_GetError());
        return 1;
    }
    PlainSheets sheets(w.renderer, list.sheets);
    if (!sheets.ok()) return 1;
    SDL_SetRenderTarget(w.renderer, w.frame);
    Uint64 deadline = SDL_GetTicks64();
    for (std::size_t i = 0; i < list.frames.size() && !Closed(); ++i) {
        PaintCalls(w.renderer, sheets, list.frames[i]);
        Present(w, scale);
        deadline += kFrameMs;
        const Uint64 now = SDL_GetTicks64();
        if (deadline > now) SDL_Delay(static_cast<Uint32>(deadline - now));
        if (deadline < now) deadline = now;  // a late frame is not made up for
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: pokotan-plain-window DRAWLIST SCALE\n", stderr);
        return 2;
    }
    std::string error;
    const auto list = ReadDrawList(argv[1], error);
    if (!list || list->frames.empty()) {
        std::fprintf(stderr, "pokotan-plain-window: %s\n", list ? "no frames" : error.c_str());
        return 2;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "pokotan-plain-window: %s\n", SDL_GetError());
        return 1;
    }
    const int result = Run(*list, std::atoi(argv[2]));
    SDL_Quit();
    return result;
}
