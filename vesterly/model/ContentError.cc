/*
 * Gives each ContentError its two wordings, a Chinese one for the windows and an English one for
 * tools and logs. Both come from a single switch, so the two public functions cannot disagree
 * about a value, and each just picks its half of the pair.
 */
#include "model/ContentError.h"

namespace {

// Both members point to string literals, which live as long as the program: callers may keep the
// pointers and must not free them.
struct Texts {
  const char16_t* text;
  const char* reason;
};

// The switch has no default on purpose of coverage: compilers that check enum switches can then
// point out a value added without texts.
Texts TextsOf(ContentError error) {
  switch (error) {
    case ContentError::kNone:
      // Success yields empty strings, not null, so a caller may print or measure the result
      // without a test.
      return {u"", ""};
    case ContentError::kNotStored:
      return {u"扫描时未保存该文件的数据", "no content was stored for the file"};
    case ContentError::kSizesDisagree:
      return {u"文件大小与保存的数据不符",
              "the record's sizes do not agree with its content"};
    case ContentError::kNoIdentity:
      return {u"结果文件来自旧版本,无法确认数据",
              "the result file carries no identity of the scan and the file (older version)"};
    case ContentError::kNoRecordCount:
      return {u"结果文件的记录缺少RecordCount,无法确定数据文件",
              "the result file's record has no RecordCount, so the data file it names is not "
              "read"};
    case ContentError::kNoDataFile:
      return {u"找不到扫描数据文件", "the data file is missing"};
    case ContentError::kDataFileUnreadable:
      return {u"无法读取扫描数据文件", "the data file cannot be read"};
    case ContentError::kOlderDataFile:
      return {u"扫描数据文件来自旧版本", "the data file is of an older version"};
    case ContentError::kOtherScan:
      return {u"扫描数据文件属于另一次扫描", "the data file belongs to another scan"};
    case ContentError::kNotInDataFile:
      return {u"扫描数据文件不完整,缺少该文件",
              "the data file does not hold the file's content (cut short?)"};
    case ContentError::kOtherRecord:
      return {u"该位置的数据属于另一个文件", "the content there was stored for another file"};
    case ContentError::kClaimedTwice:
      return {u"多个文件记录指向同一份数据", "more than one record claims the content"};
    case ContentError::kOtherKey:
      return {u"数据由另一个密钥加密(密钥文件已更换),无法读取",
              "the content was sealed with another key (the key file was replaced)"};
    case ContentError::kKeyNotKept:
      return {u"密钥文件无法保存，本次运行的密钥不是加密这些数据的密钥,无法读取",
              "the content was sealed with another key, and this run's key could not be "
              "kept: the key file cannot be written"};
    case ContentError::kAltered:
      return {u"数据校验失败,数据已被改动或不属于该文件",
              "the content fails its check (altered, or not this file's)"};
    case ContentError::kNoKey:
      return {u"没有解密数据的密钥", "no key to decrypt the content"};
    case ContentError::kNotWritten:
      return {u"无法写入恢复的文件", "the restored file could not be written"};
  }
  // Reached only by a number that is no enumerator, such as a stored byte of 200 cast to
  // ContentError.
  return {u"未知错误", "unknown failure"};
}

}  // namespace

const char16_t* ContentErrorText(ContentError error) {
  return TextsOf(error).text;
}

const char* ContentErrorReason(ContentError error) {
  return TextsOf(error).reason;
}
