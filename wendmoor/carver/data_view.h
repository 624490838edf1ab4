#ifndef WENDMOOR_CARVER_DATA_VIEW_H_
#define WENDMOOR_CARVER_DATA_VIEW_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "wendmoor/carver/byte_source.h"

namespace wendmoor {

// Largest file the carver reports: its content is handed over whole, so this
// bounds the engine's memory.
inline constexpr uint64_t kMaxFileSize = 512ull << 20;
// Files start at sector boundaries.
inline constexpr uint64_t kSectorSize = 512;

// What a recogniser keeps from one candidate to the next within a scan (an
// index of the end markers ahead, say), so that no byte is searched twice.
class ScanState {
 public:
  virtual ~ScanState() = default;
};

// Thrown by a read that the work budget does not hold.
struct WorkSpent : std::exception {
  const char* what() const noexcept override { return "work budget spent"; }
};

// The one block reader of a scan. The scan reads the source sequentially in
// large blocks; recognisers read around their candidates through the same
// object, served from the current block when they can and from a small
// window of their own otherwise: a few bytes far from the last read (a walk
// that jumps ahead) load only the sector that holds them. Every read fails
// once the stop flag is set, so a long walk ends soon after a stop request.
//
// Every byte handed to a recogniser, and each call, is charged to the work
// budget of the scan, which grows with the volume: by the time the scan is at
// a start, the walks of one recogniser may have been handed at most
// kBaseWork plus kWorkPerByte times the bytes up to the start's size cap, and
// those of all recognisers together kSharedShare times that. A read past it
// throws WorkSpent, which ends the walk wherever it is (the carver takes it
// as no file; nothing a walk keeps for later is kept before its reads are
// done). So no bytes, and no recogniser, can make a scan cost more than a few
// reads of each byte of the volume, and crafted starts of one format leave
// the others their share.
class DataView {
 public:
  static constexpr size_t kBlockSize = 1u << 20;
  static constexpr size_t kWindowSize = 256u << 10;
  static constexpr uint64_t kBaseWork = 64ull << 20;
  static constexpr uint64_t kWorkPerByte = 8;
  static constexpr uint64_t kSharedShare = 4;
  // What each read costs besides its bytes.
  static constexpr uint64_t kCallWork = 16;
  static constexpr size_t kPeekMost = 16u << 10;

  DataView(ByteSource* source, const uint32_t* stopFlag = nullptr);
  ~DataView();
  DataView(const DataView&) = delete;
  DataView& operator=(const DataView&) = delete;

  uint64_t size() const { return size_; }
  bool Stopped() const;

  // The walks of |owner| (a recogniser) from the start at |offset| begin:
  // the budget grows to what the scan may have spent by then.
  void BeginStart(uint64_t offset, const void* owner = nullptr);
  // Charges |work| to the budget (work done on bytes already handed, as an
  // inflater's output); throws WorkSpent when the budget does not hold it.
  void Spend(uint64_t work);
  // The work charged so far in this scan.
  uint64_t work() const { return spent_; }
  // The work charged so far to |owner|'s walks.
  uint64_t work(const void* owner) const;
  // Sets the budget's terms (tests use small ones).
  void SetWorkTerms(uint64_t base, uint64_t perByte);

  // Loads the block at |offset|; returns its length (0 at the end or on a
  // read error) and points |*data| at it.
  size_t LoadBlock(uint64_t offset, const uint8_t** data);

  // Up to |want| bytes at |offset|, at most kPeekMost, at least one unless
  // the offset is past the end, unreadable or the scan was stopped (then 0). The bytes stay valid until the next call. All
  // the bytes handed are charged, so a walk asks for those it will look at.
  size_t Peek(uint64_t offset, size_t want, const uint8_t** data);
  // Exactly |length| bytes at |offset|, or false.
  bool Read(uint64_t offset, void* out, size_t length);
  // The same, read straight from the source unless the block or window
  // holds them, leaving the window where it is: for scattered small reads,
  // each of which then costs only its own bytes.
  bool ReadAside(uint64_t offset, void* out, size_t length);
  // The end of a file starting at |start|: the volume's end or the size cap.
  uint64_t Limit(uint64_t start) const;

  // Bytes read from the source other than by LoadBlock: those read around
  // candidates, ahead of the blocks as often as not (charged to the budget
  // as they are handed).
  uint64_t asideRead() const { return asideRead_; }
  // Told each time asideRead() has grown by a block's size since it was told.
  void SetAsideObserver(std::function<void()> observer) { asideObserver_ = std::move(observer); }

  // Big- and little-endian numbers; false when the bytes cannot be read.
  bool U8(uint64_t offset, uint8_t* v);
  bool Be16(uint64_t offset, uint16_t* v);
  bool Be32(uint64_t offset, uint32_t* v);
  bool Be64(uint64_t offset, uint64_t* v);
  bool Le16(uint64_t offset, uint16_t* v);
  bool Le32(uint64_t offset, uint32_t* v);
  bool Le64(uint64_t offset, uint64_t* v);
  // Whether the bytes at |offset| are |text|.
  bool Equals(uint64_t offset, std::string_view text);
  // First offset in [from, to) where |text| starts, or |to|.
  uint64_t Find(uint64_t from, uint64_t to, std::string_view text);

  // The state of type T that |owner| keeps for this scan, made on first use.
  // It lives as long as the view, which serves one scan on one thread.
  template <typename T>
  T& State(const void* owner) {
    std::unique_ptr<ScanState>& slot = states_[owner];
    if (!slot) slot = std::make_unique<T>();
    return static_cast<T&>(*slot);
  }

 private:
  // Peek without a charge.
  size_t Hand(uint64_t offset, size_t want, const uint8_t** data);
  // ReadFully from the source, counted in asideRead().
  size_t ReadCounted(uint64_t offset, uint8_t* buffer, size_t length);

  ByteSource* source_;
  const uint32_t* stopFlag_;
  uint64_t size_;
  std::unique_ptr<uint8_t[]> block_;
  uint64_t blockStart_ = 0;
  size_t blockLength_ = 0;
  std::unique_ptr<uint8_t[]> window_;
  uint64_t windowStart_ = 0;
  size_t windowLength_ = 0;
  uint8_t page_[kSectorSize];
  uint64_t pageStart_ = 0;
  size_t pageLength_ = 0;
  std::unordered_map<const void*, std::unique_ptr<ScanState>> states_;
  uint64_t baseWork_ = kBaseWork;
  uint64_t workPerByte_ = kWorkPerByte;
  // What one owner may have spent by now, and the owner's spending.
  uint64_t allowed_ = 0;
  uint64_t* ownerSpent_ = nullptr;
  std::unordered_map<const void*, uint64_t> spentBy_;
  uint64_t spent_ = 0;
  uint64_t asideRead_ = 0;
  uint64_t asideTold_ = 0;
  std::function<void()> asideObserver_;
};

}  // namespace wendmoor

#endif  // WENDMOOR_CARVER_DATA_VIEW_H_
