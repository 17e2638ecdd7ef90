// Naming a disc's tracks through a CDDB server (the cddbp dialogue over the socket client):
// greeting, hello, query by disc id, read of the chosen entry, quit. The server and the e-mail
// address sent in the hello line are settings; tests point the server at 127.0.0.1.
#pragma once
#include <string>

#include "cd/DiscRecord.h"
#include "core/Progress.h"
#include "core/Prompts.h"
#include "core/TaskResult.h"
#include "net/SocketApi.h"

namespace tv {

class ISettings;

constexpr const char* kDefaultCddbServer = "gnudb.gnudb.org:8880";
constexpr uint16_t kCddbPort = 8880;
constexpr uint32_t kCddbConnectMs = 10000;
constexpr uint32_t kCddbSendMs = 10000;

struct CddbSettings {
  bool lookup = true;         // "UseFreeDB"
  std::string server = kDefaultCddbServer;  // "CDDBServer": host or host:port
  std::string email;          // "CDDBEmail": sent in the hello line; empty until the user gives one
};
CddbSettings readCddbSettings(ISettings& settings);
void writeCddbSettings(ISettings& settings, const CddbSettings& values);

// An e-mail address the hello line can carry: one "name@domain" of printable characters without
// blanks. Empty counts as valid (the anonymous hello).
bool validCddbEmail(const std::string& email);
// "cddb hello NAME DOMAIN Trelvox 3.02\n" from the address; "undef localhost" while it is empty.
std::string cddbHelloLine(const std::string& email);

enum class CddbOutcome { Named, NoMatch, Failed, Cancelled };

// Runs the dialogue and names `disc` from the entry found. A 202 reply shows "No CDDB match found";
// every other failure is silent and leaves the "Track NN" names.
CddbOutcome lookupDisc(ISocketApi& sockets, IProgress& progress, IPrompts& prompts, const CddbSettings& settings,
                       DiscRecord& disc);

// The message for a lookup that was asked for and named nothing (empty when there is none to show).
std::string cddbFailureMessage(bool lookupAsked, const DiscRecord& disc);

}  // namespace tv
