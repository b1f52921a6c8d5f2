// What a piece of drawing put on the screen, picture by picture, read from the platform's
// record of drawing calls: which cell of which sheet, where, how opaque.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct DrawnPicture {
    std::string cell;  // "SHEET:CELL", the names the traces use ("chara:7")
    double x = 0.0;    // the centre on the screen
    double y = 0.0;
    int alpha = 255;
};

// The pictures drawn while `draw` runs, in the order they were drawn.
std::vector<DrawnPicture> PicturesDrawnBy(const std::function<void()>& draw);
