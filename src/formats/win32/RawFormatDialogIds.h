// Control identifiers of the raw format dialog, shared by RawFormatDialog.rc and the dialog code.
#pragma once

#define TV_RAW_CODEC 101     // the sample coding list
#define TV_RAW_RATE 102      // the sample rate, typed or picked
#define TV_RAW_CHANNELS 103  // the channel list
