/* Item numbers of the encoder option dialogs, shared by their resource script and their code. */
#pragma once

#define IDC_ENC_DEFAULTS 150 /* every dialog but the AMR one: restores the settings' defaults */

/* "LMp3EncodeDlg" */
#define IDC_MP3_CBR 101              /* constant bit rate (radio) */
#define IDC_MP3_VBR 102              /* variable bit rate (radio) */
#define IDC_MP3_CBR_RATE 103         /* constant bit rate, kbit/s */
#define IDC_MP3_HIGH_QUALITY 104     /* high-quality check */
#define IDC_MP3_VBR_MIN 105          /* variable: minimum kbit/s */
#define IDC_MP3_VBR_MAX 106          /* variable: maximum kbit/s */
#define IDC_MP3_VBR_QUALITY 107      /* variable: quality 0 … 9 */
#define IDC_MP3_ERROR_PROTECTION 108 /* error-protection check */
#define IDC_MP3_CHANNEL_MODE 109     /* Stereo, Joint, Force, Mono */

/* "OggEncodeDlg" */
#define IDC_OGG_QUALITY_MODE 111 /* quality mode (radio) */
#define IDC_OGG_RANGE_MODE 112   /* bit-rate range (radio) */
#define IDC_OGG_QUALITY 113      /* quality 0 … 10 */
#define IDC_OGG_MIN 114          /* minimum kbit/s */
#define IDC_OGG_MAX 115          /* maximum kbit/s */
#define IDC_OGG_CHANNELS 116     /* Mono, Stereo */
#define IDC_OGG_STRIP 117        /* strip-comments check */

/* "FlacEncodeDlg" */
#define IDC_FLAC_COMPRESSION 121 /* 0 (fastest) … 8 (best) */
#define IDC_FLAC_RATE 122        /* sample rate, chosen or typed */
#define IDC_FLAC_CHANNELS 123    /* Mono, Stereo */

/* "LAACEncodeDlg" */
#define IDC_AAC_ABR 131     /* average-bit-rate check */
#define IDC_AAC_BITRATE 132 /* its bit rate, kbit/s */
#define IDC_AAC_QUALITY 133 /* quality (0 is 100) */
#define IDC_AAC_MPEG2 134   /* force-MPEG-2 check */
#define IDC_AAC_NO_TNS 135  /* disable-TNS check */

/* "LAMREncodeDlg" */
#define IDC_AMR_MODE 141 /* the mode list, "4.75" … "12.2" */

/* "LPlaylistEncodeDlg" */
#define IDC_PLAYLIST_ROOT_URL 101 /* "Root URL:" */
#define IDC_PLAYLIST_MP3 102      /* "MP3 Settings ..." */
