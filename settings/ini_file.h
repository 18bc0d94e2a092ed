#pragma once

#include "settings/exception.h"

#include <string>
#include <string_view>

// A write to an INI file failed; the message names the file.
class EIniFileException : public Exception {
public:
    using Exception::Exception;
};

// One INI file, read and written the way the Windows profile API does it, so that
// Veltrane on Windows reads back exactly what we wrote. Each call opens, reads and
// closes the file itself: the object holds only the path.
class TIniFile {
public:
    // Longest value a read gives back: the profile API's 2048-byte buffer less its terminator.
    static constexpr std::size_t kMaxValueLength = 2047;

    // Records the path; touches no file.
    explicit TIniFile(std::string fileName);

    const std::string& FileName() const noexcept { return fileName_; }

    // The value of key in section, or defaultValue (trailing spaces removed) where the
    // file, the section or the key is missing or the file cannot be read.
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const;

    // Stores value under section and key, changing no other byte of the file, atomically
    // where the file system allows; throws EIniFileException on any failure.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);

private:
    std::string fileName_;
};
