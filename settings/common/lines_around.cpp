#include "settings/common/ini_document.h"
#include "settings/common/ini_rules.h"
#include "settings/common/text_encoding.h"
#include "settings/common/unit_runs.h"

#include <algorithm>
#include <deque>
#include <utility>

namespace ini_document {
namespace {

// Calls `onStart` with the offset of each line start after the text's first, in order,
// until it returns true: how many units are searched (all but a CR whose LF may yet come),
// and whether it stopped.
template <class Char, class OnStart>
std::pair<std::size_t, bool> EachLineStart(std::basic_string_view<Char> text, bool ended,
                                           OnStart onStart) {
    for (std::size_t at = 0;;) {
        const std::size_t end = unit_runs::FindLineEnd(text, at);
        if (end == unit_runs::npos)
            return {text.size(), false};
        const std::size_t length = ini_rules::LineEndingLength(text, end, ended);
        if (length == 0)
            return {end, false};
        at = end + length;
        if (onStart(at))
            return {at, true};
    }
}

// The line starts a diff of the bytes [begin, end) shows, gathered as the file passes:
// the last `context` + 1 at or before `begin`, and where the excerpt stops, `context` + 3
// line starts after `end`.
class ExcerptScan final : public PieceScan {
public:
    ExcerptScan(TTextEncoding encoding, std::size_t begin, std::size_t end, std::size_t context)
        : utf16_(encoding == TTextEncoding::Utf16Le), begin_(begin), end_(end), context_(context),
          mark_(utf16_ ? text_encoding::kUtf16LeMark.size() : 0), before_{mark_} {}

    bool Advance(std::string_view bytes, bool ended) override {
        offset_ += searched_;
        const std::size_t mark = offset_ == 0 ? mark_ : 0;
        if (bytes.size() < mark && !ended) {
            searched_ = 0;
            return false;
        }
        const std::string_view body = bytes.substr(std::min(mark, bytes.size()));
        const auto [searched, done] = utf16_ ? Walk(Utf16Units(body), offset_ + mark, 2, ended)
                                             : Walk(body, offset_ + mark, 1, ended);
        searched_ = mark + searched;
        if (ended && !done)
            stop_ = offset_ + bytes.size();
        return done || ended;
    }

    std::size_t Searched() const noexcept override { return searched_; }

    bool PassZeros(std::uint64_t count) override {
        offset_ += searched_ + count;
        searched_ = 0;
        return true;
    }

    TFileExcerpt Read(PieceSource& source) const {
        TFileExcerpt excerpt;
        excerpt.offset = before_.front();
        excerpt.linesBefore = dropped_;
        excerpt.bytes.resize(std::min(stop_ - excerpt.offset, kMaxExcerpt));
        excerpt.bytes.resize(
            source.ReadAt(excerpt.bytes.data(), excerpt.bytes.size(), excerpt.offset));
        return excerpt;
    }

private:
    static std::u16string Utf16Units(std::string_view body) {
        return text_encoding::FromUtf16LeBytes(body.substr(0, body.size() / 2 * 2));
    }

    // Bytes searched of the units, which start at byte `offset`, and whether the excerpt's
    // end is known.
    template <class Char>
    std::pair<std::size_t, bool> Walk(std::basic_string_view<Char> units, std::size_t offset,
                                      std::size_t width, bool ended) {
        const auto [searched, done] = EachLineStart(
            units, ended, [&](std::size_t at) { return LineStart(offset + at * width); });
        return {searched * width, done};
    }
    template <class Char>
    std::pair<std::size_t, bool> Walk(const std::basic_string<Char>& units, std::size_t offset,
                                      std::size_t width, bool ended) {
        return Walk(std::basic_string_view<Char>(units), offset, width, ended);
    }

    // True once the lines after the change are all there.
    bool LineStart(std::size_t at) {
        if (at <= begin_) {
            before_.push_back(at);
            if (before_.size() > context_ + 1) {
                before_.pop_front();
                ++dropped_;
            }
        } else if (at >= end_ && ++startsAfter_ == context_ + 3) {
            stop_ = at;
            return true;
        }
        return false;
    }

    bool utf16_;
    std::size_t begin_;
    std::size_t end_;
    std::size_t context_;
    std::size_t mark_;               // the UTF-16LE mark's bytes, which the first line starts after
    std::deque<std::size_t> before_; // the last line starts at or before `begin_`
    std::size_t dropped_ = 0;        // the line starts before those
    std::size_t startsAfter_ = 0;    // line starts at or after `end_`
    std::size_t stop_ = 0;           // where the excerpt ends, once known
    std::size_t offset_ = 0;         // the file offset of the bytes the last call was given
    std::size_t searched_ = 0;
};

} // namespace

TFileExcerpt LinesAround(PieceSource& source, TTextEncoding encoding, std::size_t begin,
                         std::size_t end, std::size_t context) {
    ExcerptScan scan(encoding, begin, end, context);
    source.Scan(scan);
    return scan.Read(source);
}

} // namespace ini_document
