#include "boot/load_option.h"

namespace parlen {
namespace {

struct [[gnu::packed]] LoadOptionHead {
  uint32_t attributes;
  uint16_t path_list_length;
};
static_assert(sizeof(LoadOptionHead) == 6);

// Empty unless the list is made of sound paths from end to end.
std::vector<DevicePath> ParsePathList(ByteView list) {
  std::vector<DevicePath> paths;
  while (!list.empty()) {
    auto path = DevicePath::From(list);
    if (!path) return {};
    list = list.subspan(path->size());
    paths.push_back(std::move(*path));
  }
  return paths;
}

}  // namespace

std::optional<uint16_t> LegacyDeviceType(const DevicePath& path) {
  const auto nodes = path.nodes();
  if (nodes.empty() || !nodes.front().Is(BBS_DEVICE_PATH, BBS_BBS_DP)) return std::nullopt;
  return nodes.front().As<BBS_BBS_DEVICE_PATH>().value_or(BBS_BBS_DEVICE_PATH{}).DeviceType;
}

std::optional<BootOptionRecord> ParseLoadOption(uint16_t number, ByteView bytes) {
  ByteReader in(bytes);
  const auto head = in.Read<LoadOptionHead>();
  auto description = in.ReadTerminatedText();
  if (!head || !description) return std::nullopt;
  const auto paths = ParsePathList(in.Take(head->path_list_length).value_or(ByteView()));
  if (paths.empty()) return std::nullopt;

  BootOptionRecord option;
  option.number = number;
  option.attributes = head->attributes;
  option.description = std::move(*description);
  option.device_path = paths.front();
  if (paths.size() > 1) option.second_path = paths[1];
  Append(option.optional_data, in.Rest());
  option.bbs_type = LegacyDeviceType(option.device_path);
  return option;
}

}  // namespace parlen
