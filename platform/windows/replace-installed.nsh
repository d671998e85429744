; The installer replaces the Veltrix that is installed, whatever its version,
; so that after an install one entry of Add/Remove Programs and one set of
; files stand, and after an uninstall nothing of the program's. Included by
; the script that CPack makes (platform/windows/packaging.cmake), which
; defines VERSION, VELTRIX_REGISTRY_KEY, VELTRIX_VENDOR and
; VELTRIX_EARLIER_FOLDER.
;
; Before it copies its files, the install finds the installed entry, if any,
; runs its uninstaller silently and in place, and deletes what that left of
; the entry:
;   - an older version is replaced without a question (an upgrade);
;   - the same version is replaced the same way (a repair);
;   - a newer version: before its first page the installer asks whether to
;     replace it with this older one, and No ends it with nothing changed; a
;     silent install (/S) replaces it, as it was asked to.
; The installers before this one named the version in their key
; ("veltrix 1.0.0"); such an entry of the same publisher is replaced the
; same way, and so is the Start-menu folder that they made.

!include LogicLib.nsh
; VersionCompare.
!include WordFunc.nsh
; GetParent, and GetSize, with which packaging.cmake counts the installed
; size.
!include FileFunc.nsh

!define VELTRIX_UNINSTALL_ROOT "Software\Microsoft\Windows\CurrentVersion\Uninstall"

Var veltrixInstalledKey      ; the installed entry's key under the uninstall root; empty for none
Var veltrixInstalledVersion
Var veltrixIndex            ; the index of the uninstall root's key that is looked at
Var veltrixRound            ; how many entries have been replaced

; Sets $veltrixInstalledKey and $veltrixInstalledVersion.
Function veltrixFindInstalled
  StrCpy $veltrixInstalledKey ""
  StrCpy $veltrixInstalledVersion ""
  ReadRegStr $0 SHCTX "${VELTRIX_UNINSTALL_ROOT}\${VELTRIX_REGISTRY_KEY}" "UninstallString"
  ${If} $0 != ""
    StrCpy $veltrixInstalledKey "${VELTRIX_REGISTRY_KEY}"
  ${Else}
    StrCpy $veltrixIndex 0
    ${Do}
      EnumRegKey $1 SHCTX "${VELTRIX_UNINSTALL_ROOT}" $veltrixIndex
      ${If} $1 == ""
        ${Break}
      ${EndIf}
      StrCpy $2 $1 8
      ReadRegStr $3 SHCTX "${VELTRIX_UNINSTALL_ROOT}\$1" "Publisher"
      ${If} $2 == "veltrix "
      ${AndIf} $3 == "${VELTRIX_VENDOR}"
        StrCpy $veltrixInstalledKey $1
        ${Break}
      ${EndIf}
      IntOp $veltrixIndex $veltrixIndex + 1
    ${Loop}
  ${EndIf}
  ${If} $veltrixInstalledKey != ""
    ReadRegStr $veltrixInstalledVersion SHCTX \
        "${VELTRIX_UNINSTALL_ROOT}\$veltrixInstalledKey" "DisplayVersion"
  ${EndIf}
FunctionEnd

; Before the first page (not in a silent install): a newer version installed
; is replaced only if the user says so.
Function veltrixAskBeforeDowngrade
  Call veltrixFindInstalled
  ${If} $veltrixInstalledKey == ""
    Return
  ${EndIf}
  ${VersionCompare} "$veltrixInstalledVersion" "${VERSION}" $0
  ${If} $0 != 1
    Return
  ${EndIf}
  ; 1036: French, the language the installer's pages speak on a French system.
  ${If} $LANGUAGE == 1036
    MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 \
        "Veltrix $veltrixInstalledVersion est installé : une version plus récente que \
celle-ci, ${VERSION}.$\n$\nRemplacer Veltrix $veltrixInstalledVersion par Veltrix ${VERSION} ?" \
        IDYES replace
  ${Else}
    MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 \
        "Veltrix $veltrixInstalledVersion is installed: a newer version than this \
one, ${VERSION}.$\n$\nReplace Veltrix $veltrixInstalledVersion with Veltrix ${VERSION}?" \
        IDYES replace
  ${EndIf}
  Quit
  replace:
FunctionEnd
!define MUI_CUSTOMFUNCTION_GUIINIT veltrixAskBeforeDowngrade

; In the install section, before the files are copied: every entry found
; is replaced in turn (the installers before this one left one for each
; version), ten at most, should an entry's keys resist their deletion.
Function veltrixReplaceInstalled
  StrCpy $veltrixRound 0
  ${Do}
    Call veltrixFindInstalled
    ${If} $veltrixInstalledKey == ""
    ${OrIf} $veltrixRound >= 10
      ${Break}
    ${EndIf}
    Call veltrixUninstallFound
    IntOp $veltrixRound $veltrixRound + 1
  ${Loop}
  StrCpy $4 "${VELTRIX_EARLIER_FOLDER}"
  Call veltrixRemoveEarlierFolder
  SetOutPath "$INSTDIR"
FunctionEnd

; The installers before this one made a folder in the Start menu's programs
; ("Veltrix" unless the user chose another, which their entry notes as
; StartMenu) holding Veltrix.lnk and Uninstall.lnk. Their uninstaller
; removes it; where it is missing or failed, the two shortcuts go here, and
; the folder $4 with them when nothing else is in it.
Function veltrixRemoveEarlierFolder
  ${If} $4 != ""
    Delete "$SMPROGRAMS\$4\Veltrix.lnk"
    Delete "$SMPROGRAMS\$4\Uninstall.lnk"
    RMDir "$SMPROGRAMS\$4"
  ${EndIf}
FunctionEnd

Function veltrixUninstallFound
  DetailPrint "Veltrix $veltrixInstalledVersion -> ${VERSION}"
  ; The uninstaller's path, without the quotes of UninstallString, and its
  ; folder.
  ReadRegStr $4 SHCTX "${VELTRIX_UNINSTALL_ROOT}\$veltrixInstalledKey" "StartMenu"
  ReadRegStr $0 SHCTX "${VELTRIX_UNINSTALL_ROOT}\$veltrixInstalledKey" "UninstallString"
  StrCpy $1 $0 1
  ${If} $1 == '"'
    StrCpy $0 $0 -1 1
  ${EndIf}
  ${GetParent} $0 $1
  ; The installer works in its output folder, which may be that one.
  SetOutPath "$TEMP"
  ; _?= runs the uninstaller where it is, so that ExecWait waits for it;
  ; it then leaves itself behind. A missing uninstaller leaves only the
  ; entry, which goes below all the same.
  ${If} ${FileExists} $0
    ExecWait '"$0" /S _?=$1'
    Delete $0
    RMDir $1
  ${EndIf}
  Call veltrixRemoveEarlierFolder
  DeleteRegKey SHCTX "${VELTRIX_UNINSTALL_ROOT}\$veltrixInstalledKey"
  DeleteRegKey SHCTX "Software\${VELTRIX_VENDOR}\$veltrixInstalledKey"
  DeleteRegKey /ifempty SHCTX "Software\${VELTRIX_VENDOR}"
FunctionEnd
