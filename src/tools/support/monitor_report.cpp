#include "tools/support/monitor_report.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "platform/hii_strings.h"
#include "resources/string_ids.h"

namespace parlen {
namespace {

constexpr EFI_STRING_ID kLastPackageString = 4095;

// In the order of the report.
constexpr std::array kMonitorLabels = {
    strings::kMonitorBoardTemperature,
    strings::kMonitorCpuTemperature,
    strings::kMonitorSystemTemperature3,
    strings::kMonitorCpuFan1,
    strings::kMonitorCpuFan2,
    strings::kMonitorChassisFan1,
    strings::kMonitorChassisFan3,
    strings::kMonitorChassisFan2,
    strings::kMonitorPowerFan,
    strings::kMonitorCpuInputVoltage,
    strings::kMonitorDramVoltage,
    strings::kMonitor12V,
    strings::kMonitorVin2,
    strings::kMonitor1V05,
    strings::kMonitor3V30,
};

// The package is read once, however many labels are looked up in it.
std::vector<std::optional<std::u16string>> ReadPackage(EFI_HII_HANDLE package) {
  std::vector<std::optional<std::u16string>> texts(kLastPackageString + 2);
  for (EFI_STRING_ID id = 1; id <= kLastPackageString; ++id) {
    texts[id] = FindHiiString(package, id);
  }
  return texts;
}

}  // namespace

std::u16string BuildHardwareMonitorReport(EFI_HII_HANDLE package) {
  std::u16string report = u"Hardware Monitor:\n";
  if (!package) return report;
  const auto texts = ReadPackage(package);
  for (const EFI_STRING_ID label_id : kMonitorLabels) {
    const std::u16string label = GetOwnString(label_id);
    const auto found = std::find(texts.begin(), texts.end(), label);
    if (label.empty() || found == texts.end() || !found[1]) continue;
    report += label + *found[1] + u"\n";
  }
  return report;
}

}  // namespace parlen
