#include "platform/profile_ini.h"

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/files/scoped_temp_dir.h"

namespace {

class ProfileIniTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_.CreateUniqueTempDir());
    dir_ = temp_.GetPath().value();
    file_ = base::FilePath(dir_ + "/Config.ini");
  }
  void Put(const std::string& content) {
    std::ofstream(file_.value(), std::ios::binary) << content;
  }
  std::string Get() {
    std::ifstream in(file_.value(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  std::vector<std::string> Entries() {
    std::vector<std::string> names;
    DIR* d = opendir(dir_.c_str());
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    closedir(d);
    return names;
  }
  base::ScopedTempDir temp_;
  std::string dir_;
  base::FilePath file_;
};

const char kSample[] =
    "; settings\r\n"
    "[Other]\r\n"
    "WizdMode=7\r\n"
    "\r\n"
    "[proconfig]\r\n"
    "  wizdmode = 0  \r\n"
    "RestoreCachePath=\"/home/u/My Files\"\r\n"
    "ExitPrompt=abc\r\n"
    "Negative=-12x\r\n"
    "Empty=\r\n"
    "; WizdMode=9\r\n";

TEST_F(ProfileIniTest, ReadsStringsAndIntegers) {
  Put(kSample);
  struct Case {
    const char16_t* section;
    const char16_t* key;
    const char16_t* text;  // string read with default "def"
    int number;            // integer read with default -1
  } cases[] = {
      {u"ProConfig", u"WizdMode", u"0", 0},      // names match in any case
      {u"Other", u"WizdMode", u"7", 7},          // first section with the key
      {u"ProConfig", u"RestoreCachePath", u"/home/u/My Files", 0},
      {u"ProConfig", u"ExitPrompt", u"abc", 0},  // not a number reads 0
      {u"ProConfig", u"Negative", u"-12x", -12}, // leading digits count
      {u"ProConfig", u"Empty", u"", -1},
      {u"ProConfig", u"Missing", u"def", -1},
      {u"NoSuch", u"WizdMode", u"def", -1},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << index++);
    EXPECT_EQ(plat::GetPrivateProfileString(c.section, c.key, u"def", file_), c.text);
    EXPECT_EQ(plat::GetPrivateProfileInt(c.section, c.key, -1, file_), c.number);
  }
}

TEST_F(ProfileIniTest, MissingFileGivesDefaults) {
  EXPECT_EQ(plat::GetPrivateProfileString(u"ProConfig", u"WizdMode", u"d", file_), u"d");
  EXPECT_EQ(plat::GetPrivateProfileInt(u"ProConfig", u"WizdMode", 5, file_), 5);
}

TEST_F(ProfileIniTest, WriteKeepsEveryOtherLine) {
  struct Case {
    const char* before;
    const char16_t* section;
    const char16_t* key;
    const char16_t* value;
    const char* after;
  } cases[] = {
      // replaces the key in place, keeps comments, blank lines and line ends
      {"; c\r\n[A]\r\nx=1\r\n\r\n[ProConfig]\r\nWizdMode=1\r\nFristRun=0\r\n",
       u"proconfig", u"wizdmode", u"0",
       "; c\r\n[A]\r\nx=1\r\n\r\n[ProConfig]\r\nwizdmode=0\r\nFristRun=0\r\n"},
      // a new key goes after the last line of its section, before blank lines
      {"[ProConfig]\nWizdMode=1\n\n[B]\ny=2\n", u"ProConfig", u"FristRun", u"1",
       "[ProConfig]\nWizdMode=1\nFristRun=1\n\n[B]\ny=2\n"},
      // a missing section is added at the end, also without a final line end
      {"[B]\ny=2", u"ProConfig", u"ExitPrompt", u"1",
       "[B]\ny=2\n[ProConfig]\nExitPrompt=1\n"},
      // a commented key is not the key
      {"[P]\n;k=1\n", u"P", u"k", u"2", "[P]\n;k=1\nk=2\n"},
      // no file at all
      {nullptr, u"ProConfig", u"RestoreCachePath", u"/tmp/\u6062\u590d",
       "[ProConfig]\nRestoreCachePath=/tmp/\xE6\x81\xA2\xE5\xA4\x8D\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.after);
    unlink(file_.value().c_str());
    if (c.before) Put(c.before);
    ASSERT_TRUE(plat::WritePrivateProfileString(c.section, c.key, c.value, file_));
    EXPECT_EQ(Get(), c.after);
    EXPECT_EQ(plat::GetPrivateProfileString(c.section, c.key, u"", file_), c.value);
    EXPECT_EQ(Entries(), std::vector<std::string>{"Config.ini"});  // no temporary left
  }
}

TEST_F(ProfileIniTest, WriteRefusesWhatItCannotRead) {
  // A folder in place of the file cannot be read, so it is not replaced.
  ASSERT_EQ(mkdir(file_.value().c_str(), 0755), 0);
  EXPECT_FALSE(plat::WritePrivateProfileString(u"S", u"k", u"v", file_));
  ASSERT_EQ(rmdir(file_.value().c_str()), 0);
}

TEST_F(ProfileIniTest, WriteRefusesAnEmptySectionOrKey) {
  const std::string before = "[S]\nk=1\n";
  struct Case {
    const char16_t* section;
    const char16_t* key;
  } const cases[] = {{u"", u"k"}, {u"  ", u"k"}, {u"S", u""}, {u"S", u" "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(&c - cases);
    Put(before);
    EXPECT_FALSE(plat::WritePrivateProfileString(c.section, c.key, u"v", file_));
    EXPECT_EQ(Get(), before);
  }
}

}  // namespace
