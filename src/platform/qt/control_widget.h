#pragma once

#include <QRegion>
#include <QWidget>

#include "platform/control_surface.h"

namespace platform {

// A Qt widget that hosts a windowless control: it passes its paint, size and mouse events on,
// marks the control's changed rectangles for repainting, and runs the control's hand-overs on
// the user-interface thread when a worker asks for them.
class ControlWidget : public QWidget, public ControlSurface, private PaintDevice {
    Q_OBJECT
public:
    explicit ControlWidget(QWidget* parent = nullptr);

    // The control must outlive the widget, or be detached first with setControl(nullptr).
    void setControl(HostedControl* control);

    // ControlSurface
    bool isUiThread() const override;
    void invalidate(const PixelRect& r) override;
    void invalidateAll() override;
    void repaintNow() override;
    void processEvents() override;
    void wakeUi() override;
    void setClientSize(int width, int height) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void drawView(const ViewPixels& view, const PixelRect& clip, bool transparent) override;

    HostedControl* m_control = nullptr;
    QRegion m_marked;
    QPainter* m_painter = nullptr;
};

}  // namespace platform
