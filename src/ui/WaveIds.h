// Control identifiers of a document window, shared by its C++ and any resource that names them.
#pragma once

namespace tv {

enum DocumentControl : int {
  kIdOverview = 80,
  kIdMainView = 81,
  kIdScrollBar = 82,
  kIdZoomOutButton = 83,
  kIdZoomInButton = 84,
  kIdZoomSelectionButton = 85,
  kIdZoomAllButton = 86,
  kIdVerticalZoomButton = 87,
  kIdLayout0Button = 88,
  kIdLayout1Button = 89,
  kIdLayout2Button = 91,
};

}  // namespace tv
