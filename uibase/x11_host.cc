/*
 * Shows top-level windows on an X display and turns X events into the Win32-style messages of the
 * window system. PumpInput drains the connection, lets the input method take its events first, and
 * HandleEvent maps the X window to its handle and calls WindowSystem. In the other direction,
 * finished back buffers are copied to the window by Present. Maximising, activating and
 * interactive moves are only requests to the window manager; what it really did comes back as
 * ConfigureNotify and PropertyNotify, which update the cached rect and state. Xlib buffers
 * requests, hence the XFlush at the end of methods that must take effect promptly.
 */
#include "uibase/x11_host.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>
#include <cairo-xlib.h>
#include <cairo.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/logging.h"
#include "base/strings/utf_string_conversions.h"
#include "uibase/ui_event.h"
#include "uibase/window_system.h"

namespace uibase {

// The maps natives and by_window describe the same set of windows and must change together:
// HandleEvent looks a window up in by_window and then indexes natives without a further check,
// which would create an empty entry if the two disagreed.
struct X11Host::State {
  Display* dpy = nullptr;
  int screen = 0;
  XIM im = nullptr;
  // Copied by value into the map and without a destructor, so |ic| and |surface| are released by
  // hand in DestroyNativeWindow and in the host's destructor.
  struct Native {
    Window window = 0;
    XIC ic = nullptr;
    cairo_surface_t* surface = nullptr;
    // Screen pixels: the last rect asked for, or the one a later ConfigureNotify reported.
    RECT rect;
    bool transient = false;
    // Follows our own show and hide calls, not MapNotify.
    bool mapped = false;
    // Written only from _NET_WM_STATE changes, so it says what the manager reports, not what was
    // last requested.
    int state = SW_SHOWNORMAL;
    SIZE min_size{0, 0};
    RECT hinted{0, 0, 0, 0};  // the place and size the size hints state
  };
  std::map<HWND, Native> natives;
  std::map<Window, HWND> by_window;
  std::map<int, Cursor> cursors;
  // The window the pointer last entered or moved in; leaving does not clear it.
  HWND pointer_window = nullptr;
  // The window given the pointer by GrabPointer, null when there is none.
  HWND grab = nullptr;
  double dpi = 96.0;
  POINT last_pointer;
  Atom wm_protocols, wm_delete, net_wm_name, utf8_string, net_wm_state, net_max_v, net_max_h,
      net_hidden, net_moveresize, motif_hints, net_type, net_type_normal, net_type_dialog,
      net_type_menu, net_type_tooltip, net_active, net_workarea, wm_change_state, wm_state;
};

namespace {

// WM_NORMAL_HINTS: the window's position and size as they are now (never a
// stale first guess) and its minimum size, when it has one. |hinted| keeps
// what was written.
void WriteNormalHints(Display* dpy, Window win, const RECT& rect, SIZE min, RECT* hinted) {
  *hinted = rect;
  XSizeHints hints{};
  hints.flags = PPosition | PSize;
  hints.x = rect.left;
  hints.y = rect.top;
  // X has no windows of zero size, so an empty rect is stated as 1 by 1.
  hints.width = std::max(1, RectWidth(rect));
  hints.height = std::max(1, RectHeight(rect));
  // One limited axis is enough: a minimum of 300 by 0 is written as 300 by 1.
  if (min.cx > 0 || min.cy > 0) {
    hints.flags |= PMinSize;
    hints.min_width = std::max(1, min.cx);
    hints.min_height = std::max(1, min.cy);
  }
  // This replaces the whole property, so the minimum size has to be passed on each write or it
  // would be lost.
  XSetWMNormalHints(dpy, win, &hints);
}

// False means the atom is created when it does not exist yet, so this works before any manager has
// used the name.
Atom Intern(Display* d, const char* name) { return XInternAtom(d, name, False); }

// Letters give the upper-case code whether or not Shift is down, as Windows key codes do: XK_c and
// XK_C both become 'C'. Zero means the key has no code here; HandleEvent then sends no key message
// but may still deliver its text.
WPARAM KeyToVk(KeySym sym) {
  if (sym >= XK_a && sym <= XK_z)
    return 'A' + (sym - XK_a);
  if (sym >= XK_A && sym <= XK_Z)
    return 'A' + (sym - XK_A);
  if (sym >= XK_0 && sym <= XK_9)
    return '0' + (sym - XK_0);
  // The codes run in step with the keysyms: XK_F5 gives 0x70 + 4 = 0x74.
  if (sym >= XK_F1 && sym <= XK_F12)
    return 0x70 + (sym - XK_F1);
  switch (sym) {
    case XK_BackSpace: return VK_BACK;
    case XK_Tab:
    // Shift+Tab commonly arrives as this keysym; the Shift state travels separately in lparam.
    case XK_ISO_Left_Tab: return VK_TAB;
    case XK_Return:
    case XK_KP_Enter: return VK_RETURN;
    case XK_Escape: return VK_ESCAPE;
    case XK_space: return VK_SPACE;
    case XK_Prior: return VK_PRIOR;
    case XK_Next: return VK_NEXT;
    case XK_End: return VK_END;
    case XK_Home: return VK_HOME;
    case XK_Left: return VK_LEFT;
    case XK_Up: return VK_UP;
    case XK_Right: return VK_RIGHT;
    case XK_Down: return VK_DOWN;
    case XK_Delete: return VK_DELETE;
    case XK_Shift_L:
    case XK_Shift_R: return VK_SHIFT;
    case XK_Control_L:
    case XK_Control_R: return VK_CONTROL;
    case XK_Alt_L:
    case XK_Alt_R: return VK_MENU;
  }
  return 0;
}

// X numbers the middle button 2 and the right button 3, so the masks do not line up with the MK_
// order.
WPARAM MouseKeys(unsigned state) {
  WPARAM w = 0;
  if (state & Button1Mask) w |= MK_LBUTTON;
  if (state & Button3Mask) w |= MK_RBUTTON;
  if (state & Button2Mask) w |= MK_MBUTTON;
  if (state & ShiftMask) w |= MK_SHIFT;
  if (state & ControlMask) w |= MK_CONTROL;
  return w;
}

// Xlib fetches the resource string when the display is opened, so one read serves for the life of
// the connection. A missing, unparsable or out-of-range value gives 96: atof turns text into 0,
// which fails the lower bound.
double ReadXftDpi(Display* dpy) {
  const char* rms = XResourceManagerString(dpy);
  if (!rms)
    return 96.0;
  XrmInitialize();
  XrmDatabase db = XrmGetStringDatabase(rms);
  double dpi = 96.0;
  if (db) {
    char* type = nullptr;
    XrmValue value;
    // |value| points into the database, so it is parsed before the database is destroyed.
    if (XrmGetResource(db, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr) {
      double d = atof(value.addr);
      if (d >= 48 && d <= 480)
        dpi = d;
    }
    XrmDestroyDatabase(db);
  }
  return dpi;
}

}  // namespace

std::unique_ptr<X11Host> X11Host::Open(const char* display_name) {
  // The locale and its modifiers choose the input method, so both must be set before XOpenIM.
  setlocale(LC_CTYPE, "");
  XSetLocaleModifiers("");
  Display* dpy = XOpenDisplay(display_name);
  if (!dpy)
    return nullptr;
  auto s = std::make_unique<State>();
  s->dpy = dpy;
  s->screen = DefaultScreen(dpy);
  s->im = XOpenIM(dpy, nullptr, nullptr, nullptr);
  // When the configured input method cannot be opened, Xlib's built-in one is tried. If that fails
  // too, |im| stays null, windows get no input context and keys go through XLookupString.
  if (!s->im) {
    XSetLocaleModifiers("@im=none");
    s->im = XOpenIM(dpy, nullptr, nullptr, nullptr);
  }
  s->dpi = ReadXftDpi(dpy);
  // Each lookup is a round trip to the server, so the atoms are fetched once here and kept.
  s->wm_protocols = Intern(dpy, "WM_PROTOCOLS");
  s->wm_delete = Intern(dpy, "WM_DELETE_WINDOW");
  s->net_wm_name = Intern(dpy, "_NET_WM_NAME");
  s->utf8_string = Intern(dpy, "UTF8_STRING");
  s->net_wm_state = Intern(dpy, "_NET_WM_STATE");
  s->net_max_v = Intern(dpy, "_NET_WM_STATE_MAXIMIZED_VERT");
  s->net_max_h = Intern(dpy, "_NET_WM_STATE_MAXIMIZED_HORZ");
  s->net_hidden = Intern(dpy, "_NET_WM_STATE_HIDDEN");
  s->net_moveresize = Intern(dpy, "_NET_WM_MOVERESIZE");
  s->motif_hints = Intern(dpy, "_MOTIF_WM_HINTS");
  s->net_type = Intern(dpy, "_NET_WM_WINDOW_TYPE");
  s->net_type_normal = Intern(dpy, "_NET_WM_WINDOW_TYPE_NORMAL");
  s->net_type_dialog = Intern(dpy, "_NET_WM_WINDOW_TYPE_DIALOG");
  s->net_type_menu = Intern(dpy, "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU");
  s->net_type_tooltip = Intern(dpy, "_NET_WM_WINDOW_TYPE_TOOLTIP");
  s->net_active = Intern(dpy, "_NET_ACTIVE_WINDOW");
  s->net_workarea = Intern(dpy, "_NET_WORKAREA");
  s->wm_change_state = Intern(dpy, "WM_CHANGE_STATE");
  s->wm_state = Intern(dpy, "WM_STATE");
  return std::unique_ptr<X11Host>(new X11Host(std::move(s)));
}

X11Host::X11Host(std::unique_ptr<State> state) : s_(std::move(state)) {}

// Order matters: input contexts go before the input method, surfaces before the windows they draw
// on, and the connection last, since the other calls need it.
X11Host::~X11Host() {
  for (auto& [hwnd, n] : s_->natives) {
    if (n.ic)
      XDestroyIC(n.ic);
    if (n.surface)
      cairo_surface_destroy(n.surface);
    XDestroyWindow(s_->dpy, n.window);
  }
  for (auto& [id, c] : s_->cursors)
    XFreeCursor(s_->dpy, c);
  if (s_->im)
    XCloseIM(s_->im);
  XCloseDisplay(s_->dpy);
}

// The window is created unmapped; ShowNativeWindow puts it on screen.
void X11Host::CreateNativeWindow(HWND hwnd, const RECT& rect, bool transient, HWND owner) {
  Display* dpy = s_->dpy;
  XSetWindowAttributes attrs{};
  attrs.event_mask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask |
                     ButtonReleaseMask | PointerMotionMask | EnterWindowMask | LeaveWindowMask |
                     StructureNotifyMask | FocusChangeMask | PropertyChangeMask;
  // Override-redirect keeps the manager from placing, framing or focusing menus and tooltips.
  attrs.override_redirect = transient ? True : False;
  attrs.background_pixel = WhitePixel(dpy, s_->screen);
  // Keeps the old pixels at the top left during a resize instead of discarding them, which lessens
  // flicker.
  attrs.bit_gravity = NorthWestGravity;
  const int w = std::max(1, RectWidth(rect)), h = std::max(1, RectHeight(rect));
  Window win = XCreateWindow(dpy, RootWindow(dpy, s_->screen), rect.left, rect.top, w, h, 0,
                             CopyFromParent, InputOutput, CopyFromParent,
                             CWEventMask | CWOverrideRedirect | CWBackPixel | CWBitGravity, &attrs);
  State::Native n;
  n.window = win;
  n.rect = rect;
  n.transient = transient;
  // With this protocol the manager asks by a ClientMessage when the user closes the window,
  // instead of cutting the connection.
  XSetWMProtocols(dpy, win, &s_->wm_delete, 1);
  // Our windows draw their own caption and frame.
  long motif[5] = {2, 0, 0, 0, 0};
  // Properties of format 32 are passed to Xlib as arrays of long, even where long has 64 bits; an
  // array of 32-bit ints would be misread.
  XChangeProperty(dpy, win, s_->motif_hints, s_->motif_hints, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(motif), 5);
  Atom type = transient ? s_->net_type_menu : (owner ? s_->net_type_dialog : s_->net_type_normal);
  XChangeProperty(dpy, win, s_->net_type, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&type), 1);
  XClassHint cls{const_cast<char*>("tolvane"), const_cast<char*>("Tolvane")};
  XSetClassHint(dpy, win, &cls);
  WriteNormalHints(dpy, win, rect, n.min_size, &n.hinted);
  // An owner that is null or has no native window is simply not found, and no hint is set.
  // Otherwise the manager keeps this window above its owner.
  auto it = s_->natives.find(owner);
  if (it != s_->natives.end())
    XSetTransientForHint(dpy, win, it->second.window);
  // Transient windows get no focus from the manager, so they need no input context.
  if (s_->im && !transient) {
    n.ic = XCreateIC(s_->im, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow,
                     win, XNFocusWindow, win, nullptr);
    if (n.ic) {
      long im_mask = 0;
      // The input method names the events it needs. They are added to ours, as setting the mask
      // replaces the old one, and without them XFilterEvent could miss input.
      XGetICValues(n.ic, XNFilterEvents, &im_mask, nullptr);
      attrs.event_mask |= im_mask;
      XChangeWindowAttributes(dpy, win, CWEventMask, &attrs);
    }
  }
  // The window inherits the root's visual, so the screen's default visual is the right one for the
  // surface.
  n.surface = cairo_xlib_surface_create(dpy, win, DefaultVisual(dpy, s_->screen), w, h);
  s_->natives[hwnd] = n;
  s_->by_window[win] = hwnd;
}

void X11Host::DestroyNativeWindow(HWND hwnd) {
  auto it = s_->natives.find(hwnd);
  if (it == s_->natives.end())
    return;
  // Ends the grab before its window goes, so that |grab| never names a destroyed window.
  if (s_->grab == hwnd) {
    XUngrabPointer(s_->dpy, CurrentTime);
    s_->grab = nullptr;
  }
  if (it->second.ic)
    XDestroyIC(it->second.ic);
  if (it->second.surface)
    cairo_surface_destroy(it->second.surface);
  XDestroyWindow(s_->dpy, it->second.window);
  // This reads through |it|, so it must come before the erase that invalidates it.
  s_->by_window.erase(it->second.window);
  s_->natives.erase(it);
  // SetCursorShape prefers this window; a stale handle would make it find nothing and leave the
  // cursor unchanged.
  if (s_->pointer_window == hwnd)
    s_->pointer_window = nullptr;
  XFlush(s_->dpy);
}

void X11Host::ShowNativeWindow(HWND hwnd, bool visible) {
  auto it = s_->natives.find(hwnd);
  if (it == s_->natives.end())
    return;
  if (visible) {
    // Managers read the hints when a window maps, so they are brought up to date first.
    WriteNormalHints(s_->dpy, it->second.window, it->second.rect, it->second.min_size,
                     &it->second.hinted);
    XMapRaised(s_->dpy, it->second.window);
    // Window managers may place a window anew when it maps: ask for ours.
    XMoveWindow(s_->dpy, it->second.window, it->second.rect.left, it->second.rect.top);
  } else {
    XUnmapWindow(s_->dpy, it->second.window);
  }
  it->second.mapped = visible;
  XFlush(s_->dpy);
}

void X11Host::MoveNativeWindow(HWND hwnd, const RECT& rect) {
  auto it = s_->natives.find(hwnd);
  if (it == s_->natives.end())
    return;
  it->second.rect = rect;
  const int w = std::max(1, RectWidth(rect)), h = std::max(1, RectHeight(rect));
  WriteNormalHints(s_->dpy, it->second.window, rect, it->second.min_size, &it->second.hinted);
  XMoveResizeWindow(s_->dpy, it->second.window, rect.left, rect.top, w, h);
  // Cairo does not notice that an X window was resized; without this it would go on clipping to
  // the old size.
  cairo_xlib_surface_set_size(it->second.surface, w, h);
  XFlush(s_->dpy);
}

void X11Host::SetNativeTitle(HWND hwnd, const std::string& utf8) {
  auto it = s_->natives.find(hwnd);
  if (it == s_->natives.end())
    return;
  Window win = it->second.window;
  // The UTF-8 title read by current managers; the call below sets the older WM_NAME and icon name
  // as well.
  XChangeProperty(s_->dpy, win, s_->net_wm_name, s_->utf8_string, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()));
  // The null hint arguments leave those properties alone, so the size hints written by
  // WriteNormalHints survive.
  Xutf8SetWMProperties(s_->dpy, win, utf8.c_str(), utf8.c_str(), nullptr, 0, nullptr, nullptr,
                       nullptr);
  XFlush(s_->dpy);
}

void X11Host::SetNativeIcon(HWND, cairo_surface_t*) {}

void X11Host::SetNativeState(HWND hwnd, int show_command) {
  auto it = s_->natives.find(hwnd);
  if (it == s_->natives.end())
    return;
  Display* dpy = s_->dpy;
  Window win = it->second.window;
  if (show_command == SW_MINIMIZE || show_command == SW_SHOWMINIMIZED) {
    XIconifyWindow(dpy, win, s_->screen);
  } else {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = win;
    ev.xclient.message_type = s_->net_wm_state;
    ev.xclient.format = 32;
    // Both directions travel in one request. Commands other than SW_MAXIMIZE and the minimising
    // ones remove the maximised state, which restores the window.
    ev.xclient.data.l[0] = show_command == SW_MAXIMIZE ? 1 : 0;  // add : remove
    ev.xclient.data.l[1] = static_cast<long>(s_->net_max_v);
    ev.xclient.data.l[2] = static_cast<long>(s_->net_max_h);
    ev.xclient.data.l[3] = 1;
    // Sent to the root with these masks because the manager listens there; a direct property
    // change on a mapped window would not be acted on.
    XSendEvent(dpy, RootWindow(dpy, s_->screen), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    // |state| is still the last reported one here. Dropping the maximised state does not bring
    // back an iconified window; mapping it does.
    if (it->second.state == SW_SHOWMINIMIZED)
      XMapRaised(dpy, win);
  }
  XFlush(dpy);
}

void X11Host::ActivateNativeWindow(HWND hwnd) {
  auto it = s_->natives.find(hwnd);
  // The manager does not handle override-redirect windows and cannot activate one that is not
  // shown.
  if (it == s_->natives.end() || !it->second.mapped || it->second.transient)
    return;
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = it->second.window;
  ev.xclient.message_type = s_->net_active;
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = 1;
  XSendEvent(s_->dpy, RootWindow(s_->dpy, s_->screen), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &ev);
  XFlush(s_->dpy);
}

void X11Host::SetNativeMinSize(HWND hwnd, SIZE min) {
  auto it = s_->natives.find(hwnd);
  if (it == s_->natives.end())
    return;
  // Kept for later rewrites of the hints on moves and shows; a minimum of 0 by 0 drops the limit.
  it->second.min_size = min;
  WriteNormalHints(s_->dpy, it->second.window, it->second.rect, min, &it->second.hinted);
  XFlush(s_->dpy);
}

void X11Host::Present(HWND hwnd, cairo_surface_t* buffer, const RECT& dirty) {
  auto it = s_->natives.find(hwnd);
  // X keeps no pixels for an unmapped window; mapping brings an Expose, which leads to a new
  // paint.
  if (it == s_->natives.end() || !it->second.mapped)
    return;
  cairo_t* cr = cairo_create(it->second.surface);
  cairo_rectangle(cr, dirty.left, dirty.top, RectWidth(dirty), RectHeight(dirty));
  cairo_clip(cr);
  // SOURCE copies the buffer as it is; the default operator would blend translucent pixels with
  // the previous frame.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, buffer, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  // Two steps: cairo hands its pending drawing to Xlib, then Xlib sends it to the server.
  cairo_surface_flush(it->second.surface);
  XFlush(s_->dpy);
}

void X11Host::BeginMoveResize(HWND hwnd, int hit, POINT screen) {
  auto it = s_->natives.find(hwnd);
  if (it == s_->natives.end())
    return;
  int direction;
  // The protocol counts clockwise from the top left, 0 to 7, and uses 8 for a move, which is where
  // other hits such as the caption end up.
  switch (hit) {
    case HTTOPLEFT: direction = 0; break;
    case HTTOP: direction = 1; break;
    case HTTOPRIGHT: direction = 2; break;
    case HTRIGHT: direction = 3; break;
    case HTBOTTOMRIGHT: direction = 4; break;
    case HTBOTTOM: direction = 5; break;
    case HTBOTTOMLEFT: direction = 6; break;
    case HTLEFT: direction = 7; break;
    default: direction = 8; break;  // move
  }
  // The button press that led here gave our window an implicit grab; the manager cannot grab the
  // pointer for its drag until that is released.
  XUngrabPointer(s_->dpy, CurrentTime);
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = it->second.window;
  ev.xclient.message_type = s_->net_moveresize;
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = screen.x;
  ev.xclient.data.l[1] = screen.y;
  ev.xclient.data.l[2] = direction;
  ev.xclient.data.l[3] = Button1;
  ev.xclient.data.l[4] = 1;
  XSendEvent(s_->dpy, RootWindow(s_->dpy, s_->screen), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &ev);
  XFlush(s_->dpy);
}

void X11Host::SetCursorShape(HWND hwnd, int cursor) {
  // X shows the cursor of the window under the pointer, so that one is changed; |hwnd| serves only
  // until a pointer window is known.
  HWND target = s_->pointer_window ? s_->pointer_window : hwnd;
  auto it = s_->natives.find(target);
  if (it == s_->natives.end())
    return;
  unsigned shape;
  switch (cursor) {
    case IDC_HAND: shape = XC_hand2; break;
    case IDC_IBEAM: shape = XC_xterm; break;
    case IDC_WAIT: shape = XC_watch; break;
    case IDC_SIZEWE: shape = XC_sb_h_double_arrow; break;
    case IDC_SIZENS: shape = XC_sb_v_double_arrow; break;
    case IDC_SIZENWSE: shape = XC_bottom_right_corner; break;
    case IDC_SIZENESW: shape = XC_bottom_left_corner; break;
    case IDC_SIZEALL: shape = XC_fleur; break;
    default: shape = XC_left_ptr; break;
  }
  // Indexing inserts a zero entry for a new shape, which is then filled, so each shape is created
  // once and freed with the host.
  Cursor& c = s_->cursors[static_cast<int>(shape)];
  if (!c)
    c = XCreateFontCursor(s_->dpy, shape);
  XDefineCursor(s_->dpy, it->second.window, c);
}

void X11Host::SetTextCursor(HWND hwnd, const RECT& client_rect) {
  auto it = s_->natives.find(hwnd);
  if (it == s_->natives.end() || !it->second.ic)
    return;
  // The bottom left of the caret, so the input method can place its candidates below the text. X
  // points hold 16-bit values, hence the casts.
  XPoint spot{static_cast<short>(client_rect.left), static_cast<short>(client_rect.bottom)};
  XVaNestedList list = XVaCreateNestedList(0, XNSpotLocation, &spot, nullptr);
  XSetICValues(it->second.ic, XNPreeditAttributes, list, nullptr);
  XFree(list);
}

void X11Host::GrabPointer(HWND hwnd, bool grab) {
  auto it = s_->natives.find(hwnd);
  if (grab && it != s_->natives.end()) {
    // False for owner events reports all pointer events relative to the grabbing window, even over
    // our other windows, so a menu sees clicks outside itself. The async modes keep events flowing
    // during the grab.
    XGrabPointer(s_->dpy, it->second.window, False,
                 ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                 GrabModeAsync, None, None, CurrentTime);
    s_->grab = hwnd;
  } else if (!grab && s_->grab) {
    XUngrabPointer(s_->dpy, CurrentTime);
    s_->grab = nullptr;
  }
  XFlush(s_->dpy);
}

RECT X11Host::GetWorkArea() {
  Display* dpy = s_->dpy;
  // The whole screen is the answer when the manager does not publish a work area.
  RECT r{0, 0, DisplayWidth(dpy, s_->screen), DisplayHeight(dpy, s_->screen)};
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(dpy, RootWindow(dpy, s_->screen), s_->net_workarea, 0, 4, False,
                         XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
      data && count >= 4 && format == 32) {
    // The longs are x, y, width and height, while RECT wants edges: 0, 27, 1920, 1053 becomes left
    // 0, top 27, right 1920, bottom 1080.
    long* v = reinterpret_cast<long*>(data);
    if (v[2] > 0 && v[3] > 0)
      r = RECT{static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[0] + v[2]),
               static_cast<int>(v[1] + v[3])};
  }
  // Outside the check above, since a property in an unexpected form may still come with a buffer
  // to free.
  if (data)
    XFree(data);
  return r;
}

POINT X11Host::GetCursorPos() {
  Window root, child;
  int rx = 0, ry = 0, wx, wy;
  unsigned mask;
  // A round trip to the server, so this is the position now and not that of the last handled
  // event.
  XQueryPointer(s_->dpy, RootWindow(s_->dpy, s_->screen), &root, &child, &rx, &ry, &wx, &wy, &mask);
  return POINT{rx, ry};
}

double X11Host::GetDpi() { return s_->dpi; }
int X11Host::GetFd() { return ConnectionNumber(s_->dpy); }
// Counts events Xlib has already read into its own queue as well; the descriptor alone can look
// idle while those wait.
bool X11Host::HasPendingInput() { return XPending(s_->dpy) > 0; }

void X11Host::PumpInput() {
  // Asked anew each time, because handlers that wait for a server reply can pull further events
  // into the queue.
  while (XPending(s_->dpy) > 0) {
    XEvent ev;
    XNextEvent(s_->dpy, &ev);
    // The input method has consumed this event; handling it too would type the raw key beside the
    // composed text.
    if (XFilterEvent(&ev, None))
      continue;
    HandleEvent(&ev);
  }
}

void X11Host::HandleEvent(void* raw) {
  XEvent& ev = *static_cast<XEvent*>(raw);
  // Events still queued for a window that has been destroyed find no entry and are dropped.
  auto found = s_->by_window.find(ev.xany.window);
  if (found == s_->by_window.end())
    return;
  HWND hwnd = found->second;
  // The cases finish with |n| before they call into |ws|. A handler that destroys the window
  // erases this map entry, so the reference must not be used after such a call.
  State::Native& n = s_->natives[hwnd];
  WindowSystem* ws = WindowSystem::Get();
  switch (ev.type) {
    case Expose:
      // Exposes come in series; the count reaches 0 on the last, so one repaint serves them all.
      if (ev.xexpose.count == 0)
        ws->OnNativeExpose(hwnd);
      break;
    case ConfigureNotify: {
      int x = ev.xconfigure.x, y = ev.xconfigure.y;
      Window child;
      // The event's position is relative to the parent, which is the manager's frame once it has
      // reparented the window. Translating the window's own origin gives true screen coordinates.
      XTranslateCoordinates(s_->dpy, n.window, RootWindow(s_->dpy, s_->screen), 0, 0, &x, &y, &child);
      RECT r{x, y, x + ev.xconfigure.width, y + ev.xconfigure.height};
      n.rect = r;
      // Moved or sized by the manager or the user: the hints follow.
      if (r.left != n.hinted.left || r.top != n.hinted.top || r.right != n.hinted.right ||
          r.bottom != n.hinted.bottom) {
        // Skipped when the event only echoes our own move, whose hints are already written.
        WriteNormalHints(s_->dpy, n.window, r, n.min_size, &n.hinted);
        XFlush(s_->dpy);
      }
      cairo_xlib_surface_set_size(n.surface, ev.xconfigure.width, ev.xconfigure.height);
      ws->OnNativeConfigure(hwnd, r);
      break;
    }
    case PropertyNotify:
      if (ev.xproperty.atom == s_->net_wm_state) {
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        // These stay false when the property is missing or empty, which reads as a normal window.
        bool max_v = false, max_h = false, hidden = false;
        if (XGetWindowProperty(s_->dpy, n.window, s_->net_wm_state, 0, 64, False, XA_ATOM, &type,
                               &format, &count, &after, &data) == Success && data) {
          Atom* atoms = reinterpret_cast<Atom*>(data);
          for (unsigned long i = 0; i < count; ++i) {
            max_v |= atoms[i] == s_->net_max_v;
            max_h |= atoms[i] == s_->net_max_h;
            hidden |= atoms[i] == s_->net_hidden;
          }
          XFree(data);
        }
        // Hidden wins over maximised, and maximised needs both axes: a window stretched only
        // vertically counts as normal.
        n.state = hidden ? SW_SHOWMINIMIZED : (max_v && max_h) ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
        ws->OnNativeState(hwnd, n.state);
      }
      break;
    case ClientMessage:
      if (ev.xclient.message_type == s_->wm_protocols &&
          static_cast<Atom>(ev.xclient.data.l[0]) == s_->wm_delete)
        ws->OnInput(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      break;
    case FocusIn:
      // With the focus on the root, the window under the pointer hears of it
      // (NotifyPointer): that is no focus of ours. Taking it for one asks the
      // manager to activate the window, which restores a minimised one.
      if (ev.xfocus.detail == NotifyPointer)
        break;
      if (n.ic)
        XSetICFocus(n.ic);
      ws->OnNativeFocus(hwnd, true);
      break;
    case FocusOut:
      if (ev.xfocus.detail == NotifyPointer)
        break;
      if (n.ic)
        XUnsetICFocus(n.ic);
      ws->OnNativeFocus(hwnd, false);
      break;
    case EnterNotify:
      s_->pointer_window = hwnd;
      // The pointer may arrive without moving (a window above went away, a grab ended):
      // a move where it is lets the window find its hot control anew.
      if (!s_->grab || s_->grab == hwnd)
        ws->OnInput(hwnd, WM_MOUSEMOVE, MouseKeys(ev.xcrossing.state),
                    MAKELPARAM(ev.xcrossing.x, ev.xcrossing.y));
      break;
    case LeaveNotify:
      // Also when a window mapped under the pointer or another window's grab (a menu) takes
      // it; the grabbing window follows the pointer by its motion.
      if (ev.xcrossing.detail != NotifyInferior && s_->grab != hwnd)
        ws->OnInput(hwnd, WM_MOUSELEAVE, 0, 0);
      break;
    case MotionNotify:
      s_->pointer_window = hwnd;
      ws->OnInput(hwnd, WM_MOUSEMOVE, MouseKeys(ev.xmotion.state),
                  MAKELPARAM(ev.xmotion.x, ev.xmotion.y));
      break;
    case ButtonPress:
    case ButtonRelease: {
      const bool down = ev.type == ButtonPress;
      const unsigned b = ev.xbutton.button;
      // X reports wheel steps as presses of buttons 4 and 5. Each step also has a release, which
      // is ignored so that it counts once.
      if (b == Button4 || b == Button5) {
        if (down) {
          const int delta = b == Button4 ? WHEEL_DELTA : -WHEEL_DELTA;
          // The cast to 16 bits keeps a negative delta in its word: with a WHEEL_DELTA of 120,
          // -120 becomes 0xFF88 and no sign bits spread above it. The position is in screen
          // pixels, as OnInput expects for the wheel.
          ws->OnInput(hwnd, WM_MOUSEWHEEL,
                      (static_cast<WPARAM>(static_cast<uint16_t>(delta)) << 16) |
                          MouseKeys(ev.xbutton.state),
                      MAKELPARAM(ev.xbutton.x_root, ev.xbutton.y_root));
        }
        break;
      }
      // Stays 0 for further buttons, whose events are dropped.
      UINT msg = 0;
      if (b == Button1)
        msg = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
      else if (b == Button3)
        msg = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
      else if (b == Button2)
        msg = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
      if (msg)
        ws->OnInput(hwnd, msg, MouseKeys(ev.xbutton.state),
                    MAKELPARAM(ev.xbutton.x, ev.xbutton.y));
      break;
    }
    case KeyPress:
    case KeyRelease: {
      char buf[64];
      KeySym sym = 0;
      int len = 0;
      Status status = 0;
      // Xutf8LookupString is defined for presses only, so releases take the plain lookup. One byte
      // of |buf| is held back for the terminator.
      if (ev.type == KeyPress && n.ic)
        len = Xutf8LookupString(n.ic, &ev.xkey, buf, sizeof(buf) - 1, &sym, &status);
      else
        len = XLookupString(&ev.xkey, buf, sizeof(buf) - 1, &sym, nullptr);
      // On overflow the returned length is the one needed, which may exceed |buf|; zeroing it
      // keeps it from being used as an index.
      if (len < 0 || status == XBufferOverflow)
        len = 0;
      // Modifier flags fill the word from bit 16 up; the low word holds the repeat count of 1
      // added below.
      const LPARAM mods = static_cast<LPARAM>(((ev.xkey.state & ShiftMask) ? UIKEY_SHIFT : 0) |
                                              ((ev.xkey.state & ControlMask) ? UIKEY_CONTROL : 0))
                          << 16;
      WPARAM vk = KeyToVk(sym);
      if (ev.type == KeyRelease) {
        if (vk)
          ws->OnInput(hwnd, WM_KEYUP, vk, mods | 1);
        break;
      }
      // The key goes out before its text: typing a lower-case a gives WM_KEYDOWN with 'A', then
      // the text "a".
      if (vk)
        ws->OnInput(hwnd, WM_KEYDOWN, vk, mods | 1);
      // Typed text (also what the input method composed), not control keys.
      if (len > 0 && !(ev.xkey.state & ControlMask)) {
        buf[len] = 0;
        std::string text(buf, len);
        // Backspace, Tab, Return and Escape also yield a control byte, but they were delivered as
        // key messages already. The cast matters where char is signed: lead bytes of multi-byte
        // UTF-8 would otherwise be negative and be rejected.
        if (static_cast<unsigned char>(text[0]) >= 0x20 && text[0] != 0x7F)
          ws->OnTextInput(hwnd, base::UTF8ToUTF16(text));
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace uibase
