// Export and import of result files through the library's file dialogs.
#include "dui/ScanResultDialogs.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "base/files/file_util.h"
#include "common/DatLibFile.h"
#include "Profile/ProfileService.h"
#include "model/PartitionerManager.h"
#include "model/RecoverFileInfo.h"
#include "model/ScanResultStore.h"
#include "tests/support/result_file_text.h"
#include "tests/vesterly/dui/dialog_test_env.h"
#include "model/ContentCipher.h"
#include "uibase/control.h"

namespace {

using dialog_test::DialogTestEnv;
using uibase::test::UiDriver;

// Fixture with one volume and one found record in the shared result store, which is what an export
// writes out. The dialogs run inside ExportScanResult and ImportScanResult, so each test first
// queues what is to be done in the window and then makes the call that opens it.
class ScanResultDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    volume_.SetName(u"D:");
    volume_.SetRootPath(u"D:\\");
    file_.fileName = u"报告.docx";
    file_.fileFullPath = u"D:\\文档\\报告.docx";
    ScanResultStore::GetInstance()->AddFile(&volume_, &file_);
  }
  // The store outlives the test; file_ does not.
  void TearDown() override {
    ScanResultStore::GetInstance()->Clear();
    ScanResultStore::GetInstance()->ClearChecked();
  }
  base::FilePath Path(const char* name) const {
    return env_.Temp().Append(std::string_view(name));
  }
  // Types |name| into the open dialog (in the temp folder) and confirms.
  void TypeName(const char* name) {
    // Worked out here and captured by value, because the action runs in a later call, after
    // TypeName has returned and |name| may be gone.
    const base::string16 typed = Path(name).AsUTF16();
    DialogTestEnv::ActOnActiveWindow([typed](UiDriver& d) {
      d.Find(u"editName")->SetText(typed);
      d.Click(u"btnOk");
    });
  }

  // Imports |name| (in the temp folder) through the open dialog, answering
  // the message box it shows, whose text goes to |told| (its shot saved as
  // |shot| when given); |calls| counts the files handed over.
  bool ImportTold(const char* name, base::string16* told, int* calls,
                  const char* shot = nullptr) {
    // The actions below may capture by reference, unlike in TypeName, since ImportScanResult is
    // called in this same function and they run before it returns.
    const base::string16 typed = Path(name).AsUTF16();
    DialogTestEnv::ActOnActiveWindow([&](UiDriver& d) {
      d.Find(u"editName")->SetText(typed);
      d.Click(u"btnOk");
      // Queued from inside the first action, once the name is confirmed, so that it meets the
      // message box and not the file dialog.
      DialogTestEnv::ActOnActiveWindow(
          [&](UiDriver& box) {
            *told = box.Find(u"labText")->GetText();
            if (shot)
              DialogTestEnv::SaveShot(box, shot);
            box.Click(u"btnOk");
          },
          u"labText");
    });
    // The result is passed on unchanged. False does not mean that nothing was handed over: a test
    // below gets false together with one call.
    return ImportScanResult(nullptr, [&](PartitionerInfo*, RecoverFileInfo* file) {
      // The callback becomes the owner of the record it is given, so it has to be put in a smart
      // pointer at once.
      imported_.emplace_back(file);
      ++*calls;
    });
  }

  // Declared first, so the temp folder and the test windows exist before the records below and
  // outlast them.
  DialogTestEnv env_;
  PartitionerInfo volume_;
  RecoverFileInfo file_;
  std::vector<std::unique_ptr<RecoverFileInfo>> imported_;
};

TEST_F(ScanResultDialogsTest, ExportThenImportGivesTheFileBack) {
  TypeName("scan");
  ASSERT_TRUE(ExportScanResult(nullptr));
  // The name was typed without an extension, so "scan" has to end up on disk as "scan.KZT".
  ASSERT_TRUE(base::PathExists(Path("scan.KZT")));

  std::vector<base::string16> volumes;
  DialogTestEnv::ActOnActiveWindow([&](UiDriver& d) {
    EXPECT_EQ(d.Find(u"labFilter")->GetText(), u"Tolvane文件(*.KZT)");
    d.Find(u"editFolder")->SetText(env_.Temp().AsUTF16());
    // Enter goes to the control with the focus. In the folder box it must move to the typed folder
    // and leave the dialog open, as the next steps still use it.
    d.Find(u"editFolder")->SetFocus();
    d.Key(uibase::VK_RETURN);
    d.Find(u"editName")->SetText(u"scan.KZT");
    DialogTestEnv::SaveShot(d, "import_scan_result");
    d.Click(u"btnOk");
  });
  EXPECT_TRUE(ImportScanResult(nullptr, [&](PartitionerInfo* volume, RecoverFileInfo* file) {
    imported_.emplace_back(file);
    // The name is copied during the call; the volume pointer is not kept past it.
    volumes.push_back(volume->GetName());
  }));
  ASSERT_EQ(imported_.size(), 1u);
  EXPECT_EQ(imported_[0]->fileName, u"报告.docx");
  EXPECT_EQ(volumes, std::vector<base::string16>{u"D:"});
}

// Both answers are tried on the same file. Keeping must come first, because replacing destroys the
// "keep me" text that the check of the first pass relies on.
TEST_F(ScanResultDialogsTest, ExportAsksBeforeReplacingAFile) {
  ASSERT_TRUE(base::WriteFile(Path("old.KZT"), std::string("keep me")));
  struct Case {
    const char16_t* answer;
    bool result;
    bool kept;
  } cases[] = {{u"btnKeep", false, true}, {u"btnReplace", true, false}};
  for (const Case& c : cases) {
    // Typed as "old" while the file on disk is "old.KZT", so the question only appears if the name
    // is completed before the dialog looks for an existing file.
    const base::string16 typed = Path("old").AsUTF16();
    DialogTestEnv::ActOnActiveWindow([&](UiDriver& d) {
      d.Find(u"editName")->SetText(typed);
      d.Click(u"btnOk");
      // The question is a row within the same dialog, not a box of its own, so no second action is
      // queued for it.
      ASSERT_TRUE(d.Find(u"rowReplace")->IsVisible());
      DialogTestEnv::SaveShot(d, "export_scan_result_replace");
      const bool keep = c.kept;
      d.Click(c.answer);  // replacing closes the dialog
      // Refusing to replace leaves the dialog open for another name. It has to be cancelled, or
      // ExportScanResult would not return; that cancel is what gives false.
      if (keep)
        d.Click(u"btnCancel");
    });
    EXPECT_EQ(ExportScanResult(nullptr), c.result);
    std::string content;
    ASSERT_TRUE(base::ReadFileToString(Path("old.KZT"), &content));
    EXPECT_EQ(content == "keep me", c.kept);
  }
}

// Cancelling the export and closing the import with its close button both give false, and closing
// hands no record to the callback.
TEST_F(ScanResultDialogsTest, CancelAndUnreadableFilesGiveFalse) {
  DialogTestEnv::ActOnActiveWindow([](UiDriver& d) { d.Click(u"btnCancel"); });
  EXPECT_FALSE(ExportScanResult(nullptr));

  ASSERT_TRUE(base::WriteFile(Path("broken.KZT"), std::string("not a result file")));
  int calls = 0;
  const ImportedFileCallback count = [&](PartitionerInfo*, RecoverFileInfo* file) {
    imported_.emplace_back(file);
    ++calls;
  };
  DialogTestEnv::ActOnActiveWindow([](UiDriver& d) { d.Click(u"btnClose"); });
  EXPECT_FALSE(ImportScanResult(nullptr, count));
  EXPECT_EQ(calls, 0);
}

TEST_F(ScanResultDialogsTest, NoResultFileIsSavedWhileItsKeyIsNotKept) {
  // A damaged key file that cannot be moved aside: the key drawn instead is
  // in memory only.
  const base::FilePath user = Path("user");
  const base::FilePath data = user.Append(std::string_view("data"));
  ASSERT_TRUE(base::CreateDirectory(data));
  ASSERT_TRUE(base::WriteFile(data.Append(std::string_view("locales.dat")), "damaged"));
  // Takes every name the damaged file could be moved to: i = 0 gives "locales.dat.bad", 1 to 99
  // give "locales.dat.bad1" to "locales.dat.bad99", 100 names in all.
  for (int i = 0; i < 100; ++i)
    ASSERT_TRUE(base::WriteFile(
        data.Append("locales.dat.bad" + (i ? std::to_string(i) : std::string())), "x"));
  ContentCipher::Get()->LoadOrCreateKeyFile(user);
  ASSERT_TRUE(ContentCipher::Get()->HasKey());
  // The case under test needs both: a key to encrypt with, and no copy of it on disk. Without
  // these checks the refusal below could have another cause.
  ASSERT_FALSE(ContentCipher::Get()->KeySaved());
  base::string16 told;
  const base::string16 typed = Path("unkept").AsUTF16();
  // The refusal is told after a name has been confirmed, so the box is handled by a second action
  // queued from the first.
  DialogTestEnv::ActOnActiveWindow([&](UiDriver& d) {
    d.Find(u"editName")->SetText(typed);
    d.Click(u"btnOk");
    DialogTestEnv::ActOnActiveWindow(
        [&](UiDriver& box) {
          told = box.Find(u"labText")->GetText();
          DialogTestEnv::SaveShot(box, "export_key_not_kept");
          box.Click(u"btnOk");
        },
        u"labText");
  });
  EXPECT_FALSE(ExportScanResult(nullptr));
  EXPECT_EQ(told, u"密钥文件无法保存，导出的数据以后将无法读取，未导出数据!");
  EXPECT_FALSE(base::PathExists(Path("unkept.KZT")));
  // A key that is kept again lets it be saved.
  ASSERT_TRUE(base::CreateDirectory(Path("other user")));
  // An empty folder has no damaged file in the way, so a new key can be written there. The cipher
  // is shared, so this also ends the unsaved state for whatever runs next.
  ContentCipher::Get()->LoadOrCreateKeyFile(Path("other user"));
  ASSERT_TRUE(ContentCipher::Get()->KeySaved());
  TypeName("kept");
  EXPECT_TRUE(ExportScanResult(nullptr));
}

TEST_F(ScanResultDialogsTest, AResultFileThatListsNoFileIsTold) {
  // Drops the record added by SetUp, so the export writes a valid file with no records. Exporting
  // it succeeds; it is the import that turns it down.
  ScanResultStore::GetInstance()->Clear();
  TypeName("nothing");
  ASSERT_TRUE(ExportScanResult(nullptr));
  base::string16 told;
  int calls = 0;
  EXPECT_FALSE(ImportTold("nothing.KZT", &told, &calls));
  EXPECT_EQ(told, u"该文件中没有任何文件记录，没有导入数据!");
  EXPECT_EQ(calls, 0);
}

// Content of the wrong kind and a file of zero bytes must give the same message, with no record
// handed over.
TEST_F(ScanResultDialogsTest, AFileThatCannotBeReadIsToldAndGivesFalse) {
  struct Case {
    const char* name;
    std::string content;
  } cases[] = {{"text.KZT", "not a result file"}, {"empty.KZT", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(base::WriteFile(Path(c.name), c.content));
    base::string16 told;
    int calls = 0;
    EXPECT_FALSE(ImportTold(c.name, &told, &calls, "import_unreadable"));
    EXPECT_EQ(told, u"无法读取该文件，文件无效或已损坏!");
    EXPECT_EQ(calls, 0);
  }
}

TEST_F(ScanResultDialogsTest, FilesWhoseDataCannotBeReadAreListedAndTold) {
  const base::FilePath data =
      ProfileService::GetInstance()->GetCacheFolder().Append(std::string_view("rkdata7.dat"));
  // Only the folder is made, not the data file in it, which gives the first pass its missing file.
  ASSERT_TRUE(base::CreateDirectory(data.DirName()));
  const std::string xml = test_support::OneFileResultXml("rkdata7.dat", "x.txt", 28, 10);
  DatLibWriteRecord record;
  // The record points at the bytes of |xml|, which must stay alive and unchanged until the file is
  // encoded.
  record.payload = xml.data();
  record.length = static_cast<uint32_t>(xml.size());
  ASSERT_TRUE(DatLibEncodeFile(Path("data.KZT"), record));
  // The missing case must run first, as the second pass creates a FIFO at that path.
  for (const bool fifo : {false, true}) {
    SCOPED_TRACE(fifo ? "a FIFO" : "missing");
    int held = -1;
    if (fifo) {
      ASSERT_EQ(0, mkfifo(data.value().c_str(), 0600));
      // Held open both ways, so that an open that would wait cannot hang the test.
      held = open(data.value().c_str(), O_RDWR | O_NONBLOCK);
      ASSERT_GE(held, 0);
    }
    base::string16 told;
    int calls = 0;
    EXPECT_FALSE(ImportTold("data.KZT", &told, &calls, fifo ? nullptr : "import_data_unreadable"));
    // With why.
    const ContentError why = fifo ? ContentError::kDataFileUnreadable : ContentError::kNoDataFile;
    EXPECT_EQ(told, u"无法读取导入文件的数据(" + base::string16(ContentErrorText(why)) +
                        u")，这些文件无法预览和恢复!");
    // The record is still handed over although its data cannot be read and the import gives false:
    // the file is listed, but cannot be previewed or recovered.
    EXPECT_EQ(calls, 1);
    if (held >= 0)
      close(held);
  }
}

TEST_F(ScanResultDialogsTest, ItemsLeftOutAndLongVolumeNamesAreTold) {
  struct Case {
    const char* name;
    std::string xml;
    base::string16 told;
    int calls;
  };
  // The first file has three items: "a.txt", one without a name element and one with an empty
  // name. So one call is made and two are reported as left out. The second has a volume name of
  // 256 characters, one over the limit, which refuses the whole file, its properly named item
  // included.
  const Case cases[] = {
      {"nameless.KZT",
       "<Record RecordCount=\"3\" DiskPart=\"D:\"><RecordItem><fileName>a.txt</fileName>"
       "</RecordItem><RecordItem/><RecordItem><fileName></fileName></RecordItem></Record>",
       u"导入数据完成!2个文件没有文件名，未导入。", 1},
      {"long.KZT",
       "<Record RecordCount=\"1\" DiskPart=\"" + std::string(kMaxResultVolumeName + 1, 'D') +
           "\"><RecordItem><fileName>a.txt</fileName></RecordItem></Record>",
       u"无法导入该文件：其中的分区名超过255个字符，文件无效!", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DatLibWriteRecord record;
    record.payload = c.xml.data();
    record.length = static_cast<uint32_t>(c.xml.size());
    ASSERT_TRUE(DatLibEncodeFile(Path(c.name), record));
    base::string16 told;
    int calls = 0;
    EXPECT_FALSE(ImportTold(c.name, &told, &calls));
    EXPECT_EQ(told, c.told);
    EXPECT_EQ(calls, c.calls);
  }
}

TEST_F(ScanResultDialogsTest, ImportIsRefusedWhileAScanRuns) {
  bool dialogOpened = false;
  DialogTestEnv::ActOnActiveWindow([&](UiDriver& d) {
    // Only the file dialog has "listFiles", so finding it here would mean that the dialog opened
    // in spite of the running scan.
    dialogOpened = d.Find(u"listFiles") != nullptr;
    EXPECT_EQ(d.Find(u"labText")->GetText(), u"正在扫描，请先停止扫描再导入数据。");
    DialogTestEnv::SaveShot(d, "import_refused_while_scanning");
    d.Click(u"btnOk");
  });
  // The last argument says that a scan is running. The message box then takes the place of the
  // file dialog.
  EXPECT_FALSE(ImportScanResult(nullptr, [](PartitionerInfo*, RecoverFileInfo*) {}, true));
  EXPECT_FALSE(dialogOpened);
}

}  // namespace
