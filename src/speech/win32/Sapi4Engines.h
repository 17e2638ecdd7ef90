// SAPI 4 text-to-speech engines: their names through the engine enumerator, and one engine made to
// speak a text into a WAV file through the file audio destination. Where no enumerator is
// registered (a system without SAPI 4, Wine), the list is empty and speaking reports no engine.
#pragma once
#include <string>
#include <vector>

#include "speech/SpeechEngines.h"

namespace tv {

std::vector<std::string> sapi4EngineNames();
SpeakOutcome sapi4Speak(int engine, const std::string& text, const std::string& path, IProgress& progress);

}  // namespace tv
