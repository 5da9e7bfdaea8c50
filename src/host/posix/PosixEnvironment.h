#pragma once
#include "platform/Environment.h"

namespace kov {

class PosixEnvironment : public Environment {
 public:
  std::string get(const std::string& name) const override;
};

}  // namespace kov
