// The pieces a replay file is made of: little-endian integers, variable-length integers, columns
// of numbers coded by their runs, and the CRC-32 that closes the file. Reading never goes past
// the bytes it is given: a short or damaged input makes the reader fail, and stay failed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// CRC-32 as zlib and PNG compute it (polynomial 0xEDB88320).
std::uint32_t Crc32(std::span<const std::uint8_t> bytes);

class ByteWriter {
  public:
    void u8(std::uint8_t value) { bytes_.push_back(value); }
    void u32(std::uint32_t value);
    void u64(std::uint64_t value);
    void raw(std::span<const std::uint8_t> bytes);
    void text(const std::string& text);     // a byte of length, then the bytes (at most 255)
    void varint(std::uint64_t value);       // 7 bits a byte, least significant first
    void signedVarint(std::int64_t value);  // zigzag: 0, -1, 1, -2, ... as 0, 1, 2, 3, ...

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

  private:
    std::vector<std::uint8_t> bytes_;
};

class ByteReader {
  public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::uint8_t u8();
    std::uint32_t u32();
    std::uint64_t u64();
    std::span<const std::uint8_t> raw(std::size_t count);
    std::string text();
    std::uint64_t varint();
    std::int64_t signedVarint();

    bool failed() const { return failed_; }
    bool atEnd() const { return position_ == bytes_.size(); }
    std::size_t position() const { return position_; }

  private:
    bool take(std::size_t count);

    std::span<const std::uint8_t> bytes_;
    std::size_t position_ = 0;
    bool failed_ = false;
};

// A column of numbers coded as runs of equal differences of the given order: order 0 codes the
// values themselves (a value held for many frames), order 1 their steps (a steady count), order 2
// the change of the steps (a steady speed, or a fall under gravity). Each run is a signed varint
// and a run length.
void WriteColumn(ByteWriter& out, const std::vector<std::int64_t>& values, int order);
// Exactly `count` values, or nothing when the runs do not add up to it, a run is empty, or a
// value would leave the range of a 32-bit integer.
std::optional<std::vector<std::int64_t>> ReadColumn(ByteReader& in, std::size_t count, int order);
