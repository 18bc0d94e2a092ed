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
    if (!GetOpenFileNameW(&dialog))
        return false;
    fileName_ = path.data();
    return true;
}
