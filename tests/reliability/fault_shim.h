#pragma once

// How the tests steer the fault-injection library that they preload into the writer.
// Nothing is counted until the writer arms the library, so only the calls of the write
// itself are numbered, never those of start-up.
namespace fault_shim {

// Name of the call to fail, as listed by the trace (e.g. "pwrite", "rename").
inline constexpr const char* kCallVariable = "VRU_FAULT_CALL";
// Which call of that name to fail, counting from 1.
inline constexpr const char* kNthVariable = "VRU_FAULT_NTH";
// The error number the failed call reports (e.g. 5 for EIO).
inline constexpr const char* kErrnoVariable = "VRU_FAULT_ERRNO";
// "fail" (the default) makes the call fail; "kill" kills the process just before it;
// "skip" (for fsync and fdatasync) reports success without making the call, as a writer
// that never made it would, and leaves it out of the trace.
inline constexpr const char* kActionVariable = "VRU_FAULT_ACTION";
// A file that receives one line per intercepted call while armed: "<name> <argument>",
// the argument being the last part of the path named or of the descriptor's path.
inline constexpr const char* kTraceVariable = "VRU_FAULT_TRACE";

// Symbols the writer looks up at run time; absent when the library is not preloaded.
inline constexpr const char* kArmSymbol = "vru_fault_arm";
inline constexpr const char* kDisarmSymbol = "vru_fault_disarm";
inline constexpr const char* kInjectedSymbol = "vru_fault_injected";

} // namespace fault_shim
