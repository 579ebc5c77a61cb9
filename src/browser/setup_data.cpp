#include "browser/setup_data.h"

#include <algorithm>
#include <utility>

#include "browser/built_in_tables.h"
#include "browser/setup_tables.h"
#include "platform/device_path.h"
#include "platform/module_state.h"
#include "platform/text.h"
#include "platform/volume_files.h"
#include "uefi/services.h"
#include "uefi/storage.h"

namespace parlen {
namespace {

constexpr EFI_GUID kSetupDataSectionGuid = Guid("FE612B72-203C-47B1-8560-A66D946EB371");

// The offsets count from the start of the block.
struct [[gnu::packed]] StoredHeader {
  uint8_t for_the_build_tool[20];
  EFI_GUID form_set;
  uint32_t reserved;
  uint32_t header_record;
  uint32_t page_list;
  uint32_t control_area;
  uint32_t variable_list;
  uint32_t package_lengths;
  uint32_t special_item_list;
  uint32_t page_id_list;
};
static_assert(sizeof(StoredHeader) == 68);

// The offsets of its controls in the control area follow.
struct [[gnu::packed]] StoredPage {
  uint64_t handle;
  uint16_t page_id;
  uint16_t form_id;
  uint16_t reserved;
  EFI_STRING_ID title;
  uint16_t number;
  uint16_t parent;
  uint32_t hidden : 1, : 1, escape_only : 1, : 1, modal : 1, dynamic : 1, standard_map : 1, : 25;
  uint32_t more_reserved;
  uint32_t control_count;
};
static_assert(sizeof(StoredPage) == 32);

// The manufacturing default, the standard default and the defaults by store follow.
struct [[gnu::packed]] StoredControl {
  uint64_t handle;
  uint32_t variable;
  uint16_t question_id;
  EFI_STRING_ID device_path;
  uint8_t store_default_count;
  uint8_t : 8;
  uint16_t destination_question;
  ControlKind kind;
  uint16_t page;
  uint16_t destination_page;
  uint16_t : 16;
  uint32_t active : 1, access : 2, reset_required : 1, read_only : 1, interactive : 1,
      has_default_expression : 1, : 1, refresh_ticks : 8, has_refresh_id : 1,
      has_storage_expressions : 1, : 14;
  EFI_STRING_ID help;
  uint8_t reserved[6];
  uint64_t opcode_offset;
  uint64_t condition_offset;
  uint16_t default_width;
  uint16_t stored_width;
  EFI_STRING_ID prompt;
  uint16_t : 16;
};
static_assert(sizeof(StoredControl) == 64);

struct [[gnu::packed]] StoredVariable {
  EFI_GUID guid;
  uint8_t name[80];
  uint32_t attributes;
  uint32_t varstore_id;
  uint32_t : 1, read_only : 1, cache_only : 1, : 9, efi_varstore : 1, name_value : 1, : 18;
  uint16_t varstore_info;
  uint16_t : 16;
  uint64_t handle;
  uint16_t size;
  uint8_t reserved[6];
};
static_assert(sizeof(StoredVariable) == 128);

struct [[gnu::packed]] StoredPackageLength {
  uint32_t length;
  uint32_t reserved;
};

static_assert(sizeof(PageIdRecord) == 20);

// The entries of an offset list, each up to the end of the block. They count from `base`.
std::optional<std::vector<ByteView>> ReadList(ByteView block, uint32_t list, uint32_t base) {
  ByteReader in(Slice(block, list));
  const auto count = in.Read<uint32_t>();
  const auto offsets = count ? in.Take(*count * sizeof(uint32_t)) : std::nullopt;
  if (!offsets) return std::nullopt;
  std::vector<ByteView> entries;
  for (const uint32_t offset : LoadArray<uint32_t>(*offsets)) {
    entries.push_back(Slice(block, size_t{base} + offset));
  }
  return entries;
}

template <typename Stored>
std::optional<std::vector<Stored>> ReadRecords(ByteView block, uint32_t list) {
  const auto entries = ReadList(block, list, list);
  if (!entries) return std::nullopt;
  std::vector<Stored> records;
  for (const ByteView entry : *entries) {
    const auto record = Load<Stored>(entry);
    if (!record) return std::nullopt;
    records.push_back(*record);
  }
  return records;
}

VariableRecord ToRecord(const StoredVariable& stored) {
  return {.guid = stored.guid,
          .name = TextFromBytes(stored.name),
          .attributes = stored.attributes,
          .size = stored.size,
          .varstore_id = stored.varstore_id,
          .varstore_info = stored.varstore_info,
          .read_only = stored.read_only != 0,
          .cache_only = stored.cache_only != 0,
          .efi_varstore = stored.efi_varstore != 0,
          .name_value = stored.name_value != 0};
}

ControlInfo ToInfo(const StoredControl& stored) {
  return {.kind = stored.kind,
          .variable = stored.variable,
          .question_id = stored.question_id,
          .page = stored.page,
          .destination_page = stored.destination_page,
          .destination_question = stored.destination_question,
          .prompt = stored.prompt,
          .help = stored.help,
          .device_path = stored.device_path,
          .default_width = stored.default_width,
          .access = static_cast<ControlAccess>(stored.access),
          .refresh_ticks = static_cast<uint8_t>(stored.refresh_ticks),
          .active = stored.active != 0,
          .reset_required = stored.reset_required != 0,
          .read_only = stored.read_only != 0,
          .interactive = stored.interactive != 0,
          .has_default_expression = stored.has_default_expression != 0,
          .has_refresh_id = stored.has_refresh_id != 0,
          .has_storage_expressions = stored.has_storage_expressions != 0};
}

std::optional<BuiltInControl> ReadControl(ByteView bytes) {
  ByteReader in(bytes);
  const auto stored = in.Read<StoredControl>();
  if (!stored) return std::nullopt;
  const size_t width = stored->stored_width;
  if (in.Rest().size() < 2 * width + stored->store_default_count * (sizeof(uint16_t) + width)) {
    return std::nullopt;
  }
  const auto read_value = [&] {
    Bytes value(size_t{stored->default_width});
    CopyBytes(value, *in.Take(width));
    return value;
  };
  BuiltInControl control{{ToInfo(*stored)}, stored->opcode_offset, stored->condition_offset};
  control.record.manufacturing_default = read_value();
  control.record.standard_default = read_value();
  for (size_t i = 0; i < stored->store_default_count; ++i) {
    control.record.store_defaults.push_back({*in.Read<uint16_t>(), read_value()});
  }
  return control;
}

std::optional<BuiltInPage> ReadPage(ByteView bytes, ByteView control_area,
                                    const BuiltInTables& tables) {
  ByteReader in(bytes);
  const auto stored = in.Read<StoredPage>();
  const auto offsets = stored ? in.Take(stored->control_count * sizeof(uint32_t)) : std::nullopt;
  if (!offsets || stored->page_id >= tables.page_ids.size()) return std::nullopt;
  BuiltInPage page{{.page_id = stored->page_id,
                    .form_id = stored->form_id,
                    .title = stored->title,
                    .number = static_cast<uint16_t>(tables.pages.size()),
                    .parent = stored->parent,
                    .hidden = stored->hidden != 0,
                    .escape_only = stored->escape_only != 0,
                    .modal = stored->modal != 0,
                    .dynamic = stored->dynamic != 0,
                    .standard_map = stored->standard_map != 0}};
  for (const uint32_t offset : LoadArray<uint32_t>(*offsets)) {
    auto control = ReadControl(Slice(control_area, offset));
    if (!control || control->record.variable >= tables.variables.size()) return std::nullopt;
    page.controls.push_back(std::move(*control));
  }
  return page;
}

std::optional<BuiltInTables> ReadTables(ByteView block) {
  const auto header = Load<StoredHeader>(block);
  if (!header) return std::nullopt;
  const ByteView control_area = Slice(block, header->control_area);
  const auto pages = ReadList(block, header->page_list, 0);
  const auto first_control = ReadControl(control_area);
  const auto variables = ReadRecords<StoredVariable>(block, header->variable_list);
  const auto page_ids = ReadRecords<PageIdRecord>(block, header->page_id_list);
  const auto special_items = ReadRecords<SpecialItem>(block, header->special_item_list);
  if (!pages || pages->empty() || !first_control || !variables || !page_ids || !special_items) {
    return std::nullopt;
  }

  BuiltInTables tables{.first_control = first_control->record,
                       .page_ids = *page_ids,
                       .package_lengths = {0},  // The main page has no package.
                       .special_items = *special_items};
  for (SpecialItem& item : tables.special_items) std::span(item.paths).back() = 0;
  for (const StoredVariable& variable : *variables) tables.variables.push_back(ToRecord(variable));
  ByteReader lengths(Slice(block, header->package_lengths));
  while (tables.package_lengths.size() < page_ids->size()) {
    const auto row = lengths.Read<StoredPackageLength>();
    if (!row) return std::nullopt;
    tables.package_lengths.push_back(uint32_t{row->length});
  }
  for (const ByteView entry : *pages) {
    auto page = ReadPage(entry, control_area, tables);
    if (!page) return std::nullopt;
    tables.pages.push_back(std::move(*page));
  }
  return tables;
}

}  // namespace

const BuiltInTables& BuiltIn() { return State<BuiltInTables>(); }

bool IsBuiltInFormSet(const EFI_GUID& guid) {
  const BuiltInTables& tables = BuiltIn();
  return std::any_of(tables.pages.begin(), tables.pages.end(), [&](const BuiltInPage& page) {
    return tables.page_ids[page.info.page_id].form_set == guid;
  });
}

void RestoreBuiltInTables() {
  SetupTables tables{.variables = BuiltIn().variables, .page_ids = BuiltIn().page_ids};
  for (const BuiltInPage& page : BuiltIn().pages) tables.pages.push_back({page.info});
  Tables() = std::move(tables);
  InvalidateQuestionIndex();
}

EFI_STATUS MapSetupDataTables(ByteView block) {
  std::optional<BuiltInTables> tables = ReadTables(block);
  if (!tables) return EFI_VOLUME_CORRUPTED;
  State<BuiltInTables>() = std::move(*tables);
  RestoreBuiltInTables();
  return EFI_SUCCESS;
}

EFI_STATUS LoadSetupData(EFI_HANDLE image) {
  const auto* const loaded = HandleProtocol<EFI_LOADED_IMAGE_PROTOCOL>(image);
  if (!loaded) return EFI_UNSUPPORTED;
  const DevicePath path = DevicePath::Copy(loaded->FilePath);
  const auto file = Load<MEDIA_FW_VOL_FILEPATH_DEVICE_PATH>(path.bytes());
  if (!file) return EFI_UNSUPPORTED;
  const auto section =
      ReadFreeformSection(loaded->DeviceHandle, file->FvFileName, kSetupDataSectionGuid);
  if (!section) return section.status();
  return MapSetupDataTables(section->bytes().subspan(sizeof(EFI_GUID)));
}

const SpecialItem* FindSpecialItem(const EFI_GUID& guid) {
  for (const SpecialItem& item : BuiltIn().special_items) {
    if (item.guid == guid) return &item;
  }
  return nullptr;
}

}  // namespace parlen
