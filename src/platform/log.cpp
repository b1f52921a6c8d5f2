#include "platform/log.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <deque>
#include <string>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#endif

#include "platform/backend.h"
#include "platform/frame.h"
#include "platform/log_font.h"

using platform::State;

namespace {

constexpr int kMaxLines = kFrameHeight / platform::kGlyphHeight;

std::deque<std::string>& lines() {
    static std::deque<std::string> state;  // the last one is still open for more text
    return state;
}

int GlyphWidth(char32_t code) { return platform::LogGlyphs()[platform::GlyphIndex(code)].width; }

void AddText(const std::string& text) {
    auto& log = lines();
    if (log.empty()) log.emplace_back();
    int openWidth =
        platform::TextWidth(log.back());  // kept up to date, so a long text costs no more
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t start = i;
        const char32_t code = platform::NextCodePoint(text, i);
        if (code == U'\n') {
            log.emplace_back();
            openWidth = 0;
        } else {
            // Long lines wrap at the right edge of the screen.
            const int width = GlyphWidth(code);
            if (openWidth + width > kFrameWidth) {
                log.emplace_back();
                openWidth = 0;
            }
            log.back().append(text, start, i - start);
            openWidth += width;
        }
        while (static_cast<int>(log.size()) > kMaxLines) log.pop_front();
    }
}

std::string Formatted(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(static_cast<std::size_t>(std::max(length, 0)), '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, args);
    return text;
}

void WriteConsoleLine(const std::string& text) {
    std::fprintf(stderr, "pokotan: %s\n", text.c_str());
}

// Without SDL's "INFO: " before every line: the priority says nothing to a player.
void SdlLogLine(void*, int, SDL_LogPriority, const char* message) { WriteConsoleLine(message); }

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
// A line of Wayland's client library, which SDL asks for a display even where there is none
// (then it says "error: XDG_RUNTIME_DIR is invalid or not set in the environment.").
void WaylandLogLine(const char* format, va_list args) {
    std::string text = Formatted(format, args);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    WriteConsoleLine("wayland: " + text);
}
#endif

// Wayland's client library writes its lines to standard error itself unless it is given a
// handler; SDL loads the library, so the handler is set through the same library here.
void SendWaylandLogToConsole() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    using SetHandler = void (*)(void (*)(const char*, va_list));
    void* wayland = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!wayland) return;
    if (const auto set = reinterpret_cast<SetHandler>(dlsym(wayland, "wl_log_set_handler_client")))
        set(WaylandLogLine);
#endif
}

}  // namespace

namespace platform {

void SendSdlLogToConsole() {
    SDL_LogSetOutputFunction(SdlLogLine, nullptr);
    SendWaylandLogToConsole();
}

const std::deque<std::string>& LogLines() { return lines(); }

}  // namespace platform

void LogToConsole(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = Formatted(format, args);
    va_end(args);
    WriteConsoleLine(text);
}

int printfDx(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = Formatted(format, args);
    va_end(args);
    const int length = static_cast<int>(text.size());
    std::fputs(text.c_str(), stderr);
    AddText(text);
    if (State().logListener) State().logListener(text);
    return length;
}

int clsDx() {
    lines().clear();
    return 0;
}
