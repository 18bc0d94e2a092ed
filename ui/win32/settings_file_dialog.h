#pragma once

#include <string>
#include <windows.h>

// The file-open dialog behind Pick File: the system's own, offering the file chosen last
// (at first the bare name "veltrane.vlt"), listing settings files and accepting only a
// file that exists.
class SettingsFileDialog {
public:
    SettingsFileDialog();

    // Runs the dialog owned by `owner` until the user closes it; true only when the user
    // confirmed an existing file, whose full path FileName() then gives.
    bool Execute(HWND owner);

    // The file chosen in the last confirmed run, or the initial name.
    const std::wstring& FileName() const { return fileName_; }

private:
    std::wstring fileName_;
};
