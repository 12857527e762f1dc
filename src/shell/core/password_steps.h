#pragma once

#include <cstdint>

#include "shell/core/shell_host.h"

namespace shell {

// The screensaver password services are the system's: two shared objects in the system
// library folder (platform::Environment::systemLibraryFolder), loaded for one call and
// released after it. They keep the Windows names and export these C functions:
//
//   "PASSWORD.CPL":  int VerifyScreenSavePwd(uint32_t ownerWindow);
//                    non-zero low byte: the password was given, the saver may close
//   "MPR.DLL":       int PwdChangePasswordA(const char* provider, uint32_t ownerWindow,
//                                           uint32_t reserved1, uint32_t reserved2);
//                    called with provider "SCRSAVE" and two zeros
//
// Window ids are X11 window ids. Whether a password is asked at all is the current user's
// registry value "Control Panel\desktop" / "ScreenSaveUsePassword" (a dword, non-zero: ask).
using VerifyScreenSavePwdProc = int (*)(std::uint32_t ownerWindow);
using PwdChangePasswordAProc = int (*)(const char* provider, std::uint32_t ownerWindow,
                                       std::uint32_t reserved1, std::uint32_t reserved2);

inline constexpr const char* kVerifyLibrary = "PASSWORD.CPL";
inline constexpr const char* kVerifyExport = "VerifyScreenSavePwd";
inline constexpr const char* kChangeLibrary = "MPR.DLL";
inline constexpr const char* kChangeExport = "PwdChangePasswordA";
inline constexpr const char* kPasswordProvider = "SCRSAVE";

// True when the current user's settings ask for the password before the saver closes.
bool SaverPasswordRequired();

// True when the saver may close: no password is required, or the system's dialog accepted it.
// Every failure on the way (no key, no value, a value that is not a dword, no library, no
// export) lets the saver close. With `ChangeCursor` the cursor (the host's display count) shows
// while the dialog is up.
bool VerifySaverPassword(std::uint32_t Window, bool ChangeCursor, ShellHost& host);

// Asks the system to change the screensaver password, with `HostWindow` as the owner of its
// dialog. The call's result, or -1 when no call was made.
std::int32_t ChangeSaverPassword(std::uint32_t HostWindow);

}  // namespace shell
