#pragma once

#include "settings/common/byte_change.h"
#include "settings/ini_file.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// A whole settings file as bytes, in either of the encodings Windows reads: 8-bit text
// passed through as it is, or UTF-16LE behind its byte-order mark. Section, key and
// value cross this interface as UTF-8.
namespace ini_document {

// How the file holding `fileBytes` stores text; an empty file is 8-bit, as a write makes it.
TTextEncoding EncodingOf(std::string_view fileBytes);

// The stored value, trimmed and unquoted, cut to at most `maxBytes` bytes (in a UTF-16LE
// file, at a character boundary), or nullopt where the section or key is missing.
std::optional<std::string> FindValue(std::string_view fileBytes, std::string_view section,
                                     std::string_view key, std::size_t maxBytes);

// The search FindValue makes, over a file whose bytes arrive a piece at a time: 8-bit text
// is searched line by line as its lines complete, so that a reader may stop reading as soon
// as the value is known and need keep only the lines not yet searched. A UTF-16LE file is
// searched once it is whole.
class ValueScan {
public:
    // A search for what FindValue(fileBytes, section, key, maxBytes) gives.
    ValueScan(std::string_view section, std::string_view key, std::size_t maxBytes);

    // Searches `bytes`: the file's bytes from where the last call's Searched() ended (from
    // the start on the first call) to the last byte read, that being the file's last where
    // `ended`. True once the value, or that there is none, is known.
    bool Advance(std::string_view bytes, bool ended);

    // How many of the bytes the last Advance was given are searched for good.
    std::size_t Searched() const noexcept { return searched_; }

    // What FindValue gives for the whole file, once Advance has returned true.
    const std::optional<std::string>& Value() const noexcept { return value_; }

    // The value with how the file stores text, once Advance has returned true.
    std::optional<TStoredString> Stored() const;

private:
    enum class Encoding { Unknown, EightBit, Utf16Le };

    std::size_t CompleteLinesEnd(std::string_view text) const;
    bool EnterSection(std::string_view lines);
    bool Advance8Bit(std::string_view text, bool ended);
    bool Finish(std::optional<std::string> value);

    std::string section_;
    std::string key_;
    std::size_t maxBytes_;
    Encoding encoding_ = Encoding::Unknown;
    std::size_t searched_ = 0; // a line start: the bytes before it are searched
    std::size_t seen_ = 0;     // how many bytes the last call had
    bool inSection_ = false;   // the header is found: the lines from `searched_` are the section's
    bool known_ = false;
    std::optional<std::string> value_;
};

// What a read gives back of `value` once a write has stored it in a file of `encoding`
// (given as to ValueChange): blanks trimmed, one pair of outer quotes removed, cut to
// `maxBytes` as FindValue cuts.
std::string ValueReadBack(std::string_view value, TTextEncoding encoding, std::size_t maxBytes);

// The one change to the file's bytes that stores the value, in the file's own encoding;
// an empty input gives a new 8-bit file. The value must hold no CR, LF or NUL.
ByteChange ValueChange(std::string_view fileBytes, std::string_view section, std::string_view key,
                       std::string_view value);

} // namespace ini_document
