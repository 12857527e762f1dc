/*
 * Drives the settings dialog from start to finish through real Qt mouse and key events. Each test
 * writes a settings file through the SaverTest fixture, opens the dialog with open() and works its
 * controls through the helper methods. It then reads back the widgets and the file on disk. The
 * fixture holds one dialog in form, and the looped tests reset it and then settings::SettingsFile
 * after each case, so the next open() starts fresh. Message boxes and desktop links are caught by
 * two small recorders. The failure tests use ReadOnlyFolder and FileSizeLimit to bend the file
 * system for the span of one OK press.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dialog/config_form.h"
#include "dialog/dialog_application.h"
#include "settings/folders.h"
#include "settings/profile_file.h"
#include "settings/saver_fixture.h"
#include "settings/saver_setting.h"
#include "settings/setting_keys.h"
#include "settings/saver_code_page.h"
#include "settings/settings_file.h"
#include "support/iconv_text.h"

namespace dialog {
namespace {

// Records the addresses QDesktopServices hands to the desktop.
class UrlRecorder : public QObject {
    Q_OBJECT

public:
    // Registers this object for the three schemes, so a link click reaches open() instead of a
    // browser; QDesktopServices finds the slot by the name given here, so the slot must keep that
    // name.
    UrlRecorder() {
        for (const char* scheme : {"http", "https", "mailto"})
            QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    // Removes the handlers again, so a later test's clicks are not routed to a destroyed recorder.
    ~UrlRecorder() override {
        for (const char* scheme : {"http", "https", "mailto"})
            QDesktopServices::unsetUrlHandler(scheme);
    }
    // Each address in the order the clicks produced it, fully encoded, so a '?' inside a mail
    // address shows as %3F.
    std::vector<std::string> opened;

public slots:
    void open(const QUrl& url) { opened.push_back(url.toString(QUrl::FullyEncoded).toStdString()); }
};

// Answers the next message box the dialog shows, keeping its text; stops when it goes out of
// scope, so no answer is left behind for a later test.
class MessageBoxWatcher {
public:
    // The box is modal and blocks the click that raised it, so only a timer polling every 10 ms
    // gets to see and accept it; a modal widget that is no QMessageBox is left alone.
    MessageBoxWatcher() {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                text = box->text().toStdString();
                box->accept();
            }
        });
        m_timer.start(10);
    }
    // Stays empty when no box came, which is what the tests that expect no message compare
    // against.
    std::string text;

private:
    QTimer m_timer;
};

// A saver with its settings file, and the dialog over it.
class ConfigFormTest : public settings_test::SaverTest {
protected:
    // The QApplication has to exist before the base fixture and any widget are set up.
    void SetUp() override {
        dialog_test::ensureApplication();
        SaverTest::SetUp();
    }
    // The dialog is destroyed first, before the base fixture's own teardown runs.
    void TearDown() override {
        form.reset();
        SaverTest::TearDown();
    }

    // The data folder under the temp folder, where writeReadme puts the readme and where a
    // background picture's name is completed to.
    std::string dataFile(std::string_view name) const {
        return temp / "share/avantu/Screensaver/" + std::string(name);
    }
    std::string writeReadme(std::string_view bytes) const {
        return temp.write("share/avantu/Screensaver/readme.txt", bytes);
    }

    // Loads the settings as the program does and shows the dialog over them.
    void open() {
        // The form is built over the loaded settings, so they are read before it is constructed.
        settings::LoadAllSettings();
        form = std::make_unique<TDistributeConfigForm>();
        form->show();
        // A fatal assertion here only returns from open(), not from the test that called it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    template <class Widget>
    Widget* child(const char* name) const {
        auto* widget = form->findChild<Widget*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // Clicks where a check box or radio button has its box, as a user does.
    void clickBox(const char* name) const {
        QAbstractButton* button = child<QAbstractButton>(name);
        // x = 7 lands on the indicator at the control's left edge, half way down, so the click
        // goes through the button's real hit area rather than a direct setChecked.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(7, button->height() / 2));
    }
    void showPage(int index) const {
        // Clicks the tab's centre rather than calling setCurrentIndex, so the switch goes through
        // the tab bar as a user's would.
        QTabBar* bar = child<QTabWidget>("PageControl1")->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    }
    void typeInto(const char* spinName, const char* text) const {
        // Focus and selectAll come first, so the typed text replaces the whole field: typing "45"
        // over 1 gives 45, not 145.
        auto* spin = child<QSpinBox>(spinName);
        spin->setFocus();
        spin->selectAll();
        QTest::keyClicks(spin, text);
    }
    void pressOk() const { QTest::mouseClick(child<QPushButton>("BtnOK"), Qt::LeftButton); }

    // Null until open(); the looped tests reset it between cases so each case builds a new dialog.
    std::unique_ptr<TDistributeConfigForm> form;
};

// CRLF line ends, a leading comment line, keys the dialog knows and keys it does not (MyOwnKey,
// [Extra], [captions]); the cancel tests compare the file with this text byte for byte.
constexpr const char* kSettings =
    "; written by the authoring tool\r\n"
    "[Set]\r\n"
    "ScrName=Harbour Lights\r\n"
    "Author=Ann Author\r\n"
    "Website=http://www.example.org/harbour\r\n"
    "ScrEmail=ann@example.org\r\n"
    "ImageSize=1\r\n"
    "RandomImage=1\r\n"
    "ImageInterval=0\r\n"
    "BackgroundColor=255\r\n"
    "EffectSpeed2=9\r\n"
    "PlayMusic=1\r\n"
    "MouseMove=0\r\n"
    "MousePress=1\r\n"
    "KeyboardPress=1\r\n"
    "ShowCursor=0\r\n"
    "OnlyEscKeyExit=0\r\n"
    "useeffects=3,17,150,\r\n"
    "MyOwnKey=keep me\r\n"
    "[Caption]\r\n"
    "Position=3\r\n"
    "ForceHide=0\r\n"
    "FontName=Arial\r\n"
    "[Extra]\r\n"
    "Anything=at all\r\n"
    "[captions]\r\n"
    "a.jpg=Hello\r\n";

// Adds a [Music] section naming a file that exists in the temp folder, which is what lets the
// music check box be enabled; without music the box is disabled, as UntouchedOkWritesTheRulesFixes
// shows.
std::string settingsWithMusic(const settings_test::TempFolder& temp) {
    const std::string song = temp.write("saver/song.mp3", "ID3");
    return std::string(kSettings) + "[Music]\r\n" + song + "=1\r\n";
}

TEST_F(ConfigFormTest, OpensOnTheFileValues) {
    writeSettings(settingsWithMusic(temp));
    open();
    EXPECT_EQ(child<QLabel>("title_label")->text(), "Harbour Lights");
    EXPECT_EQ(child<QLabel>("AuthorLabel")->text(), "Ann Author");
    EXPECT_EQ(child<QLabel>("AuthorLabel")->toolTip(), "mailto:ann@example.org");
    // The link shows the address without its scheme, and the hint keeps the full address.
    EXPECT_EQ(child<QLabel>("WebsiteLabel")->text(), "www.example.org/harbour");
    EXPECT_EQ(child<QLabel>("WebsiteLabel")->toolTip(), "http://www.example.org/harbour");
    EXPECT_EQ(child<QTabWidget>("PageControl1")->currentIndex(), 0);
    EXPECT_TRUE(child<QRadioButton>("OriginalRadio")->isChecked());
    EXPECT_TRUE(child<QRadioButton>("RandomizeRadio")->isChecked());
    // The file's BackgroundColor=255 comes up as Red in the colour list.
    EXPECT_EQ(child<QComboBox>("BackcolorCb")->currentText(), "Red");
    // The file's out-of-range ImageInterval=0 and EffectSpeed2=9 are shown as 1 and 5.
    EXPECT_EQ(child<QSpinBox>("IntervalEdit")->value(), 1);
    EXPECT_EQ(child<QSpinBox>("SpeedEdit")->value(), 5);
    EXPECT_TRUE(child<QCheckBox>("PlayMusicCheck")->isEnabled());
    EXPECT_TRUE(child<QCheckBox>("PlayMusicCheck")->isChecked());
    EXPECT_TRUE(child<QCheckBox>("CaptionCheck")->isChecked());
    // Shown because the file has no HideAvantuText, unlike in
    // NoUserSettingWithoutReadmeHidesEveryTab.
    EXPECT_TRUE(child<QLabel>("Textavantu")->isVisible());
    EXPECT_EQ(form->windowTitle(), "Image Saver Setting");
    EXPECT_EQ(form->size(), QSize(438, 334));
    // A doubled ampersand is how Qt shows one literal '&'; a single one would mark a shortcut
    // letter.
    EXPECT_EQ(child<QCheckBox>("ShowCursorCheck")->text(),
              "Show mouse cursor && Ignore mouse events");
    EXPECT_TRUE(child<QPushButton>("BtnOK")->isDefault());
    // The link labels' hints come up after 100 ms.
    QLabel* website = child<QLabel>("WebsiteLabel");
    EXPECT_EQ(website->style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay, nullptr, website), 100);
    // The form's fonts through the substitutes of the Windows faces, where installed.
    if (QFontDatabase::families().contains("Comic Neue")) {
        EXPECT_EQ(QFontInfo(child<QLabel>("title_label")->font()).family(), "Comic Neue");
    }
    if (QFontDatabase::families().contains("MS Sans Serif")) {
        EXPECT_EQ(QFontInfo(form->font()).family(), "MS Sans Serif");
    }
}

// Changes several controls, then checks the saved file key by key against the original text. Each
// key the file had keeps its value, except those in changed. Keys the dialog owns but the file
// lacked are added with defaults, and the header line and section layout survive.
TEST_F(ConfigFormTest, OkWritesTheFileKeyByKeyAndKeepsWhatItDoesNotKnow) {
    const std::string original = settingsWithMusic(temp);
    writeSettings(original);
    open();

    // StretchRadio is saved as ImageSize=2 and NormalizeRadio as RandomImage=0, as the changed map
    // below expects.
    clickBox("StretchRadio");
    clickBox("NormalizeRadio");
    typeInto("IntervalEdit", "45");
    auto* colors = child<QComboBox>("BackcolorCb");
    colors->setFocus();
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(colors, Qt::Key_Up);  // Red, Silver... up to Navy
    EXPECT_EQ(colors->currentText(), "Navy");
    // Unticking the caption box is saved as ForceHide=1.
    clickBox("CaptionCheck");
    showPage(1);
    clickBox("EscKeyCheck");
    // With Esc as the only exit key, the mouse press box is greyed out but keeps its tick.
    EXPECT_FALSE(child<QCheckBox>("MousePressCheck")->isEnabled());
    EXPECT_TRUE(child<QCheckBox>("MousePressCheck")->isChecked());
    pressOk();

    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), QDialog::Accepted);

    // EffectSpeed2 is listed though it was never touched: the file's 9 was shown as 5, and OK
    // writes the shown value.
    const std::map<std::pair<std::string, std::string>, std::string> changed = {
        {{"Set", "ImageSize"}, "2"},      {{"Set", "RandomImage"}, "0"},
        {{"Set", "ImageInterval"}, "45"}, {{"Set", "BackgroundColor"}, "8388608"},
        {{"Set", "EffectSpeed2"}, "5"},   {{"Set", "OnlyEscKeyExit"}, "1"},
        {{"Caption", "ForceHide"}, "1"},
    };
    // Reads the original text from a copy, because the settings file itself has been rewritten by
    // now.
    settings::ProfileFile before(temp / "before.002");
    temp.write("before.002", original);
    settings::ProfileFile after(settings::SettingsFileName);
    // Walks every section of the original, known or unknown, so any key the save lost or altered
    // fails with its section and name.
    for (const char* section : {"Set", "Caption", "Extra", "captions", "Music"}) {
        for (const std::string& key : before.readSectionKeys(section)) {
            const auto it = changed.find({section, key});
            const std::string expected =
                it != changed.end() ? it->second : *before.readValue(section, key);
            EXPECT_EQ(after.readValue(section, key), expected) << section << "/" << key;
        }
    }
    // Every key the dialog saves is in the file; those the file lacked have their defaults.
    for (const settings::SettingKey& key : settings::SettingKeys()) {
        if (key.saved) {
            EXPECT_TRUE(after.valueExists(key.section, key.name)) << key.name;
        }
    }
    // FlashQuality and Caption X were not in the file, so these values are the defaults the dialog
    // adds.
    EXPECT_EQ(after.readValue("Set", "FlashQuality"), "1");
    EXPECT_EQ(after.readValue("Caption", "X"), "10");
    const std::string written = readSettings();
    // The file's leading comment line and first section stay at the top after the save.
    EXPECT_TRUE(written.starts_with("; written by the authoring tool\r\n[Set]\r\n"));
    // A second search, starting just past the first [Set], must find nothing: the save updates the
    // existing section rather than appending another.
    EXPECT_EQ(written.find("[Set]", written.find("[Set]") + 1), std::string::npos)
        << "one Set section";
}

TEST_F(ConfigFormTest, UntouchedOkWritesTheRulesFixes) {
    // No music, no caption place, out-of-range values, an unknown size.
    writeSettings(
        "[Set]\nPlayMusic=1\nImageInterval=0\nEffectSpeed2=9\nImageSize=7\n"
        "[Caption]\nPosition=0\nForceHide=0\n");
    open();
    EXPECT_FALSE(child<QCheckBox>("PlayMusicCheck")->isEnabled());
    EXPECT_FALSE(child<QCheckBox>("CaptionCheck")->isEnabled());
    // None of the size radios stands for ImageSize 7, so none is checked.
    for (const char* name : {"OptimizationRadio", "OriginalRadio", "StretchRadio"})
        EXPECT_FALSE(child<QRadioButton>(name)->isChecked()) << name;
    // Untouched OK still writes what the dialog holds. PlayMusic drops to 0 with no music, and
    // ForceHide is written as 1 with the caption box unavailable. The interval and speed take
    // their shown values 1 and 5, and the unknown size 7 is written back as it was.
    pressOk();
    ASSERT_EQ(form->result(), QDialog::Accepted);
    settings::ProfileFile after(settings::SettingsFileName);
    EXPECT_EQ(after.readValue("Set", "PlayMusic"), "0");
    EXPECT_EQ(after.readValue("Caption", "ForceHide"), "1");
    EXPECT_EQ(after.readValue("Set", "ImageInterval"), "1");
    EXPECT_EQ(after.readValue("Set", "EffectSpeed2"), "5");
    EXPECT_EQ(after.readValue("Set", "ImageSize"), "7");
}

TEST_F(ConfigFormTest, EmptiedSpinFieldSavesItsMinimum) {
    writeSettings("[Set]\nImageInterval=30\n");
    open();
    // With an empty text this only selects the field; the Backspace below then deletes the
    // selection, leaving the field blank rather than 0.
    typeInto("IntervalEdit", "");
    QTest::keyClick(child<QSpinBox>("IntervalEdit"), Qt::Key_Backspace);
    EXPECT_EQ(child<QSpinBox>("IntervalEdit")->text(), "");
    // A blank field is saved as the field's minimum, 1, not as the old 30.
    pressOk();
    EXPECT_EQ(settings::ProfileFile(settings::SettingsFileName).readValue("Set", "ImageInterval"),
              "1");
}

// Three ways out, each on a fresh load of kSettings after a change that OK would save.
TEST_F(ConfigFormTest, CancelCloseBoxAndEscSaveNothing) {
    enum class Act { Cancel, CloseBox, Esc };
    const struct {
        const char* name;
        Act act;
        // Esc is expected to leave the dialog open, so result() is checked only for the two ways
        // that close it.
        bool closes;
    } cases[] = {
        {"Cancel", Act::Cancel, true},
        {"close box", Act::CloseBox, true},
        {"Esc", Act::Esc, false},
    };
    for (const auto& c : cases) {
        writeSettings(kSettings);
        open();
        clickBox("StretchRadio");
        switch (c.act) {
            case Act::Cancel:
                QTest::mouseClick(child<QPushButton>("Button1"), Qt::LeftButton);
                break;
            case Act::CloseBox:
                form->close();
                break;
            case Act::Esc:
                QTest::keyClick(form.get(), Qt::Key_Escape);
                break;
        }
        EXPECT_EQ(form->isVisible(), !c.closes) << c.name;
        if (c.closes) {
            EXPECT_EQ(form->result(), QDialog::Rejected) << c.name;
        }
        // The file is byte for byte what was written, so nothing was saved on the way out.
        EXPECT_EQ(readSettings(), kSettings) << c.name;
        // Drops the loaded settings so the next case's open() reads the file anew instead of
        // reusing this one.
        settings::SettingsFile.reset();
    }
}

TEST_F(ConfigFormTest, LinksOpenThroughTheDesktop) {
    writeSettings(
        "[Set]\nWebsite=HTTP://www.example.org/\nScrEmail=ann@example.org?attach=x\n"
        "Author=Ann\n");
    open();
    UrlRecorder recorder;
    // Four labels are clicked and three addresses are expected, in click order. The upper-case
    // HTTP scheme comes out in lower case, and the '?' in the mail address is percent-encoded, so
    // it stays part of the address. The third is an address the file does not hold.
    for (const char* name : {"WebsiteLabel", "AuthorLabel", "TextWebsite", "title_label"})
        QTest::mouseClick(child<QLabel>(name), Qt::LeftButton);
    EXPECT_EQ(recorder.opened, (std::vector<std::string>{"http://www.example.org/",
                                                         "mailto:ann@example.org%3Fattach=x",
                                                         "http://www.vantuware.com/"}));
    // The label drops the scheme, whatever case it was given in.
    EXPECT_EQ(child<QLabel>("WebsiteLabel")->text(), "www.example.org/");
}

TEST_F(ConfigFormTest, OtherLinkTargetsAreNotOpened) {
    writeSettings("[Set]\nWebsite=file:///etc/passwd\n");
    open();
    UrlRecorder recorder;
    // Only http, https and mailto reach the recorder; clicking a file: link must produce none of
    // them.
    QTest::mouseClick(child<QLabel>("WebsiteLabel"), Qt::LeftButton);
    EXPECT_TRUE(recorder.opened.empty());
}

TEST_F(ConfigFormTest, ReadmePageShowsTheDecodedText) {
    // NoUserSetting=1 hides the two settings tabs and opens the dialog on the readme tab, index 2.
    writeSettings("[Set]\nNoUserSetting=1\n");
    writeReadme("\xD6\xD0\xCE\xC4\r\nline two\r\n");  // GB2312
    open();
    auto* pages = child<QTabWidget>("PageControl1");
    EXPECT_EQ(pages->currentIndex(), 2);
    EXPECT_FALSE(pages->isTabVisible(0));
    EXPECT_FALSE(pages->isTabVisible(1));
    EXPECT_TRUE(pages->isTabVisible(2));
    auto* memo = child<QPlainTextEdit>("memo1");
    // The decoded text is shown with its CRLF line ends turned into plain newlines.
    EXPECT_EQ(memo->toPlainText(), QString::fromUtf8("中文\nline two\n"));
    EXPECT_TRUE(memo->isReadOnly());
}

TEST_F(ConfigFormTest, NoUserSettingWithoutReadmeHidesEveryTab) {
    // With NoUserSetting and no readme file, all three tabs are hidden, and HideAvantuText hides
    // both text labels.
    writeSettings("[Set]\nNoUserSetting=1\nHideAvantuText=1\n");
    open();
    auto* pages = child<QTabWidget>("PageControl1");
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(pages->isTabVisible(i)) << i;
    EXPECT_FALSE(child<QLabel>("Textavantu")->isVisible());
    EXPECT_FALSE(child<QLabel>("TextWebsite")->isVisible());
}

TEST_F(ConfigFormTest, UnreadableReadmeShowsANotice) {
    writeSettings("");
    ASSERT_EQ(::mkfifo(dataFile("readme.txt").c_str(), 0600), -1);  // folder not there yet
    temp.makeFolder("share/avantu/Screensaver");
    ASSERT_EQ(::mkfifo(dataFile("readme.txt").c_str(), 0600), 0);
    open();  // a pipe nobody writes to must not hold up the dialog
    // The page shows the notice text LoadReadme gives for anything that is not a regular file.
    EXPECT_TRUE(child<QPlainTextEdit>("memo1")->toPlainText().contains("not a regular file"));
}

// Keeps a folder from taking new entries: immutable for root (which ignores permissions),
// read-only for others. Undone when it goes out of scope.
class ReadOnlyFolder {
public:
    // Root bypasses permission bits, so for root the folder gets the immutable attribute through
    // FS_IOC_GETFLAGS and FS_IOC_SETFLAGS; ok() is true only if setting it succeeded.
    explicit ReadOnlyFolder(const std::string& path) : m_path(path) {
        if (::geteuid() == 0) {
            const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY);
            int flags = 0;
            if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
                flags |= FS_IMMUTABLE_FL;
                m_immutable = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
            }
            if (fd >= 0)
                ::close(fd);
            m_ok = m_immutable;
        } else {
            // For other users, mode 0555 keeps reading and searching but takes away writing, so no
            // entry can be created in the folder or renamed into it.
            m_ok = ::chmod(path.c_str(), 0555) == 0;
        }
    }
    // Clears the immutable flag only if this object set it, then gives the folder 0755 in every
    // case so the temp folder can be removed.
    ~ReadOnlyFolder() {
        if (m_immutable) {
            const int fd = ::open(m_path.c_str(), O_RDONLY | O_DIRECTORY);
            int flags = 0;
            if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
                flags &= ~FS_IMMUTABLE_FL;
                ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
            }
            if (fd >= 0)
                ::close(fd);
        }
        ::chmod(m_path.c_str(), 0755);
    }
    // False when the folder could not be made read-only; the test then skips.
    bool ok() const { return m_ok; }

private:
    std::string m_path;
    bool m_immutable = false;
    bool m_ok = false;
};

// Limits the size of files this process writes, as a full disk would; SIGXFSZ is ignored so
// that the write fails instead of ending the process.
class FileSizeLimit {
public:
    // The current limits are saved whole and only the soft limit is changed, so the hard limit is
    // untouched and the destructor can put back exactly what was there. With SIGXFSZ ignored, a
    // write past the limit fails with an error instead of killing the process.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Undoes the two changes in the reverse order of the constructor.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        ::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    sighandler_t m_oldHandler = nullptr;
};

// Three ways OK can fail to write: a folder standing where the file goes, a folder that takes no
// new entries, and writes cut off at 64 bytes. Each must show a message naming the file, keep the
// dialog open, leave no stray file behind and leave the old file as it was.
TEST_F(ConfigFormTest, UnwritableSettingsFileKeepsTheDialogOpenAndTheOldFileWhole) {
    enum class Trouble { FolderInPlace, ReadOnlyFolder, FullDisk };
    for (const Trouble trouble :
         {Trouble::FolderInPlace, Trouble::ReadOnlyFolder, Trouble::FullDisk}) {
        // Labels the case 0, 1 or 2, in the order of the enum.
        SCOPED_TRACE(int(trouble));
        if (trouble == Trouble::FolderInPlace) {
            // A non-empty folder takes the file's place, so there is no settings file to read, and
            // writing cannot replace it.
            temp.makeFolder("saver/My Saver.002");
            temp.write("saver/My Saver.002/inside", "x");
        } else {
            writeSettings(kSettings);
        }
        // The tree is taken before open(), so the comparison below catches any file the dialog
        // leaves anywhere, such as a half-written one.
        const std::vector<std::string> treeBefore = temp.tree();
        open();
        clickBox("StretchRadio");
        {
            // Scoped to this block, so the restriction and the watcher end before the dialog is
            // checked and OK is pressed again.
            std::unique_ptr<ReadOnlyFolder> readOnly;
            std::unique_ptr<FileSizeLimit> sizeLimit;
            if (trouble == Trouble::ReadOnlyFolder) {
                readOnly = std::make_unique<ReadOnlyFolder>(temp / "saver");
                // GTEST_SKIP returns from the whole test body, so the loop's later cases do not
                // run either.
                if (!readOnly->ok())
                    GTEST_SKIP() << "cannot make a folder read-only here";
            } else if (trouble == Trouble::FullDisk) {
                // 64 bytes is shorter than kSettings, so the rewrite cannot complete.
                sizeLimit = std::make_unique<FileSizeLimit>(64);
            }
            MessageBoxWatcher watcher;
            pressOk();
            // watcher.text stays empty if no box came, which fails this find and prints the text.
            EXPECT_NE(watcher.text.find("could not be saved"), std::string::npos) << watcher.text;
            EXPECT_NE(watcher.text.find(settings::SettingsFileName), std::string::npos);
        }
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(temp.tree(), treeBefore) << "no new file left behind";
        // With the folder in place there is no file to compare.
        if (trouble != Trouble::FolderInPlace) {
            EXPECT_EQ(readSettings(), kSettings);
        }

        // Once the trouble is gone, OK saves.
        if (trouble != Trouble::FolderInPlace) {
            // Past the block the restriction is lifted, so the same dialog now saves, and
            // StretchRadio gives ImageSize 2.
            pressOk();
            EXPECT_EQ(form->result(), QDialog::Accepted);
            EXPECT_EQ(
                settings::ProfileFile(settings::SettingsFileName).readValue("Set", "ImageSize"),
                "2");
        }
        // Dialog, loaded settings and folder are cleared in this order, so the next case starts
        // with none of them.
        form.reset();
        settings::SettingsFile.reset();
        std::filesystem::remove_all(temp / "saver/My Saver.002");
    }
}

// Someone else changes the settings file while the dialog is open. OK writes over what is on
// disk at that moment: the other writer's file, whole, with the dialog's keys in it; never a
// mix with the file the dialog was opened on. A file that cannot be read any more is left as
// it is, and the dialog says so.
TEST_F(ConfigFormTest, FileChangedWhileTheDialogIsOpen) {
    // The other writer's file: a known key with another value, a key the dialog does not know, and
    // a section of its own.
    const std::string theirs = "[Set]\r\nImageInterval=9\r\nTheirKey=theirs\r\n[Theirs]\r\nA=1\r\n";
    // kSettings cut just before MyOwnKey; the truncated case cuts the file to this length.
    const std::string kept = std::string(kSettings).substr(0, std::string(kSettings).find("MyOwnKey"));
    struct Case {
        const char* name;
        std::function<void(const std::string&)> change;
        bool saves;
        std::string mustRemain;  // lines of the changed file that OK keeps, in order
        const char* gone;        // a line of the opened file that must not come back
    } cases[] = {
        {"replaced", [&](const std::string& file) {
             const std::string other = file + ".new";
             FILE* f = std::fopen(other.c_str(), "wb");
             std::fwrite(theirs.data(), 1, theirs.size(), f);
             std::fclose(f);
             std::filesystem::rename(other, file);
         }, true, "TheirKey=theirs\r\n[Theirs]\r\nA=1\r\n", "MyOwnKey"},
        {"truncated", [&](const std::string& file) {
             // The file keeps every line before MyOwnKey. Only the lines before ImageSize must
             // come back, because from ImageSize on the dialog writes its own values.
             std::filesystem::resize_file(file, kept.size());
         }, true, kept.substr(0, kept.find("ImageSize")), "MyOwnKey"},
        {"emptied", [&](const std::string& file) { std::filesystem::resize_file(file, 0); },
         true, "", "MyOwnKey"},
        {"turned into a folder", [&](const std::string& file) {
             // With a folder at the path, saves is false and nothing may be written.
             std::filesystem::remove(file);
             std::filesystem::create_directory(file);
         }, false, "", nullptr},
        {"turned into a pipe", [&](const std::string& file) {
             // A pipe at the path must give the failure message; the save must not wait for a
             // writer on it.
             std::filesystem::remove(file);
             ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
         }, false, "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeSettings(kSettings);
        open();
        clickBox("StretchRadio");
        // The change comes after the dialog loaded the file and after a control changed, as
        // another program would act while the dialog is open.
        c.change(settings::SettingsFileName);
        // Taken after the change, so only files the save itself adds are caught.
        const std::vector<std::string> treeBefore = temp.tree();
        {
            MessageBoxWatcher watcher;
            pressOk();
            // Gives the 10 ms watcher time to catch a box that appears after the click returns.
            QTest::qWait(50);
            if (c.saves) {
                EXPECT_EQ(form->result(), QDialog::Accepted);
                EXPECT_EQ(watcher.text, "");
            } else {
                EXPECT_TRUE(form->isVisible());
                EXPECT_NE(watcher.text.find("could not be saved"), std::string::npos)
                    << watcher.text;
            }
        }
        EXPECT_EQ(temp.tree(), treeBefore) << "no file left beside it";
        if (c.saves) {
            const std::string written = readSettings();
            // The changed file's lines, each in its place relative to the others.
            std::size_t at = 0;
            // The lines of mustRemain must be found in order: each search starts where the
            // previous line was found, so for the replaced case "TheirKey=theirs", "[Theirs]" and
            // "A=1" must appear in that order. An empty mustRemain checks nothing.
            for (std::size_t start = 0; start < c.mustRemain.size();) {
                // Each line runs to the end of its CRLF, which stays in the text searched for.
                const std::size_t end = c.mustRemain.find("\r\n", start) + 2;
                const std::string line = c.mustRemain.substr(start, end - start);
                at = written.find(line, at);
                ASSERT_NE(at, std::string::npos) << line << " in\n" << written;
                start = end;
            }
            // MyOwnKey existed only in the file the dialog opened, so finding it would mean that
            // file was mixed into the save.
            EXPECT_EQ(written.find(c.gone), std::string::npos) << written;
            const settings::ProfileFile after(settings::SettingsFileName);
            EXPECT_EQ(after.readValue("Set", "ImageSize"), "2");
            // Every saved key is there: the file is whole.
            for (const settings::SettingKey& key : settings::SettingKeys()) {
                if (key.saved) {
                    EXPECT_TRUE(after.valueExists(key.section, key.name)) << key.name;
                }
            }
        }
        form.reset();
        settings::SettingsFile.reset();
        // Removes whatever the case left at the path, whether a file, a folder or a pipe.
        std::filesystem::remove_all(settings::SettingsFileName);
    }
}

// RunSettingsDialog blocks in the dialog's modal loop, so a timer clicks OK on whichever
// TDistributeConfigForm is modal. The call must return Accepted, and FlashQuality, absent from
// kSettings, shows that the file was saved.
TEST_F(ConfigFormTest, RunSettingsDialogReturnsWhenOkSaved) {
    writeSettings(kSettings);
    settings::LoadAllSettings();
    QTimer presser;
    QObject::connect(&presser, &QTimer::timeout, [] {
        if (auto* dialog =
                qobject_cast<TDistributeConfigForm*>(QApplication::activeModalWidget())) {
            QTest::mouseClick(dialog->findChild<QPushButton*>("BtnOK"), Qt::LeftButton);
        }
    });
    presser.start(10);
    EXPECT_EQ(RunSettingsDialog(), QDialog::Accepted);
    EXPECT_EQ(settings::ProfileFile(settings::SettingsFileName).readValue("Set", "FlashQuality"),
              "1");
}

// A saver written on Windows in Shift-JIS: the dialog shows its texts in Japanese, and OK
// writes the file back in Shift-JIS, every line it does not change as it was.
TEST_F(ConfigFormTest, ShowsAndWritesASaverInItsCodePage) {
    // The file is made from UTF-8 text converted to CP932; the checks below convert the saved
    // bytes back before comparing.
    const std::string original = iconv_text::converted(
        "[Set]\r\nScrName=東京の夜景\r\nAuthor=山田 太郎\r\nImageInterval=5\r\n"
        "nagText=またね\r\nBack_Image_Filename=背景.jpg\r\n[Caption]\r\n"
        "FontName=ＭＳ ゴシック\r\n[captions]\r\n東京.jpg=東京タワー\r\n",
        "CP932");
    writeSettings(original);
    open();
    // The code page comes from the file, as SaverCodePage holds 932 once the dialog is open.
    EXPECT_EQ(settings::SaverCodePage, 932);
    EXPECT_EQ(child<QLabel>("title_label")->text(), "東京の夜景");
    EXPECT_EQ(child<QLabel>("AuthorLabel")->text(), "山田 太郎");
    // Setting this environment variable to a folder saves a picture of the dialog there; otherwise
    // nothing is written.
    if (const char* shots = std::getenv("IMAGESAVER_DIALOG_SHOTS")) {
        form->grab().toImage().save(QString("%1/dialog-shift-jis.png").arg(shots));
    }
    typeInto("IntervalEdit", "45");
    pressOk();
    ASSERT_EQ(form->result(), QDialog::Accepted);

    const std::string written = readSettings();
    // Turns the saved bytes from CP932 back into UTF-8, so the checks can use readable text.
    const std::string text = iconv_text::converted(written, "UTF-8", "CP932");
    for (const char* line :
         {"ScrName=東京の夜景\r\n", "Author=山田 太郎\r\n", "ImageInterval=45\r\n",
          "nagText=またね\r\n", "FontName=ＭＳ ゴシック\r\n", "東京.jpg=東京タワー\r\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    }
    // The background picture, completed with the data folder, in Shift-JIS too.
    EXPECT_NE(text.find("Back_Image_Filename=" + dataFile("背景.jpg") + "\r\n"),
              std::string::npos)
        << text;
    // The first lines, compared as raw bytes, stay first and stay in Shift-JIS.
    EXPECT_TRUE(written.starts_with(iconv_text::converted("[Set]\r\nScrName=東京の夜景\r\n"
                                                          "Author=山田 太郎\r\n",
                                                          "CP932")));
}

// A settings file that Notepad saved as "Unicode": OK writes it back in UTF-16LE with its mark
// and CRLF line ends, never appending 8-bit lines to it.
TEST_F(ConfigFormTest, OkWritesAUtf16FileBackInUtf16) {
    // UTF-8 text with its byte order mark, which becomes FF FE once converted to UTF-16LE; the
    // last caption holds a character outside the Basic Multilingual Plane.
    const std::string text =
        "\xEF\xBB\xBF[Set]\r\nScrName=Zürich bei Nacht\r\nAuthor=Zoë\r\nImageInterval=5\r\n"
        "MyOwnKey=東京\r\n[captions]\r\na.jpg=Grüße 🎉\r\n";
    const std::string original = iconv_text::converted(text, "UTF-16LE");
    writeSettings(original);
    open();
    EXPECT_EQ(child<QLabel>("title_label")->text(), "Zürich bei Nacht");
    EXPECT_EQ(child<QLabel>("AuthorLabel")->text(), "Zoë");
    typeInto("IntervalEdit", "45");
    pressOk();
    ASSERT_EQ(form->result(), QDialog::Accepted);

    const std::string written = readSettings();
    // The mark is still first, so the file was not rewritten as 8-bit text.
    ASSERT_TRUE(written.starts_with("\xFF\xFE"));
    const std::string back = iconv_text::converted(written, "UTF-8", "UTF-16LE");
    std::string expectedStart = text;
    // "ImageInterval=5" is 15 characters long, so exactly that entry is changed, to 45.
    expectedStart.replace(expectedStart.find("ImageInterval=5"), 15, "ImageInterval=45");
    // Everything before MyOwnKey must come back unchanged at the start; from MyOwnKey on, lines
    // are searched for anywhere rather than at fixed places.
    const std::size_t setEnd = expectedStart.find("MyOwnKey");
    EXPECT_TRUE(back.starts_with(expectedStart.substr(0, setEnd))) << back;
    EXPECT_NE(back.find("MyOwnKey=東京\r\n"), std::string::npos);
    EXPECT_NE(back.find("[captions]\r\na.jpg=Grüße 🎉\r\n"), std::string::npos);
    // FlashQuality was not in the file, so finding it in the decoded text shows that added keys
    // are written in UTF-16 too.
    EXPECT_NE(back.find("FlashQuality=1\r\n"), std::string::npos);
    std::size_t bare = 0;
    // Counts line feeds not preceded by a carriage return; each one would be a line written with a
    // bare LF.
    for (std::size_t at = back.find('\n'); at != std::string::npos; at = back.find('\n', at + 1))
        bare += back[at - 1] != '\r' ? 1 : 0;
    EXPECT_EQ(bare, 0u) << "every line ends with CRLF";
}

// Every caption fits its control in the dialog's font, and no control leaves its page.
TEST_F(ConfigFormTest, EveryPageShowsItsControlsWhole) {
    writeSettings(kSettings);
    // GB2312: "Harbour lights" in Chinese, then English lines.
    writeReadme(
        "\xB8\xDB\xBF\xDA\xB5\xC6\xB9\xE2\r\n\r\nHarbour Lights: a saver of the harbour "
        "at night, with music.\r\n");
    open();
    auto* pages = child<QTabWidget>("PageControl1");
    const char* shots = std::getenv("IMAGESAVER_DIALOG_SHOTS");
    // Each page is made current, and pending events are processed, so its widgets are laid out and
    // visible before they are measured.
    for (int page = 0; page < pages->count(); ++page) {
        pages->setCurrentIndex(page);
        QApplication::processEvents();
        for (QWidget* widget : form->findChildren<QWidget*>()) {
            // Only visible widgets with a name are checked; Qt's own internal widgets carry names
            // starting with qt_.
            if (!widget->isVisible() || widget->objectName().isEmpty() ||
                widget->objectName().startsWith("qt_"))
                continue;
            const QRect inParent = widget->geometry();
            // geometry() is in the parent's coordinates, so it must lie inside the parent's rect.
            EXPECT_TRUE(widget->parentWidget()->rect().contains(inParent))
                << widget->objectName().toStdString();
            // Buttons, and labels other than title_label, must be at least as wide as their text
            // needs; the height allows 2 pixels of slack.
            if (qobject_cast<QAbstractButton*>(widget) ||
                (qobject_cast<QLabel*>(widget) && widget->objectName() != "title_label")) {
                EXPECT_LE(widget->sizeHint().width(), widget->width())
                    << widget->objectName().toStdString();
                EXPECT_LE(widget->sizeHint().height(), widget->height() + 2)
                    << widget->objectName().toStdString();
            }
        }
        const QImage image = form->grab().toImage();
        // The grab is in device pixels: at a ratio of 2, a 438×334 form gives an 876×668 image.
        EXPECT_EQ(image.size(), form->size() * image.devicePixelRatio());
        if (shots) {
            image.save(QString("%1/dialog-page%2.png").arg(shots).arg(page));
        }
    }
}

}  // namespace
}  // namespace dialog

#include "config_form_test.moc"
