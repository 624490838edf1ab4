/*
 * Routes window messages to a tree of controls and keeps the state around that tree: focus, hover,
 * the pressed control, timers, fonts and pending deletions. A message first passes the filters
 * through the process-wide translate hook, then MessageHandler picks a target control and hands it
 * an event through DispatchEvent. Layout is lazy: changes set a flag, and the next paint runs the
 * layout before drawing. Handlers may delete controls or this very object, so controls can be
 * queued for deletion until the outermost dispatch ends, and a weak pointer to m_alive tells
 * running code whether its object still exists. Init must supply the window before painting,
 * timers or input do anything.
 */
#include "uibase/paint_manager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "base/logging.h"
#include "base/message_loop/message_loop.h"
#include "base/strings/utf_string_conversions.h"
#include "uibase/control.h"
#include "uibase/message_translator.h"
#include "uibase/skin_resources.h"
#include "uibase/tool_tip_window.h"

namespace uibase {

namespace {

// Process-wide state shared by all managers. The managers list does not own its entries: each
// constructor adds one and the destructor takes it out.
struct Globals {
  void* instance = nullptr;
  int resource_type = UILIB_FILE;
  std::string instance_path;
  std::string resource_path;
  std::vector<CPaintManagerUI*> managers;
};

Globals& globals() {
  // Built on first use, so static objects elsewhere may call in here during start-up whatever
  // their order of initialisation.
  static Globals g;
  return g;
}

// Lies below the ids given to control timers, which count up from 0x1001, so WM_TIMER can tell the
// two kinds apart by id alone.
constexpr UINT_PTR kToolTipTimer = 0x0FFF;
constexpr UINT kToolTipDelayMs = 500;

// Accepts whichever control the walk offers first. It does no geometry itself, so callers pass
// UIFIND_HITTEST along with the point.
CControlUI* FindByPoint(CControlUI* c, void* data) {
  (void)data;
  return c;
}

CControlUI* FindByName(CControlUI* c, void* data) {
  const base::string16* name = static_cast<const base::string16*>(data);
  return c->GetName() == *name ? c : nullptr;
}

// Input and result of a class search. With all false, index counts down the matches still to skip;
// with all true, index is ignored and matches gather in found.
struct ClassSearch {
  base::string16 cls;
  int index;
  std::vector<CControlUI*> found;
  bool all;
};

CControlUI* FindByClass(CControlUI* c, void* data) {
  auto* s = static_cast<ClassSearch*>(data);
  if (c->GetClass() == s->cls) {
    // Collecting returns null even on a match, which keeps the walk going. Otherwise the test
    // reads index before lowering it: an index of 2 passes over two matches (2, then 1) and
    // returns the third at 0.
    if (s->all) {
      s->found.push_back(c);
    } else if (s->index-- == 0) {
      return c;
    }
  }
  return nullptr;
}

// Gathers focusable controls in walk order, which thereby becomes the tab order. It returns null
// throughout so that the walk covers the whole tree.
CControlUI* CollectTabStops(CControlUI* c, void* data) {
  auto* v = static_cast<std::vector<CControlUI*>*>(data);
  if ((c->GetControlFlags() & UIFLAG_TABSTOP) && c->IsVisible() && c->IsEnabled())
    v->push_back(c);
  return nullptr;
}

}  // namespace

CPaintManagerUI::CPaintManagerUI() : m_alive(std::make_shared<bool>(true)) {
  globals().managers.push_back(this);
  static bool hooked = false;
  // The hook serves the whole process and finds the right manager per message, so only the first
  // manager constructed installs it.
  if (!hooked) {
    hooked = true;
    MessageTranslator::SetHook([](const MSG* msg) { return CPaintManagerUI::TranslateMessage(msg); });
  }
}

// Leaves the global list first, so message translation and FromWindow no longer find this object.
// Queued controls go before the tree. m_pRoot and the input pointers are cleared before the root
// is deleted, so a control destructor that calls back in finds no tree and no focus, hover or
// press.
CPaintManagerUI::~CPaintManagerUI() {
  *m_alive = false;
  auto& v = globals().managers;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
  m_toolTip.reset();
  RemoveAllTimers();
  FlushDelayedCleanup();
  CControlUI* root = m_pRoot;
  m_pRoot = nullptr;
  m_pFocus = m_pEventHover = m_pEventClick = m_pEventKey = nullptr;
  delete root;
}

void CPaintManagerUI::AddOptionGroup(const base::string16& group, CControlUI* option) {
  std::vector<CControlUI*>& members = m_optionGroups[group];
  if (std::find(members.begin(), members.end(), option) == members.end())
    members.push_back(option);
}

void CPaintManagerUI::RemoveOptionGroup(const base::string16& group, CControlUI* option) {
  auto it = m_optionGroups.find(group);
  if (it == m_optionGroups.end())
    return;
  it->second.erase(std::remove(it->second.begin(), it->second.end(), option), it->second.end());
  // A group disappears with its last option, so the map holds no empty lists.
  if (it->second.empty())
    m_optionGroups.erase(it);
}

// Hands out a copy, so a caller can loop over it while options join or leave the group.
std::vector<CControlUI*> CPaintManagerUI::GetOptionGroup(const base::string16& group) const {
  auto it = m_optionGroups.find(group);
  return it != m_optionGroups.end() ? it->second : std::vector<CControlUI*>();
}

void CPaintManagerUI::SetInstance(void* instance) { globals().instance = instance; }
void* CPaintManagerUI::GetInstance() { return globals().instance; }
void CPaintManagerUI::SetResourceType(int type) { globals().resource_type = type; }
int CPaintManagerUI::GetResourceType() { return globals().resource_type; }
std::string CPaintManagerUI::GetInstancePath() {
  // The program's folder (with a trailing '/') unless set otherwise.
  if (globals().instance_path.empty()) {
    std::error_code ec;
    // A program at /opt/app/bin/tool gives "/opt/app/bin/". If the link cannot be read, the path
    // stays empty and the next call tries again.
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec)
      globals().instance_path = exe.parent_path().string() + "/";
  }
  return globals().instance_path;
}
void CPaintManagerUI::SetInstancePath(const std::string& path) { globals().instance_path = path; }

void CPaintManagerUI::SetResourcePath(const std::string& path) {
  globals().resource_path = path;
  // The type is looked at here and not later, so a type other than UILIB_FILE has to be set before
  // the path to keep the folder from being used.
  if (globals().resource_type == UILIB_FILE)
    SkinResources::UseFolder(path);
}

std::string CPaintManagerUI::GetResourcePath() { return globals().resource_path; }

bool CPaintManagerUI::SetResourceZip(const void* data, unsigned size, const char*) {
  return SkinResources::UseZip(data, size);
}

bool CPaintManagerUI::TranslateMessage(const MSG* msg) {
  if (!msg || !msg->hwnd)
    return false;
  // The manager of the window, or of the top-level window it lies in.
  for (HWND h = msg->hwnd; h; h = (GetWindowStyle(h) & WS_CHILD) ? GetParent(h) : nullptr) {
    for (CPaintManagerUI* m : globals().managers) {
      if (m->m_hWndPaint == h) {
        LRESULT res = 0;
        // True also covers a manager destroyed by one of its filters. Returning at once matters
        // then, because the list being looped over has just changed.
        if (m->PreMessageHandler(msg->message, msg->wParam, msg->lParam, res))
          return true;
        // The window's own manager has declined, so its parents are not asked. The climb serves
        // child windows that have no manager themselves.
        if (h == msg->hwnd)
          return false;
      }
    }
  }
  return false;
}

void CPaintManagerUI::FreeMemory(WPARAM wparam) { FreeMemory(reinterpret_cast<void*>(wparam)); }
// The block must come from new char16_t[], to match this delete[]. Null is harmless.
void CPaintManagerUI::FreeMemory(void* memory) { delete[] static_cast<char16_t*>(memory); }

CPaintManagerUI* CPaintManagerUI::FromWindow(HWND hwnd) {
  for (CPaintManagerUI* m : globals().managers) {
    // The handle is checked too, since a manager can outlive its window and still hold the old
    // handle.
    if (m->m_hWndPaint == hwnd && IsWindow(hwnd))
      return m;
  }
  return nullptr;
}

void CPaintManagerUI::Init(HWND hwnd, const base::string16& name) {
  m_hWndPaint = hwnd;
  m_sName = name;
  // 96 DPI is scale 1.0, so a display at 144 DPI gives 1.5.
  SetDpiScale(WindowSystem::Get()->host()->GetDpi() / 96.0);
}

void CPaintManagerUI::SetDpiScale(double scale) {
  // A scale out of range falls back to 1.0 instead of the nearest limit: 5.0 becomes 1.0, not 4.0.
  if (scale < 0.5 || scale > 4.0)
    scale = 1.0;
  m_scale = scale;
  NeedUpdate();
}

int CPaintManagerUI::Scale(int v) const {
  if (m_scale == 1.0)
    return v;
  // Rounds to nearest, with halves away from zero: at 1.5, 3 becomes 5 (from 4.5) and -3 becomes
  // -5.
  return static_cast<int>(std::lround(v * m_scale));
}

RECT CPaintManagerUI::Scale(const RECT& r) const {
  return RECT{Scale(r.left), Scale(r.top), Scale(r.right), Scale(r.bottom)};
}

SIZE CPaintManagerUI::Scale(const SIZE& s) const { return SIZE{Scale(s.cx), Scale(s.cy)}; }

void CPaintManagerUI::SetInitSize(int cx, int cy) { m_szInitWindowSize = SIZE{cx, cy}; }

// Values are stored as written in the layout, and the getters scale them, so a later change of DPI
// needs no second parse. Parsing is part of each condition, so a known name with a malformed value
// falls through to the error log at the end.
void CPaintManagerUI::SetWindowAttribute(const base::string16& name, const base::string16& value) {
  SIZE sz;
  RECT rc;
  DWORD color;
  if (name == u"size" && ParseSize(value, &sz)) {
    SetInitSize(sz.cx, sz.cy);
  } else if (name == u"caption" && ParseRect(value, &rc)) {
    m_rcCaption = rc;
  } else if (name == u"sizebox" && ParseRect(value, &rc)) {
    m_rcSizeBox = rc;
  } else if (name == u"mininfo" && ParseSize(value, &sz)) {
    m_szMinWindow = sz;
  } else if (name == u"maxinfo" && ParseSize(value, &sz)) {
    m_szMaxWindow = sz;
  } else if (name == u"roundcorner" && ParseSize(value, &sz)) {
    m_szRoundCorner = sz;
  } else if (name == u"defaultfontcolor" && ParseColor(value, &color)) {
    m_dwDefaultFontColor = color;
  } else if (name == u"disabledfontcolor" && ParseColor(value, &color)) {
    m_dwDefaultDisabledColor = color;
  } else if (name == u"title") {
    // Without a window the title is dropped, not kept for later, so Init has to come before the
    // layout is read.
    if (m_hWndPaint)
      SetWindowText(m_hWndPaint, value.c_str());
  } else {
    LOG(ERROR) << "Layout: unknown or bad window attribute " << base::UTF16ToUTF8(name) << "=\""
               << base::UTF16ToUTF8(value) << "\"";
  }
}

void CPaintManagerUI::AddFont(int id, const base::string16& name, int size, bool bold,
                              bool underline, bool italic, bool is_default) {
  m_fonts[id] = TFontInfo{name, size, bold, underline, italic};
  // The first font added becomes the default until a later one claims it with is_default. Adding
  // an id again replaces its font.
  if (is_default || m_defaultFont < 0)
    m_defaultFont = id;
}

// An unknown id falls back to the default font, and with no fonts at all to a built-in one. The
// size is scaled on the returned copy only: a stored 12 comes back as 18 at scale 1.5.
TFontInfo CPaintManagerUI::GetFontInfo(int id) const {
  auto it = m_fonts.find(id);
  if (it == m_fonts.end())
    it = m_fonts.find(m_defaultFont);
  TFontInfo f = it != m_fonts.end() ? it->second : TFontInfo{u"WenQuanYi Micro Hei", 12};
  f.size = Scale(f.size);
  return f;
}

void CPaintManagerUI::AddDefaultAttributeList(const base::string16& control,
                                              const base::string16& list) {
  base::string16 key = control;
  // "ButtonUI" and "Button" share one entry. GetDefaultAttributeList has to trim in the same way,
  // or lookups would miss; a bare "UI" is left whole. A second list for the same key replaces the
  // first.
  if (key.size() > 2 && key.compare(key.size() - 2, 2, u"UI") == 0)
    key.resize(key.size() - 2);
  m_defaultAttrs[key] = list;
}

base::string16 CPaintManagerUI::GetDefaultAttributeList(const base::string16& control) const {
  base::string16 key = control;
  if (key.size() > 2 && key.compare(key.size() - 2, 2, u"UI") == 0)
    key.resize(key.size() - 2);
  auto it = m_defaultAttrs.find(key);
  return it == m_defaultAttrs.end() ? base::string16() : it->second;
}

// Takes ownership of the root and deletes the previous one. Attaching the current root again keeps
// it, but resets focus, hover and press and makes the next layout send "windowinit" once more.
bool CPaintManagerUI::AttachDialog(CControlUI* root) {
  if (!root)
    return false;
  if (m_pRoot && m_pRoot != root)
    delete m_pRoot;
  m_pFocus = m_pEventHover = m_pEventClick = m_pEventKey = nullptr;
  m_pRoot = root;
  m_bUpdateNeeded = true;
  m_bFirstLayout = true;
  InitControls(root, nullptr);
  Invalidate();
  return true;
}

bool CPaintManagerUI::InitControls(CControlUI* control, CControlUI* parent) {
  if (!control)
    return false;
  // Without a given parent the control keeps the one it has, so a subtree already in place can be
  // initialised again.
  control->SetManager(this, parent ? parent : control->GetParent(), true);
  return true;
}

// Drops the manager's references to a control that is going away; nothing is deleted here. Taking
// it off the cleanup queue prevents a second delete when it was queued but destroyed by another
// route.
void CPaintManagerUI::ReapObjects(CControlUI* control) {
  ForgetControl(control);
  KillTimer(control);
  m_delayedCleanup.erase(std::remove(m_delayedCleanup.begin(), m_delayedCleanup.end(), control),
                         m_delayedCleanup.end());
  if (m_pRoot == control)
    m_pRoot = nullptr;
}

// Clears focus, hover, press and tool tip if they point at the control or anything beneath it,
// without sending events. Ancestry is read through GetParent, so the parent links must still be
// intact when this is called.
void CPaintManagerUI::ForgetControl(CControlUI* control) {
  if (!control)
    return;
  auto inside = [control](CControlUI* c) {
    for (; c; c = c->GetParent())
      if (c == control)
        return true;
    return false;
  };
  if (inside(m_pFocus))
    m_pFocus = nullptr;
  if (inside(m_pEventHover))
    m_pEventHover = nullptr;
  if (inside(m_pEventClick)) {
    // Cleared before the capture is released, so the WM_CAPTURECHANGED case finds no press and
    // sends no button-up to the departing control.
    m_pEventClick = nullptr;
    if (GetCapture() == m_hWndPaint)
      ReleaseCapture();
  }
  if (inside(m_pEventKey))
    m_pEventKey = nullptr;
  if (inside(m_pToolTipControl)) {
    m_pToolTipControl = nullptr;
    HideToolTip();
  }
}

CControlUI* CPaintManagerUI::FindControl(POINT pt) const {
  if (!m_pRoot)
    return nullptr;
  return m_pRoot->FindControl(FindByPoint, &pt, UIFIND_VISIBLE | UIFIND_HITTEST | UIFIND_TOP_FIRST);
}

CControlUI* CPaintManagerUI::FindControl(const base::string16& name) const {
  // An empty name would otherwise match the first unnamed control.
  if (!m_pRoot || name.empty())
    return nullptr;
  base::string16 key = name;
  return m_pRoot->FindControl(FindByName, &key, UIFIND_ALL | UIFIND_ME_FIRST);
}

CControlUI* CPaintManagerUI::FindSubControlByPoint(CControlUI* parent, POINT pt) const {
  if (!parent)
    parent = m_pRoot;
  if (!parent)
    return nullptr;
  return parent->FindControl(FindByPoint, &pt, UIFIND_VISIBLE | UIFIND_HITTEST | UIFIND_TOP_FIRST);
}

CControlUI* CPaintManagerUI::FindSubControlByName(CControlUI* parent,
                                                  const base::string16& name) const {
  if (!parent)
    parent = m_pRoot;
  if (!parent)
    return nullptr;
  base::string16 key = name;
  return parent->FindControl(FindByName, &key, UIFIND_ALL | UIFIND_ME_FIRST);
}

CControlUI* CPaintManagerUI::FindSubControlByClass(CControlUI* parent, const base::string16& cls,
                                                   int index) {
  if (!parent)
    parent = m_pRoot;
  if (!parent)
    return nullptr;
  ClassSearch s{cls, index, {}, false};
  return parent->FindControl(FindByClass, &s, UIFIND_ALL | UIFIND_ME_FIRST);
}

// The result lists matches in walk order and owns none of them. It is empty when there is neither
// a parent nor a root.
std::vector<CControlUI*> CPaintManagerUI::FindSubControlsByClass(CControlUI* parent,
                                                                 const base::string16& cls) {
  if (!parent)
    parent = m_pRoot;
  ClassSearch s{cls, 0, {}, true};
  if (parent)
    parent->FindControl(FindByClass, &s, UIFIND_ALL | UIFIND_ME_FIRST);
  return s.found;
}

void CPaintManagerUI::Invalidate(const RECT& rc) {
  if (m_hWndPaint)
    InvalidateRect(m_hWndPaint, &rc, 0);
}

void CPaintManagerUI::Invalidate() {
  if (m_hWndPaint)
    InvalidateRect(m_hWndPaint, nullptr, 0);
}

void CPaintManagerUI::UpdateLayout() {
  if (!m_pRoot || !m_hWndPaint)
    return;
  RECT client;
  GetClientRect(m_hWndPaint, &client);
  // With no area, as in a minimised window, the update flag stays set, so the layout happens at a
  // later paint.
  if (IsRectEmpty(client))
    return;
  // A layout may ask for another (a scroll bar appeared): a few rounds at most.
  for (int round = 0; round < 3 && (m_bUpdateNeeded || m_pRoot->IsUpdateNeeded()); ++round) {
    // Cleared before the pass, so a request made during SetPos survives and starts another round.
    // What is still pending after the third round is dropped, which stops controls that keep
    // asking from looping forever.
    m_bUpdateNeeded = false;
    m_pRoot->SetPos(client, false);
  }
  m_bUpdateNeeded = false;
  if (m_bFirstLayout) {
    // Cleared before the notification, so a handler that calls UpdateLayout does not trigger a
    // second "windowinit". At this point the controls have their positions.
    m_bFirstLayout = false;
    SendNotify(m_pRoot, u"windowinit");
  }
}

void CPaintManagerUI::Paint(HDC hdc, const RECT& rcPaint) {
  if (m_bUpdateNeeded)
    UpdateLayout();
  if (m_pRoot)
    m_pRoot->DoPaint(hdc, rcPaint);
}

// The old control hears of the loss before the new one hears of the gain. Null just clears the
// focus. A control that is hidden, disabled or belongs to another manager gets no focus, yet the
// old one still loses it.
void CPaintManagerUI::SetFocus(CControlUI* control) {
  if (control == m_pFocus)
    return;
  if (m_hWndPaint && uibase::GetFocus() != m_hWndPaint && control)
    uibase::SetFocus(m_hWndPaint);
  CControlUI* old = m_pFocus;
  // Emptied before the kill event, so a handler that moves the focus itself does not make the old
  // control lose it twice.
  m_pFocus = nullptr;
  if (old) {
    TEventUI e;
    e.Type = UIEVENT_KILLFOCUS;
    e.pSender = control;
    DispatchEvent(old, e);
    SendNotify(old, u"killfocus");
  }
  if (control && control->GetManager() == this && control->IsVisible() && control->IsEnabled()) {
    m_pFocus = control;
    TEventUI e;
    e.Type = UIEVENT_SETFOCUS;
    e.pSender = control;
    DispatchEvent(control, e);
    // The set-focus handler may have moved the focus on or removed the control; then the
    // notification would be false.
    if (m_pFocus == control)
      SendNotify(control, u"setfocus");
  }
}

bool CPaintManagerUI::SetNextTabControl(bool forward) {
  if (!m_pRoot)
    return false;
  std::vector<CControlUI*> stops;
  m_pRoot->FindControl(CollectTabStops, &stops, UIFIND_VISIBLE | UIFIND_ENABLED | UIFIND_ME_FIRST);
  if (stops.empty())
    return false;
  // With three stops, forward from the last gives (2 + 1) % 3 = 0, and back from the first gives
  // (0 + 3 - 1) % 3 = 2. Adding the size before subtracting keeps the unsigned value from
  // wrapping. If the focus is on none of the stops, the walk enters at the first or the last.
  auto it = std::find(stops.begin(), stops.end(), m_pFocus);
  size_t index;
  if (it == stops.end())
    index = forward ? 0 : stops.size() - 1;
  else if (forward)
    index = (static_cast<size_t>(it - stops.begin()) + 1) % stops.size();
  else
    index = (static_cast<size_t>(it - stops.begin()) + stops.size() - 1) % stops.size();
  SetFocus(stops[index]);
  return true;
}

// Control ids need to be unique only within their control; each pair of control and id maps to a
// window timer id of its own. Setting an existing pair again restarts its timer with the new
// interval and adds no entry.
bool CPaintManagerUI::SetTimer(CControlUI* control, UINT id, UINT elapse_ms) {
  if (!control || !m_hWndPaint)
    return false;
  for (TimerInfo& t : m_timers) {
    if (t.control == control && t.local_id == id) {
      uibase::SetTimer(m_hWndPaint, t.win_id, elapse_ms);
      return true;
    }
  }
  // Ids only count up, so a late message from a killed timer cannot be taken for a newer one.
  TimerInfo t{control, id, ++m_nextTimerId};
  if (!uibase::SetTimer(m_hWndPaint, t.win_id, elapse_ms))
    return false;
  m_timers.push_back(t);
  return true;
}

bool CPaintManagerUI::KillTimer(CControlUI* control, UINT id) {
  for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
    if (it->control == control && it->local_id == id) {
      uibase::KillTimer(m_hWndPaint, it->win_id);
      m_timers.erase(it);
      return true;
    }
  }
  return false;
}

void CPaintManagerUI::KillTimer(CControlUI* control) {
  for (auto it = m_timers.begin(); it != m_timers.end();) {
    if (it->control == control) {
      uibase::KillTimer(m_hWndPaint, it->win_id);
      it = m_timers.erase(it);
    } else {
      ++it;
    }
  }
}

void CPaintManagerUI::RemoveAllTimers() {
  for (TimerInfo& t : m_timers)
    uibase::KillTimer(m_hWndPaint, t.win_id);
  m_timers.clear();
}

bool CPaintManagerUI::HasTimer(CControlUI* control, UINT id) const {
  for (const TimerInfo& t : m_timers)
    if (t.control == control && t.local_id == id)
      return true;
  return false;
}

void CPaintManagerUI::SendNotify(CControlUI* control, const base::string16& type, WPARAM wParam,
                                 LPARAM lParam, bool async) {
  TNotifyUI msg;
  msg.sType = type;
  msg.pSender = control;
  msg.wParam = wParam;
  msg.lParam = lParam;
  SendNotify(msg, async);
}

void CPaintManagerUI::SendNotify(TNotifyUI& msg, bool async) {
  // Stamped on each pass. An asynchronous notification passes here twice, so its listeners see the
  // mouse position and time of delivery, not of posting.
  msg.ptMouse = m_ptLastMousePos;
  msg.dwTimestamp = static_cast<DWORD>((WindowSystem::Get()->Now() - base::TimeTicks()).InMilliseconds());
  if (async) {
    // Delivered from the loop, unless the window (or the sender) is gone by then.
    std::weak_ptr<bool> alive = m_alive;
    TNotifyUI copy = msg;
    HWND hwnd = m_hWndPaint;
    auto deliver = [this, alive, copy, hwnd]() mutable {
      if (alive.expired() || !IsWindow(hwnd))
        return;
      SendNotify(copy, false);
    };
    // A thread without a message loop has nowhere to post, and the notification is dropped.
    if (base::MessageLoop* loop = base::MessageLoop::current())
      loop->PostTask(std::move(deliver));
    return;
  }
  // From here until the matching decrement, nested dispatches leave the queued controls alone,
  // because a caller further up may still be using one.
  ++m_nDispatchDepth;
  std::weak_ptr<bool> alive = m_alive;
  if (msg.pSender) {
    for (auto& listener : msg.pSender->OnNotify) {
      // A listener returning false silences the sender's remaining listeners, but the manager's
      // notifiers are still told.
      if (!listener(&msg))
        break;
    }
  }
  // Looping over a copy lets a notifier add or remove others. The lookup below skips those removed
  // meanwhile, which may no longer exist; those added wait for the next notification.
  std::vector<INotifyUI*> notifiers = m_notifiers;
  for (INotifyUI* n : notifiers) {
    if (alive.expired())
      return;
    if (std::find(m_notifiers.begin(), m_notifiers.end(), n) != m_notifiers.end())
      n->Notify(msg);
  }
  // Once the manager is gone, even lowering the counter would touch freed memory.
  if (alive.expired())
    return;
  if (--m_nDispatchDepth == 0)
    FlushDelayedCleanup();
}

bool CPaintManagerUI::AddNotifier(INotifyUI* notifier) {
  if (std::find(m_notifiers.begin(), m_notifiers.end(), notifier) != m_notifiers.end())
    return false;
  m_notifiers.push_back(notifier);
  return true;
}

bool CPaintManagerUI::RemoveNotifier(INotifyUI* notifier) {
  auto it = std::find(m_notifiers.begin(), m_notifiers.end(), notifier);
  if (it == m_notifiers.end())
    return false;
  m_notifiers.erase(it);
  return true;
}

bool CPaintManagerUI::AddMessageFilter(IMessageFilterUI* filter) {
  if (std::find(m_filters.begin(), m_filters.end(), filter) != m_filters.end())
    return false;
  m_filters.push_back(filter);
  return true;
}

bool CPaintManagerUI::RemoveMessageFilter(IMessageFilterUI* filter) {
  auto it = std::find(m_filters.begin(), m_filters.end(), filter);
  if (it == m_filters.end())
    return false;
  m_filters.erase(it);
  return true;
}

void CPaintManagerUI::AddDelayedCleanup(CControlUI* control) {
  if (!control)
    return;
  // Unhooked from its parent but still tied to this manager while it waits. Outside a dispatch
  // nothing is deleted until the next outermost one ends.
  control->SetManager(this, nullptr, false);
  m_delayedCleanup.push_back(control);
}

void CPaintManagerUI::FlushDelayedCleanup() {
  while (!m_delayedCleanup.empty()) {
    CControlUI* c = m_delayedCleanup.back();
    // Popped before the delete, since the destructor may call back and change the queue. The loop
    // rereads the queue each time, so controls queued by a destructor are deleted too.
    m_delayedCleanup.pop_back();
    delete c;
  }
}

// Every event to a control goes through here, so the depth counter is right and the queue is
// flushed only when the outermost handler has returned. Callers must check for themselves whether
// this object survived.
void CPaintManagerUI::DispatchEvent(CControlUI* control, TEventUI& event) {
  if (!control)
    return;
  ++m_nDispatchDepth;
  std::weak_ptr<bool> alive = m_alive;
  control->Event(event);
  if (alive.expired())
    return;
  if (--m_nDispatchDepth == 0)
    FlushDelayedCleanup();
}

// Filters run in the order they were added, and the first to handle the message sets the result
// and ends the search. If a filter destroys this manager, true is returned with lRes untouched, so
// the message goes no further.
bool CPaintManagerUI::PreMessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes) {
  std::vector<IMessageFilterUI*> filters = m_filters;
  std::weak_ptr<bool> alive = m_alive;
  for (IMessageFilterUI* f : filters) {
    bool handled = false;
    LRESULT r = f->MessageHandler(uMsg, wParam, lParam, handled);
    if (alive.expired())
      return true;
    if (handled) {
      lRes = r;
      return true;
    }
  }
  if (uMsg == WM_KEYDOWN && wParam == VK_TAB && m_pRoot) {
    // A focused control with UIFLAG_WANTRETURN keeps the Tab key for itself. With no tab stops the
    // call returns false, and the key travels on as an ordinary message.
    if (!(m_pFocus && (m_pFocus->GetControlFlags() & UIFLAG_WANTRETURN)))
      return SetNextTabControl(true);
  }
  return false;
}

void CPaintManagerUI::UpdateHover(POINT pt, DWORD time) {
  CControlUI* hover = FindControl(pt);
  if (hover && hover->GetManager() != this)
    hover = nullptr;
  // Movement within one control ends here, so the tool tip delay runs from entering the control
  // and is not restarted by each move.
  if (hover == m_pEventHover)
    return;
  TEventUI e;
  e.ptMouse = pt;
  e.dwTimestamp = time;
  if (m_pEventHover) {
    e.Type = UIEVENT_MOUSELEAVE;
    // The leave event names the control being entered as its sender, which is null when there is
    // none.
    e.pSender = hover;
    DispatchEvent(m_pEventHover, e);
    HideToolTip();
  }
  m_pEventHover = hover;
  if (hover) {
    e.Type = UIEVENT_MOUSEENTER;
    e.pSender = hover;
    DispatchEvent(hover, e);
    m_pToolTipControl = nullptr;
    uibase::SetTimer(m_hWndPaint, kToolTipTimer, kToolTipDelayMs);
  }
}

void CPaintManagerUI::ClearHover(DWORD time) {
  HideToolTip();
  CControlUI* old = m_pEventHover;
  if (!old)
    return;
  // Cleared before the event, so a handler asking for the hovered control gets null.
  m_pEventHover = nullptr;
  TEventUI e;
  e.Type = UIEVENT_MOUSELEAVE;
  e.ptMouse = m_ptLastMousePos;
  e.dwTimestamp = time;
  DispatchEvent(old, e);
}

void CPaintManagerUI::ShowToolTip() {
  // Window timers repeat, so this one is stopped at its first tick to make it fire once.
  uibase::KillTimer(m_hWndPaint, kToolTipTimer);
  CControlUI* c = m_pEventHover;
  if (!c || c->GetToolTip().empty() || m_pEventClick)
    return;
  if (!m_toolTip)
    m_toolTip = std::make_unique<ToolTipWindow>();
  POINT pt = m_ptLastMousePos;
  ClientToScreen(m_hWndPaint, &pt);
  m_pToolTipControl = c;
  m_toolTip->Show(m_hWndPaint, c->GetToolTip(), pt, this);
}

// Also cancels a tip that is still waiting for its delay, not just a visible one.
void CPaintManagerUI::HideToolTip() {
  uibase::KillTimer(m_hWndPaint, kToolTipTimer);
  if (m_toolTip)
    m_toolTip->Hide();
}

// True means the message is finished and lRes holds its result; false lets the window go on with
// it, even if a control has had the event. Any dispatch may destroy this object, so code that uses
// members after one checks alive first.
bool CPaintManagerUI::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes) {
  if (!m_hWndPaint)
    return false;
  std::weak_ptr<bool> alive = m_alive;
  TEventUI e;
  e.dwTimestamp = static_cast<DWORD>((WindowSystem::Get()->Now() - base::TimeTicks()).InMilliseconds());
  switch (uMsg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(m_hWndPaint, &ps);
      if (hdc)
        Paint(hdc, ps.rcPaint);
      // Paired with BeginPaint even when there was no device context to draw on.
      EndPaint(m_hWndPaint, &ps);
      lRes = 0;
      return true;
    }
    case WM_SIZE:
      if (m_pFocus) {
        e.Type = UIEVENT_WINDOWSIZE;
        DispatchEvent(m_pFocus, e);
      }
      m_bUpdateNeeded = true;
      if (m_pRoot)
        m_pRoot->NeedUpdate();
      Invalidate();
      return false;
    case WM_TIMER: {
      if (wParam == kToolTipTimer) {
        ShowToolTip();
        return true;
      }
      // Turns the window timer id back into the control and its own id. The case returns right
      // after the dispatch, because the handler may change m_timers and invalidate the loop.
      for (const TimerInfo& t : m_timers) {
        if (t.win_id == wParam) {
          e.Type = UIEVENT_TIMER;
          e.pSender = t.control;
          e.wParam = t.local_id;
          DispatchEvent(t.control, e);
          return true;
        }
      }
      return false;
    }
    case WM_SETCURSOR: {
      // Over borders and other non-client parts the cursor is left to the window.
      if (LOWORD(static_cast<uintptr_t>(lParam)) != HTCLIENT)
        return false;
      CControlUI* c = FindControl(m_ptLastMousePos);
      if (c && (c->GetControlFlags() & UIFLAG_SETCURSOR) && c->IsEnabled()) {
        e.Type = UIEVENT_SETCURSOR;
        e.ptMouse = m_ptLastMousePos;
        DispatchEvent(c, e);
      } else {
        SetCursor(IDC_ARROW);
      }
      lRes = 1;
      return true;
    }
    case WM_MOUSEMOVE: {
      POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      m_ptLastMousePos = pt;
      m_bPointerInside = true;
      // During a press the hover stays frozen and moves go to the pressed control, even outside
      // its bounds, which is what dragging relies on.
      if (!m_pEventClick)
        UpdateHover(pt, e.dwTimestamp);
      if (!alive.lock())
        return true;
      CControlUI* target = m_pEventClick ? m_pEventClick : m_pEventHover;
      if (target) {
        e.Type = UIEVENT_MOUSEMOVE;
        e.ptMouse = pt;
        e.pSender = target;
        e.wKeyState = static_cast<WORD>(wParam);
        DispatchEvent(target, e);
      }
      return false;
    }
    case WM_MOUSELEAVE:
      m_bPointerInside = false;
      if (m_pEventClick)
        HideToolTip();
      else
        ClearHover(e.dwTimestamp);
      return false;
    case WM_ENABLE:
      // A modal window took over: the pointer no longer reaches the controls here.
      if (!wParam) {
        m_bPointerInside = false;
        ClearHover(e.dwTimestamp);
      }
      return false;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      m_ptLastMousePos = pt;
      m_bPointerInside = true;
      HideToolTip();
      if (uibase::GetFocus() != m_hWndPaint)
        uibase::SetFocus(m_hWndPaint);
      UpdateHover(pt, e.dwTimestamp);
      if (!alive.lock())
        return true;
      // Looked up after the hover update, whose handlers may have changed the tree.
      CControlUI* c = FindControl(pt);
      if (!c || c->GetManager() != this || !c->IsEnabled())
        return false;
      // Recorded before the dispatch, so if the handler removes the control, ForgetControl can
      // clear the press. The capture brings the button-up here even when the pointer has left the
      // window.
      m_pEventClick = c;
      SetCapture(m_hWndPaint);
      e.Type = uMsg == WM_LBUTTONDOWN ? UIEVENT_BUTTONDOWN : UIEVENT_DBLCLICK;
      e.ptMouse = pt;
      e.pSender = c;
      e.wParam = wParam;
      e.lParam = lParam;
      e.wKeyState = static_cast<WORD>(wParam);
      DispatchEvent(c, e);
      return false;
    }
    case WM_LBUTTONUP: {
      POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      m_ptLastMousePos = pt;
      CControlUI* c = m_pEventClick;
      // Cleared before the capture is released; otherwise the WM_CAPTURECHANGED case would take
      // this for an aborted press and send a second button-up.
      m_pEventClick = nullptr;
      if (GetCapture() == m_hWndPaint)
        ReleaseCapture();
      if (!c)
        return false;
      e.Type = UIEVENT_BUTTONUP;
      e.ptMouse = pt;
      e.pSender = c;
      e.wParam = wParam;
      e.lParam = lParam;
      e.wKeyState = static_cast<WORD>(wParam);
      DispatchEvent(c, e);
      if (!alive.lock())
        return true;
      // The click may have run a modal loop meanwhile: hover where the pointer is now, if
      // it is still here, not where it was pressed.
      if (m_bPointerInside && IsWindowEnabled(m_hWndPaint))
        UpdateHover(m_ptLastMousePos, e.dwTimestamp);
      else
        ClearHover(e.dwTimestamp);
      return false;
    }
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP: {
      POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      m_ptLastMousePos = pt;
      CControlUI* c = FindControl(pt);
      if (!c || c->GetManager() != this || !c->IsEnabled())
        return false;
      e.Type = uMsg == WM_RBUTTONDOWN ? UIEVENT_RBUTTONDOWN : UIEVENT_RBUTTONUP;
      e.ptMouse = pt;
      e.pSender = c;
      e.wParam = wParam;
      e.lParam = lParam;
      DispatchEvent(c, e);
      // The event is reused, with wParam and lParam now carrying the client position. The control
      // is looked up anew because the button-up handler may have removed the first one.
      if (uMsg == WM_RBUTTONUP && alive.lock()) {
        // The context menu of the control under the mouse.
        c = FindControl(pt);
        if (c) {
          e.Type = UIEVENT_CONTEXTMENU;
          e.pSender = c;
          e.wParam = static_cast<WPARAM>(pt.x);
          e.lParam = pt.y;
          DispatchEvent(c, e);
        }
      }
      return false;
    }
    case WM_MOUSEWHEEL: {
      POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // Wheel messages carry screen coordinates, unlike the button and move messages, so they are
      // converted before the search.
      ScreenToClient(m_hWndPaint, &pt);
      m_ptLastMousePos = pt;
      HideToolTip();
      CControlUI* c = FindControl(pt);
      if (!c || c->GetManager() != this)
        return false;
      // The cast restores the sign: a high word of 0xFF88 is -120. One event is sent per
      // WHEEL_DELTA of 120, so 240 gives two, and a small step such as 60 still gives one.
      const int delta = static_cast<int16_t>(HIWORD(wParam));
      const int notches = std::max(1, std::abs(delta) / WHEEL_DELTA);
      for (int i = 0; i < notches && alive.lock(); ++i) {
        e.Type = UIEVENT_SCROLLWHEEL;
        e.ptMouse = pt;
        e.pSender = c;
        e.wParam = MAKELPARAM(delta > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
        e.lParam = lParam;
        e.wKeyState = LOWORD(wParam);
        DispatchEvent(c, e);
        // Scrolling may have moved or removed what was under the pointer, so each notch goes to
        // the control that is there now.
        c = FindControl(pt);
        if (!c)
          break;
      }
      return true;
    }
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN: {
      if (!m_pFocus)
        return false;
      e.Type = uMsg == WM_KEYDOWN ? UIEVENT_KEYDOWN
               : uMsg == WM_KEYUP ? UIEVENT_KEYUP
               : uMsg == WM_CHAR  ? UIEVENT_CHAR
                                  : UIEVENT_SYSKEY;
      e.chKey = static_cast<char16_t>(wParam);
      e.pSender = m_pFocus;
      e.wParam = wParam;
      e.lParam = lParam;
      // The shift precedes the mask, so the Shift and Control bits are taken from the upper half
      // of lParam.
      e.wKeyState = static_cast<WORD>(lParam >> 16 & (UIKEY_SHIFT | UIKEY_CONTROL));
      e.ptMouse = m_ptLastMousePos;
      DispatchEvent(m_pFocus, e);
      return false;
    }
    case WM_KILLFOCUS:
      HideToolTip();
      return false;
    case WM_CAPTURECHANGED:
      // A notice that arrives while this window still holds the capture is ignored.
      if (m_pEventClick && GetCapture() != m_hWndPaint) {
        // The capture went elsewhere: end the press without a click.
        CControlUI* c = m_pEventClick;
        m_pEventClick = nullptr;
        e.Type = UIEVENT_BUTTONUP;
        // A point far outside any control, so the release is not seen as happening over the
        // pressed one.
        e.ptMouse = POINT{-10000, -10000};
        DispatchEvent(c, e);
      }
      return false;
    // The timers and the tool tip are given up while the window handle is still valid; the manager
    // itself may live on.
    case WM_DESTROY:
      HideToolTip();
      m_toolTip.reset();
      RemoveAllTimers();
      return false;
  }
  return false;
}

}  // namespace uibase
