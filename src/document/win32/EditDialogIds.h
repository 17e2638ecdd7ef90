// Item numbers of the edit commands' dialogs, shared by their resource script and their code.
#pragma once

#define IDC_EDIT_VOLUME 101        /* paste-mix: volume in percent */
#define IDC_EDIT_MIX_OVER 102      /* longer piece: keep mixing after the selection (choice 1) */
#define IDC_EDIT_LENGTHEN 103      /* longer piece: lengthen the document (choice 0) */
#define IDC_EDIT_FADE_OUT 104      /* longer piece: cut at the selection end with a fade (choice 2) */
#define IDC_EDIT_FADE_FRAMES 105   /* the fade's length in frames */
#define IDC_EDIT_PAN 106           /* pan slider 0 … 100 */
#define IDC_EDIT_SILENCE_MS 101    /* insert silence: duration in milliseconds */
#define IDC_EDIT_REPEAT_TIMES 101  /* repeat: number of times */
#define IDC_EDIT_SPLIT_LEVEL 101   /* automatic split: level threshold in dB */
#define IDC_EDIT_SPLIT_SILENCE 102 /* automatic split: minimum silence in milliseconds */
