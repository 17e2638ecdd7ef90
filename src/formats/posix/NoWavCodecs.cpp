// Natively there is no system codec library: compressed WAV formats report "no codec".
#include "formats/WavCodec.h"

namespace tv {

std::unique_ptr<IWavCodec> openWavDecoder(const WavFormat&) { return nullptr; }
std::unique_ptr<IWavCodec> openWavEncoder(const WavFormat&) { return nullptr; }

}  // namespace tv
