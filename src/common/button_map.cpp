#include "common/button_map.h"

#include "common/little_endian.h"
#include "platform/files.h"
#include "platform/input.h"

namespace {

bool InRange(int value, int limit) { return value >= 0 && value < limit; }

}  // namespace

// Arrows move, Z decides, X goes back, C pauses.
ButtonMap DefaultButtonMap() {
    return ButtonMap{{1, 2, 3, 0, 7, 6, 4, 8}, {203, 205, 200, 208, 44, 45, 46, 30}};
}

ButtonMapParse ReadButtonMapFile(const char* path) {
    if (IsFolder(path)) return {std::nullopt, "it is a folder, not a file"};
    const auto bytes = ReadSmallFile(path, kButtonMapBytes);
    if (!bytes) return {};
    return ParseButtonMap(*bytes);
}

Button ExtraKeyButton(const ButtonMap& map, int key, bool inRun) {
    for (const int mapped : map.key) {
        if (mapped == key) return kButtonCount;
    }
    for (const ExtraKey& extra : kExtraKeys) {
        if (extra.key == key) return inRun ? extra.inRun : extra.inMenus;
    }
    return kButtonCount;
}

Button FrameTapButton(bool inRun) {
    for (const ExtraKey& extra : kExtraKeys) {
        if (extra.key == kKeySpace) return inRun ? extra.inRun : extra.inMenus;
    }
    return kButtonCount;
}

ButtonMapParse ParseButtonMap(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kButtonMapBytes) {
        return {std::nullopt, "it has " + std::to_string(bytes.size()) + " of its 64 bytes"};
    }
    ButtonMap map{};
    for (std::size_t b = 0; b < kButtonCount; ++b) {
        map.pad[b] = ReadInt32LE(bytes, 4 * b);
        map.key[b] = ReadInt32LE(bytes, 32 + 4 * b);
        if (!InRange(map.pad[b], kPadSlots)) {
            return {std::nullopt, "button " + std::to_string(b) + " has pad slot " +
                                      std::to_string(map.pad[b]) + " (0..15 allowed)"};
        }
        if (!InRange(map.key[b], kKeyCodes)) {
            return {std::nullopt, "button " + std::to_string(b) + " has key code " +
                                      std::to_string(map.key[b]) + " (0..255 allowed)"};
        }
    }
    return {map, ""};
}

std::array<std::uint8_t, kButtonMapBytes> EncodeButtonMap(const ButtonMap& map) {
    std::array<std::uint8_t, kButtonMapBytes> bytes{};
    for (std::size_t b = 0; b < kButtonCount; ++b) {
        WriteInt32LE(&bytes[4 * b], map.pad[b]);
        WriteInt32LE(&bytes[32 + 4 * b], map.key[b]);
    }
    return bytes;
}

namespace {

constexpr const char* kDirectionSlots[] = {"down", "left", "right", "up"};
constexpr int kFirstPadButtonSlot = 4;

}  // namespace

std::string PadSlotName(int slot) {
    if (slot >= 0 && slot < kFirstPadButtonSlot) return kDirectionSlots[slot];
    if (slot >= kFirstPadButtonSlot && slot < kPadSlots) {
        return kPadButtonNames[slot - kFirstPadButtonSlot];
    }
    return "?";
}
