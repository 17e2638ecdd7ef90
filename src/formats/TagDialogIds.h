/* Item numbers of the tag dialog "LAudioTagDataEditor", shared by its resource script and its code. */
#pragma once

#define IDC_TAG_TITLE 101
#define IDC_TAG_ARTIST 102
#define IDC_TAG_ALBUM 103
#define IDC_TAG_GENRE 104 /* the 148 genre names */
#define IDC_TAG_TRACK 105
#define IDC_TAG_COPYRIGHT 106 /* the DATE tag */
#define IDC_TAG_COMMENT 107
