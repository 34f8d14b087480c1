#include "registration_page.h"

#include "setup_ids.h"

INT_PTR CALLBACK RegistrationPageProc(HWND dialog, UINT message, WPARAM, LPARAM)
{
    if (message == WM_INITDIALOG) {
        EndDialog(dialog, IDC_REGISTER_LATER);
        return TRUE;
    }
    return FALSE;
}

HANDLE OpenDocument(const char*) { return nullptr; }
