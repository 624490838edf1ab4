// Window library benchmark (headless): a list of 100,000 container rows and
// a tile layout of 10,000 cells. Reports the time to build them, the time of
// the first frame, the time per frame when scrolling by a page and repainting,
// the time to hide and show the list, and the memory in use.
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "base/message_loop/message_loop.h"
#include "base/time/time.h"
#include "uibase/dialog_builder.h"
#include "uibase/headless_host.h"
#include "uibase/label.h"
#include "uibase/list.h"
#include "uibase/paint_manager.h"
#include "uibase/tab_layout.h"
#include "uibase/vertical_layout.h"
#include "uibase/window_system.h"

using namespace uibase;

namespace {

// Scans word by word for the VmRSS: label and returns the number after it, which the kernel gives
// in kB; 0 when the label isn't found. This is the current resident size, not a peak, so it can
// also fall.
long RssKiB() {
  std::ifstream in("/proc/self/status");
  std::string key;
  long value = 0;
  while (in >> key) {
    if (key == "VmRSS:") {
      in >> value;
      return value;
    }
  }
  return 0;
}

double Ms(base::TimeTicks since) { return (base::TimeTicks::Now() - since).InMillisecondsF(); }

// Ties a headless window to its paint manager. The destructor destroys the window while the
// manager member still exists, so messages sent during destruction still find it. The window
// procedure captures this, so the object must stay at its address.
struct Window {
  CPaintManagerUI manager;
  HWND hwnd = nullptr;
  Window() {
    hwnd = CreateWindowEx(0, u"bench", WS_POPUP | WS_VISIBLE, 0, 0, 1000, 700, nullptr,
                          [this](HWND h, UINT msg, WPARAM wp, LPARAM lp) {
                            LRESULT r = 0;
                            // Messages can arrive while CreateWindowEx is still running, before
                            // Init has given the manager its window. Those, and the ones the
                            // manager doesn't handle, take the default path.
                            if (manager.GetPaintWindow() && manager.MessageHandler(msg, wp, lp, r))
                              return r;
                            return DefWindowProc(h, msg, wp, lp);
                          });
    manager.Init(hwnd);
    manager.AddFont(0, u"WenQuanYi Micro Hei", 12, false, false, false, true);
  }
  ~Window() { DestroyWindow(hwnd); }
  // One frame: layout what changed and repaint the whole window.
  double Frame() {
    auto start = base::TimeTicks::Now();
    InvalidateRect(hwnd, nullptr, 0);
    // Paints synchronously; main never runs its message loop, so a queued paint would otherwise
    // stay out of the timing.
    WindowSystem::Get()->FlushPaints();
    return Ms(start);
  }
};

void Report(const char* what, int count, double build_ms, double first_ms, double page_ms,
            double worst_ms, long rss_before, long rss_after) {
  printf("%-28s %7d items  build %8.1f ms  first frame %6.1f ms  page+repaint %5.2f ms avg, "
         "%5.2f ms worst  memory +%.1f MiB (process %.1f MiB)\n",
         what, count, build_ms, first_ms, page_ms, worst_ms, (rss_after - rss_before) / 1024.0,
         rss_after / 1024.0);
}

void BenchList(int rows) {
  // Taken before the window exists, so the reported growth includes the window and its manager as
  // well as the rows.
  const long rss_before = RssKiB();
  Window w;
  auto* list = new CListUI;
  // The list is attached before it is filled, so the build time is that of adding rows to a list
  // the manager already holds.
  w.manager.AttachDialog(list);
  auto start = base::TimeTicks::Now();
  for (int i = 0; i < rows; ++i) {
    auto* row = new CListContainerElementUI;
    row->SetFixedHeight(24);
    auto* name = new CLabelUI;
    // Only the last digit of the index is used, so there are ten different names: row 123 becomes
    // file_3.jpg.
    name->SetText(u"file_" + std::u16string(1, u'0' + i % 10) + u".jpg");
    name->SetFixedWidth(300);
    auto* size = new CLabelUI;
    size->SetText(u"123 KB");
    row->Add(name);
    row->Add(size);
    list->Add(row);
  }
  const double build = Ms(start);
  const double first = w.Frame();
  double total = 0, worst = 0, scroll = 0;
  const int pages = 200;
  for (int i = 0; i < pages; ++i) {
    auto t = base::TimeTicks::Now();
    list->PageDown();
    // t isn't restarted here: scroll collects the share of PageDown alone, while ms below covers
    // both the scroll and the frame.
    scroll += Ms(t);
    w.Frame();
    const double ms = Ms(t);
    total += ms;
    worst = std::max(worst, ms);
  }
  Report("list of container rows", rows, build, first, total / pages, worst, rss_before, RssKiB());
  printf("%-28s of which scrolling %.2f ms a page\n", "", scroll / pages);
  // Hiding and showing the list (a view switch) with a row focused.
  double hide = 0, show = 0;
  const int switches = 20;
  for (int i = 0; i < switches; ++i) {
    // Focus is set anew in each round and before the clock starts, so its cost stays out of the
    // hide time.
    w.manager.SetFocus(list->GetItemAt(rows / 2));
    auto t = base::TimeTicks::Now();
    list->SetVisible(false);
    hide += Ms(t);
    // Restarted to time showing on its own. No frame is drawn in between, so both figures cover
    // only the SetVisible calls.
    t = base::TimeTicks::Now();
    list->SetVisible(true);
    show += Ms(t);
  }
  printf("%-28s hide %.2f ms, show %.2f ms\n", "", hide / switches, show / switches);
}

void BenchTiles(int cells) {
  const long rss_before = RssKiB();
  Window w;
  auto* tiles = new CTileLayoutUI;
  tiles->SetItemSize(SIZE{110, 90});
  tiles->SetChildPadding(8);
  tiles->EnableScrollBar(true);
  w.manager.AttachDialog(tiles);
  auto start = base::TimeTicks::Now();
  for (int i = 0; i < cells; ++i) {
    // Each cell is three controls, a container with a coloured block and a label, so 10,000 cells
    // make 30,000 controls.
    auto* cell = new CVerticalLayoutUI;
    cell->SetBkColor(0xFFF3F6FA);
    auto* icon = new CControlUI;
    icon->SetFixedHeight(50);
    icon->SetBkColor(0xFF2D7FF9);
    auto* name = new CLabelUI;
    name->SetText(u"文件");
    cell->Add(icon);
    cell->Add(name);
    tiles->Add(cell);
  }
  const double build = Ms(start);
  const double first = w.Frame();
  double total = 0, worst = 0;
  const int pages = 100;
  for (int i = 0; i < pages; ++i) {
    // One sample spans the scroll and the full repaint after it; unlike the list run, the scroll
    // share isn't split out.
    auto t = base::TimeTicks::Now();
    tiles->PageDown();
    w.Frame();
    const double ms = Ms(t);
    total += ms;
    worst = std::max(worst, ms);
  }
  Report("tile layout of cells", cells, build, first, total / pages, worst, rss_before, RssKiB());
}

}  // namespace

int main() {
  // The host has to be in place before the first window is created. Each benchmark's window is
  // local to its function, so both are gone before Shutdown.
  WindowSystem::Install(std::make_unique<HeadlessHost>());
  base::MessageLoopForUI loop;
  // The tiles run first, so memory the process still holds from them is already in the list's
  // starting figure and isn't counted as its growth.
  BenchTiles(10000);
  BenchList(100000);
  WindowSystem::Shutdown();
  return 0;
}
