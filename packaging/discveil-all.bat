@echo off
rem discveil-all.bat - the external command for a whole sheet: discveil.bat
rem with --all (every circle of the selection, each visible part under its
rem own circle's group, layer, line type and colour; README section 4).
rem
rem The CAD program writes the selected entities into JWC_TEMP.TXT in a
rem folder of its choice, starts this batch file there, waits for it to end
rem and reads JWC_TEMP.TXT back. This file runs discveil.exe from the folder
rem this batch file lies in and leaves the current folder as it is.
rem
rem Switches go on the discveil.exe line below, for example
rem   "%~dp0discveil.exe" --all /h0 /a25     offset mode, raised by 25
rem (README-en.txt / README-ja.txt, section 5, lists them all). Keep copies
rem of this file, one for each set of switches, in this folder.
rem
rem When discveil.exe fails, the drawing is not changed: the window then
rem stays open with the message until a key is pressed. The exit status is
rem passed on to the CAD program in every case.

setlocal
"%~dp0discveil.exe" --all /h2
set status=%ERRORLEVEL%
if not "%status%"=="0" (
  echo.
  echo discveil.exe ended with status %status%: JWC_TEMP.TXT was not changed.
  echo The message above is explained in section 7 of README-en.txt and README-ja.txt.
  pause
)
exit /b %status%
