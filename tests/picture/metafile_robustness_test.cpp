// Broken, truncated and hostile files end with a failure (or a picture), never a crash; the
// fuzzer's finds are replayed from tests/fixtures/metafiles.
#include <QDir>
#include <QFile>

#include "picture/metafile_checks.h"

namespace {

using namespace metafiletest;
using testsupport::put16;
using testsupport::put32;

// A WMF and an EMF that use most record families.
Bytes richWmf() {
    // The picture is 200 x 100 pixels and the window matches it, so one logical unit is one pixel.
    WmfWriter w = WmfWriter::placeable(0, 0, 200, 100, 96);
    w.setMapMode(8).setWindowExt(200, 100);
    solidFill(w, kRed).rectangle(10, 10, 60, 40).ellipse(70, 10, 120, 40);
    // The font becomes object 2, after the brush and pen that solidFill put in slots 0 and 1.
    w.createFont(-16, "Arial").selectObject(2).setTextColor(kBlue).textOut(10, 60, "Hello");
    w.polyPolygon({{{0, 0}, {10, 0}, {5, 9}}, {{20, 0}, {30, 0}, {25, 9}}});
    w.stretchDib(130, 10, 40, 40, testsupport::makeDib(2, 2, 8, {0xFF0000, 0xFF}, [](int x, int y) {
                     return std::uint32_t((x + y) % 2);
                 }), 2, 2);
    // The palette takes slot 3, after the brush, pen and font.
    w.createPalette({kRed, kGreen}).selectPalette(3).intersectClipRect(0, 0, 190, 90);
    w.extTextOut(10, 80, 6, {10, 80, 90, 95}, "Text", {8, 8, 8, 8});
    return w.finish();
}

Bytes richEmf() {
    // 5292 by 2646 hundredths of a millimetre is 200 by 100 pixels at 96 dpi.
    EmfWriter w(5292, 2646);
    solidFill(w, kRed).rectangle(10, 10, 60, 40).ellipse(70, 10, 120, 40);
    w.createFont(2, -16, u"Arial").selectObject(2).extTextOutW(10, 60, u"Hello", 2, {10, 60, 80, 80});
    w.polyPolygon({{{0, 0}, {10, 0}, {5, 9}}, {{20, 0}, {30, 0}, {25, 9}}}, true);
    w.beginPath().moveTo(150, 50).lineTo(190, 90).lineTo(150, 90).closeFigure().endPath().fillPath();
    w.selectClipRegion(5, {{{0, 0, 150, 80}}});
    w.stretchDib(130, 10, 40, 40, testsupport::makeDib(2, 2, 24, {}, [](int x, int) {
                     return x ? 0xFF0000u : 0xFFu;
                 }), 2, 2);
    return w.finish();
}

// Plays a file and checks the contract of playMetafile either way: on failure the image is left as
// it was, and on success its buffer holds three bytes for every pixel.
bool plays(const Bytes& file) {
    ensureGuiApplication();
    picture::MetafileImage image;
    // -7 can never be a real width, so if the value changes, a failed call still wrote to the
    // image.
    image.width = -7;  // unchanged on failure
    const bool ok = picture::playMetafile(file.data(), file.size(), kBackground, image);
    if (!ok) EXPECT_EQ(image.width, -7);
    else EXPECT_EQ(image.bgr.size(), std::size_t(image.width) * std::size_t(image.height) * 3);
    return ok;
}

TEST(MetafileRobustness, EveryTruncationFails) {
    // Both rich files must play whole first, so any failing prefix fails because of the cut alone.
    for (const Bytes& file : {richWmf(), richEmf()}) {
        ASSERT_TRUE(plays(file));
        // Every prefix from zero bytes up to one byte short is tried, so this plays about as many
        // files as the file has bytes.
        for (std::size_t n = 0; n < file.size(); ++n) {
            const Bytes cut(file.begin(), file.begin() + std::ptrdiff_t(n));
            EXPECT_FALSE(plays(cut)) << "cut to " << n << " of " << file.size();
        }
    }
}

TEST(MetafileRobustness, OtherDataIsNotAMetafile) {
    const std::string png = "\x89PNG\r\n\x1a\n";
    // Empty data, an eight-byte PNG signature, and 100 bytes of all zeros or all 0xFF must neither
    // be recognised nor play.
    for (const Bytes& data : {Bytes{}, Bytes(png.begin(), png.end()), Bytes(100, 0), Bytes(100, 0xFF)}) {
        EXPECT_FALSE(picture::looksLikeMetafile(data.data(), data.size()));
        EXPECT_FALSE(plays(data));
    }
    picture::MetafileImage image;
    // A null pointer with a nonzero size must be refused.
    EXPECT_FALSE(picture::playMetafile(nullptr, 100, 0, image));
    EXPECT_TRUE(picture::looksLikeMetafile(richWmf().data(), richWmf().size()));
    EXPECT_TRUE(picture::looksLikeMetafile(richEmf().data(), richEmf().size()));
}

// A 100 x 100 placeable WMF with one raw record (function and parameter bytes) before its end.
Bytes wmfWith(int function, const Bytes& params, int objects = 4) {
    // objects sets the size of the object table declared in the header, four by default, so index
    // 4 is already past the end.
    return WmfWriter::placeable(0, 0, 100, 100, 96).objects(objects).bytes(function, params).finish();
}
Bytes words(std::initializer_list<int> values) {
    Bytes b;
    for (int v : values) put16(b, v);
    return b;
}
Bytes dwords(std::initializer_list<std::int64_t> values) {
    Bytes b;
    for (std::int64_t v : values) put32(b, v);
    return b;
}
// A header-less DIB header of 8 x 8 at 24 bits followed by `bits` bytes of rows.
Bytes dibHeader(int width, int height, int bits, std::size_t rowBytes) {
    Bytes b = dwords({40, width, height});
    put16(b, 1);
    put16(b, bits);
    for (std::int64_t v : {0, 0, 0, 0, 0, 0}) put32(b, v);
    b.resize(b.size() + rowBytes, 0x55);
    return b;
}

TEST(MetafileRobustness, BrokenWmfRecordsFail) {
    auto stretchDib = [](const Bytes& dib) {
        // Parameters of a stretched DIB record: the raster operation, then nine words, then the
        // DIB itself.
        Bytes p = dwords({0x00CC0020});
        for (int v : {0, 8, 8, 0, 0, 50, 50, 0, 0}) put16(p, v);
        p.insert(p.end(), dib.begin(), dib.end());
        return p;
    };
    Bytes zeroSize = WmfWriter::placeable(0, 0, 100, 100, 96).finish();
    // The last six bytes are the end record; a rectangle record is inserted before it with its
    // word count set to 0.
    zeroSize.insert(zeroSize.end() - 6, {0, 0, 0, 0, 0x1B, 0x04});  // a record of size 0
    Bytes beyond = WmfWriter::placeable(0, 0, 100, 100, 96).finish();
    // Here the size is 0xFFFF words, far past the few bytes that follow.
    beyond.insert(beyond.end() - 6, {0xFF, 0xFF, 0, 0, 0x1B, 0x04});
    struct Case {
        const char* name;
        Bytes file;
    } cases[] = {
        {"record of size 0", zeroSize},
        {"record beyond the file", beyond},
        {"polygon count beyond the record", wmfWith(0x0324, words({500, 1, 2, 3, 4}))},
        {"poly-polygon counts beyond the record", wmfWith(0x0538, words({3000, 1, 1}))},
        {"object index beyond the table", wmfWith(0x012D, words({500}))},
        {"deleting beyond the table", wmfWith(0x01F0, words({4}))},
        {"text longer than its record", wmfWith(0x0521, words({400, 0x4141, 0, 0}))},
        {"rectangle without its corners", wmfWith(0x041B, words({10, 10}))},
        {"bitmap rows missing", wmfWith(0x0F43, stretchDib(dibHeader(8, 8, 24, 100)))},
        {"bitmap header beyond the record", wmfWith(0x0F43, stretchDib(dwords({400, 8, 8})))},
        {"bitmap far too large", wmfWith(0x0F43, stretchDib(dibHeader(100000, 100000, 24, 0)))},
        {"colour table beyond the record",
         wmfWith(0x0F43, stretchDib([] {
                     Bytes d = dibHeader(8, 8, 8, 0);
                     // Offset 32 of the header is the colours-used field; 256 entries of four
                     // bytes would need 1024 bytes that the record does not have.
                     d[32] = 0x00;
                     d[33] = 0x01;  // 256 colours, none there
                     return d;
                 }()))},
        {"region scans beyond the record", wmfWith(0x06FF, words({0, 6, 0, 0, 0, 9, 0, 0, 0, 0, 0, 20, 0}))},
        {"placeable header without units", WmfWriter::placeable(0, 0, 100, 100, 0).finish()},
        {"placeable header without size", WmfWriter::placeable(5, 5, 5, 90, 96).finish()},
    };
    // For the missing rows, 8 rows of 8 pixels at 24 bits need 8 x 24 = 192 bytes, but only 100
    // follow the header.
    for (const Case& c : cases) EXPECT_FALSE(plays(c.file)) << c.name;
}

// An EMF 100 x 100 with one raw record (type and parameter bytes) before its end.
Bytes emfWith(int type, const Bytes& params) { return EmfWriter(2646, 2646, 960, 254, 4).bytes(type, params).finish(); }

TEST(MetafileRobustness, BrokenEmfRecordsFail) {
    // Offset 4 of the EMF header is its size field; 80 bytes is less than the fields the header
    // holds.
    Bytes shortHeader = EmfWriter(2646, 2646).finish();
    shortHeader[4] = 80;
    Bytes shortRecord = emfWith(43, dwords({0, 0, 50, 50}));
    // The raw record starts at byte 108, so byte 112 is the low byte of its size; 4 is less than
    // the record's own eight bytes of type and size.
    shortRecord[108 + 4] = 4;
    Bytes longRecord = emfWith(43, dwords({0, 0, 50, 50}));
    // Byte 113 is the second byte of the size, so 0x10 adds 4096 to it, far past the end of the
    // file.
    longRecord[108 + 5] = 0x10;
    // 5000 nested saves with no restore must exceed the allowed depth and fail the file.
    Bytes deepSaves = [] {
        EmfWriter w(2646, 2646);
        for (int i = 0; i < 5000; ++i) w.saveDc();
        return w.finish();
    }();
    // Builds text parameters in which only the character count and the offsets of the string and
    // of the advances vary, so each case breaks exactly one of them.
    auto text = [](std::int64_t count, std::int64_t offString, std::int64_t offDx) {
        return dwords({0, 0, 0, 0, 1, 0, 0, 10, 10, count, offString, 0, 0, 0, 0, 0, offDx, 0x410041});
    };
    // Only the offsets and sizes of the bitmap header and bits vary; with cbBmi at 0xFFFFFFFF,
    // offset plus size overflows 32 bits.
    auto blit = [](std::int64_t offBmi, std::int64_t cbBmi, std::int64_t offBits, std::int64_t cbBits) {
        return dwords({0, 0, 0, 0, 0, 0, 0, 0, 8, 8, offBmi, cbBmi, offBits, cbBits, 0, 0x00CC0020, 50, 50});
    };
    struct Case {
        const char* name;
        Bytes file;
    } cases[] = {
        {"header shorter than its fields", shortHeader},
        {"record shorter than its header", shortRecord},
        {"record beyond the file", longRecord},
        {"polygon count beyond the record", emfWith(3, dwords({0, 0, 0, 0, 1000, 1, 2}))},
        {"16-bit polyline count beyond the record", emfWith(87, dwords({0, 0, 0, 0, 1000, 1}))},
        {"poly-polygon counts beyond the points",
         emfWith(8, dwords({0, 0, 0, 0, 2, 3, 2, 5, 0, 0, 1, 1, 2, 2}))},
        {"poly-polygon count of polygons beyond the record",
         emfWith(8, dwords({0, 0, 0, 0, 100000, 3}))},
        {"object index beyond the table", emfWith(37, dwords({9}))},
        {"creating beyond the table", emfWith(39, dwords({4, 0, 0, 0}))},
        {"text beyond the record", emfWith(84, text(50, 76, 0))},
        {"text offset beyond the record", emfWith(84, text(2, 5000, 0))},
        {"advances beyond the record", emfWith(84, text(2, 76, 5000))},
        {"bitmap offsets beyond the record", emfWith(81, blit(80, 4000, 0, 0))},
        {"bitmap size overflowing", emfWith(81, blit(80, 0xFFFFFFFF, 0, 0))},
        {"region count beyond the record",
         emfWith(75, dwords({48, 5, 32, 1, 1000, 16000, 0, 0, 0, 0, 0, 0, 5, 5}))},
        {"saved states nested too deep", deepSaves},
    };
    for (const Case& c : cases) EXPECT_FALSE(plays(c.file)) << c.name;
}

TEST(MetafileRobustness, HostileButWellFormedValuesStillPlay) {
    // Each record below carries an extreme but well-formed value; the file as a whole must still
    // play to its end.
    EmfWriter w(2646, 2646);
    solidFill(w, kRed);
    w.setWorldTransform(1e30f, 0, 0, 1e30f, 0, 0);              // refused: not finite enough
    w.setWorldTransform(std::numeric_limits<float>::quiet_NaN(), 0, 0, 1, 0, 0);
    w.rectangle(-2000000000, -2000000000, 2000000000, 2000000000);  // off every limit
    // With a window of 1 and a viewport of 100000, the ellipse's 30000-unit radius becomes three
    // billion device pixels, beyond any 32-bit coordinate.
    w.setMapMode(8).setWindowExt(1, 1).setViewportExt(100000, 100000);
    w.ellipse(-30000, -30000, 30000, 30000);                    // far beyond the picture
    w.createPen(2, 1, 0, kBlue).selectObject(2).moveTo(-2000000000, 0).lineTo(2000000000, 1);
    w.setMapMode(1).createFont(3, -2000000000, u"Arial").selectObject(3).extTextOutW(0, 0, u"Big");
    w.record(36, {0, 0, 0, 0, 0, 0, 99});                      // unknown world transform mode
    w.record(34, {-100000}).record(34, {100000});               // restore levels that do not exist
    w.record(200, {1, 2, 3});                                   // unknown record
    EXPECT_TRUE(plays(w.finish()));
}

TEST(MetafileRobustness, TooMuchWorkFails) {
    // Full fills of the largest picture, far more than the work budget allows.
    WmfWriter w = WmfWriter::placeable(0, 0, 8192, 4096, 96);
    solidFill(w, kRed);
    // 400 fills of 8192 x 4096 = 33554432 pixels each come to over 13 billion pixels.
    for (int i = 0; i < 400; ++i) w.rectangle(0, 0, 8192, 4096);
    EXPECT_FALSE(plays(w.finish()));
}

TEST(MetafileRobustness, FuzzerFindsPlayWithoutHarm) {
    // IMAGESAVER_SOURCE_DIR must be a string literal, joined to the path at compile time.
    const QDir dir(QStringLiteral(IMAGESAVER_SOURCE_DIR "/tests/fixtures/metafiles"));
    int played = 0;
    for (const QString& name : dir.entryList(QDir::Files)) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray data = f.readAll();
        SCOPED_TRACE(name.toStdString());
        // The result is ignored: a fixture may play or fail, but plays still checks the image
        // contract and the process must not crash.
        plays(Bytes(data.begin(), data.end()));
        ++played;
    }
    // At least one file must have been read, so a missing or empty directory does not pass
    // silently.
    EXPECT_GT(played, 0);
}

}  // namespace
