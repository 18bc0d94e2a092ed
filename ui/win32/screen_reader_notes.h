#pragma once

#include <windows.h>

// What a screen reader learns of the window beyond what Windows derives from its controls:
// the rate box is "New Rate" (its label, which stands before it in the layout, so Windows
// finds that name by itself too) with "%" as its description, and the status text is a
// polite live region, so that a new status is spoken while the focus stays in the rate box.
//
// The notes are Windows' dynamic annotations (IAccPropServices). They are written when an
// accessibility client first asks the window for its accessible objects (WM_GETOBJECT),
// not at start: only then are COM and the accessibility library loaded, so a start without
// a screen reader pays nothing for them.
class ScreenReaderNotes {
public:
    ScreenReaderNotes() = default;
    ~ScreenReaderNotes();
    ScreenReaderNotes(const ScreenReaderNotes&) = delete;
    ScreenReaderNotes& operator=(const ScreenReaderNotes&) = delete;

    // Makes the first WM_GETOBJECT to the rate box or the status text write the notes: the
    // rate box named by `rateLabel` and described by `unitLabel`, the status text live.
    void Watch(HWND rateBox, HWND rateLabel, HWND unitLabel, HWND statusText);

    // Writes the notes, unless they were tried already. The dialog calls this on its own
    // WM_GETOBJECT. Where they cannot be written (Wine's accessibility library keeps no
    // notes) the window stays as it is: named by its labels, without the description.
    void WriteOnce();

    // Tells screen readers that the status text has changed, as a live region does:
    // Narrator hears it through UI Automation's live-region event, which Windows raises for
    // this WinEvent on a control marked as a live region; NVDA speaks the WinEvent itself.
    static void AnnounceChange(HWND statusText);

private:
    static LRESULT CALLBACK AskedForObject(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                           UINT_PTR, DWORD_PTR notes);
    void Write();

    HWND rateBox_ = nullptr;
    HWND rateLabel_ = nullptr;
    HWND unitLabel_ = nullptr;
    HWND statusText_ = nullptr;
    bool tried_ = false;
    bool comStarted_ = false;
    HMODULE ole32_ = nullptr;
};
