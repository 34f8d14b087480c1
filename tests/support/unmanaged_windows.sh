# SETUP script for tests that open and close many windows: with no window manager on the
# test X server, Wine waits about 2 s for each closing top-level window it treats as managed.
# Unmanaged windows close at once.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
wineserver -k >/dev/null 2>&1
