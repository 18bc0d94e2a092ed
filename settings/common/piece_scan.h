#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// A search of a file's bytes that arrive a piece at a time: the reader hands over each
// piece with the bytes the search has not yet done with, and forgets the rest, so that
// a file of any size passes through a small window.
class PieceScan {
public:
    virtual ~PieceScan() = default;

    // Searches `bytes`: the file's bytes from where the last call's Searched() ended (from
    // the start on the first call) to the last byte read, that being the file's last where
    // `ended`. True once the search knows its answer, and the reader may stop.
    virtual bool Advance(std::string_view bytes, bool ended) = 0;

    // How many of the bytes the last Advance was given are searched for good.
    virtual std::size_t Searched() const noexcept = 0;

    // The file's next `count` bytes, after all those given so far, are NUL bytes that the
    // file system holds as a hole: passes over them without their being read, where the
    // scan has searched every byte given so far and can (true); else the reader hands
    // them over as bytes.
    virtual bool PassZeros(std::uint64_t count) {
        (void)count;
        return false;
    }
};

// An open file that an edit may search before it says what to change.
class PieceSource {
public:
    virtual ~PieceSource() = default;

    // Runs `scan` over the file's bytes from its start until it knows its answer; throws
    // std::system_error where the file cannot be read.
    virtual void Scan(PieceScan& scan) = 0;

    // Up to `size` bytes at `offset` into `buffer`, fewer only where the file ends; throws
    // std::system_error where the file cannot be read.
    virtual std::size_t ReadAt(char* buffer, std::size_t size, std::uint64_t offset) = 0;
};
