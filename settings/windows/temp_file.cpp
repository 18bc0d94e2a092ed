#include "settings/windows/temp_file.h"

#include "settings/common/file_replace.h"
#include "settings/windows/file_io.h"
#include "settings/windows/win_error.h"

#include <random>

namespace temp_file {
namespace {

using win_error::Fail;

// Long names are cut so that the temporary name stays within the 255 characters of a name.
constexpr std::size_t kMaxNameInTempName = 200;
constexpr int kMaxNameAttempts = 100;

std::wstring DirectoryOf(const std::wstring& target) {
    const std::size_t separator = target.find_last_of(L"\\/:");
    return separator == std::wstring::npos ? std::wstring() : target.substr(0, separator + 1);
}

// ".veltrane.vlt." for "C:\Veltrane\veltrane.vlt", as the Linux layer names its own.
std::wstring TempPrefix(const std::wstring& target) {
    const std::size_t directory = DirectoryOf(target).size();
    std::wstring name = target.substr(directory, kMaxNameInTempName);
    if (!name.empty() && IS_HIGH_SURROGATE(name.back()))
        name.pop_back(); // never half a character
    return L"." + name + L".";
}

std::wstring RandomTag() {
    static constexpr wchar_t kAlphabet[] = L"abcdefghijklmnopqrstuvwxyz0123456789";
    static std::random_device random;
    std::wstring tag;
    for (int i = 0; i < 8; ++i)
        tag += kAlphabet[random() % (std::size(kAlphabet) - 1)];
    return tag;
}

std::wstring TempSuffix() {
    return std::wstring(file_replace::kTempSuffix.begin(), file_replace::kTempSuffix.end());
}

bool IsTempName(std::wstring_view name, std::wstring_view prefix, std::wstring_view suffix) {
    return name.size() > prefix.size() + suffix.size() && name.starts_with(prefix) &&
           name.ends_with(suffix);
}

} // namespace

TempFile::~TempFile() {
    if (done_)
        return;
    file_.Reset();
    DeleteFileW(path_.c_str());
}

void TempFile::Write(std::initializer_list<std::string_view> parts) {
    file_io::WriteAt(file_.Get(), parts, 0);
}

void TempFile::Flush() {
    if (!FlushFileBuffers(file_.Get()))
        Fail("flush temporary file");
}

void TempFile::ReplaceExisting(const std::wstring& target) {
    Flush();
    file_.Reset(); // the replacement call opens the file itself, without sharing
    for (int attempt = 1;; ++attempt) {
        if (ReplaceFileW(target.c_str(), path_.c_str(), nullptr, 0, nullptr, nullptr)) {
            done_ = true;
            return;
        }
        const DWORD error = GetLastError();
        if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT) {
            // The old file is gone and the new content waits under the temporary name: put
            // it in place, or keep it, the only copy there is, for the user to find.
            done_ = true;
            if (!MoveFileExW(path_.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH))
                Fail("move replacement into place");
            return;
        }
        if (!win_error::IsBusy(error) || attempt == win_error::kBusyAttempts)
            Fail("replace", error);
        Sleep(win_error::kBusyPauseMilliseconds);
    }
}

bool TempFile::BecomeNew(const std::wstring& target) {
    Flush();
    // Still open: a sweep by another writer cannot take it away before the rename.
    if (MoveFileExW(path_.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) {
        done_ = true;
        return true;
    }
    const DWORD error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)
        return false;
    Fail("rename", error);
}

std::optional<TempFile> CreateBeside(const std::wstring& target) {
    const std::wstring stem = DirectoryOf(target) + TempPrefix(target);
    for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
        std::wstring path = stem + RandomTag() + TempSuffix();
        // Shared for deletion only, which the rename of a new file needs; a sweep's
        // exclusive open fails while we hold it.
        UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                                      FILE_SHARE_DELETE, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                      nullptr));
        if (file)
            return TempFile(std::move(path), std::move(file));
        const DWORD error = GetLastError();
        if (error == ERROR_ACCESS_DENIED)
            return std::nullopt;
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            Fail("create temporary file", error);
    }
    Fail("create temporary file", ERROR_FILE_EXISTS);
}

void RemoveAbandoned(const std::wstring& target) noexcept {
    const std::wstring directory = DirectoryOf(target);
    const std::wstring prefix = TempPrefix(target);
    const std::wstring suffix = TempSuffix();
    WIN32_FIND_DATAW entry{};
    const HANDLE search = FindFirstFileExW((directory + prefix + L"*").c_str(), FindExInfoBasic,
                                           &entry, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        if (!IsTempName(entry.cFileName, prefix, suffix))
            continue;
        // Opened only where no one else has it open, and deleted as it closes.
        UniqueHandle abandoned(
            CreateFileW((directory + entry.cFileName).c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                        FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    } while (FindNextFileW(search, &entry));
    FindClose(search);
}

} // namespace temp_file
