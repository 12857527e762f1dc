#pragma once

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

namespace dialog_test {

// Deletes the application when the test run ends, while Qt's own statics still live.
class ApplicationEnvironment : public ::testing::Environment {
public:
    explicit ApplicationEnvironment(QApplication* application) : m_application(application) {}
    void TearDown() override {
        delete m_application;
        m_application = nullptr;
    }

private:
    QApplication* m_application;
};

// The widgets need the application; one for the whole test program.
inline void ensureApplication() {
    if (QCoreApplication::instance())
        return;
    if (!std::getenv("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "dialog_tests";
    static char* argv[] = {name, nullptr};
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment(new QApplication(argc, argv)));
}

}  // namespace dialog_test
