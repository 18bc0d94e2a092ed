#include "ui/win32/settings_file_dialog.h"

#include <commdlg.h>
#include <vector>

namespace {

// One description and pattern pair, each ended by a NUL, and the NUL that ends the list
// (the literal's own).
constexpr wchar_t kFilter[] = L"Veltrane Settings File (*.ini;*.vlt)\0*.ini;*.vlt\0";
constexpr wchar_t kDefaultExtension[] = L"vlt";
constexpr wchar_t kInitialFileName[] = L"veltrane.vlt";

// Room for the longest path Windows allows, so that no path is too long to be returned.
constexpr std::size_t kPathChars = 32768;

using GetOpenFileNameFunction = BOOL(WINAPI*)(LPOPENFILENAMEW);

// The common dialog library is loaded when the dialog first runs, not at start: it brings
// the shell's libraries with it, which would lengthen every start of the program by a
// quarter under Wine. From the system's folder only, never from the program's own.
GetOpenFileNameFunction LoadGetOpenFileName() {
    HMODULE library = LoadLibraryExW(L"comdlg32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    // Windows 7 without its 2011 loader update knows no LOAD_LIBRARY_SEARCH_SYSTEM32; there
    // the plain call is safe too, since comdlg32 is one of the DLLs Windows itself pins to
    // its system folder (KnownDLLs).
    if (!library)
        library = LoadLibraryW(L"comdlg32.dll");
    const FARPROC found = library ? GetProcAddress(library, "GetOpenFileNameW") : nullptr;
    // Through void(*)(), the one function pointer type that converts without a warning.
    return reinterpret_cast<GetOpenFileNameFunction>(reinterpret_cast<void (*)()>(found));
}

// Runs the dialog; false where the user cancelled it or it could not run.
bool RunOpenDialog(OPENFILENAMEW& dialog) {
    static const GetOpenFileNameFunction getOpenFileName = LoadGetOpenFileName();
    return getOpenFileName && getOpenFileName(&dialog);
}

} // namespace

SettingsFileDialog::SettingsFileDialog() : fileName_(kInitialFileName) {}

bool SettingsFileDialog::Execute(HWND owner) {
    std::vector<wchar_t> path(kPathChars, L'\0');
    fileName_.copy(path.data(), path.size() - 1);
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = kFilter;
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = path.data();
    dialog.nMaxFile = static_cast<DWORD>(path.size());
    dialog.lpstrDefExt = kDefaultExtension;
    dialog.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_EXPLORER;
    if (!RunOpenDialog(dialog))
        return false;
    fileName_ = path.data();
    return true;
}
