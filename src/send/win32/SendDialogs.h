// "Send File" (template 35) and "Paramètres Email" ("LEmailSendSet") over the stored settings:
// OK checks the fields (send/SendSettings.h), stores them, and sends in a progress dialog titled
// "Sending File..."; the dialog closes only once the file went.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

#include "core/Progress.h"
#include "core/Prompts.h"
#include "core/TaskResult.h"
#include "settings/Settings.h"

namespace tv {

using RunSendTask = std::function<TaskResult(const std::string& title, const std::function<TaskResult(IProgress&)>&)>;

// The sending dialog for the file at `path` (saved and unmodified). True when the file was sent.
bool showSendDialog(HWND owner, const std::string& path, ISettings& settings, IPrompts& prompts,
                    const RunSendTask& runTask);
// The e-mail settings; true when OK stored them.
bool showEmailSettings(HWND owner, ISettings& settings);

}  // namespace tv
