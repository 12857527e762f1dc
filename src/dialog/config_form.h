#pragma once

#include <QDialog>

#include <functional>
#include <memory>

#include "dialog/config_form_rules.h"

class QLabel;

namespace Ui {
class TDistributeConfigForm;
}

namespace dialog {

// The saver's settings dialog over the global SaverSetting. The form (config_form.ui) holds
// every control; this class copies the values of config_form_rules in and out. OK saves and
// accepts, Cancel and the close box reject; Esc does nothing.
class TDistributeConfigForm : public QDialog {
    Q_OBJECT

public:
    explicit TDistributeConfigForm(QWidget* parent = nullptr);
    ~TDistributeConfigForm() override;

    // Writes the settings file; true when it was written completely. SaveSettings unless a
    // test replaces it.
    void setSaver(std::function<bool()> save) { m_save = std::move(save); }

    // The handlers of the form.
    void FormShow();
    void ShowCursorCheckClick();
    void BtnOKClick();
    void Button1Click();
    void TextWebsiteClick(QLabel* label);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyView(const FormView& view);
    FormInput currentInput() const;
    void fillColorPicker();
    void selectColor(settings::TColor color);
    void colorPicked(int index);
    void makeLink(QLabel* label, const std::string& target);

    std::unique_ptr<Ui::TDistributeConfigForm> ui;
    std::function<bool()> m_save;
    int m_lastColorIndex = 0;
    bool m_shown = false;
};

// Creates the dialog over SaverSetting, runs it until it closes and returns
// QDialog::Accepted when OK saved the settings, QDialog::Rejected otherwise. Needs the
// QApplication.
int RunSettingsDialog();

}  // namespace dialog
