#include "settings/ini_file.h"

#include "settings/file_read.h"
#include "settings/file_replace.h"
#include "settings/ini_document.h"

#include <system_error>

namespace {

// The profile API drops trailing spaces from the default it hands back.
std::string_view WithoutTrailingSpaces(std::string_view text) {
    const std::size_t last = text.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string_view{} : text.substr(0, last + 1);
}

// A line break or NUL would end the entry early: what follows would become new keys or
// sections of the file, so such text is never written.
const char* UnwritableReason(std::string_view text) {
    if (text.find_first_of("\r\n") != std::string_view::npos)
        return "a line break";
    if (text.find('\0') != std::string_view::npos)
        return "a NUL character";
    return nullptr;
}

// Large enough that the read calls cost little beside the copying, small enough that the
// bytes read stay in the processor's cache while they are searched.
constexpr std::size_t kChunkBytes = std::size_t{256} << 10;

// The stored value, read only as far into the file as it takes to know it; nullopt where
// the file cannot be read or holds no such value.
std::optional<std::string> ReadStoredValue(const std::string& fileName, std::string_view section,
                                           std::string_view key) {
    const UniqueFd fd = file_read::OpenForReading(fileName);
    std::optional<file_read::FileWindow> window;
    if (!fd || !(window = file_read::FileWindow::Start(fd.Get(), kChunkBytes)))
        return std::nullopt;
    ini_document::ValueScan scan(section, key, TIniFile::kMaxValueLength);
    for (;;) {
        if (!window->ReadMore())
            return std::nullopt;
        if (scan.Advance(window->Bytes(), window->AtEnd()))
            return scan.Value();
        window->Drop(scan.Searched());
    }
}

void RefuseUnwritable(const std::string& fileName, std::string_view what, std::string_view text) {
    if (const char* reason = UnwritableReason(text))
        throw EIniFileException("Unable to write to " + fileName + ": the " + std::string(what) +
                                " holds " + reason);
}

} // namespace

TIniFile::TIniFile(std::string fileName) : fileName_(std::move(fileName)) {}

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 std::string_view defaultValue) const {
    if (auto value = ReadStoredValue(fileName_, section, key))
        return std::move(*value);
    return std::string(WithoutTrailingSpaces(defaultValue).substr(0, kMaxValueLength));
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    RefuseUnwritable(fileName_, "section", section);
    RefuseUnwritable(fileName_, "key", key);
    RefuseUnwritable(fileName_, "value", value);
    try {
        file_replace::EditFile(fileName_, [&](std::optional<std::string_view> current) {
            return ini_document::ValueChange(current.value_or(std::string_view{}), section, key,
                                             value);
        });
    } catch (const std::system_error&) {
        throw EIniFileException("Unable to write to " + fileName_);
    } catch (const std::bad_alloc&) {
        throw EIniFileException("Unable to write to " + fileName_);
    }
}
