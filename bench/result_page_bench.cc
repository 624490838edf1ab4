// The result page under load: a scan that reports FILES found files at once
// (no pacing). Each drain tick (at most 1000 files into the trees), the
// refresh tick that fills the list's page, a scroll of the list by a page and
// the switches between list and thumbnails are timed; the peak memory of the
// process is printed at the end.
//
//   result_page_bench SKIN_COPY_DIR PROGRAM_DIR [FILES]
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/files/file_path.h"
#include "base/files/file_util.h"
#include "base/strings/string_number_conversions.h"
#include "base/strings/utf_string_conversions.h"
#include "dui/FoundFileQueue.h"
#include "dui/ResultTreeModel.h"
#include "model/FileExtensionManager.h"
#include "model/PartitionerManager.h"
#include "model/RecoverFileInfo.h"
#include "model/ScanResultStore.h"
#include "tests/vesterly/dui/result_page_host.h"
#include "uibase/test/ui_driver.h"
#include "uibase/test/ui_test_env.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

long PeakMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

struct Stats {
  std::vector<double> samples;
  void Add(double ms) { samples.push_back(ms); }
  // |budget_ms|: also counts the samples above it, and where the first fell.
  void Print(const char* what, double budget_ms) {
    if (samples.empty()) {
      printf("%-34s n=0\n", what);
      return;
    }
    std::vector<double> sorted = samples;
    std::sort(sorted.begin(), sorted.end());
    size_t over = 0, first = 0;
    for (size_t i = samples.size(); i-- > 0;)
      if (samples[i] > budget_ms) {
        ++over;
        first = i;
      }
    printf("%-34s n=%zu  median %.3f ms  p99 %.3f ms  max %.3f ms  over %.0f ms: %zu", what,
           sorted.size(), sorted[sorted.size() / 2], sorted[sorted.size() * 99 / 100],
           sorted.back(), budget_ms, over);
    if (over)
      printf(" (first at #%zu)", first);
    printf("\n");
  }
};

template <typename F>
double Time(F&& f) {
  const auto t0 = Clock::now();
  f();
  return Ms(Clock::now() - t0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: result_page_bench SKIN_DIR PROGRAM_DIR [FILES]\n");
    return 2;
  }
  int files = 1000000;
  if (argc > 3 && !base::StringToInt(argv[3], &files))
    return 2;
  FileExtensionManager::GetInstance()->LoadFrom(
      base::FilePath(argv[2]).Append(std::string_view("data/Extension.dat")));
  // A copy of the program's skin, to which the host window's layout is added.
  const std::string skin = argv[1];
  base::WriteFile(base::FilePath(skin).Append(std::string_view("PageHost.xml")),
                  result_page_test::kHostLayout);
  uibase::test::UiTestEnvironment env(skin);
  result_page_test::PageHostWindow host;
  host.Create(nullptr, u"Result", uibase::WS_POPUP | uibase::WS_VISIBLE, 0);
  env.RunUntilIdle();
  ui::WizardModeResultWidget* page = host.page;
  if (!page) {
    fprintf(stderr, "the page was not built (PageHost.xml in %s?)\n", skin.c_str());
    return 1;
  }

  const char16_t* exts[] = {u"jpg", u"png", u"mp3", u"doc", u"pdf", u"mp4", u"zip", u""};
  PartitionerInfo volume;
  std::vector<RecoverFileInfo> found(files);
  ScanResultStore* store = ScanResultStore::GetInstance();
  for (int i = 0; i < files; ++i) {
    RecoverFileInfo& f = found[i];
    f.fileExt = exts[i % 8];
    f.fileName = u"file" + base::NumberToString16(i);
    f.fileFullPath = u"D:\\data\\";
    f.partitionName = u"D:";
    f.curDirectoryFileReferenceNumber = 64 + i % 5000;
    PathChainEntry e;
    e.parentRecord = 5;
    e.dirRecord = 64 + i % 5000;
    e.dirName = u"dir" + base::NumberToString16(i % 5000);
    f.pathChain.push_back(e);
    f.creationTime = 130000000000000000ull + (i % 3000) * 864000000000ull;
    f.dataSize = i;
    store->AddFile(&volume, &f);
    page->UpdateResultUI(&f);
  }
  page->ShowFirstResult();

  Stats drain, refresh;
  while (!FoundFileQueue::GetInstance()->empty()) {
    drain.Add(Time([&] { page->OnDrainTimer(); }));
    if (drain.samples.size() % 100 == 0)
      refresh.Add(Time([&] { page->OnRefreshTimer(); env.RunUntilIdle(); }));
  }
  page->OnScanFinished();
  drain.Print("drain tick (1000 files)", 50);
  refresh.Print("refresh tick (page of the list)", 50);
  printf("type tree root: %s\n",
         base::UTF16ToUTF8(page->tree(0)->GetItemText(page->tree_model()->TypeRoot())).c_str());

  uibase::test::UiDriver driver(host.GetPaintManager());
  auto* list = driver.FindAs<ui::DisplayListUI>(u"listFile", u"DisplayListUI");
  Stats scroll, toThumbs, toList;
  for (int i = 0; i < 200; ++i) {
    scroll.Add(Time([&] {
      list->PageDown();
      const uibase::SIZE pos = list->GetScrollPos(), range = list->GetScrollRange();
      page->OnScrollEnd(0, pos.cy, range.cy, list->GetVisibleRowCount());
      env.RunUntilIdle();
    }));
  }
  for (int i = 0; i < 20; ++i) {
    toThumbs.Add(Time([&] { page->OnShowThumbnails(); env.RunUntilIdle(); }));
    toList.Add(Time([&] { page->OnShowList(); env.RunUntilIdle(); }));
  }
  scroll.Print("list page down (with loading)", 16);
  toThumbs.Print("switch to thumbnails", 16);
  toList.Print("switch to list", 16);
  printf("rows %d, tiles loaded %d\n", page->list_loaded(), page->thumb_loaded());
  double selectAll = Time([&] { page->SetSelectAll(true); });
  printf("select all of %d files: %.1f ms\n", files, selectAll);
  printf("peak memory: %ld MiB\n", PeakMiB());
  // The thumbnail worker reads the found files, which go before the window.
  page->thumb_delegate()->Stop();
  uibase::DestroyWindow(host.GetHWND());
  return 0;
}
