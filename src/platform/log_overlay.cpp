#include "platform/log_overlay.h"

#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/log.h"
#include "platform/log_font.h"

namespace platform {

namespace {

struct Overlay {
    SDL_Texture* font = nullptr;
    std::vector<int> glyphLeft;  // x of each glyph of LogGlyphs() in the font texture
};

Overlay& overlay() {
    static Overlay state;
    return state;
}

SDL_Surface* BuildFontSurface(std::vector<int>& glyphLeft) {
    const std::span<const Glyph> glyphs = LogGlyphs();
    int width = 0;
    for (const Glyph& glyph : glyphs) {
        glyphLeft.push_back(width);
        width += glyph.width;
    }
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, width, kGlyphHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return nullptr;
    SDL_FillRect(surface, nullptr, 0);
    for (std::size_t g = 0; g < glyphs.size(); ++g) {
        for (int y = 0; y < kGlyphHeight; ++y) {
            auto* row = PixelRow(surface, y);
            for (int x = 0; x < glyphs[g].width; ++x) {
                if (glyphs[g].rows[y] & (0x8000 >> x)) row[glyphLeft[g] + x] = 0xffffffff;
            }
        }
    }
    return surface;
}

void DrawLine(const std::string& line, int top, Uint8 shade, int offset) {
    SDL_SetTextureColorMod(overlay().font, shade, shade, shade);
    int x = 2;
    for (std::size_t i = 0; i < line.size();) {
        const std::size_t g = GlyphIndex(NextCodePoint(line, i));
        const int width = LogGlyphs()[g].width;
        const SDL_Rect source{overlay().glyphLeft[g], 0, width, kGlyphHeight};
        const SDL_Rect target{x + offset, top + offset, width, kGlyphHeight};
        SDL_RenderCopy(State().renderer, overlay().font, &source, &target);
        x += width;
    }
}

}  // namespace

void InitLogOverlay() {
    auto& state = overlay();
    state.glyphLeft.clear();
    SDL_Surface* surface = BuildFontSurface(state.glyphLeft);
    if (!surface) return;
    state.font = SDL_CreateTextureFromSurface(State().renderer, surface);
    SDL_FreeSurface(surface);
    if (state.font) SDL_SetTextureBlendMode(state.font, SDL_BLENDMODE_BLEND);
}

void EndLogOverlay() {
    if (overlay().font) SDL_DestroyTexture(overlay().font);
    overlay().font = nullptr;
}

void DrawLogOverlay() {
    auto& state = overlay();
    const auto& lines = LogLines();
    if (!state.font || lines.empty()) return;
    SDL_SetTextureAlphaMod(state.font, 255);
    int top = 0;
    for (const std::string& line : lines) {
        DrawLine(line, top, 0, 1);
        DrawLine(line, top, 255, 0);
        top += kGlyphHeight;
    }
}

}  // namespace platform
