#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "picture/qt/metafile/metafile_limits.h"

namespace picture::metafile {

// Little-endian reads from a byte range. Every read is checked against the range: reading
// past its end throws MetafileError, so a record can never be read beyond the file.
class ByteReader {
public:
    ByteReader() = default;
    ByteReader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    const std::uint8_t* data() const { return m_data; }
    std::size_t size() const { return m_size; }
    std::size_t offset() const { return m_offset; }
    std::size_t remaining() const { return m_size - m_offset; }

    void seek(std::size_t offset) {
        require(offset <= m_size, "seek past the end");
        m_offset = offset;
    }
    void skip(std::size_t n) {
        require(n <= remaining(), "skip past the end");
        m_offset += n;
    }

    // `length` bytes from `offset` of this range, checked.
    ByteReader sub(std::size_t offset, std::size_t length) const {
        require(offset <= m_size && length <= m_size - offset, "range outside the record");
        return ByteReader(m_data + offset, length);
    }
    // The next `length` bytes as a range of their own; the read position moves past them.
    ByteReader take(std::size_t length) {
        ByteReader r = sub(m_offset, length);
        m_offset += length;
        return r;
    }

    std::uint8_t u8() { return std::uint8_t(read(1)); }
    std::uint16_t u16() { return std::uint16_t(read(2)); }
    std::int16_t i16() { return std::int16_t(read(2)); }
    std::uint32_t u32() { return std::uint32_t(read(4)); }
    std::int32_t i32() { return std::int32_t(read(4)); }
    float f32() {
        std::uint32_t bits = u32();
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }

    // Values at a fixed offset, without moving the read position.
    std::uint16_t u16At(std::size_t offset) const { return std::uint16_t(readAt(offset, 2)); }
    std::uint32_t u32At(std::size_t offset) const { return std::uint32_t(readAt(offset, 4)); }

private:
    std::uint64_t read(std::size_t n) {
        std::uint64_t v = readAt(m_offset, n);
        m_offset += n;
        return v;
    }
    std::uint64_t readAt(std::size_t offset, std::size_t n) const {
        require(offset <= m_size && n <= m_size - offset, "read past the end");
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < n; ++i) v |= std::uint64_t(m_data[offset + i]) << (8 * i);
        return v;
    }

    const std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_offset = 0;
};

}  // namespace picture::metafile
