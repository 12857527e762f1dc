/*
 * Plays a media file through MCI commands and reports the end of play through a hidden
 * message-only window. Play asks MCI to post MM_MCINOTIFY to that window, windowProc finds the
 * player through the window's user data, and notified calls OnNotify. Open closes any open device
 * first, opens the file with a device type chosen by its extension, and sets the millisecond time
 * format; Close and the destructor release the device.
 */
#include "music/win32/mci_media_player.h"

#include <mmsystem.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "platform/win32/wide_text.h"

namespace music {
namespace {

constexpr wchar_t kWindowClass[] = L"ImagesaverMciNotify";

std::string errorText(MCIERROR error) {
    char text[256] = {};
    // Falls back to the numeric code when MCI has no text for it.
    if (!mciGetErrorStringA(error, text, sizeof text)) return "media error " + std::to_string(error);
    return text;
}

}  // namespace

MciMediaPlayer::MciMediaPlayer() {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kWindowClass;
    RegisterClassExW(&windowClass);  // fails harmlessly once registered
    m_window = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               windowClass.hInstance, nullptr);
    if (!m_window) throw std::runtime_error("cannot make the media notify window");
    // windowProc finds the player through this user data; the destructor clears it before
    // destroying the window, so a late notification finds no player.
    SetWindowLongPtrW(m_window, GWLP_USERDATA, LONG_PTR(this));
}

MciMediaPlayer::~MciMediaPlayer() {
    Close();
    SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
    DestroyWindow(m_window);
}

// Chooses the MCI device by lower-cased extension: "Song.MID" gives sequencer, "a.wav" gives
// waveaudio, and anything else, including a path without a dot, goes to mpegvideo.
const wchar_t* MciMediaPlayer::deviceTypeFor(const std::string& path) {
    const auto dot = path.find_last_of('.');
    std::string ext = dot == std::string::npos ? "" : path.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (ext == "wav") return L"waveaudio";
    if (ext == "mid" || ext == "midi" || ext == "rmi") return L"sequencer";
    return L"mpegvideo";
}

void MciMediaPlayer::Close() {
    m_playing = false;
    // A device id of 0 means nothing is open.
    if (m_device == 0) return;
    mciSendCommandW(m_device, MCI_CLOSE, MCI_WAIT, 0);
    m_device = 0;
}

void MciMediaPlayer::SetFileName(const std::string& path) { m_fileName = path; }

void MciMediaPlayer::Open() {
    Close();
    if (m_fileName.empty()) throw std::runtime_error("no media file");
    // The command structure, not a command string: a file name is never parsed as words.
    const std::wstring element = platform::win32::widen(m_fileName);
    MCI_OPEN_PARMSW open{};
    open.lpstrDeviceType = deviceTypeFor(m_fileName);
    open.lpstrElementName = element.c_str();
    const MCIERROR error = mciSendCommandW(
        0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT | MCI_WAIT,
        DWORD_PTR(&open));
    if (error != 0) throw std::runtime_error("cannot open " + m_fileName + ": " + errorText(error));
    m_device = open.wDeviceID;
    MCI_SET_PARMS set{};
    set.dwTimeFormat = MCI_FORMAT_MILLISECONDS;
    mciSendCommandW(m_device, MCI_SET, MCI_SET_TIME_FORMAT | MCI_WAIT, DWORD_PTR(&set));
}

void MciMediaPlayer::Play() {
    if (m_device == 0) throw std::runtime_error("no media open");
    MCI_PLAY_PARMS play{};
    // The window receives MM_MCINOTIFY when play ends; MCI_FROM with 0 always starts from the
    // beginning.
    play.dwCallback = DWORD_PTR(m_window);
    play.dwFrom = 0;
    const MCIERROR error =
        mciSendCommandW(m_device, MCI_PLAY, MCI_NOTIFY | MCI_FROM, DWORD_PTR(&play));
    if (error != 0) throw std::runtime_error("cannot play " + m_fileName + ": " + errorText(error));
    m_playing = true;
}

void MciMediaPlayer::Stop() {
    m_playing = false;
    if (m_device != 0) mciSendCommandW(m_device, MCI_STOP, MCI_WAIT, 0);
}

void MciMediaPlayer::notified(WPARAM flags, LPARAM device) {
    // Only the end of the current play counts; a stale or aborted one is dropped.
    if (UINT(device) != m_device || !m_playing) return;
    // Superseded and aborted notifications pass by with m_playing left as it is; clearing the flag
    // before OnNotify lets the handler start the next track.
    if (flags != MCI_NOTIFY_SUCCESSFUL && flags != MCI_NOTIFY_FAILURE) return;
    m_playing = false;
    if (OnNotify) OnNotify();
}

LRESULT CALLBACK MciMediaPlayer::windowProc(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
    if (message == MM_MCINOTIFY) {
        if (auto* self = reinterpret_cast<MciMediaPlayer*>(GetWindowLongPtrW(window, GWLP_USERDATA)))
            self->notified(wParam, lParam);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace music
