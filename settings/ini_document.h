#pragma once

#include "settings/byte_change.h"

#include <optional>
#include <string>
#include <string_view>

// A whole settings file as bytes, in either of the encodings Windows reads: 8-bit text
// passed through as it is, or UTF-16LE behind its byte-order mark. Section, key and
// value cross this interface as UTF-8.
namespace ini_document {

// The stored value, trimmed and unquoted, cut to at most `maxBytes` bytes (in a UTF-16LE
// file, at a character boundary), or nullopt where the section or key is missing.
std::optional<std::string> FindValue(std::string_view fileBytes, std::string_view section,
                                     std::string_view key, std::size_t maxBytes);

// The one change to the file's bytes that stores the value, in the file's own encoding;
// an empty input gives a new 8-bit file. The value must hold no CR, LF or NUL.
ByteChange ValueChange(std::string_view fileBytes, std::string_view section, std::string_view key,
                       std::string_view value);

// The file's bytes with that change applied.
std::string WithValue(std::string_view fileBytes, std::string_view section, std::string_view key,
                      std::string_view value);

} // namespace ini_document
