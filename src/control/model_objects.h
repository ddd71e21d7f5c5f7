// The global model objects. All of them are defined, in their fixed
// construction order, in model_objects.cpp.
#pragma once

// Classes of the model objects.
#include "characteristics/qor_irradiation_ramp.h"
#include "characteristics/qor_line_cos_phi_over_p.h"
#include "characteristics/qor_line_power_active_over_frequency.h"
#include "characteristics/qor_line_power_active_over_voltage.h"
#include "characteristics/qor_line_qrel_over_p.h"
#include "characteristics/qor_line_qrel_over_u.h"
#include "characteristics/qor_line_tan_phi_over_u.h"
#include "config/qor_parameter.h"
#include "frt/frt.h"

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
