// The module records that mdlOutputs fills from the two bus inputs every step
// (element i at index i; one scalar double per bus element).
#pragma once

#include <cstdint>

constexpr int32_t kSettingsElementCount = 9;        // QOR_UserSettings
constexpr int32_t kSpecificationElementCount = 10;  // InverterSpecification

extern double userSettingsBuffer[kSettingsElementCount];
extern double inverterSpecBuffer[kSpecificationElementCount];
