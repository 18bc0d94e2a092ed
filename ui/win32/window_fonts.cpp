#include "ui/win32/window_fonts.h"

namespace {

constexpr int kPointSize = 8;

HFONT CreateWindowFont(UINT dpi, int weight) {
    LOGFONTW font{};
    // Negative: the character height without internal leading, 11 pixels at 96 DPI.
    font.lfHeight = -MulDiv(kPointSize, static_cast<int>(dpi), 72);
    font.lfWeight = weight;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfQuality = DEFAULT_QUALITY;
    font.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    lstrcpynW(font.lfFaceName, L"MS Sans Serif", LF_FACESIZE);
    return CreateFontIndirectW(&font);
}

void DeleteFont(HFONT& font) {
    if (font)
        DeleteObject(font);
    font = nullptr;
}

} // namespace

WindowFonts::~WindowFonts() {
    Release();
    DeleteFont(regular_);
    DeleteFont(bold_);
}

void WindowFonts::Create(UINT dpi) {
    // The controls still use the current fonts until they are given the new ones.
    Release();
    oldRegular_ = regular_;
    oldBold_ = bold_;
    regular_ = CreateWindowFont(dpi, FW_NORMAL);
    bold_ = CreateWindowFont(dpi, FW_BOLD);
}

void WindowFonts::Release() {
    DeleteFont(oldRegular_);
    DeleteFont(oldBold_);
}
