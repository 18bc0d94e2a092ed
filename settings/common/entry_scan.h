#pragma once

#include "settings/common/entry_place.h"
#include "settings/common/line_judge.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The one engine of the INI rules of the Windows profile API: every read and every write,
// of a text held whole or of a file passing a piece at a time, goes through it. It walks
// the text line by line, each line judged by a LineJudge however its units arrive, and
// keeps none of them once judged, so that a file of any size or shape costs bounded
// memory. Where only the section's header matters, a hunt finds where one may stand.
namespace ini_engine {

template <class Char> class EntryScan {
public:
    // A search for `key` in the first copy of `section` (blanks around both ignored) that
    // keeps at most `valueKeep` units of the value.
    EntryScan(std::basic_string_view<Char> section, std::basic_string_view<Char> key,
              std::size_t valueKeep);

    // Searches `text`: the units from where the last call's Searched() ended (from the
    // start on the first call) to the last one read, that being the text's last where
    // `ended`. True once the entry, or where it would go, is known. At most one unit is
    // ever left unsearched: a CR whose LF may yet come.
    bool Advance(std::basic_string_view<Char> text, bool ended);

    // Passes over `count` NUL units that follow all units given so far, which must all be
    // searched: a NUL ends a line's content, so such a run needs no looking at.
    void PassNuls(std::size_t count);

    // How many of the units the last Advance was given are searched for good.
    std::size_t Searched() const noexcept { return searched_; }

    // Once Advance has returned true: where the entry stands or would go.
    const EntryPlace<Char>& Place() const noexcept { return place_; }

    // Once Advance has returned true: the value as a read gives it, cut to `valueKeep`
    // units, or nullopt where the section or key is missing.
    const std::optional<std::basic_string<Char>>& Value() const noexcept { return value_; }

private:
    void NoteTextEnd(std::basic_string_view<Char> text);
    std::size_t NextLineToJudge(std::basic_string_view<Char> text, std::size_t at,
                                bool ended) const;
    std::size_t LikelyHeaderLine(std::basic_string_view<Char> text, std::size_t at,
                                 std::size_t to) const;
    void TakeLine(const LineFacts<Char>& line);
    void NoteFirstLine(const LineFacts<Char>& line);
    void InsertAfter(const LineFacts<Char>& line);
    void TakeKey(const LineFacts<Char>& line);

    LineJudge<Char> judge_;
    bool lineOpen_ = false;    // the judge holds a line not yet ended
    std::size_t base_ = 0;     // the text offset of the units the last call was given
    std::size_t searched_ = 0; // how many of them are searched
    bool firstLineSeen_ = false;
    bool inSection_ = false;
    bool done_ = false;
    EntryPlace<Char> place_;
    std::optional<std::basic_string<Char>> value_;
};

} // namespace ini_engine
