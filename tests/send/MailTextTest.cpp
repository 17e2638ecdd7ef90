// The mail client's pure pieces: Base64, the host text, recipients, the reply assembler, the
// message's headers, boundary, date and dot-stuffing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <vector>

#include "send/Base64.h"
#include "send/MailAddresses.h"
#include "send/MailMessage.h"
#include "send/SmtpReply.h"

using namespace tv;

TEST(Base64, EncodesTheStandardVectorsAndBreaksLinesAt57Bytes) {
  const struct {
    std::string in;
    const char* out;
  } cases[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
               {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
               {std::string("\xff\xfe\x00", 3), "//4A"}, {std::string("\xfb\xff", 2), "+/8="}};
  for (const auto& c : cases) EXPECT_EQ(base64(c.in), c.out) << c.in;
  // 58 bytes: one full line of 76 characters and one of 4.
  std::vector<uint8_t> bytes(58);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 37 + 5);
  const std::string lines = base64Lines(bytes.data(), bytes.size());
  const size_t first = lines.find("\r\n");
  ASSERT_EQ(first, 76u);
  EXPECT_EQ(lines.size(), 76u + 2 + 4 + 2);
  EXPECT_EQ(lines.substr(78, 2), base64(bytes.data() + 57, 1).substr(0, 2));
  EXPECT_EQ(lines.substr(80, 2), "==");
  EXPECT_EQ(base64Lines(bytes.data(), 57).size(), 78u);
  EXPECT_EQ(base64Lines(bytes.data(), 0), "");
  // AUTH LOGIN answers stay on one line however long the name.
  EXPECT_EQ(base64(std::string(200, 'u')).find('\n'), std::string::npos);
}

TEST(SmtpHostText, SplitsEveryForm) {
  const struct {
    const char* text;
    const char* host;
    uint16_t port;
    const char* user;
    const char* password;
  } cases[] = {
      {"mail.example.org", "mail.example.org", 25, "", ""},
      {"alice:pw@mail.example.org", "mail.example.org", 25, "alice", "pw"},
      {"mail.example.org:alice:pw", "mail.example.org", 25, "alice", "pw"},
      {"mail.example.org:alice:p:w", "mail.example.org", 25, "alice", "p:w"},
      // A password holding "@": the host is after the last one.
      {"alice:p@ss@mail.example.org", "mail.example.org", 25, "alice", "p@ss"},
      {"alice@corp:pw@mail.example.org", "mail.example.org", 25, "alice@corp", "pw"},
      {"127.0.0.1:2525", "127.0.0.1", 2525, "", ""},
      {"alice:pw@127.0.0.1:2525", "127.0.0.1", 2525, "alice", "pw"},
      {"alice@mail.example.org", "mail.example.org", 25, "alice", ""},
      {"", "", 25, "", ""},
      {" mail.example.org ", "mail.example.org", 25, "", ""},
  };
  for (const auto& c : cases) {
    const SmtpHost h = parseSmtpHost(c.text);
    EXPECT_EQ(h.host, c.host) << c.text;
    EXPECT_EQ(h.port, c.port) << c.text;
    EXPECT_EQ(h.user, c.user) << c.text;
    EXPECT_EQ(h.password, c.password) << c.text;
    EXPECT_EQ(h.authenticates(), *c.user != 0) << c.text;
  }
}

TEST(Recipients, SplitsAtCommasAndRefusesWhatWouldInjectOrBeCut) {
  const std::string long260(260, 'a');
  const std::string long259 = std::string(250, 'a') + "@x.example";
  const struct {
    std::string text;
    AddressFault fault;
    std::vector<std::string> smtp;
  } cases[] = {
      {"a@x.example, b@y.example", AddressFault::None, {"a@x.example", " b@y.example"}},
      {"a@x.example,,b@y.example,", AddressFault::None, {"a@x.example", "b@y.example"}},
      {"a@x.example,  ", AddressFault::None, {"a@x.example"}},
      {long259.substr(0, 259), AddressFault::None, {long259.substr(0, 259)}},
      {"a@x.example\r\nRCPT TO:<c@z.example", AddressFault::ForbiddenCharacter, {}},
      {"a@x.example\nBcc: c@z.example", AddressFault::ForbiddenCharacter, {}},
      {"a@x.example>, c@z.example", AddressFault::ForbiddenCharacter, {}},
      {"<a@x.example>", AddressFault::ForbiddenCharacter, {}},
      {std::string("a@x\0.example", 12), AddressFault::ForbiddenCharacter, {}},
      {"b@y.example, " + long260, AddressFault::TooLong, {}},
      {"", AddressFault::Empty, {}},
      {" , ", AddressFault::Empty, {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> pieces{"stale"};
    const AddressCheck check = splitSmtpRecipients(c.text, pieces);
    EXPECT_EQ(check.fault, c.fault) << c.text;
    EXPECT_EQ(pieces, c.smtp) << c.text;
    if (!check.ok()) {
      EXPECT_FALSE(addressFaultMessage(check).empty());
    }
    std::vector<std::string> entries;
    EXPECT_EQ(splitMapiRecipients(c.text, entries).fault, c.fault) << "MAPI: " << c.text;
  }
}

TEST(Recipients, MapiEntriesMayBeQuotedAndLoseLeadingBlanks) {
  std::vector<std::string> entries;
  ASSERT_TRUE(splitMapiRecipients(" a@x.example,\t\"Doe, Jane\" , \x01" "b@y.example", entries).ok());
  EXPECT_EQ(entries, (std::vector<std::string>{"a@x.example", "Doe, Jane", "b@y.example"}));
}

TEST(SmtpReplies, AssemblesMultiLineRepliesFromAnyCut) {
  const std::string stream =
      "220 mail.example ESMTP\r\n"
      "250-mail.example\r\n250-AUTH LOGIN PLAIN\r\n250 HELP\r\n"
      "334 VXNlcm5hbWU6\r\n"
      "5\r\n"                  // a short line: its number is all there is
      "xyz no number\n";       // no code at all, no "\r"
  const std::vector<int> codes = {220, 250, 334, 5, 0};
  for (size_t cut : {1u, 2u, 3u, 7u, 512u}) {
    SmtpReplyAssembler a;
    std::vector<int> got;
    for (size_t at = 0; at < stream.size(); at += cut) {
      a.add(stream.data() + at, std::min(cut, stream.size() - at));
      while (a.complete()) {
        got.push_back(a.code());
        a.next();
      }
    }
    EXPECT_EQ(got, codes) << "pieces of " << cut;
  }
  // A line that never ends is held to a bounded length.
  SmtpReplyAssembler a;
  const std::string flood(100000, '9');
  EXPECT_FALSE(a.add(flood.data(), flood.size()));
  EXPECT_TRUE(a.add("\r\n", 2));
  EXPECT_EQ(a.lastLine().size(), SmtpReplyAssembler::kMaxLine);
}

TEST(MailMessage, BoundaryAvoidsTheBody) {
  const std::string stem = "gc0p4Jq0M2Yt08jU534c";
  EXPECT_EQ(chooseBoundary(""), stem + "0");
  EXPECT_EQ(chooseBoundary("x " + stem + "0 y"), stem + "1");
  std::string all;
  for (int n = 0; n < 99; ++n) all += stem + std::to_string(n) + "\n";
  EXPECT_EQ(chooseBoundary(all), stem + "99");
  all += stem + "99";
  EXPECT_EQ(chooseBoundary(all), stem + "99");
}

TEST(MailMessage, DotStuffingDoublesEveryLeadingDot) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"", ""},
               {".", ".."},
               {".\r\n", "..\r\n"},
               {"a\r\n.\r\nb", "a\r\n..\r\nb"},
               {"a.b\r\n..c", "a.b\r\n...c"},
               {"no dot\nat .start", "no dot\nat .start"}};
  for (const auto& c : cases) EXPECT_EQ(dotStuff(c.in), c.out) << c.in;
}

TEST(MailMessage, HeadersTypesAndPartHeader) {
  EXPECT_EQ(mailHeaders("me@x.example", "a@y.example, b@z.example", "", "Sun, 06 Jul 2025 14:03:09 +0200"),
            "MIME-Version: 1.0\r\nFrom: me@x.example\r\nTo: a@y.example, b@z.example\r\nSubject: \r\n"
            "Date: Sun, 06 Jul 2025 14:03:09 +0200\r\nX-Mailer: Trelvox\r\n");
  // Without a local time there is no Date header rather than an empty one.
  EXPECT_EQ(mailHeaders("m", "t", "s", "").find("Date"), std::string::npos);
  const struct {
    const char* name;
    const char* type;
  } types[] = {{"a.wav", "audio/wav"}, {"A.WAV", "audio/wav"}, {"b.mp3", "audio/mpeg"},
               {"c.Mp3", "audio/mpeg"}, {"d.ogg", "application/octet-stream"},
               {"wav", "application/octet-stream"}, {"x.wav.txt", "application/octet-stream"}};
  for (const auto& t : types) EXPECT_EQ(attachmentContentType(t.name), t.type) << t.name;
  EXPECT_EQ(fileNameOf("C:\\Sons\\prise 1.wav"), "prise 1.wav");
  EXPECT_EQ(fileNameOf("/tmp/a/b.mp3"), "b.mp3");
  EXPECT_EQ(attachmentPartHeader("B0", "prise.wav"),
            "\r\n--B0\r\nContent-Type: audio/wav; name=\"prise.wav\"\r\nContent-Transfer-Encoding: base64\r\n"
            "Content-Disposition: attachment; filename=\"prise.wav\"\r\n\r\n");
}

TEST(MailDate, FormatsTheLocalTimeWithItsOffset) {
  std::tm t{};
  t.tm_year = 125;  // 2025
  t.tm_mon = 6;
  t.tm_mday = 6;
  t.tm_wday = 0;
  t.tm_hour = 4;
  t.tm_min = 3;
  t.tm_sec = 9;
  const struct {
    long offset;
    const char* text;
  } cases[] = {{7200, "Sun, 06 Jul 2025 04:03:09 +0200"},
               {0, "Sun, 06 Jul 2025 04:03:09 +0000"},
               {-4 * 3600, "Sun, 06 Jul 2025 04:03:09 -0400"},
               {19800, "Sun, 06 Jul 2025 04:03:09 +0530"},
               {-(9 * 3600 + 30 * 60), "Sun, 06 Jul 2025 04:03:09 -0930"}};
  for (const auto& c : cases) EXPECT_EQ(formatMailDate(t, c.offset), c.text);
}

TEST(MailDate, TheOffsetIncludesSummerTime) {
  std::tm local{}, utc{};
  // 2025-07-06 02:30 local in Paris is 00:30 UTC: summer time, +2 h.
  local.tm_year = utc.tm_year = 125;
  local.tm_mon = utc.tm_mon = 6;
  local.tm_mday = utc.tm_mday = 6;
  local.tm_hour = 2;
  local.tm_min = utc.tm_min = 30;
  utc.tm_hour = 0;
  EXPECT_EQ(utcOffsetSeconds(local, utc), 7200);
  // Across midnight and the year's end: 31 Dec 23:00 in New York is 1 Jan 04:00 UTC.
  std::tm ny{}, ny_utc{};
  ny.tm_year = 124, ny.tm_mon = 11, ny.tm_mday = 31, ny.tm_hour = 23;
  ny_utc.tm_year = 125, ny_utc.tm_mon = 0, ny_utc.tm_mday = 1, ny_utc.tm_hour = 4;
  EXPECT_EQ(utcOffsetSeconds(ny, ny_utc), -5 * 3600);
#ifndef _WIN32
  // The clock's own zone: in summer the header names +0200 for Paris, +0100 in winter.
  const char* old = std::getenv("TZ");
  const std::string saved = old ? old : "";
  setenv("TZ", "Europe/Paris", 1);
  tzset();
  for (const auto& [when, zone] : {std::pair<std::time_t, const char*>{1751769000, "+0200"},  // 2025-07-06
                                   std::pair<std::time_t, const char*>{1736159400, "+0100"}}) {  // 2025-01-06
    std::tm l{}, u{};
    localtime_r(&when, &l);
    gmtime_r(&when, &u);
    EXPECT_NE(formatMailDate(l, utcOffsetSeconds(l, u)).find(zone), std::string::npos) << zone;
  }
  if (old) setenv("TZ", saved.c_str(), 1); else unsetenv("TZ");
  tzset();
#endif
  EXPECT_FALSE(mailDateNow().empty());
}
