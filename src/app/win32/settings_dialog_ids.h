// Resource ids of the settings dialog: the window, its three pages and their controls.
#pragma once

#define IDD_SETTINGS 100
#define IDD_PAGE_OPTIONS 101
#define IDD_PAGE_EXIT 102
#define IDD_PAGE_README 103

// The window.
#define IDC_TITLE 1001
#define IDC_AUTHOR 1002
#define IDC_WEBSITE 1003
#define IDC_PAGES 1004
#define IDC_POWERED_BY 1005
#define IDC_MAKER_WEBSITE 1006
// Not IDCANCEL: Esc must not close the dialog.
#define IDC_CANCEL_BUTTON 1007

// "Options".
#define IDC_BACKCOLOR 1101
#define IDC_INTERVAL 1102
#define IDC_INTERVAL_SPIN 1103
#define IDC_SPEED 1104
#define IDC_SPEED_SPIN 1105
#define IDC_OPTIMIZATION 1106
#define IDC_ORIGINAL 1107
#define IDC_STRETCH 1108
#define IDC_NORMALIZE 1109
#define IDC_SHUFFLE 1110
#define IDC_PLAY_MUSIC 1111
#define IDC_CAPTION 1112

// "Exit Conditions".
#define IDC_MOUSE_MOVE 1201
#define IDC_MOUSE_PRESS 1202
#define IDC_KEYBOARD 1203
#define IDC_SHOW_CURSOR 1204
#define IDC_ESC_KEY 1205

// "Readme".
#define IDC_README 1301
