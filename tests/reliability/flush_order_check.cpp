// Judges a trace of one write's calls (VRU_FAULT_TRACE of the fault library) by the flush
// order of flush_order.h, for the power-loss test, which drives the writer from Python.
//
//   flush_order_check <trace> <folder>   folder: the last part of the written file's folder
//
// Prints each problem on a line of its own; exit status 0 where there is none, 1 otherwise.
#include "flush_order.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: flush_order_check <trace> <folder>\n");
        return 2;
    }
    const std::vector<flush_order::TracedCall> calls = flush_order::ReadTrace(argv[1]);
    if (calls.empty()) {
        std::printf("the trace holds no call\n");
        return 1;
    }
    const std::vector<std::string> problems = flush_order::Check(calls, argv[2]);
    for (const std::string& problem : problems)
        std::printf("%s\n", problem.c_str());
    return problems.empty() ? 0 : 1;
}
