// The message log over the frame: its lines in white with a dark shadow, readable over any
// picture, drawn by the flip. The log itself only keeps the lines.
#pragma once

namespace platform {

void InitLogOverlay();  // the glyphs' texture, once the frame's renderer is made
void EndLogOverlay();
void DrawLogOverlay();

}  // namespace platform
