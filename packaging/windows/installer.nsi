; The Windows installer. It installs the program either for every user of
; the machine, into Program Files\Sobesednik with the entry among the
; installed programs under HKLM (/AllUsers, which needs an administrator), or
; for the current user alone, into %LOCALAPPDATA%\Programs\Sobesednik with
; the entry under HKCU (/CurrentUser, no administrator needed); run
; interactively by an administrator it asks which. Either way it installs
; every file of the staged installation that installer_files.cmake lists,
; with a Start-menu shortcut "Собеседник" to the window program, and writes
; an uninstaller that removes exactly those files, the shortcut and the
; entry. The user's data folder, %APPDATA%\Sobesednik, is never touched.
;
; It touches no installation while a copy of the program runs from it: run
; interactively it asks for the program to be closed (retry or cancel);
; silent, it exits with 2 having changed nothing. It speaks Russian, or
; English when chosen in its first dialog, and the uninstaller speaks the
; language chosen then without asking; /S installs and uninstalls silently.
;
; Made by the CMake target sobesednik_installer (packaging/windows):
;   makensis -INPUTCHARSET UTF8 -DVERSION=1.45.0 -DPUBLISHER=...
;            -DFILE_LISTS=installer_files.nsh -DOUTFILE=setup.exe installer.nsi

Unicode true
; A 64-bit installer for a 64-bit program, which Wine without 32-bit support
; runs too.
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true

!define PRODUCT "Собеседник"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Sobesednik"
!define WINDOW_PROGRAM "sobesednik-window.exe"
!define CONSOLE_PROGRAM "sobesednik.exe"
!define UNINSTALLER "uninstall.exe"
!define SHORTCUT "$SMPROGRAMS\${PRODUCT}.lnk"
; What the installer and the uninstaller end with when a copy of the program
; runs from the installation folder and they changed nothing (NSIS's own
; "aborted by the script").
!define EXIT_PROGRAM_RUNNING 2

; For every user or for the current one, as the MultiUser convention has it:
; /AllUsers and /CurrentUser on the command line, a page that asks when an
; administrator runs it, the per-user folder from FOLDERID_UserProgramFiles.
!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_INSTALLMODE_INSTDIR "Sobesednik"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "InstallLocation"
!define MULTIUSER_INIT_FUNCTIONQUIT QuitWithoutRights
!define MULTIUSER_INIT_un.FUNCTIONQUIT un.QuitWithoutRights

!include LogicLib.nsh
!include MUI2.nsh
!include MultiUser.nsh
!include "${FILE_LISTS}"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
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
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE AskToCloseTheProgram
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "$(RunTheProgram)"
!define MUI_FINISHPAGE_RUN_FUNCTION StartTheProgram
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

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
  "Для всех пользователей компьютера программу $(^NameDA) устанавливает администратор: \
  запустите эту программу от имени администратора или установите её только для себя (/CurrentUser)."
LangString NeedsAdmin ${LANG_ENGLISH} \
  "$(^NameDA) is installed for all users of the computer by an administrator: \
  run this program as an administrator, or install it for yourself alone (/CurrentUser)."
LangString ProgramRunning ${LANG_RUSSIAN} \
  "Программа $(^NameDA) запущена из папки $INSTDIR. Закройте её и нажмите «Повтор»."
LangString ProgramRunning ${LANG_ENGLISH} \
  "$(^NameDA) is running from the folder $INSTDIR. Close it and press Retry."
LangString RunTheProgram ${LANG_RUSSIAN} "Запустить Собеседник"
LangString RunTheProgram ${LANG_ENGLISH} "Start Sobesednik"
LangString ShortcutComment ${LANG_RUSSIAN} \
  "Разговор по-русски с собеседником, который учится на каждой реплике"
LangString ShortcutComment ${LANG_ENGLISH} \
  "Talk in Russian with a partner that learns from every exchange"

; Without an administrator's rights the machine's folders and registry
; cannot be written: asked for all users (/AllUsers), the installer and the
; uninstaller say so and end with ERROR_ELEVATION_REQUIRED (740) rather than
; fail half-way.
!macro QuitWithoutRights UN
  Function ${UN}QuitWithoutRights
    MessageBox MB_ICONSTOP "$(NeedsAdmin)" /SD IDOK
    SetErrorLevel 740
    Quit
  FunctionEnd
!macroend
!insertmacro QuitWithoutRights ""
!insertmacro QuitWithoutRights "un."

; Whether a copy of the program runs from $INSTDIR: Windows lets nobody open
; a running program's file for writing. $0 is "running" or "".
!macro FindTheProgramRunning UN
  Function ${UN}IsRunning
    Exch $1  ; the program's file
    ${If} ${FileExists} $1
      ClearErrors
      FileOpen $2 $1 a
      ${If} ${Errors}
        StrCpy $0 "running"
      ${Else}
        FileClose $2
      ${EndIf}
    ${EndIf}
    Pop $1
  FunctionEnd

  Function ${UN}FindTheProgramRunning
    StrCpy $0 ""
    Push "$INSTDIR\${WINDOW_PROGRAM}"
    Call ${UN}IsRunning
    Push "$INSTDIR\${CONSOLE_PROGRAM}"
    Call ${UN}IsRunning
  FunctionEnd

  ; Asks for the running program to be closed until it is (Retry) or the
  ; user gives up (Cancel); silent, gives up at once. Giving up ends the
  ; installer or uninstaller with EXIT_PROGRAM_RUNNING, nothing changed.
  Function ${UN}WaitForTheProgramToClose
    again:
      Call ${UN}FindTheProgramRunning
      StrCmp $0 "" closed
      MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(ProgramRunning)" /SD IDCANCEL IDRETRY again
      SetErrorLevel ${EXIT_PROGRAM_RUNNING}
      Quit
    closed:
  FunctionEnd
!macroend
!insertmacro FindTheProgramRunning ""
!insertmacro FindTheProgramRunning "un."

; Leaving the folder's page: the folder chosen must not hold a running copy.
Function AskToCloseTheProgram
  Call WaitForTheProgramToClose
FunctionEnd

; The finish page's box: the window program, started in the installation
; folder, which holds no Base, so it works in the user's data folder.
Function StartTheProgram
  SetOutPath "$INSTDIR"
  Exec '"$INSTDIR\${WINDOW_PROGRAM}"'
FunctionEnd

; Russian unless English is chosen, whatever the system's own language.
Function .onInit
  SetRegView 64
  StrCpy $LANGUAGE ${LANG_RUSSIAN}
  !insertmacro MUI_LANGDLL_DISPLAY
  !insertmacro MULTIUSER_INIT
FunctionEnd

; The uninstaller is told its mode by the entry's command line (/AllUsers or
; /CurrentUser) and speaks the language the installer spoke, which the entry
; keeps; it never asks.
Function un.onInit
  SetRegView 64
  !insertmacro MULTIUSER_UNINIT
  StrCpy $LANGUAGE ${LANG_RUSSIAN}
  ReadRegStr $0 SHCTX "${UNINSTALL_KEY}" "InstallerLanguage"
  ${If} $0 == ${LANG_ENGLISH}
    StrCpy $LANGUAGE ${LANG_ENGLISH}
  ${EndIf}
  Call un.WaitForTheProgramToClose
FunctionEnd

; --- installing ---
Section
  ; Nothing is touched while a copy runs from the folder (the page asked
  ; already; a silent install is asked here).
  Call WaitForTheProgramToClose

  ; An earlier installation in the same folder removes its own files first,
  ; so none that this version no longer has stays behind unlisted. Only the
  ; uninstaller that the entry among the installed programs names is run,
  ; never another program's of the same name. Started with _?= it runs in
  ; place and waits; its own file is deleted here.
  ReadRegStr $0 SHCTX "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == $INSTDIR
  ${AndIf} ${FileExists} "$INSTDIR\${UNINSTALLER}"
    ExecWait '"$INSTDIR\${UNINSTALLER}" /$MultiUser.InstallMode /S _?=$INSTDIR'
    Delete "$INSTDIR\${UNINSTALLER}"
  ${EndIf}

  !insertmacro InstallFiles
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"

  ; The shortcut starts the window program in the installation folder, which
  ; holds no Base, so the program works in the user's data folder.
  SetOutPath "$INSTDIR"
  CreateShortCut "${SHORTCUT}" "$INSTDIR\${WINDOW_PROGRAM}" "" \
    "$INSTDIR\${WINDOW_PROGRAM}" 0 SW_SHOWNORMAL "" "$(ShortcutComment)"

  ; The entry: under HKLM for all users, under HKCU for the current one.
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${WINDOW_PROGRAM},0"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallerLanguage" "$LANGUAGE"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" \
    '"$INSTDIR\${UNINSTALLER}" /$MultiUser.InstallMode'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" \
    '"$INSTDIR\${UNINSTALLER}" /$MultiUser.InstallMode /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" ${INSTALLED_SIZE_KB}
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; --- uninstalling: what was installed, and nothing else ---
Section "Uninstall"
  Delete "${SHORTCUT}"
  !insertmacro UninstallFiles
  Delete "$INSTDIR\${UNINSTALLER}"
  ; Only when empty: a file put there by somebody else stays, with its folder.
  RMDir "$INSTDIR"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd
