#include "document/DocumentRecent.h"

namespace tv {

int AddRecentFile(ISettings& settings, const AudioDocument& doc, int64_t now) {
  if (!hasFileName(doc)) return 0;
  return addRecentPath(settings, doc.name, now);
}

}  // namespace tv
