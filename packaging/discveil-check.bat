@echo off
rem discveil-check.bat - the external command for a look before the CAD
rem program reads the result.
rem
rem Like discveil.bat it runs discveil.exe from this batch file's folder in
rem the current folder, where the CAD program wrote JWC_TEMP.TXT. Before
rem that it keeps a copy of the exchange file beside it, as
rem discveil-before.txt (replaced on every run). After a run that worked it
rem draws the copy and the result into discveil-preview.svg, beside them,
rem and opens the picture with the program Windows opens .svg files with
rem (a web browser, as a rule). The window always waits for a key, with a
rem short summary; the CAD program reads the result only after that.
rem Every path stays in double quotes: folders may have blanks in their names.
rem
rem This file is in Shift_JIS, the console's code page, because cmd reads
rem a batch file as bytes of that code page. Save an edited copy in the
rem same encoding (Notepad: "Save As", encoding "ANSI"); saved as UTF-8,
rem its Japanese lines come out garbled.

setlocal
set "before=discveil-before.txt"
set "preview=discveil-preview.svg"
set "summary=%TEMP%\discveil-check-summary.txt"

if not exist "JWC_TEMP.TXT" goto run
if exist "%before%" attrib -r "%before%" >nul
copy /y /b "JWC_TEMP.TXT" "%before%" >nul
if errorlevel 1 goto no_copy
attrib -r "%before%" >nul

:run
"%~dp0discveil.exe" /h2
set status=%ERRORLEVEL%
echo.
echo ----------------------------------------------------------------------
if not "%status%"=="0" goto failed

set cut=?
set refused=?
if exist "%summary%" del "%summary%"
"%~dp0discveil-view.exe" "%before%" "JWC_TEMP.TXT" -o "%preview%" --summary >"%summary%"
if errorlevel 1 goto no_picture
for /f "usebackq tokens=1,2" %%a in ("%summary%") do set "%%a=%%b"
del "%summary%"
echo discveil: 終了コード 0、成功しました / exit status 0, done
echo 切断した円（全部隠れた円を含む）: %cut% / circles cut (or hidden whole): %cut%
if "%refused%"=="0" echo 限度: 達していません / limit: not reached
if not "%refused%"=="0" echo 限度に達しました: 円 %refused% 個をそのまま残しました / limit reached: %refused% circles left as they were
echo 入力のコピー / copy of the input: "%CD%\%before%"
echo 図 / picture:                     "%CD%\%preview%"
echo   （青の実線が残る線、灰色の破線だけの所が隠れた線です
echo    / blue solid: what stays; grey dashed alone: what was hidden）
start "" "%preview%"
goto wait_for_the_result

:no_picture
echo discveil: 終了コード 0、成功しました / exit status 0, done
echo 図を描けませんでした（上のメッセージ） / the picture could not be drawn (message above)
echo 入力のコピー / copy of the input: "%CD%\%before%"
goto wait_for_the_result

:failed
echo discveil.exe は終了コード %status% で終わりました。JWC_TEMP.TXT は変わっていません。
echo discveil.exe ended with status %status%: JWC_TEMP.TXT was not changed.
if "%status%"=="1" call :show_work_file
echo メッセージの意味は README-ja.txt の 7 章にあります。
echo The message is explained in section 7 of README-en.txt.
goto wait

:no_copy
set status=1
echo.
echo JWC_TEMP.TXT のコピー "%before%" を作れないので、discveil.exe を実行しませんでした。
echo Could not keep the copy "%before%" of JWC_TEMP.TXT: discveil.exe was not run.
echo 終了コード / exit status: 1

:wait
echo.
echo 何かキーを押すと終わります。図面は変わりません。
echo Press a key to end; the drawing is not changed.
pause >nul
exit /b %status%

:wait_for_the_result
echo.
echo 何かキーを押すと CAD プログラムが結果を読み込みます。
echo Press a key and the CAD program reads the result.
pause >nul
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
