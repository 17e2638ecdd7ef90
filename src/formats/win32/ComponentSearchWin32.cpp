/*
 * Reports no system copy of any component: every lookup returns empty.
 */
#include "formats/ComponentSearch.h"

namespace tv {

std::optional<std::string> findSystemComponent(const std::string&) { return std::nullopt; }

}  // namespace tv
