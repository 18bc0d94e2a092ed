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

// One rewrite under way: the change, and what it keeps to put the old bytes back should a
// step fail.
class Rewriting {
public:
    Rewriting(File& file, std::uint64_t size, const ByteChange& change)
        : file_(file), size_(size), change_(change),
          tailBegin_(std::min<std::uint64_t>(size, change.offset + change.removed)),
          newSize_(tailBegin_ + change.inserted.size() - change.removed + (size - tailBegin_)),
          shift_(static_cast<std::int64_t>(change.inserted.size()) -
                 static_cast<std::int64_t>(change.removed)) {
        // What the write covers of the old bytes: the replaced ones are kept to put back.
        if (change.removed <= kKeptForUndo)
            replaced_ = ReadExactly(file, change.offset, change.removed);
    }

    void Apply() {
        if (newSize_ > size_)
            file_.Reserve(size_, newSize_);
        WriteChange();
        if (newSize_ < size_)
            file_.SetSize(newSize_);
        file_.Sync();
    }

    // Puts back what was written, as far as it can; never throws.
    void PutBackQuietly() noexcept {
        try {
            if (move_)
                move_->UndoQuietly();
            else if (!tail_.empty())
                file_.Write({tail_}, tailBegin_);
            if (replaced_)
                file_.Write({*replaced_}, change_.offset);
        } catch (...) {
        }
        try {
            file_.SetSize(size_);
            file_.Sync();
        } catch (...) {
        }
    }

private:
    // A short tail moves with the change, in one write; a long one a piece at a time first.
    void WriteChange() {
        const std::uint64_t tailSize = size_ - tailBegin_;
        if (shift_ == 0) {
            file_.Write({change_.inserted}, change_.offset);
        } else if (tailSize <= kPieceBytes) {
            tail_ = ReadExactly(file_, tailBegin_, static_cast<std::size_t>(tailSize));
            file_.Write({change_.inserted, tail_}, change_.offset);
        } else {
            move_.emplace(file_, tailBegin_, size_, shift_);
            move_->Run();
            file_.Write({change_.inserted}, change_.offset);
        }
    }

    File& file_;
    std::uint64_t size_;
    const ByteChange& change_;
    std::uint64_t tailBegin_;
    std::uint64_t newSize_;
    std::int64_t shift_;
    std::optional<std::string> replaced_;
    std::string tail_;
    std::optional<Move> move_;
};

} // namespace

void Rewrite(File& file, std::uint64_t size, const ByteChange& change) {
    Rewriting rewriting(file, size, change);
    try {
        rewriting.Apply();
    } catch (...) {
        rewriting.PutBackQuietly();
        throw;
    }
}

} // namespace in_place
