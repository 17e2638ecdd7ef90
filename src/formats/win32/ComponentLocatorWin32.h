// The editor's answer to a missing component: a Yes/No question naming the program, then the file
// dialog to point at it.
#pragma once

namespace tv {

// Installs the dialog locator for the rest of the run (the editor calls this at start-up).
void installComponentLocatorDialog();

}  // namespace tv
