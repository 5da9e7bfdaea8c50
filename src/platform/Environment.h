#pragma once
#include <string>

namespace kov {

class Environment {
 public:
  virtual ~Environment() = default;
  // The value of a variable, empty when unset.
  virtual std::string get(const std::string& name) const = 0;
};

}  // namespace kov
