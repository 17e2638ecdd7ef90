#include "cd/CddbLookup.h"

#include "cd/CddbEntry.h"
#include "net/SocketClient.h"
#include "settings/Settings.h"

namespace tv {

CddbSettings readCddbSettings(ISettings& settings) {
  CddbSettings s;
  s.lookup = settings.readUserBool("Settings", "UseFreeDB", true);
  s.server = settings.readUserString("Settings", "CDDBServer", kDefaultCddbServer);
  if (s.server.empty()) s.server = kDefaultCddbServer;
  s.email = settings.readUserString("Settings", "CDDBEmail", "");
  if (!validCddbEmail(s.email)) s.email.clear();  // the registry is input too
  return s;
}

void writeCddbSettings(ISettings& settings, const CddbSettings& values) {
  settings.writeUserBool("Settings", "UseFreeDB", values.lookup);
  settings.writeUserString("Settings", "CDDBServer", values.server);
  settings.writeUserString("Settings", "CDDBEmail", values.email);
}

bool validCddbEmail(const std::string& email) {
  if (email.empty()) return true;
  if (email.size() > 128) return false;
  size_t at = email.find('@');
  if (at == 0 || at == std::string::npos || at + 1 >= email.size() || email.find('@', at + 1) != std::string::npos)
    return false;
  for (char c : email)
    if (static_cast<unsigned char>(c) <= ' ' || static_cast<unsigned char>(c) >= 0x7F) return false;
  return true;
}

std::string cddbHelloLine(const std::string& email) {
  std::string name = "undef", domain = "localhost";
  if (!email.empty() && validCddbEmail(email)) {
    size_t at = email.find('@');
    name = email.substr(0, at);
    domain = email.substr(at + 1);
  }
  return "cddb hello " + name + " " + domain + " Trelvox 3.02\n";
}

std::string cddbFailureMessage(bool lookupAsked, const DiscRecord& disc) {
  if (!lookupAsked || disc.tracks.empty() || disc.tracks[0].name != defaultTrackName(1)) return {};
  return "L'opération a échoué lors de la tentative d'accès au serveur internet freeDB. Veuillez réessayer plus tard.";
}

namespace {

class Dialogue {
 public:
  Dialogue(ISocketApi& sockets, IProgress& progress) : client_(sockets, progress) {}

  // Sends `text` and reads one reply line; the code, or −1 (−2 after Cancel).
  int ask(const std::string& text) {
    if (!text.empty() && (last_ = client_.sendText(text, kCddbSendMs)) != TaskResult::Done) {
      line_.clear();  // no reply: nothing of the previous one may pass for it
      return code();
    }
    return read();
  }
  int read() {
    last_ = client_.receiveLine(line_);
    return last_ == TaskResult::Done ? cddbReplyCode(line_) : code();
  }
  bool readLine(std::string& line) {
    last_ = client_.receiveLine(line);
    return last_ == TaskResult::Done;
  }
  const std::string& line() const { return line_; }
  bool cancelled() const { return last_ == TaskResult::Cancelled; }
  SocketClient& client() { return client_; }

 private:
  int code() const { return last_ == TaskResult::Cancelled ? -2 : -1; }
  SocketClient client_;
  std::string line_;
  TaskResult last_ = TaskResult::Done;
};

}  // namespace

CddbOutcome lookupDisc(ISocketApi& sockets, IProgress& progress, IPrompts& prompts, const CddbSettings& settings,
                       DiscRecord& disc) {
  if (disc.tracks.empty()) return CddbOutcome::Failed;
  progress.setText(0, "Connected to freedb server");
  progress.setText(1, settings.server);
  Dialogue d(sockets, progress);
  TaskResult connected = d.client().connect(settings.server, kCddbPort, kCddbConnectMs, false);
  if (connected != TaskResult::Done) return connected == TaskResult::Cancelled ? CddbOutcome::Cancelled : CddbOutcome::Failed;
  auto fail = [&] { return d.cancelled() ? CddbOutcome::Cancelled : CddbOutcome::Failed; };

  if (!cddbSucceeded(d.read())) return fail();
  if (!cddbSucceeded(d.ask(cddbHelloLine(settings.email)))) return fail();
  const int query = d.ask(cddbQueryLine(disc));
  if (!cddbSucceeded(query) || d.line().size() <= 3) return fail();
  std::string category, discId;
  if (query == 200) {
    // "200 category discid title": the category is the word after the code.
    const std::string rest = d.line().substr(4);
    category = rest.substr(0, rest.find(' '));
    std::string unused;
    if (!parseCddbMatch(category + " x", category, unused)) return fail();
    discId = cddbDiscIdText(disc);
  } else if (query == 202) {
    prompts.show("Trelvox", "No CDDB match found", BoxKind::Error);
    return CddbOutcome::NoMatch;
  } else if (query == 211 || query == 210) {
    // A list of matches ended by ".": the first is taken, the rest read past, so that the next
    // reply read is the answer to the next command.
    std::string first;
    if (!d.readLine(first) || first == "." || !parseCddbMatch(first, category, discId)) return fail();
    std::string rest;
    do {
      if (!d.readLine(rest)) return fail();
    } while (rest != ".");
  } else {
    return fail();
  }

  if (d.ask("cddb read " + category + " " + discId + "\n") < -1) return CddbOutcome::Cancelled;
  while (!d.line().empty() && d.line()[0] == '.') {
    if (d.read() == -2) return CddbOutcome::Cancelled;
  }
  if (!cddbSucceeded(cddbReplyCode(d.line()))) return fail();
  CddbEntry entry;
  std::string line;
  for (;;) {
    if (!d.readLine(line)) return fail();
    if (!line.empty() && line[0] == '.') break;
    entry.addLine(line);
  }
  entry.apply(disc);
  disc.category = category;
  d.client().sendText("cddb quit", kCddbSendMs);
  return CddbOutcome::Named;
}

}  // namespace tv
