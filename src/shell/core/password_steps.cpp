/*
 * Decides from the current user's registry whether a password is asked. It calls the system's
 * verify and change functions, each from a library loaded for that one call.
 */
#include "shell/core/password_steps.h"

#include <string>

#include "platform/environment.h"
#include "platform/registry_store.h"
#include "platform/shared_library.h"

namespace shell {
namespace {

constexpr const char* kDesktopKey = "Control Panel\\desktop";
constexpr const char* kUsePasswordValue = "ScreenSaveUsePassword";

std::string systemLibrary(const char* name) {
    std::string folder = platform::processEnvironment().systemLibraryFolder;
    if (folder.empty())
        return {};
    // Adds the missing final '/'; an empty folder gives an empty path.
    if (folder.back() != '/')
        folder += '/';
    return folder + name;
}

}  // namespace

bool SaverPasswordRequired() {
    const platform::RegistryStore store =
        platform::RegistryStore::open(platform::RegistryRoot::CurrentUser);
    // A missing key or value means no password is asked.
    if (!store.keyExists(kDesktopKey))
        return false;
    const platform::RegistryValue* value = store.value(kDesktopKey, kUsePasswordValue);
    // A value in another form than a dword cannot be read as one: no password then.
    if (!value || value->type != platform::RegistryValue::Type::Dword)
        return false;
    return value->dword != 0;
}

bool VerifySaverPassword(std::uint32_t Window, bool ChangeCursor, ShellHost& host) {
    if (!SaverPasswordRequired())
        return true;
    if (ChangeCursor)
        host.ShowCursor(true);
    bool result = true;
    {
        // The block releases the library before the cursor is hidden again.
        const platform::SharedLibrary library(systemLibrary(kVerifyLibrary));
        if (library.loaded()) {
            if (auto verify = library.function<VerifyScreenSavePwdProc>(kVerifyExport)) {
                // Only the low byte counts, so a return of 0x100 refuses the close.
                result = (verify(Window) & 0xff) != 0;
            }
        }
    }
    if (ChangeCursor)
        host.ShowCursor(false);
    return result;
}

std::int32_t ChangeSaverPassword(std::uint32_t HostWindow) {
    const platform::SharedLibrary library(systemLibrary(kChangeLibrary));
    // A library that failed to load and a missing export both give -1, so the caller cannot tell
    // them apart.
    if (!library.loaded())
        return -1;
    auto change = library.function<PwdChangePasswordAProc>(kChangeExport);
    if (!change)
        return -1;
    return change(kPasswordProvider, HostWindow, 0, 0);
}

}  // namespace shell
