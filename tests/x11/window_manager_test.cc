// The X11 host under a real window manager (run by window_manager_test.sh
// on a virtual display with openbox): what the manager reads from our
// windows and what it does to them.
#include <poll.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "base/message_loop/message_loop.h"
#include "tests/uibase/ui_test_window.h"
#include "uibase/image_cache.h"
#include "uibase/skin_resources.h"
#include "uibase/window_system.h"
#include "uibase/x11_host.h"

// Last: Xlib's macros (None, Bool, Status) would spoil the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace uibase {
namespace {

constexpr char kLayout[] = R"(<Window size="480,360" mininfo="400,300" caption="0,0,0,30"
    sizebox="4,4,4,4"><VerticalLayout bkcolor="#FFFFFFFF"><Button name="minbtn" text="-"
    height="30"/></VerticalLayout></Window>)";

// A window whose caption buttons act as the library's do.
class MainWindow : public test::TestWindow {
 public:
  MainWindow() : test::TestWindow(u"Main.xml") {}
  void OnClick(TNotifyUI& msg) override { WindowImplBase::OnClick(msg); }
};

// The program's connection (through the window system) and a second one
// that looks at what X and the manager hold, as another client would.
class WindowManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    look_ = XOpenDisplay(nullptr);
    ASSERT_NE(look_, nullptr) << "no X display";
    std::unique_ptr<X11Host> host = X11Host::Open();
    ASSERT_TRUE(host);
    fd_ = host->GetFd();
    WindowSystem::Install(std::move(host));
    skin_.Write("Main.xml", kLayout);
    SkinResources::UseFolder(skin_.path());
    ImageCache::Clear();
    window_.Create(nullptr, u"Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 100, 100, 480, 360);
    ASSERT_TRUE(IsWindow(window_.GetHWND()));
    xid_ = FindXWindow("WM test window");
  }
  void TearDown() override {
    if (IsWindow(window_.GetHWND()))
      DestroyWindow(window_.GetHWND());
    loop_.RunUntilIdle();
    WindowSystem::Shutdown();
    SkinResources::Reset();
    if (look_)
      XCloseDisplay(look_);
  }

  // Runs the program's loop until |done| holds or 20 s pass; false then.
  bool RunUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (true) {
      loop_.RunUntilIdle();
      XSync(look_, False);
      if (done())
        return true;
      if (std::chrono::steady_clock::now() > end)
        return false;
      pollfd p{fd_, POLLIN, 0};
      poll(&p, 1, 20);
    }
  }

  // The window titled |title| among the root's children (the manager may
  // have put it in a frame of its own), after giving |hwnd| that title.
  ::Window FindXWindow(const std::string& title, HWND hwnd = nullptr) {
    SetWindowText(hwnd ? hwnd : window_.GetHWND(), base::UTF8ToUTF16(title).c_str());
    ::Window found = 0;
    RunUntil([&] {
      found = FindIn(DefaultRootWindow(look_), title);
      return found != 0;
    });
    return found;
  }
  ::Window FindIn(::Window w, const std::string& title) {
    char* name = nullptr;
    if (XFetchName(look_, w, &name) && name) {
      const bool same = title == name;
      XFree(name);
      if (same)
        return w;
    }
    ::Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(look_, w, &root, &parent, &children, &count))
      return 0;
    ::Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i)
      found = FindIn(children[i], title);
    if (children)
      XFree(children);
    return found;
  }

  // Runs the program until the manager shows the main window at the place
  // and size it was made with and the program knows it is there: the manager
  // may first put it elsewhere and move it on the program's request later.
  ::testing::AssertionResult RunUntilPlaced() {
    const RECT made{100, 100, 580, 460};
    RECT rc{}, server{};
    if (RunUntil([&] {
          GetWindowRect(window_.GetHWND(), &rc);
          server = ServerRect(xid_);
          return WmState() == NormalState && SameRect(rc, made) && SameRect(server, made);
        }))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "WM_STATE " << WmState() << ", the program has " << rc.left << "," << rc.top << " "
           << RectWidth(rc) << "x" << RectHeight(rc) << ", X has " << server.left << ","
           << server.top << " " << RectWidth(server) << "x" << RectHeight(server);
  }
  static bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  }
  // Where X has the window on the screen.
  RECT ServerRect(::Window xid) {
    ::Window root, child;
    int x = 0, y = 0;
    unsigned w = 0, h = 0, border, depth;
    if (!XGetGeometry(look_, xid, &root, &x, &y, &w, &h, &border, &depth) ||
        !XTranslateCoordinates(look_, xid, root, 0, 0, &x, &y, &child))
      return RECT{};
    return RECT{x, y, x + static_cast<int>(w), y + static_cast<int>(h)};
  }

  // WM_STATE: 1 normal, 3 iconic, 0 none (not managed).
  long WmState(::Window xid = 0) {
    if (!xid)
      xid = xid_;
    Atom wm_state = XInternAtom(look_, "WM_STATE", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    long state = 0;
    if (XGetWindowProperty(look_, xid, wm_state, 0, 2, False, wm_state, &type, &format, &count,
                           &after, &data) == Success &&
        data && count >= 1)
      state = reinterpret_cast<long*>(data)[0];
    if (data)
      XFree(data);
    return state;
  }

  // Asks the manager to put the window above others (or no longer) and
  // runs the program until the manager has done so.
  bool ManagerRoundTrip(bool above) {
    Atom state = XInternAtom(look_, "_NET_WM_STATE", False);
    Atom above_atom = XInternAtom(look_, "_NET_WM_STATE_ABOVE", False);
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = xid_;
    ev.xclient.message_type = state;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = above ? 1 : 0;
    ev.xclient.data.l[1] = static_cast<long>(above_atom);
    ev.xclient.data.l[3] = 1;
    XSendEvent(look_, DefaultRootWindow(look_), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    XFlush(look_);
    return RunUntil([&] {
      Atom type;
      int format;
      unsigned long count, after;
      unsigned char* data = nullptr;
      bool has = false;
      if (XGetWindowProperty(look_, xid_, state, 0, 64, False, XA_ATOM, &type, &format, &count,
                             &after, &data) == Success && data) {
        for (unsigned long i = 0; i < count; ++i)
          has |= reinterpret_cast<Atom*>(data)[i] == above_atom;
      }
      if (data)
        XFree(data);
      return has == above;
    });
  }

  test::SkinFolder skin_;
  base::MessageLoopForUI loop_;
  MainWindow window_;
  Display* look_ = nullptr;
  int fd_ = -1;
  ::Window xid_ = 0;
};

TEST_F(WindowManagerTest, TheLayoutsMinimumSizeReachesTheManager) {
  ASSERT_NE(xid_, 0u);
  ASSERT_TRUE(RunUntilPlaced());
  XSizeHints hints{};
  long supplied = 0;
  ASSERT_TRUE(XGetWMNormalHints(look_, xid_, &hints, &supplied));
  ASSERT_TRUE(hints.flags & PMinSize);
  EXPECT_EQ(hints.min_width, 400);
  EXPECT_EQ(hints.min_height, 300);
  // A request for less (as a drag of the corner would make) gets the minimum.
  XResizeWindow(look_, xid_, 200, 150);
  XSync(look_, False);
  RECT rc{};
  EXPECT_TRUE(RunUntil([&] {
    GetWindowRect(window_.GetHWND(), &rc);
    return RectWidth(rc) == 400 && RectHeight(rc) == 300;
  })) << RectWidth(rc) << "x" << RectHeight(rc);
}

TEST_F(WindowManagerTest, TheSizeHintsStateTheWindowsRealPlaceAndSize) {
  // Made at the default place and size, then sized by its layout and
  // placed by the program, as the main window is.
  skin_.Write("Big.xml", R"(<Window size="900,600" mininfo="900,600" caption="0,0,0,30">
      <VerticalLayout bkcolor="#FFFFFFFF"/></Window>)");
  test::TestWindow big(u"Big.xml");
  ASSERT_NE(big.Create(nullptr, u"Big", WS_OVERLAPPEDWINDOW, 0), nullptr);
  big.CenterWindow();
  big.ShowWindow(true);
  const ::Window xid = FindXWindow("WM hints window", big.GetHWND());
  ASSERT_NE(xid, 0u);
  ASSERT_TRUE(RunUntil([&] { return WmState(xid) == NormalState; }));
  // The hints as the server holds them: a position and size only when they
  // are the window's own.
  auto check = [&](const RECT& placed, const char* when) {
    RECT rc{};
    EXPECT_TRUE(RunUntil([&] {
      GetWindowRect(big.GetHWND(), &rc);
      return rc.left == placed.left && rc.top == placed.top && rc.right == placed.right &&
             rc.bottom == placed.bottom;
    })) << when << ": " << rc.left << "," << rc.top << " " << RectWidth(rc) << "x"
        << RectHeight(rc);
    XSizeHints hints{};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(look_, xid, &hints, &supplied)) << when;
    EXPECT_TRUE(hints.flags & PMinSize) << when;
    EXPECT_EQ(hints.min_width, 900) << when;
    EXPECT_EQ(hints.min_height, 600) << when;
    if (hints.flags & (USPosition | PPosition)) {
      EXPECT_EQ(hints.x, placed.left) << when;
      EXPECT_EQ(hints.y, placed.top) << when;
    }
    if (hints.flags & (USSize | PSize)) {
      EXPECT_EQ(hints.width, RectWidth(placed)) << when;
      EXPECT_EQ(hints.height, RectHeight(placed)) << when;
    }
  };
  RECT centred{};
  GetWindowRect(big.GetHWND(), &centred);
  EXPECT_EQ(RectWidth(centred), 900);
  EXPECT_EQ(RectHeight(centred), 600);
  check(centred, "centred");
  MoveWindow(big.GetHWND(), 150, 100, 960, 640, 1);
  check(RECT{150, 100, 1110, 740}, "moved");
  // Moved and sized from outside, as a drag through the manager does.
  XMoveResizeWindow(look_, xid, 200, 120, 1000, 660);
  XSync(look_, False);
  check(RECT{200, 120, 1200, 780}, "moved from outside");
  DestroyWindow(big.GetHWND());
}

TEST_F(WindowManagerTest, AMinimizedWindowStaysMinimized) {
  ASSERT_NE(xid_, 0u);
  ASSERT_TRUE(RunUntilPlaced());
  // The caption's button, clicked as a user would: the pointer stays over
  // where the window was.
  POINT pt = test::UiDriver::CenterOf(window_.GetPaintManager()->FindControl(u"minbtn"));
  ClientToScreen(window_.GetHWND(), &pt);
  ASSERT_EQ(system(("xdotool mousemove " + std::to_string(pt.x) + " " + std::to_string(pt.y) +
                    " click 1").c_str()),
            0);
  ASSERT_TRUE(RunUntil([&] { return WmState() == IconicState && IsIconic(window_.GetHWND()); }));
  // Whatever the minimising set off (the focus moving away, the program's
  // answers to it) has reached the manager and been handled once the
  // manager has answered two later requests, the program running between.
  ASSERT_TRUE(ManagerRoundTrip(true));
  ASSERT_TRUE(ManagerRoundTrip(false));
  EXPECT_EQ(WmState(), IconicState);
  EXPECT_TRUE(IsIconic(window_.GetHWND()));
}

}  // namespace
}  // namespace uibase
