/*
 * Shows the modal form and turns its buttons into a saved registration or a cancel. The dialog
 * procedure hands OK to Register, which reads both fields, has them checked and written by the
 * record functions, and ends the dialog with 1 only after a successful write. That end value
 * travels back through DialogBoxParamA to the caller.
 */
#include "registration_form.h"

#include "register_ids.h"
#include "registration_record.h"

namespace {

const char kTitle[] = "Register Starfall Harbor";
const int kFieldSize = 128;

// Register: checks and saves the form; the form stays open when something is missing.
void Register(HWND dialog)
{
    char name[kFieldSize], email[kFieldSize];
    GetDlgItemTextA(dialog, IDC_NAME, name, sizeof name);
    GetDlgItemTextA(dialog, IDC_EMAIL, email, sizeof email);
    if (!IsValidRegistration(name, email)) {
        MessageBoxA(dialog, "Please enter your name and your e-mail address (for example captain@example.com).", kTitle,
                    MB_OK | MB_ICONINFORMATION);
        // With a name present, only the address can have failed the check, so the focus goes
        // there.
        SetFocus(GetDlgItem(dialog, name[0] ? IDC_EMAIL : IDC_NAME));
        return;
    }
    if (!SaveRegistration(name, email)) {
        MessageBoxA(dialog, "Your registration could not be saved: the folder of this program cannot be written to.",
                    kTitle, MB_OK | MB_ICONEXCLAMATION);
        EndDialog(dialog, 0);
        return;
    }
    MessageBoxA(dialog, "Thank you for registering Starfall Harbor!", kTitle, MB_OK | MB_ICONINFORMATION);
    EndDialog(dialog, 1);
}

INT_PTR CALLBACK FormProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        // 127 characters and the terminating zero fill the 128-byte buffers in Register.
        SendDlgItemMessageA(dialog, IDC_NAME, EM_LIMITTEXT, kFieldSize - 1, 0);
        SendDlgItemMessageA(dialog, IDC_EMAIL, EM_LIMITTEXT, kFieldSize - 1, 0);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK: Register(dialog); return TRUE;
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

}  // namespace

int RunRegistrationForm(HINSTANCE instance, HWND owner)
{
    // DialogBoxParamA gives -1 when the dialog cannot be made; comparing with 1 counts that as not
    // registered.
    return DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_REGISTER), owner, FormProc, 0) == 1;
}
