// Whether the running program has an administrator's rights: on Windows NT and later its
// token holds the Administrators group, enabled (a limited token of an administrator holds
// it for deny only). Windows 95 and 98 have no such thing and answer 0.
#pragma once

int IsAdministrator(void);
