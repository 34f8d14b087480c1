#include "destination_page.h"

#include "setup_ids.h"

INT_PTR CALLBACK DestinationPageProc(HWND dialog, UINT message, WPARAM, LPARAM)
{
    if (message == WM_INITDIALOG) {
        EndDialog(dialog, IDC_INSTALL);
        return TRUE;
    }
    return FALSE;
}
