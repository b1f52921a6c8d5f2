/*
 * Writes a DrawList as text and reads it back. WriteDrawList puts every sheet line first, then,
 * for each frame, a "frame" line followed by one "call" line per drawing call. ReadDrawList goes
 * line by line: sheet lines append to the sheet list, a "frame" line opens a new empty frame, and
 * each call line is added to the last frame opened.
 */
#include "draw_list_file.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// Floats are written with enough digits to read back the same value.
void WriteCall(std::FILE* file, const DrawCall& c) {
    // The field order here must match the extraction order in ReadCall. The kind is written as its
    // integer value.
    std::fprintf(file, "call %d %d %d %d %d %d %.9g %.9g %.9g %.9g %.17g %d %d %d %u\n",
                 static_cast<int>(c.kind), c.sheet, c.sourceX, c.sourceY, c.sourceW, c.sourceH, c.x,
                 c.y, c.w, c.h, c.degrees, c.mirrored, c.blend, c.alpha, c.color);
}

// Bools and alpha are read through ints so that "0"/"1" and 0..255 parse; then range checks keep a
// bad kind or alpha from being cast into the call. Extra text after the color is not looked at.
std::optional<DrawCall> ReadCall(std::istringstream& in) {
    DrawCall c;
    int kind = 0;
    int mirrored = 0;
    int blend = 0;
    int alpha = 0;
    in >> kind >> c.sheet >> c.sourceX >> c.sourceY >> c.sourceW >> c.sourceH >> c.x >> c.y >>
        c.w >> c.h >> c.degrees >> mirrored >> blend >> alpha >> c.color;
    if (!in || kind < 0 || kind > static_cast<int>(DrawCall::Kind::Box) || alpha < 0 ||
        alpha > 255) {
        return std::nullopt;
    }
    c.kind = static_cast<DrawCall::Kind>(kind);
    c.mirrored = mirrored != 0;
    c.blend = blend != 0;
    c.alpha = static_cast<std::uint8_t>(alpha);
    return c;
}

}  // namespace

bool WriteDrawList(const std::string& path, const DrawList& list) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file) return false;
    for (const DrawnSheet& sheet : list.sheets) {
        // The file name comes last, so the reader can take the rest of the line and names
        // containing spaces survive.
        std::fprintf(file, "sheet %d %s\n", sheet.mirrored, sheet.file.c_str());
    }
    for (const auto& frame : list.frames) {
        std::fputs("frame\n", file);
        for (const DrawCall& call : frame) WriteCall(file, call);
    }
    // fclose's result also reports failures of buffered writes. The individual fprintf results are
    // not checked.
    return std::fclose(file) == 0;
}

std::optional<DrawList> ReadDrawList(const std::string& path, std::string& error) {
    std::ifstream file(path);
    if (!file) {
        error = "cannot read " + path;
        return std::nullopt;
    }
    DrawList list;
    std::string line;
    // number counts lines from 1, for the error messages.
    for (int number = 1; std::getline(file, line); ++number) {
        std::istringstream in(line);
        std::string word;
        in >> word;
        if (word == "sheet") {
            DrawnSheet sheet;
            in >> sheet.mirrored >> std::ws;
            std::getline(in, sheet.file);
            list.sheets.push_back(sheet);
        } else if (word == "frame") {
            list.frames.emplace_back();
        } else if (word == "call" && !list.frames.empty()) {
            const auto call = ReadCall(in);
            if (!call) {
                error = path + ":" + std::to_string(number) + ": not a drawing call";
                return std::nullopt;
            }
            list.frames.back().push_back(*call);
        } else {
            error = path + ":" + std::to_string(number) + ": unexpected '" + word + "'";
            return std::nullopt;
        }
    }
    // An empty file yields a list with no sheets and no frames.
    return list;
}
