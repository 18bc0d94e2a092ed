#include "ui/win32/screen_reader_notes.h"

#include <commctrl.h>
#include <initguid.h>
// After initguid.h: this file defines the accessibility library's class and interface ids.
#include <oleacc.h>
#include <string>

namespace {

// UI Automation's live setting, which MinGW's headers lack: "polite" speaks the change
// when the reader is idle, without interrupting what it is saying.
DEFINE_GUID(kLiveSettingProperty, 0xc12bcd8e, 0x2a8e, 0x4950, 0x8a, 0xe7, 0x36, 0x25, 0x11, 0x1d,
            0x58, 0xeb);
constexpr LONG kPolite = 1;

constexpr UINT_PTR kSubclassId = 1;

using CoInitializeExFunction = HRESULT(WINAPI*)(LPVOID, DWORD);
using CoCreateInstanceFunction = HRESULT(WINAPI*)(REFCLSID, LPUNKNOWN, DWORD, REFIID, LPVOID*);
using CoUninitializeFunction = void(WINAPI*)();

template <class Function> Function Ole32Function(HMODULE ole32, const char* name) {
    const FARPROC found = ole32 ? GetProcAddress(ole32, name) : nullptr;
    // Through void(*)(), the one function pointer type that converts without a warning.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(found));
}

std::wstring WindowText(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

} // namespace

ScreenReaderNotes::~ScreenReaderNotes() {
    // The notes end with the windows, which are gone by now.
    if (comStarted_)
        Ole32Function<CoUninitializeFunction>(ole32_, "CoUninitialize")();
    if (ole32_)
        FreeLibrary(ole32_);
}

void ScreenReaderNotes::Watch(HWND rateBox, HWND rateLabel, HWND unitLabel, HWND statusText) {
    rateBox_ = rateBox;
    rateLabel_ = rateLabel;
    unitLabel_ = unitLabel;
    statusText_ = statusText;
    for (const HWND window : {rateBox, statusText})
        SetWindowSubclass(window, AskedForObject, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
}

void ScreenReaderNotes::WriteOnce() {
    if (tried_)
        return;
    tried_ = true;
    Write();
}

void ScreenReaderNotes::AnnounceChange(HWND statusText) {
    NotifyWinEvent(EVENT_OBJECT_LIVEREGIONCHANGED, statusText, OBJID_CLIENT, CHILDID_SELF);
}

LRESULT CALLBACK ScreenReaderNotes::AskedForObject(HWND window, UINT message, WPARAM wParam,
                                                   LPARAM lParam, UINT_PTR, DWORD_PTR notes) {
    if (message == WM_GETOBJECT)
        reinterpret_cast<ScreenReaderNotes*>(notes)->WriteOnce();
    else if (message == WM_NCDESTROY)
        RemoveWindowSubclass(window, AskedForObject, kSubclassId);
    return DefSubclassProc(window, message, wParam, lParam);
}

// COM from the system's folder only, as the file-open dialog's library is loaded.
void ScreenReaderNotes::Write() {
    ole32_ = LoadLibraryExW(L"ole32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!ole32_)
        ole32_ = LoadLibraryW(L"ole32.dll");
    const auto coInitializeEx = Ole32Function<CoInitializeExFunction>(ole32_, "CoInitializeEx");
    const auto coCreateInstance =
        Ole32Function<CoCreateInstanceFunction>(ole32_, "CoCreateInstance");
    if (!coInitializeEx || !coCreateInstance)
        return;
    // S_FALSE where COM already runs on this thread: it still needs its uninitialise.
    comStarted_ = SUCCEEDED(coInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    IAccPropServices* services = nullptr;
    if (FAILED(coCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IAccPropServices, reinterpret_cast<void**>(&services))))
        return;
    constexpr auto kClient = static_cast<DWORD>(OBJID_CLIENT);
    // The name repeats what Windows finds from the label, for readers that look elsewhere.
    services->SetHwndPropStr(rateBox_, kClient, CHILDID_SELF, PROPID_ACC_NAME,
                             WindowText(rateLabel_).c_str());
    services->SetHwndPropStr(rateBox_, kClient, CHILDID_SELF, PROPID_ACC_DESCRIPTION,
                             WindowText(unitLabel_).c_str());
    VARIANT live{};
    live.vt = VT_I4;
    live.lVal = kPolite;
    services->SetHwndProp(statusText_, kClient, CHILDID_SELF, kLiveSettingProperty, live);
    services->Release();
}
