#include "virtual_board/default_stores.h"

#include <algorithm>
#include <optional>

#include "platform/nvar_store.h"
#include "platform/text.h"
#include "platform/variables.h"

namespace parlen::virtual_board {
namespace {

struct [[gnu::packed]] NvarHead {
  static constexpr uint8_t kValidWithGuidAndAsciiName = 0x86;

  char signature[4] = {'N', 'V', 'A', 'R'};
  uint16_t size = 0;
  uint8_t newer_copy[3] = {0xFF, 0xFF, 0xFF};  // There is none.
  uint8_t attributes = kValidWithGuidAndAsciiName;
  EFI_GUID guid{};
};
static_assert(sizeof(NvarHead) == 26);

struct DeclaredStore {
  EFI_VARSTORE_ID id = 0;
  DefaultVariable variable;
  bool has_defaults = false;
};

// Lays the values of one default store over the variables, in one walk of a form set.
class DefaultWriter {
 public:
  explicit DefaultWriter(std::vector<DeclaredStore>& stores, uint16_t default_store)
      : stores_(stores),
        standard_(default_store == EFI_HII_DEFAULT_CLASS_STANDARD),
        default_store_(default_store) {}

  void operator()(EFI_IFR_OP_HEADER header, ByteView bytes) {
    switch (header.OpCode) {
      case EFI_IFR_ONE_OF_OP:
      case EFI_IFR_NUMERIC_OP:
        question_ = Load<EFI_IFR_NUMERIC>(bytes);
        if (question_) width_ = size_t{1} << (question_->Flags & EFI_IFR_NUMERIC_SIZE);
        break;
      case EFI_IFR_CHECKBOX_OP:
        question_ = Load<EFI_IFR_NUMERIC>(bytes);
        width_ = 1;
        if (question_ && (question_->Flags &
                          (standard_ ? EFI_IFR_CHECKBOX_DEFAULT : EFI_IFR_CHECKBOX_DEFAULT_MFG))) {
          Write(BytesOf(true));
        }
        break;
      case EFI_IFR_ONE_OF_OPTION_OP:
        if (const auto option = Load<EFI_IFR_ONE_OF_OPTION>(bytes);
            option &&
            (option->Flags & (standard_ ? EFI_IFR_OPTION_DEFAULT : EFI_IFR_OPTION_DEFAULT_MFG))) {
          Write(bytes.subspan(sizeof(*option)));
        }
        break;
      case EFI_IFR_DEFAULT_OP:
        if (const auto value = Load<EFI_IFR_DEFAULT>(bytes);
            value && value->DefaultId == default_store_ && value->Type <= EFI_IFR_TYPE_BOOLEAN) {
          Write(bytes.subspan(sizeof(*value)));
        }
        break;
      case EFI_IFR_ORDERED_LIST_OP:
        question_.reset();  // Its options are not those of the question before it.
        break;
      default:
        break;
    }
  }

 private:
  void Write(ByteView value) {
    for (DeclaredStore& store : stores_) {
      if (!question_ || store.id != question_->Question.VarStoreId) continue;
      const MutableByteView data = store.variable.data;
      CopyBytes(Slice(data, question_->Question.VarStoreInfo, width_), value);
      store.has_defaults = true;
    }
  }

  std::vector<DeclaredStore>& stores_;
  bool standard_;
  uint16_t default_store_;
  std::optional<EFI_IFR_NUMERIC> question_;
  size_t width_ = 0;
};

template <typename Declaration>
void Declare(std::vector<DeclaredStore>& stores, ByteView bytes) {
  const auto store = Load<Declaration>(bytes);
  if (!store) return;
  stores.push_back(
      {store->VarStoreId,
       {store->Guid, AsciiFromBytes(bytes.subspan(sizeof(*store))), Bytes(size_t{store->Size})}});
}

EFI_STATUS Seed(std::u16string_view name, const ifr::Ifr& form_set, uint16_t default_store) {
  if (ReadVariable(name, kDefaultsVariableGuid)) return EFI_SUCCESS;
  return WriteVariable(name, kDefaultsVariableGuid, kStoredBootVariable,
                       BuildDefaultStore(CollectDefaults(form_set, default_store)));
}

}  // namespace

std::vector<DefaultVariable> CollectDefaults(const ifr::Ifr& form_set, uint16_t default_store) {
  std::vector<DeclaredStore> stores;
  ForEachOpcode(form_set, [&](EFI_IFR_OP_HEADER header, ByteView bytes) {
    if (header.OpCode == EFI_IFR_VARSTORE_OP) Declare<EFI_IFR_VARSTORE>(stores, bytes);
    if (header.OpCode == EFI_IFR_VARSTORE_EFI_OP) Declare<EFI_IFR_VARSTORE_EFI>(stores, bytes);
  });
  ForEachOpcode(form_set, DefaultWriter(stores, EFI_HII_DEFAULT_CLASS_STANDARD));
  ForEachOpcode(form_set, DefaultWriter(stores, default_store));

  std::vector<DefaultVariable> variables;
  for (DeclaredStore& store : stores) {
    if (store.has_defaults) variables.push_back(std::move(store.variable));
  }
  return variables;
}

Bytes BuildDefaultStore(const std::vector<DefaultVariable>& variables) {
  Bytes image;
  for (const DefaultVariable& variable : variables) {
    const size_t size = sizeof(NvarHead) + variable.name.size() + 1 + variable.data.size();
    Append(image, BytesOf(NvarHead{.size = static_cast<uint16_t>(size), .guid = variable.guid}));
    Append(image, ElementBytes(variable.name));
    image.push_back(0);
    Append(image, variable.data);
  }
  return image;
}

EFI_STATUS SeedDefaultStores(const ifr::Ifr& form_set) {
  const EFI_STATUS status = Seed(u"StdDefaults", form_set, EFI_HII_DEFAULT_CLASS_STANDARD);
  if (Failed(status)) return status;
  return Seed(u"MfgDefaults", form_set, EFI_HII_DEFAULT_CLASS_MANUFACTURING);
}

}  // namespace parlen::virtual_board
