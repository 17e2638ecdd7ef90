// Items of the dialogs "Send File" (template 35) and "LEmailSendSet" ("Paramètres Email"), shared by
// SendResources.rc and the code. The numbers are those of send/SendSettings.h's item enums.
#pragma once

#define IDD_SEND_FILE 35

#define IDC_SEND_EMAIL 101
#define IDC_SEND_ADDRESS 102
#define IDC_SEND_SETTINGS 103
#define IDC_SEND_FTP 104
#define IDC_SEND_SERVER 105
#define IDC_SEND_USER 106
#define IDC_SEND_PASSWORD 107
#define IDC_SEND_FOLDER 108

#define IDC_EMAIL_MAPI 101
#define IDC_EMAIL_SMTP 102
#define IDC_EMAIL_HOST 103
#define IDC_EMAIL_REPLY 104
