#include "settings/common/line_judge.h"

#include "settings/common/ini_rules.h"
#include "settings/common/unit_runs.h"

#include <algorithm>

namespace ini_engine {

using ini_rules::IsBlank;

template <class Char>
LineJudge<Char>::LineJudge(std::basic_string_view<Char> section, std::basic_string_view<Char> key,
                           std::size_t valueKeep)
    : section_(section), key_(key), valueKeep_(valueKeep) {}

template <class Char> void LineJudge<Char>::Start(std::size_t begin) {
    facts_ = LineFacts<Char>{};
    facts_.begin = begin;
    at_ = begin;
    phase_ = Phase::Lead;
    matched_ = 0;
    kept_.clear();
    valueFirst_.reset();
    done_ = false;
}

template <class Char>
std::size_t LineJudge<Char>::Take(std::basic_string_view<Char> units, bool ended) {
    std::size_t i = 0;
    while (i < units.size()) {
        if (ini_rules::IsLineEnd(units[i]))
            return TakeEnding(units, i, ended);
        i = phase_ == Phase::Over ? std::min(unit_runs::FindLineEnd(units, i), units.size())
                                  : TakeContent(units, i);
    }
    at_ += i;
    if (ended)
        Close(at_, 0, Char());
    return i;
}

template <class Char> void LineJudge<Char>::TakeNuls(std::size_t count) {
    if (count != 0)
        EndContent();
    at_ += count;
}

// Judges the content's units from `i` on, as far as one step goes; where the next step
// starts.
template <class Char>
std::size_t LineJudge<Char>::TakeContent(std::basic_string_view<Char> units, std::size_t i) {
    if (phase_ == Phase::Value)
        return TakeValue(units, i);
    const Char unit = units[i];
    if (ini_rules::EndsLineContent(unit)) {
        EndContent();
        return i + 1;
    }
    if (IsBlank(unit) && phase_ != Phase::HeaderName && phase_ != Phase::KeyName)
        return TakeBlanks(units, i);
    JudgeUnit(unit, at_ + i);
    return i + 1;
}

// Blanks decide nothing outside a name but their number after the '='.
template <class Char>
std::size_t LineJudge<Char>::TakeBlanks(std::basic_string_view<Char> units, std::size_t i) {
    const std::size_t end = unit_runs::SkipBlanks(units, i);
    if (phase_ == Phase::ValueLead)
        facts_.valueBlanks += end - i;
    return end;
}

// One unit of the content that is no blank outside a name, and no NUL.
template <class Char> void LineJudge<Char>::JudgeUnit(Char unit, std::size_t offset) {
    switch (phase_) {
    case Phase::Lead:
        return JudgeFirstUnit(unit, offset);
    case Phase::HeaderLead:
        phase_ = Phase::HeaderName;
        return MatchHeaderName(unit);
    case Phase::HeaderName:
        return MatchHeaderName(unit);
    case Phase::HeaderTail:
        return EndHeaderName(unit);
    case Phase::KeyName:
        return MatchKeyName(unit);
    case Phase::KeyTail:
        return EndKeyName(unit, offset);
    case Phase::ValueLead:
        return StartValue(unit, offset);
    case Phase::Value:
    case Phase::Over:
        return;
    }
}

// The first unit that is no blank makes the line a section header ('['), a comment (';'),
// or a line that may hold a key; a line without any is blank.
template <class Char> void LineJudge<Char>::JudgeFirstUnit(Char unit, std::size_t offset) {
    facts_.nonBlank = true;
    if (unit == Char('[')) {
        facts_.header = true;
        phase_ = section_.empty() ? Phase::HeaderTail : Phase::HeaderLead;
    } else if (unit == Char(';')) {
        phase_ = Phase::Over;
    } else {
        phase_ = key_.empty() ? Phase::KeyTail : Phase::KeyName;
        JudgeUnit(unit, offset);
    }
}

// A header's name runs to its first ']' (or the content's end), blanks around it ignored.
template <class Char> void LineJudge<Char>::MatchHeaderName(Char unit) {
    if (unit == Char(']') || !ini_rules::NameUnitsMatch(unit, section_[matched_]))
        phase_ = Phase::Over;
    else if (++matched_ == section_.size())
        phase_ = Phase::HeaderTail;
}

// After the whole name and any blanks: the ']' or the content's end closes it; any text
// after the ']' is ignored.
template <class Char> void LineJudge<Char>::EndHeaderName(Char unit) {
    facts_.namesSection = unit == Char(']');
    phase_ = Phase::Over;
}

// A key line splits at its first '=': the key is all before it, blanks around it ignored.
template <class Char> void LineJudge<Char>::MatchKeyName(Char unit) {
    if (unit == Char('=') || !ini_rules::NameUnitsMatch(unit, key_[matched_]))
        phase_ = Phase::Over;
    else if (++matched_ == key_.size())
        phase_ = Phase::KeyTail;
}

template <class Char> void LineJudge<Char>::EndKeyName(Char unit, std::size_t offset) {
    if (unit == Char('=')) {
        facts_.key = true;
        facts_.valueStart = offset + 1;
        phase_ = Phase::ValueLead;
    } else {
        phase_ = Phase::Over;
    }
}

template <class Char> void LineJudge<Char>::StartValue(Char unit, std::size_t offset) {
    phase_ = Phase::Value;
    kept_.assign(1, unit);
    valueFirst_ = offset;
    valueLast_ = offset;
    lastUnit_ = unit;
}

// Takes the value's units from `i` up to the line's end or the content's, keeping its
// first units and where its last unit that is no blank stands; where the next step starts.
template <class Char>
std::size_t LineJudge<Char>::TakeValue(std::basic_string_view<Char> units, std::size_t i) {
    const std::size_t lineEnd = std::min(unit_runs::FindLineEnd(units, i), units.size());
    const std::size_t nul = unit_runs::FindUnit(units.substr(0, lineEnd), Char('\0'), i);
    const std::size_t contentEnd = std::min(nul, lineEnd);
    const std::size_t room = valueKeep_ + 1 - std::min(valueKeep_ + 1, kept_.size());
    kept_.append(units.substr(i, std::min(room, contentEnd - i)));
    if (const std::size_t last = unit_runs::AfterLastNonBlank(units, i, contentEnd); last > i) {
        valueLast_ = at_ + last - 1;
        lastUnit_ = units[last - 1];
    }
    if (nul == unit_runs::npos)
        return contentEnd;
    EndContent();
    return nul + 1;
}

// What the line's content (up to a NUL or the line's end) said, once it is over.
template <class Char> void LineJudge<Char>::EndContent() {
    if (phase_ == Phase::HeaderTail)
        facts_.namesSection = true;
    phase_ = Phase::Over;
}

template <class Char>
std::size_t LineJudge<Char>::TakeEnding(std::basic_string_view<Char> units, std::size_t i,
                                        bool ended) {
    const std::size_t length = ini_rules::LineEndingLength(units, i, ended);
    if (length == 0) {
        at_ += i;
        return i;
    }
    Close(at_ + i, length, units[i]);
    return i + length;
}

template <class Char>
void LineJudge<Char>::Close(std::size_t end, std::size_t endingLength, Char ending) {
    EndContent();
    facts_.end = end;
    facts_.next = end + endingLength;
    facts_.ending = ending;
    facts_.crlf = endingLength == 2;
    at_ = facts_.next;
    SettleValue();
    done_ = true;
}

// The value trimmed as a read trims it whole, then unquoted, then cut.
template <class Char> void LineJudge<Char>::SettleValue() {
    if (!facts_.key || !valueFirst_)
        return;
    const std::size_t length = valueLast_ - *valueFirst_ + 1;
    const std::size_t skip = ini_rules::QuotesValue(kept_.front(), lastUnit_, length) ? 1 : 0;
    facts_.value = kept_.substr(skip, std::min(length - 2 * skip, valueKeep_));
}

template class LineJudge<char>;
template class LineJudge<char16_t>;

} // namespace ini_engine
