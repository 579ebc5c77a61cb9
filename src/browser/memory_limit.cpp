#include "browser/memory_limit.h"

#include <algorithm>
#include <vector>

#include "browser/question.h"

namespace parlen {
namespace {

// Several times what the forms of a large server take.
constexpr size_t kMaxBytes = 32 << 20;
constexpr size_t kMaxStores = 1024;

constexpr size_t kCopiesOfAVariable = 6;  // Four in the cache, and one in each default set.
constexpr size_t kCopiesOfADefault = 2;   // The standard and the manufacturing one.

class Footprint {
 public:
  void Add(const Opcode& opcode) {
    if (opcode.Is(EFI_IFR_VARSTORE_OP)) {
      AddStore(opcode.Read<EFI_IFR_VARSTORE>());
    } else if (opcode.Is(EFI_IFR_VARSTORE_EFI_OP)) {
      AddStore(opcode.Read<EFI_IFR_VARSTORE_EFI>());
    } else if (opcode.Is(EFI_IFR_VARSTORE_NAME_VALUE_OP)) {
      ++store_count_;
    } else if (opcode.Is(EFI_IFR_DEFAULT_OP)) {
      bytes_ += sizeof(StoreDefault) + question_width_;
    } else if (!IsExpression(opcode) && !opcode.Is(EFI_IFR_ONE_OF_OPTION_OP)) {
      bytes_ += sizeof(ControlRecord);
      if (IsQuestion(opcode) && !question_.Contains(opcode)) AddQuestion(opcode);
    }
  }

  bool IsWithinLimit() const {
    return bytes_ <= kMaxBytes && store_count_ <= kMaxStores && extents_.size() <= kMaxStores;
  }

 private:
  struct Extent {
    EFI_VARSTORE_ID store;
    size_t size;
  };

  template <typename Declaration>
  void AddStore(const Declaration& store) {
    ++store_count_;
    bytes_ += store.Size * kCopiesOfAVariable;
    extents_.push_back({store.VarStoreId, store.Size});
  }

  // It may get a variable of its own, or make its store grow.
  void AddQuestion(const Opcode& question) {
    question_ = question;
    question_width_ = GetValueWidth(question);
    bytes_ += question_width_ * (kCopiesOfAVariable + kCopiesOfADefault);

    const EFI_IFR_QUESTION_HEADER header = GetQuestionHeader(question);
    auto extent = std::find_if(extents_.begin(), extents_.end(), [&](const Extent& known) {
      return known.store == header.VarStoreId;
    });
    if (extent == extents_.end()) extent = extents_.insert(extent, {header.VarStoreId, 0});
    if (header.VarStoreInfo <= extent->size) return;
    bytes_ += (header.VarStoreInfo - extent->size) * kCopiesOfAVariable;
    extent->size = header.VarStoreInfo;
  }

  size_t bytes_ = 0;
  size_t store_count_ = 0;
  std::vector<Extent> extents_;
  Opcode question_;
  size_t question_width_ = 0;
};

}  // namespace

bool IsWithinMemoryLimit(const Opcode& form_set) {
  Footprint footprint;
  for (const Opcode& opcode : form_set.Descendants()) {
    footprint.Add(opcode);
    if (!footprint.IsWithinLimit()) return false;
  }
  return true;
}

}  // namespace parlen
