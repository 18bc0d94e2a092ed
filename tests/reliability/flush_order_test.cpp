// The flush order judged on traces written by hand: each rule shown holding and broken.
#include "flush_order.h"

#include <gtest/gtest.h>

namespace {

struct TraceCase {
    const char* name;
    std::vector<flush_order::TracedCall> calls;
    // Compared with the number of sentences Check returns; their wording plays no part.
    std::size_t problems;
};

// A rename's argument is the new name, while changes before it are tracked under the temporary
// name. In OwnerNotFlushedByFdatasync, fchown marks the metadata as changed, so fdatasync leaves
// the file unflushed; renameat reports it and clears both sets, and the fsync of "folder" settles
// the rename: 1 problem.
const TraceCase kCases[] = {
    {"ReplacedInOrder",
     {{"pwrite", ".a.x.vrutmp"},
      {"fchown", ".a.x.vrutmp"},
      {"fsync", ".a.x.vrutmp"},
      {"renameat", "a"},
      {"fsync", "folder"}},
     0},
    {"RewrittenInPlaceAndSynced", {{"pwrite", "a"}, {"ftruncate", "a"}, {"fsync", "a"}}, 0},
    {"BytesOnlySyncedByFdatasync", {{"pwrite", "a"}, {"fdatasync", "a"}}, 0},
    {"RenamedBeforeTheBytesWereFlushed",
     {{"pwrite", ".a.x.vrutmp"}, {"renameat", "a"}, {"fsync", "a"}, {"fsync", "folder"}},
     1},
    {"ChangedAfterItsFlush",
     {{"pwrite", ".a.x.vrutmp"},
      {"fsync", ".a.x.vrutmp"},
      {"ftruncate", ".a.x.vrutmp"},
      {"renameat2", "a"},
      {"fsync", "folder"}},
     1},
    {"OwnerNotFlushedByFdatasync",
     {{"pwrite", ".a.x.vrutmp"},
      {"fchown", ".a.x.vrutmp"},
      {"fdatasync", ".a.x.vrutmp"},
      {"renameat", "a"},
      {"fsync", "folder"}},
     1},
    {"FolderNotFlushedAfterTheRename",
     {{"pwrite", ".a.x.vrutmp"}, {"fsync", ".a.x.vrutmp"}, {"fsync", "folder"}, {"renameat", "a"}},
     1},
    {"FolderOfAnotherNameFlushed",
     {{"fsync", ".a.x.vrutmp"}, {"renameat", "a"}, {"fsync", "elsewhere"}},
     1},
    {"RewrittenInPlaceWithoutAFlush", {{"pwrite", "a"}, {"fsync", "b"}}, 1},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TraceCase.
void PrintTo(const TraceCase& row, std::ostream* out) {
    *out << row.name;
}

class FlushOrder : public ::testing::TestWithParam<TraceCase> {};

TEST_P(FlushOrder, FindsEachFlushMissingOrTooEarly) {
    EXPECT_EQ(flush_order::Check(GetParam().calls, "folder").size(), GetParam().problems);
}

// The row names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Traces, FlushOrder, ::testing::ValuesIn(kCases),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
