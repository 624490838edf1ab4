#include "model/RestoreFileUtil.h"

#include <sys/stat.h>

#include <limits>
#include <string>

#include "base/logging.h"
#include "base/memory/singleton.h"
#include "base/rand_util.h"
#include "base/strings/string_number_conversions.h"
#include "base/strings/utf_string_conversions.h"
#include "Profile/ProfileService.h"

namespace {

// Names drawn before giving up when every one is taken.
constexpr int kNameAttempts = 64;

}  // namespace

// static
RestoreFileUtil* RestoreFileUtil::GetInstance() {
  return base::Singleton<RestoreFileUtil>::get();
}

RestoreFileUtil::RestoreFileUtil() = default;
RestoreFileUtil::~RestoreFileUtil() = default;

// static
base::string16 RestoreFileUtil::MakeCacheFileName(uint64_t random) {
  const int32_t low = static_cast<int32_t>(static_cast<uint32_t>(random));
  return u"rkdata" + base::ASCIIToUTF16(std::to_string(low)) + u".dat";
}

// static
bool RestoreFileUtil::IsCacheFileName(const base::string16& name) {
  const base::StringPiece16 prefix = u"rkdata";
  const base::StringPiece16 suffix = u".dat";
  const base::StringPiece16 text = name;
  if (text.size() <= prefix.size() + suffix.size() || text.substr(0, prefix.size()) != prefix ||
      text.substr(text.size() - suffix.size()) != suffix)
    return false;
  int64_t number = 0;
  if (!base::StringToInt64(text.substr(prefix.size(), text.size() - prefix.size() - suffix.size()),
                           &number) ||
      number < std::numeric_limits<int32_t>::min() || number > std::numeric_limits<int32_t>::max())
    return false;
  // Only the form the program writes: no sign but '-', no leading zeros.
  return MakeCacheFileName(static_cast<uint32_t>(static_cast<int32_t>(number))) == name;
}

bool RestoreFileUtil::Init() {
  return InitIn(ProfileService::GetInstance()->GetCacheFolder(),
                [] { return base::RandUint64(); });
}

bool RestoreFileUtil::InitIn(const base::FilePath& folder,
                             const std::function<uint64_t()>& random) {
  // A name whose file exists belongs to an earlier run (or to somebody
  // else): it is left alone and another name is drawn.
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    base::string16 name = MakeCacheFileName(random());
    SetFilePath(folder, name);
    const base::FilePath path = GetFilePath();
    struct stat st;
    if (path.empty() || lstat(path.value().c_str(), &st) == 0)
      continue;
    fileName_ = std::move(name);
    // A new file is a new scan's.
    ScanId id;
    base::RandBytes(id.data(), id.size());
    SetScanId(&id);
    RestartFile();
    return true;
  }
  LOG(ERROR) << "No free scan cache file name in " << folder.value();
  fileName_.clear();
  SetFilePath(base::FilePath(), base::string16());
  return false;
}
