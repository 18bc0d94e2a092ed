// A value read while the file's bytes arrive must be the value found in the whole file,
// wherever the pieces happen to end: inside a header, between the CR and LF of a line
// ending, inside the key line, or in a UTF-16LE file.
#include "ini_reference.h"
#include "ini_test_util.h"
#include "settings/common/ini_document.h"
#include "settings/common/line_diff.h"
#include "settings/ini_file.h"
#include "temp_dir.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <utility>
#include <vector>

namespace {

using test_support::TempDir;
using test_support::WriteFile;

constexpr std::size_t kMaxBytes = 6;

// Lines that the rules tell apart, and bits of lines, mixed at random into whole files.
const std::string kLines[] = {
    "[Veltrane]",
    " \t[ veltrane ]x",
    "\v[VELTRANE",
    "[Velt\0rane]"s,
    "[Veltrane2]",
    "[Other]",
    "[V",
    "[]",
    "x[Veltrane]",
    "[2nd]",
    "[ 2ND ]",
    "[2",
    "VATRate=20",
    " vatrate = ' 7 ' ",
    ";VATRate=1",
    "#VATRate=2",
    "VATRate",
    "VAT\0Rate=3"s,
    "VATRate=\"long value\"",
    "VATRate=4\0junk"s,
    "Other=5",
    "",
    "Filler=" + std::string(60, 'f'),
};
const std::string kEndings[] = {"\r\n", "\r\n", "\n", "\r"};
const std::string kBits[] = {"\0"s, " ", "\v", "=", "[", "]", "\xFF\xFE", "\r", "\n"};

std::string RandomText(std::mt19937& random) {
    std::string text;
    for (std::size_t lines = random() % 30; lines > 0; --lines) {
        text += kLines[random() % std::size(kLines)];
        if (random() % 8 == 0)
            text += kBits[random() % std::size(kBits)];
        text += kEndings[random() % std::size(kEndings)];
    }
    return text;
}

// Feeds `file` to a scan as a reader would: pieces of `pieceSize` bytes (random sizes up to
// 16 where 0), dropping what the scan has searched. Every line is judged as it passes, so
// the reader never keeps more than a byte: a CR whose LF may yet come, or half a UTF-16
// code unit.
ini_document::ValueScan ScanInPieces(std::string_view file, std::string_view section,
                                     std::size_t pieceSize, std::mt19937& random) {
    ini_document::ValueScan scan(section, " VATRate ", kMaxBytes);
    std::string window;
    std::size_t read = 0;
    for (;;) {
        const std::size_t piece = pieceSize != 0 ? pieceSize : 1 + random() % 16;
        window.append(file.substr(read, piece));
        read = std::min(file.size(), read + piece);
        if (scan.Advance(window, read == file.size()))
            return scan;
        window.erase(0, scan.Searched());
        EXPECT_LE(window.size(), 1u);
    }
}

void ExpectSameChange(const ByteChange& actual, const ByteChange& expected) {
    ASSERT_EQ(actual.offset, expected.offset);
    ASSERT_EQ(actual.removed, expected.removed);
    ASSERT_EQ(actual.inserted, expected.inserted);
}

// The value and the change the plain reference finds in the whole file, found by the
// engine wherever the pieces end: inside a header, between the CR and LF of a line ending,
// inside the key line, or in a UTF-16LE file; and by the engine given the whole file.
TEST(ValueScan, FindsWhatTheReferenceFindsWhereverThePiecesEnd) {
    std::mt19937 random(20240611);
    for (int round = 0; round < 4000; ++round) {
        const std::string text = RandomText(random);
        const std::string file = round % 4 == 3 ? Utf16LeFile(text) : text;
        const std::string_view section = round % 2 == 0 ? "Veltrane" : "2nd";
        const auto expected = ini_reference::FileValue(file, section, " VATRate ", kMaxBytes);
        const ByteChange change = ini_reference::FileChange(file, section, " VATRate ", "21");
        SCOPED_TRACE(testing::Message() << "round " << round);
        ASSERT_EQ(ini_document::FindValue(file, section, " VATRate ", kMaxBytes), expected);
        ExpectSameChange(ini_document::ValueChange(file, section, " VATRate ", "21"), change);
        for (const std::size_t pieceSize : {1u, 2u, 3u, 5u, 64u, 65u, 4096u, 0u}) {
            SCOPED_TRACE(testing::Message() << "pieces of " << pieceSize);
            const auto scan = ScanInPieces(file, section, pieceSize, random);
            ASSERT_EQ(scan.Value(), expected);
            ExpectSameChange(scan.Change("21"), change);
        }
    }
}

// Lines that pass a piece at a time, with runs of blanks of any length (which pass 16 at a
// time): every verdict, the value and the change that writes a new one must be the
// reference's, wherever the pieces end.
TEST(ValueScan, JudgesLongLinesAsTheReferenceDoes) {
    std::mt19937 random(20261215);
    const std::string values[] = {"21", " \"q\" ", "", "  x y  "};
    for (int round = 0; round < 3000; ++round) {
        const auto blanks = [&] { return std::string(random() % 40, " \t\v"[random() % 3]); };
        std::string text = blanks() + RandomText(random);
        if (round % 3 == 0)
            text += blanks() + "[ Veltrane" + blanks() + "]\r\n" + blanks() + "VATRate" + blanks() +
                    "= \"" + blanks() + "x" + blanks() + "'\"" + blanks() + "\r\n";
        const std::string file = round % 4 == 3 ? Utf16LeFile(text) : text;
        const std::string_view section = round % 2 == 0 ? "Veltrane" : "2nd";
        const auto expected = ini_reference::FileValue(file, section, " VATRate ", kMaxBytes);
        const std::string& value = values[static_cast<std::size_t>(round) % std::size(values)];
        const ByteChange change = ini_reference::FileChange(file, section, " VATRate ", value);
        for (const std::size_t pieceSize : {1u, 2u, 5u, 7u, 40u, 64u, 0u}) {
            SCOPED_TRACE(testing::Message() << "round " << round << ", pieces of " << pieceSize);
            const auto scan = ScanInPieces(file, section, pieceSize, random);
            ASSERT_EQ(scan.Value(), expected);
            ExpectSameChange(scan.Change(value), change);
        }
    }
}

// Runs of NUL bytes passed over unread, as a reader passes a sparse file's holes, count as
// the NUL bytes they stand for: a NUL ends a line's content wherever it falls.
TEST(ValueScan, PassesOverZerosAsOverNulBytes) {
    std::mt19937 random(20261216);
    for (int round = 0; round < 3000; ++round) {
        const std::string text = RandomText(random);
        std::vector<std::size_t> cuts(random() % 3);
        for (std::size_t& cut : cuts)
            cut = random() % (text.size() + 1);
        std::sort(cuts.begin(), cuts.end());
        std::string file;
        std::vector<std::pair<std::size_t, std::size_t>> holes; // offset, length
        std::size_t from = 0;
        for (const std::size_t cut : cuts) {
            file += text.substr(from, cut - from);
            holes.emplace_back(file.size(), 2 * (1 + random() % 40));
            file.append(holes.back().second, '\0');
            from = cut;
        }
        file += text.substr(from);
        if (round % 4 == 3) // UTF-16LE, where a hole may start inside a code unit
            file = "\xFF\xFE" + file;
        const std::size_t shift = round % 4 == 3 ? 2 : 0;
        const std::string_view section = round % 2 == 0 ? "Veltrane" : "2nd";
        SCOPED_TRACE(testing::Message() << "round " << round);
        ini_document::ValueScan scan(section, " VATRate ", kMaxBytes);
        std::size_t at = 0;
        bool done = false;
        // A reader may read into a hole a little before it passes over the rest.
        const std::size_t lead = round % 3 == 0 ? 2 : 0;
        for (const auto& [offset, length] : holes) {
            const std::size_t start = offset + shift;
            if (done || start < at)
                continue;
            done = scan.Advance(std::string_view(file).substr(at, start + lead - at), false);
            if (!done && scan.Searched() == start + lead - at && scan.PassZeros(length - lead))
                at = start + length;
            else
                at += scan.Searched();
        }
        if (!done) {
            ASSERT_TRUE(scan.Advance(std::string_view(file).substr(at), true));
        }
        ASSERT_EQ(scan.Value(), ini_reference::FileValue(file, section, " VATRate ", kMaxBytes));
        ExpectSameChange(scan.Change("21"),
                         ini_reference::FileChange(file, section, " VATRate ", "21"));
    }
}

// Headers are hunted 64 bytes at a time: each rule about them must hold wherever in a block
// the '[' falls, and with text after it.
TEST(ValueScan, JudgesHeadersAtEveryPlaceInABlock) {
    const struct {
        std::string header;
        bool names;
    } kHeaders[] = {
        {"[Veltrane]", true},     {" \t\v[Veltrane]", true}, {"[ \tVeltrane ]", true},
        {"[vELTRANE]", true},     {"[Veltrane", true},       {"[Veltrane] x", true},
        {"[Velt rane]", false},   {"[Veltrane2]", false},    {"x[Veltrane]", false},
        {"[Velt\0rane]"s, false}, {"[\rVeltrane]", false},   {"[Veltran]", false},
    };
    for (const auto& row : kHeaders) {
        for (std::size_t offset = 0; offset < 64; ++offset) {
            SCOPED_TRACE(testing::Message() << row.header << " at " << offset);
            const std::string file = "[Other]\r\nA=1\r\n;" + std::string(offset, 'c') + "\r\n" +
                                     row.header + "\r\nVATRate=20\r\n" + std::string(70, ';');
            EXPECT_EQ(ini_document::FindValue(file, "Veltrane", "VATRate", kMaxBytes),
                      row.names ? std::optional<std::string>("20") : std::nullopt);
        }
    }
}

// Large files whose pieces end all over the section: the read through TIniFile gives what
// the reference finds.
std::string Filler(std::size_t size, std::string_view eol) {
    std::string text;
    for (unsigned n = 0; text.size() < size; ++n)
        text += "[Ledger" + std::to_string(n) + "]" + std::string(eol) +
                "Key=" + std::to_string(n) + std::string(eol);
    return text;
}

TEST(ReadString, AgreesWithTheWholeFileOnLargeFiles) {
    const std::string longLine(700 << 10, 'x');
    const std::string cases[] = {
        Filler(3 << 20, "\r\n") + "[Veltrane]\r\nA=1\r\nVATRate=20\r\n[Next]\r\n",
        Filler(3 << 20, "\r") + "[Veltrane]\rVATRate=20\r",
        Filler(3 << 20, "\n") + "[Veltrane]\n" + Filler(1 << 20, "\n"),
        longLine + "\n[Veltrane]\nVATRate=" + longLine + "\n",
        "[Veltrane]\n" + longLine + "\nVATRate=21",
        Utf16LeFile(Filler(1 << 20, "\r\n") + "[Veltrane]\r\nVATRate=22\r\n"),
    };
    const TempDir dir;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        WriteFile(dir.File("veltrane.vlt"), cases[i]);
        const auto whole =
            ini_reference::FileValue(cases[i], "Veltrane", "VATRate", TIniFile::kMaxValueLength);
        EXPECT_EQ(TIniFile(dir.File("veltrane.vlt")).ReadString("Veltrane", "VATRate", "17.5"),
                  whole.value_or("17.5"));
    }
}

} // namespace

// Writes of large files go a piece at a time: every byte but the change's stays, however
// long the lines around it and wherever the change falls, in a file replaced whole and in a
// hard-linked one rewritten in place (its tail moved a piece at a time, up or down).
TEST(WriteString, KeepsEveryByteOfLargeFiles) {
    const std::string longLine(700 << 10, 'x');
    const std::string cases[] = {
        Filler(3 << 20, "\r\n") + "[Veltrane]\r\nVATRate=20\r\n" + Filler(2 << 20, "\r\n"),
        "[Veltrane]\r\n" + longLine + "\r\nVATRate=" + longLine + "\r\n" + Filler(3 << 20, "\n"),
        longLine + "\n[Veltrane]\nVATRate=19\n",
        Filler(3 << 20, "\r") + "[Veltrane]\rA=1\r",
        Utf16LeFile(Filler(1 << 20, "\r\n") + "[Veltrane]\r\nVATRate=22\r\n" +
                    Filler(2 << 20, "\r\n")),
    };
    const TempDir dir;
    const std::string path = dir.File("veltrane.vlt");
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        for (const bool hardLinked : {false, true}) {
            SCOPED_TRACE(testing::Message() << "case " << i << (hardLinked ? ", hard-linked" : ""));
            std::filesystem::remove(dir.File("twin.vlt"));
            WriteFile(path, cases[i]);
            std::error_code error;
            if (hardLinked)
                std::filesystem::create_hard_link(path, dir.File("twin.vlt"), error);
            if (error)
                continue; // a file system without hard links
            TIniFile(path).WriteString("Veltrane", "VATRate", "21.5");
            const ByteChange change =
                ini_reference::FileChange(cases[i], "Veltrane", "VATRate", "21.5");
            ASSERT_TRUE(test_support::ReadFile(path) == change.AppliedTo(cases[i]));
        }
    }
}

namespace {

// A file in memory, read as an edit reads the locked file.
class StringSource final : public PieceSource {
public:
    explicit StringSource(std::string_view bytes) : bytes_(bytes) {}
    void Scan(PieceScan& scan) override {
        for (std::size_t kept = 0, arrived = 0;;) {
            arrived = std::min(bytes_.size(), arrived + 7);
            if (scan.Advance(bytes_.substr(kept, arrived - kept), arrived == bytes_.size()))
                return;
            kept += scan.Searched();
        }
    }
    std::size_t ReadAt(char* buffer, std::size_t size, std::uint64_t offset) override {
        const std::string_view part =
            bytes_.substr(std::min<std::size_t>(offset, bytes_.size()), size);
        part.copy(buffer, part.size());
        return part.size();
    }

private:
    std::string_view bytes_;
};

std::string Diff(std::string_view text, const ByteChange& change, std::size_t linesBefore = 0) {
    return line_diff::Unified<char>(
        text, change.offset, change.removed, change.inserted, "f",
        [](std::string_view line) { return std::string(line); }, linesBefore);
}

// A diff of the lines cut out around a change, numbered as in the file, is the diff of the
// whole file.
TEST(LinesAround, GiveTheDiffOfTheWholeFile) {
    std::mt19937 random(1215);
    for (int round = 0; round < 3000; ++round) {
        std::string file = RandomText(random);
        for (int more = static_cast<int>(random() % 4); more > 0; --more)
            file += RandomText(random);
        const std::string_view section = round % 2 == 0 ? "Veltrane" : "2nd";
        const ByteChange change = ini_reference::FileChange(file, section, "VATRate", "21");
        SCOPED_TRACE(testing::Message() << "round " << round);
        StringSource source(file);
        const TFileExcerpt excerpt = ini_document::LinesAround(
            source, TTextEncoding::EightBit, change.offset, change.offset + change.removed, 3);
        ByteChange shifted = change;
        shifted.offset -= excerpt.offset;
        ASSERT_EQ(Diff(excerpt.bytes, shifted, excerpt.linesBefore), Diff(file, change));
    }
}

} // namespace
