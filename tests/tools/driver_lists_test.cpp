#include "tools/net/driver_lists.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace parlen {
namespace {

// A list with the traps of the format: a '>' inside a value, an element whose name begins like
// another's, and a file without a size.
constexpr std::string_view kDriverList = R"(<?xml version="1.0"?>
<Drivers Board="Alpha">
  <LANx><File OS="Windows 7">/wrong/lanx.zip</File></LANx>
  <LAN Note="a > b" Vendor="x">
    <File OS="Windows 7 64bit" Size="12 MB">/drivers/lan/win7x64.zip</File>
    <File OS="Windows 10 64bit">/drivers/lan/win10.zip</File>
  </LAN>
  <sata><File OS="Windows 7 64bit" Size="3 MB">/drivers/sata/f6_Floppy_RSTe.zip</File></sata>
  <LAN><File OS="Windows 8" Size="9 MB">/drivers/lan/win8.zip</File></LAN>
</Drivers>)";

constexpr std::string_view kCatalog = R"(<SupportModel>
  <Item Model="Beta"><File Name="Setup_Exe">/setup/beta.exe</File></Item>
  <Item Model="Alpha">
    <File Name="Setup_ExeX">/setup/alpha_setup.exe</File>
    <File Name="Readme">/setup/readme.txt</File>
    <File Name="Config">/setup/Setup.txt</File>
    <File Name="CD_Res2">/setup/cd.zip</File>
  </Item>
</SupportModel>)";

// What Python's XML parser finds in the same text: one line a file.
std::string ElementTreeReads(std::string_view xml, const std::string& query) {
  const std::string path = testing::TempDir() + "driver_list.xml";
  std::ofstream(path) << xml;
  const std::string command =
      "/usr/bin/python3 -c \"import sys, xml.etree.ElementTree as t\n"
      "root = t.parse(sys.argv[1]).getroot()\n" +
      query + "\" " + path;
  FILE* pipe = popen(command.c_str(), "r");
  std::string lines;
  char chunk[4096];
  for (size_t read; (read = fread(chunk, 1, sizeof(chunk), pipe)) > 0;) lines.append(chunk, read);
  EXPECT_EQ(pclose(pipe), 0);
  return lines;
}

std::string Lines(const std::vector<DownloadFileEntry>& list) {
  std::string lines;
  for (const auto& entry : list) {
    lines += entry.os.value_or("-") + "|" + entry.size.value_or("-") + "|" + entry.path + "\n";
  }
  return lines;
}

TEST(DriverLists, ReadTheFilesThatAnXmlParserFinds) {
  const auto lan = ParseDriverList("LAN", kDriverList);
  ASSERT_TRUE(lan);
  EXPECT_EQ(Lines(*lan),
            ElementTreeReads(kDriverList,
                             "for group in root.findall('LAN'):\n"
                             "  for f in group.findall('File'):\n"
                             "    if 'OS' in f.attrib and f.text:\n"
                             "      print(f.get('OS') + '|' + f.get('Size', '-') + '|' + f.text)"));
  const auto sata = ParseDriverList("SATA", kDriverList);
  ASSERT_TRUE(sata);
  EXPECT_EQ(Lines(*sata), "Windows 7 64bit|3 MB|/drivers/sata/f6_Floppy_RSTe.zip\n");
  EXPECT_EQ(ParseDriverList("usb", kDriverList).status(), EFI_NOT_FOUND);
  // A file without its system ends its group; the next group is read all the same.
  const auto damaged = ParseDriverList(
      "LAN",
      "<Drivers><LAN><File OS=\"A\">/a</File><File>/b</File><File OS=\"C\">/c</File></LAN>"
      "<LAN><File OS=\"D\">/d</File></LAN></Drivers>");
  ASSERT_TRUE(damaged);
  EXPECT_EQ(Lines(*damaged), "A|-|/a\nD|-|/d\n");
  EXPECT_EQ(ParseDriverList("LAN", "<Driver></Driver>").status(), EFI_INVALID_PARAMETER);

  const auto setup = ParseModelFiles(kCatalog, "alpha");
  ASSERT_TRUE(setup);
  EXPECT_EQ(
      Lines(*setup),
      ElementTreeReads(kCatalog,
                       "for item in root.findall('Item'):\n"
                       "  if item.get('Model').lower() == 'alpha':\n"
                       "    for f in item.findall('File'):\n"
                       "      if f.get('Name').startswith(('Setup_Exe', 'Config', 'CD_Res')):\n"
                       "        print('-|-|' + f.text)"));
  EXPECT_EQ(ParseModelFiles(kCatalog, "Gamma").status(), EFI_INVALID_PARAMETER);
  EXPECT_EQ(ParseModelFiles(kCatalog, "Alph").status(), EFI_INVALID_PARAMETER);
}

TEST(DriverLists, NeverReadPastTheirText) {
  const std::string_view text = kDriverList;
  for (size_t length = 0; length <= text.size(); ++length) {
    // A copy of its own, so that the address sanitizer sees any read past the end.
    const std::string cut(text.substr(0, length));
    const auto list = ParseDriverList("LAN", cut);
    if (list) {
      for (const auto& entry : *list) EXPECT_FALSE(entry.path.empty());
    }
  }
  EXPECT_EQ(FindXmlToken("<LAN", "<LAN"), std::string_view::npos);
  EXPECT_EQ(FindXmlToken("<LAN>", "<LAN"), 0u);
  EXPECT_EQ(FindXmlToken("x=\"<LAN>\" <LAN ", "<LAN"), 10u);
  EXPECT_EQ(GetXmlAttribute("OS=\"unended", "OS="), std::nullopt);
  EXPECT_EQ(GetXmlAttribute("XOS=\"a\" OS=\"b\"", "OS="), "b");
  EXPECT_EQ(GetXmlAttribute("OS=\"\"", "OS="), "");
}

}  // namespace
}  // namespace parlen
