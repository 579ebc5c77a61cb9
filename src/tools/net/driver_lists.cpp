#include "tools/net/driver_lists.h"

#include <algorithm>

namespace parlen {
namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? char(c & ~0x20) : c; }

bool EndsName(char c) { return c == '"' || c == ' ' || c == '>'; }

std::string_view TrimLeadingBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return text;
}

}  // namespace

bool EqualWithoutCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && StartsWithoutCase(a, b);
}

bool StartsWithoutCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(),
                    [](char a, char b) { return Upper(a) == Upper(b); });
}

size_t FindXmlToken(std::string_view text, std::string_view token, size_t from) {
  bool quoted = false;
  for (size_t at = from; at < text.size(); ++at) {
    if (text[at] == '"') quoted = !quoted;
    if (quoted || !StartsWithoutCase(text.substr(at), token)) continue;
    const size_t after = at + token.size();
    if (token == ">" || (after < text.size() && EndsName(text[after]))) return at;
  }
  return std::string_view::npos;
}

Result<XmlElement> FindXmlElement(std::string_view text, std::string_view name) {
  const std::string opening = "<" + std::string(name), closing = "</" + std::string(name);
  const size_t start = FindXmlToken(text, opening);
  if (start == std::string_view::npos) return Error{EFI_INVALID_PARAMETER};
  const size_t head_end = FindXmlToken(text, ">", start + opening.size());
  if (head_end == std::string_view::npos) return Error{EFI_INVALID_PARAMETER};
  const size_t close = FindXmlToken(text, closing, head_end + 1);
  if (close == std::string_view::npos) return Error{EFI_INVALID_PARAMETER};
  const size_t end = FindXmlToken(text, ">", close + closing.size());
  if (end == std::string_view::npos) return Error{EFI_INVALID_PARAMETER};
  const std::string_view head =
      text.substr(start + opening.size(), head_end - start - opening.size());
  return XmlElement{text.substr(start, end + 1 - start), TrimLeadingBlanks(head),
                    text.substr(head_end + 1, close - head_end - 1)};
}

std::optional<std::string_view> GetXmlAttribute(std::string_view attributes,
                                                std::string_view name) {
  size_t at = 0;
  // The name must start the text or follow a blank, so that "OS=" is not found in "XOS=".
  for (;; ++at) {
    at = FindXmlToken(attributes, name, at);
    if (at == std::string_view::npos) return std::nullopt;
    if (at == 0 || attributes[at - 1] == ' ') break;
  }
  const size_t open = attributes.find('"', at + name.size());
  if (open == std::string_view::npos) return std::nullopt;
  const size_t close = attributes.find('"', open + 1);
  if (close == std::string_view::npos) return std::nullopt;
  return attributes.substr(open + 1, close - open - 1);
}

namespace {

// Every element of that name in `text`, in order.
template <typename Visit>
EFI_STATUS ForEachElement(std::string_view text, std::string_view name, Visit visit) {
  for (;;) {
    const auto element = FindXmlElement(text, name);
    if (!element) return element.status();
    if (!visit(*element)) return EFI_SUCCESS;
    text = text.substr(element->whole.data() + element->whole.size() - text.data());
  }
}

std::optional<std::string> Copy(std::optional<std::string_view> text) {
  if (!text) return std::nullopt;
  return std::string(*text);
}

}  // namespace

Result<std::vector<DownloadFileEntry>> ParseDriverList(std::string_view kind,
                                                       std::string_view text) {
  const auto drivers = FindXmlElement(text, "Drivers");
  if (!drivers) return drivers.error();
  std::vector<DownloadFileEntry> list;
  ForEachElement(drivers->content, kind, [&](const XmlElement& group) {
    // A damaged group loses its damaged entry; the next group is read all the same.
    ForEachElement(group.content, "File", [&](const XmlElement& file) {
      const auto os = GetXmlAttribute(file.attributes, "OS=");
      if (!os || file.content.empty()) return false;
      list.push_back({std::string(*os), Copy(GetXmlAttribute(file.attributes, "Size=")),
                      std::string(file.content)});
      return true;
    });
    return true;
  });
  if (list.empty()) return Error{EFI_NOT_FOUND};
  return list;
}

Result<std::vector<DownloadFileEntry>> ParseModelFiles(std::string_view text,
                                                       std::string_view model) {
  constexpr std::string_view kSetupFiles[] = {"Setup_Exe", "Config", "CD_Res"};
  const auto catalog = FindXmlElement(text, "SupportModel");
  if (!catalog) return catalog.error();
  std::optional<XmlElement> item;
  EFI_STATUS status = ForEachElement(catalog->content, "Item", [&](const XmlElement& each) {
    const auto name = GetXmlAttribute(each.attributes, "Model=");
    if (!name) return false;
    if (EqualWithoutCase(*name, model)) item = each;
    return !item;
  });
  if (!item) return Error{Failed(status) ? status : EFI_INVALID_PARAMETER};
  std::vector<DownloadFileEntry> list;
  status = EFI_SUCCESS;
  ForEachElement(item->content, "File", [&](const XmlElement& file) {
    const auto name = GetXmlAttribute(file.attributes, "Name=");
    if (!name || name->empty()) {
      status = EFI_INVALID_PARAMETER;
      return false;
    }
    if (std::ranges::none_of(kSetupFiles,
                             [&](auto kind) { return StartsWithoutCase(*name, kind); })) {
      return true;
    }
    if (file.content.empty()) {
      status = EFI_INVALID_PARAMETER;
      return false;
    }
    list.push_back({std::nullopt, std::nullopt, std::string(file.content)});
    return true;
  });
  if (Failed(status)) return Error{status};
  return list;
}

}  // namespace parlen
