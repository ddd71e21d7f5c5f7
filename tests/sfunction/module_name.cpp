// The block library linked straight into the tests stands for the module of
// instance 1, whose gateway would define this name.
#include "sfunction/block_callbacks.h"

extern const char blockSFunctionName[] = "KelvaraInverter_SFunction1";
