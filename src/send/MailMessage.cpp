#include "send/MailMessage.h"

#include <cstdio>

namespace tv {

namespace {

constexpr const char* kBoundaryStem = "gc0p4Jq0M2Yt08jU534c";
constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
long daysFromCivil(long y, long m, long d) {
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

long secondsOf(const std::tm& t) {
  return daysFromCivil(t.tm_year + 1900L, t.tm_mon + 1L, t.tm_mday) * 86400L + t.tm_hour * 3600L + t.tm_min * 60L +
         t.tm_sec;
}

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

}  // namespace

std::string chooseBoundary(const std::string& body) {
  for (int n = 0; n < 99; ++n) {
    std::string b = kBoundaryStem + std::to_string(n);
    if (body.find(b) == std::string::npos) return b;
  }
  return kBoundaryStem + std::to_string(99);
}

std::string formatMailDate(const std::tm& local, long offsetEastSeconds) {
  const long z = offsetEastSeconds < 0 ? -offsetEastSeconds : offsetEastSeconds;
  const int wday = local.tm_wday >= 0 && local.tm_wday < 7 ? local.tm_wday : 0;
  const int mon = local.tm_mon >= 0 && local.tm_mon < 12 ? local.tm_mon : 0;
  char text[64];
  std::snprintf(text, sizeof text, "%s, %.2d %s 20%.2d %.2d:%.2d:%.2d %s%.2ld%.2ld", kDays[wday], local.tm_mday,
                kMonths[mon], (local.tm_year + 1900) % 100, local.tm_hour, local.tm_min, local.tm_sec,
                offsetEastSeconds < 0 ? "-" : "+", z / 3600, z / 60 % 60);
  return text;
}

long utcOffsetSeconds(const std::tm& local, const std::tm& utc) { return secondsOf(local) - secondsOf(utc); }

std::string mailDateNow() {
  const std::time_t now = std::time(nullptr);
  if (now == static_cast<std::time_t>(-1)) return {};
  std::tm local{}, utc{};
#ifdef _WIN32
  if (localtime_s(&local, &now) != 0 || gmtime_s(&utc, &now) != 0) return {};
#else
  if (!localtime_r(&now, &local) || !gmtime_r(&now, &utc)) return {};
#endif
  return formatMailDate(local, utcOffsetSeconds(local, utc));
}

std::string mailHeaders(const std::string& from, const std::string& to, const std::string& subject,
                        const std::string& date) {
  std::string h = "MIME-Version: 1.0\r\nFrom: " + from + "\r\nTo: " + to + "\r\nSubject: " + subject + "\r\n";
  if (!date.empty()) h += "Date: " + date + "\r\n";
  h += "X-Mailer: Trelvox\r\n";
  return h;
}

std::string attachmentContentType(const std::string& fileName) {
  const size_t dot = fileName.rfind('.');
  const std::string ext = dot == std::string::npos ? std::string() : lower(fileName.substr(dot));
  if (ext == ".wav") return "audio/wav";
  if (ext == ".mp3") return "audio/mpeg";
  return "application/octet-stream";
}

std::string attachmentPartHeader(const std::string& boundary, const std::string& fileName) {
  return "\r\n--" + boundary + "\r\nContent-Type: " + attachmentContentType(fileName) + "; name=\"" + fileName +
         "\"\r\nContent-Transfer-Encoding: base64\r\nContent-Disposition: attachment; filename=\"" + fileName +
         "\"\r\n\r\n";
}

std::string dotStuff(const std::string& body) {
  std::string out;
  out.reserve(body.size() + 8);
  for (size_t i = 0; i < body.size(); ++i) {
    if (body[i] == '.' && (i == 0 || (i >= 2 && body[i - 1] == '\n' && body[i - 2] == '\r'))) out += '.';
    out += body[i];
  }
  return out;
}

}  // namespace tv
