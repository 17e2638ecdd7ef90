// The dates of an image: the system's clock and time zone, or a fixed clock.
#include <ctime>

#include "cd/IsoImage.h"

namespace tv {
namespace {

// Days since 1970-01-01 of a civil date (proleptic Gregorian calendar).
int64_t daysFromCivil(int64_t y, int m, int d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

IsoDate civilFromSeconds(int64_t seconds) {
  int64_t days = seconds / 86400;
  int64_t rest = seconds % 86400;
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t doe = days - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  IsoDate d;
  d.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  d.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  d.year = static_cast<int>(yoe + era * 400 + (d.month <= 2));
  d.hour = static_cast<int>(rest / 3600);
  d.minute = static_cast<int>(rest / 60 % 60);
  d.second = static_cast<int>(rest % 60);
  return d;
}

class SystemIsoClock final : public IIsoClock {
 public:
  int64_t now() const override { return static_cast<int64_t>(std::time(nullptr)); }
  IsoDate local(int64_t unixSeconds) const override {
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
#ifdef _WIN32
    const bool ok = localtime_s(&tm, &t) == 0;
#else
    const bool ok = localtime_r(&t, &tm) != nullptr;
#endif
    if (!ok) return civilFromSeconds(unixSeconds);
    IsoDate d;
    d.year = tm.tm_year + 1900;
    d.month = tm.tm_mon + 1;
    d.day = tm.tm_mday;
    d.hour = tm.tm_hour;
    d.minute = tm.tm_min;
    d.second = tm.tm_sec > 59 ? 59 : tm.tm_sec;
    // The offset is what separates the local fields from the universal time they stand for.
    const int64_t localSeconds = daysFromCivil(d.year, d.month, d.day) * 86400 + d.hour * 3600 + d.minute * 60 + d.second;
    d.offsetQuarterHours = static_cast<int>((localSeconds - unixSeconds) / 900);
    return d;
  }
};

}  // namespace

IsoDate FixedIsoClock::local(int64_t unixSeconds) const {
  IsoDate d = civilFromSeconds(unixSeconds + static_cast<int64_t>(offsetMinutes_) * 60);
  d.offsetQuarterHours = offsetMinutes_ / 15;
  return d;
}

const IIsoClock& systemIsoClock() {
  static const SystemIsoClock clock;
  return clock;
}

}  // namespace tv
