/*
 * Builds the address of a web site page and hands it to the desktop to open. The base address
 * comes from the "WebSite" setting, or from the help folder under the program folder when the
 * setting has no accepted scheme. An http or https base is joined to the page as plain text, while
 * a file base is decoded to a disk path, checked against the disk and encoded again. No state is
 * kept here, so the setting is asked for again with each page opened.
 */
#include "common/web_pages.h"

#include <utility>
#include <vector>

#include "base/files/file_util.h"
#include "base/strings/string_util.h"
#include "base/strings/utf_string_conversions.h"
#include "platform/shell_open.h"
#include "Profile/ProfileService.h"

namespace {

constexpr std::string_view kFileScheme = "file://";

// Folds only |text|, so |prefix| must be in lower case: one with a capital letter would never
// match.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (base::ToLowerASCII(text[i]) != prefix[i]) return false;
  }
  return true;
}

bool IsFileAddress(std::string_view address) {
  return StartsWithNoCase(address, "file:///");
}

// Percent-encodes all but unreserved characters and '/'.
std::string EncodePath(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Unsigned, so that bytes above 127 still give table indexes from 0 to 15: the UTF-8 bytes C3 A9
  // become "%C3%A9".
  for (unsigned char c : path) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
        c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = base::ToLowerASCII(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string DecodePath(std::string_view path) {
  std::string out;
  for (size_t i = 0; i < path.size(); ++i) {
    // Two characters must follow the '%': for "%41" at i = 0, 2 < 3 holds and 4 * 16 + 1 gives
    // 'A'. A cut or malformed escape such as "%4" or "%zz" is copied as it stands.
    int high = i + 2 < path.size() ? HexValue(path[i + 1]) : -1;
    int low = i + 2 < path.size() ? HexValue(path[i + 2]) : -1;
    if (path[i] == '%' && high >= 0 && low >= 0) {
      out.push_back(static_cast<char>(high * 16 + low));
      i += 2;
    } else {
      out.push_back(path[i]);
    }
  }
  return out;
}

// The page's path components, with "." and ".." resolved inside the page.
std::vector<std::string> PageComponents(std::string_view path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(start, end - start);
    if (part == "..") {
      // With nothing left to remove, ".." is dropped, so "a/../../b" gives just "b" and cannot
      // climb above the base folder.
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.emplace_back(part);
    }
    start = end + 1;
  }
  return parts;
}

bool IsFolder(const std::string& path) {
  return base::DirectoryExists(base::FilePath(path));
}

bool IsFile(const std::string& path) {
  return base::PathExists(base::FilePath(path)) && !IsFolder(path);
}

std::string JoinFilePage(std::string base, std::string_view page) {
  if (base.back() != '/') base.push_back('/');
  const std::string folder = DecodePath(std::string_view(base).substr(kFileScheme.size()));
  // A file address carries no query or fragment: the desktop's opener would
  // take them for part of the file's name.
  std::vector<std::string> parts = PageComponents(page.substr(0, page.find_first_of("?#")));

  std::string relative;
  for (const std::string& part : parts) relative += (relative.empty() ? "" : "/") + part;
  if (relative.empty() || IsFolder(folder + relative))
    relative += relative.empty() ? "index.html" : "/index.html";
  // The disk is asked with the decoded names; only the returned address is encoded. The fallback
  // itself is not looked up.
  if (!IsFile(folder + relative)) relative = "index.html";
  return base + EncodePath(relative);
}

}  // namespace

std::string GetDefaultWebSite(const base::FilePath& program_folder) {
  return std::string(kFileScheme) +
         EncodePath(program_folder.Append(std::string_view("help")).value()) + "/";
}

std::string GetWebSite() {
  ProfileService* profile = ProfileService::GetInstance();
  std::string setting = base::UTF16ToUTF8(profile->ReadString("WebSite"));
  if (StartsWithNoCase(setting, "http://") || StartsWithNoCase(setting, "https://") ||
      IsFileAddress(setting))
    return setting;
  return GetDefaultWebSite(profile->GetProgramFolder());
}

std::string JoinWebPage(const std::string& base, std::string_view page) {
  if (base.empty()) return std::string();
  if (IsFileAddress(base)) return JoinFilePage(base, page);
  // Slashes are trimmed on both sides before one is put back: "x//" and "/a?b=1" give "x/a?b=1".
  // The query stays, and the page is not encoded.
  std::string address = base;
  while (!address.empty() && address.back() == '/') address.pop_back();
  while (!page.empty() && page.front() == '/') page.remove_prefix(1);
  return address + "/" + std::string(page);
}

bool OpenWebPage(std::string_view page, plat::OpenResult result) {
  return plat::ShellOpenAddress(JoinWebPage(GetWebSite(), page), std::move(result));
}
