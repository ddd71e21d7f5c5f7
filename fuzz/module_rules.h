// The rules of the block module's dealings with its host that
// fuzz_module_callbacks checks beside the outputs' properties
// (output_properties.h): what the module declares, gives back and answers.
// A violation ends the input at a trap site of the rule's own, as a broken
// output property does, so that the crash report, libFuzzer's deduplication
// and -minimize_crash tell the rules apart.
#pragma once

#include <cstdint>
#include <string>

enum class ModuleRule : uint8_t {
  // A started block has the ports it declared, whatever the host retyped
  // before the start (kp::checkBlockInterface).
  StartedBlockKeepsInterface,
  // The block's memory, taken from the host at its start, is given back by
  // the end of the simulation (the host's count of live blocks of memory).
  BlockMemoryGivenBack,
  // Every array the module made, and every answer of its MATLAB call, is
  // destroyed by the end of the input (the host's count of live arrays).
  ArraysDestroyed,
  // A step at a port the host handed no signal stops with an error status
  // that names a port without signal.
  MissingSignalNamed,
  // A second block of the module, started while the first is served, is
  // refused with an error status naming the module.
  SecondBlockRefused,
  // A malformed gateway call (malformed_calls.h) runs no callback: the
  // per-block structure stays as it was...
  MalformedCallChangesNothing,
  // ... and no array is left behind.
  MalformedCallLeavesNoArray,
  // The gateway's name query answers the module's S-function name.
  NameQueryAnswersModule,
};
constexpr ModuleRule kLastModuleRule = ModuleRule::NameQueryAnswersModule;

// What a violation of the rule is, in words.
const char* moduleRuleName(ModuleRule rule);

// Writes "module rule broken: <what>: <detail>" to standard error and ends
// the process at the rule's own trap site: a function of its own, named after
// the rule (brokeStartedBlockKeepsInterface, ...), never inlined and never
// folded with another, which the report's DEDUP_TOKEN line names
// (sanitizer_defaults.cpp).
[[noreturn]] void trapOnModuleRule(ModuleRule rule, const std::string& detail);
