@echo off
rem discveil.bat - example for the CAD host's external-command menu.
rem
rem The host writes the selected entities into JWC_TEMP.TXT in a folder of
rem its choice, starts this batch file there, waits for it to end and reads
rem JWC_TEMP.TXT back. This file starts discveil.exe from the folder this
rem batch file lies in, and leaves the current folder (the one that holds
rem JWC_TEMP.TXT) as it is.
rem
rem Choose the switches on the line below (each one letter right after - or /):
rem   /h2     replace mode (the default): the circles come back cut in place
rem   /h0     offset mode: only the visible parts, raised by the offset
rem   /a10    the offset of offset mode (10 if not given)
rem   /c1     headers take the colour and line type of the first circle
rem   /t1     keep JWC_TEMP.TXT as it was; the result stays in JWC_TEMP.$$$
rem Copy this file once for every set of switches you want in the menu.

"%~dp0discveil.exe" /h2
exit /b %ERRORLEVEL%
