// The CDDB dialogue against scripted loopback servers (greeting, hello, query, read), and the
// parsing of what servers send.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../net/LoopbackServer.h"
#include "../net/ScriptedSockets.h"
#include "cd/CddbEntry.h"
#include "cd/CddbLookup.h"
#include "settings/Settings.h"

using namespace tv;
using tvtest::Connection;
using tvtest::LoopbackServer;

namespace {

// Three 18000-sector tracks at sectors 0, 18000 and 36000, with the lead-out at 54000. Each keeps
// its default name, so tests can see whether a lookup renamed it.
DiscRecord threeTracks() {
  DiscRecord d;
  int32_t starts[] = {0, 18000, 36000};
  for (int i = 0; i < 3; ++i) {
    CdTrack t;
    t.number = i + 1;
    t.name = defaultTrackName(i + 1);
    t.start = starts[i];
    t.end = starts[i] + 18000;
    d.tracks.push_back(t);
  }
  d.leadOut = 54000;
  return d;
}

// Feeds the entry parser a TTITLE split over two lines and indexes outside the three tracks (3,
// -1, 256). It also has an empty DYEAR with the year carried in EXTD, and an extended track note.
const char* kEntry =
    "# xmcd\n"
    "# Track frame offsets:\n"
    "DISCID=1802d003\n"
    "DTITLE=Les Ondes / Marées / Hautes\n"
    "DYEAR=\n"
    "TTITLE0=Premier\n"
    "TTITLE1=Une valeur longue coupée \n"
    "TTITLE1=sur deux lignes\n"
    "TTITLE2=Dernier\n"
    "TTITLE3=Hors du disque\n"
    "TTITLE-1=Avant le disque\n"
    "TTITLE256=Bien au-delà\n"
    "EXTD=Enregistré en public YEAR: 1987 ID3G: 17\n"
    "EXTT0=Prise unique\n"
    "PLAYORDER=\n";

// A server that speaks the protocol's happy path, with the query's reply lines as given; it keeps
// every line the client sent.
struct CddbServer {
  // Lines sent after a query, in order; a 211 list must carry its own closing ".".
  std::vector<std::string> queryReply;
  std::string entry = kEntry;
  std::string greeting = "201 fixture CDDBP server v1.5 ready at Sun Dec 13 12:00:00 2026";
  std::vector<std::string> received;

  // Greets once, then answers each client line by its prefix until the client closes. Anything
  // else, the client's quit included, gets 500.
  void operator()(Connection& c) {
    c.send(greeting + "\r\n");
    std::string line;
    while (c.readLine(line)) {
      received.push_back(line);
      // rfind with position 0 only matches at the start, so this is a prefix test.
      if (line.rfind("cddb hello", 0) == 0) c.send("200 Hello and welcome undef@localhost running Trelvox 3.02.\r\n");
      else if (line.rfind("cddb query", 0) == 0)
        for (auto& r : queryReply) c.send(r + "\r\n");
      else if (line.rfind("cddb read", 0) == 0) c.send("210 rock 1802d003 CD database entry follows (until terminating `.')\r\n" + entry + ".\r\n");
      else c.send("500 Unrecognized command.\r\n");
    }
  }
};

// An empty email leaves the hello line at undef localhost, as the settings test below shows.
CddbSettings at(const LoopbackServer& server, std::string email = "") {
  CddbSettings s;
  s.server = "127.0.0.1:" + std::to_string(server.port());
  s.email = email;
  return s;
}

}  // namespace

TEST(CddbLookup, AnExactMatchNamesTheDiscAndItsTracks) {
  CddbServer fixture;
  fixture.queryReply = {"200 rock 1802d003 Les Ondes / Marées"};
  DiscRecord disc = threeTracks();
  RecordingPrompts prompts;
  {
    // The inner block ends the server's life before fixture.received and the prompts are checked.
    LoopbackServer server([&](Connection& c) { fixture(c); });
    HeadlessProgress progress;
    EXPECT_EQ(lookupDisc(systemSockets(), progress, prompts, at(server), disc), CddbOutcome::Named);
    EXPECT_EQ(progress.lines[0], "Connected to freedb server");
  }
  EXPECT_TRUE(prompts.shown.empty());
  EXPECT_EQ(disc.artist, "Les Ondes");
  EXPECT_EQ(disc.title, "Marées / Hautes") << "split at the first \" / \"";
  EXPECT_EQ(disc.category, "rock");
  // DYEAR is empty, so the year comes from "YEAR: 1987" in EXTD.
  EXPECT_EQ(disc.year, 1987);
  EXPECT_EQ(disc.tracks[0].name, "Premier");
  // Continued values are joined as sent, so the trailing blank of the first part becomes the space
  // between them.
  EXPECT_EQ(disc.tracks[1].name, "Une valeur longue coupée sur deux lignes");
  EXPECT_EQ(disc.tracks[2].name, "Dernier");
  EXPECT_EQ(disc.tracks[0].extended, "Prise unique");
  ASSERT_GE(fixture.received.size(), 4u);
  EXPECT_EQ(fixture.received[0], "cddb hello undef localhost Trelvox 3.02");
  // Offsets are the starts plus 150, so 0, 18000 and 36000 become 150, 18150 and 36150. The length
  // in seconds is (54000 + 150) / 75 = 722.
  EXPECT_EQ(fixture.received[1], "cddb query 1802d003 3 150 18150 36150 722");
  EXPECT_EQ(fixture.received[2], "cddb read rock 1802d003");
  EXPECT_EQ(fixture.received[3], "cddb quit");
  // A named disc leaves no failure message.
  EXPECT_EQ(cddbFailureMessage(true, disc), "");
}

// The first of several inexact matches is read; the rest of the list, up to its ".", is read past
// so that the entry's own reply is the one checked.
TEST(CddbLookup, SeveralInexactMatchesTakeTheFirst) {
  CddbServer fixture;
  fixture.queryReply = {"211 Found inexact matches, list follows (until terminating `.')", "misc 0a0b0c0d Les Ondes / Marées",
                        "jazz 1802d004 Autre / Disque", "blues 1802d005 Encore / Un", "."};
  DiscRecord disc = threeTracks();
  RecordingPrompts prompts;
  {
    LoopbackServer server([&](Connection& c) { fixture(c); });
    HeadlessProgress progress;
    EXPECT_EQ(lookupDisc(systemSockets(), progress, prompts, at(server, "ann@example.org"), disc), CddbOutcome::Named);
  }
  EXPECT_EQ(disc.tracks[2].name, "Dernier");
  EXPECT_EQ(disc.category, "misc");
  ASSERT_GE(fixture.received.size(), 3u);
  // The address is split at "@" into the user and host of the hello line.
  EXPECT_EQ(fixture.received[0], "cddb hello ann example.org Trelvox 3.02");
  EXPECT_EQ(fixture.received[2], "cddb read misc 0a0b0c0d");
}

TEST(CddbLookup, NoMatchShowsItsBoxAndKeepsTheNames) {
  CddbServer fixture;
  fixture.queryReply = {"202 No match for disc ID 1802d003."};
  DiscRecord disc = threeTracks();
  RecordingPrompts prompts;
  {
    LoopbackServer server([&](Connection& c) { fixture(c); });
    HeadlessProgress progress;
    EXPECT_EQ(lookupDisc(systemSockets(), progress, prompts, at(server), disc), CddbOutcome::NoMatch);
  }
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].caption, "Trelvox");
  EXPECT_EQ(prompts.shown[0].text, "No CDDB match found");
  EXPECT_EQ(disc.tracks[0].name, "Track 01");
}

// Servers that refuse, break off or babble: the lookup fails without a box, the tracks keep their
// names, and the dialog then tells the user.
TEST(CddbLookup, BrokenServersFailSilentlyAndKeepTheNames) {
  // Each case scripts one server fault; what is streamed into every check, so a failing case names
  // itself.
  struct Case {
    const char* what;
    std::function<void(Connection&)> script;
  } cases[] = {
      {"refusing greeting", [](Connection& c) { c.send("432 No connections allowed: permission denied\r\n"); }},
      {"closes after the greeting", [](Connection& c) { c.send("201 ready\r\n"); }},
      {"refuses the hello", [](Connection& c) {
         c.send("201 ready\r\n");
         std::string l;
         // Takes the hello line before refusing, so the refusal answers it rather than the
         // greeting.
         c.readLine(l);
         c.send("431 Handshake not successful, closing connection.\r\n");
         // Holds the connection until the client closes it.
         c.waitForClose();
       }},
      {"closes in the middle of the entry", [](Connection& c) {
         std::string l;
         c.send("201 ready\r\n");
         c.readLine(l);
         c.send("200 hello\r\n");
         c.readLine(l);
         c.send("200 rock 1802d003 X / Y\r\n");
         c.readLine(l);
         // The entry stops mid-line with no "." terminator before the server closes.
         c.send("210 rock 1802d003 entry follows\r\nTTITLE0=Premier\r\nTTITLE1=Deu");
       }},
      {"unknown query reply", [](Connection& c) {
         std::string l;
         c.send("201 ready\r\n");
         c.readLine(l);
         c.send("200 hello\r\n");
         c.readLine(l);
         c.send("403 Database entry is corrupt.\r\n");
         c.waitForClose();
       }},
      {"211 list never ended", [](Connection& c) {
         std::string l;
         c.send("201 ready\r\n");
         c.readLine(l);
         c.send("200 hello\r\n");
         c.readLine(l);
         // The list lacks its closing ".", so the client reaches the end of the connection still
         // inside it.
         c.send("211 inexact\r\nrock 1802d003 A / B\r\n");
       }},
      {"read refused", [](Connection& c) {
         std::string l;
         c.send("201 ready\r\n");
         c.readLine(l);
         c.send("200 hello\r\n");
         c.readLine(l);
         c.send("200 rock 1802d003 X / Y\r\n");
         c.readLine(l);
         // The query matched, but the read of that entry is refused with 401.
         c.send("401 rock 1802d003 No such CD entry in database.\r\n");
         c.waitForClose();
       }},
  };
  for (auto& c : cases) {
    DiscRecord disc = threeTracks();
    RecordingPrompts prompts;
    {
      LoopbackServer server(c.script);
      HeadlessProgress progress;
      EXPECT_EQ(lookupDisc(systemSockets(), progress, prompts, at(server), disc), CddbOutcome::Failed) << c.what;
    }
    EXPECT_TRUE(prompts.shown.empty()) << c.what;
    EXPECT_EQ(disc.tracks[0].name, "Track 01") << c.what;
    EXPECT_EQ(disc.tracks[1].name, "Track 02") << c.what;
    // With true and the disc still on its default names, the freeDB message comes back; with
    // false, nothing is said.
    EXPECT_EQ(cddbFailureMessage(true, disc),
              "L'opération a échoué lors de la tentative d'accès au serveur internet freeDB. Veuillez réessayer plus tard.");
    EXPECT_EQ(cddbFailureMessage(false, disc), "");
  }
}

TEST(CddbLookup, ASilentServerFailsAndNobodyListeningFails) {
  DiscRecord disc = threeTracks();
  RecordingPrompts prompts;
  {
    // Accepts but never sends a greeting. lookupDisc goes through the scripted socket API with
    // instantWaits set instead of the system one.
    LoopbackServer server([](Connection& c) { c.waitForClose(); });
    tvtest::ScriptedSockets api;
    api.instantWaits = true;
    HeadlessProgress progress;
    EXPECT_EQ(lookupDisc(api, progress, prompts, at(server), disc), CddbOutcome::Failed);
  }
  CddbSettings nobody;
  // Nobody listens on refusedPort's port; the lookup still fails and the names stay.
  nobody.server = "127.0.0.1:" + std::to_string(tvtest::refusedPort());
  HeadlessProgress progress;
  EXPECT_EQ(lookupDisc(systemSockets(), progress, prompts, nobody, disc), CddbOutcome::Failed);
  EXPECT_EQ(disc.tracks[0].name, "Track 01");
}

// A 300-character title line is cut to 259 characters and the next line is read as its own.
TEST(CddbLookup, ALongLineIsCutAndTheNextLineKept) {
  CddbServer fixture;
  fixture.queryReply = {"200 rock 1802d003 X / Y"};
  // 8 characters of key and 292 of value make a 300-character line. Cut to 259, the value keeps
  // 251, and TTITLE1 must still be read as its own line.
  fixture.entry = "TTITLE0=" + std::string(292, 'a') + "\nTTITLE1=Suivant\n";
  DiscRecord disc = threeTracks();
  RecordingPrompts prompts;
  {
    LoopbackServer server([&](Connection& c) { fixture(c); });
    HeadlessProgress progress;
    EXPECT_EQ(lookupDisc(systemSockets(), progress, prompts, at(server), disc), CddbOutcome::Named);
  }
  EXPECT_EQ(disc.tracks[0].name, std::string(259 - 8, 'a'));
  EXPECT_EQ(disc.tracks[1].name, "Suivant");
  // No TTITLE2 was sent, so track 3 keeps its default name.
  EXPECT_EQ(disc.tracks[2].name, "Track 03");
}

TEST(CddbEntry, IndexesOutsideTheDiscAndShortYearsAreIgnored) {
  struct Case {
    std::vector<std::string> lines;
    std::vector<std::string> names;
    int year;
  } cases[] = {
      {{"TTITLE3=x", "TTITLE99=y", "TTITLE256=z", "EXTT3=w", "TTITLE-1=v", "TTITLEx=u"}, {"Track 01", "Track 02", "Track 03"}, 0},
      {{"TTITLE00=Zéro", "TTITLE2=Deux"}, {"Zéro", "Track 02", "Deux"}, 0},
      {{"EXTD=YEAR"}, {"Track 01", "Track 02", "Track 03"}, 0},
      {{"EXTD=x YEAR: "}, {"Track 01", "Track 02", "Track 03"}, 0},
      {{"EXTD=YEAR: 2001"}, {"Track 01", "Track 02", "Track 03"}, 2001},
      {{"TTITLE0=", "=nothing", "no equals"}, {"Track 01", "Track 02", "Track 03"}, 0},
  };
  // In these cases, indexes 3, 99, 256 and -1 are dropped, and so is a non-number, while TTITLE00
  // reads as index 0. YEAR without ": " and a number leaves the year at 0. An empty value, an
  // empty key and a line without "=" change nothing.
  for (auto& c : cases) {
    CddbEntry e;
    for (auto& l : c.lines) e.addLine(l);
    DiscRecord d = threeTracks();
    e.apply(d);
    // c.lines[0] is streamed so a failing case can be told apart.
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(d.tracks[i].name, c.names[i]) << c.lines[0];
    EXPECT_EQ(d.year, c.year) << c.lines[0];
  }
}

TEST(CddbEntry, ValuesJoinedAcrossLinesStayBounded) {
  CddbEntry e;
  // 100 lines of 250 characters join to 25000, and apply must cut the name to kMaxCddbValue.
  for (int i = 0; i < 100; ++i) e.addLine("TTITLE0=" + std::string(250, 'b'));
  DiscRecord d = threeTracks();
  e.apply(d);
  EXPECT_EQ(d.tracks[0].name, std::string(kMaxCddbValue, 'b'));
}

TEST(CddbText, Latin1BecomesUtf8AndControlsBecomeBlanks) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"Caf\xe9", "Caf\xc3\xa9"},
      {"Caf\xc3\xa9", "Caf\xc3\xa9"},
      {"\xc3", "\xc3\x83"},
      {"a\tb\x01", "a b "},
      {"\xe2\x82\xac 5", "\xe2\x82\xac 5"},
  };
  // In these cases, a Latin-1 byte becomes two UTF-8 bytes, while text that is already UTF-8,
  // including a three-byte sequence, passes unchanged. A lone \xc3 that starts no valid sequence
  // is taken as Latin-1, and tab and \x01 become spaces.
  for (auto& c : cases) EXPECT_EQ(cddbTextToUtf8(c.in), c.out);
}

TEST(CddbReply, CodesAndMatches) {
  // The code must be exactly three digits standing alone as the first word, so "20", "2000" and
  // "abc def" give -1.
  EXPECT_EQ(cddbReplyCode("200 ok"), 200);
  EXPECT_EQ(cddbReplyCode("211"), 211);
  EXPECT_EQ(cddbReplyCode("20"), -1);
  EXPECT_EQ(cddbReplyCode("2000"), -1);
  EXPECT_EQ(cddbReplyCode("abc def"), -1);
  std::string cat, id;
  EXPECT_TRUE(parseCddbMatch("rock 1802d003 A / B", cat, id));
  EXPECT_EQ(cat, "rock");
  EXPECT_EQ(id, "1802d003");
  // A match needs at least a category and an ID, so "rock" alone or an empty line fails.
  EXPECT_FALSE(parseCddbMatch("rock", cat, id));
  EXPECT_FALSE(parseCddbMatch("", cat, id));
}

TEST(CddbSettingsTest, HelloLineAndAddresses) {
  struct Case {
    const char* email;
    bool valid;
    const char* hello;
  } cases[] = {
      {"", true, "cddb hello undef localhost Trelvox 3.02\n"},
      {"ann@example.org", true, "cddb hello ann example.org Trelvox 3.02\n"},
      {"ann example@org", false, "cddb hello undef localhost Trelvox 3.02\n"},
      {"@example.org", false, "cddb hello undef localhost Trelvox 3.02\n"},
      {"ann@", false, "cddb hello undef localhost Trelvox 3.02\n"},
      {"ann@b@c", false, "cddb hello undef localhost Trelvox 3.02\n"},
      {"ann", false, "cddb hello undef localhost Trelvox 3.02\n"},
  };
  // Any address validCddbEmail rejects gives the same hello as an empty one, undef localhost. The
  // cases show an address needs one "@" with text on both sides and no blank.
  for (auto& c : cases) {
    EXPECT_EQ(validCddbEmail(c.email), c.valid) << c.email;
    EXPECT_EQ(cddbHelloLine(c.email), c.hello) << c.email;
  }
  MemorySettings store;
  // An empty store gives the defaults: lookup on, the gnudb server on port 8880, no email.
  CddbSettings s = readCddbSettings(store);
  EXPECT_TRUE(s.lookup);
  EXPECT_EQ(s.server, "gnudb.gnudb.org:8880");
  EXPECT_EQ(s.email, "");
  s.lookup = false;
  s.server = "127.0.0.1:8880";
  s.email = "ann@example.org";
  writeCddbSettings(store, s);
  CddbSettings back = readCddbSettings(store);
  EXPECT_FALSE(back.lookup);
  EXPECT_EQ(back.server, "127.0.0.1:8880");
  EXPECT_EQ(back.email, "ann@example.org");
  // A stored address that fails validation reads back as empty.
  store.writeUserString("Settings", "CDDBEmail", "bad address");
  EXPECT_EQ(readCddbSettings(store).email, "");
}
