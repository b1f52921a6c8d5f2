#include "platform/log.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <deque>
#include <string>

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

}  // namespace

namespace platform {

void SendSdlLogToConsole() { SDL_LogSetOutputFunction(SdlLogLine, nullptr); }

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
