// Composing a loaded picture for the slideshow: fitted to the control, placed on its backdrop,
// captioned, and padded so that it covers the picture before it.
#include <algorithm>
#include <optional>

#include "raster/canvas.h"
#include "raster/random.h"
#include "transition/picture_loading.h"
#include "transition/vantuscreen.h"

namespace transition {

using raster::Bitmap;
using raster::Rect;
using raster::Size;

namespace {

// The size FitPicture gives a picture of size `picture` in a control of size `control`, or
// nothing when it leaves the picture alone. The ratios are compared and divided in extended
// precision, then truncated; a side never becomes less than 1 pixel, and a control without area
// fits nothing.
std::optional<Size> fittedSize(Size picture, Size control, int fitMode) {
    if (picture.isEmpty() || control.isEmpty())
        return std::nullopt;
    const bool larger = picture.width > control.width || picture.height > control.height;
    if (!(fitMode == 2 || (fitMode == 0 && larger)))
        return std::nullopt;
    const long double across = static_cast<long double>(picture.width) / control.width;
    const long double down = static_cast<long double>(picture.height) / control.height;
    Size fitted;
    if (across > down) {
        fitted = {control.width, int(picture.height / across)};
    } else {
        fitted = {int(picture.width / down), control.height};
    }
    return Size{std::max(fitted.width, 1), std::max(fitted.height, 1)};
}

}  // namespace

void TCustomVantuscreen::LoadFromFile(const std::string& FileName) {
    LoadedPicture loaded;
    try {
        loaded = loadPicture(m_pictureDecoder, FileName, false, m_color,
                             [this](Size upright) { return jpegGoal(upright); });
    } catch (...) {
        return;  // a picture that cannot be read or decoded leaves what is there
    }
    ShowLoaded(std::move(loaded));
}

void TCustomVantuscreen::ShowLoaded(LoadedPicture&& loaded) {
    try {
        m_loadedPicture.assign(std::move(loaded.bitmap));
        m_loadedFullSize = loaded.uprightSize;
        m_picture = m_loadedPicture;  // the same pixels, shared
        PictureChanged();
        if (!m_composeOnLoad)
            return;
        compose(loaded.uprightSize);
    } catch (...) {
        // A step that fails leaves the picture as far as the steps got; nothing is reported.
    }
}

void TCustomVantuscreen::compose(Size fullSize) {
    fitPicture(fullSize);
    m_pictureArea = Rect::fromSize(m_picture.width(), m_picture.height());
    PlaceOnBackdrop();
    AddCaption();
    KeepCopy();
    PadToFrame();
    m_composedFor = {m_width, m_height};
}

bool TCustomVantuscreen::Relayout() {
    if (!m_composeOnLoad || (m_autoSize && !m_alignClient) || !m_loadedPicture.hasGraphic() ||
        m_composedFor == Size{m_width, m_height} || ClientRect().isEmpty()) {
        return false;
    }
    if (m_busy) {
        // The transition on its way ends on the picture as composed; the new layout follows.
        m_relayoutPending = true;
        return false;
    }
    m_relayoutPending = false;
    try {
        m_picture = m_loadedPicture;
        PictureChanged();
        // Padded to its own size only: what it must cover is itself at the old size.
        m_keptPicture.reset();
        compose(m_loadedFullSize);
    } catch (...) {
        return false;  // out of memory: the old layout stays on show
    }
    if (!m_screenBitmap.isEmpty()) {
        m_screenBitmap.resizeDiscarding(m_picture.width(), m_picture.height());
        raster::drawBitmap(m_screenBitmap, {0, 0}, m_picture.bitmap());
        CalcPictureRect();
        if (!m_painting)
            invalidateControl();
    }
    return true;
}

namespace {

// The goal of a reduced JPEG decode: the fitted size, when the picture will be fitted to the
// control's size. With AutoSize the control takes the decoded size first and nothing is fitted.
Size goalFor(Size uprightSize, Size control, int fitMode, bool composes) {
    if (!composes)
        return {};
    return fittedSize(uprightSize, control, fitMode).value_or(Size{});
}

}  // namespace

Size TCustomVantuscreen::jpegGoal(Size uprightSize) const {
    return JpegGoalNow()(uprightSize);
}

picture::JpegScaleGoal TCustomVantuscreen::JpegGoalNow() const {
    const Size control{m_width, m_height};
    const int fitMode = m_fitMode;
    const bool composes = m_composeOnLoad && !(m_autoSize && !m_alignClient);
    return [=](Size upright) { return goalFor(upright, control, fitMode, composes); };
}

void TCustomVantuscreen::fitPicture(Size sourceSize) {
    if (!m_picture.hasGraphic())
        return;
    const Bitmap& picture = m_picture.bitmap();
    const Size control{m_width, m_height};
    if (m_fitMode == 1) {
        if (picture.width() <= control.width && picture.height() <= control.height)
            return;
        if (control.isEmpty())
            return;
        // Across and down alike: a larger side is cut to the middle, a smaller one centred.
        auto axis = [](int p, int c, int& copy, int& from, int& to) {
            if (p > c) {
                copy = c, from = (p - c) / 2, to = 0;
            } else {
                copy = p, from = 0, to = (c - p) / 2;
            }
        };
        int cw, sx, tx, ch, sy, ty;
        axis(picture.width(), control.width, cw, sx, tx);
        axis(picture.height(), control.height, ch, sy, ty);
        Bitmap cropped(control.width, control.height, m_color);
        raster::copyRect(cropped, {tx, ty}, picture, Rect::fromOriginSize(sx, sy, cw, ch));
        m_picture.assign(std::move(cropped));
        PictureChanged();
        return;
    }
    const Size source = sourceSize.isEmpty() ? picture.size() : sourceSize;
    const auto fitted = fittedSize(source, control, m_fitMode);
    if (!fitted)
        return;
    // The stretch samples the whole picture for every pixel: no fill first.
    Bitmap scaled;
    scaled.setFillColor(m_color);
    scaled.resizeDiscarding(fitted->width, fitted->height);
    raster::stretchCopy(scaled, scaled.rect(), picture, picture.rect());
    m_picture.assign(std::move(scaled));
    PictureChanged();
}

void TCustomVantuscreen::PlaceOnBackdrop() {
    // A control without area would leave no picture at all.
    if (!m_picture.hasGraphic() || ClientRect().isEmpty())
        return;
    const int pw = m_picture.width(), ph = m_picture.height();
    const int cw = m_width, ch = m_height;
    const bool random = m_randomPlacement && (pw < cw || ph < ch);
    if (!random && m_backdropKind == 0)
        return;

    Bitmap composed(cw, ch, m_color);
    const bool hasBackdrop = m_backdropPicture && m_backdropPicture->hasGraphic();
    if (hasBackdrop && m_backdropKind == 1) {
        raster::tileDraw(composed, composed.rect(), m_backdropPicture->bitmap());
    } else if (hasBackdrop && m_backdropKind == 2) {
        const Bitmap& backdrop = m_backdropPicture->bitmap();
        raster::stretchCopy(composed, composed.rect(), backdrop, backdrop.rect());
    }
    // A picture wider or taller than the control (possible only with an unknown FitMode) is
    // centred along that side: a random offset would be drawn from a negative range. The
    // horizontal number is drawn first.
    auto offset = [random](int p, int c) {
        return random && p <= c ? raster::Random(c - p) : (c - p) / 2;
    };
    const int x = offset(pw, cw);
    const int y = offset(ph, ch);
    raster::drawBitmap(composed, {x, y}, m_picture.bitmap());
    m_picture.assign(std::move(composed));
    PictureChanged();
}

void TCustomVantuscreen::AddCaption() {
    if (m_captionText.empty() || m_captionPosition == 0 || !m_picture.hasGraphic() ||
        ClientRect().isEmpty()) {
        return;
    }
    Bitmap composed(m_width, m_height, m_color);
    raster::drawBitmap(composed,
                       {(m_width - m_picture.width()) / 2, (m_height - m_picture.height()) / 2},
                       m_picture.bitmap());
    DrawCaption(composed);
    m_picture.assign(std::move(composed));
    PictureChanged();
}

void TCustomVantuscreen::DrawCaption(Bitmap& Canvas) {
    if (m_captionText.empty() || m_captionPosition == 0 || !m_textRenderer)
        return;
    const platform::FontSpec font{
        m_captionFont.name,   m_captionFont.size,      m_captionFont.color,    m_captionFont.bold,
        m_captionFont.italic, m_captionFont.underline, m_captionFont.strikeOut};
    const platform::TextExtent extent = m_textRenderer->measureText(font, m_captionText);
    const int tw = extent.width, th = extent.height;
    const int cw = m_width, ch = m_height;
    int x, y;
    if (m_captionPosition == 5) {
        x = std::max(m_captionX, 0);
        y = std::max(m_captionY, 0);
        if (x > cw)
            x = cw - tw;
        if (y > ch)
            y = ch - th;
    } else {
        x = (cw - tw) / 2;
        const int t = th + 10;
        const int areaHeight = raster::RectHeight(m_pictureArea);
        const int top = (ch - areaHeight) / 2;
        switch (m_captionPosition) {
            case 1:
                y = top + areaHeight + 10;
                break;
            case 2:
                y = top - t;
                break;
            case 4:
                y = 10;
                break;
            default:
                y = ch - t;
                break;
        }
        y = std::max(y, 10);
        y = std::min(y, ch - t);
        x = std::max(x, 0);
    }
    if (Canvas.isEmpty())
        return;
    m_textRenderer->drawText({Canvas.row(0), Canvas.width(), Canvas.height(), Canvas.stride()}, x,
                             y, font, m_captionText);
}

void TCustomVantuscreen::KeepCopy() {
    if (!m_keptPicture)
        m_keptPicture = std::make_unique<TPicture>(m_picture);
}

void TCustomVantuscreen::PadToFrame() {
    if (m_backdropKind != 0)
        return;
    const int pw = m_picture.width(), ph = m_picture.height();
    const Rect goal = m_fitToClient ? ClientRect()
                      : m_keptPicture
                          ? Rect::fromSize(m_keptPicture->width(), m_keptPicture->height())
                          : Rect::fromSize(pw, ph);
    std::optional<Bitmap> padded;
    if (m_fitToClient || goal.width() > pw || goal.height() > ph) {
        // At least 3 pixels larger both ways: a border of 2 left and top, 1 right and bottom
        // at the least.
        padded.emplace(std::max(pw, goal.width()) + 3, std::max(ph, goal.height()) + 3, m_color);
        const int ox = (padded->width() - pw) / 2 + 1;
        const int oy = (padded->height() - ph) / 2 + 1;
        if (m_picture.hasGraphic())
            raster::drawBitmap(*padded, {ox, oy}, m_picture.bitmap());
        m_pictureArea = Rect::fromOriginSize(ox, oy, pw, ph);
    }
    // The picture as it was before padding (sharing its pixels).
    if (m_keptPicture)
        *m_keptPicture = m_picture;
    else
        KeepCopy();
    if (padded) {
        m_picture.assign(std::move(*padded));
        PictureChanged();
    }
}

}  // namespace transition
