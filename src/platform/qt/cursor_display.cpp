/*
 * Tracks the display count in two globals and applies a change only when the hidden state differs
 * from the one last applied, pushing or restoring a single override cursor.
 */
#include "platform/qt/cursor_display.h"

#include <QCursor>
#include <QGuiApplication>

namespace platform {
namespace {

int g_displayCount = 0;
bool g_blankCursorSet = false;

void applyCount() {
    const bool hide = g_displayCount < 0;
    // Without a QGuiApplication g_blankCursorSet stays as it was, so a later call made with one
    // applies the pending state.
    if (hide == g_blankCursorSet || !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        return;
    }
    if (hide) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
    } else {
        QGuiApplication::restoreOverrideCursor();
    }
    g_blankCursorSet = hide;
}

}  // namespace

int ShowCursor(bool show) {
    g_displayCount += show ? 1 : -1;
    applyCount();
    return g_displayCount;
}

int cursorDisplayCount() {
    return g_displayCount;
}

}  // namespace platform
