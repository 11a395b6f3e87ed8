#pragma once
// Resource ids of the small dialogs: options, feedback, thank-you, about.

#define IDD_ABOUT 232
#define IDD_OPTIONS 253
#define IDD_FEEDBACK 255
#define IDD_THANKS 258
