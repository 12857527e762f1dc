#pragma once

namespace platform {

// The mouse cursor's display count, kept as Windows keeps it: the cursor is hidden while the
// count is below zero. Each call raises (show) or lowers (hide) it by one and returns the new
// count; the cursor changes only when the count crosses from 0 to -1 or back. Hiding is an
// application-wide blank cursor, so it needs the QGuiApplication (without one only the count
// moves).
int ShowCursor(bool show);

// The present count (0 at start).
int cursorDisplayCount();

}  // namespace platform
