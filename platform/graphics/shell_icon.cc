/*
 * Turns a file name, or the idea of a folder, into an icon bitmap. GIO supplies candidate icon
 * names, the XDG data folders supply places to look, and a nested search over names, themes,
 * folders and sizes stops at the first PNG that loads. When the search finds nothing, a simple
 * vector drawing takes its place. Nothing is cached here: a lookup reads the environment and the
 * disk again. Surfaces are handed up the call chain by ownership, and a step that fails releases
 * what it made.
 */
#include "platform/graphics/shell_icon.h"

#include <gio/gio.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "base/strings/string_util.h"
#include "platform/graphics/image_surface.h"
#include "platform/special_folders.h"

namespace plat {

namespace {

// In order of preference: for a given name, LoadThemeIcon goes through all folders for Adwaita
// before it turns to hicolor.
constexpr const char* kThemes[] = {"Adwaita", "hicolor"};
constexpr int kThemeSizes[] = {16, 22, 24, 32, 48, 64, 96, 128, 256, 512};

// The theme sizes to try for |size|: the size itself, then larger ones
// (scaled down), then smaller ones (scaled up).
std::vector<int> SizesToTry(int size) {
  // For 20 the result is 20, 22, 24, 32 and so on up to 512, then 16. The requested size goes
  // first even when the table lacks it.
  std::vector<int> sizes{size};
  for (int s : kThemeSizes)
    if (s > size) sizes.push_back(s);
  // Walked backwards so that the largest of the smaller sizes, which needs the least enlarging,
  // comes first.
  for (auto it = std::rbegin(kThemeSizes); it != std::rend(kThemeSizes); ++it)
    if (*it < size) sizes.push_back(*it);
  return sizes;
}

// Takes over the caller's reference to |icon|. The name list belongs to the icon, so the names are
// copied before the unref. A null or non-themed icon gives an empty list.
std::vector<std::string> IconNamesOf(GIcon* icon) {
  std::vector<std::string> names;
  if (icon && G_IS_THEMED_ICON(icon)) {
    const gchar* const* list = g_themed_icon_get_names(G_THEMED_ICON(icon));
    for (; list && *list; ++list) names.emplace_back(*list);
  }
  if (icon) g_object_unref(icon);
  return names;
}

std::vector<std::string> IconNamesOfType(const char* content_type) {
  return IconNamesOf(g_content_type_get_icon(content_type));
}

// A PNG file as a size x size surface; null when it cannot be read.
cairo_surface_t* LoadPng(const std::filesystem::path& file, int size) {
  cairo_surface_t* png = cairo_image_surface_create_from_png(file.c_str());
  // Cairo reports a failed read through an error surface, not null, so the status has to be
  // checked.
  if (cairo_surface_status(png) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(png);
    return nullptr;
  }
  cairo_surface_t* icon = ScaleSurface(png, size, size);
  cairo_surface_destroy(png);
  return icon;
}

// <theme folder>/<s>x<s>/<context>/<name>.png, contexts in name order.
cairo_surface_t* FindInSizeFolder(const std::filesystem::path& theme, int theme_size,
                                  const std::string& name, int size) {
  std::error_code ec;
  const std::filesystem::path folder =
      theme / (std::to_string(theme_size) + "x" + std::to_string(theme_size));
  std::vector<std::filesystem::path> contexts;
  // A missing size folder sets |ec|, so the loop makes no pass and the list stays empty; nothing
  // is thrown.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec))
    contexts.push_back(it->path());
  // Directory order is unspecified; sorting keeps the choice repeatable when several contexts hold
  // the same name.
  std::sort(contexts.begin(), contexts.end());
  for (const auto& context : contexts) {
    const std::filesystem::path file = context / (name + ".png");
    // A PNG that exists but fails to load does not end the search; the next context gets its turn.
    if (std::filesystem::is_regular_file(file, ec))
      if (cairo_surface_t* icon = LoadPng(file, size)) return icon;
  }
  return nullptr;
}

}  // namespace

std::vector<std::string> FileTypeIconNames(std::string_view file_name) {
  // GIO needs a terminated string, which a string_view does not promise, hence the copy.
  const std::string name(file_name.empty() ? "file" : file_name);
  gchar* type = g_content_type_guess(name.c_str(), nullptr, 0, nullptr);
  std::vector<std::string> names = IconNamesOfType(type ? type : "application/octet-stream");
  g_free(type);
  return names;
}

std::vector<std::string> FolderIconNames() {
  // The themes' folder icon first, then what the content type names.
  std::vector<std::string> names{"folder"};
  // The content type may name "folder" as well; skipping it avoids a second search for the same
  // icon.
  for (std::string& name : IconNamesOfType("inode/directory"))
    if (name != names[0]) names.push_back(std::move(name));
  return names;
}

std::vector<base::FilePath> IconThemeFolders() {
  std::vector<base::FilePath> folders;
  base::FilePath data_home = GetSpecialFolder(SpecialFolder::kRoamingAppData);
  if (!data_home.empty()) folders.push_back(data_home.Append(std::string_view("icons")));
  const char* dirs = getenv("XDG_DATA_DIRS");
  std::string list = dirs && *dirs ? dirs : "/usr/local/share:/usr/share";
  // Relative entries are ignored, as the XDG base directory rules ask. Empty ones are gone after
  // the split, so dir[0] is a real character.
  for (const std::string& dir :
       base::SplitString(list, ":", base::WhitespaceHandling::TRIM_WHITESPACE,
                         base::SplitResult::SPLIT_WANT_NONEMPTY))
    if (dir[0] == '/') folders.push_back(base::FilePath(dir).Append(std::string_view("icons")));
  return folders;
}

// The loop order sets the priorities: a more specific name at a poor size, or in the second theme,
// beats a more general name that fits exactly. Likewise one folder is tried at all sizes before
// the next folder is opened.
cairo_surface_t* LoadThemeIcon(const std::vector<std::string>& names, int size,
                               const std::vector<base::FilePath>& folders) {
  if (size < 1) return nullptr;
  const std::vector<int> sizes = SizesToTry(size);
  for (const std::string& name : names) {
    // A slash would make the name a path leading out of the context folder.
    if (name.empty() || name.find('/') != std::string::npos) continue;
    for (const char* theme : kThemes) {
      for (const base::FilePath& folder : folders) {
        const std::filesystem::path theme_folder = std::filesystem::path(folder.value()) / theme;
        std::error_code ec;
        if (!std::filesystem::is_directory(theme_folder, ec)) continue;
        for (int theme_size : sizes)
          if (cairo_surface_t* icon = FindInSizeFolder(theme_folder, theme_size, name, size))
            return icon;
      }
    }
  }
  return nullptr;
}

namespace {

// On success the caller holds both the surface and the context in |cr|, and passes them to
// FinishIcon. On null |cr| is left untouched.
cairo_surface_t* NewIconSurface(int size, cairo_t** cr) {
  if (size < 1) return nullptr;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  *cr = cairo_create(surface);
  // Drawn on a 16-unit grid.
  cairo_scale(*cr, size / 16.0, size / 16.0);
  // Widths scale with the grid: at size 32 the factor is 2 and this line is 2 pixels wide. The
  // drawings use .5 coordinates so that at size 16 a straight stroke at 3.5 covers exactly the
  // pixels from 3 to 4.
  cairo_set_line_width(*cr, 1.0);
  cairo_set_line_join(*cr, CAIRO_LINE_JOIN_ROUND);
  return surface;
}

cairo_surface_t* FinishIcon(cairo_surface_t* surface, cairo_t* cr) {
  cairo_destroy(cr);
  // Completes pending drawing so that the pixels can be read directly.
  cairo_surface_flush(surface);
  return surface;
}

}  // namespace

cairo_surface_t* DrawGenericFileIcon(int size) {
  cairo_t* cr = nullptr;
  cairo_surface_t* surface = NewIconSurface(size, &cr);
  if (!surface) return nullptr;
  // A sheet with a folded corner.
  cairo_move_to(cr, 3.5, 1.5);
  cairo_line_to(cr, 9.5, 1.5);
  cairo_line_to(cr, 12.5, 4.5);
  cairo_line_to(cr, 12.5, 14.5);
  cairo_line_to(cr, 3.5, 14.5);
  cairo_close_path(cr);
  cairo_set_source_rgb(cr, 0.98, 0.98, 0.98);
  // Preserving the path lets the stroke below outline the same shape.
  cairo_fill_preserve(cr);
  cairo_set_source_rgb(cr, 0.55, 0.57, 0.60);
  cairo_stroke(cr);
  cairo_move_to(cr, 9.5, 1.5);
  cairo_line_to(cr, 9.5, 4.5);
  cairo_line_to(cr, 12.5, 4.5);
  cairo_stroke(cr);
  return FinishIcon(surface, cr);
}

cairo_surface_t* DrawGenericFolderIcon(int size) {
  cairo_t* cr = nullptr;
  cairo_surface_t* surface = NewIconSurface(size, &cr);
  if (!surface) return nullptr;
  // A folder with a tab.
  cairo_move_to(cr, 1.5, 3.5);
  cairo_line_to(cr, 6.0, 3.5);
  cairo_line_to(cr, 7.5, 5.0);
  cairo_line_to(cr, 14.5, 5.0);
  cairo_line_to(cr, 14.5, 13.5);
  cairo_line_to(cr, 1.5, 13.5);
  cairo_close_path(cr);
  cairo_set_source_rgb(cr, 0.96, 0.76, 0.30);
  cairo_fill_preserve(cr);
  cairo_set_source_rgb(cr, 0.78, 0.56, 0.12);
  cairo_stroke(cr);
  return FinishIcon(surface, cr);
}

cairo_surface_t* FileTypeIcon(std::string_view file_name, int size) {
  if (size < 1) return nullptr;
  if (cairo_surface_t* icon = LoadThemeIcon(FileTypeIconNames(file_name), size, IconThemeFolders()))
    return icon;
  return DrawGenericFileIcon(size);
}

cairo_surface_t* FolderIcon(int size) {
  if (size < 1) return nullptr;
  if (cairo_surface_t* icon = LoadThemeIcon(FolderIconNames(), size, IconThemeFolders()))
    return icon;
  return DrawGenericFolderIcon(size);
}

}  // namespace plat
