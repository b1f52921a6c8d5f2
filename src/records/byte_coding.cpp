/*
 * Turns numbers into bytes and back for the replay format. ByteWriter appends little-endian
 * integers, length-prefixed text and varints to a growing vector. ByteReader walks a borrowed span
 * with a position and a failure flag that stays set, and once input runs short it returns 0 or an
 * empty piece. WriteColumn and ReadColumn code a column as runs of equal differences through
 * Differences and Integrate, and Crc32 uses a table built at compile time.
 */
#include "records/byte_coding.h"

#include <array>
#include <limits>

namespace {

constexpr std::array<std::uint32_t, 256> kCrcTable = [] {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        // Each entry is the byte's remainder after eight shifts through the reflected polynomial,
        // so Crc32 folds in a whole byte with one lookup.
        for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}();

constexpr std::int64_t kLowest = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kHighest = std::numeric_limits<std::int32_t>::max();
// Wider than any difference of 32-bit values, narrow enough that no sum overflows on the way.
constexpr std::int64_t kLargestStep = std::int64_t{1} << 40;

// The differences of `order` of the values; the values before the first count as 0.
std::vector<std::int64_t> Differences(std::vector<std::int64_t> values, int order) {
    // Each pass replaces every value by its step from the one before. For 3, 6, 9, 12, order 1
    // gives 3, 3, 3, 3 and order 2 gives 3, 0, 0, 0.
    for (int pass = 0; pass < order; ++pass) {
        std::int64_t previous = 0;
        for (std::int64_t& value : values) {
            const std::int64_t here = value;
            value -= previous;
            previous = here;
        }
    }
    return values;
}

// Sums the differences back, refusing any value outside the 32-bit range and, on the way, any
// difference wider than those of 32-bit values can be (so that no sum overflows).
bool Integrate(std::vector<std::int64_t>& values, int order) {
    for (int pass = 0; pass < order; ++pass) {
        // Only the last pass yields the values themselves, which must land in the 32-bit range.
        // Earlier passes yield differences, which are held to ±2^40.
        const bool last = pass == order - 1;
        const std::int64_t lowest = last ? kLowest : -kLargestStep;
        const std::int64_t highest = last ? kHighest : kLargestStep;
        std::int64_t sum = 0;
        for (std::int64_t& value : values) {
            sum += value;
            if (sum < lowest || sum > highest) return false;
            value = sum;
        }
    }
    return true;
}

}  // namespace

std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const std::uint8_t byte : bytes) crc = kCrcTable[(crc ^ byte) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

void ByteWriter::u32(std::uint32_t value) {
    for (int i = 0; i < 4; ++i) u8(static_cast<std::uint8_t>(value >> (8 * i)));
}

void ByteWriter::u64(std::uint64_t value) {
    for (int i = 0; i < 8; ++i) u8(static_cast<std::uint8_t>(value >> (8 * i)));
}

void ByteWriter::raw(std::span<const std::uint8_t> bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

void ByteWriter::text(const std::string& text) {
    const std::size_t length = std::min<std::size_t>(text.size(), 255);
    u8(static_cast<std::uint8_t>(length));
    bytes_.insert(bytes_.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length));
}

void ByteWriter::varint(std::uint64_t value) {
    // For example, 300 goes out as 0xAC then 0x02: first the low seven bits with the high bit set
    // to say more follows, then the rest.
    while (value >= 0x80) {
        u8(static_cast<std::uint8_t>(value | 0x80));
        value >>= 7;
    }
    u8(static_cast<std::uint8_t>(value));
}

void ByteWriter::signedVarint(std::int64_t value) {
    // Zigzag works by shifting left and flipping every bit of a negative value: -1 gives 1, 1
    // gives 2, and -2 gives 3.
    const std::uint64_t sign = value < 0 ? ~std::uint64_t{0} : 0;
    varint((static_cast<std::uint64_t>(value) << 1) ^ sign);
}

bool ByteReader::take(std::size_t count) {
    // Compares the bytes left instead of adding count to the position, so a huge count cannot
    // wrap. Once failed, every later read fails too.
    if (failed_ || bytes_.size() - position_ < count) {
        failed_ = true;
        return false;
    }
    return true;
}

std::uint8_t ByteReader::u8() { return take(1) ? bytes_[position_++] : 0; }

std::uint32_t ByteReader::u32() {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= std::uint32_t{u8()} << (8 * i);
    return value;
}

std::uint64_t ByteReader::u64() {
    std::uint64_t value = 0;
    for (int i = 0; i < 8; ++i) value |= std::uint64_t{u8()} << (8 * i);
    return value;
}

std::span<const std::uint8_t> ByteReader::raw(std::size_t count) {
    if (!take(count)) return {};
    const auto piece = bytes_.subspan(position_, count);
    position_ += count;
    return piece;
}

std::string ByteReader::text() {
    const auto piece = raw(u8());
    return {piece.begin(), piece.end()};
}

std::uint64_t ByteReader::varint() {
    std::uint64_t value = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        // A read past the end gives 0, whose clear high bit ends the loop; the caller then sees
        // failed().
        const std::uint8_t byte = u8();
        value |= std::uint64_t{byte & 0x7Fu} << shift;
        if ((byte & 0x80) == 0) return value;
    }
    failed_ = true;  // more than ten bytes: no number of ours
    return 0;
}

std::int64_t ByteReader::signedVarint() {
    const std::uint64_t coded = varint();
    // Undoes the zigzag: 3 gives 1 ^ -1, which is -2.
    return static_cast<std::int64_t>(coded >> 1) ^ -static_cast<std::int64_t>(coded & 1);
}

void WriteColumn(ByteWriter& out, const std::vector<std::int64_t>& values, int order) {
    const std::vector<std::int64_t> steps = Differences(values, order);
    // Groups equal steps into pairs, so the order-2 steps 3, 0, 0, 0 are written as (3, 1) then
    // (0, 3).
    for (std::size_t start = 0; start < steps.size();) {
        std::size_t end = start + 1;
        while (end < steps.size() && steps[end] == steps[start]) ++end;
        out.signedVarint(steps[start]);
        out.varint(end - start);
        start = end;
    }
}

std::optional<std::vector<std::int64_t>> ReadColumn(ByteReader& in, std::size_t count, int order) {
    std::vector<std::int64_t> values;
    values.reserve(count);
    while (values.size() < count) {
        const std::int64_t step = in.signedVarint();
        const std::uint64_t run = in.varint();
        // Checking run against the values still missing, before inserting, keeps the vector within
        // the reserved count whatever the bytes claim.
        if (in.failed() || run == 0 || run > count - values.size()) return std::nullopt;
        // Bounding each step to ±2^40 before Integrate keeps every running sum far from int64
        // overflow, since each sum is checked before the next addition.
        if (step < -kLargestStep || step > kLargestStep) return std::nullopt;
        values.insert(values.end(), static_cast<std::size_t>(run), step);
    }
    if (!Integrate(values, order)) return std::nullopt;
    return values;
}
