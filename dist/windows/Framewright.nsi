; The Windows installer: the application folder under Program Files (the programs, the language
; files, and the NMEA 2000 catalogue in CATALOGUE with canboat's licence and NOTICE), a Start-menu
; entry for the configurator, and an uninstaller. Made by scripts/windows-package.sh (make windows-package), which
; passes FILES and UNFILES (the lists of files to install and to remove, which it writes from the
; application folder), VERSION and OUTFILE.
;
; The user's configurations (PROJECTS) and settings (Framewright.xml) live in the same folder: the
; installer never writes them, and the uninstaller removes only the files it installed.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
; Program Files is written, and the configurator asks for the same rights when it starts.
RequestExecutionLevel admin

!define PRODUCT "Framewright NMEA 2000 Modbus Slave"
!define CONFIGURATOR "Framewright_NMEA2000_Modbus_Slave.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Framewright_NMEA2000_Modbus_Slave"
!define MENU_FOLDER "$SMPROGRAMS\Framewright"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Framewright NMEA2000 Modbus Slave"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails show
ShowUninstDetails show

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "x64.nsh"

!define MUI_FINISHPAGE_RUN "$INSTDIR\${CONFIGURATOR}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "CompanyName" "Velmora"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "Velmora"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "${PRODUCT} Setup"

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP|MB_OK "${PRODUCT} needs 64-bit Windows."
    Abort
  ${EndIf}
  SetRegView 64
FunctionEnd

Function un.onInit
  SetRegView 64
FunctionEnd

Section "Install"
  SetShellVarContext all
  ; An earlier version leaves through its own uninstaller, run in place, so that files it had and
  ; this one has not do not stay behind; it keeps the configurations and settings as always.
  ${If} ${FileExists} "$INSTDIR\uninstall.exe"
    ExecWait '"$INSTDIR\uninstall.exe" /S _?=$INSTDIR'
  ${EndIf}

  SetOutPath "$INSTDIR"
  !include "${FILES}"
  SetOutPath "$INSTDIR"
  CreateDirectory "$INSTDIR\MASTER"
  CreateDirectory "$INSTDIR\PROJECTS"
  CreateDirectory "$INSTDIR\LANGUAGE"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateDirectory "${MENU_FOLDER}"
  CreateShortCut "${MENU_FOLDER}\${PRODUCT}.lnk" "$INSTDIR\${CONFIGURATOR}"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${CONFIGURATOR}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  !include "${UNFILES}"
  Delete "$INSTDIR\uninstall.exe"
  Delete "${MENU_FOLDER}\${PRODUCT}.lnk"
  RMDir "${MENU_FOLDER}"
  ; Folders go only when empty: PROJECTS, Framewright.xml and the user's own language files stay.
  RMDir "$INSTDIR\MASTER"
  RMDir "$INSTDIR\PROJECTS"
  RMDir "$INSTDIR\LANGUAGE"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
