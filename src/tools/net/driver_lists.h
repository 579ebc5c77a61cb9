// The driver server's file lists: a small scanner for their XML-like text, and the lists read
// with it. The scanner knows elements, attributes in double quotes and content; it knows no
// self-closing tags and no entities. Names are compared without regard to the case of letters.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace parlen {

struct XmlElement {
  std::string_view whole;       // from its '<' to the '>' of its closing tag
  std::string_view attributes;  // empty when it has none
  std::string_view content;     // empty when it has none
};

// The position of `token` in `text` outside double quotes, where it is followed by a double
// quote, a blank or '>' (or is ">" itself); npos when there is none.
size_t FindXmlToken(std::string_view text, std::string_view token, size_t from = 0);
// The first element of that name. EFI_INVALID_PARAMETER when a piece of it is missing.
Result<XmlElement> FindXmlElement(std::string_view text, std::string_view name);
// The value of an attribute such as "OS=": empty for an empty value, nothing when absent or
// unended.
std::optional<std::string_view> GetXmlAttribute(std::string_view attributes, std::string_view name);

struct DownloadFileEntry {
  std::optional<std::string> os;    // the operating system
  std::optional<std::string> size;  // as the list writes it
  std::string path;                 // on the server
};

// The "File" elements of every `kind` element ("LAN", "sata") in the "Drivers" element.
// EFI_NOT_FOUND when none is complete.
Result<std::vector<DownloadFileEntry>> ParseDriverList(std::string_view kind,
                                                       std::string_view text);
// The setup files of the model in "Catalog.xml": those whose Name begins with "Setup_Exe",
// "Config" or "CD_Res".
Result<std::vector<DownloadFileEntry>> ParseModelFiles(std::string_view text,
                                                       std::string_view model);

bool EqualWithoutCase(std::string_view a, std::string_view b);
bool StartsWithoutCase(std::string_view text, std::string_view prefix);

}  // namespace parlen
