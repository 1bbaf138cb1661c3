// How Windows takes the program's paths: the forms it gives a meaning of its
// own (network shares, "\\?\" paths, the device names it reserves), the
// UTF-16 it is handed, and its reasons for failing in words.
#pragma once

#include <string>
#include <string_view>

namespace sobesednik {

// `path` (UTF-8, "/" or "\" between folders) as the system takes it: UTF-16
// with "\" between folders, so that a "\\?\" path, in which the system turns
// no "/" into "\", means what it says. Cannot fail.
std::wstring SystemPathOf(std::string_view path);

// Whether `path` is of the form "\\?\..." or "\\.\..." ("/" for any "\"),
// which the system takes as it stands: no "." or ".." resolved, no device
// name reserved.
bool IsVerbatimPath(std::string_view path);

// The part of `path` that is a device name Windows reserves ("CON",
// "con.txt", "AUX", "COM1", "lpt9.log": PRN, AUX, NUL, CON, COM1 to COM9 and
// LPT1 to LPT9, with any extension and in any letter case), which no file
// can have: the system reaches the device instead. "" when no part is one,
// and for a verbatim path.
std::string ReservedDeviceName(std::string_view path);

// The reason a reserved device name gives: "CON is a device name that
// Windows reserves".
std::string ReservedDeviceReason(std::string_view name);

// The system's reason for the error code `error` (GetLastError), in the
// words the Linux program uses where there are such ("no such file or
// directory", "permission denied"), else the system's own message ("the
// network path was not found"), else "Windows error N". Cannot fail.
std::string SystemErrorReason(unsigned long error);

}  // namespace sobesednik
