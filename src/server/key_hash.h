// A player's key: made at random by the game at its first use, sent with every run, and kept by
// the server only as its SHA-256 (OpenSSL's libcrypto), so the boards never hold a key itself.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// 16 to 128 characters of A-Z, a-z, 0-9, '-' and '_'.
bool ValidKey(std::string_view key);
// The SHA-256 of the bytes, in 64 lower-case hexadecimal digits.
std::string Sha256Hex(std::span<const std::uint8_t> bytes);
std::string KeyHash(std::string_view key);
// 64 lower-case hexadecimal digits, as KeyHash gives them.
bool ValidKeyHash(std::string_view text);
