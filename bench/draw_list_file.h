// Recorded frames as a text file, so that a separate program can paint them: one line per
// sheet ("sheet MIRRORED FILE"), then "frame" before each frame's calls, one call a line.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/draw_record.h"

struct DrawList {
    std::vector<DrawnSheet> sheets;
    std::vector<std::vector<DrawCall>> frames;

    bool operator==(const DrawList&) const = default;
};

bool WriteDrawList(const std::string& path, const DrawList& list);
// nullopt when the file cannot be read or a line does not parse; `error` says which.
std::optional<DrawList> ReadDrawList(const std::string& path, std::string& error);
