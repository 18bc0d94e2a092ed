// The Win32 window in this process: what its handlers show, that a failed write reaches
// the error handler instead of the system's frames, what Escape and closing do, and what
// screen readers are told when the status changes.
#include "settings/ini_file.h"
#include "status_texts.h"
#include "temp_dir.h"
#include "ui/win32/form_vat_rate_change.h"
#include "ui/win32/form_vat_rate_change_ids.h"
#include "ui/win32/text_utf16.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>
#include <windows.h>

namespace {

using status_texts::Found;
using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

const std::string kRate17_5 = "[Veltrane]\r\nVATRate=17.5\r\n";

class Win32Window : public ::testing::Test {
protected:
    void Create() {
        form_ = std::make_unique<TFormVATRateChange>(
            GetModuleHandleW(nullptr), nullptr, dir_.File("vat-rate-updater.exe"),
            [this](std::exception_ptr error) { errors_.push_back(error); });
    }
    HWND Control(int id) const { return GetDlgItem(form_->Handle(), id); }
    std::string Text(int id) const {
        std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(Control(id))) + 1, L'\0');
        text.resize(static_cast<std::size_t>(
            GetWindowTextW(Control(id), text.data(), static_cast<int>(text.size()))));
        return text_utf16::ToUtf8(text);
    }
    void TypeRate(const std::string& rate) const {
        SetWindowTextW(Control(IDC_EditRate), text_utf16::ToUtf16(rate).c_str());
    }
    void Click(int id) const {
        SendMessageW(form_->Handle(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                     reinterpret_cast<LPARAM>(Control(id)));
    }

    TempDir dir_;
    std::vector<std::exception_ptr> errors_;
    std::unique_ptr<TFormVATRateChange> form_;
};

TEST_F(Win32Window, LoadsTheFoundFileAndUpdatesIt) {
    const std::string file = dir_.File("veltrane.vlt");
    WriteFile(file, kRate17_5);
    Create();
    EXPECT_EQ(Text(IDC_LabelMessage), Found(file));
    EXPECT_EQ(Text(IDC_EditRate), "17.5");
    EXPECT_TRUE(IsWindowEnabled(Control(IDC_ButtonUpdate)));
    TypeRate("21,5 \xE2\x82\xAC");
    Click(IDC_ButtonUpdate);
    EXPECT_EQ(Text(IDC_LabelMessage), status_texts::kUpdated);
    EXPECT_TRUE(errors_.empty());
    EXPECT_EQ(Text(IDC_EditRate), "21,5 \xE2\x82\xAC");
}

// A UTF-16LE file may hold a code unit that pairs with nothing: the box holds it as it is,
// and an unedited update puts it back unit for unit instead of a U+FFFD.
TEST_F(Win32Window, UneditedUpdateKeepsALoneSurrogateOfAUtf16LeFile) {
    using namespace std::string_literals;
    const std::string file = dir_.File("veltrane.vlt");
    const std::string before = "\xFF\xFE[\0V\0e\0l\0t\0r\0a\0n\0e\0]\0\r\0\n\0"
                               "V\0A\0T\0R\0a\0t\0e\0=\0"
                               "2\0\x00\xD8"
                               "1\0\r\0\n\0"s;
    WriteFile(file, before);
    Create();
    std::wstring shown(8, L'\0');
    shown.resize(static_cast<std::size_t>(GetWindowTextW(Control(IDC_EditRate), shown.data(), 8)));
    EXPECT_EQ(shown, std::wstring(L"2\xD800"
                                  L"1"));
    Click(IDC_ButtonUpdate);
    EXPECT_EQ(Text(IDC_LabelMessage), status_texts::kUpdated);
    EXPECT_TRUE(errors_.empty());
    EXPECT_EQ(ReadFile(file), before);
}

// A writer killed midway leaves its temporary file; the next Update takes it away, even
// one that changes no byte.
TEST_F(Win32Window, UnchangedUpdateRemovesWhatAKilledWriterLeft) {
    const std::string file = dir_.File("veltrane.vlt");
    WriteFile(file, kRate17_5);
    WriteFile(dir_.File(".veltrane.vlt.k1ll3dab.vrutmp"), "[Velt");
    Create();
    Click(IDC_ButtonUpdate);
    EXPECT_EQ(Text(IDC_LabelMessage), status_texts::kUpdated);
    EXPECT_EQ(ReadFile(file), kRate17_5);
    EXPECT_EQ(test_support::ListDirectory(dir_.Path()), std::vector<std::string>{"veltrane.vlt"});
}

TEST_F(Win32Window, ReportsNoFileAndDisablesUpdate) {
    Create();
    EXPECT_EQ(Text(IDC_LabelMessage), status_texts::NotFound(dir_.Path()));
    EXPECT_FALSE(IsWindowEnabled(Control(IDC_ButtonUpdate)));
    EXPECT_EQ(Text(IDC_EditRate), "");
}

// The write's error leaves the click handler for the error handler, with the status text
// and the file as they were; the window goes on.
TEST_F(Win32Window, FailedWriteReachesTheErrorHandler) {
    const std::string file = dir_.File("veltrane.vlt");
    WriteFile(file, kRate17_5);
    const std::wstring wide = text_utf16::ToUtf16(file);
    ASSERT_TRUE(SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_READONLY));
    Create();
    TypeRate("30");
    Click(IDC_ButtonUpdate);
    Click(IDC_ButtonUpdate);
    SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
    ASSERT_EQ(errors_.size(), 2u);
    for (const std::exception_ptr& error : errors_) {
        try {
            std::rethrow_exception(error);
        } catch (const EIniFileException& failed) {
            EXPECT_EQ(failed.Message(), "Unable to write to " + file);
        } catch (...) {
            ADD_FAILURE() << "not an EIniFileException";
        }
    }
    EXPECT_EQ(Text(IDC_LabelMessage), Found(file));
    EXPECT_EQ(ReadFile(file), kRate17_5);
}

// Escape sends IDCANCEL, which nothing answers; closing ends the message loop with code 0
// and leaves the window to be destroyed after it.
TEST_F(Win32Window, EscapeDoesNothingAndClosingEndsTheLoop) {
    Create();
    MSG message;
    SendMessageW(form_->Handle(), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    EXPECT_FALSE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_TRUE(IsWindow(form_->Handle()));
    SendMessageW(form_->Handle(), WM_CLOSE, 0, 0);
    ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(message.wParam, 0u);
    EXPECT_TRUE(IsWindow(form_->Handle()));
}

// Shown, the window has the focus in the rate box with the whole rate selected.
TEST_F(Win32Window, ShowingPutsTheFocusInTheRateBoxWithTheRateSelected) {
    WriteFile(dir_.File("veltrane.ini"), kRate17_5);
    Create();
    form_->Show(SW_SHOWNORMAL);
    EXPECT_EQ(GetFocus(), Control(IDC_EditRate));
    DWORD start = 1;
    DWORD end = 0;
    SendMessageW(Control(IDC_EditRate), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 4u);
    EXPECT_EQ(SendMessageW(form_->Handle(), DM_GETDEFID, 0, 0),
              MAKELRESULT(IDC_ButtonUpdate, DC_HASDEFID));
}

// The live-region events of this thread's windows, each with the status text and the
// focus at the moment it was raised. Screen readers listen from another process; Wine
// hands such events only to listeners in the process that raises them, so the test listens
// here, as the out-of-context listener a screen reader is.
class LiveRegionEvents {
public:
    struct Event {
        HWND window;
        std::string text;
        HWND focus;
    };

    LiveRegionEvents() {
        current_ = this;
        hook_ = SetWinEventHook(EVENT_OBJECT_LIVEREGIONCHANGED, EVENT_OBJECT_LIVEREGIONCHANGED,
                                nullptr, Record, GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    }
    ~LiveRegionEvents() {
        UnhookWinEvent(hook_);
        current_ = nullptr;
    }
    LiveRegionEvents(const LiveRegionEvents&) = delete;
    LiveRegionEvents& operator=(const LiveRegionEvents&) = delete;

    // The events so far, after those waiting in the queue (where Windows delivers them).
    const std::vector<Event>& Seen() {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
        return events_;
    }

private:
    static void CALLBACK Record(HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG child, DWORD,
                                DWORD) {
        if (!current_ || object != OBJID_CLIENT || child != CHILDID_SELF)
            return;
        std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
        text.resize(static_cast<std::size_t>(
            GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
        current_->events_.push_back({window, text_utf16::ToUtf8(text), GetFocus()});
    }

    static inline LiveRegionEvents* current_ = nullptr;
    HWINEVENTHOOK hook_ = nullptr;
    std::vector<Event> events_;
};

// Shown, the window speaks what it found; each later status is spoken as it is set, with
// the focus left in the rate box. Nothing is spoken while the window is still hidden.
// Events come through the queue, as to a screen reader: each step's are taken before the
// next step changes the text again.
TEST_F(Win32Window, ScreenReadersHearEachNewStatusWithTheFocusKept) {
    const std::string file = dir_.File("veltrane.vlt");
    WriteFile(file, kRate17_5);
    LiveRegionEvents events;
    Create();
    EXPECT_TRUE(events.Seen().empty());
    form_->Show(SW_SHOWNORMAL);
    ASSERT_EQ(events.Seen().size(), 1u);
    TypeRate("19");
    Click(IDC_ButtonUpdate);
    const std::vector<LiveRegionEvents::Event>& seen = events.Seen();
    ASSERT_EQ(seen.size(), 2u);
    const std::string texts[] = {Found(file), status_texts::kUpdated};
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(texts[i]);
        EXPECT_EQ(seen[i].window, Control(IDC_LabelMessage));
        EXPECT_EQ(seen[i].text, texts[i]);
        EXPECT_EQ(seen[i].focus, Control(IDC_EditRate));
    }
}

} // namespace
