/*
 * Plays an animated background image by timer. PlayGif loads the frames and arms the timer with
 * the current frame's delay; a tick in DoEvent advances m_nFrame, asks for a repaint and, while
 * playing, arms the timer for the new frame. PaintBkImage draws whichever frame m_nFrame points
 * to, loading the image first if nothing has yet.
 */
#include "uibase/gif_anim.h"

#include <algorithm>

#include "uibase/paint_manager.h"

namespace uibase {

namespace {
constexpr UINT kFrameTimer = 0x7E10;
}

CGifAnimUI::~CGifAnimUI() = default;

const char16_t* CGifAnimUI::GetClass() const { return u"GifAnimUI"; }
void* CGifAnimUI::GetInterface(const base::string16& name) {
  if (name == u"GifAnim")
    return this;
  return CControlUI::GetInterface(name);
}

// Loads once. A failure is remembered so that painting doesn't retry it each time, until "bkimage"
// is set again; an empty name doesn't count as a failure.
bool CGifAnimUI::Load() {
  if (m_frames)
    return true;
  if (m_bLoadFailed || GetBkImage().empty())
    return false;
  m_frames = ImageCache::GetAnimated(GetBkImage());
  m_bLoadFailed = !m_frames;
  return m_frames != nullptr;
}

int CGifAnimUI::GetFrameCount() const { return m_frames ? static_cast<int>(m_frames->frames.size()) : 0; }

void CGifAnimUI::DoInit() {
  if (m_bAutoPlay)
    PlayGif();
}

void CGifAnimUI::SetVisible(bool visible) {
  CControlUI::SetVisible(visible);
  // Hiding stops the timer but keeps m_bPlaying, so showing the control resumes at the same frame.
  if (!visible && m_pManager)
    m_pManager->KillTimer(this, kFrameTimer);
  else if (visible && m_bPlaying)
    PlayGif();
}

void CGifAnimUI::PlayGif() {
  if (!Load() || !m_pManager)
    return;
  m_bPlaying = true;
  // A single frame needs no timer.
  if (m_frames->frames.size() > 1)
    m_pManager->SetTimer(this, kFrameTimer, m_frames->delays_ms[m_nFrame]);
}

void CGifAnimUI::PauseGif() {
  m_bPlaying = false;
  if (m_pManager)
    m_pManager->KillTimer(this, kFrameTimer);
}

void CGifAnimUI::StopGif() {
  PauseGif();
  m_nFrame = 0;
  Invalidate();
}

void CGifAnimUI::DoEvent(TEventUI& event) {
  if (event.Type == UIEVENT_TIMER && event.wParam == kFrameTimer && m_frames) {
    m_nFrame = (m_nFrame + 1) % static_cast<int>(m_frames->frames.size());
    Invalidate();
    // Each frame keeps its own delay.
    if (m_pManager && m_bPlaying)
      m_pManager->SetTimer(this, kFrameTimer, m_frames->delays_ms[m_nFrame]);
    return;
  }
  CControlUI::DoEvent(event);
}

bool CGifAnimUI::SetAttribute(const base::string16& name, const base::string16& value) {
  bool b;
  if (name == u"autoplay" && ParseBool(value, &b)) {
    m_bAutoPlay = b;
  } else if (name == u"autosize" && ParseBool(value, &b)) {
    // Acts at once, so "bkimage" has to be set before "autosize"; otherwise there is nothing to
    // measure.
    if (b && Load()) {
      SetFixedWidth(m_frames->frames[0]->width());
      SetFixedHeight(m_frames->frames[0]->height());
    }
  } else if (name == u"bkimage") {
    m_frames.reset();
    m_bLoadFailed = false;
    m_nFrame = 0;
    SetBkImage(value);
  } else {
    return CControlUI::SetAttribute(name, value);
  }
  return true;
}

void CGifAnimUI::PaintBkImage(HDC hdc) {
  if (!Load() || m_frames->frames.empty())
    return;
  const auto& frame = m_frames->frames[std::min<size_t>(m_nFrame, m_frames->frames.size() - 1)];
  // Centred at its own size (scaled for the DPI), shrunk to fit the control.
  int w = Scale(frame->width()), h = Scale(frame->height());
  if (w > GetWidth() || h > GetHeight()) {
    // The smaller ratio keeps the proportions: a scaled size of 200x100 in a 100x100 control gives
    // 0.5, so 100x50 drawn 25 below the top.
    const double f = std::min(static_cast<double>(GetWidth()) / w, static_cast<double>(GetHeight()) / h);
    w = static_cast<int>(w * f);
    h = static_cast<int>(h * f);
  }
  RECT dst{m_rcItem.left + (GetWidth() - w) / 2, m_rcItem.top + (GetHeight() - h) / 2, 0, 0};
  dst.right = dst.left + w;
  dst.bottom = dst.top + h;
  CRenderEngine::DrawImagePart(hdc, frame->surface(), RECT{0, 0, frame->width(), frame->height()}, dst);
}

}  // namespace uibase
