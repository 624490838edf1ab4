// The checks are tested in their debug form whatever the build type.
#undef TOLVANE_DCHECK_ON
// Set ahead of the include so that conditional code in base/logging.h sees 1.
// DcheckLogsTheExpressionAndGoesOn depends on it, as it expects failed checks to be evaluated and
// logged.
#define TOLVANE_DCHECK_ON 1
#include "base/logging.h"

#include <unistd.h>

#include <cstdio>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "base/files/file_util.h"
#include "base/files/scoped_temp_dir.h"

namespace {

// Gives each test its own log file in a fresh temporary directory. The log path and the minimum
// level are settings of the whole process, so TearDown puts them back for the tests that follow.
class LoggingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.CreateUniqueTempDir());
    log_ = dir_.GetPath().Append("debug.log");
    logging::SetLogFilePath(log_);
    logging::SetMinLogLevel(logging::LOG_INFO);
  }
  void TearDown() override {
    // An empty path selects the default file again, the behaviour that LoggingDefaultsTest checks.
    logging::SetLogFilePath(base::FilePath());
    logging::SetMinLogLevel(logging::LOG_INFO);
  }
  std::string LogText() {
    std::string text;
    // The result is ignored, so a missing log reads as empty text and the searches in it find
    // nothing.
    base::ReadFileToString(log_, &text);
    return text;
  }

  base::ScopedTempDir dir_;
  base::FilePath log_;
};

// Runs |body| with stderr sent to a file; returns what was written there.
template <typename Body>
std::string CaptureStderr(const base::FilePath& file, Body body) {
  // Text still buffered from before must go out to the real stderr, or it would end up in the
  // capture file.
  fflush(stderr);
  int saved = dup(STDERR_FILENO);
  FILE* f = fopen(file.value().c_str(), "w");
  // Swapping the descriptor rather than the FILE catches both stdio output and direct writes to
  // descriptor 2.
  dup2(fileno(f), STDERR_FILENO);
  body();
  // Must come before the descriptor is restored; otherwise buffered output of the body would miss
  // the file.
  fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
  fclose(f);
  std::string text;
  base::ReadFileToString(file, &text);
  return text;
}

TEST_F(LoggingTest, LineFormatAndAppend) {
  ASSERT_TRUE(base::WriteFile(log_, "earlier line\n"));
  LOG(INFO) << "first " << 42;
  LOG(WARNING) << "second";
  const std::string text = LogText();
  const std::regex line(
      R"(\[\d{4}/\d{6}\.\d{3}:(INFO|WARNING|ERROR):logging_unittest\.cc\(\d+\)\] .*\n)");
  std::smatch m;
  ASSERT_TRUE(text.rfind("earlier line\n", 0) == 0) << text;
  // The line written beforehand is 13 characters long with its newline. That it is still at the
  // start shows that the log is appended to and not truncated.
  std::string rest = text.substr(13);
  std::vector<std::string> lines;
  for (std::sregex_iterator it(rest.begin(), rest.end(), line), end; it != end; ++it)
    lines.push_back(it->str());
  ASSERT_EQ(lines.size(), 2u) << text;
  EXPECT_NE(lines[0].find(":INFO:"), std::string::npos);
  EXPECT_TRUE(lines[0].ends_with("] first 42\n")) << lines[0];
  EXPECT_NE(lines[1].find(":WARNING:"), std::string::npos);
  // The matched lines together make up all the new text, so nothing stands between or after them.
  EXPECT_EQ(lines[0].size() + lines[1].size(), rest.size());
}

TEST_F(LoggingTest, ErrorsAlsoGoToStderrOthersDoNot) {
  const std::string err = CaptureStderr(dir_.GetPath().Append("stderr.txt"), [] {
    LOG(INFO) << "quiet info";
    LOG(WARNING) << "quiet warning";
    LOG(ERROR) << "loud error";
  });
  EXPECT_EQ(err.find("quiet"), std::string::npos) << err;
  EXPECT_NE(err.find(":ERROR:logging_unittest.cc("), std::string::npos) << err;
  EXPECT_NE(err.find("] loud error\n"), std::string::npos) << err;
  EXPECT_NE(LogText().find("loud error"), std::string::npos);
}

TEST_F(LoggingTest, MinimumLevelFilters) {
  struct Case {
    int min_level;
    bool info, warning, error;
  };
  const Case cases[] = {
      {logging::LOG_INFO, true, true, true},
      {logging::LOG_WARNING, false, true, true},
      {logging::LOG_ERROR, false, false, true},
  };
  for (const Case& c : cases) {
    base::DeleteFile(log_);
    // Deleting removes only the name. A logger that kept the file open would go on writing to the
    // unlinked file, and LogText would find nothing at the path.
    logging::CloseLogFile();
    logging::SetMinLogLevel(c.min_level);
    // The capture is not examined here; it keeps the error lines out of the test's own output.
    CaptureStderr(dir_.GetPath().Append("stderr.txt"), [] {
      LOG(INFO) << "i-line";
      LOG(WARNING) << "w-line";
      LOG(ERROR) << "e-line";
    });
    const std::string text = LogText();
    EXPECT_EQ(text.find("i-line") != std::string::npos, c.info) << c.min_level;
    EXPECT_EQ(text.find("w-line") != std::string::npos, c.warning) << c.min_level;
    EXPECT_EQ(text.find("e-line") != std::string::npos, c.error) << c.min_level;
  }
}

TEST_F(LoggingTest, DcheckLogsTheExpressionAndGoesOn) {
  int evaluated = 0;
  auto check = [&](bool v) {
    ++evaluated;
    return v;
  };
  // The variable's name matters: the check logs its expression as source text, and the search
  // below looks for that spelling.
  void* recoverController = nullptr;
  CaptureStderr(dir_.GetPath().Append("stderr.txt"), [&] {
    DCHECK(check(true));
    DCHECK(recoverController);
    DCHECK(check(false)) << "extra";
  });
  // Each check evaluates its condition once: one call for check(true) and one for check(false).
  // The pointer check does not touch the counter.
  EXPECT_EQ(evaluated, 2);
  const std::string text = LogText();
  EXPECT_NE(text.find(":ERROR:logging_unittest.cc("), std::string::npos) << text;
  EXPECT_NE(text.find("] Check failed: recoverController. \n"), std::string::npos) << text;
  EXPECT_NE(text.find("] Check failed: check(false). extra\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("check(true)"), std::string::npos) << text;
}

TEST_F(LoggingTest, LogIfWritesOnlyWhenTheConditionHolds) {
  LOG_IF(INFO, 1 + 1 == 3) << "never";
  LOG_IF(INFO, 1 + 1 == 2) << "always";
  const std::string text = LogText();
  EXPECT_EQ(text.find("never"), std::string::npos);
  EXPECT_NE(text.find("always"), std::string::npos);
}

TEST(LoggingDefaultsTest, DefaultLogFileIsDebugLogBesideTheProgram) {
  logging::SetLogFilePath(base::FilePath());
  char buf[4096];
  // readlink adds no terminating zero, so the string below is built from the returned length n.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
  ASSERT_GT(n, 0);
  base::FilePath exe(std::string(buf, n));
  EXPECT_EQ(logging::GetLogFilePath(), exe.DirName().Append("debug.log"));
}

}  // namespace
