#ifndef UIBASE_GIF_ANIM_H_
#define UIBASE_GIF_ANIM_H_

#include <memory>

#include "uibase/control.h"
#include "uibase/image_cache.h"

namespace uibase {

// An animated picture ("bkimage" names a GIF of the skin); each frame shows
// for its own delay. "autoplay" starts it when it first shows.
class CGifAnimUI : public CControlUI {
 public:
  ~CGifAnimUI() override;
  const char16_t* GetClass() const override;
  void* GetInterface(const base::string16& name) override;
  void DoInit() override;
  void SetVisible(bool visible = true) override;
  void PlayGif();
  void PauseGif();
  void StopGif();
  bool IsPlaying() const { return m_bPlaying; }
  int GetFrame() const { return m_nFrame; }
  int GetFrameCount() const;
  void DoEvent(TEventUI& event) override;
  bool SetAttribute(const base::string16& name, const base::string16& value) override;
  void PaintBkImage(HDC hdc) override;

 private:
  bool Load();
  std::shared_ptr<AnimatedImage> m_frames;
  int m_nFrame = 0;
  bool m_bPlaying = false;
  bool m_bAutoPlay = true;
  bool m_bLoadFailed = false;
};

}  // namespace uibase

#endif  // UIBASE_GIF_ANIM_H_
