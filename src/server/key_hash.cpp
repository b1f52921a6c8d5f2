/*
 * Checks keys and key hashes by their length and characters. It hashes bytes with SHA-256 through
 * OpenSSL's EVP interface and writes each digest byte as two lower-case hex digits.
 */
#include "server/key_hash.h"

#include <openssl/evp.h>

#include <algorithm>

namespace {

constexpr std::size_t kShortestKey = 16;
constexpr std::size_t kLongestKey = 128;
constexpr std::size_t kHashDigits = 64;

}  // namespace

bool ValidKey(std::string_view key) {
    if (key.size() < kShortestKey || key.size() > kLongestKey) return false;
    return std::all_of(key.begin(), key.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '_';
    });
}

std::string Sha256Hex(std::span<const std::uint8_t> bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    // SHA-256 gives 32 bytes, hence the 64 digits that ValidKeyHash requires. The high nibble
    // comes first, so 0xA5 gives "a5".
    for (unsigned int i = 0; i < length; ++i) {
        hex += kDigits[digest[i] >> 4];
        hex += kDigits[digest[i] & 15];
    }
    return hex;
}

std::string KeyHash(std::string_view key) {
    // The key's characters are hashed as their bytes.
    return Sha256Hex({reinterpret_cast<const std::uint8_t*>(key.data()), key.size()});
}

bool ValidKeyHash(std::string_view text) {
    return text.size() == kHashDigits && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}
