; The benchmark's peer: the widely used installer NSIS installing a game's data tree and
; removing it again, silently (/S), its data stored as they are (no compression).
;   makensis -DOUTFILE=small.exe -DDATA=/path/to/game/data peer.nsi   (without DATA: no files,
;   the installer's and uninstaller's own start-up, which the benchmark subtracts)
Unicode false
SetCompress off
RequestExecutionLevel user
Name "gibench peer"
OutFile "${OUTFILE}"
InstallDir "C:\gibench_peer"
SilentInstall silent
SilentUnInstall silent

Section
  SetOutPath "$INSTDIR"
!ifdef DATA
  File /r "${DATA}/*"
!endif
  WriteUninstaller "$INSTDIR\uninstall.exe"
SectionEnd

Section "Uninstall"
  RMDir /r "$INSTDIR"
SectionEnd
