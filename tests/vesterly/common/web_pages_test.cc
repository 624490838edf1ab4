/*
 * Checks how the address of a web or help page is built and handed to the browser. A base address
 * comes from the WebSite setting or, failing that, from the help folder beside the program;
 * JoinWebPage then adds the page to it. Web addresses keep the page's query, while file addresses
 * are resolved against the files on disk. The tests with settings run in temporary folders with a
 * changed environment, and a small script takes the browser's place.
 */
#include "common/web_pages.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/at_exit.h"
#include "base/base_paths.h"
#include "base/files/file_util.h"
#include "base/files/scoped_temp_dir.h"
#include "base/path_service.h"
#include "Profile/ProfileService.h"
#include "tests/support/run_program.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/wait_until.h"

namespace {

base::FilePath In(const base::ScopedTempDir& dir, const std::string& rest) {
  return dir.GetPath().Append(std::string_view(rest));
}

TEST(WebPagesTest, JoinsPagesToTheBaseAddress) {
  // A program folder whose name needs escaping, with a page beside the help
  // folder that no page path may reach.
  base::ScopedTempDir top;
  ASSERT_TRUE(top.CreateUniqueTempDir());
  const std::string program = "\xE7\xA8\x8B\xE5\xBA\x8F #1";  // "程序 #1"
  for (const char* folder : {"/help/zixun", "/help/empty"})
    ASSERT_TRUE(base::CreateDirectory(In(top, program + folder)));
  for (const char* page : {"/help/index.html", "/help/help.html", "/help/zixun/index.html",
                           "/help/a b.html", "/secret.html"})
    ASSERT_TRUE(base::WriteFile(In(top, program + page), "<p/>"));
  const std::string base = GetDefaultWebSite(In(top, program));
  // Each byte of the UTF-8 name is escaped, the space becomes %20 and # becomes %23. The temporary
  // folder's own path is compared as it stands, so it must hold nothing that needs escaping.
  ASSERT_EQ(base, "file://" + top.GetPath().value() + "/%E7%A8%8B%E5%BA%8F%20%231/help/");

  // A web base is joined with exactly one slash and the page is not looked up. For a file base the
  // query and fragment are dropped and a folder stands for its index.html, so "/zixun/?c=vesterly"
  // becomes "zixun/index.html". A page that is missing or lies outside the help folder gives the
  // base's index.html, and an empty base gives an empty address.
  struct Case {
    std::string base;
    std::string page;
    std::string expected;
  } cases[] = {
      {"https://example.com", "help.html", "https://example.com/help.html"},
      {"https://example.com/", "/zixun/?c=vesterly", "https://example.com/zixun/?c=vesterly"},
      {"http://example.com/site//", "", "http://example.com/site/"},
      {base, "help.html", base + "help.html"},
      {base.substr(0, base.size() - 1), "/help.html", base + "help.html"},
      {base, "/zixun/?c=vesterly", base + "zixun/index.html"},
      {base, "zixun?c=1#top", base + "zixun/index.html"},
      {base, "help.html#top", base + "help.html"},
      {base, "./zixun/../a b.html", base + "a%20b.html"},
      {base, "", base + "index.html"},
      {base, "missing.html?c=1", base + "index.html"},
      {base, "empty/", base + "index.html"},  // a folder without a page
      {base, "../secret.html", base + "index.html"},
      {base, "../../../../" + top.GetPath().value() + "/" + program + "/secret.html",
       base + "index.html"},
      {base, "%2e%2e/secret.html", base + "index.html"},
      {"", "help.html", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base + " + " + c.page);
    EXPECT_EQ(JoinWebPage(c.base, c.page), c.expected);
  }
}

// Every page the program opens is shipped with it.
TEST(WebPagesTest, ShippedHelpPagesHoldEveryPage) {
  const base::FilePath program(TOLVANE_PROGRAM_DIR);
  const std::string base = GetDefaultWebSite(program);
  // Holds only if the program folder is an absolute path without characters that need escaping.
  ASSERT_EQ(base, "file://" + program.value() + "/help/");
  struct Case {
    const char* page;
    std::string expected;
  } cases[] = {
      {kWebPageHome, "index.html"},
      {kWebPageHelp, "help.html"},
      {kWebPageBugReport, "bugfree.html"},
      {kWebPageConsultation, "zixun/index.html"},
      {kWebPageDownload, "download.html"},
  };
  // GIO, which the desktop's opener hands file addresses to, finds each one.
  const bool haveGio = test_support::RunProgram({"gio", "version"}, nullptr,
                                                test_support::StandardError::kDiscard) == 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    const std::string address = JoinWebPage(base, c.page);
    // A page that is not there would come back as index.html, so getting its own address shows
    // that the file exists.
    EXPECT_EQ(address, base + c.expected);
    // Without a working gio only the addresses are compared.
    if (haveGio) {
      EXPECT_EQ(test_support::RunProgram({"gio", "info", address}, nullptr,
                                         test_support::StandardError::kDiscard),
                0);
    }
  }
}

// A program folder with "Config.ini" and a stand-in "xdg-open" on PATH that
// writes the address it gets into "opened".
class WebSiteTest : public testing::Test {
 protected:
  void SetUp() override {
    // This has to come before the setenv calls below, or it would clear the HOME and PATH they
    // set.
    environment_ = std::make_unique<test_support::ScopedUnsetEnvironment>(
        std::vector<std::string>{"HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "PATH", "PKEXEC_UID",
                                 "SUDO_UID"});
    ASSERT_TRUE(home_.CreateUniqueTempDir());
    ASSERT_TRUE(program_.CreateUniqueTempDir());
    setenv("HOME", home_.GetPath().value().c_str(), 1);
    // The temporary home comes first so that its "xdg-open" is found before an installed one. The
    // system folders stay because the script needs mv.
    setenv("PATH", (home_.GetPath().value() + ":/usr/bin:/bin").c_str(), 1);
    // Makes the temporary folder count as the program's own, which is where "Config.ini" and the
    // help pages are looked for.
    exe_override_ = std::make_unique<base::ScopedPathOverride>(base::DIR_EXE, program_.GetPath());
    const std::string opened = In(home_, "opened").value();
    base::FilePath tool = In(home_, "xdg-open");
    // The address goes to a temporary name first and is then renamed, so a test that sees "opened"
    // never reads half an address.
    ASSERT_TRUE(base::WriteFile(tool, "#!/bin/sh\nprintf '%s' \"$1\" > '" + opened + ".tmp'\nmv '" +
                                          opened + ".tmp' '" + opened + "'\n"));
    ASSERT_EQ(0, chmod(tool.value().c_str(), 0755));
  }
  void TearDown() override {
    // The override and the environment are undone here, while the temporary folders they refer to
    // still exist.
    exe_override_.reset();
    environment_.reset();
  }
  // The browser script may still be running when OpenWebPage returns, hence the wait. The file is
  // deleted afterwards so that a later call waits for a new one; if none appears, the result is
  // empty.
  std::string Opened() {
    base::FilePath path = In(home_, "opened");
    test_support::WaitUntil([&] { return base::PathExists(path); });
    std::string text;
    base::ReadFileToString(path, &text);
    base::DeleteFile(path);
    return text;
  }

  std::unique_ptr<test_support::ScopedUnsetEnvironment> environment_;
  base::ScopedTempDir home_;
  base::ScopedTempDir program_;
  std::unique_ptr<base::ScopedPathOverride> exe_override_;
};

// An https address or a file address without a host is used exactly as written, even with the
// scheme in capitals. An absent or empty value and the other forms listed give the shipped pages.
// No help folder is created here, so the address does not depend on its presence.
TEST_F(WebSiteTest, TheSettingChoosesTheSiteElseTheShippedPages) {
  const std::string shipped = "file://" + program_.GetPath().value() + "/help/";
  struct Case {
    const char* config;  // null: no "Config.ini"
    std::string expected;
  } cases[] = {
      {nullptr, shipped},
      {"[ProConfig]\nWizdMode=0\n", shipped},
      {"[ProConfig]\nWebSite=\n", shipped},
      {"[ProConfig]\nWebSite=https://www.example.com/\n", "https://www.example.com/"},
      {"[ProConfig]\nWebSite=FILE:///srv/site\n", "FILE:///srv/site"},
      {"[ProConfig]\nWebSite=javascript:alert(1)\n", shipped},
      {"[ProConfig]\nWebSite=--help\n", shipped},
      {"[ProConfig]\nWebSite=file://host/share\n", shipped},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.config ? c.config : "(no file)");
    base::FilePath config = program_.GetPath().Append(std::string_view("Config.ini"));
    // The previous round may have left or saved a file, which the case without one must not see.
    base::DeleteFile(config);
    if (c.config) {
      ASSERT_TRUE(base::WriteFile(config, c.config));
    }
    // Ends with each round and runs the exit callbacks registered during it, so the settings
    // singleton does not carry values over to the next case.
    base::ShadowingAtExitManager at_exit;
    ProfileService* profile = ProfileService::GetInstance();
    profile->Init();
    EXPECT_EQ(GetWebSite(), c.expected);
    // Saving comes after GetWebSite on purpose: falling back to the shipped pages must not add a
    // WebSite entry, and an empty or refused entry must stay in the file.
    profile->Save();
    std::string text;
    base::ReadFileToString(config, &text);
    // Written back only as the user wrote it.
    EXPECT_EQ(text.find("WebSite") != std::string::npos,
              c.config && std::string(c.config).find("WebSite") != std::string::npos);
  }
}

TEST_F(WebSiteTest, OpensThePageInTheBrowser) {
  ASSERT_TRUE(base::WriteFile(program_.GetPath().Append(std::string_view("Config.ini")),
                              "[ProConfig]\nWebSite=https://www.example.com\n"));
  base::ShadowingAtExitManager at_exit;
  ProfileService::GetInstance()->Init();
  // The setting has no slash at its end, so the join adds one, and the query is kept because this
  // is a web address.
  ASSERT_TRUE(OpenWebPage(kWebPageConsultation));
  EXPECT_EQ(Opened(), "https://www.example.com/zixun/?c=vesterly");
}

}  // namespace
