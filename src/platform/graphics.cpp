#include "platform/graphics.h"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/backend.h"
#include "platform/draw_record.h"
#include "platform/headless.h"
#include "platform/log.h"

using platform::kScreenHeight;
using platform::kScreenWidth;
using platform::State;

namespace {

struct Cell {
    SDL_Texture* texture;
    SDL_Rect source;
    int sheet;  // index into Images::sheets
};

struct Images {
    std::vector<SDL_Texture*> textures;
    std::vector<Cell> cells;                  // handle h is cells[h - 1]
    std::vector<DrawnSheet> sheets;           // what each texture was loaded from
    std::vector<DrawCall>* record = nullptr;  // headless: where the drawing calls go
    int blendMode = DX_BLENDMODE_NOBLEND;
    int blendParam = 0;
};

Images& images() {
    static Images state;
    return state;
}

const Cell* CellOf(int handle) {
    const auto& cells = images().cells;
    if (handle < 1 || handle > static_cast<int>(cells.size())) return nullptr;
    return &cells[static_cast<std::size_t>(handle - 1)];
}

Uint8 CurrentAlpha() {
    const auto& state = images();
    return state.blendMode == DX_BLENDMODE_ALPHA ? static_cast<Uint8>(state.blendParam) : 255;
}

void CreateHeadlessRenderer() {
    auto& state = State();
    state.surface = SDL_CreateRGBSurfaceWithFormat(0, kScreenWidth, kScreenHeight, 32,
                                                   SDL_PIXELFORMAT_ARGB8888);
    if (state.surface) state.renderer = SDL_CreateSoftwareRenderer(state.surface);
}

void SwapRedAndBlue(SDL_Surface* surface) {
    for (int y = 0; y < surface->h; ++y) {
        auto* row = platform::PixelRow(surface, y);
        for (Uint32* pixel = row; pixel != row + surface->w; ++pixel) {
            const Uint32 p = *pixel;
            *pixel = (p & 0xff00ff00u) | ((p >> 16) & 0xffu) | ((p & 0xffu) << 16);
        }
    }
}

// A sheet's pixels in the frame's format. Picture files with alpha load as RGBA bytes: their
// red and blue are swapped in place and the same memory is read as ARGB, rather than converted
// into a second copy (for the background sheet a fresh 14 MB and a pass over it at start-up).
class SheetPixels {
public:
    explicit SheetPixels(const char* file) : owner_(IMG_Load(file)) {
        if (!owner_) return;
        const Uint32 format = owner_->format->format;
        if (format == SDL_PIXELFORMAT_ARGB8888) {
            view_ = owner_;
        } else if (format == SDL_PIXELFORMAT_ABGR8888) {
            SwapRedAndBlue(owner_);
            view_ = SDL_CreateRGBSurfaceWithFormatFrom(owner_->pixels, owner_->w, owner_->h, 32,
                                                       owner_->pitch, SDL_PIXELFORMAT_ARGB8888);
        } else {
            view_ = SDL_ConvertSurfaceFormat(owner_, SDL_PIXELFORMAT_ARGB8888, 0);
        }
    }
    ~SheetPixels() {
        if (view_ && view_ != owner_) SDL_FreeSurface(view_);
        if (owner_) SDL_FreeSurface(owner_);
    }
    SheetPixels(const SheetPixels&) = delete;
    SheetPixels& operator=(const SheetPixels&) = delete;

    SDL_Surface* surface() const { return view_; }  // nullptr when the file cannot be used

private:
    SDL_Surface* owner_;
    SDL_Surface* view_ = nullptr;
};

void MirrorRows(SDL_Surface* surface) {
    for (int y = 0; y < surface->h; ++y) {
        auto* row = platform::PixelRow(surface, y);
        std::reverse(row, row + surface->w);
    }
}

int LoadSheet(const char* file, int allNum, int xNum, int yNum, int xSize, int ySize,
              int* handles, bool mirrored) {
    std::fill(handles, handles + std::max(allNum, 0), -1);
    auto& state = State();
    if (!state.renderer || allNum <= 0 || xNum <= 0 || yNum <= 0 || xSize <= 0 || ySize <= 0 ||
        allNum > xNum * yNum) {
        return -1;
    }
    const SheetPixels pixels(file);
    SDL_Surface* surface = pixels.surface();
    if (!surface) return -1;
    if (surface->w < xNum * xSize || surface->h < yNum * ySize) {
        SDL_SetError("the picture is smaller than its %d x %d cells", xNum, yNum);
        return -1;
    }
    if (mirrored) MirrorRows(surface);
    SDL_Texture* texture = SDL_CreateTextureFromSurface(state.renderer, surface);
    const int width = surface->w;
    if (!texture) return -1;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    images().textures.push_back(texture);
    images().sheets.push_back({file, mirrored});
    const int sheet = static_cast<int>(images().sheets.size()) - 1;
    for (int i = 0; i < allNum; ++i) {
        const int column = i % xNum;
        const int left = mirrored ? width - (column + 1) * xSize : column * xSize;
        images().cells.push_back({texture, {left, (i / xNum) * ySize, xSize, ySize}, sheet});
        handles[i] = static_cast<int>(images().cells.size());
    }
    return 0;
}

bool Drawing() { return State().drawing && State().renderer; }

void PrepareTexture(SDL_Texture* texture, int transFlag) {
    SDL_SetTextureAlphaMod(texture, CurrentAlpha());
    SDL_SetTextureBlendMode(texture, transFlag ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
}

void Record(const DrawCall& call) {
    if (images().record) images().record->push_back(call);
}

void RecordPicture(const Cell& cell, const SDL_FRect& target, double degrees, int turnFlag,
                   int transFlag) {
    if (!images().record) return;
    DrawCall call;
    call.kind = DrawCall::Kind::Picture;
    call.sheet = cell.sheet;
    call.sourceX = cell.source.x;
    call.sourceY = cell.source.y;
    call.sourceW = cell.source.w;
    call.sourceH = cell.source.h;
    call.x = target.x;
    call.y = target.y;
    call.w = target.w;
    call.h = target.h;
    call.degrees = degrees;
    call.mirrored = turnFlag != 0;
    call.blend = transFlag != 0;
    call.alpha = CurrentAlpha();
    Record(call);
}

void RecordBox(const SDL_Rect& box, bool filled, bool blend, unsigned color) {
    if (!images().record) return;
    DrawCall call;
    call.kind = filled ? DrawCall::Kind::FilledBox : DrawCall::Kind::Box;
    call.x = static_cast<float>(box.x);
    call.y = static_cast<float>(box.y);
    call.w = static_cast<float>(box.w);
    call.h = static_cast<float>(box.h);
    call.blend = blend;
    call.alpha = CurrentAlpha();
    call.color = color & 0xffffffu;
    Record(call);
}

}  // namespace

namespace platform {

void InitGraphics() {
    if (State().headless) {
        CreateHeadlessRenderer();
    } else {
        platform::CreateWindowRenderer();
    }
    images().blendMode = DX_BLENDMODE_NOBLEND;
    images().blendParam = 0;
}

void EndGraphics() {
    auto& state = State();
    for (SDL_Texture* texture : images().textures) SDL_DestroyTexture(texture);
    images().textures.clear();
    images().cells.clear();
    images().sheets.clear();
    images().record = nullptr;
    if (state.frame) SDL_DestroyTexture(state.frame);
    if (state.renderer) SDL_DestroyRenderer(state.renderer);
    if (state.window) SDL_DestroyWindow(state.window);
    if (state.surface) SDL_FreeSurface(state.surface);
    state.frame = nullptr;
    state.renderer = nullptr;
    state.window = nullptr;
    state.surface = nullptr;
}

}  // namespace platform

int LoadDivGraph(const char* file, int allNum, int xNum, int yNum, int xSize, int ySize,
                 int* handleBuf, int) {
    return LoadSheet(file, allNum, xNum, yNum, xSize, ySize, handleBuf, false);
}

int LoadReverseDivGraph(const char* file, int allNum, int xNum, int yNum, int xSize, int ySize,
                        int* handleBuf, int) {
    return LoadSheet(file, allNum, xNum, yNum, xSize, ySize, handleBuf, true);
}

int DrawGraphF(float x, float y, int handle, int transFlag) {
    const Cell* cell = CellOf(handle);
    if (!cell) return -1;
    if (!Drawing()) return 0;
    PrepareTexture(cell->texture, transFlag);
    const SDL_FRect target{x, y, static_cast<float>(cell->source.w),
                           static_cast<float>(cell->source.h)};
    RecordPicture(*cell, target, 0.0, 0, transFlag);
    return SDL_RenderCopyF(State().renderer, cell->texture, &cell->source, &target);
}

int DrawRotaGraphF(float x, float y, double exRate, double angle, int handle, int transFlag,
                   int turnFlag) {
    const Cell* cell = CellOf(handle);
    if (!cell) return -1;
    if (!Drawing()) return 0;
    PrepareTexture(cell->texture, transFlag);
    const float width = static_cast<float>(cell->source.w * exRate);
    const float height = static_cast<float>(cell->source.h * exRate);
    const SDL_FRect target{x - width / 2, y - height / 2, width, height};
    const double degrees = angle * 180.0 / M_PI;
    RecordPicture(*cell, target, degrees, turnFlag, transFlag);
    if (angle == 0.0 && !turnFlag) {
        return SDL_RenderCopyF(State().renderer, cell->texture, &cell->source, &target);
    }
    return SDL_RenderCopyExF(State().renderer, cell->texture, &cell->source, &target, degrees,
                             nullptr, turnFlag ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
}

int SetDrawBlendMode(int blendMode, int param) {
    images().blendMode = blendMode;
    images().blendParam = std::clamp(param, 0, 255);
    return 0;
}

unsigned GetColor(int red, int green, int blue) {
    return (static_cast<unsigned>(std::clamp(red, 0, 255)) << 16) |
           (static_cast<unsigned>(std::clamp(green, 0, 255)) << 8) |
           static_cast<unsigned>(std::clamp(blue, 0, 255));
}

int DrawBox(int x1, int y1, int x2, int y2, unsigned color, int fillFlag) {
    if (!Drawing()) return 0;
    SDL_Renderer* renderer = State().renderer;
    const bool blend = images().blendMode == DX_BLENDMODE_ALPHA;
    SDL_SetRenderDrawBlendMode(renderer, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, (color >> 16) & 0xff, (color >> 8) & 0xff, color & 0xff,
                           CurrentAlpha());
    const SDL_Rect box{x1, y1, x2 - x1, y2 - y1};
    RecordBox(box, fillFlag != 0, blend, color);
    return fillFlag ? SDL_RenderFillRect(renderer, &box) : SDL_RenderDrawRect(renderer, &box);
}

int ClearDrawScreen(const void*) {
    auto& state = State();
    if (!state.renderer) return -1;
    if (!state.drawing) return 0;
    Record(DrawCall{});
    SDL_SetRenderDrawColor(state.renderer, 0, 0, 0, 255);
    return SDL_RenderClear(state.renderer) == 0 ? 0 : -1;
}

int ScreenFlip() {
    auto& state = State();
    if (!state.renderer) return -1;
    if (!state.drawing) return 0;
    platform::DrawLogOverlay();
    if (state.headless) {
        SDL_RenderFlush(state.renderer);  // the picture must be complete for readers
        return 0;
    }
    platform::PresentWindow();
    platform::PaceFlip();
    return 0;
}

std::uint32_t HeadlessPixel(int x, int y) {
    const SDL_Surface* surface = State().surface;
    if (!surface || x < 0 || y < 0 || x >= surface->w || y >= surface->h) return 0;
    return platform::PixelRow(surface, y)[x];
}

bool HeadlessSavePng(const std::string& path) {
    return State().surface && IMG_SavePNG(State().surface, path.c_str()) == 0;
}

void HeadlessRecordDraws(std::vector<DrawCall>* calls) {
    images().record = State().headless ? calls : nullptr;
}

std::vector<DrawnSheet> HeadlessDrawnSheets() {
    return images().sheets;
}
