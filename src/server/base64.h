// Base64 (RFC 4648, with its '=' padding), as a page's or the game's replay travels in JSON.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Nothing for text that is not canonical base64: a character outside the alphabet, a length that
// is not a multiple of four, padding anywhere but at the end, or bits left over in the padding.
std::optional<std::vector<std::uint8_t>> DecodeBase64(std::string_view text);
std::string EncodeBase64(std::span<const std::uint8_t> bytes);
