// Signed 32-bit integers stored least significant byte first, as the game's two .dat files
// hold them on every platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

inline std::int32_t ReadInt32LE(std::span<const std::uint8_t> bytes, std::size_t offset) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value |= std::uint32_t{bytes[offset + i]} << (8 * i);
    return static_cast<std::int32_t>(value);
}

inline void WriteInt32LE(std::uint8_t* out, std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (std::size_t i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}
