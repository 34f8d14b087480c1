#include "sysreq_page.h"

#include "setup_ids.h"

INT_PTR CALLBACK SysReqPageProc(HWND dialog, UINT message, WPARAM, LPARAM)
{
    if (message == WM_INITDIALOG) {
        EndDialog(dialog, IDC_IGNORE);
        return TRUE;
    }
    return FALSE;
}
