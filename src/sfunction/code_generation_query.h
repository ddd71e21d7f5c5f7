#pragma once

struct SimStruct;

// Asks MATLAB's "rtwenvironmentmode" for the root model whether the code being
// generated is for a simulation target and stores the answer in simTargetFlag.
// False when the query failed: simTargetFlag is then -1 and the error status set.
bool querySimulationTarget(SimStruct* s);
