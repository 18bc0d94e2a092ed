#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// One contiguous change to a text: `removed` code units at `offset` give way to `inserted`.
// An edit of a settings file is always one such change, so a write can copy the untouched
// bytes straight from what it read instead of building the file anew. The INI rules work
// on code units (bytes, or UTF-16 units); the file layer takes the change in bytes.
template <class Char> struct TextChange {
    std::size_t offset = 0;
    std::size_t removed = 0;
    std::basic_string<Char> inserted;

    [[nodiscard]] std::size_t SizeAfter(std::size_t sizeBefore) const {
        return sizeBefore - removed + inserted.size();
    }

    // What `before` becomes.
    [[nodiscard]] std::basic_string<Char> AppliedTo(std::basic_string_view<Char> before) const {
        std::basic_string<Char> after;
        after.reserve(SizeAfter(before.size()));
        after.append(before.substr(0, offset))
            .append(inserted)
            .append(before.substr(offset + removed));
        return after;
    }
};

// The change as the file layer takes it: in bytes.
using ByteChange = TextChange<char>;
