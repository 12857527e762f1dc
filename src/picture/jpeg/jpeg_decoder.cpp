#include "picture/jpeg/jpeg_decoder.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>
// After jpeglib.h, whose configuration decides which message codes exist.
#include <jerror.h>

#include "picture/picture_decoder.h"
#include "picture/jpeg/exif_orientation.h"
#include "picture/picture_error.h"
#include "picture/picture_reader.h"

namespace picture {

namespace {

// libjpeg reports fatal errors through error_exit, which must not return: it long-jumps back
// to runGuarded. Warnings come through emit_message with level -1; those that mean pixel data
// is missing or garbled are raised like errors, the others only counted.
struct ErrorHandler {
    jpeg_error_mgr pub;  // first, so that libjpeg's err pointer is also ours
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void raiseError(j_common_ptr cinfo) {
    auto* handler = reinterpret_cast<ErrorHandler*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, handler->message);
    std::longjmp(handler->jump, 1);
}

bool meansDamagedData(int code) {
    switch (code) {
        case JWRN_JPEG_EOF:    // the file ends before the picture
        case JWRN_HIT_MARKER:  // a scan ends before its data
        case JWRN_HUFF_BAD_CODE:
        case JWRN_ARITH_BAD_CODE:
        case JWRN_MUST_RESYNC:  // a restart marker went missing
            return true;
        default:
            return false;
    }
}

void onMessage(j_common_ptr cinfo, int level) {
    if (level >= 0)
        return;  // trace output
    if (meansDamagedData(cinfo->err->msg_code))
        raiseError(cinfo);
    ++cinfo->err->num_warnings;
}

// One call into libjpeg. It runs in runGuarded's frame, which holds no object with a
// destructor, so the long jump out of an error skips no cleanup; the steps hold none either.
using Step = void (*)(j_decompress_ptr cinfo, void* context);

bool runGuarded(j_decompress_ptr cinfo, Step step, void* context) {
    auto* handler = reinterpret_cast<ErrorHandler*>(cinfo->err);
    if (setjmp(handler->jump))
        return false;
    step(cinfo, context);
    return true;
}

struct Source {
    const std::uint8_t* data;
    std::size_t size;
};

struct RowTarget {
    std::uint8_t* firstRow;
    std::ptrdiff_t stride;
    std::uint8_t* cmykRow;  // null unless the output is CMYK
    bool adobeInverted;
    const std::atomic<bool>* cancel;  // may be null
};

void stepCreate(j_decompress_ptr cinfo, void*) {
    jpeg_create_decompress(cinfo);
    // Progressive files buffer their coefficients whole; a huge claim fails instead of
    // exhausting memory.
    cinfo->mem->max_memory_to_use = 1L << 30;
}

void stepReadHeader(j_decompress_ptr cinfo, void* context) {
    const auto* source = static_cast<const Source*>(context);
    jpeg_mem_src(cinfo, source->data, static_cast<unsigned long>(source->size));
    jpeg_save_markers(cinfo, JPEG_APP0 + 1, 0xffff);
    jpeg_read_header(cinfo, TRUE);
}

void stepStart(j_decompress_ptr cinfo, void*) {
    jpeg_start_decompress(cinfo);
}

// CMYK as Adobe writes it (inverted) or plain, to blue, green, red.
void cmykToBgr(const std::uint8_t* in, std::uint8_t* out, JDIMENSION width, bool inverted) {
    for (JDIMENSION x = 0; x < width; ++x, in += 4, out += 3) {
        int c = in[0], m = in[1], y = in[2], k = in[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        out[0] = std::uint8_t((y * k + 127) / 255);
        out[1] = std::uint8_t((m * k + 127) / 255);
        out[2] = std::uint8_t((c * k + 127) / 255);
    }
}

void stepReadRows(j_decompress_ptr cinfo, void* context) {
    const auto* target = static_cast<const RowTarget*>(context);
    constexpr int kBatch = 16;
    JSAMPROW rows[kBatch];
    while (cinfo->output_scanline < cinfo->output_height) {
        if (target->cancel && target->cancel->load(std::memory_order_relaxed))
            ERREXIT(cinfo, JERR_INPUT_EOF);
        const JDIMENSION first = cinfo->output_scanline;
        if (target->cmykRow) {
            rows[0] = target->cmykRow;
            if (jpeg_read_scanlines(cinfo, rows, 1) != 1)
                ERREXIT(cinfo, JERR_INPUT_EOF);
            cmykToBgr(target->cmykRow, target->firstRow + std::ptrdiff_t(first) * target->stride,
                      cinfo->output_width, target->adobeInverted);
            continue;
        }
        const JDIMENSION left = cinfo->output_height - first;
        const int batch = left < JDIMENSION(kBatch) ? int(left) : kBatch;
        for (int i = 0; i < batch; ++i) {
            rows[i] = target->firstRow + std::ptrdiff_t(first + JDIMENSION(i)) * target->stride;
        }
        if (jpeg_read_scanlines(cinfo, rows, JDIMENSION(batch)) == 0) {
            ERREXIT(cinfo, JERR_INPUT_EOF);  // a memory source never suspends
        }
    }
}

// Owns one decompressor from creation to destruction.
class Decompressor {
public:
    Decompressor() {
        m_cinfo.err = jpeg_std_error(&m_errors.pub);
        m_errors.pub.error_exit = raiseError;
        m_errors.pub.emit_message = onMessage;
        m_errors.message[0] = '\0';
    }
    ~Decompressor() { jpeg_destroy_decompress(&m_cinfo); }  // does nothing before creation
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;

    j_decompress_ptr get() { return &m_cinfo; }

    // Runs one step; a fatal error or damaged data raises PictureError.
    void run(Step step, void* context = nullptr) {
        if (!runGuarded(&m_cinfo, step, context)) {
            throw PictureError(std::string("JPEG: ") + m_errors.message);
        }
    }

private:
    jpeg_decompress_struct m_cinfo{};
    ErrorHandler m_errors{};
};

int orientationOf(j_decompress_ptr cinfo) {
    for (jpeg_saved_marker_ptr m = cinfo->marker_list; m; m = m->next) {
        if (m->marker != JPEG_APP0 + 1 || m->data_length < 6 ||
            std::memcmp(m->data, "Exif\0\0", 6) != 0) {
            continue;
        }
        return exifOrientation({m->data, m->data_length});
    }
    return 1;
}

int ceilDiv(int value, int divisor) {
    return (value + divisor - 1) / divisor;
}

}  // namespace

JpegDecodeResult decodeJpegBytes(std::span<const std::uint8_t> file, const JpegScaleGoal& goal,
                                 raster::Bitmap& bitmap, const std::atomic<bool>* cancel) {
    if (file.empty())
        throw PictureError("empty JPEG file");
    Decompressor decompressor;
    decompressor.run(stepCreate);
    Source source{file.data(), file.size()};
    decompressor.run(stepReadHeader, &source);
    j_decompress_ptr cinfo = decompressor.get();

    const int orientation = orientationOf(cinfo);
    const raster::Size stored{int(cinfo->image_width), int(cinfo->image_height)};
    JpegDecodeResult result{orientedSize(stored, orientation), 1};
    result.scaleDenominator =
        jpegScaleDenominator(result.uprightSize, goal ? goal(result.uprightSize) : raster::Size{});

    const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
    cinfo->out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
    cinfo->scale_num = 1;
    cinfo->scale_denom = unsigned(result.scaleDenominator);
    const std::int64_t outputPixels = std::int64_t(ceilDiv(stored.width, result.scaleDenominator)) *
                                      ceilDiv(stored.height, result.scaleDenominator);
    if (outputPixels > kMaxPicturePixels)
        throw PictureError("JPEG too large");

    decompressor.run(stepStart);
    if (cinfo->output_components != (cmyk ? 4 : 3))
        throw PictureError("JPEG: unexpected output");

    // Every row is written by the decoder: no fill first.
    raster::Bitmap decoded;
    decoded.resizeDiscarding(int(cinfo->output_width), int(cinfo->output_height));
    std::vector<std::uint8_t> cmykRow(cmyk ? std::size_t(cinfo->output_width) * 4 : 0);
    RowTarget target{decoded.row(0), decoded.stride(), cmyk ? cmykRow.data() : nullptr,
                     cinfo->saw_Adobe_marker != 0, cancel};
    decompressor.run(stepReadRows, &target);

    takeUpright(std::move(decoded), orientation, bitmap);
    return result;
}

}  // namespace picture
