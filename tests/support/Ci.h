// Whether the run is the project's full test run (the test script sets CI): there a missing tool or
// device is a failure, not a skip. "CI=false", "CI=0", "CI=no" and an empty CI mean a local run.
#pragma once
#include <cstdlib>
#include <cstring>

namespace tvtest {

inline bool underCi() {
  const char* v = std::getenv("CI");
  if (!v || !*v) return false;
  for (const char* off : {"false", "False", "FALSE", "0", "no", "No", "NO"})
    if (std::strcmp(v, off) == 0) return false;
  return true;
}

}  // namespace tvtest
