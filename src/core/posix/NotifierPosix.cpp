#include <algorithm>
#include <deque>
#include <mutex>

#include "core/Notifier.h"

namespace tv {

namespace {

std::mutex queueLock;
std::deque<Notifier*> queue;

}  // namespace

Notifier::Notifier(NotifyTarget& owner) : owner_(owner) {}

Notifier::~Notifier() {
  std::lock_guard<std::mutex> lock(queueLock);
  queue.erase(std::remove(queue.begin(), queue.end(), this), queue.end());
}

void Notifier::Notify() {
  std::lock_guard<std::mutex> lock(queueLock);
  queue.push_back(this);
}

int deliverPendingNotifications() {
  int delivered = 0;
  for (;;) {
    Notifier* next;
    {
      std::lock_guard<std::mutex> lock(queueLock);
      if (queue.empty()) return delivered;
      next = queue.front();
      queue.pop_front();
    }
    next->owner().OnNotify();
    ++delivered;
  }
}

}  // namespace tv
