#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

#include "settings/profile_file.h"
#include "settings/saver_setting.h"
#include "support/qt_application.h"

namespace shell_test {

// The one application object of the test program (offscreen unless the environment says
// otherwise).
inline QApplication& application() { return qt_test::ensureApplication<QApplication>(); }

// Runs the event loop until `done` holds or `ms` milliseconds passed; the result is `done`.
inline bool spinUntil(const std::function<bool()>& done, int ms = 10000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return done();
}

// Lets the event loop run for `ms` milliseconds.
inline void spinFor(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// A Windows colour value (red in the low byte) as a Qt colour.
inline QColor qColor(std::uint32_t windowsColor) {
    return QColor(windowsColor & 0xff, (windowsColor >> 8) & 0xff, (windowsColor >> 16) & 0xff);
}

// A saver's settings for the duration of a test: a temporary folder with pictures, the settings
// record with the values the show reads, and the settings file for the per-picture sections.
// The record goes back to empty afterwards.
class ShowTest : public ::testing::Test {
protected:
    void SetUp() override {
        application();
        ASSERT_TRUE(folder.isValid());
        settings::SaverSetting = settings::TSaverSetting{};
        settings::SaverSetting.ImageInterval = 1;
        settings::SaverSetting.EffectSpeed2 = 1;  // step 10, delay 1 ms: short transitions
        settings::SaverSetting.BackgroundColor = 0x000000;
        settings::SaverSetting.UseEffects.set(10);
        settings::SaverSetting.TempImageFile = path("tempimagefile");
        writeSettingsFile("[Set]\n");
        owner.resize(64, 48);
    }
    void TearDown() override {
        settings::SettingsFile.reset();
        settings::SaverSetting = settings::TSaverSetting{};
    }

    std::string path(const std::string& name) const {
        return folder.filePath(QString::fromStdString(name)).toStdString();
    }
    // A solid picture of `color` (Windows colour value) saved as PNG.
    std::string writePicture(const std::string& name, std::uint32_t color, int width = 32,
                             int height = 24) const {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(qColor(color));
        const std::string file = path(name);
        EXPECT_TRUE(image.save(QString::fromStdString(file), "PNG"));
        return file;
    }
    void writeSettingsFile(const std::string& text) {
        const std::string file = path("My Saver.002");
        FILE* f = std::fopen(file.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
        settings::SettingsFile = std::make_unique<settings::ProfileFile>(file);
    }

    QApplication& app = application();  // before any widget
    QTemporaryDir folder;
    QWidget owner;
};

}  // namespace shell_test
