// The installed DirectX media objects and the editor's instances of them: the audio-effect
// category listed with DMOEnum, each class created once per run of the program (CoCreateInstance,
// in-process or local server) and kept, and IMediaObject / IMediaObjectInPlace adapted to IDmo.
#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "formats/win32/ComScope.h"
#include "plugins/DmoFilter.h"

namespace tv {

struct DmoClass {
  std::string name;  // UTF-8, as the combo shows it
  CLSID clsid;
};

// The classes registered in the audio-effect category, in the order DMOEnum gives them; empty when
// the enumeration fails. Initialises COM for the call.
std::vector<DmoClass> listAudioEffectObjects();

// The objects created so far, one per class, alive until the program ends (or the cache goes).
// The cache keeps COM initialised on the thread that made it for as long as its objects live, and
// must be used on that thread only (the editor's interface thread).
class DmoInstances {
 public:
  DmoInstances();
  ~DmoInstances();
  DmoInstances(const DmoInstances&) = delete;
  DmoInstances& operator=(const DmoInstances&) = delete;

  // The object of `clsid`, created on first use. A class that cannot be created, or whose object is
  // not a media object, gives an object whose every run fails (never null), and is tried again on
  // the next call.
  IDmo& object(const CLSID& clsid);
  // The object's property pages in a frame titled "property Sheet" over `owner`. Unusable: the
  // object could not be created, faulted before, or a page faulted now (the class is then
  // quarantined like an object that faulted: its runs fail for the rest of the session).
  enum class Properties { Shown, NoPages, Unusable };
  Properties showProperties(HWND owner, const CLSID& clsid);
  // How many classes have a live object (the tests look at reuse).
  size_t size() const;

 private:
  struct Entry;
  ComScope com_;  // first in, last out: the objects go before COM does
  std::vector<std::unique_ptr<Entry>> entries_;
};

// The editor's cache: one for the whole run of the program.
DmoInstances& editorDmoInstances();

}  // namespace tv
