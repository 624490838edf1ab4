#ifndef COMMON_WEB_PAGES_H_
#define COMMON_WEB_PAGES_H_

#include <string>
#include <string_view>

#include "base/files/file_path.h"
#include "platform/shell_open.h"

// Pages of the product web site, joined to its base address.
inline constexpr char kWebPageHome[] = "index.html";
inline constexpr char kWebPageHelp[] = "help.html";
inline constexpr char kWebPageBugReport[] = "bugfree.html";
inline constexpr char kWebPageConsultation[] = "/zixun/?c=vesterly";
inline constexpr char kWebPageDownload[] = "download.html";

// The help pages shipped in "help" of |program_folder|, as a file:// address
// ending in '/'.
std::string GetDefaultWebSite(const base::FilePath& program_folder);

// The web site's base address: "WebSite" of "Config.ini" when it is an
// http://, https:// or file:/// address, else the shipped help pages.
std::string GetWebSite();

// |page| (a path, maybe with a "?query") joined to |base| with one '/'
// between. For a file:// base the page stays inside the base folder ("." and
// ".." cannot leave it), a folder means its "index.html", and a page that
// does not exist is replaced by the base's "index.html"; the page's query
// and fragment are left out (the desktop's opener takes a file address for a
// file's name whole).
std::string JoinWebPage(const std::string& base, std::string_view page);

// Opens |page| of the web site in the desktop's browser, as the invoking
// user. False when nothing could be started; else |result| (may be empty) is
// told later, on another thread, whether the page was opened.
bool OpenWebPage(std::string_view page, plat::OpenResult result = {});

#endif  // COMMON_WEB_PAGES_H_
