// Where a component may be found outside the settings store: in native builds, the program of the
// same purpose on PATH (the command-line tool and the tests run the system's codecs); on Windows,
// nowhere: only the stored path or one the user gives counts.
#pragma once
#include <optional>
#include <string>

namespace tv {

std::optional<std::string> findSystemComponent(const std::string& name);

}  // namespace tv
