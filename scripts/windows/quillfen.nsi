; The Windows installer of Quillfen (makensis, from scripts/windows/build.sh).
; Defines: VERSION, STAGE (the finished program folder), OUTFILE, ICON.
; The program goes into Program Files; the wages never do: the marker file
; quillfen.installed tells the program to keep db.mdb in %APPDATA%\Quillfen.
; The uninstaller removes the program and leaves the data where it is.
; A 64-bit installer: the program is 64-bit only (and so runs under wine64 alone).
Target amd64-unicode
!include "MUI2.nsh"
!include "x64.nsh"

Name "Quillfen ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Quillfen"
InstallDirRegKey HKLM "Software\Quillfen" "InstallDir"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
BrandingText "Quillfen ${VERSION}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\quillfen.exe"
!define MUI_FINISHPAGE_RUN_TEXT "启动 Quillfen"
!define UNINST_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillfen"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP "Quillfen 需要 64 位的 Windows。"
    Abort
  ${EndIf}
  SetRegView 64
FunctionEnd

Function un.onInit
  SetRegView 64
FunctionEnd

Section "Quillfen" SecMain
  SectionIn RO
  ; An earlier version's files are replaced whole.
  RMDir /r "$INSTDIR\help"
  SetOutPath "$INSTDIR"
  File /r "${STAGE}\*.*"
  FileOpen $0 "$INSTDIR\quillfen.installed" w
  FileWrite $0 "This copy was installed: its data lives in %APPDATA%\Quillfen.$\r$\n"
  FileClose $0
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; The start menu entry for every user of this computer.
  SetShellVarContext all
  CreateDirectory "$SMPROGRAMS\Quillfen"
  CreateShortcut "$SMPROGRAMS\Quillfen\Quillfen.lnk" "$INSTDIR\quillfen.exe" "" "$INSTDIR\quillfen.exe" 0
  CreateShortcut "$SMPROGRAMS\Quillfen\卸载 Quillfen.lnk" "$INSTDIR\uninstall.exe"

  WriteRegStr HKLM "Software\Quillfen" "InstallDir" "$INSTDIR"
  WriteRegStr HKLM "${UNINST_KEY}" "DisplayName" "Quillfen ${VERSION}"
  WriteRegStr HKLM "${UNINST_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINST_KEY}" "Publisher" "Quillfen developers"
  WriteRegStr HKLM "${UNINST_KEY}" "DisplayIcon" "$INSTDIR\quillfen.exe"
  WriteRegStr HKLM "${UNINST_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINST_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINST_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINST_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINST_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  ; The wages (%APPDATA%\Quillfen) belong to the users and stay.
  SetShellVarContext all
  Delete "$SMPROGRAMS\Quillfen\Quillfen.lnk"
  Delete "$SMPROGRAMS\Quillfen\卸载 Quillfen.lnk"
  RMDir "$SMPROGRAMS\Quillfen"
  RMDir /r "$INSTDIR\platforms"
  RMDir /r "$INSTDIR\sqldrivers"
  RMDir /r "$INSTDIR\styles"
  RMDir /r "$INSTDIR\imageformats"
  RMDir /r "$INSTDIR\translations"
  RMDir /r "$INSTDIR\fonts"
  RMDir /r "$INSTDIR\help"
  Delete "$INSTDIR\*.dll"
  Delete "$INSTDIR\*.exe"
  Delete "$INSTDIR\qt.conf"
  Delete "$INSTDIR\quillfen.installed"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\说明.txt"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINST_KEY}"
  DeleteRegKey HKLM "Software\Quillfen"
SectionEnd
