#pragma once

#include "settings/windows/unique_handle.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

// The temporary file of a safe replacement on Windows: written beside the target, flushed
// to the disk, then put in the target's place by the system's own replacement call.
namespace temp_file {

// A new file beside a target, deleted again unless it takes the target's place.
class TempFile {
public:
    TempFile(std::wstring path, UniqueHandle file)
        : path_(std::move(path)), file_(std::move(file)) {}
    TempFile(TempFile&&) = default;
    TempFile& operator=(TempFile&&) = delete;
    ~TempFile();

    // Writes the parts one after another from the start of the file.
    void Write(std::initializer_list<std::string_view> parts);
    HANDLE Handle() const noexcept { return file_.Get(); }

    // Flushes the file to the disk and puts it in the place of the existing `target`, which
    // keeps its ACL, attributes, alternate streams and creation time (ReplaceFileW).
    void ReplaceExisting(const std::wstring& target);

    // Flushes the file to the disk and gives it the name `target`; false (nothing renamed)
    // where a file of that name exists by now.
    bool BecomeNew(const std::wstring& target);

private:
    void Flush();

    std::wstring path_;
    UniqueHandle file_;
    bool done_ = false; // committed, or kept as the only copy of the new content
};

// A new temporary file in the directory of `target`, or nullopt where that directory lets
// us create no file.
std::optional<TempFile> CreateBeside(const std::wstring& target);

// Deletes temporary files of `target` that no one holds open: their writers died. Only
// for a caller that holds the target's writer lock, so that no live writer is between
// closing its temporary file and the replacement.
void RemoveAbandoned(const std::wstring& target) noexcept;

} // namespace temp_file
