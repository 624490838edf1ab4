#ifndef TESTS_SUPPORT_RESULT_FILE_TEXT_H_
#define TESTS_SUPPORT_RESULT_FILE_TEXT_H_

#include <cstdint>
#include <string>

namespace test_support {

// The XML of a result file of one file on D:, named |fileName|, whose
// content of |size| bytes is stored at |index| in the scan cache file
// |cacheName| by the scan |scanId| (32 hex digits) for the record |recordId|.
inline std::string OneFileResultXml(const std::string& cacheName, const std::string& fileName,
                                    int64_t index, int64_t size,
                                    const std::string& scanId = "0123456789abcdef0123456789abcdef",
                                    uint64_t recordId = 1) {
  const std::string length = std::to_string(size);
  return "<?xml version='1.0' encoding='utf-8' ?>\n"
         "<Record RecordCount=\"1\" DiskPart=\"D:\" RecoverDataFile=\"" + cacheName +
         "\" ScanId=\"" + scanId + "\">"
         "<RecordItem><fileIndex>" + std::to_string(index) + "</fileIndex><dataSize>" + length +
         "</dataSize><zipedDataSize>" + length + "</zipedDataSize><fileName>" + fileName +
         "</fileName><recordId>" + std::to_string(recordId) + "</recordId></RecordItem></Record>\n";
}

}  // namespace test_support

#endif  // TESTS_SUPPORT_RESULT_FILE_TEXT_H_
