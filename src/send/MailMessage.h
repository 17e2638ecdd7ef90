// The pieces of the MIME message the SMTP client sends: headers, the Date text, the boundary that
// the body does not contain, each attachment's part header, and dot-stuffing of the body.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>

#include "core/Path.h"  // fileNameOf

namespace tv {

// "gc0p4Jq0M2Yt08jU534c<n>" with the smallest n from 0 to 99 whose boundary the body does not
// contain; 99 when all of them occur.
std::string chooseBoundary(const std::string& body);

// "Sun, 06 Jul 2025 14:03:09 +0200": the local time and its offset east of UTC in seconds (summer
// time included).
std::string formatMailDate(const std::tm& local, long offsetEastSeconds);
// The Date text for now, or "" when the local time cannot be had.
std::string mailDateNow();
// The offset east of UTC, in seconds, of the local time `local` that is the UTC time `utc` (both
// broken down from the same instant).
long utcOffsetSeconds(const std::tm& local, const std::tm& utc);

// "MIME-Version", "From", "To", "Subject", "Date" (left out when the date is empty) and "X-Mailer",
// each ended by "\r\n".
std::string mailHeaders(const std::string& from, const std::string& to, const std::string& subject,
                        const std::string& date);

// "audio/wav" for ".wav", "audio/mpeg" for ".mp3" (in any letter case), else
// "application/octet-stream".
std::string attachmentContentType(const std::string& fileName);
// "\r\n--<boundary>\r\nContent-Type: …; name=\"…\"\r\nContent-Transfer-Encoding: base64\r\n
// Content-Disposition: attachment; filename=\"…\"\r\n\r\n".
std::string attachmentPartHeader(const std::string& boundary, const std::string& fileName);

// The body as it travels inside DATA: a dot that starts a line — the first line included — goes
// out twice, so that no line of the body reads as the end of the message.
std::string dotStuff(const std::string& body);

}  // namespace tv
