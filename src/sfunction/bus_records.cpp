/*
 * Defines the two zero-initialized module records the bus inputs fill.
 */
#include "sfunction/bus_records.h"

double userSettingsBuffer[kSettingsElementCount] = {};
double inverterSpecBuffer[kSpecificationElementCount] = {};
