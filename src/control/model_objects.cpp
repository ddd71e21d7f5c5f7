// Every global model object, defined in this one translation unit so that
// they are constructed in this order: fault ride-through and the reactive
// characteristics, then the frequency and voltage characteristics, then the
// parameter set, the three ramps and the irradiation ramp (members of
// controlState). Each configurable object enters the registry as it is
// constructed, so this order is the registry order. The reads of the
// parameter set that control_interface.h offers are defined here too.
#include "control/model_objects.h"

#include "control/control_interface.h"

qor::frt::Frt frt;
QorLineCosPhiOverP lineCosPhiOverP;
QorLineTanPhiOverU lineTanPhiOverU;
QorLineQrelOverU lineQrelOverU;
QorLineQrelOverP lineQrelOverP;

QorLinePowerActiveOverFrequency lineOverFrequency;
QorLinePowerActiveOverVoltage lineOverVoltage;

QorParameter qorParameter;
ControlState controlState;

int32_t ratedPeakCurrentQ15() {
  return qorParameter.ratedPeakCurrentQ15;
}

int32_t ratedCurrentPerPhase() {
  return qorParameter.ratedCurrentPerPhase;
}

int32_t activePowerPerPhase() {
  return qorParameter.activePowerPerPhase;
}
