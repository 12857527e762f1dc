// Stretched rows gathered by byte shuffles: the same pixels as a plain gather, read from no byte
// past the source row, which here ends where the readable memory ends.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "raster/row_byte_map.h"

#if defined(__unix__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace raster {
namespace {

#if defined(__unix__)
// A readable page followed by one that may not be touched.
class GuardedPage {
public:
    GuardedPage() : m_size(std::size_t(sysconf(_SC_PAGESIZE))) {
        void* p =
            mmap(nullptr, 2 * m_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            return;
        m_base = static_cast<std::uint8_t*>(p);
        if (mprotect(m_base + m_size, m_size, PROT_NONE) != 0) {
            munmap(m_base, 2 * m_size);
            m_base = nullptr;
        }
    }
    ~GuardedPage() {
        if (m_base)
            munmap(m_base, 2 * m_size);
    }
    // `bytes` bytes ending where the guard begins.
    std::uint8_t* endingAtGuard(std::size_t bytes) const { return m_base + m_size - bytes; }
    bool ok() const { return m_base != nullptr; }

private:
    std::size_t m_size;
    std::uint8_t* m_base = nullptr;
};

TEST(RowByteMapTest, GathersTheSamplesWithinTheSourceRow) {
    struct Case {
        const char* name;
        int sourcePixels, pixels;  // the row stretched from sourcePixels onto pixels
    };
    const Case cases[] = {
        {"halved", 1000, 500},         {"three quarters", 999, 749}, {"a little less", 640, 601},
        {"spread twice", 300, 600},    {"a quarter", 800, 200},      {"short row", 11, 7},
        {"one block and a bit", 8, 6},
    };
    GuardedPage page;
    ASSERT_TRUE(page.ok());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::ptrdiff_t sourceBytes = std::ptrdiff_t(c.sourcePixels) * 3;
        std::uint8_t* source = page.endingAtGuard(std::size_t(sourceBytes));
        for (std::ptrdiff_t i = 0; i < sourceBytes; ++i)
            source[i] = std::uint8_t(i * 7 + 1);
        // Nearest samples, the last pixel of the row among them.
        std::vector<std::ptrdiff_t> offsets(std::size_t(c.pixels));
        for (int i = 0; i < c.pixels; ++i)
            offsets[std::size_t(i)] =
                std::ptrdiff_t((2 * i + 1) * c.sourcePixels / (2 * c.pixels)) * 3;
        RowByteMap map;
        if (!map.prepare(offsets.data(), c.pixels, sourceBytes)) {
            // No byte shuffle on this processor, or a shrink too strong for it.
            continue;
        }
        // The row is written into a wider buffer, whose bytes after it must stay.
        std::vector<std::uint8_t> row(std::size_t(c.pixels) * 3 + 64, 0xee);
        map.apply(row.data(), source);
        for (int i = 0; i < c.pixels; ++i) {
            ASSERT_EQ(std::memcmp(row.data() + 3 * i, source + offsets[std::size_t(i)], 3), 0)
                << "pixel " << i;
        }
        for (std::size_t j = std::size_t(c.pixels) * 3; j < row.size(); ++j)
            ASSERT_EQ(row[j], 0xee) << "byte " << j << " after the row";
    }
}
#endif

}  // namespace
}  // namespace raster
