// Shell of the reactive characteristics until their classes land: exactly the
// operations the control core calls. Every evaluation gives 0. Registers nothing.
#pragma once

class QorLinePowerReactive {
 public:
  void tickDelay() {}
  int getTimeConstant() { return 0; }
  int evaluate(int, int, int) { return 0; }
};

class QorLineCosPhiOverP : public QorLinePowerReactive {};
class QorLineTanPhiOverU : public QorLinePowerReactive {};
class QorLineQrelOverU : public QorLinePowerReactive {};
class QorLineQrelOverP : public QorLinePowerReactive {};
