/*
 * Builds the saver's settings dialog on Qt widgets and moves values between those widgets and the
 * plain rule functions of config_form_rules. The constructor styles the form and connects the
 * signals. The first showEvent runs FormShow, which loads the readme, asks FormShowView for the
 * state of every control and hands that state to applyView. OK gathers the controls through
 * currentInput, lets ApplyFormInput write them into the global SaverSetting and calls m_save, and
 * accepts only when m_save reports success. Link labels keep their target in the tooltip, and
 * eventFilter turns a left-button release on one into TextWebsiteClick; the colour picker uses
 * m_lastColorIndex to undo a cancelled custom choice.
 */
#include "dialog/config_form.h"

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPixmap>
#include <QProxyStyle>
#include <QScreen>
#include <QUrl>

#include "dialog/readme_text.h"
#include "platform/qt/qt_fonts.h"
#include "platform/qt/qt_text_renderer.h"
#include "settings/folders.h"
#include "settings/saver_code_page.h"
#include "settings/saver_setting.h"
#include "settings/settings_file.h"
#include "ui_config_form.h"

namespace dialog {
namespace {

// The maker's web page behind the "- Powered by" line.
constexpr const char* kMakerWebsite = "http://www.vantuware.com/";

// Colours of the form, as Windows colours.
constexpr settings::TColor kShapeColor = 8421440;      // the outline around the title area
constexpr settings::TColor kLinkColor = 16725815;      // the author's link labels
constexpr settings::TColor kPoweredByColor = 8421504;  // grey

constexpr int kTitlePixelHeight = 19;
constexpr int kHintDelayMs = 100;

// A Windows colour keeps red in the low byte, then green, then blue. For example, 255 (0x0000FF)
// becomes QColor(255, 0, 0), a pure red.
QColor qtColor(settings::TColor color) {
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

// Every std::string the dialog shows passes through platform::decodeText. Tooltips set this way
// are later read back with toStdString in TextWebsiteClick.
QString qtText(const std::string& text) {
    return platform::decodeText(text);
}

// The application's tooltip delay, which the link labels' hints use.
class HintDelayStyle : public QProxyStyle {
public:
    // Only the tooltip wake-up delay is answered here, with kHintDelayMs. Every other hint goes on
    // to the wrapped style.
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override {
        if (hint == SH_ToolTip_WakeUpDelay)
            return kHintDelayMs;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

// Changes only the WindowText role of a copy of the widget's palette and sets the copy back, so
// the widget's other roles keep their values.
void setTextColor(QWidget* widget, settings::TColor color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, qtColor(color));
    widget->setPalette(palette);
}

// A filled 16 by 12 pixmap, used as the combo-box icon of a colour.
QIcon swatch(settings::TColor color) {
    QPixmap pixmap(16, 12);
    pixmap.fill(qtColor(color));
    return QIcon(pixmap);
}

}  // namespace

// m_save starts as settings::SaveSettings; setSaver can replace it at any point before OK is
// pressed.
TDistributeConfigForm::TDistributeConfigForm(QWidget* parent)
    : QDialog(parent),
      ui(std::make_unique<Ui::TDistributeConfigForm>()),
      m_save([] { return settings::SaveSettings(); }) {
    // Runs before setupUi and the setFont calls below, so any font it registers is already known
    // when those widgets take their fonts.
    platform::registerWindowsFonts();
    ui->setupUi(this);
    // A dialog border with the close box only, the client area of a fixed size.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // The dialog cannot be resized: both its minimum and maximum size become 438 by 334.
    setFixedSize(438, 334);
    setFont(platform::qtFont({.family = "MS Sans Serif", .sizePoints = 8}));

    // The title font is set in pixels, so it is 19 pixels tall whatever the screen's
    // point-to-pixel ratio.
    QFont titleFont(QStringLiteral("Comic Sans MS"));
    titleFont.setPixelSize(kTitlePixelHeight);
    ui->title_label->setFont(titleFont);
    // The #Shape1 selector limits the border to that one widget, so its children do not take it
    // on. name() gives the colour as a #rrggbb string.
    ui->Shape1->setStyleSheet(
        QStringLiteral("#Shape1 { border: 1px solid %1; }").arg(qtColor(kShapeColor).name()));
    setTextColor(ui->WebsiteLabel, kLinkColor);
    setTextColor(ui->Textavantu, kPoweredByColor);
    setTextColor(ui->TextWebsite, kPoweredByColor);
    // WebsiteLabel starts with an empty target; applyView later sets its real tooltip from the
    // settings.
    makeLink(ui->WebsiteLabel, {});
    makeLink(ui->TextWebsite, kMakerWebsite);

    // The picker must be filled before applyView calls selectColor, which expects the custom entry
    // to be the last one.
    fillColorPicker();
    // activated is emitted only when the user chooses an entry, not on setCurrentIndex, so
    // selectColor's own index changes never open the colour dialog.
    connect(ui->BackcolorCb, &QComboBox::activated, this, &TDistributeConfigForm::colorPicked);
    // A change to any of the five exit boxes recomputes which event boxes are enabled, although
    // only ShowCursorCheck and EscKeyCheck affect the result.
    for (QCheckBox* box : {ui->MouseMoveCheck, ui->MousePressCheck, ui->KeyboardCheck,
                           ui->ShowCursorCheck, ui->EscKeyCheck}) {
        connect(box, &QCheckBox::toggled, this, &TDistributeConfigForm::ShowCursorCheckClick);
    }
    connect(ui->BtnOK, &QPushButton::clicked, this, &TDistributeConfigForm::BtnOKClick);
    connect(ui->Button1, &QPushButton::clicked, this, &TDistributeConfigForm::Button1Click);

    // Centres the dialog on the primary screen; with no screen, the default position stays.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

TDistributeConfigForm::~TDistributeConfigForm() = default;

// m_shown makes FormShow run only on the first show. Showing the dialog again does not reload the
// readme or overwrite the user's edits with the stored settings.
void TDistributeConfigForm::showEvent(QShowEvent* event) {
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
    QDialog::showEvent(event);
}

void TDistributeConfigForm::keyPressEvent(QKeyEvent* event) {
    // Neither button is the cancel button: Esc leaves the dialog open.
    if (event->key() == Qt::Key_Escape) {
        // Ignoring the key passes it on to the parent and keeps QDialog::keyPressEvent from
        // rejecting the dialog.
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

// A left-button release on any filtered label is consumed. The link opens only if the release
// point is still inside the label, so dragging off the label cancels the click. All other events
// and objects go to QDialog.
bool TDistributeConfigForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (auto* label = qobject_cast<QLabel*>(watched)) {
            if (label->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
                TextWebsiteClick(label);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The target is stored as the tooltip, which TextWebsiteClick later reads back as the address to
// open. The event filter is what makes the label clickable.
void TDistributeConfigForm::makeLink(QLabel* label, const std::string& target) {
    label->setToolTip(qtText(target));
    label->setCursor(Qt::PointingHandCursor);
    label->installEventFilter(this);
}

void TDistributeConfigForm::FormShow() {
    // The path is DataFolder followed directly by the readme's name; no separator is added between
    // them.
    const std::string readmePath = settings::DataFolder + std::string(kReadmeName);
    const ReadmeText readme = LoadReadme(readmePath, kMaxReadmeBytes, settings::SaverCodePage);
    // A missing readme leaves utf8 empty, so the page stays blank; a notice is shown as ordinary
    // text.
    ui->memo1->setPlainText(QString::fromUtf8(readme.utf8.data(), qsizetype(readme.utf8.size())));
    // Whether the page has text is read from the document after it is filled. A notice therefore
    // also counts as text and keeps the Readme tab when NoUserSetting hides the other tabs.
    applyView(FormShowView(settings::SaverSetting, !ui->memo1->document()->isEmpty()));

    // The style is installed once per application, even when the dialog is created again;
    // QApplication takes ownership of it.
    if (!dynamic_cast<HintDelayStyle*>(QApplication::style()))
        QApplication::setStyle(new HintDelayStyle);
}

void TDistributeConfigForm::applyView(const FormView& view) {
    ui->title_label->setText(qtText(view.title));
    ui->AuthorLabel->setText(qtText(view.author.text));
    ui->WebsiteLabel->setText(qtText(view.website.text));
    ui->WebsiteLabel->setToolTip(qtText(view.website.target));
    // The author becomes a link only when it has a target. It then takes the website label's font
    // and link colour and gets the click filter.
    if (!view.author.target.empty()) {
        ui->AuthorLabel->setFont(ui->WebsiteLabel->font());
        setTextColor(ui->AuthorLabel, kLinkColor);
        makeLink(ui->AuthorLabel, view.author.target);
    }
    // With nothing on the website line, the author text moves up into that row and keeps its x
    // position.
    if (view.authorOnWebsiteLine)
        ui->AuthorLabel->move(ui->AuthorLabel->x(), ui->WebsiteLabel->y());

    // Auto-exclusivity is turned off so that all three buttons can stay unchecked when ImageSize
    // is out of range. It is restored afterwards, so a user's click still checks exactly one
    // button.
    QRadioButton* sizeButtons[] = {ui->OptimizationRadio, ui->OriginalRadio, ui->StretchRadio};
    // Radio buttons of one group cannot all be unchecked while they are exclusive.
    for (QRadioButton* button : sizeButtons)
        button->setAutoExclusive(false);
    for (std::size_t i = 0; i < std::size(sizeButtons); ++i)
        sizeButtons[i]->setChecked(view.sizeChecked[i]);
    for (QRadioButton* button : sizeButtons)
        button->setAutoExclusive(true);
    ui->NormalizeRadio->setChecked(view.normalizeChecked);
    ui->RandomizeRadio->setChecked(view.shuffleChecked);

    // The spin boxes below receive values that FormShowView has already clamped.
    selectColor(view.backgroundColor);
    ui->IntervalEdit->setValue(view.interval);
    ui->SpeedEdit->setValue(view.speed);

    // FormShowView never checks a disabled box, so a disabled music or caption box is always shown
    // unchecked.
    ui->PlayMusicCheck->setEnabled(view.playMusicEnabled);
    ui->PlayMusicCheck->setChecked(view.playMusicChecked);
    ui->CaptionCheck->setEnabled(view.captionEnabled);
    ui->CaptionCheck->setChecked(view.captionChecked);

    ui->MouseMoveCheck->setChecked(view.exitBoxes.mouseMove);
    ui->MousePressCheck->setChecked(view.exitBoxes.mousePress);
    ui->KeyboardCheck->setChecked(view.exitBoxes.keyboardPress);
    ui->ShowCursorCheck->setChecked(view.exitBoxes.showCursor);
    ui->EscKeyCheck->setChecked(view.exitBoxes.onlyEscKey);
    // toggled fires only when a box's state changes, so this call sets the enabled states even
    // when opening changed no tick.
    ShowCursorCheckClick();

    ui->Textavantu->setVisible(view.poweredByVisible);
    ui->TextWebsite->setVisible(view.poweredByVisible);

    QTabWidget* pages = ui->PageControl1;
    // The tab indices come from FormPage, which must match the page order in the form.
    pages->setTabVisible(int(FormPage::Options), view.optionsTabVisible);
    pages->setTabVisible(int(FormPage::ExitConditions), view.exitTabVisible);
    pages->setTabVisible(int(FormPage::Readme), view.readmeTabVisible);
    pages->setCurrentIndex(int(view.currentPage));
}

// Disabling a box does not untick it, so ApplyFormInput still saves the ticks of the disabled
// boxes.
void TDistributeConfigForm::ShowCursorCheckClick() {
    const bool enabled =
        EventBoxesEnabled(ui->ShowCursorCheck->isChecked(), ui->EscKeyCheck->isChecked());
    ui->MouseMoveCheck->setEnabled(enabled);
    ui->MousePressCheck->setEnabled(enabled);
    ui->KeyboardCheck->setEnabled(enabled);
}

// The spin fields are passed on as text, so SpinValueFromText decides how ranges and non-numbers
// are handled.
FormInput TDistributeConfigForm::currentInput() const {
    FormInput input;
    input.exitBoxes = {ui->MouseMoveCheck->isChecked(), ui->MousePressCheck->isChecked(),
                       ui->KeyboardCheck->isChecked(), ui->ShowCursorCheck->isChecked(),
                       ui->EscKeyCheck->isChecked()};
    // The current entry's item data is the colour; for the custom entry, that data is set by
    // selectColor.
    input.backgroundColor = settings::TColor(ui->BackcolorCb->currentData().toInt());
    input.intervalText = ui->IntervalEdit->text().toStdString();
    input.speedText = ui->SpeedEdit->text().toStdString();
    input.sizeChecked = {ui->OptimizationRadio->isChecked(), ui->OriginalRadio->isChecked(),
                         ui->StretchRadio->isChecked()};
    input.shuffleChecked = ui->RandomizeRadio->isChecked();
    // The enabled states travel with the ticks so that ApplyFormInput can count a disabled box as
    // unchecked.
    input.playMusicEnabled = ui->PlayMusicCheck->isEnabled();
    input.playMusicChecked = ui->PlayMusicCheck->isChecked();
    input.captionEnabled = ui->CaptionCheck->isEnabled();
    input.captionChecked = ui->CaptionCheck->isChecked();
    return input;
}

void TDistributeConfigForm::BtnOKClick() {
    // SaverSetting is changed before the save, so after a failed save the in-memory settings
    // already hold the form's values.
    ApplyFormInput(currentInput(), settings::SaverSetting);
    if (!m_save()) {
        // A file marked TooLarge gets its own message because it was neither read nor changed.
        // When SettingsFile is null, the general message is shown instead.
        if (settings::SettingsFile &&
            settings::SettingsFile->fileState() == settings::ProfileFile::FileState::TooLarge) {
            QMessageBox::warning(
                this, windowTitle(),
                tr("The settings were not saved: the settings file\n%1\nis %2, so it was "
                   "neither read nor changed.")
                    .arg(qtText(settings::SettingsFileName),
                         qtText(settings::TooLargeWords(settings::SettingsFile->fileSize()))));
            return;
        }
        // The dialog stays open: the user can make room or free the folder and try again.
        QMessageBox::warning(
            this, windowTitle(),
            tr("The settings could not be saved to\n%1\n\nCheck that its folder can be written "
               "to, that the disk is not full and that nothing else stands in the file's "
               "place, then press OK again; Cancel closes without saving.")
                .arg(qtText(settings::SettingsFileName)));
        return;
    }
    // accept() is reached only after a successful save, so exec returns Accepted only in that
    // case.
    accept();
}

void TDistributeConfigForm::Button1Click() {
    reject();
}

void TDistributeConfigForm::TextWebsiteClick(QLabel* label) {
    // LinkToOpen returns nothing for an empty or unsupported target. For example, WebsiteLabel
    // with an empty tooltip does nothing when clicked.
    const std::optional<std::string> address = LinkToOpen(label->toolTip().toStdString());
    if (!address)
        return;
    // TolerantMode accepts stray characters in the address; a URL that is still invalid is ignored
    // without a message.
    const QUrl url(QString::fromStdString(*address), QUrl::TolerantMode);
    if (url.isValid())
        QDesktopServices::openUrl(url);
}

void TDistributeConfigForm::fillColorPicker() {
    QComboBox* picker = ui->BackcolorCb;
    // Each named colour stores its value as int item data, which currentInput and colorPicked read
    // back.
    for (const NamedColor& entry : NamedColors()) {
        picker->addItem(swatch(entry.color),
                        QString::fromLatin1(entry.name.data(), qsizetype(entry.name.size())),
                        int(entry.color));
    }
    // The last entry holds a colour the list does not name; choosing it asks for one.
    picker->addItem(tr("Custom..."), QVariant());
}

// A named colour selects its own entry; any other colour is stored in the last, custom entry with
// a matching swatch. For example, 0x808080 selects Gray at index 7, while 0x123456 goes to index
// 16, the entry after the 16 names.
void TDistributeConfigForm::selectColor(settings::TColor color) {
    QComboBox* picker = ui->BackcolorCb;
    int index = picker->count() - 1;
    if (const std::optional<std::size_t> named = NamedColorIndex(color)) {
        index = int(*named);
    } else {
        picker->setItemData(index, int(color));
        picker->setItemIcon(index, swatch(color));
    }
    picker->setCurrentIndex(index);
    // This is the entry to return to if a later custom pick is cancelled.
    m_lastColorIndex = index;
}

void TDistributeConfigForm::colorPicked(int index) {
    QComboBox* picker = ui->BackcolorCb;
    // A named entry is simply remembered; only the last entry opens the colour dialog.
    if (index != picker->count() - 1) {
        m_lastColorIndex = index;
        return;
    }
    // The colour dialog starts from the colour of the entry that was selected before the custom
    // one was chosen.
    const settings::TColor previous = settings::TColor(picker->itemData(m_lastColorIndex).toInt());
    const QColor chosen = QColorDialog::getColor(qtColor(previous), this);
    // Cancelling the colour dialog gives an invalid QColor; the picker then goes back to the
    // previous entry.
    if (!chosen.isValid()) {
        picker->setCurrentIndex(m_lastColorIndex);
        return;
    }
    // The chosen colour is packed back into Windows order, red low. A choice that equals a named
    // colour selects that named entry instead of the custom one.
    selectColor(settings::TColor(chosen.red() | chosen.green() << 8 | chosen.blue() << 16));
}

// The dialog lives on the stack, and exec blocks in a local event loop until accept or reject
// closes it.
int RunSettingsDialog() {
    TDistributeConfigForm form;
    return form.exec();
}

}  // namespace dialog
