#include "platform/qt/control_widget.h"

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QSocketNotifier>
#include <QThread>

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace platform {

// Where a widget's wake-ups arrive. The worker only writes to an event counter (an eventfd)
// that a socket notifier watches on the user-interface thread: it touches no Qt object, and
// the write and the read order what the worker did before against what the hand-over does.
// The waker is deleted later than its widget, so a hand-over that deletes the widget does not
// pull the receiver of the running notification away.
class ControlWaker : public QObject {
public:
    explicit ControlWaker(ControlWidget* widget)
        : widget(widget), m_fd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
        if (m_fd < 0) return;
        m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &ControlWaker::woken);
    }
    ~ControlWaker() override {
        delete m_notifier;
        if (m_fd >= 0) close(m_fd);
    }
    // Any thread.
    void wake() {
        if (m_fd < 0) {
            // No counter to be had (out of descriptors): a posted event does the same.
            QCoreApplication::postEvent(this, new QEvent(QEvent::User));
            return;
        }
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(m_fd, &one, sizeof one);
    }
    bool event(QEvent* event) override {
        if (event->type() != QEvent::User) return QObject::event(event);
        if (widget) widget->runHandOvers();
        return true;
    }

    ControlWidget* widget;  // null once the widget is gone

private:
    void woken() {
        std::uint64_t count;
        [[maybe_unused]] const ssize_t drained = read(m_fd, &count, sizeof count);
        // The hand-over may delete the widget: nothing of it is touched afterwards.
        if (widget) widget->runHandOvers();
    }

    int m_fd;
    QSocketNotifier* m_notifier = nullptr;
};

namespace {

MouseButton buttonOf(Qt::MouseButton button) {
    switch (button) {
        case Qt::RightButton: return MouseButton::Right;
        case Qt::MiddleButton: return MouseButton::Middle;
        default: return MouseButton::Left;
    }
}

ShiftState shiftOf(const QMouseEvent& event) {
    ShiftState shift = 0;
    const Qt::KeyboardModifiers keys = event.modifiers();
    if (keys & Qt::ShiftModifier) shift |= kShiftKey;
    if (keys & Qt::AltModifier) shift |= kAltKey;
    if (keys & Qt::ControlModifier) shift |= kCtrlKey;
    const Qt::MouseButtons buttons = event.buttons();
    if (buttons & Qt::LeftButton) shift |= kLeftButton;
    if (buttons & Qt::RightButton) shift |= kRightButton;
    if (buttons & Qt::MiddleButton) shift |= kMiddleButton;
    return shift;
}

bool handledButton(Qt::MouseButton button) {
    return button == Qt::LeftButton || button == Qt::RightButton || button == Qt::MiddleButton;
}

}  // namespace

ControlWidget::ControlWidget(QWidget* parent) : QWidget(parent), m_waker(new ControlWaker(this)) {
    // The control paints every pixel it covers; nothing needs erasing underneath.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    // The control reports every move over it, not only those with a button held.
    setMouseTracking(true);
}

ControlWidget::~ControlWidget() {
    // Letting the control go waits for a wake-up that a worker may be making right now.
    setControl(nullptr);
    m_waker->widget = nullptr;
    m_waker->deleteLater();
}

void ControlWidget::setControl(HostedControl* control) {
    if (control == m_control) return;
    if (HostedControl* previous = m_control) {
        m_control = nullptr;
        previous->hostDetached(*this);
    }
    m_control = control;
    if (!m_control) return;
    m_control->hostAttached(this);
    tellControlItsBounds();
}

int ControlWidget::toDevice(int logical) const { return int(std::lround(logical * scale())); }

int ControlWidget::toLogical(int device) const { return int(std::lround(device / scale())); }

QPoint ControlWidget::devicePosition(const QMouseEvent& event) const {
    const QPointF at = event.position() * scale();
    return {int(std::floor(at.x())), int(std::floor(at.y()))};
}

void ControlWidget::tellControlItsBounds() {
    m_control->hostMoved(toDevice(geometry().x()), toDevice(geometry().y()));
    m_control->hostResized(toDevice(width()), toDevice(height()));
}

bool ControlWidget::isUiThread() const { return QThread::currentThread() == thread(); }

void ControlWidget::invalidate(const PixelRect& r) {
    // The control marks its rectangles where it lies in the parent, in device pixels: the widget
    // pixels that hold any part of one are marked.
    const qreal s = scale();
    const QPoint topLeft(int(std::floor(r.left / s)), int(std::floor(r.top / s)));
    const QPoint bottomRight(int(std::ceil(r.right / s)) - 1, int(std::ceil(r.bottom / s)) - 1);
    const QRect rect = QRect(topLeft, bottomRight).translated(-geometry().topLeft());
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

void ControlWidget::wakeUi() { m_waker->wake(); }

void ControlWidget::runHandOvers() {
    // The hand-over may delete this widget: nothing of it is touched afterwards.
    if (m_control) m_control->hostRunHandOvers();
}

void ControlWidget::setClientSize(int width, int height) {
    resize(toLogical(width), toLogical(height));
}

void ControlWidget::setControlBounds(int left, int top, int width, int height) {
    setGeometry(toLogical(left), toLogical(top), toLogical(width), toLogical(height));
}

void ControlWidget::setControlEnabled(bool on) { setEnabled(on); }

void ControlWidget::setControlVisible(bool on) { setVisible(on); }

void ControlWidget::controlDetached(HostedControl& control) {
    if (m_control == &control) m_control = nullptr;
}

void ControlWidget::paintEvent(QPaintEvent* event) {
    if (!m_control) return;
    // Each widget rectangle covers these device pixels of the control.
    const qreal s = scale();
    std::vector<PixelRect> clips;
    clips.reserve(std::size_t(event->region().rectCount()));
    for (const QRect& r : event->region()) {
        clips.push_back({int(std::floor(r.left() * s)), int(std::floor(r.top() * s)),
                         int(std::ceil((r.right() + 1) * s)), int(std::ceil((r.bottom() + 1) * s))});
    }
    QPainter painter(this);
    m_painter = &painter;
    m_viewSurface = surfaceUnder(painter);
    m_control->hostPaint(*this, clips);
    m_viewSurface = {};
    m_painter = nullptr;
}

ViewSurface ControlWidget::surfaceUnder(const QPainter& painter) const {
    // A painter on a widget paints into its window's backing store image (or, for render and
    // grab, into the target's image or pixmap). Where that is a 32-bit image on which a widget
    // pixel covers exactly `scale` device pixels, shifted by whole pixels, the control's
    // device pixels are the image's own.
    QPaintEngine* engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster) return {};
    QPaintDevice* device = engine->paintDevice();
    if (!device || device->devType() != QInternal::Image) return {};
    auto* image = static_cast<QImage*>(device);
    const QImage::Format format = image->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
        format != QImage::Format_ARGB32_Premultiplied) {
        return {};
    }
    const QTransform t = painter.deviceTransform();
    const qreal s = scale();
    if (t.type() > QTransform::TxScale || !qFuzzyCompare(t.m11(), s) || !qFuzzyCompare(t.m22(), s))
        return {};
    const qreal dx = std::round(t.dx()), dy = std::round(t.dy());
    if (!qFuzzyCompare(dx + 1, t.dx() + 1) || !qFuzzyCompare(dy + 1, t.dy() + 1)) return {};
    const int left = int(dx), top = int(dy);
    if (left < 0 || top < 0 || left >= image->width() || top >= image->height()) return {};
    // Written in place, as the painter itself writes it: no detaching copy of the surface.
    auto* first = const_cast<uchar*>(image->constScanLine(top)) + std::ptrdiff_t(left) * 4;
    return {reinterpret_cast<std::uint32_t*>(first),
            std::min(image->width() - left, toDevice(width())),
            std::min(image->height() - top, toDevice(height())), image->bytesPerLine()};
}

ViewSurface ControlWidget::viewSurface() { return m_viewSurface; }

void ControlWidget::drawView(const ViewPixels& view, const PixelRect& clip, bool transparent) {
    if (!m_painter || !view.pixels) return;
    QImage image(reinterpret_cast<const uchar*>(view.pixels), view.width, view.height,
                 qsizetype(view.stride), transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // One view pixel to one device pixel: the painter's scale and the image's cancel out.
    const qreal s = scale();
    image.setDevicePixelRatio(s);
    const QRect source(QPoint(clip.left - view.left, clip.top - view.top),
                       QPoint(clip.right - 1 - view.left, clip.bottom - 1 - view.top));
    const QRectF target(clip.left / s, clip.top / s, (clip.right - clip.left) / s,
                        (clip.bottom - clip.top) / s);
    if (transparent) {
        // What lies under the control shows through the left-out pixels.
        m_painter->fillRect(target, parentWidget() ? parentWidget()->palette().window()
                                                   : palette().window());
        m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    } else {
        m_painter->setCompositionMode(QPainter::CompositionMode_Source);
    }
    m_painter->drawImage(target, image, source);
}

void ControlWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_control) m_control->hostResized(toDevice(width()), toDevice(height()));
}

void ControlWidget::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (m_control) m_control->hostMoved(toDevice(geometry().x()), toDevice(geometry().y()));
}

void ControlWidget::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    if (m_control) m_control->hostMouseEntered();
}

void ControlWidget::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    if (m_control) m_control->hostMouseLeft();
}

void ControlWidget::mousePressEvent(QMouseEvent* event) {
    if (!m_control || !handledButton(event->button())) return QWidget::mousePressEvent(event);
    const QPoint at = devicePosition(*event);
    m_control->hostMouseDown(buttonOf(event->button()), shiftOf(*event), at.x(), at.y());
}

void ControlWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!m_control || !handledButton(event->button())) return QWidget::mouseDoubleClickEvent(event);
    const QPoint at = devicePosition(*event);
    m_control->hostMouseDown(buttonOf(event->button()), shiftOf(*event) | kDoubleClick, at.x(),
                             at.y());
}

void ControlWidget::mouseMoveEvent(QMouseEvent* event) {
    if (!m_control) return QWidget::mouseMoveEvent(event);
    const QPoint at = devicePosition(*event);
    m_control->hostMouseMove(shiftOf(*event), at.x(), at.y());
}

void ControlWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_control || !handledButton(event->button())) return QWidget::mouseReleaseEvent(event);
    const QPoint at = devicePosition(*event);
    m_control->hostMouseUp(buttonOf(event->button()), shiftOf(*event), at.x(), at.y());
}

}  // namespace platform
