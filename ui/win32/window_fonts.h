#pragma once

#include <windows.h>

// The window's two fonts at one DPI: "MS Sans Serif" 8 pt for every text, and the same in
// bold for the status text. Made anew when the window moves to a monitor of another DPI.
class WindowFonts {
public:
    WindowFonts() = default;
    ~WindowFonts();
    WindowFonts(const WindowFonts&) = delete;
    WindowFonts& operator=(const WindowFonts&) = delete;

    // Replaces the fonts with ones for `dpi`; the old ones stay valid until the next call.
    void Create(UINT dpi);

    HFONT Regular() const { return regular_; }
    HFONT Bold() const { return bold_; }

private:
    void Release();

    HFONT regular_ = nullptr;
    HFONT bold_ = nullptr;
    HFONT oldRegular_ = nullptr;
    HFONT oldBold_ = nullptr;
};
