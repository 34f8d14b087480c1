// Identifiers of the registration program's form.
#pragma once

#define IDD_REGISTER 100
#define IDC_NAME 101
#define IDC_EMAIL 102
#define IDC_INTRO 103
#define IDC_NAME_LABEL 104
#define IDC_EMAIL_LABEL 105
