#include "settings/common/in_place.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

namespace in_place {
namespace {

std::string ReadExactly(File& file, std::uint64_t offset, std::size_t size) {
    std::string bytes(size, '\0');
    bytes.resize(file.Read(bytes.data(), size, offset));
    return bytes;
}

// The bytes [begin, end) moving by `shift` a piece at a time, in the order that never
// overwrites a byte not yet moved: from the end where they move up, from the start where
// they move down. It remembers how far it came, so that a failure can be undone.
class Move {
public:
    Move(File& file, std::uint64_t begin, std::uint64_t end, std::int64_t shift)
        : file_(file), begin_(begin), end_(end), shift_(shift),
          buffer_(std::make_unique_for_overwrite<char[]>(kPieceBytes)) {}

    void Run() {
        for (;;) {
            std::uint64_t from = movedEnd_;
            std::uint64_t to = movedEnd_;
            if (Up()) {
                if (movedBegin_ == begin_)
                    return;
                to = movedBegin_;
                from = to - std::min<std::uint64_t>(to - begin_, kPieceBytes);
            } else {
                if (movedEnd_ == end_)
                    return;
                to = from + std::min<std::uint64_t>(end_ - from, kPieceBytes);
            }
            pieceSize_ = file_.Read(buffer_.get(), static_cast<std::size_t>(to - from), from);
            pieceAt_ = from;
            inFlight_ = true;
            file_.Write({std::string_view(buffer_.get(), pieceSize_)}, Shifted(from));
            inFlight_ = false;
            (Up() ? movedBegin_ : movedEnd_) = Up() ? from : to;
        }
    }

    // Puts every byte moved so far back where it was; false where that failed too.
    bool UndoQuietly() noexcept {
        try {
            if (movedEnd_ > movedBegin_)
                Move(file_, Shifted(movedBegin_), Shifted(movedEnd_), -shift_).Run();
            // The piece under way is written back from memory, wherever its write stopped.
            if (inFlight_)
                file_.Write({std::string_view(buffer_.get(), pieceSize_)}, pieceAt_);
            return true;
        } catch (...) {
            return false;
        }
    }

private:
    bool Up() const { return shift_ > 0; }
    std::uint64_t Shifted(std::uint64_t offset) const {
        return static_cast<std::uint64_t>(static_cast<std::int64_t>(offset) + shift_);
    }

    File& file_;
    std::uint64_t begin_;
    std::uint64_t end_;
    std::int64_t shift_;
    std::unique_ptr<char[]> buffer_;
    // The bytes [movedBegin_, movedEnd_) stand at their new place.
    std::uint64_t movedBegin_ = Up() ? end_ : begin_;
    std::uint64_t movedEnd_ = Up() ? end_ : begin_;
    bool inFlight_ = false;
    std::uint64_t pieceAt_ = 0;
    std::size_t pieceSize_ = 0;
};

} // namespace

void Rewrite(File& file, std::uint64_t size, const ByteChange& change) {
    const std::uint64_t tailBegin = std::min<std::uint64_t>(size, change.offset + change.removed);
    const std::uint64_t tailSize = size - tailBegin;
    const std::uint64_t newSize = tailBegin + change.inserted.size() - change.removed + tailSize;
    const std::int64_t shift = static_cast<std::int64_t>(change.inserted.size()) -
                               static_cast<std::int64_t>(change.removed);
    // What the write covers of the old bytes: the replaced ones are kept to put back.
    std::optional<std::string> replaced;
    if (change.removed <= kKeptForUndo)
        replaced = ReadExactly(file, change.offset, change.removed);
    std::string tail; // a short tail moves with the change, in one write
    std::optional<Move> move;
    try {
        if (newSize > size)
            file.Reserve(size, newSize);
        if (shift == 0) {
            file.Write({change.inserted}, change.offset);
        } else if (tailSize <= kPieceBytes) {
            tail = ReadExactly(file, tailBegin, static_cast<std::size_t>(tailSize));
            file.Write({change.inserted, tail}, change.offset);
        } else {
            move.emplace(file, tailBegin, size, shift);
            move->Run();
            file.Write({change.inserted}, change.offset);
        }
        if (newSize < size)
            file.SetSize(newSize);
        file.Sync();
    } catch (...) {
        try {
            if (move)
                move->UndoQuietly();
            else if (!tail.empty())
                file.Write({tail}, tailBegin);
            if (replaced)
                file.Write({*replaced}, change.offset);
        } catch (...) {
        }
        try {
            file.SetSize(size);
            file.Sync();
        } catch (...) {
        }
        throw;
    }
}

} // namespace in_place
