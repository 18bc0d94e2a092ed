#pragma once

#include "settings/byte_change.h"
#include "settings/common/entry_scan.h"
#include "settings/common/piece_scan.h"
#include "settings/ini_file.h"

#include <cstddef>
#include <cstdint>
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

// The search of FindValue and ValueChange over a file whose bytes arrive a piece at a time,
// in either encoding, through the one INI engine (ini_engine::EntryScan). Nothing is kept
// of what has been searched: a line of any length is judged as it passes, keeping only its
// value's first bytes, so that the reader never keeps more than a byte or two unsearched.
class ValueScan final : public PieceScan {
public:
    // A search for what FindValue(fileBytes, section, key, maxBytes) gives.
    ValueScan(std::string_view section, std::string_view key, std::size_t maxBytes);
    ~ValueScan() override;
    ValueScan(ValueScan&&) noexcept;

    bool Advance(std::string_view bytes, bool ended) override;
    std::size_t Searched() const noexcept override { return searched_; }
    bool PassZeros(std::uint64_t count) override;

    // What FindValue gives for the whole file, once Advance has returned true.
    const std::optional<std::string>& Value() const noexcept { return value_; }

    // The value with how the file stores text, once Advance has returned true.
    std::optional<TStoredString> Stored() const;

    // How the file stores text (8-bit until Advance has seen its first bytes).
    TTextEncoding Encoding() const noexcept;

    // What ValueChange(fileBytes, section, key, value) gives for the whole file, once
    // Advance has returned true: the one change that stores `value` (UTF-8 in a UTF-16LE
    // file), computed without the file's bytes. The value must hold no CR, LF or NUL.
    ByteChange Change(std::string_view value) const;

private:
    enum class Kind { Unknown, EightBit, Utf16Le };

    std::size_t StartEngine(std::string_view bytes);
    bool AdvanceUtf16(std::string_view body, bool ended);
    bool Finish();

    std::string section_;
    std::string key_;
    std::size_t maxBytes_;
    Kind kind_ = Kind::Unknown;
    std::optional<ini_engine::EntryScan<char>> eightBit_;
    std::optional<ini_engine::EntryScan<char16_t>> utf16_;
    std::u16string units_;     // a UTF-16LE file's code units not yet searched
    std::size_t given_ = 0;    // how many bytes the last Advance was given
    std::size_t searched_ = 0; // how many of them are searched
    bool known_ = false;
    std::optional<std::string> value_;
};

// What a read gives back of `value` once a write has stored it in a file of `encoding`
// (given as to ValueChange): blanks trimmed, one pair of outer quotes removed, cut to
// `maxBytes` as FindValue cuts.
std::string ValueReadBack(std::string_view value, TTextEncoding encoding, std::size_t maxBytes);

// The file's whole lines around its bytes [begin, end), with `context` lines either side and
// two more after (what a diff of a change there shows), found by one scan of the file that
// keeps only a few line starts; at most kMaxExcerpt bytes of them are read.
inline constexpr std::size_t kMaxExcerpt = std::size_t{1} << 20;
TFileExcerpt LinesAround(PieceSource& source, TTextEncoding encoding, std::size_t begin,
                         std::size_t end, std::size_t context);

// The one change to the file's bytes that stores the value, in the file's own encoding;
// an empty input gives a new 8-bit file. The value must hold no CR, LF or NUL.
ByteChange ValueChange(std::string_view fileBytes, std::string_view section, std::string_view key,
                       std::string_view value);

} // namespace ini_document
