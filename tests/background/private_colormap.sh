# SETUP script of the palette-mode runs: Wine on an 8-bit X screen realizes logical palettes
# into a colormap of its own, so that a realized palette's colours are shown exactly (with the
# shared default colormap it maps them to a fixed colour cube).
wine reg add 'HKCU\Software\Wine\X11 Driver' /v PrivateColorMap /d Y /f >/dev/null 2>&1
wineserver -k >/dev/null 2>&1
