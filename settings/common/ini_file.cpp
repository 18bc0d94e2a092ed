#include "settings/ini_file.h"

#include "settings/common/file_replace.h"
#include "settings/common/ini_document.h"
#include "settings/common/stored_value.h"

#include <system_error>

namespace {

// The profile API drops trailing spaces from the default it hands back.
std::string_view WithoutTrailingSpaces(std::string_view text) {
    const std::size_t last = text.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string_view{} : text.substr(0, last + 1);
}

void RefuseUnwritable(const std::string& fileName, std::string_view what, std::string_view text) {
    if (const char* reason = TIniFile::UnwritableReason(text))
        throw EIniFileException("Unable to write to " + fileName + ": the " + std::string(what) +
                                " holds " + reason);
}

// Whether the change would alter any byte of the file.
bool ChangesBytes(PieceSource& file, const ByteChange& change) {
    if (change.inserted.size() != change.removed)
        return true;
    std::string current(change.removed, '\0');
    current.resize(file.ReadAt(current.data(), current.size(), change.offset));
    return current != change.inserted;
}

} // namespace

// A line break or NUL would end the entry early: what follows would become new keys or
// sections of the file, so such text is never written.
const char* TIniFile::UnwritableReason(std::string_view text) noexcept {
    if (text.find_first_of("\r\n") != std::string_view::npos)
        return "a line break";
    if (text.find('\0') != std::string_view::npos)
        return "a NUL character";
    return nullptr;
}

TIniFile::TIniFile(std::string fileName) : fileName_(std::move(fileName)) {}

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 std::string_view defaultValue) const {
    if (auto stored = ReadStoredString(section, key))
        return std::move(stored->value);
    return std::string(WithoutTrailingSpaces(defaultValue).substr(0, kMaxValueLength));
}

std::optional<TStoredString> TIniFile::ReadStoredString(std::string_view section,
                                                        std::string_view key) const {
    return stored_value::Read(fileName_, section, key, kMaxValueLength);
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    // Before the file is opened, so that no state of the file comes first; the section and
    // the key are refused by every write's own steps.
    RefuseUnwritable(fileName_, "value", value);
    WriteString(section, key, [value](TTextEncoding) { return std::string(value); });
}

void TIniFile::WriteString(std::string_view section, std::string_view key,
                           const ValueForEncoding& valueFor, const WriteWatch& watch) {
    Edit(section, key, valueFor, watch, file_replace::EditFile);
}

void TIniFile::PlanString(std::string_view section, std::string_view key,
                          const ValueForEncoding& valueFor, const WriteWatch& watch) const {
    Edit(section, key, valueFor, watch, file_replace::PlanEdit);
}

template <class Steps>
void TIniFile::Edit(std::string_view section, std::string_view key,
                    const ValueForEncoding& valueFor, const WriteWatch& watch, Steps steps) const {
    RefuseUnwritable(fileName_, "section", section);
    RefuseUnwritable(fileName_, "key", key);
    try {
        steps(fileName_, [&](PieceSource* current) {
            if (!current) {
                const std::string value = valueFor(TTextEncoding::EightBit);
                RefuseUnwritable(fileName_, "value", value);
                const ByteChange change = ini_document::ValueChange({}, section, key, value);
                if (watch)
                    watch({change, std::nullopt, true, [] { return TFileExcerpt{}; }});
                return change;
            }
            ini_document::ValueScan scan(section, key, kMaxValueLength);
            current->Scan(scan);
            const std::string value = valueFor(scan.Encoding());
            RefuseUnwritable(fileName_, "value", value);
            const ByteChange change = scan.Change(value);
            // Asked once, under the lock; the file layer takes the answer from what we return.
            const bool changesBytes = ChangesBytes(*current, change);
            if (watch) {
                const auto excerpt = [&] {
                    return ini_document::LinesAround(*current, scan.Encoding(), change.offset,
                                                     change.offset + change.removed, 3);
                };
                watch({change, scan.Value(), changesBytes, excerpt});
            }
            return changesBytes ? change : ByteChange{};
        });
    } catch (const file_replace::Refused& refusal) {
        throw EIniFileException("Unable to write to " + fileName_ + ": " + refusal.what());
    } catch (const std::system_error& error) {
        throw EIniFileException("Unable to write to " + fileName_, file_replace::ReasonOf(error));
    } catch (const std::bad_alloc&) {
        throw EIniFileException("Unable to write to " + fileName_, "not enough memory");
    }
}
