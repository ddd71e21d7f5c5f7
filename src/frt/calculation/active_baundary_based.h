// Leaves every set-point as the caller placed it.
#pragma once

#include "frt/calculation/active.h"

namespace qor::frt::calculation {

class ActiveBaundaryBased : public Active {
 public:
  explicit ActiveBaundaryBased(int index) : Active(index) {}

  void calculate(int32_t /*u*/, int32_t /*neg1*/, int32_t /*neg2*/, int32_t* /*active*/,
                 int32_t* /*reactive*/, int32_t* /*negA*/, int32_t* /*negB*/) override {}
};

}  // namespace qor::frt::calculation
