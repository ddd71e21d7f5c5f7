#include "module_rules.h"

#include <cstdio>

namespace {

// The trap sites, one per rule, made as output_properties.cpp makes those of
// the properties: each stores its rule before it traps (a debugger sees it in
// trappedRule), which also makes every body different, so that no
// identical-code folding can merge two sites; being noinline, each is a frame
// of its own with its own name at the top of the crash's stack. A bare
// __builtin_trap in the checking code would report the function that holds
// it: one name for every check made in the same function (or in one inlined
// into it).
volatile ModuleRule trappedRule = ModuleRule::StartedBlockKeepsInterface;

[[noreturn, gnu::noinline, gnu::cold]] void brokeStartedBlockKeepsInterface() {
  trappedRule = ModuleRule::StartedBlockKeepsInterface;
  __builtin_trap();
}

[[noreturn, gnu::noinline, gnu::cold]] void brokeBlockMemoryGivenBack() {
  trappedRule = ModuleRule::BlockMemoryGivenBack;
  __builtin_trap();
}

[[noreturn, gnu::noinline, gnu::cold]] void brokeArraysDestroyed() {
  trappedRule = ModuleRule::ArraysDestroyed;
  __builtin_trap();
}

[[noreturn, gnu::noinline, gnu::cold]] void brokeMissingSignalNamed() {
  trappedRule = ModuleRule::MissingSignalNamed;
  __builtin_trap();
}

[[noreturn, gnu::noinline, gnu::cold]] void brokeSecondBlockRefused() {
  trappedRule = ModuleRule::SecondBlockRefused;
  __builtin_trap();
}

[[noreturn, gnu::noinline, gnu::cold]] void brokeMalformedCallChangesNothing() {
  trappedRule = ModuleRule::MalformedCallChangesNothing;
  __builtin_trap();
}

[[noreturn, gnu::noinline, gnu::cold]] void brokeMalformedCallLeavesNoArray() {
  trappedRule = ModuleRule::MalformedCallLeavesNoArray;
  __builtin_trap();
}

[[noreturn, gnu::noinline, gnu::cold]] void brokeNameQueryAnswersModule() {
  trappedRule = ModuleRule::NameQueryAnswersModule;
  __builtin_trap();
}

}  // namespace

const char* moduleRuleName(ModuleRule rule) {
  switch (rule) {
    case ModuleRule::StartedBlockKeepsInterface:
      return "a started block does not have the ports it declared";
    case ModuleRule::BlockMemoryGivenBack:
      return "the block's memory was not given back to the host by the end of the simulation";
    case ModuleRule::ArraysDestroyed:
      return "an array of the module was not destroyed by the end of the input";
    case ModuleRule::MissingSignalNamed:
      return "a step at a port without signal did not stop with an error status naming it";
    case ModuleRule::SecondBlockRefused:
      return "a second block was not refused, naming the module, while the first is served";
    case ModuleRule::MalformedCallChangesNothing:
      return "a malformed gateway call changed the block";
    case ModuleRule::MalformedCallLeavesNoArray:
      return "a malformed gateway call left an array behind";
    case ModuleRule::NameQueryAnswersModule:
      return "the name query did not answer the module's name";
  }
  return "an unknown module rule";
}

void trapOnModuleRule(ModuleRule rule, const std::string& detail) {
  std::fprintf(stderr, "module rule broken: %s: %s\n", moduleRuleName(rule), detail.c_str());
  switch (rule) {
    case ModuleRule::StartedBlockKeepsInterface:
      brokeStartedBlockKeepsInterface();
    case ModuleRule::BlockMemoryGivenBack:
      brokeBlockMemoryGivenBack();
    case ModuleRule::ArraysDestroyed:
      brokeArraysDestroyed();
    case ModuleRule::MissingSignalNamed:
      brokeMissingSignalNamed();
    case ModuleRule::SecondBlockRefused:
      brokeSecondBlockRefused();
    case ModuleRule::MalformedCallChangesNothing:
      brokeMalformedCallChangesNothing();
    case ModuleRule::MalformedCallLeavesNoArray:
      brokeMalformedCallLeavesNoArray();
    case ModuleRule::NameQueryAnswersModule:
      brokeNameQueryAnswersModule();
  }
  // A value outside the enumeration: a site of its own too.
  trappedRule = rule;
  __builtin_trap();
}
