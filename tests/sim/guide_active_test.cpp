// Placeholder: filled by the guide's cases.
#include <gtest/gtest.h>

#include "sim/block_use.h"
