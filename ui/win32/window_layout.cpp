#include "ui/win32/window_layout.h"

#include "ui/win32/dpi.h"
#include "ui/win32/form_vat_rate_change_ids.h"

#include <algorithm>
#include <string>

namespace window_layout {
namespace {

struct Place {
    int id;
    int left;
    int top;
    int width;
    int height;
};

// In the window's client area; the controls inside a group box are placed by its corner.
constexpr Place kPlaces[] = {
    {IDC_GroupBox1, 8, 8, 417, 89},
    {IDC_Label1, 8 + 16, 8 + 18, 372, 13},
    {IDC_Label2, 8 + 16, 8 + 46, 396, 27},
    {IDC_GroupBox2, 8, 102, 417, 65},
    {IDC_Label3, 8 + 86, 102 + 31, 48, 13},
    {IDC_Label4, 8 + 190, 102 + 31, 8, 13},
    {IDC_EditRate, 8 + 138, 102 + 27, 49, 21},
    {IDC_ButtonUpdate, 8 + 220, 102 + 24, 75, 25},
    {IDC_ButtonPickFile, 8 + 328, 102 + 24, 75, 25},
    {IDC_GroupBox3, 8, 173, 417, 68},
    {IDC_LabelMessage, 8 + 8, 173 + 16, 401, 41},
};

constexpr int kClientWidth = 434;
constexpr int kClientHeight = 250;
constexpr POINT kWindowPosition{568, 238};

// The size of the label's text in its font: wrapped within its width, or on one line.
SIZE TextSize(HWND label, UINT format) {
    RECT rect{};
    GetClientRect(label, &rect);
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(label)) + 1, L'\0');
    GetWindowTextW(label, text.data(), static_cast<int>(text.size()));
    const HDC dc = GetDC(label);
    const HGDIOBJ previous =
        SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(label, WM_GETFONT, 0, 0)));
    DrawTextW(dc, text.c_str(), -1, &rect, format | DT_CALCRECT | DT_NOPREFIX);
    SelectObject(dc, previous);
    ReleaseDC(label, dc);
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

void Resize(HWND control, SIZE size) {
    SetWindowPos(control, nullptr, 0, 0, size.cx, size.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The first line of information keeps to one line where its text fits inside its group
// box with the same margin on both sides; a font a pixel wider than the one the layout was
// drawn for (Wine's "MS Sans Serif") would otherwise wrap it onto the note below.
constexpr int kLabel1MaxWidth = 417 - 2 * 16;

void FitLabel1(HWND label, UINT dpi) {
    const SIZE line = TextSize(label, DT_SINGLELINE);
    if (line.cx <= dpi::Scale(kLabel1MaxWidth, dpi)) {
        Resize(label, line);
        return;
    }
    RECT rect{};
    GetClientRect(label, &rect);
    Resize(label, SIZE{rect.right, TextSize(label, DT_WORDBREAK).cy});
}

// The labels that size themselves to their text, so that a wider font does not cut them.
void FitLabelsToText(HWND dialog, UINT dpi) {
    FitLabel1(GetDlgItem(dialog, IDC_Label1), dpi);
    for (const int id : {IDC_Label3, IDC_Label4}) {
        const HWND label = GetDlgItem(dialog, id);
        Resize(label, TextSize(label, DT_SINGLELINE));
    }
}

RECT WorkAreaAt(POINT point) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST), &monitor);
    return monitor.rcWork;
}

// The start of a span of `length` at `start`, moved into [low, high] where it fits.
LONG KeepInside(LONG start, LONG length, LONG low, LONG high) {
    return std::max(low, std::min(start, high - length));
}

} // namespace

void PlaceControls(HWND dialog, UINT dpi, const WindowFonts& fonts) {
    for (const Place& place : kPlaces) {
        const HWND control = GetDlgItem(dialog, place.id);
        const HFONT font = place.id == IDC_LabelMessage ? fonts.Bold() : fonts.Regular();
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        SetWindowPos(control, nullptr, dpi::Scale(place.left, dpi), dpi::Scale(place.top, dpi),
                     dpi::Scale(place.width, dpi), dpi::Scale(place.height, dpi),
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    FitLabelsToText(dialog, dpi);
    InvalidateRect(dialog, nullptr, TRUE);
}

void PlaceWindow(HWND dialog, UINT dpi) {
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_EXSTYLE));
    const RECT frame = dpi::WindowRectForClient(kClientWidth, kClientHeight, style, exStyle, dpi);
    const LONG width = frame.right - frame.left;
    const LONG height = frame.bottom - frame.top;
    const RECT work = WorkAreaAt(kWindowPosition);
    const LONG left = KeepInside(kWindowPosition.x, width, work.left, work.right);
    const LONG top = KeepInside(kWindowPosition.y, height, work.top, work.bottom);
    SetWindowPos(dialog, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace window_layout
