// Result views under load: the result trees fed 1,000,000 found files in
// batches of 1000 (as the result page's drain tick does), and the result list
// holding 1,000,000 rows loaded in pages, scrolled a page at a time.
//
//   result_views_bench [FILES] [ROWS]
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "base/strings/string_number_conversions.h"
#include "dui/DisplayListUI.h"
#include "dui/ResultTreeModel.h"
#include "uibase/list.h"
#include "uibase/test/ui_driver.h"
#include "uibase/test/ui_test_env.h"
#include "uibase/window_impl_base.h"

namespace {

using Clock = std::chrono::steady_clock;

// The floating-point duration keeps fractions, so a step of 250 microseconds reads 0.25, not 0.
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Linux gives ru_maxrss in KiB, hence the division. It is the high-water mark of the whole process
// and never falls, so the figure printed after the list run also covers the trees before it.
long PeakMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

struct Stats {
  std::vector<double> samples;
  void Add(double ms) { samples.push_back(ms); }
  // Sorts the samples in place, which loses their order in time, then reads the percentiles by
  // index: of 1000 samples, the median is number 500 and p99 is number 990, counted from 0.
  void Print(const char* what) {
    std::sort(samples.begin(), samples.end());
    double total = 0;
    for (double s : samples)
      total += s;
    printf("%-36s n=%zu  median %.3f ms  p99 %.3f ms  max %.3f ms  total %.1f ms\n", what,
           samples.size(), samples[samples.size() / 2], samples[samples.size() * 99 / 100],
           samples.back(), total);
  }
};

void BenchTrees(int files) {
  KUIMulStatusTree types, dates, folders;
  ResultTreeModel model;
  model.InitDateTree(&dates);
  model.SetFolderTree(&folders);
  model.InitTypeTree(&types);
  // Runs parallel to categories below: one index picks from both, so e = 3 gives mp3 in category
  // 2. Both need 16 entries to match the next() % 16 that draws the index.
  const char16_t* exts[] = {u"jpg", u"png", u"gif", u"mp3", u"wav", u"doc", u"docx", u"pdf",
                            u"txt", u"mp4", u"avi", u"zip", u"rar", u"dat", u"tmp", u".unknow"};
  const int categories[] = {1, 1, 1, 2, 2, 3, 3, 3, 3, 4, 4, 5, 5, 6, 6, 6};
  Stats batches;
  // The fixed seed repeats the same sequence of draws in each run, which keeps timings comparable.
  std::mt19937 random(12345);
  auto next = [&random] { return static_cast<uint32_t>(random()); };
  // The inner loop advances done, so the last batch may be short: 2500 files give batches of 1000,
  // 1000 and 500. Drawing the random values and building the chains is part of the time measured.
  for (int done = 0; done < files;) {
    const auto start = Clock::now();
    for (int i = 0; i < 1000 && done < files; ++i, ++done) {
      const int e = next() % 16;
      model.AddType(categories[e], exts[e]);
      model.AddDate(2010 + next() % 15, 1 + next() % 12, 1 + next() % 28);
      // About 50,000 folders, three levels deep, on two volumes.
      const uint32_t top = 100 + next() % 50, mid = 1000 + next() % 1000, leaf = 100000 + next() % 50000;
      // The entries link up by number: the first field of each repeats the third field of the one
      // before. The ranges (100 to 149, 1000 to 1999, 100000 to 149999) don't overlap, so a number
      // never occurs on two levels.
      std::vector<PathChainEntry> chain(3);
      chain[0] = {5, u"", top, u"top" + base::NumberToString16(top)};
      chain[1] = {top, u"", mid, u"mid" + base::NumberToString16(mid)};
      chain[2] = {mid, u"", leaf, u"leaf" + base::NumberToString16(leaf)};
      const uint32_t volume = next() % 2;
      model.AddFolder(volume + 1, volume ? u"E:" : u"D:", chain);
    }
    batches.Add(Ms(Clock::now() - start));
  }
  batches.Print("trees: one batch of 1000 files");
  printf("trees: %d files, %d type, %d date and %d folder nodes\n", files, types.GetCount(),
         dates.GetCount(), folders.GetCount());
  // A tick of the whole folder tree and back.
  auto start = Clock::now();
  folders.SetCheckState(folders.GetRootItem(), 3);
  // Half of all nodes is an estimate for one volume; it rests on files being spread evenly over
  // the two.
  printf("trees: ticking a volume of %d folders: %.1f ms\n", folders.GetCount() / 2,
         Ms(Clock::now() - start));
  // Three steps down from the volume, one for each entry of a chain, reach a leaf folder.
  HTREEITEM leaf = folders.GetChildItem(folders.GetChildItem(folders.GetChildItem(folders.GetRootItem())));
  start = Clock::now();
  // Alternating 1 and 3 means no call repeats the state set by the call before it. The time
  // printed is for all 1000 calls together.
  for (int i = 0; i < 1000; ++i)
    folders.SetCheckState(leaf, i % 2 ? 3 : 1);
  printf("trees: ticking one leaf folder 1000 times: %.3f ms\n", Ms(Clock::now() - start));
}

class ListWindow : public uibase::WindowImplBase {
 public:
  // Supplies the control for the DisplayList element in the layout that main writes; any other
  // class name gives null.
  uibase::CControlUI* CreateControl(const base::string16& cls) override {
    return cls == u"DisplayList" ? new ui::DisplayListUI : nullptr;
  }

 protected:
  const char16_t* GetWindowClassName() const override { return u"ListBench"; }
  // Must stay equal to the file name main uses when it writes the layout into the skin folder.
  base::string16 GetSkinFile() override { return u"ListBench.xml"; }
};

// The layout file must already be in the skin folder. The window is declared after the environment
// and so is destroyed before it.
void BenchList(int rows, const std::string& skin) {
  uibase::test::UiTestEnvironment env(skin);
  ListWindow window;
  window.Create(nullptr, u"List", uibase::WS_POPUP | uibase::WS_VISIBLE, 0);
  env.RunUntilIdle();
  auto* list = static_cast<ui::DisplayListUI*>(
      window.GetPaintManager()->FindControl(u"listFile")->GetInterface(u"DisplayListUI"));
  Stats pages;
  for (int done = 0; done < rows;) {
    const auto start = Clock::now();
    for (int i = 0; i < 1000 && done < rows; ++i, ++done) {
      auto* row = new uibase::CListLabelElementUI;
      row->SetFixedHeight(20);
      row->SetText(u"file_" + base::NumberToString16(done) + u".jpg");
      list->Add(row);
    }
    // Running the pending work inside the timed span charges each page with what its rows queued,
    // not just with the Add calls.
    env.RunUntilIdle();
    pages.Add(Ms(Clock::now() - start));
  }
  pages.Print("list: loading a page of 1000 rows");
  Stats scroll;
  // Starting halfway down leaves room to scroll both ways. The jump is settled before the loop, so
  // it doesn't count in the first sample.
  list->SetScrollPos(uibase::SIZE{0, list->GetScrollRange().cy / 2});
  env.RunUntilIdle();
  for (int i = 0; i < 200; ++i) {
    const auto start = Clock::now();
    if (i % 2)
      list->PageUp();
    else
      list->PageDown();
    // Paints at once, so that the sample includes the drawing and not only the change of position.
    uibase::WindowSystem::Get()->FlushPaints();
    scroll.Add(Ms(Clock::now() - start));
  }
  scroll.Print("list: one page scroll and paint");
  printf("list: %d rows, peak memory %ld MiB\n", list->GetCount(), PeakMiB());
}

}  // namespace

int main(int argc, char** argv) {
  const int files = argc > 1 ? atoi(argv[1]) : 1000000;
  const int rows = argc > 2 ? atoi(argv[2]) : 1000000;
  BenchTrees(files);
  printf("peak memory after the trees: %ld MiB\n", PeakMiB());
  // A writable array, because mkdtemp replaces the X characters in place with the name it made.
  char dir[] = "/tmp/result_views_bench.XXXXXX";
  if (!mkdtemp(dir))
    return 1;
  const std::string layout = std::string(dir) + "/ListBench.xml";
  FILE* f = fopen(layout.c_str(), "w");
  fputs("<Window size=\"800,600\"><VerticalLayout><DisplayList name=\"listFile\" header=\"hidden\"/>"
        "</VerticalLayout></Window>", f);
  fclose(f);
  BenchList(rows, dir);
  // The layout has to outlive BenchList, whose window loads it, and has to go before rmdir, which
  // removes only an empty folder.
  remove(layout.c_str());
  rmdir(dir);
  return 0;
}
