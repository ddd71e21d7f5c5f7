// The address sanitizer's defaults for every fuzz target (ASAN_OPTIONS given
// by hand still win, flag by flag).
//
// handle_sigill=1: the sanitizer reports the trap of a broken property
// (__builtin_trap, an illegal instruction on x86-64) itself, with a stack
// that starts at the trap site; under libFuzzer's own handler it would start
// in libFuzzer's crash callback, the same for every crash.
//
// dedup_token_length=2: the report ends with a DEDUP_TOKEN line naming its
// first two frames, for a broken property its own trap site and
// trapOnProperty. libFuzzer's -minimize_crash compares that line between the
// crash it minimises and each smaller crash it finds, and stops where it
// changes, so a minimised input still breaks the property of the original
// one. Without the line (the sanitizer's default length is 0) every crash
// counts as the same. Two frames, not more: a crash in a target's entry
// point would reach libFuzzer's own frames, which differ between a replay
// and the minimising loop, and no input would count as the same crash.
extern "C" const char* __asan_default_options() {
  return "handle_sigill=1:dedup_token_length=2";
}
