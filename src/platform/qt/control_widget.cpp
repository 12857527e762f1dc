#include "platform/qt/control_widget.h"

#include <QCoreApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QThread>

namespace platform {

ControlWidget::ControlWidget(QWidget* parent) : QWidget(parent) {
    // The control paints every pixel it covers; nothing needs erasing underneath.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
}

void ControlWidget::setControl(HostedControl* control) {
    m_control = control;
    if (m_control) m_control->hostResized(width(), height());
}

bool ControlWidget::isUiThread() const { return QThread::currentThread() == thread(); }

void ControlWidget::invalidate(const PixelRect& r) {
    const QRect rect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
    if (rect.isEmpty()) return;
    m_marked += rect;
    update(rect);
}

void ControlWidget::invalidateAll() {
    m_marked += rect();
    update();
}

void ControlWidget::repaintNow() {
    if (m_marked.isEmpty()) return;
    const QRegion marked = m_marked;
    m_marked = QRegion();
    repaint(marked);
}

void ControlWidget::processEvents() { QCoreApplication::processEvents(); }

void ControlWidget::wakeUi() {
    QMetaObject::invokeMethod(
        this, [this] { if (m_control) m_control->hostRunHandOvers(); }, Qt::QueuedConnection);
}

void ControlWidget::setClientSize(int width, int height) { resize(width, height); }

void ControlWidget::paintEvent(QPaintEvent* event) {
    if (!m_control) return;
    QPainter painter(this);
    m_painter = &painter;
    for (const QRect& r : event->region()) {
        m_control->hostPaint(*this, {r.left(), r.top(), r.right() + 1, r.bottom() + 1});
    }
    m_painter = nullptr;
}

void ControlWidget::drawView(const ViewPixels& view, const PixelRect& clip, bool transparent) {
    if (!m_painter || !view.pixels) return;
    const QImage image(reinterpret_cast<const uchar*>(view.pixels), view.width, view.height,
                       qsizetype(view.stride), transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const QRect target(QPoint(clip.left, clip.top), QPoint(clip.right - 1, clip.bottom - 1));
    if (transparent) {
        // What lies under the control shows through the left-out pixels.
        m_painter->fillRect(target, parentWidget() ? parentWidget()->palette().window()
                                                   : palette().window());
        m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    } else {
        m_painter->setCompositionMode(QPainter::CompositionMode_Source);
    }
    m_painter->drawImage(target, image, target);
}

void ControlWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_control) m_control->hostResized(width(), height());
}

void ControlWidget::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    if (m_control) m_control->hostMouseEntered();
}

void ControlWidget::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    if (m_control) m_control->hostMouseLeft();
}

}  // namespace platform
