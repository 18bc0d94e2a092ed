// A rewrite in place moves the bytes after the change a piece at a time; whichever call
// fails, after how many bytes of a write, the file must come back byte for byte as it was.
#include "settings/common/in_place.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <system_error>

namespace {

// A file in memory whose calls fail from the `failAt`-th on (0: never); a failing write
// first writes half its bytes, as a write cut short by a full disk does.
class MemoryFile final : public in_place::File {
public:
    MemoryFile(std::string bytes, int failAt) : bytes_(std::move(bytes)), failAt_(failAt) {}

    std::size_t Read(char* buffer, std::size_t size, std::uint64_t offset) override {
        Call();
        const std::size_t got = offset < bytes_.size() ? std::min(size, bytes_.size() - offset) : 0;
        bytes_.copy(buffer, got, offset);
        return got;
    }
    void Write(std::initializer_list<std::string_view> parts, std::uint64_t offset) override {
        std::string all;
        for (const std::string_view part : parts)
            all += part;
        if (Failing()) {
            Put(all.substr(0, all.size() / 2), offset);
            Fail();
        }
        Put(all, offset);
    }
    void Reserve(std::uint64_t, std::uint64_t) override { Call(); }
    void SetSize(std::uint64_t size) override {
        Call();
        bytes_.resize(size);
    }
    void Sync() override { Call(); }

    const std::string& Bytes() const { return bytes_; }
    int Calls() const { return calls_; }

private:
    bool Failing() { return ++calls_ == failAt_; }
    void Call() {
        if (Failing())
            Fail();
    }
    // Only the one call fails: the undo that follows runs without faults.
    [[noreturn]] static void Fail() {
        throw std::system_error(EIO, std::generic_category(), "injected");
    }
    void Put(const std::string& part, std::uint64_t offset) {
        if (bytes_.size() < offset + part.size())
            bytes_.resize(offset + part.size());
        bytes_.replace(offset, part.size(), part);
    }

    std::string bytes_;
    int failAt_;
    int calls_ = 0;
};

std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
    return bytes;
}

TEST(RewriteInPlace, PutsTheOldBytesBackWhicheverCallFails) {
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    const struct {
        const char* name;
        std::size_t size;
        ByteChange change;
    } kCases[] = {
        {"same length", 5000, {100, 4, "20.0"}},
        {"longer, short tail", 5000, {100, 2, "20.25"}},
        {"shorter, short tail", 5000, {100, 5, "20"}},
        {"longer, tail of several pieces", 3 * kMiB + 123, {77, 2, std::string(5000, 'n')}},
        {"shorter, tail of several pieces", 3 * kMiB + 123, {77, 7000, "20"}},
        {"shorter by more than a piece", 4 * kMiB, {10, 2 * kMiB + 5, "x"}},
        {"at the very end", 5000, {5000, 0, "\r\nVATRate=20\r\n"}},
    };
    for (const auto& row : kCases) {
        SCOPED_TRACE(row.name);
        const std::string before = Pattern(row.size);
        MemoryFile clean(before, 0);
        in_place::Rewrite(clean, before.size(), row.change);
        ASSERT_EQ(clean.Bytes(), row.change.AppliedTo(before));
        for (int failAt = 1; failAt <= clean.Calls(); ++failAt) {
            SCOPED_TRACE(testing::Message() << "call " << failAt << " of " << clean.Calls());
            MemoryFile file(before, failAt);
            EXPECT_THROW(in_place::Rewrite(file, before.size(), row.change), std::system_error);
            ASSERT_TRUE(file.Bytes() == before);
        }
    }
}

} // namespace
