#include "store/Sound.h"

#include <limits>
#include <utility>

#include "core/Int.h"

namespace tv {

namespace {

constexpr int64_t kMaxLength = std::numeric_limits<int32_t>::max();

Segment* silentSegment(int64_t length) {
  Segment* s = new Segment;
  s->length = static_cast<int32_t>(length);
  return s;
}

// Copies of every node of a chain, linked in order; *last receives the last node (or stays null).
Segment* copyChain(const Segment* from, Segment** last) {
  Segment* head = nullptr;
  Segment** link = &head;
  *last = nullptr;
  for (const Segment* s = from; s; s = s->next) {
    Segment* c = segmentCopy(*s);
    *link = c;
    link = &c->next;
    *last = c;
  }
  return head;
}

// Splices a chain (head … last) in at *link.
void spliceAt(Segment** link, Segment* head, Segment* last) {
  if (!head) return;
  last->next = *link;
  *link = head;
}

// Length after inserting `count` frames at `position` of a sound of `length` frames.
int64_t lengthAfterInsert(int64_t length, int64_t position, int64_t count) {
  if (position < 0) return length + count - position;
  if (position > length) return position + count;
  return length + count;
}

}  // namespace

Sound::~Sound() { clearSound(*this); }

Sound::Sound(const Sound& other) { copySound(other, *this); }

Sound& Sound::operator=(const Sound& other) {
  copySound(other, *this);
  return *this;
}

Sound::Sound(Sound&& other) noexcept : sampleRate(other.sampleRate), channels(other.channels), first(other.first) {
  other.first = nullptr;
}

Sound& Sound::operator=(Sound&& other) noexcept {
  if (this != &other) {
    clearSound(*this);
    sampleRate = other.sampleRate;
    channels = other.channels;
    first = other.first;
    other.first = nullptr;
  }
  return *this;
}

Segment* segmentCopy(const Segment& from) {
  Segment* s = new Segment(from);
  s->next = nullptr;
  addBlockRef(s->block);
  return s;
}

void clearSound(Sound& sound) {
  Segment* s = sound.first;
  sound.first = nullptr;
  while (s) {
    Segment* next = s->next;
    releaseBlock(s->block);
    delete s;
    s = next;
  }
}

void copySound(const Sound& from, Sound& to) {
  if (&from == &to) return;
  clearSound(to);
  to.sampleRate = from.sampleRate;
  to.channels = from.channels;
  Segment* last;
  to.first = copyChain(from.first, &last);
}

void assignSound(Sound& to, Sound& from) {
  if (&from == &to) return;
  copySound(from, to);
  clearSound(from);
}

int32_t soundLength(const Sound& sound) {
  int64_t total = 0;
  for (const Segment* s = sound.first; s; s = s->next) total += s->length;
  return saturate32(total);
}

int32_t segmentCount(const Sound& sound) {
  int32_t n = 0;
  for (const Segment* s = sound.first; s; s = s->next) ++n;
  return n;
}

void deleteRange(Sound& sound, int32_t a32, int32_t b32) {
  if (b32 < a32 || b32 < 0) return;
  int64_t a = a32 < 0 ? 0 : a32;
  int64_t b = b32;
  if (a == b) return;  // an empty range changes nothing
  Segment** link = &sound.first;
  int64_t c = 0;
  while (*link) {
    Segment* s = *link;
    int64_t d = c + s->length;
    if (a >= d) {  // the range starts after this node
      c = d;
      link = &s->next;
      continue;
    }
    if (b < d && c < a) {  // strictly inside one node: split it around the range
      Segment* tail = segmentCopy(*s);
      tail->offset = static_cast<int32_t>(s->offset + (b - c));
      tail->length = static_cast<int32_t>(d - b);
      s->length = static_cast<int32_t>(a - c);
      tail->next = s->next;
      s->next = tail;
      return;
    }
    if (b < d) {  // the range ends inside this node, which starts inside the range
      s->offset = static_cast<int32_t>(s->offset + (b - c));
      s->length = static_cast<int32_t>(d - b);
      return;
    }
    // The range runs to or past the end of this node; the frames after it move down by d − a.
    if (a > c) {
      s->length = static_cast<int32_t>(a - c);
      link = &s->next;
      c = a;
    } else {
      *link = s->next;
      releaseBlock(s->block);
      delete s;
    }
    b -= d - a;
  }
}

void deleteHead(Sound& sound, int32_t a) {
  if (a > 0) deleteRange(sound, 0, a);
}

void deleteTail(Sound& sound, int32_t a) { deleteRange(sound, a, soundLength(sound)); }

void keepRange(Sound& sound, int32_t start, int32_t end) {
  if (end < start) return;
  if (start > 0) deleteRange(sound, 0, start);
  deleteRange(sound, static_cast<int32_t>(clamp64(int64_t{end} - start, 0, kMaxLength)), soundLength(sound));
}

bool copyRange(const Sound& from, Sound& to, int32_t start, int32_t end) {
  if (end < start) return true;
  if (int64_t{end} - start > kMaxLength) return false;
  Sound result(from.sampleRate, from.channels);
  Segment** link = &result.first;
  auto append = [&](Segment* s) {
    *link = s;
    link = &s->next;
  };
  int64_t cursor = start;  // first frame not yet covered
  if (cursor < 0) {
    int64_t until = end < 0 ? end : 0;
    if (until > cursor) append(silentSegment(until - cursor));
    cursor = until;
  }
  int64_t c = 0;
  for (const Segment* s = from.first; s && cursor < end; s = s->next) {
    int64_t d = c + s->length;
    int64_t lo = cursor > c ? cursor : c;
    int64_t hi = end < d ? end : d;
    if (lo < hi) {
      Segment* piece = segmentCopy(*s);
      piece->offset = static_cast<int32_t>(s->offset + (lo - c));
      piece->length = static_cast<int32_t>(hi - lo);
      append(piece);
      cursor = hi;
    }
    c = d;
  }
  if (cursor < end) append(silentSegment(end - cursor));
  to = std::move(result);
  return true;
}

bool cutRange(Sound& sound, Sound& to, int32_t start, int32_t end) {
  if (&sound == &to) return false;
  if (!copyRange(sound, to, start, end)) return false;
  deleteRange(sound, start, end);
  return true;
}

bool insertSound(Sound& target, int32_t position, const Sound& pieceIn) {
  if (&pieceIn == &target) {  // inserting a sound into itself: work from a copy
    Sound copy(pieceIn);
    return insertSound(target, position, copy);
  }
  const int64_t length = soundLength(target);
  const int64_t pieceLength = soundLength(pieceIn);
  if (lengthAfterInsert(length, position, pieceLength) > kMaxLength) return false;

  Segment* last;
  Segment* head = copyChain(pieceIn.first, &last);
  auto insertHere = [&](Segment** link) {
    if (position < 0) {  // the piece starts before the old beginning, which keeps its distance
      Segment* gap = silentSegment(-int64_t{position});
      gap->next = *link;
      *link = gap;
    }
    spliceAt(link, head, last);
  };

  Segment** link = &target.first;
  int64_t p = position;
  while (*link) {
    Segment* s = *link;
    if (p <= 0) {
      insertHere(link);
      return true;
    }
    if (p < s->length) {  // inside a node: split it and put the piece between the halves
      Segment* tail = segmentCopy(*s);
      tail->offset = static_cast<int32_t>(s->offset + p);
      tail->length = static_cast<int32_t>(s->length - p);
      s->length = static_cast<int32_t>(p);
      tail->next = s->next;
      s->next = tail;
      spliceAt(&s->next, head, last);
      return true;
    }
    p -= s->length;
    link = &s->next;
  }
  if (p > 0) {  // past the end: pad the gap with silence
    Segment* gap = silentSegment(p);
    *link = gap;
    link = &gap->next;
  }
  insertHere(link);
  return true;
}

bool replaceRange(Sound& target, int32_t start, int32_t end, const Sound& piece) {
  if (&piece == &target) {
    Sound copy(piece);
    return replaceRange(target, start, end, copy);
  }
  // Refuse before changing anything, so a refused replace leaves the target whole.
  int64_t length = soundLength(target);
  int64_t removed = 0;
  if (end >= start && end >= 0) {
    int64_t lo = start < 0 ? 0 : start;
    int64_t hi = end < length ? end : length;
    if (hi > lo) removed = hi - lo;
  }
  if (lengthAfterInsert(length - removed, start, soundLength(piece)) > kMaxLength) return false;
  deleteRange(target, start, end);
  return insertSound(target, start, piece);
}

bool insertSilence(Sound& sound, int32_t position, int32_t count32) {
  int64_t p = position;
  int64_t count = count32;
  if (count <= 0) return true;  // nothing to insert (a negative count would make a negative node)
  if (p < 0) {
    if (count <= -p) return true;
    count += p;
    p = 0;
  }
  const int64_t length = soundLength(sound);
  if (lengthAfterInsert(length, p, count) > kMaxLength) return false;
  Segment** link = &sound.first;
  while (*link) {
    Segment* s = *link;
    if (p <= 0) {
      Segment* gap = silentSegment(count);
      gap->next = s;
      *link = gap;
      return true;
    }
    if (p < s->length) {
      Segment* tail = segmentCopy(*s);
      tail->offset = static_cast<int32_t>(s->offset + p);
      tail->length = static_cast<int32_t>(s->length - p);
      s->length = static_cast<int32_t>(p);
      Segment* gap = silentSegment(count);
      gap->next = tail;
      tail->next = s->next;
      s->next = gap;
      return true;
    }
    p -= s->length;
    link = &s->next;
  }
  *link = silentSegment(count + p);  // beyond the end: one node fills the gap too
  return true;
}

bool repeatRange(Sound& sound, int32_t start, int32_t end, int32_t times) {
  if (end <= start || times <= 0) return true;
  Sound piece;
  if (!copyRange(sound, piece, start, end)) return false;
  int64_t total = lengthAfterInsert(soundLength(sound), start, int64_t{times} * soundLength(piece));
  if (total > kMaxLength) return false;
  for (int32_t i = 0; i < times; ++i) insertSound(sound, start, piece);
  return true;
}

void scaleRangeVolume(Sound& sound, int32_t percent, int32_t start, int32_t end) {
  if (end < start || percent == 100) return;
  Sound piece;
  if (!cutRange(sound, piece, start, end)) return;
  scaleGains(piece, percent);
  insertSound(sound, start, piece);
}

int32_t scaledGain(int32_t gain, int32_t percent) {
  if (percent == 100) return gain;
  const int64_t limit = percent <= 100 ? kMaxLength : (kMaxLength / percent) * 100;
  if (percent > 0 && gain >= limit) return static_cast<int32_t>(kMaxLength);
  // Multiply first: the product of any int32 pair fits 64 bits, and dividing first would throw
  // away the last two decimal digits of the gain (200 % of unity would be 33554400, not
  // 33554432). A negative percentage (polarity inversion) saturates symmetrically.
  return static_cast<int32_t>(clamp64(int64_t{gain} * percent / 100, -kMaxLength, kMaxLength));
}

void scaleGains(Sound& sound, int32_t percent) {
  if (percent == 100) return;
  for (Segment* s = sound.first; s; s = s->next) s->gain = scaledGain(s->gain, percent);
}

}  // namespace tv
