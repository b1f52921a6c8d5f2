// The drawing calls of a frame as plain data: enough for another program to paint the same
// frame with bare SDL2. The benchmarks weigh our drawing against exactly that.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A picture sheet as it was loaded: its file and whether every cell was mirrored.
struct DrawnSheet {
    std::string file;
    bool mirrored = false;

    bool operator==(const DrawnSheet&) const = default;
};

// One call, with the state the platform applied to it.
struct DrawCall {
    enum class Kind : std::uint8_t { Clear, Picture, FilledBox, Box };

    Kind kind = Kind::Clear;
    int sheet = -1;  // Picture: index into DrawnSheets()
    int sourceX = 0;
    int sourceY = 0;
    int sourceW = 0;
    int sourceH = 0;
    float x = 0;  // the target rectangle in frame pixels
    float y = 0;
    float w = 0;
    float h = 0;
    double degrees = 0.0;      // Picture: clockwise turn about the target's centre
    bool mirrored = false;     // Picture: left-right mirrored
    bool blend = false;        // alpha blending; otherwise the pixels are copied
    std::uint8_t alpha = 255;  // how opaque the whole call is
    std::uint32_t color = 0;   // boxes: 0xRRGGBB; pictures: the tint (0xFFFFFF: none)

    bool operator==(const DrawCall&) const = default;
};

// Appends every later drawing call of the frame to `calls`, in the window mode as in the
// headless one; nullptr stops. While no list is given the calls pay one pointer test each.
void RecordDraws(std::vector<DrawCall>* calls);

// The sheets loaded so far, in load order.
std::vector<DrawnSheet> DrawnSheets();
