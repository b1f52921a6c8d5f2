#include "platform/log.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/graphics.h"

using platform::State;

namespace {

struct Glyph {
    char32_t code;
    int width;
    std::uint16_t rows[16];
};

constexpr Glyph kGlyphs[] = {
#include "platform/log_font.inc"
};

constexpr int kLineHeight = 16;
constexpr int kMaxLines = kFrameHeight / kLineHeight;

struct Log {
    std::deque<std::string> lines;  // the last one is still open for more text
    SDL_Texture* font = nullptr;
    std::vector<int> glyphLeft;  // x of each glyph of kGlyphs in the font texture
};

Log& log() {
    static Log state;
    return state;
}

// Decodes one UTF-8 character at text[i] and moves i past it; a broken byte reads as U+FFFD.
char32_t NextCodePoint(const std::string& text, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    int length = lead < 0x80           ? 1
                 : (lead >> 5) == 0x6  ? 2
                 : (lead >> 4) == 0xe  ? 3
                 : (lead >> 3) == 0x1e ? 4
                                       : 0;
    if (length == 0 || i + static_cast<std::size_t>(length) > text.size()) {
        ++i;
        return 0xfffd;
    }
    char32_t code = length == 1 ? lead : lead & (0x7f >> length);
    for (int k = 1; k < length; ++k) code = (code << 6) | (byte(i + k) & 0x3f);
    i += static_cast<std::size_t>(length);
    return code;
}

// The glyph of a character; characters the font does not hold show as '?'.
std::size_t GlyphIndex(char32_t code) {
    const auto* end = std::end(kGlyphs);
    const auto* found = std::lower_bound(std::begin(kGlyphs), end, code,
                                         [](const Glyph& g, char32_t c) { return g.code < c; });
    if (found == end || found->code != code) return GlyphIndex(U'?');
    return static_cast<std::size_t>(found - std::begin(kGlyphs));
}

int LineWidth(const std::string& line) {
    int width = 0;
    for (std::size_t i = 0; i < line.size();)
        width += kGlyphs[GlyphIndex(NextCodePoint(line, i))].width;
    return width;
}

void AddText(const std::string& text) {
    auto& lines = log().lines;
    if (lines.empty()) lines.emplace_back();
    int openWidth = LineWidth(lines.back());  // kept up to date, so a long text costs no more
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t start = i;
        const char32_t code = NextCodePoint(text, i);
        if (code == U'\n') {
            lines.emplace_back();
            openWidth = 0;
        } else {
            // Long lines wrap at the right edge of the screen.
            const int width = kGlyphs[GlyphIndex(code)].width;
            if (openWidth + width > kFrameWidth) {
                lines.emplace_back();
                openWidth = 0;
            }
            lines.back().append(text, start, i - start);
            openWidth += width;
        }
        while (static_cast<int>(lines.size()) > kMaxLines) lines.pop_front();
    }
}

SDL_Surface* BuildFontSurface(std::vector<int>& glyphLeft) {
    int width = 0;
    for (const Glyph& glyph : kGlyphs) {
        glyphLeft.push_back(width);
        width += glyph.width;
    }
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, width, kLineHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return nullptr;
    SDL_FillRect(surface, nullptr, 0);
    for (std::size_t g = 0; g < std::size(kGlyphs); ++g) {
        for (int y = 0; y < kLineHeight; ++y) {
            auto* row = platform::PixelRow(surface, y);
            for (int x = 0; x < kGlyphs[g].width; ++x) {
                if (kGlyphs[g].rows[y] & (0x8000 >> x)) row[glyphLeft[g] + x] = 0xffffffff;
            }
        }
    }
    return surface;
}

void DrawLine(const std::string& line, int top, Uint8 shade, int offset) {
    SDL_SetTextureColorMod(log().font, shade, shade, shade);
    int x = 2;
    for (std::size_t i = 0; i < line.size();) {
        const std::size_t g = GlyphIndex(NextCodePoint(line, i));
        const SDL_Rect source{log().glyphLeft[g], 0, kGlyphs[g].width, kLineHeight};
        const SDL_Rect target{x + offset, top + offset, kGlyphs[g].width, kLineHeight};
        SDL_RenderCopy(State().renderer, log().font, &source, &target);
        x += kGlyphs[g].width;
    }
}

}  // namespace

namespace platform {

void InitLogFont() {
    auto& state = log();
    state.glyphLeft.clear();
    SDL_Surface* surface = BuildFontSurface(state.glyphLeft);
    if (!surface) return;
    state.font = SDL_CreateTextureFromSurface(State().renderer, surface);
    SDL_FreeSurface(surface);
    if (state.font) SDL_SetTextureBlendMode(state.font, SDL_BLENDMODE_BLEND);
}

void EndLog() {
    if (log().font) SDL_DestroyTexture(log().font);
    log().font = nullptr;
    log().lines.clear();
}

// White text with a dark shadow, readable over any picture.
void DrawLogOverlay() {
    auto& state = log();
    if (!state.font || state.lines.empty()) return;
    SDL_SetTextureAlphaMod(state.font, 255);
    int top = 0;
    for (const std::string& line : state.lines) {
        DrawLine(line, top, 0, 1);
        DrawLine(line, top, 255, 0);
        top += kLineHeight;
    }
}

}  // namespace platform

namespace {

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
    log().lines.clear();
    return 0;
}
