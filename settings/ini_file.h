#pragma once

#include "settings/byte_change.h"
#include "settings/exception.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

// A write to an INI file failed; the message names the file. Where the system refused the
// write, Cause() holds its reason ("Permission denied"), which the window does not show.
class EIniFileException : public Exception {
public:
    explicit EIniFileException(std::string message, std::string cause = {})
        : Exception(std::move(message)), cause_(std::move(cause)) {}

    const std::string& Cause() const noexcept { return cause_; }

private:
    std::string cause_;
};

// How a settings file stores its text: 8-bit text, which Veltrane reads in the Windows ANSI
// code page, or UTF-16LE behind its byte-order mark. A missing or empty file is 8-bit.
enum class TTextEncoding { EightBit, Utf16Le };

// A value as the file stores it, with how the file stores text: the bytes themselves in an
// 8-bit file, the text converted to UTF-8 in a UTF-16LE file.
struct TStoredString {
    std::string value;
    TTextEncoding encoding = TTextEncoding::EightBit;
};

// Whole lines of a file: its bytes from `offset` on, after `linesBefore` lines.
struct TFileExcerpt {
    std::string bytes;
    std::size_t offset = 0;
    std::size_t linesBefore = 0;
};

// One INI file, read and written the way the Windows profile API does it, so that
// Veltrane on Windows reads back exactly what we wrote. Each call opens, reads and
// closes the file itself: the object holds only the path.
class TIniFile {
public:
    // Longest value a read gives back: the profile API's 2048-byte buffer less its terminator.
    static constexpr std::size_t kMaxValueLength = 2047;

    // Why `text` cannot be stored as a section name, key or value: "a line break" or "a NUL
    // character", either of which would end the entry early; nullptr where it can be.
    [[nodiscard]] static const char* UnwritableReason(std::string_view text) noexcept;

    // Records the path; touches no file.
    explicit TIniFile(std::string fileName);

    // The value of key in section, or defaultValue (trailing spaces removed) where the
    // file, the section or the key is missing or the file cannot be read.
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const;

    // The value of key in section and how the file stores text, or nullopt where the file,
    // the section or the key is missing or the file cannot be read. The file is read once.
    std::optional<TStoredString> ReadStoredString(std::string_view section,
                                                  std::string_view key) const;

    // Stores value under section and key, changing no other byte of the file, atomically
    // where the file system allows; throws EIniFileException on any failure.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);

    // The value to store, given how the file stores text at the moment of writing: its bytes
    // for an 8-bit file, UTF-8 for a UTF-16LE one. It may throw EIniFileException to refuse.
    using ValueForEncoding = std::function<std::string(TTextEncoding)>;

    // What a write sees of the file just before it is made, under its lock. The file is
    // never held whole: what the search found, and the lines around the change on demand.
    struct TWriteSight {
        const ByteChange& change;              // the one change that stores the value
        std::optional<std::string> stored;     // the value the file holds now (ReadStoredString's)
        bool changesBytes = true;              // false where the change leaves every byte as it is
        std::function<TFileExcerpt()> excerpt; // the file's lines around the change
    };

    // Sees a write just before it is made, under its lock. It may throw EIniFileException
    // to refuse.
    using WriteWatch = std::function<void(const TWriteSight& sight)>;

    // WriteString with the value chosen for the file's encoding, as read under the write's
    // lock; a refusal leaves the file untouched.
    void WriteString(std::string_view section, std::string_view key,
                     const ValueForEncoding& valueFor, const WriteWatch& watch = {});

    // What that WriteString would do now, found by the very steps it takes short of
    // writing: `watch` sees the change it would make, or the EIniFileException it would
    // throw is thrown. Writes nothing.
    void PlanString(std::string_view section, std::string_view key,
                    const ValueForEncoding& valueFor, const WriteWatch& watch) const;

private:
    // The steps of a write, or of its plan: file_replace::EditFile or PlanEdit.
    template <class Steps>
    void Edit(std::string_view section, std::string_view key, const ValueForEncoding& valueFor,
              const WriteWatch& watch, Steps steps) const;

    std::string fileName_;
};
