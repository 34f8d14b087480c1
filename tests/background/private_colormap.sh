# SETUP script of the palette-mode runs: on an 8-bit X screen Wine realizes foreground
# palettes into a colormap of its own. With the shared default colormap the first palette's
# colours reach the system palette, but a later foreground realization does not bring them back
# after another palette has taken their place.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v PrivateColorMap /d Y /f >/dev/null 2>&1
wineserver -k >/dev/null 2>&1
