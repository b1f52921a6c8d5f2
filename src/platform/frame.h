// The frame every picture is drawn into; the window shows it scaled by whole multiples.
#pragma once

inline constexpr int kFrameWidth = 512;
inline constexpr int kFrameHeight = 384;
