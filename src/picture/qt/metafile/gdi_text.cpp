// Text output of GdiContext.
#include <QFontMetricsF>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "picture/qt/metafile/gdi_context.h"
#include "picture/qt/metafile/gdi_font.h"
#include "picture/qt/metafile/metafile_limits.h"

namespace picture::metafile {

using namespace gdi;

// GDI places text in device space: in the compatible graphics mode the baseline runs along the
// device's x axis turned by the font's escapement, and the font scales with the mapping's y
// extent whatever the mapping's signs; in the advanced mode the baseline follows the world
// transform too. Text is laid out here in a local frame of picture pixels: x along the
// baseline, y downwards across it, origin at the reference point.
void GdiContext::textOut(const TextRun& run) {
    const DcState& s = m_state;
    const QTransform t = logicalToImage();
    // The opaque rectangle is filled even without text (a common way to fill a rectangle).
    QRegion box;
    if (run.rect) {
        box = regionFromImagePolygon(t.map(QPolygonF(run.rect->normalized())));
        if ((run.options & ETO_OPAQUE) && preparePainter(QTransform())) {
            chargeArea(QRectF(box.boundingRect()), 0, 1);
            m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            m_painter.setClipRegion(box, m_state.clipped ? Qt::IntersectClip : Qt::ReplaceClip);
            m_painter.fillRect(m_image.rect(), color(s.bkColor));
        }
    }
    if (!qGuiApp || run.text.isEmpty()) return;  // fonts need the GUI application
    const bool updateCp = s.textAlign & TA_UPDATECP;
    const QPointF reference = updateCp ? s.position : run.reference;

    const QPointF origin = t.map(reference);
    const QPointF ux = t.map(QPointF(1, 0)) - t.map(QPointF(0, 0));
    const double xScale = std::hypot(ux.x(), ux.y());
    if (!std::isfinite(xScale) || xScale <= 0 || !std::isfinite(origin.x()) ||
        !std::isfinite(origin.y()))
        return;
    const double yScale = std::abs(t.determinant()) / xScale;

    QPointF direction(1, 0);
    if (s.graphicsMode == GM_ADVANCED) direction = ux / xScale;
    const double escapement = std::fmod(s.font.escapement, 3600.0) / 10 * std::numbers::pi / 180;
    // Counter-clockwise as seen on the picture, whose y axis points down.
    direction = QPointF(direction.x() * std::cos(escapement) + direction.y() * std::sin(escapement),
                        -direction.x() * std::sin(escapement) + direction.y() * std::cos(escapement));
    const QPointF down(-direction.y(), direction.x());

    // Font size in picture pixels (em height).
    const GdiFont& gf = s.font;
    double em = 0;
    if (gf.height < 0) em = -gf.height * yScale;
    else if (gf.height > 0) em = gf.height * yScale * emPerCellHeight(gf, &m_image);
    else em = 13;
    if (!std::isfinite(em) || em < 0.5 || em > kMaxFontPixels) return;
    QFont font = qtFontFor(gf, em);
    const bool ownAdvances = !run.dx.empty();
    const double extraPixels = s.charExtra * xScale;
    if (!ownAdvances && extraPixels != 0 && std::abs(extraPixels) < kMaxFontPixels)
        font.setLetterSpacing(QFont::AbsoluteSpacing, extraPixels);
    QFontMetricsF metrics(font, &m_image);

    // A font with its own average width stretches along the baseline.
    double stretch = 1;
    if (gf.width != 0) {
        const double natural = metrics.averageCharWidth();
        if (natural > 0) stretch = std::clamp(std::abs(gf.width) * xScale / natural, 0.01, 100.0);
    }

    // Character positions along the baseline, in local pixels (before the stretch).
    const int count = int(run.text.size());
    std::vector<double> positions;
    double width = 0;
    if (ownAdvances) {
        positions.reserve(std::size_t(count));
        double x = 0;
        for (int i = 0; i < count; ++i) {
            positions.push_back(x);
            const double advance = std::size_t(i) < run.dx.size()
                                       ? run.dx[std::size_t(i)] * xScale / stretch
                                       : metrics.horizontalAdvance(run.text[i]);
            x += advance;
        }
        width = x;
    } else {
        width = metrics.horizontalAdvance(run.text);
    }
    if (!std::isfinite(width) || std::abs(width) * stretch > 1e9) return;

    double x0 = 0;
    switch (s.textAlign & TA_HORIZONTAL_MASK) {
    case TA_CENTER: x0 = -width / 2; break;
    case TA_RIGHT: x0 = -width; break;
    default: break;
    }
    double baseline = metrics.ascent();                                         // TA_TOP
    if ((s.textAlign & TA_VERTICAL_MASK) == TA_BASELINE) baseline = 0;
    else if (s.textAlign & TA_BOTTOM) baseline = -metrics.descent();

    if (updateCp) {
        const double logicalWidth = width * stretch / xScale;
        switch (s.textAlign & TA_HORIZONTAL_MASK) {
        case TA_CENTER: break;
        case TA_RIGHT: m_state.position.rx() -= logicalWidth; break;
        default: m_state.position.rx() += logicalWidth; break;
        }
    }

    const QTransform local(direction.x() * stretch, direction.y() * stretch, down.x(), down.y(),
                           origin.x(), origin.y());
    const QRectF cell(x0, baseline - metrics.ascent(), width, metrics.ascent() + metrics.descent());
    const QRectF bounds = local.mapRect(cell);
    if (!std::isfinite(bounds.width()) || std::abs(bounds.left()) > 1e9 ||
        std::abs(bounds.top()) > 1e9)
        return;
    chargeArea(bounds, 0, 1);
    // Characters placed one by one are drawn only where they can reach the picture.
    const QRectF reach = QRectF(m_image.rect()).adjusted(-2 * em * stretch, -2 * em,
                                                         2 * em * stretch, 2 * em);
    auto visible = [&](int i) {
        return reach.contains(local.map(QPointF(x0 + positions[std::size_t(i)], baseline)));
    };
    if (!ownAdvances) charge(std::int64_t(count) * kCharacterCost);

    if (m_pathOpen) {
        QPainterPath outline;
        if (ownAdvances) {
            for (int i = 0; i < count; ++i) {
                if (!visible(i)) continue;
                charge(kCharacterCost);
                outline.addText(QPointF(x0 + positions[std::size_t(i)], baseline), font,
                                QString(run.text[i]));
            }
        } else {
            outline.addText(QPointF(x0, baseline), font, run.text);
        }
        addToPath(local.map(outline), true);
        return;
    }

    const bool wasClipped = m_state.clipped;
    const QRegion savedClip = m_state.clip;
    if (run.rect && (run.options & ETO_CLIPPED)) combineClip(box, RGN_AND);
    if (preparePainter(local)) {
        m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        m_painter.setBackgroundMode(Qt::TransparentMode);
        if (s.bkMode == OPAQUE) m_painter.fillRect(cell, color(s.bkColor));
        m_painter.setPen(color(s.textColor));
        m_painter.setFont(font);
        if (ownAdvances) {
            for (int i = 0; i < count; ++i) {
                // A surrogate pair is one character drawn at the first unit's place.
                const int units = run.text[i].isHighSurrogate() && i + 1 < count ? 2 : 1;
                if (visible(i)) {
                    charge(kCharacterCost);
                    m_painter.drawText(QPointF(x0 + positions[std::size_t(i)], baseline),
                                       run.text.mid(i, units));
                }
                i += units - 1;
            }
        } else {
            m_painter.drawText(QPointF(x0, baseline), run.text);
        }
    }
    m_state.clipped = wasClipped;
    m_state.clip = savedClip;
}

}  // namespace picture::metafile
