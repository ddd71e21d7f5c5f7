// Every global model object, defined in this one translation unit so that
// they are constructed in this order: fault ride-through and the reactive
// characteristics, then the frequency and voltage characteristics, then the
// parameter set, the three ramps and the irradiation ramp (members of
// controlState). Each configurable object enters the registry as it is
// constructed, so this order is the registry order. The reads of the
// parameter set that control_interface.h offers are defined here too.
//
// The rule for the model's state: all of it lies in static objects, in the
// library's .data and .bss. They are polymorphic, not plain data, but no object
// owns heap memory (no std::string, container or new) or points outside static
// storage, no function-local static is built at its first use, nothing is
// thread-local. So the fuzz targets bring the model back to load state before
// every input by copying those two sections back (fuzz/library_state.h): each
// object's bytes at its own address, as its constructor wrote them at load,
// vtable pointer included. Memory, guards or thread-local storage outside them
// would survive that copy, and a finding would then depend on the inputs run
// before it. The targets check the rule at start-up and refuse a model library
// that breaks it.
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
