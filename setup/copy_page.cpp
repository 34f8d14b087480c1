#include "copy_page.h"

#include "wizard_state.h"

INT_PTR CALLBACK CopyPageProc(HWND dialog, UINT message, WPARAM, LPARAM)
{
    if (message == WM_INITDIALOG) {
        EndDialog(dialog, 0);
        return TRUE;
    }
    return FALSE;
}
