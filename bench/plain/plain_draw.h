// The reference for our drawing: bare SDL2, without the game's platform layer, painting a
// recorded frame the way a program written straight on SDL2 would. It loads the same picture
// files into its own textures and gives each call the same rectangles, turn and blending.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/draw_record.h"

class PlainSheets {
  public:
    // Loads every sheet from its file (relative to the current folder) as a texture of the
    // renderer; ok() is false when one cannot be loaded.
    PlainSheets(SDL_Renderer* renderer, const std::vector<DrawnSheet>& sheets);
    ~PlainSheets();
    PlainSheets(const PlainSheets&) = delete;
    PlainSheets& operator=(const PlainSheets&) = delete;

    bool ok() const { return ok_; }
    SDL_Texture* texture(int sheet) const;  // nullptr for an index out of range

  private:
    std::vector<SDL_Texture*> textures_;
    bool ok_ = true;
};

// Carries out the calls in order on the renderer's current target.
void PaintCalls(SDL_Renderer* renderer, const PlainSheets& sheets, std::span<const DrawCall> calls);

// A 512 x 384 ARGB8888 picture in memory with SDL's software renderer, as the headless game
// draws.
class PlainCanvas {
  public:
    explicit PlainCanvas(const std::vector<DrawnSheet>& sheets);
    ~PlainCanvas();
    PlainCanvas(const PlainCanvas&) = delete;
    PlainCanvas& operator=(const PlainCanvas&) = delete;

    bool ok() const { return renderer_ && sheets_ && sheets_->ok(); }
    // Paints one frame's calls and waits until its pixels are complete.
    void paint(std::span<const DrawCall> calls);
    std::uint32_t pixel(int x, int y) const;  // 0xAARRGGBB

  private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<PlainSheets> sheets_;
};
