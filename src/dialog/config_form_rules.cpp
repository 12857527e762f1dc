/*
 * Holds the dialog's rules as plain functions with no widgets. FormShowView turns a settings
 * record into the state of every control, and ApplyFormInput writes the controls' state back into
 * the record. Spin-field text goes through SpinValueFromText and ClampToRange. Link targets go
 * through WebsiteLink when shown and LinkToOpen when clicked, and background colours come from a
 * fixed table of sixteen named colours whose order is the picker's order.
 */
#include "dialog/config_form_rules.h"

#include <algorithm>
#include <charconv>

#include "platform/ascii_case.h"
#include "platform/code_pages.h"
#include "settings/saver_code_page.h"
#include "settings/shared_routines.h"

namespace dialog {
namespace {

constexpr std::string_view kWebPrefix = "http://";
// Counted in bytes of the text after the prefix; the cut may make the text shorter still, to keep
// a character whole.
constexpr std::size_t kWebsiteShownLength = 100;
constexpr std::string_view kMailScheme = "mailto:";

// Only the start of text is lower-cased, so prefix must be given in lower case; for example,
// "HTTPS:" matches "https:".
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           platform::lowerAscii(text.substr(0, prefix.size())) == prefix;
}

std::string mailTarget(std::string_view address) {
    return std::string(kMailScheme) + std::string(address);
}

// Keeps the characters an address needs; everything that could end the address part of a
// mail link or smuggle in a header, and every byte beyond ASCII, is percent-encoded.
std::string encodeMailAddress(std::string_view address) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : address) {
        const auto b = static_cast<unsigned char>(c);
        // For example, "a?b" becomes "a%3Fb" because '?' (0x3F) is not kept, and a byte 0xC3
        // becomes "%C3".
        const bool keep = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') ||
                          (b >= '0' && b <= '9') ||
                          std::string_view("@.-_~+!$'*,;=:").find(c) != std::string_view::npos;
        if (keep) {
            out += c;
        } else {
            out += '%';
            // The high nibble comes first, in upper-case hex.
            out += kHex[b >> 4];
            out += kHex[b & 0x0F];
        }
    }
    return out;
}

// Uses the same layout as settings::TColor, with red in the low byte; rgb(255, 0, 0) is 255.
constexpr settings::TColor rgb(int red, int green, int blue) {
    return settings::TColor(red | green << 8 | blue << 16);
}

// The position in this table is the colour's combo-box index, and NamedColorIndex returns the
// first match.
constexpr NamedColor kNamedColors[] = {
    {"Black", rgb(0, 0, 0)},       {"Maroon", rgb(128, 0, 0)},    {"Green", rgb(0, 128, 0)},
    {"Olive", rgb(128, 128, 0)},   {"Navy", rgb(0, 0, 128)},      {"Purple", rgb(128, 0, 128)},
    {"Teal", rgb(0, 128, 128)},    {"Gray", rgb(128, 128, 128)},  {"Silver", rgb(192, 192, 192)},
    {"Red", rgb(255, 0, 0)},       {"Lime", rgb(0, 255, 0)},      {"Yellow", rgb(255, 255, 0)},
    {"Blue", rgb(0, 0, 255)},      {"Fuchsia", rgb(255, 0, 255)}, {"Aqua", rgb(0, 255, 255)},
    {"White", rgb(255, 255, 255)},
};

}  // namespace

// Clamping in 64 bits means a stored value beyond int still lands at an end; for example,
// 5000000000 with 1..1000 gives 1000.
int ClampToRange(std::int64_t value, int min, int max) {
    return int(std::clamp<std::int64_t>(value, min, max));
}

// For example, " +42 " gives 42, "-7" with 1..1000 gives 1, "12abc" gives the minimum, and twenty
// nines give the maximum.
int SpinValueFromText(std::string_view text, int min, int max) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    // Only one leading '+' is dropped, because from_chars does not accept a plus sign.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Empty text, or characters after the number, count as the minimum rather than as a partial
    // number.
    if (text.empty() || end != text.data() + text.size()) {
        return min;
    }
    // A number too long for 64 bits still lies beyond one end of the range.
    if (error == std::errc::result_out_of_range)
        return text.front() == '-' ? min : max;
    return ClampToRange(value, min, max);
}

// Either the cursor box or the Esc-only box disables the three event boxes.
bool EventBoxesEnabled(bool showCursorChecked, bool onlyEscKeyChecked) {
    return !showCursorChecked && !onlyEscKeyChecked;
}

LinkText WebsiteLink(std::string_view website) {
    // The target always stays the full address; only the shown text loses the prefix and gets
    // shortened.
    LinkText link{std::string(website), std::string(website)};
    // The prefix is removed only when PosNoCase reports it at position 1.
    if (settings::PosNoCase(kWebPrefix, website) == 1) {
        std::string_view shown = website.substr(kWebPrefix.size());
        if (shown.size() > kWebsiteShownLength) {
            // Text in UTF-8 is cut before a whole character, never inside one.
            std::size_t end = kWebsiteShownLength;
            if (platform::isValidUtf8(website)) {
                // Steps back over continuation bytes (10xxxxxx) so the cut falls on the start of a
                // character. For example, if byte 100 is the second byte of "é", end becomes 99.
                while (end > 0 && (static_cast<unsigned char>(shown[end]) & 0xC0) == 0x80)
                    --end;
            }
            shown = shown.substr(0, end);
        }
        link.text = std::string(shown);
    }
    return link;
}

FormView FormShowView(const settings::TSaverSetting& setting, bool readmeHasText) {
    FormView view;
    // The saver's text in its own code page, shown as UTF-8.
    const std::string website = settings::SaverTextToUtf8(setting.Website);
    const std::string email = settings::SaverTextToUtf8(setting.ScrEmail);
    view.title = settings::SaverTextToUtf8(setting.ScrName);
    view.author = {settings::SaverTextToUtf8(setting.Author), {}};
    view.website = WebsiteLink(website);
    const bool hasWebsite = !website.empty();
    const bool hasEmail = !email.empty();
    // With both a web page and a mail address, the website label keeps the web page and the author
    // becomes a mail link. With mail only, the website line shows the mail address as a mail link.
    // With neither, the author moves to the website line.
    if (hasEmail && hasWebsite) {
        view.author.target = mailTarget(email);
    } else if (hasEmail) {
        view.website = {email, mailTarget(email)};
    } else if (!hasWebsite) {
        view.authorOnWebsiteLine = true;
    }

    // A value beyond 0..2 checks no button (and OK then keeps it).
    if (setting.ImageSize < view.sizeChecked.size())
        view.sizeChecked[setting.ImageSize] = true;
    view.normalizeChecked = !setting.RandomImage;
    view.shuffleChecked = setting.RandomImage;
    view.backgroundColor = setting.BackgroundColor;
    // Values stored outside a spin range are shown clamped; for example, an interval of 0 shows as
    // 1.
    view.interval = ClampToRange(setting.ImageInterval, kIntervalMin, kIntervalMax);
    view.speed = ClampToRange(setting.EffectSpeed2, kSpeedMin, kSpeedMax);

    view.playMusicEnabled = !setting.Music.empty();
    // The caption box is offered only when Position is non-zero, and ForceHide unchecks it.
    view.captionEnabled = setting.Position != 0;
    view.captionChecked = view.captionEnabled && !setting.ForceHide;
    view.playMusicChecked = view.playMusicEnabled && setting.PlayMusic;

    view.exitBoxes = {setting.MouseMove, setting.MousePress, setting.KeyboardPress,
                      setting.ShowCursor, setting.OnlyEscKeyExit};
    view.eventBoxesEnabled = EventBoxesEnabled(setting.ShowCursor, setting.OnlyEscKeyExit);

    view.poweredByVisible = !setting.HideAvantuText;
    // NoUserSetting hides both option tabs and opens on the Readme page, which keeps its tab only
    // when readmeHasText is true.
    if (setting.NoUserSetting) {
        view.optionsTabVisible = false;
        view.exitTabVisible = false;
        view.readmeTabVisible = readmeHasText;
        view.currentPage = FormPage::Readme;
    }
    return view;
}

void ApplyFormInput(const FormInput& input, settings::TSaverSetting& setting) {
    // The disabled event boxes are written too, with their ticks unchanged.
    setting.MouseMove = input.exitBoxes.mouseMove;
    setting.MousePress = input.exitBoxes.mousePress;
    setting.KeyboardPress = input.exitBoxes.keyboardPress;
    setting.ShowCursor = input.exitBoxes.showCursor;
    setting.OnlyEscKeyExit = input.exitBoxes.onlyEscKey;
    setting.BackgroundColor = input.backgroundColor;
    setting.ImageInterval = SpinValueFromText(input.intervalText, kIntervalMin, kIntervalMax);
    // The first checked button wins; with none checked, ImageSize keeps its old value.
    for (std::size_t i = 0; i < input.sizeChecked.size(); ++i) {
        if (input.sizeChecked[i]) {
            setting.ImageSize = std::uint8_t(i);
            break;
        }
    }
    setting.RandomImage = input.shuffleChecked;
    setting.EffectSpeed2 = SpinValueFromText(input.speedText, kSpeedMin, kSpeedMax);
    // A disabled music box saves PlayMusic as false whatever its tick, and a disabled caption box
    // saves ForceHide as true.
    setting.PlayMusic = input.playMusicEnabled && input.playMusicChecked;
    setting.ForceHide = !(input.captionEnabled && input.captionChecked);
}

std::optional<std::string> LinkToOpen(std::string_view target) {
    if (startsWithNoCase(target, "http:") || startsWithNoCase(target, "https:"))
        return std::string(target);
    if (startsWithNoCase(target, "www."))
        return "http://" + std::string(target);
    // The scheme comes out in lower case, and only the address part is encoded.
    if (startsWithNoCase(target, kMailScheme)) {
        const std::string_view address = target.substr(kMailScheme.size());
        if (address.empty())
            return std::nullopt;
        return std::string(kMailScheme) + encodeMailAddress(address);
    }
    return std::nullopt;
}

std::span<const NamedColor> NamedColors() {
    return kNamedColors;
}

// A linear search over the sixteen entries that returns the first match.
std::optional<std::size_t> NamedColorIndex(settings::TColor color) {
    for (std::size_t i = 0; i < std::size(kNamedColors); ++i) {
        if (kNamedColors[i].color == color)
            return i;
    }
    return std::nullopt;
}

}  // namespace dialog
