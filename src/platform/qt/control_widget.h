#pragma once

#include <QRegion>
#include <QWidget>

#include "platform/control_surface.h"

namespace platform {

class ControlWaker;

// A Qt widget that hosts a windowless control: it passes its paint, size, position and mouse
// events on, marks the control's changed rectangles for repainting, and runs the control's
// hand-overs on the user-interface thread when a worker asks for them.
//
// A paint writes the control's pixels straight into the window's backing store where it can;
// otherwise the view comes a rectangle at a time and is drawn with the widget's painter.
//
// The control works in the screen's device pixels: at a desktop scale of 2 a widget of 640x480
// hosts a control of 1280x960, whose every pixel reaches the screen as one pixel. The widget
// converts sizes, positions, marked rectangles and mouse positions between the two.
//
// Widget and control may be destroyed in either order, also while a threaded transition runs:
// each tells the other. The widget may also be deleted from a handler of the control's
// hand-overs (OnComplete); from its own input events, as any Qt widget, only by deleteLater.
class ControlWidget : public QWidget, public ControlSurface, private PaintDevice {
    Q_OBJECT
public:
    explicit ControlWidget(QWidget* parent = nullptr);
    ~ControlWidget() override;

    // Hosts `control` (attaching it to this widget as its surface), or none. A control hosted
    // before is let go.
    void setControl(HostedControl* control);

    // ControlSurface
    bool isUiThread() const override;
    void invalidate(const PixelRect& r) override;
    void invalidateAll() override;
    void repaintNow() override;
    void processEvents() override;
    void wakeUi() override;
    void setClientSize(int width, int height) override;
    void setControlBounds(int left, int top, int width, int height) override;
    void setControlEnabled(bool on) override;
    void setControlVisible(bool on) override;
    void controlDetached(HostedControl& control) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    friend class ControlWaker;
    ViewSurface viewSurface() override;
    void drawView(const ViewPixels& view, const PixelRect& clip, bool transparent) override;
    // The pixels under `painter` that the control may write straight into, if any.
    ViewSurface surfaceUnder(const QPainter& painter) const;
    void runHandOvers();
    // Device pixels per widget pixel.
    qreal scale() const { return devicePixelRatioF(); }
    int toDevice(int logical) const;
    int toLogical(int device) const;
    QPoint devicePosition(const QMouseEvent& event) const;
    void tellControlItsBounds();

    HostedControl* m_control = nullptr;
    // Receives the wake-ups; outlives the widget until the event loop next runs, so that a
    // hand-over may delete the widget.
    ControlWaker* m_waker = nullptr;
    QRegion m_marked;
    QPainter* m_painter = nullptr;
    ViewSurface m_viewSurface;  // during a paint
};

}  // namespace platform
