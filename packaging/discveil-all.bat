@echo off
rem discveil-all.bat - the external command for a whole sheet: discveil.bat
rem with --all (every circle of the selection, each visible part under its
rem own circle's group, layer, line type and colour; README-en.txt /
rem README-ja.txt, section 4).
rem
rem The CAD program writes the selected entities into JWC_TEMP.TXT in a
rem folder of its choice, starts this batch file there, waits for it to end
rem and reads JWC_TEMP.TXT back. This file runs discveil.exe from the folder
rem this batch file lies in and leaves the current folder as it is.
rem
rem Switches go on the discveil.exe line below, for example
rem   "%~dp0discveil.exe" --all /h0 /a25     offset mode, raised by 25
rem (README-en.txt / README-ja.txt, section 5, lists them all). Keep copies
rem of this file, one for each set of switches, in this folder. Every path
rem stays in double quotes: the folders may have blanks in their names.
rem
rem When discveil.exe fails, the drawing is not changed: the window then
rem stays open with the message until a key is pressed. The exit status is
rem passed on to the CAD program in every case.
rem
rem This file is in Shift_JIS, the console's code page, because cmd reads
rem a batch file as bytes of that code page. Save an edited copy in the
rem same encoding (Notepad: "Save As", encoding "ANSI"); saved as UTF-8,
rem its Japanese lines come out garbled.

setlocal
"%~dp0discveil.exe" --all /h2
set status=%ERRORLEVEL%
if "%status%"=="0" exit /b 0

echo.
echo discveil.exe は終了コード %status% で終わりました。JWC_TEMP.TXT は変わっていません。
echo discveil.exe ended with status %status%: JWC_TEMP.TXT was not changed.
if "%status%"=="1" call :show_work_file
echo メッセージの意味は README-ja.txt の 7 章にあります。
echo The message is explained in section 7 of README-en.txt.
pause
exit /b %status%

rem On status 1 the message may stand in the work file: show its first line.
rem (set /p reads it in the console's code page, as the file is written.)
:show_work_file
if not exist "JWC_TEMP.$$$" exit /b 0
set "first="
set /p first=<"JWC_TEMP.$$$"
if not defined first exit /b 0
echo 作業ファイル JWC_TEMP.$$$ の 1 行目 / the first line of the work file JWC_TEMP.$$$:
setlocal EnableDelayedExpansion
echo   !first!
endlocal
exit /b 0
