// Every global model object, defined in this one translation unit so that
// they are constructed in this order: fault ride-through and the reactive
// characteristics, then the frequency and voltage characteristics, then the
// parameter set, the three ramps and the irradiation ramp (members of
// controlState). Each configurable object enters the registry as it is
// constructed, so this order is the registry order.
#include "control/model_objects.h"

qor::frt::Frt frt;
QorLineCosPhiOverP lineCosPhiOverP;
QorLineTanPhiOverU lineTanPhiOverU;
QorLineQrelOverU lineQrelOverU;
QorLineQrelOverP lineQrelOverP;

QorLinePowerActiveOverFrequency lineOverFrequency;
QorLinePowerActiveOverVoltage lineOverVoltage;

QorParameter qorParameter;
ControlState controlState;
