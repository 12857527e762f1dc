#pragma once

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include "support/qt_application.h"

namespace dialog_test {

// The widgets need the application; one for the whole test program.
inline void ensureApplication() { qt_test::ensureApplication<QApplication>(); }

}  // namespace dialog_test
