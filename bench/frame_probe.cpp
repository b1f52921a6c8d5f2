// A probe loaded into a running program with LD_PRELOAD: it notes, for every frame that
// reaches the window (each SDL_RenderPresent), the time and the CPU time the whole process
// has used so far, and at exit writes them to the file named by POKOTAN_FRAME_PROBE with the
// peak memory. The program itself is not changed, so the game and the plain SDL2 reference
// are measured the same way.
//
// The file: "first_present_unix_ns N", "first_present_thread_cpu_ns N" (the CPU time of the
// thread that showed the first frame, up to it), "peak_rss_kb N", then one
// "MONOTONIC_NS CPU_NS STEP" line a frame, STEP being the number of the step the frame showed
// (the steps taken so far, counting from 1). Beside it, a file of the same name with ".steps"
// added holds the MONOTONIC_NS of every step the game took, shown or not (each reads the
// keyboard once, through SDL_GetKeyboardState), so that a step taken without being shown is
// told from one that was. At the first frame a file of the same name with ".shown"
// added appears, for scripts that wait for the window to come alive; it holds the
// renderer the program chose as SDL's environment settings ("SDL_RENDER_DRIVER=software",
// and "SDL_FRAMEBUFFER_ACCELERATION=0" when the program set that), so that a reference
// program can be made to present the same way.
#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <sys/resource.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

long long Nanoseconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

struct Frame {
    long long monotonic;
    long long cpu;
    std::size_t step;
};

class Probe {
  public:
    Probe() {
        frames_.reserve(1 << 16);
        steps_.reserve(1 << 16);
    }
    ~Probe() { write(); }

    void presented(SDL_Renderer* renderer) {
        if (frames_.empty()) shown(renderer);
        frames_.push_back(
            {Nanoseconds(CLOCK_MONOTONIC), Nanoseconds(CLOCK_PROCESS_CPUTIME_ID), steps_.size()});
    }

    void stepped() { steps_.push_back(Nanoseconds(CLOCK_MONOTONIC)); }

  private:
    void shown(SDL_Renderer* renderer) {
        firstPresent_ = Nanoseconds(CLOCK_REALTIME);
        firstPresentThreadCpu_ = Nanoseconds(CLOCK_THREAD_CPUTIME_ID);
        const char* path = std::getenv("POKOTAN_FRAME_PROBE");
        if (!path) return;
        if (std::FILE* file = std::fopen((std::string(path) + ".shown").c_str(), "w")) {
            WriteRendererChoice(file, renderer);
            std::fclose(file);
        }
    }

    // Looked up in the program itself: the probe does not link SDL.
    static void WriteRendererChoice(std::FILE* file, SDL_Renderer* renderer) {
        using GetInfo = int (*)(SDL_Renderer*, SDL_RendererInfo*);
        using GetHint = const char* (*)(const char*);
        const auto getInfo = reinterpret_cast<GetInfo>(dlsym(RTLD_DEFAULT, "SDL_GetRendererInfo"));
        const auto getHint = reinterpret_cast<GetHint>(dlsym(RTLD_DEFAULT, "SDL_GetHint"));
        SDL_RendererInfo info{};
        if (getInfo && getInfo(renderer, &info) == 0 && info.name) {
            std::fprintf(file, "SDL_RENDER_DRIVER=%s\n", info.name);
        }
        const char* acceleration = getHint ? getHint(SDL_HINT_FRAMEBUFFER_ACCELERATION) : nullptr;
        if (acceleration) std::fprintf(file, "SDL_FRAMEBUFFER_ACCELERATION=%s\n", acceleration);
    }

    void write() const {
        const char* path = std::getenv("POKOTAN_FRAME_PROBE");
        if (!path) return;
        std::FILE* file = std::fopen(path, "w");
        if (!file) return;
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::fprintf(file, "first_present_unix_ns %lld\nfirst_present_thread_cpu_ns %lld\n",
                     firstPresent_, firstPresentThreadCpu_);
        std::fprintf(file, "peak_rss_kb %ld\n", usage.ru_maxrss);
        for (const Frame& frame : frames_) {
            std::fprintf(file, "%lld %lld %zu\n", frame.monotonic, frame.cpu, frame.step);
        }
        std::fclose(file);
        if (std::FILE* steps = std::fopen((std::string(path) + ".steps").c_str(), "w")) {
            for (const long long step : steps_) std::fprintf(steps, "%lld\n", step);
            std::fclose(steps);
        }
    }

    std::vector<Frame> frames_;
    std::vector<long long> steps_;
    long long firstPresent_ = 0;
    long long firstPresentThreadCpu_ = 0;
};

Probe probe;

}  // namespace

extern "C" void SDL_RenderPresent(SDL_Renderer* renderer) {
    using Present = void (*)(SDL_Renderer*);
    static const auto real = reinterpret_cast<Present>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
    real(renderer);
    probe.presented(renderer);
}

extern "C" const Uint8* SDL_GetKeyboardState(int* numkeys) {
    using Read = const Uint8* (*)(int*);
    static const auto real = reinterpret_cast<Read>(dlsym(RTLD_NEXT, "SDL_GetKeyboardState"));
    probe.stepped();
    return real(numkeys);
}
