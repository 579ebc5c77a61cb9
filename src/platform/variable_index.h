// The places in the setup-variable list to which the engine itself gives a meaning.
#pragma once

#include <cstdint>

namespace parlen {

using VariableIndex = uint32_t;

namespace variable_index {

inline constexpr VariableIndex kSetup = 0;
inline constexpr VariableIndex kLanguage = 1;
inline constexpr VariableIndex kBootTimeout = 2;
inline constexpr VariableIndex kUserDefaults = 3;
inline constexpr VariableIndex kFormSetList = 4;
inline constexpr VariableIndex kSetupEngine = 5;  // VyxParlenSetup: passwords and quiet boot
inline constexpr VariableIndex kHddSecurity = 6;  // IDESecDev
inline constexpr VariableIndex kBootOrder = 7;
inline constexpr VariableIndex kLegacyDevOrder = 8;
inline constexpr VariableIndex kBootManager = 11;
inline constexpr VariableIndex kBootNowCount = 12;
inline constexpr VariableIndex kLegacyDev = 14;
inline constexpr VariableIndex kLegacyGroup = 15;
inline constexpr VariableIndex kSystemAccess = 17;
inline constexpr VariableIndex kDynamicPageCount = 18;
inline constexpr VariableIndex kDriverHealthCount = 19;
inline constexpr VariableIndex kDriverHealthControllerCount = 20;
inline constexpr VariableIndex kDriverManager = 22;
inline constexpr VariableIndex kDriverOrder = 23;
inline constexpr VariableIndex kExitSelector = 26;
inline constexpr VariableIndex kIdlevaultPassword = 27;  // the disk power saver's, encoded

// Variable stores found in form sets come after these.
inline constexpr VariableIndex kFixedCount = 31;

}  // namespace variable_index
}  // namespace parlen
