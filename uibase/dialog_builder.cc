/*
 * Turns layout XML into a tree of controls by walking a rapidxml document recursively. Create
 * reads the layout and hands it to CreateFromString, which checks the nesting, parses the text,
 * handles the children of a Window root in order and calls Parse for the control tree. Parse makes
 * one control, applies its attributes and calls itself for the child elements. A structural error
 * travels up as a null result with its text in m_sLastError, while a bad attribute is only logged
 * and counted in m_nAttributeErrors.
 */
#include "uibase/dialog_builder.h"

#include <rapidxml/rapidxml.hpp>

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

#include "base/logging.h"
#include "base/strings/utf_string_conversions.h"
#include "uibase/button.h"
#include "uibase/container.h"
#include "uibase/control.h"
#include "uibase/edit.h"
#include "uibase/gif_anim.h"
#include "uibase/label.h"
#include "uibase/list.h"
#include "uibase/menu.h"
#include "uibase/option.h"
#include "uibase/paint_manager.h"
#include "uibase/progress.h"
#include "uibase/skin_resources.h"
#include "uibase/tab_layout.h"
#include "uibase/vertical_layout.h"

namespace uibase {

using XmlNode = rapidxml::xml_node<char>;

// State of one build, handed down through Parse. buffer points into the text that CreateFromString
// keeps alive for the whole build, so that a node's position can be turned into a line number.
// callback and manager may be null.
struct CDialogBuilder::Context {
  std::string file;
  const char* buffer = nullptr;
  IDialogBuilderCallback* callback = nullptr;
  CPaintManagerUI* manager = nullptr;
  bool failed = false;
};

namespace {

int LineOf(const char* buffer, const char* where) {
  if (!buffer || !where || where < buffer)
    return 0;
  return 1 + static_cast<int>(std::count(buffer, where, '\n'));
}

base::string16 U16(const char* s, size_t n) { return base::UTF8ToUTF16(std::string_view(s, n)); }

// Nesting depth of the elements, found before parsing so that a hostile file
// cannot drive the parser's recursion deep.
int MaxDepth(const std::string& xml) {
  // depth counts the elements open at this point. With a self-closing B inside A, A raises depth
  // to 1, B counts as level 2 without raising it, and A's end tag brings depth back to 0, so the
  // result is 2.
  int depth = 0, max = 0;
  for (size_t i = 0; i + 1 < xml.size(); ++i) {
    if (xml[i] != '<')
      continue;
    char c = xml[i + 1];
    if (c == '!' || c == '?') {
      // A comment is skipped up to its own closing mark, since tags written inside it must not
      // count as elements.
      const char* end = c == '!' && xml.compare(i, 4, "<!--") == 0 ? "-->" : ">";
      size_t e = xml.find(end, i + 2);
      if (e == std::string::npos)
        break;
      i = e;
      continue;
    }
    if (c == '/') {
      --depth;
      continue;
    }
    size_t e = xml.find('>', i);
    if (e == std::string::npos)
      break;
    if (xml[e - 1] != '/')
      max = std::max(max, ++depth);
    else
      max = std::max(max, depth + 1);
    i = e;
  }
  return max;
}

}  // namespace

// Makes a new control that the caller owns. Names must match exactly, case included. Parse asks
// here first, so the callback is consulted only for names this table lacks.
CControlUI* CDialogBuilder::CreateKnownControl(const base::string16& cls) {
  static const std::map<base::string16, std::function<CControlUI*()>> kFactory = {
      {u"Control", [] { return new CControlUI; }},
      {u"Container", [] { return new CContainerUI; }},
      {u"VerticalLayout", [] { return new CVerticalLayoutUI; }},
      {u"HorizontalLayout", [] { return new CHorizontalLayoutUI; }},
      {u"TabLayout", [] { return new CTabLayoutUI; }},
      {u"TileLayout", [] { return new CTileLayoutUI; }},
      {u"Label", [] { return new CLabelUI; }},
      {u"Text", [] { return new CTextUI; }},
      {u"Button", [] { return new CButtonUI; }},
      {u"Option", [] { return new COptionUI; }},
      {u"CheckBox", [] { return new CCheckBoxUI; }},
      {u"Edit", [] { return new CEditUI; }},
      {u"RichEdit", [] { return new CRichEditUI; }},
      {u"Progress", [] { return new CProgressUI; }},
      {u"GifAnim", [] { return new CGifAnimUI; }},
      {u"List", [] { return new CListUI; }},
      {u"ListHeader", [] { return new CListHeaderUI; }},
      {u"ListHeaderItem", [] { return new CListHeaderItemUI; }},
      {u"ListContainerElement", [] { return new CListContainerElementUI; }},
      {u"ListLabelElement", [] { return new CListLabelElementUI; }},
      {u"Menu", [] { return new CMenuUI; }},
      {u"MenuElement", [] { return new CMenuElementUI; }},
  };
  auto it = kFactory.find(cls);
  return it == kFactory.end() ? nullptr : it->second();
}

// Records and logs the error but frees nothing and does not unwind: the caller deletes what it
// holds and returns null. Outer Parse levels pass that null on without calling Fail, so the
// innermost message is the one kept.
void CDialogBuilder::Fail(Context& ctx, const char* where, const std::string& message) {
  ctx.failed = true;
  m_sLastError = ctx.file + ":" + std::to_string(LineOf(ctx.buffer, where)) + ": " + message;
  LOG(ERROR) << "Layout " << m_sLastError;
}

CControlUI* CDialogBuilder::Create(const base::string16& xml_file, const char16_t*,
                                   IDialogBuilderCallback* callback, CPaintManagerUI* manager,
                                   CControlUI* parent) {
  std::string bytes;
  const std::string name = base::UTF16ToUTF8(xml_file);
  if (!SkinResources::Read(xml_file, &bytes)) {
    m_sLastError = name + ": layout not found in the skin";
    LOG(ERROR) << "Layout " << m_sLastError;
    return nullptr;
  }
  return CreateFromString(bytes, callback, manager, parent, name);
}

CControlUI* CDialogBuilder::CreateFromString(const std::string& xml,
                                             IDialogBuilderCallback* callback,
                                             CPaintManagerUI* manager, CControlUI* parent,
                                             const std::string& file_name) {
  m_sLastError.clear();
  m_nAttributeErrors = 0;
  Context ctx;
  ctx.file = file_name;
  ctx.callback = callback;
  ctx.manager = manager;
  if (MaxDepth(xml) > kMaxDepth) {
    m_sLastError = file_name + ": elements nest deeper than " + std::to_string(kMaxDepth);
    LOG(ERROR) << "Layout " << m_sLastError;
    return nullptr;
  }
  // rapidxml parses in place: it writes into the text and needs a terminating zero, hence the
  // writable copy. Names and values of the nodes point into this buffer, so it must live as long
  // as they are used.
  std::vector<char> buffer(xml.begin(), xml.end());
  buffer.push_back('\0');
  ctx.buffer = buffer.data();
  rapidxml::xml_document<char> doc;
  try {
    doc.parse<rapidxml::parse_trim_whitespace>(buffer.data());
  } catch (const rapidxml::parse_error& e) {
    Fail(ctx, e.where<char>(), std::string("malformed XML: ") + e.what());
    return nullptr;
  }
  XmlNode* root = doc.first_node();
  while (root && root->type() != rapidxml::node_element)
    root = root->next_sibling();
  if (!root) {
    m_sLastError = file_name + ": no element";
    LOG(ERROR) << "Layout " << m_sLastError;
    return nullptr;
  }
  // Any other root is itself the control, at level 1. Below a Window the control tree starts at
  // level 2, so that the Window counts towards kMaxDepth just as it does in MaxDepth.
  if (std::string_view(root->name(), root->name_size()) != "Window")
    return Parse(ctx, root, parent, 1);

  // Window attributes, fonts and defaults, then the one control tree.
  if (manager) {
    for (auto* a = root->first_attribute(); a; a = a->next_attribute())
      manager->SetWindowAttribute(U16(a->name(), a->name_size()), U16(a->value(), a->value_size()));
  }
  CControlUI* result = nullptr;
  // Order matters here: Parse asks the manager for the defaults of a class as it creates each
  // control, so a Default element placed after the control tree comes too late for it.
  for (XmlNode* n = root->first_node(); n; n = n->next_sibling()) {
    if (n->type() != rapidxml::node_element)
      continue;
    std::string_view tag(n->name(), n->name_size());
    if (tag == "Font") {
      int id = 0, size = 12;
      bool bold = false, underline = false, italic = false, is_default = false;
      base::string16 face;
      for (auto* a = n->first_attribute(); a; a = a->next_attribute()) {
        std::string_view an(a->name(), a->name_size());
        base::string16 v = U16(a->value(), a->value_size());
        bool ok = true;
        if (an == "id")
          ok = ParseInt(v, &id);
        else if (an == "name")
          face = v;
        else if (an == "size")
          ok = ParseInt(v, &size) && size > 0 && size < 200;
        else if (an == "bold")
          ok = ParseBool(v, &bold);
        else if (an == "underline")
          ok = ParseBool(v, &underline);
        else if (an == "italic")
          ok = ParseBool(v, &italic);
        else if (an == "default")
          ok = ParseBool(v, &is_default);
        else
          ok = false;
        if (!ok) {
          ++m_nAttributeErrors;
          LOG(ERROR) << "Layout " << file_name << ":" << LineOf(ctx.buffer, a->name())
                     << ": bad Font attribute " << an;
        }
      }
      if (manager)
        manager->AddFont(id, face, size, bold, underline, italic, is_default);
    } else if (tag == "Default") {
      auto* an = n->first_attribute("name");
      auto* av = n->first_attribute("value");
      if (an && av && manager)
        manager->AddDefaultAttributeList(U16(an->value(), an->value_size()),
                                         U16(av->value(), av->value_size()));
    } else if (!result) {
      result = Parse(ctx, n, parent, 2);
      if (!result)
        return nullptr;
    } else {
      Fail(ctx, n->name(), "a window holds one control tree");
      delete result;
      return nullptr;
    }
  }
  // Still null when the Window held no control element; m_sLastError is empty in that case.
  return result;
}

// Builds the control for one element and everything below it. The node comes as void* because the
// header does not know the rapidxml types. On failure each level deletes its own control, which
// takes along the children already added, because a parent owns its children.
CControlUI* CDialogBuilder::Parse(Context& ctx, void* raw, CControlUI* parent, int depth) {
  XmlNode* node = static_cast<XmlNode*>(raw);
  if (depth > kMaxDepth) {
    Fail(ctx, node->name(), "elements nest too deeply");
    return nullptr;
  }
  const base::string16 cls = U16(node->name(), node->name_size());
  CControlUI* control = CreateKnownControl(cls);
  if (!control && ctx.callback)
    control = ctx.callback->CreateControl(cls);
  if (!control) {
    Fail(ctx, node->name(), "unknown control class " + base::UTF16ToUTF8(cls));
    return nullptr;
  }
  // The manager is set before any attribute is applied, so that SetAttribute can already reach it.
  if (ctx.manager)
    control->SetManager(ctx.manager, nullptr, false);
  auto apply = [&](const base::string16& n, const base::string16& v, const char* where) {
    if (!control->SetAttribute(n, v)) {
      ++m_nAttributeErrors;
      LOG(ERROR) << "Layout " << ctx.file << ":" << LineOf(ctx.buffer, where) << ": "
                 << base::UTF16ToUTF8(cls) << ": bad attribute " << base::UTF16ToUTF8(n) << "=\""
                 << base::UTF16ToUTF8(v) << "\"";
    }
  };
  // Class defaults go first, so that the element's own attributes, applied after them, win where
  // both set the same thing.
  if (ctx.manager) {
    base::string16 defaults = ctx.manager->GetDefaultAttributeList(cls);
    if (!defaults.empty() && !control->ApplyAttributeList(defaults)) {
      ++m_nAttributeErrors;
      LOG(ERROR) << "Layout " << ctx.file << ": bad default attributes for " << base::UTF16ToUTF8(cls);
    }
  }
  for (auto* a = node->first_attribute(); a; a = a->next_attribute())
    apply(U16(a->name(), a->name_size()), U16(a->value(), a->value_size()), a->name());

  // Null for a control that is no container. That is an error only once the element turns out to
  // have a child element.
  auto* container = static_cast<CContainerUI*>(control->GetInterface(u"Container"));
  for (XmlNode* n = node->first_node(); n; n = n->next_sibling()) {
    if (n->type() != rapidxml::node_element)
      continue;
    // The child is parsed without a parent and added here, so that a refused Add can be handled:
    // the child then still belongs to this level and has to be deleted separately.
    CControlUI* child = Parse(ctx, n, nullptr, depth + 1);
    if (!child) {
      delete control;
      return nullptr;
    }
    if (!container || !container->Add(child)) {
      Fail(ctx, n->name(), base::UTF16ToUTF8(cls) + " cannot hold controls");
      delete child;
      delete control;
      return nullptr;
    }
  }
  // Only the outermost control arrives with a parent. It is attached last, so a tree that fails
  // part-way through Parse never reaches the parent.
  if (parent) {
    auto* p = static_cast<CContainerUI*>(parent->GetInterface(u"Container"));
    if (p)
      p->Add(control);
  }
  return control;
}

}  // namespace uibase
