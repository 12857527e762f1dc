// host_window <seconds>: makes a top-level window and prints its handle (decimal) on a line of
// its own. Three seconds after a child window appeared in it (or after <seconds> without one)
// it prints "children: N" (the child windows it has then) and destroys the window: a stand-in
// for the control panel page that hosts a saver's preview.
#include <windows.h>

#include <cstdio>
#include <cstdint>
#include <cstdlib>

namespace {

int g_children = 0;

BOOL CALLBACK countChild(HWND, LPARAM) {
    ++g_children;
    return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 5;
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.hbrBackground = static_cast<HBRUSH>(::GetStockObject(GRAY_BRUSH));
    windowClass.lpszClassName = L"PreviewHost";
    ::RegisterClassW(&windowClass);
    HWND window = ::CreateWindowExW(0, windowClass.lpszClassName, L"Preview host",
                                    WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 200, 160, nullptr,
                                    nullptr, windowClass.hInstance, nullptr);
    if (!window) return 1;
    std::printf("%lld\n", static_cast<long long>(reinterpret_cast<std::intptr_t>(window)));
    std::fflush(stdout);
    constexpr int kTick = 200;
    ::SetTimer(window, 1, kTick, nullptr);
    int left = seconds * 1000;
    bool childSeen = false;
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.message == WM_TIMER && message.hwnd == window) {
            g_children = 0;
            ::EnumChildWindows(window, &countChild, 0);
            if (g_children > 0 && !childSeen) {
                childSeen = true;
                left = 3000;
            }
            left -= kTick;
            if (left > 0) continue;
            std::printf("children: %d\n", g_children);
            std::fflush(stdout);
            ::DestroyWindow(window);
            break;
        }
        ::DispatchMessageW(&message);
    }
    // Lingers a little so that the saver sees the window go while this process still runs.
    ::Sleep(3000);
    return 0;
}
