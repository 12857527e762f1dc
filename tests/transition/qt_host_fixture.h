#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QPaintEvent>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

#include "control_fixture.h"
#include "platform/qt/control_widget.h"

namespace transition::testing {

inline QApplication& application() {
    static int argc = 1;
    static char name[] = "qt_host_test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        // Other tests of this program may have made the one application object already.
        if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) {
            return existing;
        }
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        return new QApplication(argc, argv);
    }();
    return *app;
}

// Runs the Qt event loop until `done` holds. False when it did not within `limitMs`: a run
// that never ends fails the test instead of hanging it (a deadlock on the user-interface
// thread still hangs).
inline bool runEventsUntil(const std::function<bool()>& done, int limitMs = 10000) {
    application();
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs) return false;
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Runs the Qt event loop for `ms` milliseconds.
inline void runEventsFor(int ms) {
    QElapsedTimer clock;
    clock.start();
    runEventsUntil([&] { return clock.elapsed() >= ms; }, ms + 1000);
}

// A host widget that records each paint: its region and the progress on show then (-1 when
// no transition runs).
class PaintLogWidget : public platform::ControlWidget {
public:
    using ControlWidget::ControlWidget;
    std::vector<QRegion> regions;
    std::vector<int> progress;
    const TCustomVantuscreen* control = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override {
        regions.push_back(event->region());
        if (control) progress.push_back(control->Busy() ? control->Progress() : -1);
        ControlWidget::paintEvent(event);
    }
};

}  // namespace transition::testing
