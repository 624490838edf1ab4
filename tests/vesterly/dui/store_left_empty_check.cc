// Every test of this program leaves the found-file store as it found it:
// empty. The store outlives the tests, so a record a test frees while it is
// still listed is read by a later test that searches, ticks or draws.
#include <gtest/gtest.h>

#include "model/ScanResultStore.h"

namespace {

class StoreLeftEmptyCheck : public ::testing::EmptyTestEventListener {
 public:
  void OnTestEnd(const ::testing::TestInfo&) override {
    ScanResultStore* store = ScanResultStore::GetInstance();
    if (!store->GetFileCount() && !store->GetPartitionFiles().size() &&
        !store->GetCheckedCount() && !store->GetSearchResultCount())
      return;
    ADD_FAILURE() << "the test left the found-file store filled: " << store->GetFileCount()
                  << " files, " << store->GetPartitionFiles().size() << " volumes, "
                  << store->GetCheckedCount() << " ticked, " << store->GetSearchResultCount()
                  << " search results";
    // The next test starts clean whatever this one did.
    store->Clear();
    store->ClearChecked();
    store->ClearSearchResults();
  }
};

// Appended after the result printer: end events go to the listeners in
// reverse order, so the failure is counted before the test's result is told.
const bool kInstalled = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new StoreLeftEmptyCheck);
  return true;
}();

}  // namespace
