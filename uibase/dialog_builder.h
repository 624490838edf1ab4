#ifndef UIBASE_DIALOG_BUILDER_H_
#define UIBASE_DIALOG_BUILDER_H_

#include <string>

#include "base/strings/string16.h"
#include "uibase/ui_event.h"

namespace uibase {

class CControlUI;
class CPaintManagerUI;

// Builds a control tree from an XML layout of the skin:
//   <Window size="w,h" caption="l,t,r,b" sizebox=".." mininfo="w,h" ...>
//     <Font id="0" name=".." size="12" bold="false" default="true"/>
//     <Default name="Button" value="attr=&quot;..&quot; ..."/>
//     <VerticalLayout ...> controls ... </VerticalLayout>
//   </Window>
// or a single control element as the root (pages, rows, menus). Element
// names are control classes (without "UI"); unknown ones go to the callback.
// An unknown class, a malformed file or nesting deeper than kMaxDepth fails
// the build (null, logged with file and line); an unknown attribute or a bad
// value is logged with file and line and counted.
class CDialogBuilder {
 public:
  static constexpr int kMaxDepth = 64;

  CControlUI* Create(const base::string16& xml_file, const char16_t* type = nullptr,
                     IDialogBuilderCallback* callback = nullptr,
                     CPaintManagerUI* manager = nullptr, CControlUI* parent = nullptr);
  CControlUI* CreateFromString(const std::string& xml, IDialogBuilderCallback* callback = nullptr,
                               CPaintManagerUI* manager = nullptr, CControlUI* parent = nullptr,
                               const std::string& file_name = "(string)");
  const std::string& GetLastError() const { return m_sLastError; }
  int GetAttributeErrors() const { return m_nAttributeErrors; }

  // A control of a class the library knows ("Button", "VerticalLayout", ...), or null.
  static CControlUI* CreateKnownControl(const base::string16& cls);

 private:
  struct Context;
  CControlUI* Parse(Context& ctx, void* node, CControlUI* parent, int depth);
  void Fail(Context& ctx, const char* where, const std::string& message);

  std::string m_sLastError;
  int m_nAttributeErrors = 0;
};

}  // namespace uibase

#endif  // UIBASE_DIALOG_BUILDER_H_
