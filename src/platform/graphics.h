// Picture sheets and drawing into the 512 x 384 frame.
#pragma once

#include "platform/frame.h"

constexpr int DX_BLENDMODE_NOBLEND = 0;
constexpr int DX_BLENDMODE_ALPHA = 1;

// Cuts a picture file into equal cells, row by row; handle i is cell i. The reverse form gives
// the left-right mirror of every cell, in the same order. 0 on success; on failure every handle
// is -1 and the result is -1.
int LoadDivGraph(const char* file, int allNum, int xNum, int yNum, int xSize, int ySize,
                 int* handleBuf, int notUse3DFlag = 0);
int LoadReverseDivGraph(const char* file, int allNum, int xNum, int yNum, int xSize, int ySize,
                        int* handleBuf, int notUse3DFlag = 0);

// Decodes every sheet loaded so far and makes its texture now, rather than at its first
// drawing: a web page, which has no worker to decode on, calls it before its first frame, so
// that no later frame waits for a picture.
void PreparePictures();

// Drawing an invalid handle (0, -1, out of range) does nothing.
int DrawGraphF(float x, float y, int handle, int transFlag);
int DrawRotaGraphF(float x, float y, double exRate, double angle, int handle, int transFlag,
                   int turnFlag = 0);
int SetDrawBlendMode(int blendMode, int param);  // param clamped to 0..255
// Multiplies the colours of the pictures drawn after it, each 0..255 (255, 255, 255: as they are,
// the start value).
int SetDrawBright(int red, int green, int blue);
unsigned GetColor(int red, int green, int blue);
int DrawBox(int x1, int y1, int x2, int y2, unsigned color, int fillFlag);

// Whether drawing puts anything in a frame: not in the rules-only mode, nor while the headless
// mode's drawing is off. A caller may then skip the work of laying out what it would draw.
bool FrameDrawn();

int ClearDrawScreen(const void* rect = nullptr);
// Shows the frame with the message log over it; the window mode waits for the display.
int ScreenFlip();
