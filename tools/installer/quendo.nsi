; The Quendo installer. Built by CMake (target "installer") with:
;   makensis -DVERSION=<x.y.z.w> -DBINDIR=<build>/bin -DOUTFILE=<setup.exe>
;            -DNSIS_TARGET=<x86-unicode|amd64-unicode> quendo.nsi
; Installs the program, its two libraries, the crash reporter, the launcher
; and the skin under Program Files, with a Start-menu shortcut and an
; uninstaller. Silent with /S. The updater starts it with "no_args", which is
; accepted and changes nothing. The uninstaller keeps the user's data folder
; unless asked (/REMOVEDATA when silent, a question otherwise). On a Windows
; older than 7 SP1 it installs nothing: it says what Quendo needs and exits
; with ERROR_OLD_WIN_VERSION (1150).

Unicode true
Target ${NSIS_TARGET}
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!define PRODUCT "Quendo"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Quendo"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
!if ${NSIS_TARGET} == "amd64-unicode"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
!else
InstallDir "$PROGRAMFILES\${PRODUCT}"
!endif
ShowInstDetails nevershow
ShowUninstDetails nevershow

!include "FileFunc.nsh"
!include "WinVer.nsh"

LoadLanguageFile "${NSISDIR}\Contrib\Language files\SimpChinese.nlf"
LoadLanguageFile "${NSISDIR}\Contrib\Language files\English.nlf"
LangString ASK_REMOVE_DATA 2052 "是否同时删除您的搜索索引和设置(用户目录下的 quendo 文件夹)?"
LangString ASK_REMOVE_DATA 1033 "Also remove your search index and settings (the quendo folder in your profile)?"
LangString NEEDS_WINDOWS7 2052 "${PRODUCT} 需要 Windows 7 SP1 或更高版本。"
LangString NEEDS_WINDOWS7 1033 "${PRODUCT} needs Windows 7 SP1 or later."

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

VIProductVersion "${VERSION}"
VIAddVersionKey /LANG=2052 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=2052 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "FileDescription" "${PRODUCT} Setup"
VIAddVersionKey /LANG=2052 "LegalCopyright" "${PRODUCT}"

Section "Quendo"
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File "${BINDIR}\quendo.exe"
  File "${BINDIR}\nicsnap.dll"
  File "${BINDIR}\sealkit.dll"
  File "${BINDIR}\faultpost.exe"
  File "${BINDIR}\runas.exe"
  SetOutPath "$INSTDIR\skin"
  File "${BINDIR}\skin\*.*"
  SetOutPath "$INSTDIR"

  WriteUninstaller "$INSTDIR\uninst.exe"
  CreateDirectory "$SMPROGRAMS\${PRODUCT}"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk" "$INSTDIR\quendo.exe"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\Uninstall ${PRODUCT}.lnk" "$INSTDIR\uninst.exe"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\quendo.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninst.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninst.exe" /S'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Function .onInit
  ; Build 7601 is Windows 7 SP1; every later Windows has a higher build.
  ${IfNot} ${AtLeastBuild} 7601
    MessageBox MB_OK|MB_ICONSTOP "$(NEEDS_WINDOWS7)" /SD IDOK
    SetErrorLevel 1150
    Quit
  ${EndIf}
!if ${NSIS_TARGET} == "amd64-unicode"
  SetRegView 64
!endif
FunctionEnd

Function un.onInit
!if ${NSIS_TARGET} == "amd64-unicode"
  SetRegView 64
!endif
FunctionEnd

Section "Uninstall"
  SetShellVarContext all
  Delete "$INSTDIR\quendo.exe"
  Delete "$INSTDIR\nicsnap.dll"
  Delete "$INSTDIR\sealkit.dll"
  Delete "$INSTDIR\faultpost.exe"
  Delete "$INSTDIR\runas.exe"
  RMDir /r "$INSTDIR\skin"
  Delete "$INSTDIR\uninst.exe"
  RMDir "$INSTDIR"

  Delete "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk"
  Delete "$SMPROGRAMS\${PRODUCT}\Uninstall ${PRODUCT}.lnk"
  RMDir "$SMPROGRAMS\${PRODUCT}"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"

  ; The program's own autostart shortcut would start nothing any more.
  SetShellVarContext current
  Delete "$SMSTARTUP\Quendo.lnk"
  Delete "$SMSTARTUP\Sorvo桌面.lnk"

  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/REMOVEDATA" $1
  IfErrors 0 remove_data
  IfSilent keep_data
  MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 "$(ASK_REMOVE_DATA)" /SD IDNO IDNO keep_data
remove_data:
  RMDir /r "$PROFILE\quendo"
keep_data:
SectionEnd
