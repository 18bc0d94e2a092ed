#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// One contiguous change to a run of bytes: `removed` bytes at `offset` give way to
// `inserted`. An edit of a settings file is always one such change, so a write can copy
// the untouched bytes straight from what it read instead of building the file anew.
struct ByteChange {
    std::size_t offset = 0;
    std::size_t removed = 0;
    std::string inserted;

    // True where applying the change would leave `before` as it is.
    bool ChangesNothingIn(std::string_view before) const {
        return inserted.size() == removed && before.substr(offset, removed) == inserted;
    }

    std::size_t SizeAfter(std::size_t sizeBefore) const {
        return sizeBefore - removed + inserted.size();
    }

    // What `before` becomes.
    std::string AppliedTo(std::string_view before) const {
        std::string after;
        after.reserve(SizeAfter(before.size()));
        after.append(before.substr(0, offset))
            .append(inserted)
            .append(before.substr(offset + removed));
        return after;
    }
};
