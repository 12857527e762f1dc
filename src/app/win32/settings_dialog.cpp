/*
 * Runs the Windows settings dialog: a modal window whose page control holds three child pages
 * (options, exit conditions, readme), filled from the loaded settings and written back on OK.
 * dialogProc stores a DialogState pointer in DWLP_USER at WM_INITDIALOG, and every later handler
 * reaches the shared state through it. onInit creates the pages, fonts, spins and colour picker
 * and loads the readme, then applyView sets the controls from dialog::FormShowView and adds the
 * tabs; only after that are the pages placed and the link hints added. The pages forward their
 * WM_COMMAND messages to the window, so onCommand handles every control. On OK, currentInput reads
 * the controls into a FormInput, ApplyFormInput writes it into SaverSetting and SaveSettings
 * stores it.
 */
#include "app/win32/settings_dialog.h"

#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>

#include <array>
#include <optional>
#include <string>

#include "app/win32/settings_dialog_ids.h"
#include "dialog/config_form_rules.h"
#include "dialog/readme_text.h"
#include "platform/win32/wide_text.h"
#include "settings/folders.h"
#include "settings/saver_code_page.h"
#include "settings/saver_setting.h"
#include "settings/settings_file.h"

namespace app::win32 {
namespace {

using platform::win32::widen;

// The maker's web page behind the "- Powered by" line.
constexpr const char* kMakerWebsite = "http://www.vantuware.com/";

constexpr settings::TColor kShapeColor = 8421440;      // the outline around the title area
constexpr settings::TColor kLinkColor = 16725815;      // the author's link labels
constexpr settings::TColor kPoweredByColor = 8421504;  // grey
// Pixel height at 96 dots per inch; onInit scales it by the screen's LOGPIXELSY.
constexpr int kTitlePixelHeight = 19;
// The code indexes pages by int(FormPage), so the template order in onInit and the caption order
// in addTabs must follow the FormPage values (Options, ExitConditions, Readme).
constexpr int kPageCount = 3;

// Windows colours are 0x00BBGGRR, as COLORREF.
COLORREF colorRef(settings::TColor color) {
    // Only the low 24 bits are kept, so 0x01FF0000 becomes 0x00FF0000.
    return COLORREF(color & 0xFFFFFF);
}

// Lives on RunSettingsDialog's stack for the whole modal loop; dialogProc finds it through
// DWLP_USER.
struct DialogState {
    HWND window = nullptr;
    std::array<HWND, kPageCount> pages{};
    // Maps a tab index to a page index: with the exit tab hidden, tabs 0 and 1 map to pages 0 and
    // 2.
    std::array<int, kPageCount> tabPage{};  // the page behind each shown tab
    int tabCount = 0;
    // Both fonts are made in onInit and deleted on WM_DESTROY; either may stay null.
    HFONT titleFont = nullptr;
    HFONT linkFont = nullptr;
    std::string authorTarget;
    std::string websiteTarget;
    settings::TColor customColor = 0;  // the colour the last entry of the picker stands for
    // The picker entry in effect before the latest change; colorPicked opens the colour dialog on
    // its colour and returns to it when that dialog is cancelled.
    int lastColorIndex = 0;
    // Set by applyView from a non-empty author target; it gates the author's click, hand cursor,
    // colour, hint and underlined font.
    bool authorIsLink = false;
};

// Page controls are children of their page dialog, not of the main window, so they are looked up
// on the page.
HWND item(const DialogState& state, dialog::FormPage page, int id) {
    return ::GetDlgItem(state.pages[int(page)], id);
}

bool isChecked(HWND control) {
    return ::SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void setChecked(HWND control, bool checked) {
    ::SendMessageW(control, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void setText(HWND control, const std::string& utf8) {
    ::SetWindowTextW(control, widen(utf8).c_str());
}

std::string textOf(HWND control) {
    // One more character for the terminating null GetWindowTextW writes; the string is then cut to
    // the count it reports copying.
    std::wstring text(std::size_t(::GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(std::size_t(::GetWindowTextW(control, text.data(), int(text.size()))));
    return platform::win32::narrow(text);
}

// The edit control wants "\r\n" between lines.
std::wstring withCarriageReturns(const std::string& utf8) {
    const std::wstring text = widen(utf8);
    std::wstring out;
    // Room for about one added '\r' per 16 characters.
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A '\n' already preceded by '\r' is left alone: "a\nb\r\nc" becomes "a\r\nb\r\nc".
        if (text[i] == L'\n' && (i == 0 || text[i - 1] != L'\r')) out += L'\r';
        out += text[i];
    }
    return out;
}

// Opens a link label's target with the shell, only when it is a web or mail address.
void openLink(const std::string& target) {
    // LinkToOpen gives nothing for a target that is not to be opened, and the click then does
    // nothing.
    const std::optional<std::string> address = dialog::LinkToOpen(target);
    if (!address) return;
    ::ShellExecuteW(nullptr, L"open", widen(*address).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

// Entries go in NamedColors order, so picker index i stands for NamedColors()[i] and "Custom..."
// lands at customIndex().
void fillColorPicker(DialogState& state) {
    const HWND picker = item(state, dialog::FormPage::Options, IDC_BACKCOLOR);
    for (const dialog::NamedColor& entry : dialog::NamedColors())
        ::SendMessageW(picker, CB_ADDSTRING, 0,
                       LPARAM(widen(entry.name).c_str()));
    // The last entry holds a colour the list does not name; choosing it asks for one.
    ::SendMessageW(picker, CB_ADDSTRING, 0, LPARAM(L"Custom..."));
}

// The number of named colours, which is also the index of the "Custom..." entry.
int customIndex() {
    return int(dialog::NamedColors().size());
}

// A named colour selects its own entry and leaves customColor as it was; any other colour selects
// "Custom..." and is kept in customColor.
void selectColor(DialogState& state, settings::TColor color) {
    int index = customIndex();
    if (const std::optional<std::size_t> named = dialog::NamedColorIndex(color))
        index = int(*named);
    else
        state.customColor = color;
    ::SendMessageW(item(state, dialog::FormPage::Options, IDC_BACKCOLOR), CB_SETCURSEL,
                   WPARAM(index), 0);
    state.lastColorIndex = index;
}

// The colour an entry of the picker stands for.
settings::TColor colorAt(const DialogState& state, int index) {
    // Any other index, including -1 when nothing is selected, yields the custom colour.
    if (index >= 0 && index < customIndex())
        return dialog::NamedColors()[std::size_t(index)].color;
    return state.customColor;
}

int colorIndex(const DialogState& state) {
    return int(::SendMessageW(item(state, dialog::FormPage::Options, IDC_BACKCOLOR),
                              CB_GETCURSEL, 0, 0));
}

// Runs on each picker change; only choosing "Custom..." opens the colour dialog.
void colorPicked(DialogState& state) {
    const int index = colorIndex(state);
    if (index != customIndex()) {
        state.lastColorIndex = index;
        return;
    }
    // Static, so the colour dialog's 16 custom slots survive between openings within this process.
    static COLORREF customColors[16] = {};
    CHOOSECOLORW choose{};
    choose.lStructSize = sizeof choose;
    choose.hwndOwner = state.window;
    // The dialog opens on the colour that was in effect, named or custom.
    choose.rgbResult = colorRef(colorAt(state, state.lastColorIndex));
    choose.lpCustColors = customColors;
    choose.Flags = CC_RGBINIT | CC_FULLOPEN;
    // On Cancel the picker goes back to the previous entry, so it shows the colour still in effect
    // rather than "Custom...".
    if (!::ChooseColorW(&choose)) {
        ::SendMessageW(item(state, dialog::FormPage::Options, IDC_BACKCOLOR), CB_SETCURSEL,
                       WPARAM(state.lastColorIndex), 0);
        return;
    }
    // A picked colour equal to a named one selects that named entry instead of "Custom...".
    selectColor(state, settings::TColor(choose.rgbResult & 0xFFFFFF));
}

// UDM_SETRANGE32 takes the minimum in wParam and the maximum in lParam.
void setUpSpin(HWND spin, int min, int max) {
    ::SendMessageW(spin, UDM_SETRANGE32, WPARAM(min), LPARAM(max));
}

// The three event boxes follow the cursor and Esc-only boxes; disabling keeps their ticks.
void ShowCursorCheckClick(const DialogState& state) {
    using dialog::FormPage;
    const bool enabled =
        dialog::EventBoxesEnabled(isChecked(item(state, FormPage::ExitConditions, IDC_SHOW_CURSOR)),
                                  isChecked(item(state, FormPage::ExitConditions, IDC_ESC_KEY)));
    // Only the enabled state changes; currentInput still reads their ticks.
    for (const int id : {IDC_MOUSE_MOVE, IDC_MOUSE_PRESS, IDC_KEYBOARD})
        ::EnableWindow(item(state, FormPage::ExitConditions, id), enabled);
}

// Shows the page behind tab `tab` and hides the others.
void showTab(const DialogState& state, int tab) {
    // An out-of-range tab, such as -1 when no tab is selected, hides every page.
    for (int page = 0; page < kPageCount; ++page)
        ::ShowWindow(state.pages[std::size_t(page)],
                     tab >= 0 && tab < state.tabCount && state.tabPage[std::size_t(tab)] == page
                         ? SW_SHOW
                         : SW_HIDE);
}

// Inserts a tab for each visible page, in page order, and records the page behind it in tabPage.
void addTabs(DialogState& state, const dialog::FormView& view) {
    const HWND tabs = ::GetDlgItem(state.window, IDC_PAGES);
    const struct {
        const wchar_t* caption;
        bool visible;
    } pages[kPageCount] = {{L"Options", view.optionsTabVisible},
                           {L"Exit Conditions", view.exitTabVisible},
                           {L"Readme", view.readmeTabVisible}};
    // Stays -1 when view.currentPage has no visible tab; then no tab is selected and every page is
    // hidden.
    int current = -1;
    for (int page = 0; page < kPageCount; ++page) {
        if (!pages[page].visible) continue;
        TCITEMW tab{};
        tab.mask = TCIF_TEXT;
        tab.pszText = const_cast<wchar_t*>(pages[page].caption);
        ::SendMessageW(tabs, TCM_INSERTITEMW, WPARAM(state.tabCount), LPARAM(&tab));
        if (page == int(view.currentPage)) current = state.tabCount;
        state.tabPage[std::size_t(state.tabCount++)] = page;
    }
    if (current >= 0) ::SendMessageW(tabs, TCM_SETCURSEL, WPARAM(current), 0);
    showTab(state, current);
}

// Lays the pages over the page control's display area.
void placePages(const DialogState& state) {
    const HWND tabs = ::GetDlgItem(state.window, IDC_PAGES);
    // The rectangle is mapped to dialog client coordinates and then shrunk by TCM_ADJUSTRECT to
    // the display area under the tab row, so this must run after addTabs.
    RECT area;
    ::GetWindowRect(tabs, &area);
    ::MapWindowPoints(HWND_DESKTOP, state.window, reinterpret_cast<POINT*>(&area), 2);
    ::SendMessageW(tabs, TCM_ADJUSTRECT, FALSE, LPARAM(&area));
    // Each page comes right after the page control in the Z order, which is the Tab order:
    // the page control, the shown page's controls, then the buttons.
    for (const HWND page : state.pages)
        ::SetWindowPos(page, tabs, area.left, area.top, area.right - area.left,
                       area.bottom - area.top, SWP_NOACTIVATE);
    // The readme fills its page.
    ::SetWindowPos(::GetDlgItem(state.pages[int(dialog::FormPage::Readme)], IDC_README),
                   nullptr, 0, 0, area.right - area.left, area.bottom - area.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

// Sets every window and page control from `view`; the tabs come last, through addTabs.
void applyView(DialogState& state, const dialog::FormView& view) {
    using dialog::FormPage;
    const HWND window = state.window;
    setText(::GetDlgItem(window, IDC_TITLE), view.title);
    setText(::GetDlgItem(window, IDC_AUTHOR), view.author.text);
    setText(::GetDlgItem(window, IDC_WEBSITE), view.website.text);
    state.websiteTarget = view.website.target;
    state.authorTarget = view.author.target;
    state.authorIsLink = !view.author.target.empty();
    // The author label moves to the website line's top, keeping its own left edge.
    if (view.authorOnWebsiteLine) {
        RECT author, website;
        ::GetWindowRect(::GetDlgItem(window, IDC_AUTHOR), &author);
        ::GetWindowRect(::GetDlgItem(window, IDC_WEBSITE), &website);
        POINT corner{author.left, website.top};
        ::ScreenToClient(window, &corner);
        ::SetWindowPos(::GetDlgItem(window, IDC_AUTHOR), nullptr, corner.x, corner.y, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    // The order matches view.sizeChecked here and input.sizeChecked in currentInput.
    const int sizeIds[] = {IDC_OPTIMIZATION, IDC_ORIGINAL, IDC_STRETCH};
    for (std::size_t i = 0; i < std::size(sizeIds); ++i)
        setChecked(item(state, FormPage::Options, sizeIds[i]), view.sizeChecked[i]);
    setChecked(item(state, FormPage::Options, IDC_NORMALIZE), view.normalizeChecked);
    setChecked(item(state, FormPage::Options, IDC_SHUFFLE), view.shuffleChecked);

    // Also sets lastColorIndex, so a first "Custom..." pick starts from the loaded colour.
    selectColor(state, view.backgroundColor);
    ::SendMessageW(item(state, FormPage::Options, IDC_INTERVAL_SPIN), UDM_SETPOS32, 0,
                   LPARAM(view.interval));
    ::SendMessageW(item(state, FormPage::Options, IDC_SPEED_SPIN), UDM_SETPOS32, 0,
                   LPARAM(view.speed));

    ::EnableWindow(item(state, FormPage::Options, IDC_PLAY_MUSIC), view.playMusicEnabled);
    setChecked(item(state, FormPage::Options, IDC_PLAY_MUSIC), view.playMusicChecked);
    ::EnableWindow(item(state, FormPage::Options, IDC_CAPTION), view.captionEnabled);
    setChecked(item(state, FormPage::Options, IDC_CAPTION), view.captionChecked);

    const dialog::ExitBoxes& boxes = view.exitBoxes;
    setChecked(item(state, FormPage::ExitConditions, IDC_MOUSE_MOVE), boxes.mouseMove);
    setChecked(item(state, FormPage::ExitConditions, IDC_MOUSE_PRESS), boxes.mousePress);
    setChecked(item(state, FormPage::ExitConditions, IDC_KEYBOARD), boxes.keyboardPress);
    setChecked(item(state, FormPage::ExitConditions, IDC_SHOW_CURSOR), boxes.showCursor);
    setChecked(item(state, FormPage::ExitConditions, IDC_ESC_KEY), boxes.onlyEscKey);
    // Called after the ticks are set, so the event boxes' enabled states match the loaded ticks.
    ShowCursorCheckClick(state);

    // The powered-by line and the maker's link are shown or hidden together.
    const int poweredBy = view.poweredByVisible ? SW_SHOW : SW_HIDE;
    ::ShowWindow(::GetDlgItem(window, IDC_POWERED_BY), poweredBy);
    ::ShowWindow(::GetDlgItem(window, IDC_MAKER_WEBSITE), poweredBy);
    addTabs(state, view);
}

// Reads the dialog back into a FormInput, the inverse of applyView.
dialog::FormInput currentInput(const DialogState& state) {
    using dialog::FormPage;
    const auto checked = [&](FormPage page, int id) { return isChecked(item(state, page, id)); };
    const auto enabled = [&](FormPage page, int id) {
        return ::IsWindowEnabled(item(state, page, id)) != FALSE;
    };
    dialog::FormInput input;
    input.exitBoxes = {checked(FormPage::ExitConditions, IDC_MOUSE_MOVE),
                       checked(FormPage::ExitConditions, IDC_MOUSE_PRESS),
                       checked(FormPage::ExitConditions, IDC_KEYBOARD),
                       checked(FormPage::ExitConditions, IDC_SHOW_CURSOR),
                       checked(FormPage::ExitConditions, IDC_ESC_KEY)};
    input.backgroundColor = colorAt(state, colorIndex(state));
    // The interval and speed go over as the edit boxes' text as typed, not as the spin positions.
    input.intervalText = textOf(item(state, FormPage::Options, IDC_INTERVAL));
    input.speedText = textOf(item(state, FormPage::Options, IDC_SPEED));
    input.sizeChecked = {checked(FormPage::Options, IDC_OPTIMIZATION),
                         checked(FormPage::Options, IDC_ORIGINAL),
                         checked(FormPage::Options, IDC_STRETCH)};
    input.shuffleChecked = checked(FormPage::Options, IDC_SHUFFLE);
    // The enabled states are read from the controls, as applyView set them.
    input.playMusicEnabled = enabled(FormPage::Options, IDC_PLAY_MUSIC);
    input.playMusicChecked = checked(FormPage::Options, IDC_PLAY_MUSIC);
    input.captionEnabled = enabled(FormPage::Options, IDC_CAPTION);
    input.captionChecked = checked(FormPage::Options, IDC_CAPTION);
    return input;
}

// Shows the settings path with backslashes, for the message box only.
std::string windowsPath(std::string path) {
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

// Saves on OK. A failed save keeps the dialog open, so the user can free the file or its folder
// and try again; Cancel still closes without saving.
bool BtnOKClick(const DialogState& state) {
    // SaverSetting takes the new values before the save is tried, so after a failed save they
    // remain in memory.
    dialog::ApplyFormInput(currentInput(state), settings::SaverSetting);
    if (settings::SaveSettings()) return true;
    std::string text;
    if (settings::SettingsFile &&
        settings::SettingsFile->fileState() == settings::ProfileFile::FileState::TooLarge) {
        text = "The settings were not saved: the settings file\r\n" +
               windowsPath(settings::SettingsFileName) + "\r\nis " +
               settings::TooLargeWords(settings::SettingsFile->fileSize()) +
               ", so it was neither read nor changed.";
    } else {
        text = "The settings could not be saved to\r\n" + windowsPath(settings::SettingsFileName) +
               "\r\n\r\nCheck that its folder can be written to, that the disk is not full and "
               "that nothing else stands in the file's place, then press OK again; Cancel "
               "closes without saving.";
    }
    // The message box borrows the dialog's title; a longer title is cut to 255 characters.
    wchar_t title[256] = {};
    ::GetWindowTextW(state.window, title, int(std::size(title)));
    ::MessageBoxW(state.window, widen(text).c_str(), title, MB_OK | MB_ICONWARNING);
    return false;
}

// The pages pass their check-box clicks and picker changes to the window.
INT_PTR CALLBACK pageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    // A non-zero result from the window becomes TRUE; everything else gets the default page
    // handling.
    if (message == WM_COMMAND)
        return ::SendMessageW(::GetParent(page), WM_COMMAND, wParam, lParam) != 0;
    return FALSE;
}

bool isLink(const DialogState& state, int id) {
    return id == IDC_WEBSITE || id == IDC_MAKER_WEBSITE || (id == IDC_AUTHOR && state.authorIsLink);
}

// The link labels show their target as a hint, after 100 ms.
void addLinkHints(const DialogState& state) {
    // A top-most tip popup owned by the dialog; when it cannot be created, the links simply show
    // no hints.
    const HWND hints = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                         WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                         CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                         state.window, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    if (!hints) return;
    ::SendMessageW(hints, TTM_SETDELAYTIME, TTDT_INITIAL, MAKELPARAM(100, 0));
    const auto add = [&](int id, const std::string& target) {
        if (target.empty()) return;
        std::wstring text = widen(target);
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        // With TTF_IDISHWND, uId is the label's handle; TTF_SUBCLASS lets the tip control watch
        // the label's mouse messages itself.
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = state.window;
        tool.uId = UINT_PTR(::GetDlgItem(state.window, id));
        tool.lpszText = text.data();  // the tool control keeps its own copy
        ::SendMessageW(hints, TTM_ADDTOOLW, 0, LPARAM(&tool));
    };
    add(IDC_WEBSITE, state.websiteTarget);
    if (state.authorIsLink) add(IDC_AUTHOR, state.authorTarget);
    add(IDC_MAKER_WEBSITE, kMakerWebsite);
}

// The pages must exist before anything that looks up their controls, and the tabs before
// placePages.
void onInit(DialogState& state) {
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    const HWND window = state.window;
    const int templates[kPageCount] = {IDD_PAGE_OPTIONS, IDD_PAGE_EXIT, IDD_PAGE_README};
    for (int page = 0; page < kPageCount; ++page)
        state.pages[std::size_t(page)] =
            ::CreateDialogParamW(instance, MAKEINTRESOURCEW(templates[page]), window, pageProc, 0);

    LOGFONTW font{};
    const HDC screen = ::GetDC(window);
    // A negative height asks for that character height: 19 pixels at 96 dpi come out as about 29
    // at 144 dpi.
    font.lfHeight = -::MulDiv(kTitlePixelHeight, ::GetDeviceCaps(screen, LOGPIXELSY), 96);
    ::ReleaseDC(window, screen);
    font.lfCharSet = DEFAULT_CHARSET;
    ::lstrcpynW(font.lfFaceName, L"Comic Sans MS", LF_FACESIZE);
    state.titleFont = ::CreateFontIndirectW(&font);
    ::SendMessageW(::GetDlgItem(window, IDC_TITLE), WM_SETFONT, WPARAM(state.titleFont), TRUE);
    const HFONT dialogFont = HFONT(::SendMessageW(window, WM_GETFONT, 0, 0));
    // The link font copies the dialog font with an underline; if the dialog font cannot be read,
    // the links keep their normal font.
    if (::GetObjectW(dialogFont, sizeof font, &font)) {
        font.lfUnderline = TRUE;
        state.linkFont = ::CreateFontIndirectW(&font);
        ::SendMessageW(::GetDlgItem(window, IDC_WEBSITE), WM_SETFONT, WPARAM(state.linkFont), TRUE);
        ::SendMessageW(::GetDlgItem(window, IDC_MAKER_WEBSITE), WM_SETFONT,
                       WPARAM(state.linkFont), TRUE);
    }

    using dialog::FormPage;
    setUpSpin(item(state, FormPage::Options, IDC_INTERVAL_SPIN), dialog::kIntervalMin,
              dialog::kIntervalMax);
    setUpSpin(item(state, FormPage::Options, IDC_SPEED_SPIN), dialog::kSpeedMin,
              dialog::kSpeedMax);
    fillColorPicker(state);

    // The readme is read capped at kMaxReadmeBytes in the saver's code page; empty text tells
    // FormShowView there is no readme.
    const dialog::ReadmeText readme =
        dialog::LoadReadme(settings::DataFolder + std::string(dialog::kReadmeName),
                           dialog::kMaxReadmeBytes, settings::SaverCodePage);
    ::SetWindowTextW(item(state, FormPage::Readme, IDC_README),
                     withCarriageReturns(readme.utf8).c_str());
    applyView(state, dialog::FormShowView(settings::SaverSetting, !readme.utf8.empty()));
    placePages(state);  // the tabs are in: their row is left free
    addLinkHints(state);
    // The author gets the link font only now, after applyView has decided whether it is a link.
    if (state.authorIsLink && state.linkFont)
        ::SendMessageW(::GetDlgItem(window, IDC_AUTHOR), WM_SETFONT, WPARAM(state.linkFont), TRUE);
}

// Handles commands from the window and, forwarded by pageProc, from the pages.
void onCommand(DialogState& state, int id, int code) {
    switch (id) {
    case IDOK:
        if (BtnOKClick(state)) ::EndDialog(state.window, IDOK);
        return;
    case IDC_CANCEL_BUTTON:
        ::EndDialog(state.window, IDCANCEL);
        return;
    case IDC_MOUSE_MOVE:
    case IDC_MOUSE_PRESS:
    case IDC_KEYBOARD:
    case IDC_SHOW_CURSOR:
    case IDC_ESC_KEY:
        if (code == BN_CLICKED) ShowCursorCheckClick(state);
        return;
    case IDC_BACKCOLOR:
        if (code == CBN_SELCHANGE) colorPicked(state);
        return;
    case IDC_AUTHOR:
        if (code == STN_CLICKED && state.authorIsLink) openLink(state.authorTarget);
        return;
    case IDC_WEBSITE:
        if (code == STN_CLICKED) openLink(state.websiteTarget);
        return;
    case IDC_MAKER_WEBSITE:
        if (code == STN_CLICKED) openLink(kMakerWebsite);
        return;
    default:
        return;  // IDCANCEL (Esc) among them: neither button is the cancel button
    }
}

// The outline around the title area.
void paintShape(HWND window) {
    PAINTSTRUCT paint;
    const HDC dc = ::BeginPaint(window, &paint);
    // The outline is given in dialog units, so MapDialogRect scales it with the dialog font.
    RECT units{5, 4, 5 + 281, 4 + 37};
    ::MapDialogRect(window, &units);
    const HBRUSH brush = ::CreateSolidBrush(colorRef(kShapeColor));
    ::FrameRect(dc, &units, brush);
    ::DeleteObject(brush);
    ::EndPaint(window, &paint);
}

INT_PTR CALLBACK dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Null until WM_INITDIALOG; messages arriving before it are why the handlers test `state`.
    auto* state = reinterpret_cast<DialogState*>(::GetWindowLongPtrW(window, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        state = reinterpret_cast<DialogState*>(lParam);
        ::SetWindowLongPtrW(window, DWLP_USER, LONG_PTR(state));
        state->window = window;
        onInit(*state);
        return TRUE;
    case WM_COMMAND:
        if (state) onCommand(*state, LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (state && header->idFrom == IDC_PAGES && header->code == TCN_SELCHANGE)
            showTab(*state, int(::SendMessageW(header->hwndFrom, TCM_GETCURSEL, 0, 0)));
        return TRUE;
    }
    case WM_CTLCOLORSTATIC: {
        if (!state) return FALSE;
        const HDC dc = HDC(wParam);
        const int id = ::GetDlgCtrlID(HWND(lParam));
        // The author and website links take the link colour; the maker's link is grey like the
        // powered-by line.
        if (isLink(*state, id) && id != IDC_MAKER_WEBSITE)
            ::SetTextColor(dc, colorRef(kLinkColor));
        else if (id == IDC_POWERED_BY || id == IDC_MAKER_WEBSITE)
            ::SetTextColor(dc, colorRef(kPoweredByColor));
        else
            return FALSE;
        ::SetBkMode(dc, TRANSPARENT);
        // With a transparent background, the text is drawn over the button-face brush returned
        // here.
        return INT_PTR(::GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_SETCURSOR:
        if (state && isLink(*state, ::GetDlgCtrlID(HWND(wParam)))) {
            ::SetCursor(::LoadCursorW(nullptr, MAKEINTRESOURCEW(32649)));  // IDC_HAND
            ::SetWindowLongPtrW(window, DWLP_MSGRESULT, TRUE);
            return TRUE;
        }
        return FALSE;
    case WM_PAINT:
        paintShape(window);
        return TRUE;
    case WM_CLOSE:  // the close box: as Cancel
        ::EndDialog(window, IDCANCEL);
        return TRUE;
    // Only the fonts need freeing; the pages and controls go with the window.
    case WM_DESTROY:
        if (state) {
            if (state->titleFont) ::DeleteObject(state->titleFont);
            if (state->linkFont) ::DeleteObject(state->linkFont);
        }
        return FALSE;
    default:
        return FALSE;
    }
}

}  // namespace

int RunSettingsDialog() {
    // The tab and up-down control classes must be registered before the dialog template creates
    // them.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_TAB_CLASSES | ICC_UPDOWN_CLASS};
    ::InitCommonControlsEx(&controls);
    DialogState state;
    ::DialogBoxParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_SETTINGS), nullptr,
                      dialogProc, LPARAM(&state));
    // The dialog's result is not used: OK and Cancel both return 0.
    return 0;
}

}  // namespace app::win32
