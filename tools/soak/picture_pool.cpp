/*
 * Keeps a folder of numbered entries whose extensions cycle through the known list, plus three
 * fixed pictures written once by the constructor. RefillAll writes a valid picture to every entry.
 * MutateOne picks one entry at random and leaves it as a valid, truncated, noisy, oversized,
 * missing, pipe, folder or device-link entry, adding to m_counts for the kind it left. EmptyAll
 * clears every entry. All random choices come from m_random, which is set from the caller's
 * generator.
 */
#include "picture_pool.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <cstdio>

#include "picture/metafile_writer.h"

namespace soak {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The extensions the loader knows, each entry keeping one; a file's contents may still be of
// another format.
const char* const kExtensions[] = {".png", ".jpg",  ".bmp",  ".gif",
                                   ".ico", ".webp", ".jpeg", ".wmf"};
// Formats Qt can write, used when an entry gets another format's contents under its own extension.
const char* const kQtFormats[] = {"PNG", "JPG", "BMP", "ICO", "WEBP"};

// Pictures written are at most this large (and the large JPEG, decoded at a reduced scale).
constexpr int kMaxWidth = 1600, kMaxHeight = 1200;

// The smallest GIF: one white pixel. Qt writes no GIF; the decoder reads it.
const Bytes kTinyGif = {'G',  'I', 'F', '8', '9', 'a',  1, 0, 1, 0,   0x80, 0, 0,   0xff, 0xff,
                        0xff, 0,   0,   0,   '!', 0xf9, 4, 1, 0, 0,   0,    0, ',', 0,    0,
                        0,    0,   1,   0,   1,   0,    0, 2, 2, 'D', 1,    0, ';'};

// The fclose result counts too, since a failed close can lose buffered data. A file that cannot be
// opened gives false.
bool writeBytes(const std::string& path, const void* data, std::size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}
bool writeBytes(const std::string& path, const Bytes& bytes) {
    return writeBytes(path, bytes.data(), bytes.size());
}
bool writeBytes(const std::string& path, const QByteArray& bytes) {
    return writeBytes(path, bytes.constData(), std::size_t(bytes.size()));
}

// Width and height must be at least 1 because they are used as moduli. The six ellipses take
// random ARGB colours, alpha included, and each is a third of the picture's size plus one.
QImage patternImage(int width, int height, std::mt19937& random) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor::fromRgb(random() & 0xffffff));
    QPainter painter(&image);
    for (int i = 0; i < 6; ++i) {
        painter.setBrush(QColor::fromRgba(random()));
        painter.drawEllipse(int(random() % unsigned(width)), int(random() % unsigned(height)),
                            width / 3 + 1, height / 3 + 1);
    }
    return image;
}

// Encodes at quality 90; the result of save is not checked, so a failed encode yields whatever
// reached the buffer.
QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 90);
    return bytes;
}

// The brush colour fills a rectangle over the middle three quarters of the picture and an ellipse
// in its top-left quarter.
Bytes wmfPicture(int width, int height, std::uint32_t color) {
    return testsupport::WmfWriter::placeable(0, 0, width, height, 1440)
        .createBrush(0, color)
        .selectObject(0)
        .rectangle(width / 8, height / 8, width * 7 / 8, height * 7 / 8)
        .ellipse(0, 0, width / 2, height / 2)
        .finish();
}

// Headers that claim a picture far larger than any file of this size could hold.
Bytes hugeHeader(const std::string& extension, std::mt19937& random) {
    // put16 and put32 write little-endian; put32be writes big-endian.
    Bytes b;
    auto put16 = [&](std::uint32_t v) {
        b.push_back(v & 0xff);
        b.push_back((v >> 8) & 0xff);
    };
    auto put32 = [&](std::uint32_t v) {
        put16(v & 0xffff);
        put16(v >> 16);
    };
    auto put32be = [&](std::uint32_t v) {
        for (int s = 24; s >= 0; s -= 8)
            b.push_back((v >> s) & 0xff);
    };
    // The side is 30000 to 64999, below 65536, so the GIF's 16-bit fields and the JPEG's two-byte
    // fields hold it whole.
    const std::uint32_t side = 30000 + random() % 35000;
    // Any extension other than .bmp, .png or .gif, including .ico, .webp and .wmf, gets the JPEG
    // form.
    if (extension == ".bmp") {
        b = {'B', 'M'};
        put32(54);
        put32(0);
        put32(54);
        put32(40);
        put32(side);
        put32(side);
        put16(1);
        put16(24);
        for (int i = 0; i < 6; ++i)
            put32(0);
    } else if (extension == ".png") {
        b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
        put32be(13);
        for (char c : {'I', 'H', 'D', 'R'})
            b.push_back(std::uint8_t(c));
        put32be(side);
        put32be(side);
        b.insert(b.end(), {8, 2, 0, 0, 0});
        put32be(0);  // a wrong checksum, then nothing
    } else if (extension == ".gif") {
        b = {'G', 'I', 'F', '8', '9', 'a'};
        put16(side & 0xffff);
        put16(side & 0xffff);
        b.insert(b.end(), {0, 0, 0, ',', 0, 0, 0, 0});
        put16(side & 0xffff);
        put16(side & 0xffff);
        b.insert(b.end(), {0, 8, 0xff, 0});
    } else {
        // A baseline JPEG start of frame of side x side, three components, no scan data.
        b = {0xff, 0xd8, 0xff, 0xc0, 0, 17, 8};
        b.push_back(std::uint8_t(side >> 8 & 0xff));
        b.push_back(std::uint8_t(side & 0xff));
        b.push_back(std::uint8_t(side >> 8 & 0xff));
        b.push_back(std::uint8_t(side & 0xff));
        b.insert(b.end(), {3, 1, 0x22, 0, 2, 0x11, 0, 3, 0x11, 0, 0xff, 0xd9});
    }
    return b;
}

}  // namespace

// Entry 0 is "/p000.png", entry 1 "/p001.jpg", and the extensions wrap after 8, so entry 8 is
// "/p008.png" again.
PicturePool::PicturePool(std::string folder, int entries, std::mt19937& random)
    : m_folder(std::move(folder)), m_random(random) {
    for (int i = 0; i < entries; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/p%03d%s", i,
                      kExtensions[std::size_t(i) % std::size(kExtensions)]);
        m_entries.push_back(m_folder + name);
    }
    m_reference = m_folder + "/reference.png";
    // The fixed files are written once, before RefillAll, and nothing here writes them again.
    writeBytes(m_reference, encoded(patternImage(320, 240, m_random), "PNG"));
    // A 24-megapixel photograph-sized JPEG: decoded at a reduced scale, never kept whole.
    m_largest = m_folder + "/largest.png";
    writeBytes(m_largest, encoded(patternImage(kMaxWidth, kMaxHeight, m_random), "PNG"));
    m_largeJpeg = m_folder + "/large.jpg";
    writeBytes(m_largeJpeg, encoded(patternImage(6000, 4000, m_random), "JPG"));
    RefillAll();
}

// lstat makes a symlink entry lose only the link itself, never its target. A missing path is left
// alone, and folders are removed with rmdir.
void PicturePool::clear(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return;
    if (S_ISDIR(st.st_mode))
        ::rmdir(path.c_str());
    else
        ::unlink(path.c_str());
}

void PicturePool::writeGoodPicture(const std::string& path) {
    // Every entry name has an extension, so rfind always finds a dot.
    const std::string extension = path.substr(path.rfind('.'));
    // Width runs 1 to 1600 and height 1 to 1200.
    const int width = 1 + int(m_random() % kMaxWidth);
    const int height = 1 + int(m_random() % kMaxHeight);
    // Clearing first matters: writing through an entry hard-linked to large.jpg would overwrite
    // large.jpg itself, and fopen on a FIFO blocks until a reader opens it.
    clear(path);
    // Counted before writing, whether or not the write succeeds.
    ++m_counts.pictures;
    if (extension == ".gif") {
        writeBytes(path, kTinyGif);
    } else if (extension == ".wmf") {
        writeBytes(path, wmfPicture(width, height, m_random() & 0xffffff));
    } else if (m_random() % 8 == 0) {
        // Now and then the real large picture, or the contents of another format.
        if (m_random() % 2) {
            ::link(m_largeJpeg.c_str(), path.c_str());
        } else {
            writeBytes(path, encoded(patternImage(width, height, m_random),
                                     kQtFormats[m_random() % std::size(kQtFormats)]));
        }
    } else {
        // ".jpeg" maps to "JPG", and any other extension becomes its letters without the dot,
        // uppercased below, so ".png" gives "PNG".
        const char* format = extension == ".jpeg" ? "JPG" : extension.c_str() + 1;
        // Icons hold at most 256 x 256.
        const bool icon = extension == ".ico";
        // Icon sides run 1 to 256.
        writeBytes(path, encoded(patternImage(icon ? 1 + width % 256 : width,
                                              icon ? 1 + height % 256 : height, m_random),
                                 QByteArray(format).toUpper().constData()));
    }
}

void PicturePool::MutateOne() {
    // Each entry and each of the ten outcomes is equally likely, so cases 0 to 2 give a valid
    // picture 30% of the time.
    const std::string& path = m_entries[m_random() % m_entries.size()];
    const std::string extension = path.substr(path.rfind('.'));
    switch (m_random() % 10) {
        case 0:
        case 1:
        case 2:
            writeGoodPicture(path);
            break;
        case 3: {  // cut short at any point
            // The entry is counted as truncated, not as a picture. The cut length falls in [0,
            // size), so the file always ends shorter, possibly empty.
            writeGoodPicture(path);
            --m_counts.pictures;
            ++m_counts.truncated;
            struct stat st {};
            if (::stat(path.c_str(), &st) == 0 && st.st_size > 0)
                (void)::truncate(path.c_str(), off_t(m_random() % std::uint64_t(st.st_size)));
            break;
        }
        // Keeps the first half of an oversized header, then adds 0 to 4095 random bytes.
        case 4: {  // the right signature followed by noise
            clear(path);
            ++m_counts.broken;
            Bytes noise = hugeHeader(extension, m_random);
            noise.resize(noise.size() / 2);
            for (int i = int(m_random() % 4096); i > 0; --i)
                noise.push_back(std::uint8_t(m_random()));
            writeBytes(path, noise);
            break;
        }
        case 5:
            clear(path);
            ++m_counts.huge;
            writeBytes(path, hugeHeader(extension, m_random));
            break;
        case 6:
            clear(path);
            ++m_counts.removed;
            break;
        case 7:
            clear(path);
            ++m_counts.pipes;
            ::mkfifo(path.c_str(), 0600);
            break;
        case 8:
            clear(path);
            ++m_counts.folders;
            ::mkdir(path.c_str(), 0700);
            break;
        default:
            clear(path);
            ++m_counts.links;
            (void)::symlink(m_random() % 2 ? "/dev/zero" : "/dev/urandom", path.c_str());
            break;
    }
}

// Only the entries are cleared; the three fixed files stay.
void PicturePool::EmptyAll() {
    for (const std::string& path : m_entries)
        clear(path);
}

void PicturePool::RefillAll() {
    for (const std::string& path : m_entries)
        writeGoodPicture(path);
}

}  // namespace soak
