#include "platform/graphics.h"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/draw_record.h"
#include "platform/log.h"
#include "platform/log_overlay.h"

using platform::State;

namespace {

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

// A loaded sheet. Its pixels are decoded on a worker while the start-up goes on; the texture is
// made when one of its cells is first drawn, which waits for the worker if it is still busy.
struct Sheet {
    std::future<std::unique_ptr<SheetPixels>> decoding;
    SDL_Texture* texture = nullptr;
    bool unusable = false;  // the file's pixels could not be decoded after all
};

struct Cell {
    SDL_Rect source;
    int sheet;  // index into Images::sheets and Images::loaded
};

struct Images {
    std::vector<Sheet> loaded;
    std::vector<Cell> cells;                  // handle h is cells[h - 1]
    std::vector<DrawnSheet> sheets;           // what each sheet was loaded from
    std::vector<DrawCall>* record = nullptr;  // where the drawing calls go, when noted
    int blendMode = DX_BLENDMODE_NOBLEND;
    int blendParam = 0;
    SDL_Color bright{255, 255, 255, 255};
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

void MirrorRows(SDL_Surface* surface) {
    for (int y = 0; y < surface->h; ++y) {
        auto* row = platform::PixelRow(surface, y);
        std::reverse(row, row + surface->w);
    }
}

struct PictureSize {
    int width;
    int height;
};

// The size a PNG file gives in its header, read without decoding the picture; nothing for a
// file that is not a PNG.
std::optional<PictureSize> PngSize(const char* file) {
    SDL_RWops* stream = SDL_RWFromFile(file, "rb");
    if (!stream) return std::nullopt;
    Uint8 header[24] = {};
    const bool read = SDL_RWread(stream, header, 1, sizeof header) == sizeof header;
    SDL_RWclose(stream);
    static constexpr Uint8 kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!read || !std::equal(std::begin(kSignature), std::end(kSignature), header) ||
        std::string(reinterpret_cast<const char*>(header + 12), 4) != "IHDR") {
        return std::nullopt;
    }
    const auto bigEndian = [&header](int at) {
        return static_cast<int>(Uint32{header[at]} << 24 | Uint32{header[at + 1]} << 16 |
                                Uint32{header[at + 2]} << 8 | Uint32{header[at + 3]});
    };
    return PictureSize{bigEndian(16), bigEndian(20)};
}

std::unique_ptr<SheetPixels> Decode(const std::string& file, bool mirrored) {
    auto pixels = std::make_unique<SheetPixels>(file.c_str());
    if (pixels->surface() && mirrored) MirrorRows(pixels->surface());
    return pixels;
}

// A PNG is decoded on a worker; any other picture file is decoded here and now, which also
// tells its size.
std::optional<PictureSize> StartDecoding(Sheet& sheet, const std::string& file, bool mirrored) {
    if (const auto size = PngSize(file.c_str())) {
        sheet.decoding = platform::RunOnWorker([file, mirrored] { return Decode(file, mirrored); });
        return size;
    }
    auto pixels = Decode(file, mirrored);
    if (!pixels->surface()) return std::nullopt;
    const PictureSize size{pixels->surface()->w, pixels->surface()->h};
    std::promise<std::unique_ptr<SheetPixels>> ready;
    ready.set_value(std::move(pixels));
    sheet.decoding = ready.get_future();
    return size;
}

bool RulesOnly() { return State().mode->RulesOnly(); }

// With the rules alone a sheet is only looked for, and taken to be as large as its grid.
std::optional<PictureSize> LookFor(const char* file, int width, int height) {
    SDL_RWops* probe = SDL_RWFromFile(file, "rb");
    if (!probe) return std::nullopt;
    SDL_RWclose(probe);
    return PictureSize{width, height};
}

int LoadSheet(const char* file, int allNum, int xNum, int yNum, int xSize, int ySize, int* handles,
              bool mirrored) {
    std::fill(handles, handles + std::max(allNum, 0), -1);
    auto& state = State();
    if ((!state.renderer && !RulesOnly()) || allNum <= 0 || xNum <= 0 || yNum <= 0 || xSize <= 0 ||
        ySize <= 0 || allNum > xNum * yNum) {
        return -1;
    }
    Sheet sheet;
    const auto size = RulesOnly() ? LookFor(file, xNum * xSize, yNum * ySize)
                                  : StartDecoding(sheet, file, mirrored);
    if (!size) return -1;
    if (size->width < xNum * xSize || size->height < yNum * ySize) {
        SDL_SetError("the picture is smaller than its %d x %d cells", xNum, yNum);
        return -1;
    }
    images().loaded.push_back(std::move(sheet));
    images().sheets.push_back({file, mirrored});
    const int index = static_cast<int>(images().sheets.size()) - 1;
    for (int i = 0; i < allNum; ++i) {
        const int column = i % xNum;
        const int left = mirrored ? size->width - (column + 1) * xSize : column * xSize;
        images().cells.push_back({{left, (i / xNum) * ySize, xSize, ySize}, index});
        handles[i] = static_cast<int>(images().cells.size());
    }
    return 0;
}

// The texture of a sheet, made at its first use; nullptr when the pixels were bad.
SDL_Texture* TextureOfSheet(std::size_t index) {
    Sheet& sheet = images().loaded[index];
    if (sheet.texture || sheet.unusable) return sheet.texture;
    const auto pixels = sheet.decoding.get();
    SDL_Surface* surface = pixels->surface();
    sheet.texture = surface ? SDL_CreateTextureFromSurface(State().renderer, surface) : nullptr;
    if (!sheet.texture) {
        sheet.unusable = true;
        printfDx("cannot decode the picture %s; it is not drawn\n",
                 images().sheets[index].file.c_str());
        return nullptr;
    }
    SDL_SetTextureBlendMode(sheet.texture, SDL_BLENDMODE_BLEND);
    return sheet.texture;
}

SDL_Texture* TextureOf(const Cell& cell) {
    return TextureOfSheet(static_cast<std::size_t>(cell.sheet));
}

bool Drawing() { return State().drawing && State().renderer; }

// A cell ready to draw with the current blending, or the result a draw gives without it.
struct Drawable {
    const Cell* cell = nullptr;
    SDL_Texture* texture = nullptr;
    int refusal = 0;  // -1 for a handle that shows nothing, 0 while drawing is off
};

Drawable Prepare(int handle, int transFlag) {
    const Cell* cell = CellOf(handle);
    if (!cell) return {nullptr, nullptr, -1};
    if (!Drawing()) return {nullptr, nullptr, 0};
    SDL_Texture* texture = TextureOf(*cell);
    if (!texture) return {nullptr, nullptr, -1};
    SDL_SetTextureAlphaMod(texture, CurrentAlpha());
    const SDL_Color& bright = images().bright;
    SDL_SetTextureColorMod(texture, bright.r, bright.g, bright.b);
    SDL_SetTextureBlendMode(texture, transFlag ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    return {cell, texture, 0};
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
    const SDL_Color& bright = images().bright;
    call.color = static_cast<std::uint32_t>(bright.r) << 16 |
                 static_cast<std::uint32_t>(bright.g) << 8 | bright.b;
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
    if (!RulesOnly()) IMG_Init(IMG_INIT_PNG);  // once here, before any worker decodes a picture
    State().renderer = State().mode->CreateFrameRenderer();
    images().blendMode = DX_BLENDMODE_NOBLEND;
    images().blendParam = 0;
    images().bright = {255, 255, 255, 255};
}

void EndGraphics() {
    auto& state = State();
    for (Sheet& sheet : images().loaded) {
        if (sheet.decoding.valid()) sheet.decoding.wait();  // its pixels go with the future
        if (sheet.texture) SDL_DestroyTexture(sheet.texture);
    }
    images().loaded.clear();
    images().cells.clear();
    images().sheets.clear();
    images().record = nullptr;
    state.mode->DestroyFrame();
    state.renderer = nullptr;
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
    const Drawable picture = Prepare(handle, transFlag);
    if (!picture.texture) return picture.refusal;
    const SDL_Rect& source = picture.cell->source;
    const SDL_FRect target{x, y, static_cast<float>(source.w), static_cast<float>(source.h)};
    RecordPicture(*picture.cell, target, 0.0, 0, transFlag);
    return SDL_RenderCopyF(State().renderer, picture.texture, &source, &target);
}

int DrawRotaGraphF(float x, float y, double exRate, double angle, int handle, int transFlag,
                   int turnFlag) {
    const Drawable picture = Prepare(handle, transFlag);
    if (!picture.texture) return picture.refusal;
    const SDL_Rect& source = picture.cell->source;
    const float width = static_cast<float>(source.w * exRate);
    const float height = static_cast<float>(source.h * exRate);
    const SDL_FRect target{x - width / 2, y - height / 2, width, height};
    const double degrees = angle * 180.0 / M_PI;
    RecordPicture(*picture.cell, target, degrees, turnFlag, transFlag);
    if (angle == 0.0 && !turnFlag) {
        return SDL_RenderCopyF(State().renderer, picture.texture, &source, &target);
    }
    return SDL_RenderCopyExF(State().renderer, picture.texture, &source, &target, degrees, nullptr,
                             turnFlag ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
}

int SetDrawBlendMode(int blendMode, int param) {
    images().blendMode = blendMode;
    images().blendParam = std::clamp(param, 0, 255);
    return 0;
}

int SetDrawBright(int red, int green, int blue) {
    const auto channel = [](int value) { return static_cast<Uint8>(std::clamp(value, 0, 255)); };
    images().bright = {channel(red), channel(green), channel(blue), 255};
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

bool FrameDrawn() { return Drawing(); }

int ClearDrawScreen(const void*) {
    auto& state = State();
    if (RulesOnly()) return 0;
    if (!state.renderer) return -1;
    if (!state.drawing) return 0;
    Record(DrawCall{});
    SDL_SetRenderDrawColor(state.renderer, 0, 0, 0, 255);
    return SDL_RenderClear(state.renderer) == 0 ? 0 : -1;
}

int ScreenFlip() {
    auto& state = State();
    if (RulesOnly()) return 0;
    if (!state.renderer) return -1;
    if (!state.drawing) return 0;
    platform::DrawLogOverlay();
    state.mode->ShowFrame();
    return 0;
}

void PreparePictures() {
    for (std::size_t index = 0; index < images().loaded.size(); ++index) TextureOfSheet(index);
}

void RecordDraws(std::vector<DrawCall>* calls) { images().record = calls; }

std::vector<DrawnSheet> DrawnSheets() { return images().sheets; }
