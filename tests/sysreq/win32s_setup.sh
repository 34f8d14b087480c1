# SETUP script: the test program runs under Wine's Windows 3.1 setting, where a 32-bit program
# is told it runs on Win32s (platform 0), which setup does not support.
wine reg add 'HKCU\Software\Wine\AppDefaults\test_sysreq.exe' /v Version /d win31 /f >/dev/null 2>&1
wineserver -k >/dev/null 2>&1
