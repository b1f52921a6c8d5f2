/*
 * Replays recorded drawing calls with bare SDL2. PlainSheets holds one texture per recorded sheet,
 * and PaintCalls dispatches each call by its kind to a clear, a textured copy or a rectangle.
 * PlainCanvas builds, in order, a 512 x 384 ARGB8888 surface, a software renderer on it, and the
 * sheets on that renderer; each step runs only if the one before it succeeded. It tears them down
 * in reverse, and pixel() reads the surface's result back.
 */
#include "plain/plain_draw.h"

#include <SDL2/SDL_image.h>

#include <algorithm>

namespace {

constexpr int kFrameWidth = 512;
constexpr int kFrameHeight = 384;

SDL_Texture* LoadTexture(SDL_Renderer* renderer, const DrawnSheet& sheet) {
    SDL_Surface* loaded = IMG_Load(sheet.file.c_str());
    if (!loaded) return nullptr;
    // Converting to ARGB8888 makes every pixel one Uint32, so a mirrored sheet can be flipped by
    // reversing each row in place. Rows are stepped by pitch because they may be padded.
    SDL_Surface* surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!surface) return nullptr;
    if (sheet.mirrored) {
        for (int y = 0; y < surface->h; ++y) {
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) +
                                                  y * surface->pitch);
            std::reverse(row, row + surface->w);
        }
    }
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
    SDL_FreeSurface(surface);
    return texture;
}

// Texture mods are set on every call because one texture serves calls with different values. Color
// is 0xRRGGBB: 0xFF8000 gives r 255, g 128, b 0.
void PaintPicture(SDL_Renderer* renderer, SDL_Texture* texture, const DrawCall& call) {
    SDL_SetTextureAlphaMod(texture, call.alpha);
    SDL_SetTextureColorMod(texture, (call.color >> 16) & 0xff, (call.color >> 8) & 0xff,
                           call.color & 0xff);
    SDL_SetTextureBlendMode(texture, call.blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    const SDL_Rect source{call.sourceX, call.sourceY, call.sourceW, call.sourceH};
    const SDL_FRect target{call.x, call.y, call.w, call.h};
    // Only an exact zero angle without mirroring takes the plain copy. Otherwise the rotation
    // turns about the target's centre, since no centre point is passed.
    if (call.degrees == 0.0 && !call.mirrored) {
        SDL_RenderCopyF(renderer, texture, &source, &target);
    } else {
        SDL_RenderCopyExF(renderer, texture, &source, &target, call.degrees, nullptr,
                          call.mirrored ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
    }
}

void PaintBox(SDL_Renderer* renderer, const DrawCall& call) {
    SDL_SetRenderDrawBlendMode(renderer, call.blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, (call.color >> 16) & 0xff, (call.color >> 8) & 0xff,
                           call.color & 0xff, call.alpha);
    // Float coordinates are truncated, e.g. x 10.7 becomes 10.
    const SDL_Rect box{static_cast<int>(call.x), static_cast<int>(call.y), static_cast<int>(call.w),
                       static_cast<int>(call.h)};
    if (call.kind == DrawCall::Kind::FilledBox) {
        SDL_RenderFillRect(renderer, &box);
    } else {
        SDL_RenderDrawRect(renderer, &box);
    }
}

}  // namespace

PlainSheets::PlainSheets(SDL_Renderer* renderer, const std::vector<DrawnSheet>& sheets) {
    for (const DrawnSheet& sheet : sheets) {
        SDL_Texture* texture = LoadTexture(renderer, sheet);
        if (!texture) {
            SDL_Log("cannot load %s: %s", sheet.file.c_str(), SDL_GetError());
            // A sheet that fails leaves ok_ false and is logged; loading goes on with the rest.
            ok_ = false;
            continue;
        }
        textures_.push_back(texture);
    }
}

PlainSheets::~PlainSheets() {
    for (SDL_Texture* texture : textures_) SDL_DestroyTexture(texture);
}

SDL_Texture* PlainSheets::texture(int sheet) const {
    if (sheet < 0 || sheet >= static_cast<int>(textures_.size())) return nullptr;
    return textures_[static_cast<std::size_t>(sheet)];
}

void PaintCalls(SDL_Renderer* renderer, const PlainSheets& sheets,
                std::span<const DrawCall> calls) {
    for (const DrawCall& call : calls) {
        switch (call.kind) {
            case DrawCall::Kind::Clear:
                // Clear always paints opaque black, whatever the call's color.
                SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
                SDL_RenderClear(renderer);
                break;
            case DrawCall::Kind::Picture:
                // An out-of-range sheet gives nullptr and the picture is skipped.
                if (SDL_Texture* texture = sheets.texture(call.sheet)) {
                    PaintPicture(renderer, texture, call);
                }
                break;
            case DrawCall::Kind::FilledBox:
            case DrawCall::Kind::Box: PaintBox(renderer, call); break;
        }
    }
}

PlainCanvas::PlainCanvas(const std::vector<DrawnSheet>& sheets) {
    surface_ =
        SDL_CreateRGBSurfaceWithFormat(0, kFrameWidth, kFrameHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface_) renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (renderer_) sheets_ = std::make_unique<PlainSheets>(renderer_, sheets);
}

PlainCanvas::~PlainCanvas() {
    // The textures belong to the renderer, so they go before it, and the renderer goes before the
    // surface it draws on.
    sheets_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
}

void PlainCanvas::paint(std::span<const DrawCall> calls) {
    // Requires ok(): sheets_ is dereferenced unchecked.
    PaintCalls(renderer_, *sheets_, calls);
    SDL_RenderFlush(renderer_);
}

std::uint32_t PlainCanvas::pixel(int x, int y) const {
    if (!surface_ || x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return 0;
    // pitch is in bytes, so the row is found in bytes before indexing by pixel. Out-of-range
    // points return 0.
    const auto* row = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch;
    return reinterpret_cast<const Uint32*>(row)[x];
}
