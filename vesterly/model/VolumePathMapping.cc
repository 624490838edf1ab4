/*
 * Turns an absolute folder path into a C: path if the folder lies on the root file system.
 */
#include "model/VolumePathMapping.h"

#include <sys/stat.h>

#include <string>

base::string16 ToVolumePath(const base::FilePath& path) {
  if (!path.IsAbsolute())
    return base::string16();
  struct stat root;
  struct stat folder;
  if (stat("/", &root) != 0 || stat(path.value().c_str(), &folder) != 0)
    return base::string16();
  // stat follows symbolic links, so a link is judged by its target's file system, while the result
  // keeps the link's own path.
  if (root.st_dev != folder.st_dev)
    return base::string16();
  base::string16 text = path.StripTrailingSeparators().AsUTF16();
  for (base::char16& c : text) {
    if (c == u'/')
      c = u'\\';
  }
  // "/home/me" -> "C:\home\me"; "/" -> "C:\".
  return text == u"\\" ? base::string16(u"C:\\") : u"C:" + text;
}
