#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "settings/saver_setting.h"

namespace dialog {

// The rules of the settings dialog as plain functions of the settings record: what every
// control shows when the dialog opens, which boxes are enabled, and what OK writes back. The
// widgets only copy these values in and out.

// The ranges of the two spin fields.
inline constexpr int kIntervalMin = 1;
inline constexpr int kIntervalMax = 1000;
inline constexpr int kSpeedMin = 1;
inline constexpr int kSpeedMax = 5;

// The pages, in their order on the page control.
enum class FormPage : int { Options = 0, ExitConditions = 1, Readme = 2 };

// The picture-size radio buttons from the top: "Optimization", "Original Size", "Stretch to
// Screen", standing for the "ImageSize" values 0, 1 and 2.
using SizeButtons = std::array<bool, 3>;

// The five exit check boxes, in their order on the page.
struct ExitBoxes {
    bool mouseMove = false;
    bool mousePress = false;
    bool keyboardPress = false;
    bool showCursor = false;
    bool onlyEscKey = false;
    friend bool operator==(const ExitBoxes&, const ExitBoxes&) = default;
};

// A label that may be a link: `target` (also its hint) is what a click opens; empty for none.
struct LinkText {
    std::string text;
    std::string target;
    friend bool operator==(const LinkText&, const LinkText&) = default;
};

// The state of every control when the dialog opens.
struct FormView {
    std::string title;
    LinkText author;  // a mail link when the saver names both a web page and a mail address
    LinkText website;
    bool authorOnWebsiteLine = false;  // neither a web page nor a mail address to show

    SizeButtons sizeChecked{};
    bool normalizeChecked = false;
    bool shuffleChecked = false;
    settings::TColor backgroundColor = 0;
    int interval = kIntervalMin;
    int speed = kSpeedMin;

    bool playMusicEnabled = false;
    bool playMusicChecked = false;
    bool captionEnabled = false;
    bool captionChecked = false;

    ExitBoxes exitBoxes;
    bool eventBoxesEnabled = true;  // the mouse-move, mouse-button and key boxes

    bool poweredByVisible = true;
    bool optionsTabVisible = true;
    bool exitTabVisible = true;
    bool readmeTabVisible = true;
    FormPage currentPage = FormPage::Options;
};

// What the controls hold when OK is pressed. The spin fields are read from their text.
struct FormInput {
    ExitBoxes exitBoxes;
    settings::TColor backgroundColor = 0;
    std::string intervalText;
    std::string speedText;
    SizeButtons sizeChecked{};
    bool shuffleChecked = false;
    bool playMusicEnabled = false;
    bool playMusicChecked = false;
    bool captionEnabled = false;
    bool captionChecked = false;
};

// `value` brought to the nearer end of min..max.
int ClampToRange(std::int64_t value, int min, int max);

// A spin field's value from its text: a decimal integer (blanks around it allowed), brought
// into the range; text that is no number counts as the minimum.
int SpinValueFromText(std::string_view text, int min, int max);

// The three event boxes are enabled exactly when neither the cursor box nor the Esc-only box is
// checked. Disabling them leaves their ticks.
bool EventBoxesEnabled(bool showCursorChecked, bool onlyEscKeyChecked);

// The link label of the saver's web address: the address as its target, shown without a
// leading "http://" (in any case) and then at most 100 characters long.
LinkText WebsiteLink(std::string_view website);

// Every control as the dialog opens on `setting`. `readmeHasText` tells whether the readme
// page has anything to show (it keeps the page's tab when the options are hidden).
FormView FormShowView(const settings::TSaverSetting& setting, bool readmeHasText);

// Writes what OK saves into `setting`: the exit boxes (disabled ones included), colour,
// interval, size (unchanged when no size button is checked), order, speed, music and caption
// (a disabled box counts as unchecked). Nothing else is touched.
void ApplyFormInput(const FormInput& input, settings::TSaverSetting& setting);

// The address a link label opens, or nothing when its target is not one the dialog opens:
// only "http:", "https:" and "mailto:" targets are (their scheme in any case); a target that
// starts with "www." is a web page, as the Windows shell takes it. A mail target keeps only
// its address: '?', '&' and '#' are percent-encoded, so a settings file cannot add headers or
// attachments to the mail.
std::optional<std::string> LinkToOpen(std::string_view target);

// The colours the background-colour picker lists by name, in its order, as Windows colours.
struct NamedColor {
    std::string_view name;
    settings::TColor color;
};
std::span<const NamedColor> NamedColors();
// The list position of a colour; nothing for a colour the list does not name.
std::optional<std::size_t> NamedColorIndex(settings::TColor color);

}  // namespace dialog
