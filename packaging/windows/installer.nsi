; The Windows installer. It installs the program for the whole machine into
; Program Files\Sobesednik, every file of the staged installation that
; installer_files.cmake lists, with a Start-menu shortcut "Собеседник" to the
; window program and an entry among the installed programs, and writes an
; uninstaller that removes exactly those files, the shortcut and the entry.
; The user's data folder, %APPDATA%\Sobesednik, is never touched.
; It speaks Russian, or English when chosen in its first dialog; /S installs
; and uninstalls silently.
;
; Made by the CMake target sobesednik_installer (packaging/windows):
;   makensis -INPUTCHARSET UTF8 -DVERSION=1.45.0 -DPUBLISHER=... -DHOMEPAGE=...
;            -DFILE_LISTS=installer_files.nsh -DOUTFILE=setup.exe installer.nsi

Unicode true
; A 64-bit installer for a 64-bit program, which Wine without 32-bit support
; runs too.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!include LogicLib.nsh
!include MUI2.nsh
!include "${FILE_LISTS}"

!define PRODUCT "Собеседник"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Sobesednik"
!define WINDOW_PROGRAM "sobesednik-window.exe"
!define UNINSTALLER "uninstall.exe"
!define SHORTCUT "$SMPROGRAMS\${PRODUCT}.lnk"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Sobesednik"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT} ${VERSION}: installer"
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "LegalCopyright" "GNU General Public License 3 or later"

; --- pages and languages ---
!define MUI_ABORTWARNING
!define MUI_UNCONFIRMPAGE_TEXT_TOP "$(DataKept)"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; The language chosen in the installer's first dialog is the uninstaller's.
!define MUI_LANGDLL_REGISTRY_ROOT HKLM
!define MUI_LANGDLL_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MUI_LANGDLL_REGISTRY_VALUENAME "InstallerLanguage"
!define MUI_LANGDLL_WINDOWTITLE "${PRODUCT}"
!define MUI_LANGDLL_INFO "Выберите язык / Choose a language"
!insertmacro MUI_LANGUAGE "Russian"
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_RESERVEFILE_LANGDLL

LangString DataKept ${LANG_RUSSIAN} "Программа $(^NameDA) будет удалена с компьютера. \
  Всё, чему она научилась, останется в папке %APPDATA%\Sobesednik."
LangString DataKept ${LANG_ENGLISH} "$(^NameDA) will be removed from your computer. \
  What it has learned stays in the folder %APPDATA%\Sobesednik."
LangString NeedsAdmin ${LANG_RUSSIAN} \
  "Программа $(^NameDA) устанавливается для всех пользователей компьютера: \
  запустите эту программу от имени администратора."
LangString NeedsAdmin ${LANG_ENGLISH} \
  "$(^NameDA) is installed for all users of the computer: \
  run this program as an administrator."
LangString ShortcutComment ${LANG_RUSSIAN} \
  "Разговор по-русски с собеседником, который учится на каждой реплике"
LangString ShortcutComment ${LANG_ENGLISH} \
  "Talk in Russian with a partner that learns from every exchange"

; Without an administrator's rights the machine's folders and registry
; cannot be written: the installer and the uninstaller say so and end with
; ERROR_ELEVATION_REQUIRED (740) rather than fail half-way.
!macro RequireAdmin
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 != "admin"
    MessageBox MB_ICONSTOP "$(NeedsAdmin)" /SD IDOK
    SetErrorLevel 740
    Quit
  ${EndIf}
!macroend

; Russian unless English is chosen, whatever the system's own language.
Function .onInit
  SetShellVarContext all
  SetRegView 64
  StrCpy $LANGUAGE ${LANG_RUSSIAN}
  !insertmacro MUI_LANGDLL_DISPLAY
  !insertmacro RequireAdmin
FunctionEnd

Function un.onInit
  SetShellVarContext all
  SetRegView 64
  StrCpy $LANGUAGE ${LANG_RUSSIAN}
  !insertmacro MUI_UNGETLANGUAGE
  !insertmacro RequireAdmin
FunctionEnd

; --- installing ---
Section
  ; An earlier installation in the same folder removes its own files first,
  ; so none that this version no longer has stays behind unlisted. Only the
  ; uninstaller that the entry among the installed programs names is run,
  ; never another program's of the same name. Started with _?= it runs in
  ; place and waits; its own file is deleted here.
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == $INSTDIR
  ${AndIf} ${FileExists} "$INSTDIR\${UNINSTALLER}"
    ExecWait '"$INSTDIR\${UNINSTALLER}" /S _?=$INSTDIR'
    Delete "$INSTDIR\${UNINSTALLER}"
  ${EndIf}

  !insertmacro InstallFiles
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"

  ; The shortcut starts the window program in the installation folder, which
  ; holds no Base, so the program works in the user's data folder.
  SetOutPath "$INSTDIR"
  CreateShortCut "${SHORTCUT}" "$INSTDIR\${WINDOW_PROGRAM}" "" \
    "$INSTDIR\${WINDOW_PROGRAM}" 0 SW_SHOWNORMAL "" "$(ShortcutComment)"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "URLInfoAbout" "${HOMEPAGE}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${WINDOW_PROGRAM},0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${INSTALLED_SIZE_KB}
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; --- uninstalling: what was installed, and nothing else ---
Section "Uninstall"
  Delete "${SHORTCUT}"
  !insertmacro UninstallFiles
  Delete "$INSTDIR\${UNINSTALLER}"
  ; Only when empty: a file put there by somebody else stays, with its folder.
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
