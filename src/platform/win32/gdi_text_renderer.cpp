/*
 * Measures and draws caption text with GDI. Each call builds a FontContext: a memory DC with a
 * font made from the FontSpec at the renderer's dots per inch. drawText copies the affected
 * rectangle of the caller's pixels into a 24-bit DIB, lets TextOutW draw onto it with a
 * transparent background, and copies the rectangle back, so the background under the text is kept.
 */
#include "platform/win32/gdi_text_renderer.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/code_pages.h"
#include "platform/win32/wide_text.h"

namespace platform {
namespace {

// UTF-8 when the text is valid UTF-8, otherwise code page 1252, as the settings hold it.
std::wstring wideText(std::string_view text) {
    // Text that is not valid UTF-8 is first converted from 1252, so widen always receives UTF-8.
    return win32::widen(isValidUtf8(text) ? std::string(text) : cp1252ToUtf8(text));
}

// A memory device context with the caption's font selected; everything released on the way
// out.
class FontContext {
public:
    FontContext(const FontSpec& spec, int dotsPerInch) : m_dc(::CreateCompatibleDC(nullptr)) {
        const std::wstring family = win32::widen(spec.family);
        LOGFONTW font{};
        // A negative height asks for em height rather than cell height. Example: 8 points at 96
        // dpi gives MulDiv(8, 96, 72) = 11, so lfHeight is -11.
        font.lfHeight = -::MulDiv(spec.sizePoints, dotsPerInch, 72);
        font.lfWeight = spec.bold ? FW_BOLD : FW_NORMAL;
        font.lfItalic = spec.italic;
        font.lfUnderline = spec.underline;
        font.lfStrikeOut = spec.strikeOut;
        font.lfCharSet = DEFAULT_CHARSET;
        font.lfQuality = ANTIALIASED_QUALITY;
        // The copy stops at LF_FACESIZE - 1, so the zero-initialised last slot ends the name;
        // longer names are cut short.
        std::wcsncpy(font.lfFaceName, family.c_str(), LF_FACESIZE - 1);
        m_font = ::CreateFontIndirectW(&font);
        // The font is selected only when both the DC and the font exist, so a non-null m_oldFont
        // means the setup succeeded.
        if (m_dc && m_font)
            m_oldFont = ::SelectObject(m_dc, m_font);
    }
    ~FontContext() {
        // The original font goes back in before the created one is deleted, so the font is no
        // longer selected into the DC when it is deleted.
        if (m_oldFont)
            ::SelectObject(m_dc, m_oldFont);
        if (m_font)
            ::DeleteObject(m_font);
        if (m_dc)
            ::DeleteDC(m_dc);
    }
    FontContext(const FontContext&) = delete;
    FontContext& operator=(const FontContext&) = delete;

    // Null unless the font was selected, so callers can check this one value for the whole setup.
    HDC dc() const { return m_oldFont ? m_dc : nullptr; }

    TextExtent extent(const std::wstring& text) const {
        TEXTMETRICW metrics{};
        SIZE size{};
        if (!dc() || !::GetTextMetricsW(m_dc, &metrics))
            return {};
        if (!text.empty())
            ::GetTextExtentPoint32W(m_dc, text.c_str(), int(text.size()), &size);
        // Empty text gives width 0 and the font's cell height.
        return {int(size.cx), int(metrics.tmHeight)};
    }

private:
    HDC m_dc;
    HFONT m_font = nullptr;
    HGDIOBJ m_oldFont = nullptr;
};

}  // namespace

TextExtent GdiTextRenderer::measureText(const FontSpec& font, std::string_view text) {
    // Each call builds a fresh context; nothing is cached between calls.
    return FontContext(font, m_dotsPerInch).extent(wideText(text));
}

void GdiTextRenderer::drawText(const PixelTarget24& target, int x, int y, const FontSpec& font,
                               std::string_view text) {
    const std::wstring wide = wideText(text);
    FontContext context(font, m_dotsPerInch);
    if (!context.dc() || wide.empty() || !target.pixels)
        return;
    const TextExtent extent = context.extent(wide);
    // The text's cell, widened by its height for italic overhang, cut to the target.
    const int left = std::max(x - extent.height / 2, 0);
    const int top = std::max(y, 0);
    const int right = std::min(x + extent.width + extent.height, target.width);
    const int bottom = std::min(y + extent.height, target.height);
    if (left >= right || top >= bottom)
        return;
    const int width = right - left, height = bottom - top;

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down, as our bitmaps
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP dib = ::CreateDIBSection(context.dc(), &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!dib || !bits) {
        if (dib)
            ::DeleteObject(dib);
        return;
    }
    // DIB rows are padded to a multiple of 4 bytes: a width of 5 gives 15 bytes, padded to 16.
    const std::size_t dibStride = (std::size_t(width) * 3 + 3) & ~std::size_t(3);
    auto* dibBytes = static_cast<std::uint8_t*>(bits);
    // The target's pixels are copied in first so the transparent text lands on the real
    // background.
    for (int row = 0; row < height; ++row)
        std::memcpy(dibBytes + row * dibStride,
                    target.pixels + (top + row) * target.stride + std::ptrdiff_t(left) * 3,
                    std::size_t(width) * 3);
    HGDIOBJ old = ::SelectObject(context.dc(), dib);
    ::SetBkMode(context.dc(), TRANSPARENT);
    ::SetTextColor(context.dc(), COLORREF(font.color & 0xFFFFFF));
    ::SetTextAlign(context.dc(), TA_TOP | TA_LEFT | TA_NOUPDATECP);
    ::TextOutW(context.dc(), x - left, y - top, wide.c_str(), int(wide.size()));
    ::GdiFlush();
    for (int row = 0; row < height; ++row)
        std::memcpy(target.pixels + (top + row) * target.stride + std::ptrdiff_t(left) * 3,
                    dibBytes + row * dibStride, std::size_t(width) * 3);
    ::SelectObject(context.dc(), old);
    ::DeleteObject(dib);
}

}  // namespace platform
