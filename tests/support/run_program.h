#ifndef TESTS_SUPPORT_RUN_PROGRAM_H_
#define TESTS_SUPPORT_RUN_PROGRAM_H_

#include <string>
#include <vector>

namespace test_support {

// kToOutput: standard error goes where standard output goes.
enum class StandardError { kInherit, kDiscard, kToOutput };

// Runs a program (looked up on PATH unless |argv[0]| has a slash) with its
// arguments and the current environment, without a shell. Returns its exit
// code, or -1 when it could not be started or did not exit normally; |out|
// (may be null) receives what it wrote to standard output.
int RunProgram(const std::vector<std::string>& argv, std::string* out,
               StandardError standardError = StandardError::kInherit);

// The same, but a program still running after |deadlineSeconds| is killed
// (the result is then -1): a program that hangs fails the test instead.
int RunProgramWithDeadline(const std::vector<std::string>& argv, std::string* out,
                           StandardError standardError, int deadlineSeconds);

}  // namespace test_support

#endif  // TESTS_SUPPORT_RUN_PROGRAM_H_
