#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cstdlib>

namespace qt_test {

// Deletes the application when the test run ends, while Qt's own statics still live:
// fontconfig's font data is only released with it, and LeakSanitizer would report it otherwise.
class ApplicationEnvironment : public ::testing::Environment {
public:
    explicit ApplicationEnvironment(QCoreApplication* application) : m_application(application) {}
    void TearDown() override {
        delete m_application;
        m_application = nullptr;
    }

private:
    QCoreApplication* m_application;
};

// The one application object of the test program (Qt allows one), of the kind the tests need
// (QGuiApplication, QApplication), on the offscreen platform unless the environment names one.
template <typename Application>
Application& ensureApplication() {
    if (auto* existing = qobject_cast<Application*>(QCoreApplication::instance()))
        return *existing;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "imagesaver_tests";
    static char* argv[] = {name, nullptr};
    auto* application = new Application(argc, argv);
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment(application));
    return *application;
}

}  // namespace qt_test
