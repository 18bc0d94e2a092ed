#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// What the rules make of one line of an INI text, judged from its code units as they pass,
// in pieces of any size: a line held whole in memory is judged as one piece, a line longer
// than any buffer a piece at a time, keeping only its value's first units. For 8-bit text
// (Char = char) and UTF-16 code units (Char = char16_t).
namespace ini_engine {

// One line as judged, with its place in the whole text. Only a line holding the key keeps
// any of its text: the value.
template <class Char> struct LineFacts {
    std::size_t begin = 0;
    std::size_t end = 0;  // where the line's ending starts (or the text ends)
    std::size_t next = 0; // the start of the following line
    Char ending{};        // the ending's first unit, where it has one
    bool crlf = false;    // the ending is CR LF
    bool header = false;  // a section header, of whatever name
    bool namesSection = false;
    bool nonBlank = false;         // content other than blanks
    bool key = false;              // a key line of the key: the fields below count
    std::size_t valueStart = 0;    // just after the line's first '='
    std::size_t valueBlanks = 0;   // the blanks right after it
    std::basic_string<Char> value; // trimmed, unquoted, cut to the judge's `valueKeep`

    bool HasEnding() const noexcept { return next != end; }
    bool StartsWithLineFeed() const noexcept {
        return begin == end && !crlf && HasEnding() && ending == Char('\n');
    }
};

template <class Char> class LineJudge {
public:
    // A judge of lines against `section` and `key` (both trimmed) that keeps at most
    // `valueKeep` units of a value.
    LineJudge(std::basic_string_view<Char> section, std::basic_string_view<Char> key,
              std::size_t valueKeep);

    // Begins a new line at text offset `begin`.
    void Start(std::size_t begin);

    // Takes the line's units that follow those taken before: up to and with its ending, or
    // all of them, the line then ending with the text where `ended`. A CR that the units
    // end with is left for the next call, as the unit after it tells whether a LF belongs
    // to it. How many units it took.
    std::size_t Take(std::basic_string_view<Char> units, bool ended);

    // Takes `count` NUL units that follow those taken before.
    void TakeNuls(std::size_t count);

    bool Done() const noexcept { return done_; }
    const LineFacts<Char>& Facts() const noexcept { return facts_; }
    std::basic_string_view<Char> Section() const noexcept { return section_; }

private:
    enum class Phase {
        Lead,       // blanks before the first unit that is no blank
        HeaderLead, // after '[': blanks before the name
        HeaderName, // the name, compared with the section's: `matched_` units agree
        HeaderTail, // the whole section's name agreed: blanks, then ']' or the content's end
        KeyName,    // the key part, compared with the key: `matched_` units agree
        KeyTail,    // the whole key agreed: blanks, then '='
        ValueLead,  // after the '=': blanks
        Value,      // the value
        Over,       // nothing more the content can tell: on to the line's end
    };

    std::size_t TakeContent(std::basic_string_view<Char> units, std::size_t i);
    std::size_t TakeBlanks(std::basic_string_view<Char> units, std::size_t i);
    void JudgeUnit(Char unit, std::size_t offset);
    void JudgeFirstUnit(Char unit, std::size_t offset);
    void MatchHeaderName(Char unit);
    void EndHeaderName(Char unit);
    void MatchKeyName(Char unit);
    void EndKeyName(Char unit, std::size_t offset);
    void StartValue(Char unit, std::size_t offset);
    std::size_t TakeValue(std::basic_string_view<Char> units, std::size_t i);
    void EndContent();
    std::size_t TakeEnding(std::basic_string_view<Char> units, std::size_t i, bool ended);
    void Close(std::size_t end, std::size_t endingLength, Char ending);
    void SettleValue();

    std::basic_string<Char> section_;
    std::basic_string<Char> key_;
    std::size_t valueKeep_;
    std::size_t at_ = 0; // text offset of the next unit
    Phase phase_ = Phase::Lead;
    std::size_t matched_ = 0;
    std::basic_string<Char> kept_;          // the value's first units, from its first non-blank
    std::optional<std::size_t> valueFirst_; // offset of the value's first non-blank unit
    std::size_t valueLast_ = 0;             // offset of its last non-blank unit so far
    Char lastUnit_{};                       // that unit
    LineFacts<Char> facts_;
    bool done_ = false;
};

} // namespace ini_engine
