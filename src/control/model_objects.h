// The global model objects. All of them are defined, in their fixed
// construction order, in model_objects.cpp.
#pragma once

// Classes of the model objects.
#include "config/qor_parameter.h"
#include "control/shells/frt.h"
#include "control/shells/qor_irradiation_ramp.h"
#include "control/shells/qor_line_power_active.h"
#include "control/shells/qor_line_power_reactive.h"

struct ControlState;

extern qor::frt::Frt frt;
extern QorLineCosPhiOverP lineCosPhiOverP;
extern QorLineTanPhiOverU lineTanPhiOverU;
extern QorLineQrelOverU lineQrelOverU;
extern QorLineQrelOverP lineQrelOverP;
extern QorLinePowerActiveOverFrequency lineOverFrequency;
extern QorLinePowerActiveOverVoltage lineOverVoltage;
extern QorParameter qorParameter;
// Holds the three global ramps and irradiationRamp.
extern ControlState controlState;

#include "control/control_state.h"
